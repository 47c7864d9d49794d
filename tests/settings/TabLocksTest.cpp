#include "settings/MiscTab.h"
#include "settings/SyncTab.h"
#include "settings/ViewTab.h"
#include "tests/settings/SettingsTabTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Settings;
using namespace SettingsTabTest;

/** The three tabs in a tab container as the settings panel holds them, each in a viewport. */
struct TabsWithLocks
{
    explicit TabsWithLocks (LinkedSettings& s)
        : view (s.values, s.tooltip, s.helpLabels),
          sync (s.values, s.tooltip, s.helpLabels),
          misc (s.values, s.tooltip, s.helpLabels)
    {
        for (auto* content : std::initializer_list<juce::Component*> { &view, &sync, &misc })
        {
            auto* viewport = new juce::Viewport();
            viewport->setViewedComponent (content, false);
            tabs.addTab (content == &view ? ViewTab::tabName : (content == &sync ? SyncTab::tabName : MiscTab::tabName),
                         PresetProtectButton::unlockedTabColour(), viewport, true);
        }
    }

    ~TabsWithLocks() { tabs.clearTabs(); }

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    ViewTab view;
    SyncTab sync;
    MiscTab misc;
};
} // namespace

TEST (TabLocks, EachPadlockFlipsItsLockAndTintsItsOwnTabAtOnce)
{
    LinkedSettings settings;
    settings.values.lockViewTab = false;
    settings.values.lockSyncTab = false;
    settings.values.lockMiscTab = false;
    deliver();
    TabsWithLocks t (settings);

    const struct
    {
        const char* tab;
        PresetProtectButton& lock;
        juce::Value& setting;
    } cases[] = {
        { "View", t.view.lockButton, settings.values.lockViewTab },
        { "Sync", t.sync.lockButton, settings.values.lockSyncTab },
        { "Misc", t.misc.lockButton, settings.values.lockMiscTab },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tab);
        const int index = t.tabs.getTabNames().indexOf (c.tab);
        ASSERT_GE (index, 0);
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
