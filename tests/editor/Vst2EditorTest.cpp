#include "tests/editor/Vst2EditorHost.h"
#include "tests/editor/XvfbDisplay.h"
#include "tests/processor/Vst2PluginPaths.h"
#include "tests/processor/Vst2TestHost.h"

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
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
            // its first 400 ms are in, so comparing two moments of the tone shows little. Before:
            // once the editor covers the host's white window and two looks 150 ms apart agree.
            const auto drawn = [] (const juce::Image& image)
            {
                return image.getPixelAt (5, 440) != juce::Colour (0xffffffff)
                       && image.getPixelAt (1070, 5) != juce::Colour (0xffffffff);
            };
            const auto steady = editor.idleUntilSteady ([&] { return editor.capture(); }, { 0, 0, 1075, 455 },
                                                        std::chrono::seconds (10), drawn);
            ASSERT_TRUE (steady) << "the editor did not draw itself, or kept changing without sound";
            const auto early = *steady;
            ToneStream tone (host, build.channels);

            // Looked at every 200 ms, until the tone shows (or a generous limit has passed).
            juce::Image later;
            auto nextLook = std::chrono::steady_clock::now();
            editor.idleUntil (
                [&]
                {
                if (std::chrono::steady_clock::now() < nextLook)
                    return false;

                nextLook += std::chrono::milliseconds (200);
                later = editor.capture();
                return tone.getBlocks() > 100 && differingPixels (early, later, { 600, 0, 386, 425 }) > 1000
                       && differingPixels (early, later, { 0, 0, 600, 425 }) > 500;
                },
                std::chrono::seconds (20));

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

