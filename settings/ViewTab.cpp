/*
 * Builds the display settings: bar and section sizes, which measurements the history and the bars
 * show, target zones, PSR and PLR scales, and the interface size. Controls share their source with
 * the settings, so edits travel both ways without further code. The tab also listens to those
 * Values whose change affects other controls, and valueChanged sends each change to a coupling
 * rule, updateEnablement, showTimeRange or updateButtonColours. Because addListener doesn't report
 * the present value, the constructor calls the last three itself once the Values they read are
 * bound. Ranges and box items are set before binding, so a stored value meets the final limits.
 */
#include "settings/ViewTab.h"

#include "displays/HistoryViewModel.h"
#include "processor/InterfaceSize.h"
#include "settings/TabControls.h"

#include <array>

namespace Settings
{
namespace
{
using namespace TabControls;

// The short-term upper tolerance never exceeds this, whatever the target allows.
constexpr double maximumShortTermUpperTolerance = 20.0;
// Distance the PLR thresholds keep from each other.
constexpr double plrThresholdGap = 0.1;

// Shared basis for the sliders without a number field, moving in whole steps. A mouse wheel turned
// over one leaves its setting alone. Callers bind the setting afterwards, when the range is in
// place.
void setUpLinearSlider (juce::Slider& slider, double minimum, double maximum)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setScrollWheelEnabled (false);
    slider.setRange (minimum, maximum, 1.0);
    slider.setColour (juce::Slider::backgroundColourId, lightGrey);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::black);
}

/** Range, step, decimals and the number typed into an empty field. */
void setUpTextSlider (TextSlider& slider, double minimum, double maximum, double interval, int decimals,
                      double emptyValue)
{
    slider.setRange (minimum, maximum);
    slider.setInterval (interval);
    slider.setNumDecimalPlaces (decimals);
    slider.setDefaultValue (emptyValue);
}

/** The six show/hide buttons of a group, each with its setting. */
using MeasurementButtons = std::array<std::pair<ViewTab::MeasurementButton*, juce::Value*>, 6>;

// Sharing the source makes a click write the setting and a loaded setting switch the button, so no
// click handler is needed.
void bindMeasurementButtons (const MeasurementButtons& buttons, juce::Component& group)
{
    for (const auto& [button, setting] : buttons)
    {
        button->getToggleStateValue().referTo (*setting);
        group.addAndMakeVisible (button);
    }
}
} // namespace

// A juce::TextButton doesn't toggle by itself, hence setClickingTogglesState; without it a click
// would never reach the bound setting. The background for "on" is missing here because it is the
// measurement's colour, which updateButtonColours sets and renews.
ViewTab::MeasurementButton::MeasurementButton (const juce::String& buttonText) : juce::TextButton (buttonText)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
    setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff383838));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xff9a9a9a));
}

// The Values initialised here share their source with the settings, so a colour changed elsewhere
// reaches this tab's listeners. Of the PSR colours the last in the list stands for the
// measurement; an empty list leaves psrColour with a source of its own, tied to no setting.
ViewTab::ViewTab (SettingsValues& values, TooltipWithComponents& tooltip, juce::OwnedArray<juce::Label>& helpLabels,
                  TabVariant variant)
    : integratedColour (values.integratedLoudnessLowColour),
      loudnessRangeColour (values.loudnessRangeColour),
      shortTermColour (values.shortTermLoudnessLowColour),
      momentaryColour (values.momentaryLoudnessColour),
      psrColour (values.psrColours.isEmpty() ? juce::Value() : values.psrColours.getLast()),
      plrColour (values.plrHighColour),
      truePeakColour (values.truePeakOverColour),
      measureTruePeak (values.measureTruePeak)
{
    setUpSliders (values);
    setUpHistoryGroup (values, variant);
    setUpBarsGroup (values);
    setUpTargetGroups (values);
    setUpPsrPlrGroup (values);

    interfaceSize.label.setColour (juce::Label::textColourId, globalSettingsColour);
    setUpTextSlider (interfaceSize.value, InterfaceSize::minimumPercent, InterfaceSize::maximumPercent, 10.0, 0, 100.0);
    interfaceSize.value.setSuffix ("%");
    interfaceSize.value.getValueObject().referTo (values.interfaceSizeInPercent);
    interfaceSize.addTo (globalGroup);
    addAndMakeVisible (globalGroup);

    // Tinting the tab needs the tab container, which adds this tab only later and tints it then.
    lock.addListener (this);
    lock.referTo (values.lockViewTab);
    lockButton.getToggleStateValue().referTo (lock);
    addAndMakeVisible (lockButton);

    for (auto* group : { &historyGroup, &barsGroup, &integratedGroup, &shortTermGroup, &psrPlrGroup })
        setGroupColour (*group, juce::Colours::black);

    setGroupColour (globalGroup, globalSettingsColour);

    // The colours were bound in the initialiser list, before any listener was there, so the
    // buttons get their first colours from this call.
    updateButtonColours();

    for (auto* colour : { &integratedColour, &loudnessRangeColour, &shortTermColour, &momentaryColour, &psrColour,
                          &plrColour, &truePeakColour })
        colour->addListener (this);

    measureTruePeak.addListener (this);
    // Binding the bar buttons has already run this through valueChanged, while later groups were
    // still being set up. This call settles the state once everything is bound.
    updateEnablement();

    registerHelpTexts (tooltip, helpLabels);
    setSize (builtWidth, builtHeight);
}

