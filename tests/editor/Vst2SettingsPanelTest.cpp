#include "editor/GuiContainer.h"
#include "editor/GuiContainerLayout.h"
#include "tests/editor/Vst2EditorHost.h"
#include "tests/editor/XvfbDisplay.h"
#include "tests/processor/PresetTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/processor/Vst2PluginPaths.h"
#include "tests/processor/Vst2TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Vst2EditorHost;
using namespace std::chrono_literals;

// The settings drawer of the plug-in's real editor, as a user meets it: a click on the wrench
// tab slides it out with the View tab showing, a switch in it changes the meter, the detach
// button floats it into its own window and Escape there docks it again, collapsed. The plug-in
// carries its own JUCE; where its controls lie is computed by the same code in this process.

namespace
{
const juce::Colour panelGrey (127, 127, 127);

/** Whether the pixel shows the panel's grey, give or take a little rounding. */
bool greyAt (const juce::Image& image, juce::Point<int> p)
{
    const auto c = image.getPixelAt (p.x, p.y);
    return std::abs (c.getRed() - panelGrey.getRed()) <= 3 && std::abs (c.getGreen() - panelGrey.getGreen()) <= 3
           && std::abs (c.getBlue() - panelGrey.getBlue()) <= 3;
}

/** The smallest rectangle holding every pixel that differs between the two images. */
juce::Rectangle<int> changedArea (const juce::Image& a, const juce::Image& b)
{
    int left = a.getWidth(), top = a.getHeight(), right = 0, bottom = 0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
            {
                left = std::min (left, x);
                right = std::max (right, x + 1);
                top = std::min (top, y);
                bottom = std::max (bottom, y + 1);
            }

    return right > left ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

/** The rows of the area holding dark pixels, joined into one rectangle per line of text. */
std::vector<juce::Rectangle<int>> textLines (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<juce::Rectangle<int>> lines;
    bool inLine = false;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        bool dark = false;

        for (int x = area.getX(); x < area.getRight() && ! dark; ++x)
            dark = image.getPixelAt (x, y).getBrightness() < 0.3f;

        if (dark && ! inLine)
            lines.push_back ({ area.getX(), y, area.getWidth(), 1 });
        else if (dark)
            lines.back().setBottom (y + 1);

        inLine = dark;
    }

    return lines;
}

class Vst2SettingsPanel : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (const auto problem = openPrivateDisplayForInput (display); ! problem.empty())
            GTEST_SKIP() << problem;

        ASSERT_TRUE (display->canFakeInput()) << "Xvfb without the XTEST extension";