//==============================================================================
namespace
{
/** A copy of the memory the plug-in hands out for its state; a function of its own, so that
    scripts/tsan.supp can name this read of memory that JUCE's wrapper frees on its timer. */
[[gnu::noinline]] std::string copyHandedOutChunk (const void* data, std::intptr_t size)
{
    return data != nullptr && size > 0 ? std::string (static_cast<const char*> (data), static_cast<size_t> (size))
                                       : std::string();
}

std::string getChunk (Vst2TestHost& host)
{
    void* data = nullptr;
    const auto size = host.dispatch (effGetChunk, 0, 0, &data);
    return copyHandedOutChunk (data, size);
}

void setChunk (Vst2TestHost& host, const std::string& chunk)
{
    host.dispatch (effSetChunk, 0, static_cast<std::intptr_t> (chunk.size()), const_cast<char*> (chunk.data()));
}

/** The plug-in's state with one attribute changed, wrapped as the plug-in wraps it. */
std::string withAttribute (const std::string& chunk, const char* name, int value)
{
    auto state = juce::AudioProcessor::getXmlFromBinary (chunk.data(), static_cast<int> (chunk.size()));

    if (state == nullptr)
        return {};

    state->setAttribute (name, value);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state, block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** A thread of the host's that runs `work` and says when it is done. */
class HostWorker
{
public:
    explicit HostWorker (std::function<void()> work)
        : thread (
            [this, w = std::move (work)]
            {
        w();
        done = true;
          })
    {
    }

    ~HostWorker() { thread.join(); }

    /** Waits (without idling the editor) until the work is done or the limit has passed. */
    bool waitUntilDone (std::chrono::milliseconds limit) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;

        while (! done && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return done;
    }

    std::atomic<bool> done { false };

private:
    std::thread thread;
};

// A generous limit for work that must not depend on the host's main thread at all.
constexpr std::chrono::seconds stateCallLimit { 20 };
} // namespace

TEST_F (Vst2Editor, HostStatesLoadedFromAnotherThreadReachTheOpenEditor)
{
    // Hosts may restore a project's state on a thread of their own while the editor is open; the
    // settings must reach the editor's and the processor's timers without a race (run this under
    // ThreadSanitizer), and the last state wins.
    Vst2TestHost host (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    startPlugin (host);

    const auto original = getChunk (host);
    ASSERT_FALSE (original.empty());
    const auto narrower = withAttribute (original, "editorWidth", 1000);
    ASSERT_FALSE (narrower.empty());

    {
        ToneStream tone (host, 2);
        EditorWindow editor (host, *display);
        ASSERT_TRUE (editor.opened);

        HostWorker loader (
            [&]
            {
            for (int round = 0; round < 40; ++round)
            {
                setChunk (host, round % 2 == 0 ? original : narrower);
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });

        while (! loader.done)
            editor.idleFor (std::chrono::milliseconds (20));

        // The last state asked for a 1000-pixel editor; the open editor takes that size.
        EXPECT_TRUE (
            editor.idleUntil ([&] { return host.requestedWindowWidth.load() == 1000; }, std::chrono::seconds (10)));
    }

    stopPlugin (host);
}

// As JUCE-based hosts do it: the host's main thread shows the editor and idles it while another
// thread of the host reads and sets the state. A state read back at once is the one just set.
TEST_F (Vst2Editor, StateCallsOnAnotherThreadWhileTheEditorIdlesReadBackWhatWasSet)
{
    Vst2TestHost host (ORVELON_PLUGIN_2CH);
    ASSERT_TRUE (host.isLoaded()) << host.getError();
    startPlugin (host);

    const auto original = getChunk (host);
    const std::string states[] = { withAttribute (original, "editorWidth", 1000),
                                   withAttribute (original, "editorWidth", 1075),
                                   withAttribute (original, "loudnessHistoryTimeRange", 120) };

    for (const auto& state : states)
        ASSERT_FALSE (state.empty());

    {
        EditorWindow editor (host, *display);
        ASSERT_TRUE (editor.opened);

        std::atomic<int> readBackDiffers { 0 };
        std::string lastSet;

        HostWorker worker (
            [&]
            {
            for (int round = 0; round < 100; ++round)
            {
                (void) getChunk (host);
                lastSet = states[round % 3];
                setChunk (host, lastSet);

                if (getChunk (host) != lastSet)
                    ++readBackDiffers;
            }
        });

        EXPECT_TRUE (editor.idleUntil ([&] { return worker.done.load(); }, stateCallLimit));
        editor.idleUntil ([&] { return worker.done.load(); }, std::chrono::hours (1));
        EXPECT_EQ (readBackDiffers.load(), 0);

        // Round 99 set the first state: its editor width reaches the open editor, and the state the
        // host reads is still the last one set.
        EXPECT_EQ (lastSet, states[0]);
        EXPECT_TRUE (
            editor.idleUntil ([&] { return host.requestedWindowWidth.load() == 1000; }, std::chrono::seconds (10)));
        EXPECT_EQ (getChunk (host), states[0]);
    }

    stopPlugin (host);
}

// The validator's order: a thread of the host asks the main thread to create and show the editor,
// waits for it, and then reads and sets the state while the main thread waits for that thread.
// A state call that needed the main thread would never return.
TEST_F (Vst2Editor, StateCallsNeverWaitForTheHostsMainThread)
{
    for (const auto& build : builds)
    {
        SCOPED_TRACE (build.name);
        Vst2TestHost host (build.path);
        ASSERT_TRUE (host.isLoaded()) << host.getError();
        startPlugin (host);

        std::unique_ptr<EditorWindow> editor;
        std::atomic<bool> editorWanted { false }, editorShown { false };
        std::string original, changed, readBack;

        HostWorker worker (
            [&]
            {
            editorWanted = true;

            while (! editorShown)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            original = getChunk (host);
            changed = withAttribute (original, "loudnessHistoryTimeRange", 120);
            setChunk (host, changed);
            readBack = getChunk (host);
        });

        // The main thread does what it is asked and then waits for the worker, idling nothing.
        while (! editorWanted)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        editor = std::make_unique<EditorWindow> (host, *display);
        editor->idleFor (std::chrono::milliseconds (50));
        editorShown = true;

        EXPECT_TRUE (worker.waitUntilDone (stateCallLimit));
        editor->idleUntil ([&] { return worker.done.load(); }, std::chrono::hours (1));

        ASSERT_TRUE (editor->opened);
        ASSERT_FALSE (changed.empty());
        EXPECT_EQ (readBack, changed);

        // With the main thread idling again the state is applied, and reads the same.
        EXPECT_TRUE (editor->idleUntil ([&] { return getChunk (host) == changed; }, std::chrono::seconds (10)));
        editor.reset();
        stopPlugin (host);
    }
}
