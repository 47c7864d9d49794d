/*
 * Checks the sync tab on a bare bundle of settings values, and again beside an editor whose
 * processor holds the sync group parameter. On the bundle, a test writes a juce::Value or clicks a
 * control, calls deliver() because such values notify asynchronously, and then reads the controls.
 * Beside the editor, a test calls editor.tick() to carry a change between the tab and the
 * processor before it checks.
 */
#include "settings/SyncTab.h"
#include "tests/settings/SettingsTabTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace Settings;
using namespace SettingsTabTest;

class SyncTabTest : public ::testing::Test
{
protected:
    LinkedSettings settings;
};

class SyncTabInEditor : public ::testing::Test
{
protected:
    // Declared before the tab, which is built from the editor's values, tooltip and help labels
    // and must be destroyed first.
    EditorBeside editor;
    SyncTab tab { editor.values(), editor.content->getTooltip(), editor.helpLabels };
};
} // namespace

TEST_F (SyncTabTest, AllGroupsAndOffAreOffered)
{
    SyncTab t (settings.values, settings.tooltip, settings.helpLabels);
    ASSERT_EQ (t.syncGroupBox.getNumItems(), 33);
    EXPECT_EQ (t.syncGroupBox.getItemText (0), "off");
    // "off" has the ID -1 because JUCE's ComboBox reserves 0 for "nothing selected". It sits at
    // index 0, so index and ID are equal for groups 1 to 32.
    EXPECT_EQ (t.syncGroupBox.getItemId (0), -1);

    for (int group = 1; group <= 32; ++group)
    {
        EXPECT_EQ (t.syncGroupBox.getItemText (group), juce::String (group));
        EXPECT_EQ (t.syncGroupBox.getItemId (group), group);
        EXPECT_TRUE (t.syncGroupBox.isItemEnabled (group));
    }

    EXPECT_EQ (t.instanceSyncGroup.getText(), "Sync multiple Orvelons");
    EXPECT_EQ (settings.helpLabels.size(), 8);
    EXPECT_TRUE (settings.helpLabels[0]->getText().startsWith (
        "Assigns a sync group to this instance of the Orvelon.\n\nIf multiple instances of the Orvelon are in the same\n"));
}

TEST_F (SyncTabTest, StartPositionRuleIsEnabledOnlyWithTheResetRuleAndKeepsItsValue)
{
    settings.values.resetWhenPlaybackStarts = false;
    settings.values.resetOnlyAtStart = true;
    deliver();
    SyncTab t (settings.values, settings.tooltip, settings.helpLabels);
    EXPECT_FALSE (t.resetOnlyAtStartButton.isEnabled());
    EXPECT_TRUE (t.resetOnlyAtStartButton.getToggleState());

    click (t.resetOnPlayButton);
    deliver();
    EXPECT_TRUE (static_cast<bool> (settings.values.resetWhenPlaybackStarts.getValue()));
    EXPECT_TRUE (t.resetOnlyAtStartButton.isEnabled());

    settings.values.resetWhenPlaybackStarts = false; // from elsewhere
    deliver();
    EXPECT_FALSE (t.resetOnlyAtStartButton.isEnabled());
    // Disabling the button must not clear its setting: the stored true survives both changes of
    // the reset rule.
    EXPECT_TRUE (static_cast<bool> (settings.values.resetOnlyAtStart.getValue()));
}

