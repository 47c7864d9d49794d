#include "settings/SettingsPanel.h"
#include "editor/GuiContainer.h"
#include "editor/XvfbDisplay.h"
#include "offline/OfflineTestSupport.h"
#include "processor/TessaroAudioProcessor.h"
#include "support/ComponentImages.h"
#include "support/MessageLoop.h"
#include "tests/processor/PresetTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using OfflineTest::pumpUntil;
using namespace ComponentImages;

namespace
{
bool animating (juce::Component& c)
{
    return juce::Desktop::getInstance().getAnimator().isAnimating (&c);
}

/** The editor content of a processor in a home of its own, at the default size. */
class SettingsPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The drawer's slide asks the desktop, which connects to the display: have the test
        // display up before that, so a later test in this process can open windows on it.
        XvfbDisplay::shared();
        processor = ProcessorTest::makeProcessor (ProcessorTest::twoChannels);
        processor->timerCallback();
    }

    void TearDown() override
    {
        content.reset();
        processor.reset();
    }

    GuiContainer& open()
    {
        content = std::make_unique<GuiContainer> (*processor);
        content->stopTimer(); // ticked by the tests
        content->setSize (1075, 455);
        return *content;
    }

    /** Both ways of the mirror: the editor's changes reach the processor, the processor's the editor. */
    void settle()
    {
        MessageLoop::flush (2);
        content->timerCallback();
        MessageLoop::flush (2);
    }

    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor;
    std::unique_ptr<GuiContainer> content;
};

/** The same, on a display: the floating window is a real window. */
class FloatingSettingsTest : public SettingsPanelTest
{
protected:
    void SetUp() override
    {
        if (! XvfbDisplay::shared().isAvailable())
            GTEST_SKIP() << XvfbDisplay::shared().getError();

        SettingsPanelTest::SetUp();
    }
};
} // namespace

TEST_F (SettingsPanelTest, TheDrawerLiesCollapsedAtTheLeftEdgeWithOnlyItsTabInside)
{
    auto& c = open();
    auto& panel = c.getSettingsPanel();

    EXPECT_TRUE (panel.isVisible());
    EXPECT_FALSE (panel.isExpanded());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-380, 50, 407, 455 - 50 - 61));
    EXPECT_EQ (panel.getCollapsibleWidth(), 380);
    EXPECT_EQ (panel.getDetachButton().getBounds(), juce::Rectangle<int> (3, 3, 32, 24));
    EXPECT_EQ (panel.getShowOrHideButton().getBounds(), juce::Rectangle<int> (35, 3, 369, 24));
    EXPECT_EQ (panel.getDockedContent().getBounds(), juce::Rectangle<int> (0, 27, 380, panel.getHeight() - 27));
    EXPECT_EQ (panel.getShowOrHideButton().getButtonText(), "Settings and Presets");

    // Over the displays and buttons, under every dialog.
    const auto& children = c.getChildren();
    EXPECT_GT (children.indexOf (&panel), children.indexOf (&c.getHistoryGroup()));
    EXPECT_GT (children.indexOf (&panel), children.indexOf (&c.getReportButton()));
    EXPECT_LT (children.indexOf (&panel), children.indexOf (&c.getSavePresetDialog()));

    // What a user sees: the grey drawer (only its tab inside the editor), the strip below the tab
    // left to the displays behind.
    const auto image = paint (panel);
    const juce::Colour grey (127, 127, 127);
    EXPECT_TRUE (near (image.getPixelAt (1, 100), grey));
    EXPECT_TRUE (near (image.getPixelAt (1, panel.getHeight() - 1), grey));                // square corner at the edge
    EXPECT_TRUE (near (image.getPixelAt (405, 15), grey));                                 // the tab's rim
    EXPECT_TRUE (near (image.getPixelAt (395, 100), juce::Colours::white));                // the strip: nothing
    EXPECT_GT (pixelsDifferingFrom (image, { 387, 7, 15, 15 }, juce::Colours::black), 20); // the wrench
    EXPECT_GT (pixelsDifferingFrom (image, { 9, 7, 20, 15 }, juce::Colours::black), 20);   // the two windows
}

