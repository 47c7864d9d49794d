#include "tests/editor/Vst2EditorHost.h"
#include "tests/editor/XvfbDisplay.h"
#include "tests/processor/Vst2PluginPaths.h"
#include "tests/processor/Vst2TestHost.h"

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace Vst2;
using namespace Vst2EditorHost;

// Each plug-in opens its editor in a real X window (a private Xvfb server unless $DISPLAY is
// set), as a host does: the host's thread embeds and idles the editor while another thread
// streams a tone through the plug-in.

namespace
{
using Vst2PluginPaths::builds;

constexpr double rate = sampleRate;

/** Streams a 1 kHz tone at -20 dBFS on every channel, in real time, until stopped. */
class ToneStream
{
public:
    ToneStream (Vst2TestHost& h, int channels) : host (h), numChannels (channels)
    {
        inputs.assign (static_cast<size_t> (numChannels), std::vector<float> (blockSize));
        outputs = inputs;
        thread = std::thread ([this] { run(); });
    }

    ~ToneStream()
    {
        running = false;
        thread.join();
    }

    int getBlocks() const noexcept { return blocks.load(); }

private:
    void run()
    {
        std::vector<float*> in, out;

        for (auto& channel : inputs)
            in.push_back (channel.data());
        for (auto& channel : outputs)
            out.push_back (channel.data());

        const double amplitude = std::pow (10.0, -20.0 / 20.0);
        const auto blockDuration = std::chrono::microseconds (static_cast<int> (1.0e6 * blockSize / rate));
        auto next = std::chrono::steady_clock::now();
        long long sample = 0;

        while (running)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
            {
                const auto value = static_cast<float> (amplitude * std::sin (2.0 * 3.14159265358979323846 * 1000.0
                                                                             * static_cast<double> (sample) / rate));
                for (auto& channel : inputs)
                    channel[static_cast<size_t> (i)] = value;
            }

            host.processReplacing (in.data(), out.data(), blockSize);
            ++blocks;
            next += blockDuration;
            std::this_thread::sleep_until (next);
        }
    }

    Vst2TestHost& host;
    const int numChannels;
    std::vector<std::vector<float>> inputs, outputs;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

} // namespace

class Vst2Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const bool hadDisplay = std::getenv ("DISPLAY") != nullptr;

        if (! hadDisplay && anyPluginLoadedAlready())
            GTEST_SKIP() << "a plug-in was loaded before there was a display; run this test on its own";

        display = &XvfbDisplay::shared();

        if (! display->isAvailable())
            GTEST_SKIP() << display->getError();
    }

    XvfbDisplay* display = nullptr;
};

TEST_F (Vst2Editor, EachBuildOpensAtTheStoredSizeAndItsMetersMoveWithATone)
{
    for (const auto& build : builds)
    {
        SCOPED_TRACE (build.name);
        Vst2TestHost host (build.path);
        ASSERT_TRUE (host.isLoaded()) << host.getError();
        EXPECT_NE (host.getEffect().flags & effFlagsHasEditor, 0);
        startPlugin (host);

        {
            EditorWindow editor (host, *display);
            ASSERT_TRUE (editor.opened);
            EXPECT_EQ (editor.width, 1075);
            EXPECT_EQ (editor.height, 455);

            // Before the tone and with it: a steady tone's integrated loudness stands still once
            // its first 400 ms are in, so comparing two moments of the tone shows little.
            editor.idleFor (std::chrono::milliseconds (300));
            const auto early = editor.capture();
            ToneStream tone (host, build.channels);
            editor.idleFor (std::chrono::milliseconds (2000));
            const auto later = editor.capture();

            const juce::String stem = juce::String (build.name).replaceCharacter (' ', '-');
            writePng (early, screenshotFile (stem + "-early.png"));
            writePng (later, screenshotFile (stem + "-later.png"));

            EXPECT_GT (tone.getBlocks(), 100);
            // The editor covers the host's white window.
            EXPECT_NE (later.getPixelAt (5, 440), juce::Colour (0xffffffff));
            EXPECT_NE (later.getPixelAt (1070, 5), juce::Colour (0xffffffff));
            // The bars and their numbers rise with the tone and the history graphs draw it.
            EXPECT_GT (differingPixels (early, later, { 600, 0, 386, 425 }), 1000);
            EXPECT_GT (differingPixels (early, later, { 0, 0, 600, 425 }), 500);
        }

        stopPlugin (host);
    }
}

TEST_F (Vst2Editor, OpeningAndClosingFiftyTimesWhileAudioRunsIsSafe)
{
    for (const auto& build : { builds[1], builds[3] })
    {
        SCOPED_TRACE (build.name);
        Vst2TestHost host (build.path);
        ASSERT_TRUE (host.isLoaded()) << host.getError();
        startPlugin (host);

        {
            ToneStream tone (host, build.channels);

            for (int round = 0; round < 50; ++round)
            {
                EditorWindow editor (host, *display);
                ASSERT_TRUE (editor.opened) << "round " << round;
                editor.idleFor (std::chrono::milliseconds (round % 10 == 0 ? 120 : 20));
            }
        }

        stopPlugin (host);
    }
}

TEST_F (Vst2Editor, HostStatesLoadedFromAnotherThreadReachTheOpenEditor)
{
    // Hosts may restore a project's state on a thread of their own while the editor is open; the
    // settings must reach the editor's and the processor's timers without a race (run this under
    // ThreadSanitizer), and the last state wins.
    Vst2TestHost host (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    startPlugin (host);

    void* chunk = nullptr;
    const auto size = static_cast<size_t> (host.dispatch (effGetChunk, 0, 0, &chunk));
    ASSERT_GT (size, 0u);
    const std::string original (static_cast<const char*> (chunk), size);
    const std::string widthAttribute = "editorWidth=\"1075\"";
    const auto at = original.find (widthAttribute);
    ASSERT_NE (at, std::string::npos);
    std::string narrower = original;
    narrower.replace (at, widthAttribute.size(), "editorWidth=\"1000\""); // same length: the wrapper stays valid

    {
        ToneStream tone (host, 2);
        EditorWindow editor (host, *display);
        ASSERT_TRUE (editor.opened);

        std::atomic<bool> loading { true };
        std::thread loader (
            [&]
            {
                for (int round = 0; round < 40; ++round)
                {
                    auto& state = round % 2 == 0 ? original : narrower;
                    host.dispatch (effSetChunk, 0, static_cast<std::intptr_t> (state.size()),
                                   const_cast<char*> (state.data()));
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));
                }

                loading = false;
            });

        while (loading)
            editor.idleFor (std::chrono::milliseconds (20));

        loader.join();
        editor.idleFor (std::chrono::milliseconds (400));

        // The last state asked for a 1000-pixel editor; the open editor took that size.
        EXPECT_EQ (host.requestedWindowWidth.load(), 1000);
    }

    stopPlugin (host);
}
