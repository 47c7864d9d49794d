#pragma once

#include "editor/LoudnessBarRangeSlider.h"
#include "editor/SettingsValues.h"
#include "editor/VectorIcon.h"
#include "settings/LabelledTextSlider.h"
#include "settings/PresetProtectButton.h"
#include "settings/TabVariant.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TooltipWithComponents;

namespace Settings
{
/** The "View" settings tab: what the editor shows and how large. Bar size, visible loudness range,
    adjustment section width; which graphs, bars and numbers show; time caption and range; the
    true-peak display; the integrated and short-term targets and tolerance zones; the relative
    scale; the PSR and PLR scale and thresholds; the interface size; and the padlock.

    Every control shares the source of one Value of the bundle, so the tab never talks to the
    processor: the editor carries changes both ways. The tab adds its display rules: controls
    that need the true-peak measurement are disabled without it, the maximum and minimum numbers
    only with their bar, the short-term target and upper tolerance are kept from summing above
    0 LUFS (tolerance at most 20 LU), and the PLR thresholds stay in order.
    Built 354 x 1006; it scrolls in a viewport. [message thread] */
class ViewTab : public juce::Component, public juce::Value::Listener
{
public:
    ViewTab (SettingsValues& values, TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels,
             TabVariant variant = TabVariant::plugin);
    ~ViewTab() override;

    static constexpr int builtWidth = 354;
    static constexpr int builtHeight = 1006;
    static constexpr const char* tabName = "View";

    /** Text of a time-range item: "4s" ... "50s", "1m" ... "50m", "1h" ... "4h". */
    static juce::String timeRangeText (int seconds);

    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueChanged (juce::Value& value) override;

    //==============================================================================
    // The controls, in their places on screen (reached by the tests).

    /** A two-state button showing or hiding one measurement, in that measurement's colour while on. */
    struct MeasurementButton : public juce::TextButton
    {
        explicit MeasurementButton (const juce::String& buttonText);
    };

    VectorIcon barSizeIcon { 4 }, barSizeNarrowIcon { 4 }, loudnessRangeIcon { 1 };
    juce::Slider barSizeSlider;
    LoudnessBarRangeSlider loudnessRangeSlider;
    VectorIcon sectionWideIcon { 5 }, sectionNarrowIcon { 6 };
    juce::Slider adjustmentSectionSlider;

    juce::GroupComponent historyGroup { {}, "History graph" };
    MeasurementButton historyIntegrated { "I" }, historyLoudnessRange { "LRA" }, historyShortTerm { "S" },
        historyMomentary { "M" }, historyPsr { "PSR" }, historyTruePeak { "TPeak" };
    VectorIcon clockIcon { 7 };
    juce::ComboBox timeCaptionBox;
    VectorIcon timeRangeIcon { 0 };
    juce::ComboBox timeRangeBox;

    juce::GroupComponent barsGroup { {}, "Bars and numbers" };
    MeasurementButton barIntegrated { "I" }, barLoudnessRange { "LRA" }, barShortTerm { "S" }, barMomentary { "M" },
        barPsr { "PSR" }, barPlr { "PLR" };
    juce::ToggleButton truePeakButton { "True Peak" };
    LabelledTextSlider truePeakTolerance { "True Peak tolerance" };
    juce::ToggleButton maximumShortTermButton { "Maximum Short-Term Loudness" };
    juce::ToggleButton maximumMomentaryButton { "Maximum Momentary Loudness" };
    juce::ToggleButton minimumPsrButton { "Minimum PSR" };
    juce::ToggleButton psrAndPlrFirstButton { "Switch bar positions: PSR and PLR first" };

    juce::GroupComponent integratedGroup { {}, "Integrated Loudness" };
    LabelledTextSlider integratedUpperTolerance { "Upper tolerance" }, integratedTarget { "Target loudness" },
        integratedLowerTolerance { "Lower tolerance" };
    juce::GroupComponent shortTermGroup { {}, "Short-Term Loudness" };
    LabelledTextSlider shortTermUpperTolerance { "Upper tolerance" }, shortTermTarget { "Target loudness" },
        shortTermLowerTolerance { "Lower tolerance" };
    LabelledTextSlider relativeScale { "Relative scale: 0 LU =" };

    juce::GroupComponent psrPlrGroup { {}, "PSR and PLR" };
    VectorIcon zeroUpIcon { 2 }, zeroDownIcon { 3 }, psrPlrScaleIcon { 1 };
    juce::Slider zeroPositionSlider, psrPlrScaleSlider;
    LabelledTextSlider psrReference { "PSR reference line" }, plrHigh { "PLR high" }, plrMiddle { "PLR middle" },
        plrLow { "PLR low" };

    juce::GroupComponent globalGroup { {}, "Global view settings" };
    LabelledTextSlider interfaceSize { "Interface size" };

    PresetProtectButton lockButton;

private:
    void setUpSliders (SettingsValues& values);
    void setUpHistoryGroup (SettingsValues& values, TabVariant variant);
    void setUpBarsGroup (SettingsValues& values);
    void setUpTargetGroups (SettingsValues& values);
    void setUpPsrPlrGroup (SettingsValues& values);
    void registerHelpTexts (TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels);

    /** Enables what needs true peak while it is measured, and each maximum or minimum number
        while its bar is shown (and, for the PSR, true peak is measured). */
    void updateEnablement();
    /** Shows the time range nearest to the stored one; the stored value is left as it is. */
    void showTimeRange();
    /** The on colour of every measurement button from its colour Value. */
    void updateButtonColours();

    // Colour Values, in the order of the buttons that use them.
    juce::Value integratedColour, loudnessRangeColour, shortTermColour, momentaryColour, psrColour, plrColour,
        truePeakColour;
    juce::Value measureTruePeak;
    juce::Value shortTermUpperToleranceValue, shortTermTargetValue;
    juce::Value timeRange;
    juce::Value lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewTab)
};
} // namespace Settings