ViewTab::~ViewTab() = default;

void ViewTab::setUpSliders (SettingsValues& values)
{
    setUpLinearSlider (barSizeSlider, -600.0, -5.0);
    // Puts -200 at the centre of the track: the left half covers 400 units (-600 to -200), the
    // right half only 195 (-200 to -5), so the right half sets finer. It is worked out from the
    // range, which therefore has to be set first.
    barSizeSlider.setSkewFactorFromMidPoint (-200.0);
    barSizeSlider.getValueObject().referTo (values.loudnessBarWidth);

    setUpLinearSlider (loudnessRangeSlider, -200.0, 200.0);
    // Replaces the style just set by one with two thumbs; the lower and the upper end are separate
    // settings, bound through the minimum and maximum Values.
    loudnessRangeSlider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    loudnessRangeSlider.setTextValueSuffix (" LUFS");
    // With no text box, the popup is where the numbers can be read, both while dragging and while
    // hovering, there for 2000 ms. It is a child of this tab.
    loudnessRangeSlider.setPopupDisplayEnabled (true, true, this, 2000);
    loudnessRangeSlider.getMinValueObject().referTo (values.loudnessBarMinValue);
    loudnessRangeSlider.getMaxValueObject().referTo (values.loudnessBarMaxValue);

    setUpLinearSlider (adjustmentSectionSlider, -160.0, -19.0);
    adjustmentSectionSlider.getValueObject().referTo (values.adjustmentSectionWidth);

    // The element type is spelled out because the pointers are of different classes, from which a
    // plain braced list can't deduce one.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &barSizeIcon, &barSizeSlider, &barSizeNarrowIcon, &loudnessRangeIcon, &loudnessRangeSlider,
             &sectionWideIcon, &sectionNarrowIcon, &adjustmentSectionSlider })
        addAndMakeVisible (c);
}

void ViewTab::setUpHistoryGroup (SettingsValues& values, TabVariant variant)
{
    const MeasurementButtons buttons { {
        { &historyIntegrated, &values.showIntegratedLoudnessHistory },
        { &historyLoudnessRange, &values.showLoudnessRangeHistory },
        { &historyShortTerm, &values.showShortTermLoudnessHistory },
        { &historyMomentary, &values.showMomentaryLoudnessHistory },
        { &historyPsr, &values.showPsrHistory },
        { &historyTruePeak, &values.showTruePeakOverHistory },
    } };

    bindMeasurementButtons (buttons, historyGroup);

    // The ids are the values the setting stores, so an item keeps its number even where others are
    // left out.
    timeCaptionBox.addItem ("measurement duration", 1);

    if (variant == TabVariant::plugin)
    {
        timeCaptionBox.addItem ("time from host: bars, beats, ticks", 2);
        timeCaptionBox.addItem ("time from host: seconds", 3);
    }

    timeCaptionBox.getSelectedIdAsValue().referTo (values.timeCaptionMode);

    // The id is the range in seconds itself, so the choice needs no lookup on its way into the
    // setting.
    for (const int seconds : HistoryViewModel::zoomRanges)
        timeRangeBox.addItem (timeRangeText (seconds), seconds);

    // Not bound directly: a stored range that is no step shows as the nearest step, and only a
    // choice of the user writes the setting.
    timeRange.referTo (values.loudnessHistoryTimeRange);
    timeRange.addListener (this);
    showTimeRange();
    // An id of 0 means that nothing is selected and must not be stored as a range. Writing
    // timeRange leads back to showTimeRange, which selects silently, so the round ends there.
    timeRangeBox.onChange = [this]
    {
        if (const int seconds = timeRangeBox.getSelectedId(); seconds != 0)
            timeRange = seconds;
    };

    for (auto* box : { &timeCaptionBox, &timeRangeBox })
    {
        box->setColour (juce::ComboBox::backgroundColourId, lightGrey);
        historyGroup.addAndMakeVisible (box);
    }

    historyGroup.addAndMakeVisible (clockIcon);
    historyGroup.addAndMakeVisible (timeRangeIcon);
    addAndMakeVisible (historyGroup);
}

