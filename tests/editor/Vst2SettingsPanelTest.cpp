#include "editor/GuiContainer.h"
#include "editor/GuiContainerLayout.h"
#include "processor/SyncGroupTable.h"
#include "tests/editor/Vst2EditorHost.h"
#include "tests/editor/XvfbDisplay.h"
#include "tests/processor/PresetTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"
#include "tests/processor/Vst2PluginPaths.h"
#include "tests/processor/Vst2TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace Vst2EditorHost;
using namespace std::chrono_literals;

// The settings drawer of the plug-in's real editor, as a user meets it: a click on the wrench
// tab slides it out with the View tab showing, a switch in it changes the meter, the detach
// button floats it into its own window and Escape there docks it again, collapsed. The plug-in
// carries its own JUCE; where its controls lie is computed by the same code in this process.

namespace
{
const juce::Colour panelGrey (127, 127, 127);

bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
           && std::abs (a.getBlue() - b.getBlue()) <= 3;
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
        SyncGroupTable::getInstance().presetsChanged = false;
    }

    void openPlugin (const char* path)
    {
        host = std::make_unique<Vst2TestHost> (path);
        ASSERT_TRUE (host->isLoaded()) << host->getError();
        startPlugin (*host);
        editor = std::make_unique<EditorWindow> (*host, *display);
        ASSERT_TRUE (editor->opened);
        scale = static_cast<float> (editor->width) / static_cast<float> (GuiContainerLayout::Input().width);
        editor->idleFor (500ms);
    }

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
    bool drawerOut()
    {
        const auto p = toWindow (juce::Point<int> (1, 200));
        return near (editor->capture().getPixelAt (p.x, p.y), panelGrey);
    }

    /** Idles until two captures 150 ms apart are the same in the area. */
    bool steady (juce::Rectangle<int> contentArea)
    {
        auto last = editor->capture();
        return editor->idleUntil (
            [&]
            {
            editor->idleFor (150ms);
            const auto now = editor->capture();
            const bool same = differingPixels (last, now, toWindow (contentArea)) == 0;
            last = now;
            return same;
            },
            10s);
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

    int x = 0, y = 0, width = 0, height = 0;
    editor->idleFor (300ms);
    ASSERT_TRUE (display->getWindowGeometry (window, x, y, width, height));
    EXPECT_EQ (width, 380);
    writePng (captureWindow (*display, window, width, height), screenshotFile (name + "-settings-window.png"));

    // Escape in it docks the drawer again, collapsed: only the tab shows.
    display->pressEscapeIn (window);
    ASSERT_TRUE (editor->idleUntil ([&] { return display->findWindowByTitle ("Settings and Presets") == 0; }, 5s))
        << "Escape did not close the window";
    ASSERT_TRUE (steady ({ 0, 50, 420, 300 }));
    EXPECT_FALSE (drawerOut());
    const auto docked = editor->capture();
    const auto tabCentre = toWindow (juce::Point<int> (tab.getRight() - 2, tab.getY() + 3));
    EXPECT_TRUE (near (docked.getPixelAt (tabCentre.x, tabCentre.y), panelGrey));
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
