#pragma once

#include "editor/SettingsValues.h"
#include "settings/PresetProtectButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TooltipWithComponents;

namespace Settings
{
/** The "Sync" settings tab of the plug-in: the sync group the instance belongs to (instances of
    one group share reset, pause and adjustment), whether the group box also shows in the main
    window, the five rules that follow the host's transport, and the padlock. The standalone
    program has no host and no such tab.

    Every control shares the source of one Value of the bundle; the editor carries changes to the
    processor (the group as the host parameter "syncGroup") and back. Built 354 x 282.
    [message thread] */
class SyncTab : public juce::Component, public juce::Value::Listener
{
public:
    SyncTab (SettingsValues& values, TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels);
    ~SyncTab() override;

    static constexpr int builtWidth = 354;
    static constexpr int builtHeight = 282;
    static constexpr const char* tabName = "Sync";

    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueChanged (juce::Value& value) override;

    //==============================================================================
    // The controls (reached by the tests).

    juce::GroupComponent instanceSyncGroup;
    juce::Label syncGroupLabel { {}, "Sync group" };
    /** "off" (id -1) and the groups "1" ... "32" (ids 1 ... 32). */
    juce::ComboBox syncGroupBox;
    juce::ToggleButton showSyncButton { "Show sync in the main window" };
    juce::GroupComponent hostSyncGroup { {}, "Sync with the host" };
    juce::ToggleButton resetOnPlayButton { "Reset when playback starts" };
    juce::ToggleButton resetOnlyAtStartButton { "... and the playhead is at the start position" };
    juce::ToggleButton pauseOffOnPlayButton { "Turn pause off when playback starts" };
    juce::ToggleButton pauseOnStopButton { "Pause when playback stops" };
    juce::ToggleButton adjustOnStopButton { "Adjust loudness when playback stops" };
    PresetProtectButton lockButton;

private:
    void registerHelpTexts (TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels);

    juce::Value lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SyncTab)
};
} // namespace Settings