TEST_F (SettingsPanelTest, OnlyTheContentAndTheTabTakeClicks)
{
    auto& panel = open().getSettingsPanel();
    const int w = panel.getWidth();
    const int h = panel.getHeight();

    const struct
    {
        int x, y;
        bool hit;
    } cases[] = {
        { 0, 0, true },  { w - 27, h, true }, { 200, 150, true },    { w, 0, true },
        { w, 29, true }, { w - 1, 15, true }, { w - 26, 30, false }, { w - 10, 100, false },
        { w, h, false }, { 10, -1, false },   { 10, h + 1, false },  { w + 1, 10, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (panel.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;

    // A click in the strip below the tab reaches the display behind it.
    const auto stripPoint = panel.getPosition() + juce::Point<int> (w - 10, 150);
    auto* behind = content->getComponentAt (stripPoint);
    EXPECT_NE (behind, &panel);
    EXPECT_FALSE (panel.isParentOf (behind));
}

TEST_F (SettingsPanelTest, TheTabSlidesTheDrawerOutAndBackAndQuickClicksEndAtAnEnd)
{
    auto& panel = open().getSettingsPanel();
    auto& tab = panel.getShowOrHideButton();

    tab.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return panel.isExpanded() && ! animating (panel); }));
    EXPECT_EQ (panel.getX(), 0);
    EXPECT_EQ (panel.getY(), 50);

    tab.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.isExpanded() && ! animating (panel); }));
    EXPECT_EQ (panel.getX(), -380);

    // Two clicks in quick succession: the second turns the slide back from where it is.
    tab.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return animating (panel) && panel.getX() > -380; }));
    tab.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! animating (panel); }));
    EXPECT_EQ (panel.getX(), -380);
    EXPECT_FALSE (panel.isExpanded());
    EXPECT_EQ (panel.getWidth(), 407);
}

TEST_F (SettingsPanelTest, TheBannerLowersTheDrawerAndTheLayoutKeepsItsHeight)
{
    auto& c = open();
    auto& panel = c.getSettingsPanel();

    // An analysed file's result is shown: the banner takes the top 30 px.
    processor->lastOfflineMeasuredFile = juce::File ("/tmp/a.wav");
    processor->offlineResultShown = true;
    c.timerCallback();
    ASSERT_TRUE (c.getFileNameBanner().isVisible());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-380, 80, 407, 455 - 80 - 61));

    c.setSize (1075, 600);
    EXPECT_EQ (panel.getHeight(), 600 - 80 - 61);

    processor->offlineResultShown = false;
    c.timerCallback();
    EXPECT_FALSE (c.getFileNameBanner().isVisible());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-380, 50, 407, 600 - 50 - 61));
}

TEST_F (SettingsPanelTest, TabsInTheirOrderAndLockedTabsTinted)
{
    // A lock set before the panel exists shows from the start.
    processor->lockColoursTab = true;
    auto& c = open();
    auto& tabs = c.getSettingsPanel().getDockedContent().getTabs();
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "View", "Colours", "Surround", "Sync", "Misc", "About" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);

    const auto locked = Settings::PresetProtectButton::lockedTabColour();
    const auto unlocked = Settings::PresetProtectButton::unlockedTabColour();
    const auto expectTints = [&] (std::initializer_list<juce::Colour> colours)
    {
        int i = 0;
        for (const auto& colour : colours)
        {
            EXPECT_EQ (tabs.getTabBackgroundColour (i), colour) << tabs.getTabNames()[i];
            ++i;
        }
    };

    expectTints ({ unlocked, locked, unlocked, unlocked, unlocked, unlocked });

    // A lock changed anywhere (here: the processor, through the editor's mirror) tints exactly its tab.
    processor->lockMiscTab = true;
    processor->lockColoursTab = false;
    settle();
    expectTints ({ unlocked, unlocked, unlocked, unlocked, locked, unlocked });

    // The Surround tab is shown directly, the others scroll in viewports.
    EXPECT_EQ (tabs.getTabContentComponent (2), &tabs.getSurroundTab());
    EXPECT_NE (dynamic_cast<juce::Viewport*> (tabs.getTabContentComponent (0)), nullptr);
    EXPECT_NE (dynamic_cast<juce::Viewport*> (tabs.getTabContentComponent (5)), nullptr);
}

TEST (SettingsTabsInTheProgram, HaveNoSyncTab)
{
    XvfbDisplay::shared(); // as in the fixture above
    PresetTest::ScopedTemporaryHome home;
    auto processor = ProcessorTest::makeProcessor (ProcessorTest::standalone);
    {
        GuiContainer content (*processor);
        content.stopTimer();
        auto& tabs = content.getSettingsPanel().getDockedContent().getTabs();
        EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "View", "Colours", "Surround", "Misc", "About" }));
        EXPECT_EQ (tabs.getSyncTab(), nullptr);
    }
    processor.reset();
}