void ViewTab::setUpBarsGroup (SettingsValues& values)
{
    const MeasurementButtons buttons { {
        { &barIntegrated, &values.showIntegratedLoudnessBar },
        { &barLoudnessRange, &values.showLoudnessRangeBar },
        { &barShortTerm, &values.showShortTermLoudnessBar },
        { &barMomentary, &values.showMomentaryLoudnessBar },
        { &barPsr, &values.showPsrBar },
        { &barPlr, &values.showPlrBar },
    } };

    // The maximum and minimum numbers follow their bars' buttons.
    for (auto* button : { &barShortTerm, &barMomentary, &barPsr })
        button->getToggleStateValue().addListener (this);

    // The three listeners above are already on, so binding calls valueChanged, and with it
    // updateEnablement, straight away.
    bindMeasurementButtons (buttons, barsGroup);

    bindToggle (truePeakButton, values.showTruePeak, barsGroup);

    auto& tolerance = truePeakTolerance.value;
    setUpTextSlider (tolerance, -5.0, 0.0, 0.1, 1, 0.0);
    tolerance.setSuffix (" dB(TP)");
    // 0.0, the top of the range, reads "auto"; the numbers proper run from -5.0 to -0.1.
    tolerance.setTextForValue ("auto", 0.0);
    tolerance.setOnlyNegativeValues (true);
    tolerance.getValueObject().referTo (values.truePeakTolerance);
    truePeakTolerance.addTo (barsGroup);

    bindToggle (maximumShortTermButton, values.showMaximumShortTermLoudness, barsGroup);
    bindToggle (maximumMomentaryButton, values.showMaximumMomentaryLoudness, barsGroup);
    bindToggle (minimumPsrButton, values.showMinimumPsr, barsGroup);
    bindToggle (psrAndPlrFirstButton, values.psrAndPlrFirst, barsGroup);
    addAndMakeVisible (barsGroup);
}

void ViewTab::setUpTargetGroups (SettingsValues& values)
{
    // The coupling rules act on these two from the start.
    shortTermUpperToleranceValue.referTo (values.shortTermUpperTolerance);
    shortTermTargetValue.referTo (values.shortTermTarget);
    // Added after the binding, so taking over the stored pair calls no rule by itself.
    shortTermUpperToleranceValue.addListener (this);
    shortTermTargetValue.addListener (this);

    // One row per group, so both zones get the same ranges, steps and units from a single loop.
    // The members are references: the loop works on the tab's own controls and on the shared
    // settings.
    struct Zone
    {
        juce::GroupComponent& group;
        LabelledTextSlider& upper;
        LabelledTextSlider& target;
        LabelledTextSlider& lower;
        juce::Value& upperSetting;
        juce::Value& targetSetting;
        juce::Value& lowerSetting;
    };

    const Zone zones[] = {
        { integratedGroup, integratedUpperTolerance, integratedTarget, integratedLowerTolerance,
          values.integratedUpperTolerance, values.integratedTarget, values.integratedLowerTolerance },
        { shortTermGroup, shortTermUpperTolerance, shortTermTarget, shortTermLowerTolerance,
          shortTermUpperToleranceValue, values.shortTermTarget, values.shortTermLowerTolerance },
    };

    for (const auto& zone : zones)
    {
        // The upper tolerance is stored as a positive offset and the lower one as a negative
        // offset. With the numbers for empty fields, +1, -16 and -1, the zone runs from -17 to -15
        // LUFS.
        setUpTextSlider (zone.upper.value, 0.0, 20.0, 0.1, 1, 1.0);
        zone.upper.value.setPrefix ("+");
        zone.upper.value.setSuffix (" LU");
        zone.upper.value.getValueObject().referTo (zone.upperSetting);

        setUpTextSlider (zone.target.value, -60.0, 0.0, 0.1, 1, -16.0);
        zone.target.value.setSuffix (" LUFS");
        zone.target.value.setOnlyNegativeValues (true);
        zone.target.value.getValueObject().referTo (zone.targetSetting);

        setUpTextSlider (zone.lower.value, -20.0, 0.0, 0.1, 1, -1.0);
        zone.lower.value.setSuffix (" LU");
        zone.lower.value.setOnlyNegativeValues (true);
        zone.lower.value.getValueObject().referTo (zone.lowerSetting);

        for (auto* row : { &zone.upper, &zone.target, &zone.lower })
            row->addTo (zone.group);

        addAndMakeVisible (zone.group);
    }

    setUpTextSlider (relativeScale.value, -60.0, 0.0, 1.0, 0, 0.0);
    relativeScale.value.setSuffix (" LUFS");
    relativeScale.value.setOnlyNegativeValues (true);
    relativeScale.value.getValueObject().referTo (values.relativeScaleOffset);
    relativeScale.addTo (*this);
}