        // The same editor content in this process, for the places of the drawer's controls: its
        // drawer lies collapsed, 380 px left of where the user's slides to.
        processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
        content = std::make_unique<GuiContainer> (*processor);
        content->stopTimer();
        content->setSize (GuiContainerLayout::Input().width, GuiContainerLayout::Input().height);
        auto& panel = content->getSettingsPanel();
        const auto expanded = juce::Point<int> (SettingsPanel::contentWidth, 0);
        tab = panel.getBounds()
                  .withLeft (panel.getRight() - SettingsPanel::stripWidth)
                  .withHeight (SettingsPanel::topBarHeight);
        detachButton = panel.getDetachButton().getBounds() + panel.getPosition() + expanded;
        auto& view = panel.getDockedContent().getTabs().getViewTab();
        sectionWidthSlider =
            content->getLocalArea (&view.adjustmentSectionSlider, view.adjustmentSectionSlider.getLocalBounds())
            + expanded;
        layout = GuiContainerLayout::compute (GuiContainerLayout::Input());
    }

    void TearDown() override
    {
        closePlugin();
        content.reset();
        processor.reset();
    }

    void openPlugin (const char* path)
    {
        host = std::make_unique<Vst2TestHost> (path);
        ASSERT_TRUE (host->isLoaded()) << host->getError();
        startPlugin (*host);
        editor = std::make_unique<EditorWindow> (*host, *display);
        ASSERT_TRUE (editor->opened);
        scale = static_cast<float> (editor->width) / static_cast<float> (GuiContainerLayout::Input().width);
        ASSERT_TRUE (editor->idleUntil ([&] { return tabShown(); }, 10s)) << "the editor did not draw itself";
    }

    /** Whether the collapsed drawer's tab shows the panel's grey: the editor has drawn itself. */
    bool tabShown()
    {
        return greyAt (editor->capture(), toWindow (juce::Point<int> (tab.getRight() - 2, tab.getY() + 3)));
    }

    /** Whether the floating window has drawn itself: its left margin shows the panel's grey. */
    bool windowDrawn (unsigned long window) { return greyAt (captureWindow (*display, window, 3, 201), { 1, 200 }); }

    void click (juce::Point<int> contentPoint)
    {
        const auto p = toWindow (contentPoint);
        display->movePointerTo (editor->getWindow(), p.x, p.y);
        editor->idleFor (30ms);
        display->setLeftButton (true);
        editor->idleFor (30ms);
        display->setLeftButton (false);
        editor->idleFor (30ms);
        // Rest where nothing reacts to the pointer.
        const auto rest = toWindow (juce::Point<int> (600, layout.adjustmentSection.getBottom() + 15));
        display->movePointerTo (editor->getWindow(), rest.x, rest.y);
    }

    /** Slides the open editor's drawer out and detaches it; the floating window's X id (0 when
        none opened). */
    unsigned long floatTheSettings();

    /** Whether the window is destroyed within 5 s; with the editor closed no idle call runs the
        plug-in's events, its own message thread does. */
    bool windowGoes (unsigned long window)
    {
        const auto end = std::chrono::steady_clock::now() + 5s;
        int x = 0, y = 0, width = 0, height = 0;

        while (display->getWindowGeometry (window, x, y, width, height))
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (5ms);
        }

        return true;
    }

    /** Slides the open editor's drawer out, uses it, floats it and docks it again. */
    void useDrawer (const juce::String& name);

    /** Whether the drawer stands out: its left edge, left of the tabs, shows the panel's grey. */
    bool drawerOut() { return greyAt (editor->capture(), toWindow (juce::Point<int> (1, 200))); }

    /** Idles until two captures 150 ms apart are the same in the area of the editor content. */
    bool steady (juce::Rectangle<int> contentArea)
    {
        return editor->idleUntilSteady ([this] { return editor->capture(); }, toWindow (contentArea), 10s).has_value();
    }

    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor;
    std::unique_ptr<GuiContainer> content;
    GuiContainerLayout::Result layout;
    juce::Rectangle<int> tab, detachButton, sectionWidthSlider;
};
} // namespace

TEST_F (Vst2SettingsPanel, TheWrenchSlidesTheDrawerOutItsSwitchesWorkAndItFloatsAndDocks)
{
    for (const auto& build : Vst2PluginPaths::builds)
    {
        SCOPED_TRACE (build.name);
        openPlugin (build.path);
        useDrawer (juce::String (build.name).replaceCharacter (' ', '-'));
        closePlugin();

        if (HasFatalFailure())
            return;
    }
}