TEST_F (FloatingSettingsTest, DetachFloatsTheSettingsAndEscapeDocksTheDrawerCollapsed)
{
    auto& c = open();
    auto& panel = c.getSettingsPanel();
    panel.getShowOrHideButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return panel.isExpanded() && ! animating (panel); }));

    panel.getDetachButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getFloatingWindow() != nullptr && ! panel.isVisible(); }));
    settle();
    EXPECT_TRUE (processor->showFloatingSettingsWindow); // kept with the instance

    auto* window = panel.getFloatingWindow();
    EXPECT_EQ (window->getName(), "Settings and Presets");
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (window->findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (127, 127, 127));
    ASSERT_NE (window->getContentComponent(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getWidth(), 380);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 700);
    EXPECT_EQ (window->getMinimumContentWidth(), 380);
    EXPECT_EQ (window->getMaximumContentWidth(), 380);
    EXPECT_EQ (window->getMinimumContentHeight(), 52);

    // The floating copy edits the same settings as the docked one.
    auto* floating = dynamic_cast<Settings::Content*> (window->getContentComponent());
    ASSERT_NE (floating, nullptr);
    EXPECT_EQ (floating->getPresetSection().presetList.getSelectedId(),
               panel.getDockedContent().getPresetSection().presetList.getSelectedId());

    // Its state text follows the window for the processor to keep.
    ASSERT_TRUE (pumpUntil ([&] { return processor->floatingSettingsWindowState.isNotEmpty(); }));

    ASSERT_TRUE (window->getPeer() != nullptr);
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return panel.getFloatingWindow() == nullptr && panel.isVisible(); }));
    settle();

    EXPECT_FALSE (processor->showFloatingSettingsWindow);
    EXPECT_FALSE (panel.isExpanded());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-380, 50, 407, 455 - 50 - 61));
}

TEST_F (FloatingSettingsTest, AHostStateThatDocksTheSettingsClosesTheWindow)
{
    auto& c = open();
    auto& panel = c.getSettingsPanel();
    panel.getDetachButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getFloatingWindow() != nullptr; }));
    settle();

    processor->showFloatingSettingsWindow = false; // as a state the host loads sets it
    settle();

    EXPECT_EQ (panel.getFloatingWindow(), nullptr);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (-380, 50, 407, 455 - 50 - 61));

    // And a state that floats them opens the window again.
    processor->showFloatingSettingsWindow = true;
    settle();
    EXPECT_NE (panel.getFloatingWindow(), nullptr);
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (FloatingSettingsTest, ClosingTheEditorKeepsTheWindowForTheNextOneWhereItWas)
{
    {
        auto& c = open();
        c.getSettingsPanel().getDetachButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return c.getSettingsPanel().getFloatingWindow() != nullptr; }));
        settle();
        auto* window = c.getSettingsPanel().getFloatingWindow();
        window->setBounds (window->getBounds().withPosition (40, 60).withHeight (500));
        ASSERT_TRUE (
            pumpUntil ([&] { return processor->floatingSettingsWindowState == window->getWindowStateAsString(); }));
    }

    const auto savedState = processor->floatingSettingsWindowState;
    content.reset(); // the editor closes with the window open
    EXPECT_TRUE (processor->showFloatingSettingsWindow);

    auto& c = open();
    auto& panel = c.getSettingsPanel();
    auto* window = panel.getFloatingWindow();
    ASSERT_NE (window, nullptr); // opened again at once
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (panel.isExpanded());
    juce::ResizableWindow probe ("probe", false);
    probe.restoreWindowStateFromString (savedState);
    EXPECT_EQ (window->getBounds(), probe.getBounds());
}

TEST_F (FloatingSettingsTest, TheProgramFloatsItsSettingsByItsOwnSwitchAndIgnoresTheStates)
{
    processor = ProcessorTest::makeProcessor (ProcessorTest::standalone);
    processor->timerCallback();
    auto& c = open();
    auto& panel = c.getSettingsPanel();

    processor->showFloatingSettingsWindow = true; // as a loaded state file sets it
    settle();
    EXPECT_EQ (panel.getFloatingWindow(), nullptr);
    EXPECT_TRUE (panel.isVisible());

    panel.getDetachButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return panel.getFloatingWindow() != nullptr && ! panel.isVisible(); }));
    settle();
    EXPECT_TRUE (processor->showFloatingSettingsWindowInStandalone);

    processor->showFloatingSettingsWindow = false; // a state that would dock it in a plug-in
    settle();
    EXPECT_NE (panel.getFloatingWindow(), nullptr);

    processor->showFloatingSettingsWindowInStandalone = false;
    settle();
    EXPECT_EQ (panel.getFloatingWindow(), nullptr);
    EXPECT_TRUE (panel.isVisible());
}
