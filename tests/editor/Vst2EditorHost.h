#pragma once

#include "tests/editor/XvfbDisplay.h"
#include "tests/processor/Vst2TestHost.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

/** The host's side of a plug-in's editor in the host-level tests: the plug-in started as a host
    starts it, and its editor embedded in a real X window. */
namespace Vst2EditorHost
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** effOpen, sample rate, block size and mains on. */
void startPlugin (Vst2TestHost& host);
/** Mains off and effClose. */
void stopPlugin (Vst2TestHost& host);

/** The plug-ins stay loaded once loaded; one that was loaded before this process had a display
    cannot open windows any more. */
bool anyPluginLoadedAlready();

/** An open editor: its window and the idle calls that run the plug-in's events (its message loop
    runs only inside them while the editor is open). */
class EditorWindow
{
public:
    EditorWindow (Vst2TestHost& host, XvfbDisplay& display);
    ~EditorWindow();

    /** effEditIdle every 5 ms for the duration. */
    void idleFor (std::chrono::milliseconds duration);
    /** effEditIdle every 5 ms until the condition holds (checked after each call) or the time is
        up; whether it held. */
    bool idleUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    /** Idles until two captures 150 ms apart are the same within the area (the captured pixels')
        and the later one meets the condition, if one is given, or the time is up; that later
        capture, or nothing. */
    std::optional<juce::Image> idleUntilSteady (const std::function<juce::Image()>& capture, juce::Rectangle<int> area,
                                                std::chrono::milliseconds timeout,
                                                const std::function<bool (const juce::Image&)>& condition = nullptr);

    juce::Image capture();

    unsigned long getWindow() const noexcept { return window; }

    bool opened = false;
    int width = 0;
    int height = 0;

private:
    Vst2TestHost& host;
    XvfbDisplay& display;
    unsigned long window = 0;
};

/** What the display shows of the window, width x height from its top left corner. */
juce::Image captureWindow (XvfbDisplay& display, unsigned long window, int width, int height);

/** Opens the private display that synthetic input may go to; why not, when it cannot be had in
    this process (the test then skips): a plug-in loaded before it, no Xvfb, or a $DISPLAY set
    for this process. */
std::string openPrivateDisplayForInput (XvfbDisplay*& display);

/** A point or an area of the editor content in the window's pixels, for a content scale. */
juce::Point<int> toWindow (juce::Point<int> contentPoint, float scale);
juce::Rectangle<int> toWindow (juce::Rectangle<int> contentArea, float scale);

/** The base of the input tests: a plug-in in the test host with its editor on the private
    display, and the editor content's places in the window's pixels. */
class EditorFixture : public ::testing::Test
{
protected:
    /** Closes the editor, then stops the plug-in, as a host does. */
    void closePlugin();

    juce::Point<int> toWindow (juce::Point<int> contentPoint) const
    {
        return Vst2EditorHost::toWindow (contentPoint, scale);
    }

    juce::Rectangle<int> toWindow (juce::Rectangle<int> contentArea) const
    {
        return Vst2EditorHost::toWindow (contentArea, scale);
    }

    XvfbDisplay* display = nullptr;
    std::unique_ptr<Vst2TestHost> host;
    std::unique_ptr<EditorWindow> editor;
    /** Window pixels per content pixel. */
    float scale = 1.0f;
};

/** Number of pixels whose colour differs between the two images within the area. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

/** Where the screenshots go: $ORVELON_SCREENSHOT_DIR, else the temporary folder. */
juce::File screenshotFile (const juce::String& name);
void writePng (const juce::Image& image, const juce::File& file);
} // namespace Vst2EditorHost
