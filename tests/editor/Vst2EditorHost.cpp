/*
 * Lets tests run a VST2 plug-in with its editor embedded in an X11 window and look at what it
 * draws. A test starts the plug-in, builds an EditorWindow on a display and then keeps calling one
 * of the idle functions, since the editor gets its idle calls only from there. Pictures are
 * captured from the window, compared pixel by pixel and can be written as PNG files. Taking down
 * runs in reverse: editor, plug-in, host.
 */
#include "tests/editor/Vst2EditorHost.h"
#include "tests/processor/Vst2PluginPaths.h"

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <thread>

using namespace Vst2;

namespace Vst2EditorHost
{
// Sample rate and block size are set while processing is still off; the last call switches it on.
void startPlugin (Vst2TestHost& host)
{
    host.dispatch (effOpen);
    host.dispatch (effSetSampleRate, 0, 0, nullptr, static_cast<float> (sampleRate));
    host.dispatch (effSetBlockSize, 0, blockSize);
    host.dispatch (effMainsChanged, 0, 1);
}

void stopPlugin (Vst2TestHost& host)
{
    host.dispatch (effMainsChanged, 0, 0);
    host.close();
}

bool anyPluginLoadedAlready()
{
    for (const auto& build : Vst2PluginPaths::builds)
        if (void* handle = dlopen (build.path, RTLD_NOW | RTLD_NOLOAD))
        {
            // A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back
            // here.
            dlclose (handle);
            return true;
        }

    return false;
}

EditorWindow::EditorWindow (Vst2TestHost& h, XvfbDisplay& d) : host (h), display (d)
{
    ERect* rect = nullptr;
    host.dispatch (effEditGetRect, 0, 0, &rect);

    if (rect != nullptr)
    {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }

    // X11 refuses windows of zero size, so each side is at least 1 px even if the plug-in reports
    // no rectangle.
    window = display.createWindow (std::max (width, 1), std::max (height, 1));
    // On Linux the parent window's X11 number is passed in place of a pointer.
    opened = host.dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> (window)) != 0;
}

EditorWindow::~EditorWindow()
{
    // The editor closes while its parent window still exists; destroying the parent first would
    // take the editor's own window with it.
    host.dispatch (effEditClose);
    display.destroyWindow (window);
}

void EditorWindow::idleFor (std::chrono::milliseconds duration)
{
    // The condition never holds, so the idling lasts for the whole duration.
    idleUntil ([] { return false; }, duration);
}

// Idles, then tests the condition, about every 5 ms. With a timeout of zero it returns false
// without testing at all, and a round begun in time is finished even if it runs past the end.
bool EditorWindow::idleUntil (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;

    while (std::chrono::steady_clock::now() < end)
    {
        host.dispatch (effEditIdle);
        display.sync();

        if (condition())
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return false;
}

// Waits until two captures in a row are equal inside the area and the optional condition accepts
// the later one, which is returned. On timeout the result is empty.
std::optional<juce::Image> EditorWindow::idleUntilSteady (const std::function<juce::Image()>& capture,
                                                          juce::Rectangle<int> area, std::chrono::milliseconds timeout,
                                                          const std::function<bool (const juce::Image&)>& condition)
{
    auto last = capture();
    const bool steady = idleUntil (
        [&]
        {
        // Looks far enough apart that a repaint under way between them shows.
        idleFor (std::chrono::milliseconds (150));
        const auto now = capture();
        const bool same = differingPixels (last, now, area) == 0 && (condition == nullptr || condition (now));
        last = now;
        return same;
        },
        timeout);

    if (! steady)
        return std::nullopt;

    return last;
}

// An empty text means success; otherwise it is the reason why the test cannot run. The display
// pointer is set before the last two checks, so only the text tells whether it may be used.
std::string openPrivateDisplayForInput (XvfbDisplay*& display)
{
    if (anyPluginLoadedAlready() && ! XvfbDisplay::sharedIsOpen())
        return "a plug-in was loaded before this test's display existed; run this test on its own";

    display = &XvfbDisplay::sharedPrivate();

    if (! display->isAvailable())
        return display->getError();

    if (! display->startedOwnServer())
        return "synthetic input goes only to a private Xvfb, and this process uses the display in $DISPLAY";

    return {};
}

juce::Point<int> toWindow (juce::Point<int> contentPoint, float scale)
{
    // Rounds to the nearest pixel: (7, 9) at scale 1.25 gives (9, 11).
    return { juce::roundToInt (static_cast<float> (contentPoint.x) * scale),
             juce::roundToInt (static_cast<float> (contentPoint.y) * scale) };
}

juce::Rectangle<int> toWindow (juce::Rectangle<int> contentArea, float scale)
{
    // Grows outwards to whole pixels: 3 to 8 at scale 1.5 is 4.5 to 12 and becomes 4 to 12.
    return contentArea.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
}

juce::Image EditorWindow::capture()
{
    return captureWindow (display, window, width, height);
}

juce::Image captureWindow (XvfbDisplay& display, unsigned long window, int width, int height)
{
    const auto pixels = display.capture (window, width, height);
    // The size is that of the capture, which may differ from the one asked for. An empty capture
    // gives one black pixel instead of an invalid image.
    juce::Image image (juce::Image::RGB, std::max (pixels.width, 1), std::max (pixels.height, 1), true);

    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            image.setPixelAt (x, y, juce::Colour (pixels.argb[static_cast<size_t> (y * pixels.width + x)]));

    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    // Only pixels present in both images are compared, so a difference in size is not counted and
    // an empty overlap gives 0.
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

juce::File screenshotFile (const juce::String& name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("ORVELON_SCREENSHOT_DIR", {});
    const juce::File dir =
        folder.isNotEmpty() ? juce::File (folder) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    dir.createDirectory();
    return dir.getChildFile (name);
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // A JUCE file stream appends to an existing file, so without this the new picture would land
    // behind the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
void EditorFixture::closePlugin()
{
    // The editor goes first because its destructor still sends a call to the host. With both
    // pointers already empty, calling this again does nothing.
    editor.reset();

    if (host != nullptr && host->isLoaded())
        stopPlugin (*host);

    host.reset();
}
} // namespace Vst2EditorHost
