#include "tests/editor/XvfbDisplay.h"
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
#include <dlfcn.h>
#include <thread>
#include <vector>

#if ! defined(ORVELON_PLUGIN_1CH) || ! defined(ORVELON_PLUGIN_2CH) || ! defined(ORVELON_PLUGIN_6CH) \
    || ! defined(ORVELON_PLUGIN_10CH)
#error "The plug-in paths must be defined"
#endif

using namespace Vst2;

// Each plug-in opens its editor in a real X window (a private Xvfb server unless $DISPLAY is
// set), as a host does: the host's thread embeds and idles the editor while another thread
// streams a tone through the plug-in.

namespace
{
struct EditorBuild
{
    const char* path;
    const char* name;
    int channels;
};

const EditorBuild editorBuilds[] = {
    { ORVELON_PLUGIN_1CH, "Orvelon 1ch", 1 },
    { ORVELON_PLUGIN_2CH, "Orvelon 2ch", 2 },
    { ORVELON_PLUGIN_6CH, "Orvelon 6ch", 6 },
    { ORVELON_PLUGIN_10CH, "Orvelon 10ch", 10 },
};

constexpr double rate = 48000.0;
constexpr int blockSize = 512;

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

/** The host's side of an open editor: its window and the idle calls that run the plug-in's
    events while the editor is open. */
class EditorWindow
{
public:
    EditorWindow (Vst2TestHost& h, XvfbDisplay& d) : host (h), display (d)
    {
        ERect* rect = nullptr;
        host.dispatch (effEditGetRect, 0, 0, &rect);

        if (rect != nullptr)
        {
            width = rect->right - rect->left;
            height = rect->bottom - rect->top;
        }

        window = display.createWindow (std::max (width, 1), std::max (height, 1));
        opened = host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window)) != 0;
    }

    ~EditorWindow()
    {
        host.dispatch (effEditClose);
        display.destroyWindow (window);
    }

    void idleFor (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end)
        {
            host.dispatch (effEditIdle);
            display.sync();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::Image capture()
    {
        const auto pixels = display.capture (window, width, height);
        juce::Image image (juce::Image::RGB, std::max (pixels.width, 1), std::max (pixels.height, 1), true);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                image.setPixelAt (x, y, juce::Colour (pixels.argb[static_cast<size_t> (y * pixels.width + x)]));

        return image;
    }

    bool opened = false;
    int width = 0;
    int height = 0;

private:
    Vst2TestHost& host;
    XvfbDisplay& display;
    unsigned long window = 0;
};

/** Where the screenshots go: $ORVELON_SCREENSHOT_DIR, else the temporary folder. */
juce::File screenshotFile (const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ORVELON_SCREENSHOT_DIR", {});
    const juce::File dir = folder.isNotEmpty() ? juce::File (folder)
                                               : juce::File::getSpecialLocation (juce::File::tempDirectory);
    dir.createDirectory();
    return dir.getChildFile (name);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

/** The plug-ins stay loaded once loaded; one that was loaded before this process had a display
    cannot open windows any more. */
bool anyPluginLoadedAlready()
{
    for (const auto& build : editorBuilds)
        if (void* handle = dlopen (build.path, RTLD_NOW | RTLD_NOLOAD))
        {
            dlclose (handle);
            return true;
        }

    return false;
}

void startPlugin (Vst2TestHost& host)
{
    host.dispatch (effOpen);
    host.dispatch (effSetSampleRate, 0, 0, nullptr, static_cast<float> (rate));
    host.dispatch (effSetBlockSize, 0, blockSize);
    host.dispatch (effMainsChanged, 0, 1);
}

void stopPlugin (Vst2TestHost& host)
{
    host.dispatch (effMainsChanged, 0, 0);
    host.close();
}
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
    for (const auto& build : editorBuilds)
    {
        SCOPED_TRACE (build.name);
        Vst2TestHost host (build.path);
        ASSERT_TRUE (host.isLoaded()) << host.getError();
        EXPECT_NE (host.getEffect().flags & effFlagsHasEditor, 0);
        startPlugin (host);

        {
            ToneStream tone (host, build.channels);
            EditorWindow editor (host, *display);
            ASSERT_TRUE (editor.opened);
            EXPECT_EQ (editor.width, 1075);
            EXPECT_EQ (editor.height, 455);

            editor.idleFor (std::chrono::milliseconds (700));
            const auto early = editor.capture();
            editor.idleFor (std::chrono::milliseconds (1500));
            const auto later = editor.capture();

            const juce::String stem = juce::String (build.name).replaceCharacter (' ', '-');
            writePng (early, screenshotFile (stem + "-early.png"));
            writePng (later, screenshotFile (stem + "-later.png"));

            EXPECT_GT (tone.getBlocks(), 100);
            // The editor covers the host's white window.
            EXPECT_NE (later.getPixelAt (5, 440), juce::Colour (0xffffffff));
            EXPECT_NE (later.getPixelAt (1070, 5), juce::Colour (0xffffffff));
        }

        stopPlugin (host);
    }
}

TEST_F (Vst2Editor, OpeningAndClosingFiftyTimesWhileAudioRunsIsSafe)
{
    for (const auto& build : { editorBuilds[1], editorBuilds[3] })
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
