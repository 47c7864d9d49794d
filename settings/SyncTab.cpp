/*
 * Builds the controls for instance sync and host transport rules, ties the combo box, toggles and
 * padlock to shared settings Values, and lays them out. The constructor does the wiring: a click
 * or selection writes straight into the setting, and a setting changed elsewhere shows in its
 * control, with no copying code in between. valueChanged handles what sharing a Value can't:
 * showing the lock on the tab, and enabling the playhead rule only while the reset rule is on. The
 * constructor ends with setSize, which leads to resized().
 */
#include "settings/SyncTab.h"

#include "editor/GuiContainerHelpTexts.h"
#include "settings/TabControls.h"

namespace Settings
{
namespace
{
constexpr int rowHeight = 24;
constexpr int numSyncGroups = 32;
} // namespace

SyncTab::SyncTab (SettingsValues& values, TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels)
    : instanceSyncGroup ({}, juce::String ("Sync multiple ") + GuiContainerHelpTexts::productName + "s")
{
    instanceSyncGroup.addAndMakeVisible (syncGroupLabel);
    // The setting stores the item id. juce::ComboBox keeps 0 for "nothing selected", so "off"
    // takes an id of its own outside 1 ... 32.
    syncGroupBox.addItem ("off", -1);

    for (int group = 1; group <= numSyncGroups; ++group)
        syncGroupBox.addItem (juce::String (group), group);

    syncGroupBox.setColour (juce::ComboBox::backgroundColourId, TabControls::lightGrey);
    // Bound after the items are in: binding selects the stored id at once, and an id that has no
    // item yet would show as empty text.
    syncGroupBox.getSelectedIdAsValue().referTo (values.syncGroup);
    instanceSyncGroup.addAndMakeVisible (syncGroupBox);

    const std::pair<juce::ToggleButton*, juce::Value*> toggles[] = {
        { &showSyncButton, &values.showSyncInMainWindow },
        { &resetOnPlayButton, &values.resetWhenPlaybackStarts },
        { &resetOnlyAtStartButton, &values.resetOnlyAtStart },
        { &pauseOffOnPlayButton, &values.turnPauseOffWhenPlaybackStarts },
        { &pauseOnStopButton, &values.pauseWhenPlaybackStops },
        { &adjustOnStopButton, &values.adjustWhenPlaybackStops },
    };

    // The toggle about the main window sits with the sync group, the others with the host rules. A
    // new rule needs a row in the table above and bounds in resized().
    for (const auto& [button, setting] : toggles)
    {
        TabControls::bindToggle (*button, *setting, button == &showSyncButton ? instanceSyncGroup : hostSyncGroup);
    }

    for (auto* group : { &instanceSyncGroup, &hostSyncGroup })
    {
        TabControls::setGroupColour (*group, juce::Colours::black);
        addAndMakeVisible (group);
    }

    lock.referTo (values.lockSyncTab);
    lockButton.getToggleStateValue().referTo (lock);
    addAndMakeVisible (lockButton);

    resetOnPlayButton.getToggleStateValue().addListener (this);
    lock.addListener (this);
    // addListener doesn't call back for the present value, so the starting state is set by hand;
    // valueChanged keeps it up to date from then on.
    resetOnlyAtStartButton.setEnabled (resetOnPlayButton.getToggleState());

    registerHelpTexts (tooltip, helpLabels);
    setSize (builtWidth, builtHeight);
}

// No listener has to be removed: both are registered on Values owned by members, which go together
// with the tab.
SyncTab::~SyncTab() = default;

// JUCE passes listeners a copy of the Value, so the sender is found by its source; comparing
// addresses would never match.
void SyncTab::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (lock))
        lockButton.showLockOnTab (tabName, value.getValue());
    else // only the rule's own value is kept: it just does nothing without the reset
        resetOnlyAtStartButton.setEnabled (resetOnPlayButton.getToggleState());
}

void SyncTab::resized()
{
    const int w = getWidth();

    // At the built height of 282 this group ends at 90, the host group runs from 99 to 252, and
    // the padlock starts at 255.
    instanceSyncGroup.setBounds (3, 9, w - 6, 81);
    syncGroupLabel.setBounds (6, 18, 85, rowHeight);
    syncGroupBox.setBounds (syncGroupLabel.getRight(), 18, 60, rowHeight);
    showSyncButton.setBounds (6, syncGroupLabel.getBottom() + 3, instanceSyncGroup.getWidth() - 6, rowHeight);

    hostSyncGroup.setBounds (3, instanceSyncGroup.getBottom() + 9, w - 6, 153);
    const int rowWidth = hostSyncGroup.getWidth() - 6;
    resetOnPlayButton.setBounds (6, 18, rowWidth, rowHeight);
    // Indented: it qualifies the rule above it.
    resetOnlyAtStartButton.setBounds (26, resetOnPlayButton.getBottom(), rowWidth, rowHeight);
    pauseOffOnPlayButton.setBounds (6, resetOnlyAtStartButton.getBottom(), rowWidth, rowHeight);
    pauseOnStopButton.setBounds (6, pauseOffOnPlayButton.getBottom(), rowWidth, rowHeight);
    adjustOnStopButton.setBounds (6, pauseOnStopButton.getBottom(), rowWidth, rowHeight);

    lockButton.placeInTab (w, hostSyncGroup.getBottom() + 3);
}

// The HelpTexts helper lives only for this call; the labels go into the caller's array. The line
// breaks in the texts are set by hand.
void SyncTab::registerHelpTexts (TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels)
{
    TabControls::HelpTexts help (tooltip, helpLabels);
    const juce::String name (GuiContainerHelpTexts::productName);

    help.add ({ &syncGroupLabel, &syncGroupBox },
              "Assigns a sync group to this instance of the " + name + ".\n\nIf multiple instances of the " + name
                  + " are in the same\nsync group, clicking the reset button on one of them will\nalso reset the "
                    "others.\nThe same goes for the 'pause', the 'adjust to', the\n'adjustment power', the 'undo' and "
                    "the 'redo' button.\n\nIn order to work, all synced "
                  + name + "s need to be of\nthe same kind. E.g. a VST and an AU " + name
                  + " are not\nable to synchronise. That's because they don't share\nthe same memory.");
    help.add ({ &showSyncButton }, "Shows or hides the sync group combo box at the bottom right\non the main " + name
                                       + " window.\n\nIf you use sync a lot, this makes it more accessible.");
    help.add ({ &resetOnPlayButton }, "Resets the measurement each time the playback is\nstarted in the host.");
    help.add ({ &resetOnlyAtStartButton },
              "Only resets the measurement when the playhead of\nthe host is at the start position, i.e. at time 0.");
    help.add ({ &pauseOffOnPlayButton }, "If pause has been enabled, it will be disabled\nwhen the playback starts.");
    help.add ({ &pauseOnStopButton }, "Pauses the measurement each time the playback is\nstopped in the host.");
    help.add ({ &adjustOnStopButton }, "Adjusts the loudness each time the playback is\nstopped in the host.");
    help.add ({ &lockButton },
              "Preset load protection.\n\nIf engaged, the sync settings won't be changed\nwhen a preset is loaded.");
}
} // namespace Settings