void Vst2SettingsPanel::useDrawer (const juce::String& name)
{
    ASSERT_FALSE (drawerOut());

    // The tab slides the drawer out; the View tab is the one shown.
    click (tab.getCentre());
    ASSERT_TRUE (editor->idleUntil ([&] { return drawerOut(); }, 5s)) << "the drawer did not slide out";
    ASSERT_TRUE (steady ({ 0, 50, 420, 300 }));
    const auto open = editor->capture();
    writePng (open, screenshotFile (name + "-settings-drawer.png"));

    // A click at the narrow end of its adjustment-section slider narrows the section in the editor.
    const auto sectionBefore = editor->capture();
    click ({ sectionWidthSlider.getX() + sectionWidthSlider.getWidth() / 8, sectionWidthSlider.getCentreY() });
    ASSERT_TRUE (editor->idleUntil (
        [&] { return differingPixels (sectionBefore, editor->capture(), toWindow (layout.adjustmentSection)) > 500; },
        5s))
        << "the adjustment section did not change";

    // Detached: the drawer leaves the editor and a window of its own opens.
    click (detachButton.getCentre());
    unsigned long window = 0;
    ASSERT_TRUE (editor->idleUntil (
        [&]
        {
        window = display->findWindowByTitle ("Settings and Presets");
        return window != 0 && ! drawerOut();
        },
        5s))
        << "no floating window";

    // The window may be mapped before it has its final width and has drawn itself.
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE (editor->idleUntil (
        [&]
        { return display->getWindowGeometry (window, x, y, width, height) && width == 380 && windowDrawn (window); },
        5s))
        << "the floating window did not reach its width and draw itself";
    ASSERT_TRUE (display->getWindowGeometry (window, x, y, width, height));
    EXPECT_EQ (width, 380);
    writePng (captureWindow (*display, window, width, height), screenshotFile (name + "-settings-window.png"));

    // Escape in it docks the drawer again, collapsed: only the tab shows.
    display->pressEscapeIn (window);
    ASSERT_TRUE (editor->idleUntil ([&] { return display->findWindowByTitle ("Settings and Presets") == 0; }, 5s))
        << "Escape did not close the window";
    ASSERT_TRUE (steady ({ 0, 50, 420, 300 }));
    EXPECT_FALSE (drawerOut());
    EXPECT_TRUE (tabShown());
}

unsigned long Vst2SettingsPanel::floatTheSettings()
{
    click (tab.getCentre());

    if (! editor->idleUntil ([&] { return drawerOut(); }, 5s) || ! steady ({ 0, 50, 420, 300 }))
        return 0;

    click (detachButton.getCentre());
    unsigned long window = 0;
    editor->idleUntil (
        [&]
        {
        window = display->findWindowByTitle ("Settings and Presets");
        return window != 0;
        },
        5s);
    return window;
}

// A host may hide its plug-in's window without closing the editor (Ardour does when its plug-in
// window is closed): the settings window goes with it and comes back where it was; closing the
// editor, even while hidden, still takes it away.
TEST_F (Vst2SettingsPanel, TheFloatingWindowHidesAndShowsWithTheHostsWindowAndGoesWithTheEditor)
{
    openPlugin (Vst2PluginPaths::builds[1].path);
    const auto window = floatTheSettings();
    ASSERT_NE (window, 0u) << "no floating window";

    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE (display->getWindowGeometry (window, x, y, width, height));

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        display->setMapped (editor->getWindow(), false);
        ASSERT_TRUE (editor->idleUntil ([&] { return ! display->isViewable (window); }, 5s))
            << "the settings window stayed on screen";
        int ignored = 0;
        EXPECT_TRUE (display->getWindowGeometry (window, ignored, ignored, ignored, ignored)) << "hidden, not deleted";

        display->setMapped (editor->getWindow(), true);
        ASSERT_TRUE (editor->idleUntil ([&] { return display->isViewable (window); }, 5s))
            << "the settings window did not come back";
        int x2 = 0, y2 = 0, width2 = 0, height2 = 0;
        ASSERT_TRUE (display->getWindowGeometry (window, x2, y2, width2, height2));
        EXPECT_EQ (juce::Rectangle<int> (x2, y2, width2, height2), juce::Rectangle<int> (x, y, width, height));
    }

    // Closed while the host's window is hidden.
    display->setMapped (editor->getWindow(), false);
    ASSERT_TRUE (editor->idleUntil ([&] { return ! display->isViewable (window); }, 5s));
    editor.reset();
    EXPECT_TRUE (windowGoes (window)) << "the settings window outlived the editor";
}