void ViewTab::setUpPsrPlrGroup (SettingsValues& values)
{
    setUpLinearSlider (zeroPositionSlider, 0.0, 18.0);
    zeroPositionSlider.getValueObject().referTo (values.psrAndPlrZeroPosition);
    setUpLinearSlider (psrPlrScaleSlider, 1.0, 200.0);
    psrPlrScaleSlider.getValueObject().referTo (values.psrAndPlrScale);

    // The range starts one step below zero to make room for "off" at -0.1, which leaves 0.0 as a
    // real reference value.
    setUpTextSlider (psrReference.value, -0.1, 60.0, 0.1, 1, -0.1);
    psrReference.value.setTextForValue ("off", -0.1);
    psrReference.value.getValueObject().referTo (values.psrReference);

    // High and low get their limits from the middle now; later changes of the middle move them.
    const double middle = values.plrMiddle.getValue();
    // A middle of 13.0 gives the high threshold 13.1 to 30.0 and the low one 1.0 to 12.9. The
    // stored middle is read from the setting because its own control is bound only further down.
    setUpTextSlider (plrHigh.value, middle + plrThresholdGap, 30.0, 0.1, 1, 15.0);
    plrHigh.value.getValueObject().referTo (values.plrHigh);
    setUpTextSlider (plrLow.value, 1.0, middle - plrThresholdGap, 0.1, 1, 11.0);
    plrLow.value.getValueObject().referTo (values.plrLow);
    // Stopping at 2.0 and 29.0 keeps both neighbours a usable range: at 29.0 the high threshold
    // still has 29.1 to 30.0, at 2.0 the low one 1.0 to 1.9.
    setUpTextSlider (plrMiddle.value, 2.0, 29.0, 0.1, 1, 13.0);
    // With the listener on first, the binding calls valueChanged at once, which sets both limits
    // again from the same middle.
    plrMiddle.value.getValueObject().addListener (this);
    plrMiddle.value.getValueObject().referTo (values.plrMiddle);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &zeroUpIcon, &zeroDownIcon, &zeroPositionSlider,
                                                                        &psrPlrScaleIcon, &psrPlrScaleSlider })
        psrPlrGroup.addAndMakeVisible (c);

    for (auto* row : { &psrReference, &plrHigh, &plrMiddle, &plrLow })
        row->addTo (psrPlrGroup);

    addAndMakeVisible (psrPlrGroup);
}

// Whole-number division drops the remainder: 45 gives "45s", 300 "5m" and 7200 "2h", but 90 would
// read "1m". The ranges offered therefore have to be whole minutes from 60 on and whole hours from
// 3600 on.
juce::String ViewTab::timeRangeText (int seconds)
{
    if (seconds < 60)
        return juce::String (seconds) + "s";

    if (seconds < 3600)
        return juce::String (seconds / 60) + "m";

    return juce::String (seconds / 3600) + "h";
}

