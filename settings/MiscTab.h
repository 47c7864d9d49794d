#pragma once

#include "editor/SettingsValues.h"
#include "editor/TextSlider.h"
#include "settings/PresetProtectButton.h"
#include "settings/TabVariant.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TooltipWithComponents;

namespace Settings
{
/** The "Misc" settings tab: the measurement options of the instance (true peak and its
    oversampling, the integrated and PSR methods, the loudness-range freeze, the "adjust to"
    threshold, the automation outputs), the program-wide file-measurement confirmation, the
    read-only true-peak deviation and sample rate, and the padlock. In the standalone program the
    automation toggle gives way to an "Audio settings..." button.

    Every control shares the source of one Value of the bundle; the editor carries changes to the
    processor and back. Built 354 x 433 (442 standalone); it scrolls in a viewport. [message thread] */
class MiscTab : public juce::Component, public juce::Value::Listener, public juce::Button::Listener
{
public:
    MiscTab (SettingsValues& values, TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels,
             TabVariant variant = TabVariant::plugin);
    ~MiscTab() override;

    static constexpr int builtWidth = 354;
    static constexpr int builtHeight = 433;
    static constexpr int builtHeightStandalone = 442;
    static constexpr const char* tabName = "Misc";

    /** "Maximum true peak deviation: 0.123 dB". */
    static juce::String deviationText (double decibels);
    /** "Sample rate: 48000 Hz". */
    static juce::String sampleRateText (double hertz);

    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueChanged (juce::Value& value) override;
    /** "Audio settings...": asks for the audio settings window. */
    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    // The controls (reached by the tests).

    juce::GroupComponent truePeakGroup { {}, "True Peak" };
    juce::ToggleButton measureTruePeakButton { "Calculate the True Peak" };
    juce::ToggleButton automaticOversamplingButton { "Set the oversampling factor automatically" };
    juce::Label oversamplingFactorLabel { {}, "Oversampling factor" };
    juce::ComboBox oversamplingFactorBox;
    juce::Label truePeakDeviationLabel;
    juce::Label sampleRateLabel;
    juce::Label integratedMethodLabel { {}, "Integrated measurement" };
    juce::ComboBox integratedMethodBox;
    juce::Label psrMethodLabel { {}, "PSR measurement" };
    juce::ComboBox psrMethodBox;
    juce::ToggleButton freezeLraButton { "Freeze LRA on silence" };
    juce::Label adjustmentThresholdLabel { {}, "'Adjust to' threshold" };
    TextSlider adjustmentThresholdSlider;
    juce::GroupComponent globalGroup { {}, "Global misc settings" };
    juce::ToggleButton offlineConfirmationButton { "Show file measurement confirmation dialog" };
    /** Not shown in the standalone program. */
    juce::ToggleButton automationOutputButton { "Send measurement results as automation data" };
    /** Shown only in the standalone program. */
    juce::TextButton audioSettingsButton { "Audio settings..." };
    PresetProtectButton lockButton;

private:
    void registerHelpTexts (TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels);
    void updateEnablement();

    const TabVariant variant;
    juce::Value measureTruePeak, automaticOversampling, maxTruePeakDeviation, sampleRate, adjustmentUnit, lock;
    juce::Value audioSettingsRequest;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiscTab)
};
} // namespace Settings