// The preset list's pop-up lies over the floating window; where it lay, only an expose from the X
// server repaints once it is gone, and not every setup sends one. A user preset of the settings
// in force changes nothing in view, so nothing else repaints: the window repaints itself wholly
// when a preset is applied. Pixels drawn into the window behind the plug-in's back stand for
// what the pop-up left, outside the area the pop-up's own expose covers.
TEST_F (Vst2SettingsPanel, PickingAUserPresetInTheFloatingWindowRepaintsAllOfIt)
{
    processor->savePreset ("Mine");
    openPlugin (Vst2PluginPaths::builds[1].path);
    const auto window = floatTheSettings();
    ASSERT_NE (window, 0u) << "no floating window";

    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE (display->getWindowGeometry (window, x, y, width, height));
    const juce::Rectangle<int> onScreen (x, y, width, height);
    const auto screen = [&] { return captureWindow (*display, display->rootWindow(), 1600, 1000); };
    ASSERT_TRUE (editor->idleUntil ([&] { return windowDrawn (window); }, 5s)) << "the window did not draw itself";
    ASSERT_TRUE (editor->idleUntilSteady ([&] { return captureWindow (*display, window, width, height); },
                                          { width, height }, 10s));
    const auto before = screen();

    // The list opens its pop-up: what changed on the screen.
    const juce::Point<int> list (3 + 32 + 155, 3 + 12);
    display->movePointerTo (window, list.x, list.y);
    editor->idleFor (30ms);
    display->setLeftButton (true);
    editor->idleFor (30ms);
    display->setLeftButton (false);
    juce::Rectangle<int> popup;
    ASSERT_TRUE (editor->idleUntil (
        [&]
        {
        popup = changedArea (before, screen());
        return popup.getHeight() > 100;
        },
        5s))
        << "no pop-up";

    // The pop-up's window may show before its lines are drawn: read them once there are some and
    // the screen stands still.
    const auto withPopup = editor->idleUntilSteady (screen, { 1600, 1000 }, 10s,
                                                    [&] (const juce::Image& now)
                                                    { return textLines (now, changedArea (before, now)).size() >= 3; });
    ASSERT_TRUE (withPopup) << "the pop-up's lines were not drawn, or kept changing";
    popup = changedArea (before, *withPopup);
    writePng (*withPopup, screenshotFile ("floating-settings-preset-list.png"));

    // Its lines of text: the heading "User Presets", then the one user preset.
    const auto lines = textLines (*withPopup, popup);
    ASSERT_GE (lines.size(), 3u);
    const juce::Point<int> mine (popup.getX() + popup.getWidth() / 3, lines[1].getCentreY());

    const auto stale = juce::Rectangle<int> (2, 60, 28, 500);
    ASSERT_LT (stale.getRight() + x, popup.getX()) << "the stand-in must lie outside the pop-up";
    display->fillRectangle (window, stale.getX(), stale.getY(), stale.getWidth(), stale.getHeight(), 0xff00ff);
    const auto magenta = [&]
    {
        const auto c = captureWindow (*display, window, stale.getRight(), stale.getBottom())
                           .getPixelAt (stale.getCentreX(), stale.getCentreY());
        return c.getRed() == 255 && c.getGreen() == 0 && c.getBlue() == 255;
    };
    ASSERT_TRUE (magenta());

    display->movePointerTo (display->rootWindow(), mine.x, mine.y);
    editor->idleFor (30ms);
    display->setLeftButton (true);
    editor->idleFor (30ms);
    display->setLeftButton (false);

    EXPECT_TRUE (editor->idleUntil ([&] { return ! magenta(); }, 5s))
        << "what lay in the window stays after the preset was applied";
    EXPECT_TRUE (steady ({ 0, 0, 10, 10 }));
    const auto after = screen();
    writePng (after.getClippedImage (onScreen), screenshotFile ("floating-settings-after-user-preset.png"));

    // The pop-up's pixels are gone too: the window shows as it did, but for the minus button a
    // user preset brings and the preset's name in the list.
    const auto below = juce::Rectangle<int> (x, y + 40, width, height - 40);
    EXPECT_LT (differingPixels (before, after, below), width * (height - 40) / 50);
}