// The sender is recognised by its source, since JUCE passes a copy of the Value. Whatever no
// branch claims is taken for a colour, so a newly listened-to Value needs a branch of its own.
void ViewTab::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (shortTermUpperToleranceValue))
    {
        // Target plus upper tolerance may not rise above 0 LUFS, and the value changed last wins.
        // Raising the tolerance to 5 with the target at -3 moves the target to -5. That write
        // calls the branch below, where the limit is 5 and nothing more changes, so the two don't
        // chase each other.
        const double upper = value.getValue();

        if (static_cast<double> (shortTermTargetValue.getValue()) > -upper)
            shortTermTargetValue = -upper;
    }
    else if (value.refersToSameSourceAs (shortTermTargetValue))
    {
        // The same rule from the other side: a target raised to -3 cuts a tolerance of 5 to 3. At
        // a target of -30 the limit would be 30, and the fixed maximum holds it at 20. A tolerance
        // already within the limit stays as it is.
        const double limit = juce::jmin (-static_cast<double> (value.getValue()), maximumShortTermUpperTolerance);

        if (static_cast<double> (shortTermUpperToleranceValue.getValue()) > limit)
            shortTermUpperToleranceValue = limit;
    }
    else if (value.refersToSameSourceAs (plrMiddle.value.getValueObject()))
    {
        // The neighbours' limits follow the middle: at 20.0 the high threshold starts at 20.1 and
        // the low one ends at 19.9, so the three can't cross by editing.
        const double middle = value.getValue();
        plrHigh.value.setMinimum (middle + plrThresholdGap);
        plrLow.value.setMaximum (middle - plrThresholdGap);
    }
    else if (value.refersToSameSourceAs (timeRange))
    {
        showTimeRange();
    }
    else if (value.refersToSameSourceAs (lock))
    {
        lockButton.showLockOnTab (tabName, value.getValue());
    }
    else if (value.refersToSameSourceAs (measureTruePeak)
             || value.refersToSameSourceAs (barShortTerm.getToggleStateValue())
             || value.refersToSameSourceAs (barMomentary.getToggleStateValue())
             || value.refersToSameSourceAs (barPsr.getToggleStateValue()))
    {
        updateEnablement();
    }
    else
    {
        updateButtonColours();
    }
}

// Works out the whole state from the present values, not from what changed, so it can be called at
// any time and in any order. Disabling a control leaves its setting untouched; the old choice is
// back when the control is enabled again.
void ViewTab::updateEnablement()
{
    const bool truePeak = measureTruePeak.getValue();

    // What depends on true peak: besides the true-peak controls these are the PSR and PLR ones.
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &historyPsr, &historyTruePeak, &barPsr, &barPlr, &truePeakButton,
                                                   &psrAndPlrFirstButton, &zeroPositionSlider, &psrPlrScaleSlider })
        c->setEnabled (truePeak);

    for (auto* row : { &truePeakTolerance, &psrReference, &plrHigh, &plrMiddle, &plrLow })
        row->setEnabled (truePeak);

    // The maximum numbers depend on their bar's button alone and stay available without true peak.
    maximumShortTermButton.setEnabled (barShortTerm.getToggleState());
    maximumMomentaryButton.setEnabled (barMomentary.getToggleState());
    // The minimum PSR is a number of the PSR bar, which needs true peak: both conditions hold,
    // whichever changed last.
    minimumPsrButton.setEnabled (truePeak && barPsr.getToggleState());
}

void ViewTab::showTimeRange()
{
    // Selecting without notification keeps onChange from running; otherwise merely showing a
    // stored range that lies between two steps would overwrite it with the nearest one.
    timeRangeBox.setSelectedId (HistoryViewModel::nearestZoomRange (timeRange.getValue()), juce::dontSendNotification);
}

// Gives a measurement the same "on" colour in the history and the bars group. It renews every
// button at once, so valueChanged needn't tell which colour changed.
void ViewTab::updateButtonColours()
{
    struct Use
    {
        juce::Value& colour;
        MeasurementButton& history;
        MeasurementButton* bar;
    };

    // True peak has a history button but no measurement button among the bars, hence the null
    // pointer, which the loop checks for.
    const Use uses[] = {
        { integratedColour, historyIntegrated, &barIntegrated },
        { loudnessRangeColour, historyLoudnessRange, &barLoudnessRange },
        { shortTermColour, historyShortTerm, &barShortTerm },
        { momentaryColour, historyMomentary, &barMomentary },
        { psrColour, historyPsr, &barPsr },
        { truePeakColour, historyTruePeak, nullptr },
    };

    for (const auto& use : uses)
    {
        // The settings hold colours as text, which is parsed anew on each call.
        const auto colour = juce::Colour::fromString (use.colour.toString());
        use.history.setColour (juce::TextButton::buttonOnColourId, colour);

        if (use.bar != nullptr)
            use.bar->setColour (juce::TextButton::buttonOnColourId, colour);
    }

    // PLR has a bar but no history button, so it doesn't fit the table and is coloured on its own.
    barPlr.setColour (juce::TextButton::buttonOnColourId, juce::Colour::fromString (plrColour.toString()));
}
} // namespace Settings
