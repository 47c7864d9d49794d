#pragma once

#include "editor/SettingsValues.h"
#include "settings/PresetSection.h"
#include "settings/SettingsTabs.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TessaroAudioProcessor;
class TooltipWithComponents;

namespace Settings
{
/** What the settings panel shows, docked or in its floating window: the preset row above the
    tabs. Every control shares its Value's source with the editor's Value of the same setting, so
    the docked and the floating copy edit the same settings and show each other's changes at once;
    nothing here writes a processor setting itself (the preset row only selects presets).
    [message thread] */
class Content : public juce::Component
{
public:
    static constexpr int width = 380;

    /** parentOrNull: the editor content when docked, none in the floating window. */
    Content (TessaroAudioProcessor& processor, juce::Component* parentOrNull, SettingsValues& values,
             TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels);

    void resized() override;

    /** The program's request to open its audio settings (shared with the bundle's openAudioSettings);
        its floating window raises it for Ctrl+",". */
    juce::Value& getAudioSettingsRequest() noexcept { return audioSettingsRequest; }
    PresetSection& getPresetSection() noexcept { return presetSection; }
    SettingsTabs& getTabs() noexcept { return tabs; }

private:
    juce::Value audioSettingsRequest;
    PresetSection presetSection;
    SettingsTabs tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};
} // namespace Settings