TEST_F (SyncTabTest, LaidOutAsBuilt)
{
    SyncTab t (settings.values, settings.tooltip, settings.helpLabels);
    EXPECT_EQ (t.getWidth(), SyncTab::builtWidth);
    EXPECT_EQ (t.getHeight(), SyncTab::builtHeight);

    // Rectangles are x, y, width and height in the tab's coordinates. The start position rule
    // begins at x 29, 20 px to the right of the reset rule it depends on.
    expectLaidOut (t, {
                          { "sync group", t.instanceSyncGroup, { 3, 9, 348, 81 } },
                          { "label", t.syncGroupLabel, { 9, 27, 85, 24 } },
                          { "box", t.syncGroupBox, { 94, 27, 60, 24 } },
                          { "show", t.showSyncButton, { 9, 54, 342, 24 } },
                          { "host group", t.hostSyncGroup, { 3, 99, 348, 153 } },
                          { "reset", t.resetOnPlayButton, { 9, 117, 342, 24 } },
                          { "at start", t.resetOnlyAtStartButton, { 29, 141, 342, 24 } },
                          { "pause off", t.pauseOffOnPlayButton, { 9, 165, 342, 24 } },
                          { "pause", t.pauseOnStopButton, { 9, 189, 342, 24 } },
                          { "adjust", t.adjustOnStopButton, { 9, 213, 342, 24 } },
                          { "lock", t.lockButton, { 327, 255, 24, 24 } },
                      });

    const auto image = paintAndSave (t, "settings-sync-tab.png");
    // Looks at the top 12 px of the group, where its title is drawn. A strip of plain grey would
    // count 0.
    EXPECT_GT (ComponentImages::pixelsDifferingFrom (image, t.hostSyncGroup.getBounds().withHeight (12),
                                                     juce::Colour (127, 127, 127)),
               50);
}

TEST_F (SyncTabInEditor, TheBoxSetsTheHostParameterAndFollowsIt)
{
    deliver();
    auto& parameter = *editor.processor->syncGroupParameter;

    // Item ID in the box and the parameter index it must produce. They differ for "off", ID -1 but
    // index 0. Ending on that case leaves the parameter at 0, so the 7 set below is a real change.
    const struct
    {
        int id, index;
    } choices[] = { { 32, 32 }, { 1, 1 }, { -1, 0 } };

    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.id);
        tab.syncGroupBox.setSelectedId (c.id);
        editor.tick();
        EXPECT_EQ (parameter.getIndex(), c.index);
    }

    // The host automates the parameter: the box follows within a tick, and nothing is sent back.
    ProcessorTest::setPlainValue (parameter, 7.0f);
    editor.tick();
    EXPECT_EQ (tab.syncGroupBox.getSelectedId(), 7);
    EXPECT_EQ (tab.syncGroupBox.getText(), "7");
    ProcessorTest::setPlainValue (parameter, 0.0f);
    editor.tick();
    EXPECT_EQ (tab.syncGroupBox.getText(), "off");
    EXPECT_EQ (parameter.getIndex(), 0);
}

TEST_F (SyncTabInEditor, AStateLoadSetsTheStartPositionRuleEnablement)
{
    deliver();
    // The button has to start disabled, or the check after the first load would prove nothing.
    ASSERT_FALSE (tab.resetOnlyAtStartButton.isEnabled());
    editor.loadHostState ([] (juce::XmlElement& state) { state.setAttribute ("resetWhenPlaybackStarts", 1); });
    editor.tick();
    EXPECT_TRUE (tab.resetOnlyAtStartButton.isEnabled());
    editor.loadHostState ([] (juce::XmlElement& state) { state.setAttribute ("resetWhenPlaybackStarts", 0); });
    editor.tick();
    EXPECT_FALSE (tab.resetOnlyAtStartButton.isEnabled());
}

TEST_F (SyncTabInEditor, ALockedTabKeepsTheGroupAndTheTransportRulesThroughAPresetLoad)
{
    deliver();
    click (tab.lockButton);
    // The lock guards against preset loads, not against edits: with it on, the group still goes to
    // 5.
    tab.syncGroupBox.setSelectedId (5);
    click (tab.pauseOnStopButton);
    editor.tick();
    ASSERT_TRUE (editor.processor->lockSyncTab);
    ASSERT_EQ (editor.processor->syncGroupParameter->getIndex(), 5);
    // Read after the click, so the check below holds whichever way the rule was set at first.
    const bool pause = editor.processor->pauseWhenPlaybackStops;

    editor.loadPreset (editor.processor->getNumPresets() - 1);
    EXPECT_EQ (editor.processor->syncGroupParameter->getIndex(), 5);
    EXPECT_EQ (editor.processor->pauseWhenPlaybackStops.load(), pause);
    EXPECT_EQ (tab.syncGroupBox.getText(), "5");
}
