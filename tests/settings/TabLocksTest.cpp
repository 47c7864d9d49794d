/*
 * Checks the padlocks of five settings tabs inside one tab container. A click has to reach the
 * tab's own lock setting and recolour that tab alone, and a setting cleared from outside has to
 * release the button and restore the colour. A helper hangs the tabs, built over one bundle of
 * values, in the container; the test then runs the same cycle on each and leaves it unlocked for
 * the next.
 */
#include "settings/ColoursTab.h"
#include "settings/MiscTab.h"
#include "settings/SurroundTab.h"
#include "settings/SyncTab.h"
#include "settings/ViewTab.h"
#include "tests/settings/SettingsTabTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Settings;
using namespace SettingsTabTest;

/** The lockable tabs in a tab container as the settings panel holds them: each in a viewport,
    but for the Surround tab. */
struct TabsWithLocks
{
    explicit TabsWithLocks (LinkedSettings& s)
        : view (s.values, s.tooltip, s.helpLabels),
          colours (s.values, nullptr, s.tooltip, s.helpLabels),
          surround (*s.processor, s.values, s.tooltip, s.helpLabels),
          sync (s.values, s.tooltip, s.helpLabels),
          misc (s.values, s.tooltip, s.helpLabels)
    {
        const auto addInViewport = [this] (juce::Component& content, const char* name)
        {
            // The container deletes the viewport, but the viewport must not delete the content,
            // which is a member of this struct. The Surround tab, added directly, is not owned by
            // the container either.
            auto* viewport = new juce::Viewport();
            viewport->setViewedComponent (&content, false);
            tabs.addTab (name, PresetProtectButton::unlockedTabColour(), viewport, true);
        };

        addInViewport (view, ViewTab::tabName);
        addInViewport (colours, ColoursTab::tabName);
        tabs.addTab (SurroundTab::tabName, PresetProtectButton::unlockedTabColour(), &surround, false);
        addInViewport (sync, SyncTab::tabName);
        addInViewport (misc, MiscTab::tabName);
    }

    // This body runs before the members are destroyed, so the pages are taken out while the tabs
    // still exist. The container is declared first and therefore destroyed last, after its
    // contents.
    ~TabsWithLocks() { tabs.clearTabs(); }

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    ViewTab view;
    ColoursTab colours;
    SurroundTab surround;
    SyncTab sync;
    MiscTab misc;
};
} // namespace

TEST (TabLocks, EachPadlockFlipsItsLockAndTintsItsOwnTabAtOnce)
{
    LinkedSettings settings;
    settings.values.lockViewTab = false;
    settings.values.lockColoursTab = false;
    settings.values.lockSurroundTab = false;
    settings.values.lockSyncTab = false;
    settings.values.lockMiscTab = false;
    deliver();
    TabsWithLocks t (settings);

    const struct
    {
        const char* tab;
        PresetProtectButton& lock;
        // A reference, so that assigning through the const loop variable still writes to the
        // shared setting.
        juce::Value& setting;
    } cases[] = {
        { "View", t.view.lockButton, settings.values.lockViewTab },
        { "Colours", t.colours.getLockButton(), settings.values.lockColoursTab },
        { "Surround", t.surround.getLockButton(), settings.values.lockSurroundTab },
        { "Sync", t.sync.lockButton, settings.values.lockSyncTab },
        { "Misc", t.misc.lockButton, settings.values.lockMiscTab },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tab);
        const int index = t.tabs.getTabNames().indexOf (c.tab);
        ASSERT_GE (index, 0);
        // A TabbedComponent keeps only the current page as its child, so the padlock is clicked
        // while attached and later unlocked while detached.
        t.tabs.setCurrentTabIndex (index);

        click (c.lock);
        deliver();
        EXPECT_TRUE (static_cast<bool> (c.setting.getValue()));

        for (int other = 0; other < t.tabs.getNumTabs(); ++other)
            EXPECT_EQ (t.tabs.getTabBackgroundColour (other), other == index
                                                                  ? PresetProtectButton::lockedTabColour()
                                                                  : PresetProtectButton::unlockedTabColour());

        // Unlocked from elsewhere (the other settings panel) while another tab is shown.
        t.tabs.setCurrentTabIndex ((index + 1) % t.tabs.getNumTabs());
        c.setting = false;
        deliver();
        EXPECT_FALSE (c.lock.getToggleState());
        EXPECT_EQ (t.tabs.getTabBackgroundColour (index), PresetProtectButton::unlockedTabColour());
    }
}
