#pragma once

#include "displays/LoudnessNumeric.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A loudness bar coloured in four zones around a target: low (below target + lower tolerance),
    lower tolerance (up to the target), upper tolerance (up to target + upper tolerance) and over.
    A maximum line takes the colour of the zone its level lies in (a level on a boundary takes the
    zone above). A small numeric near the bottom shows, in LU with a "+", how far the level lies
    above the target whenever that is more than 0.1 LU.  [message thread] */
class LoudnessBarMulticolour : public juce::Component, public juce::Value::Listener
{
public:
    /** Refers the level (LUFS) and the range (LUFS at the bottom and top edge) to the arguments. */
    LoudnessBarMulticolour (juce::Value& loudness, juce::Value& rangeMinimum, juce::Value& rangeMaximum);
    ~LoudnessBarMulticolour() override;

    juce::Value& getLoudnessValue() noexcept { return loudness; }

    /** Target (LUFS) and tolerances (LU added to the target; the lower one negative for a band
        below the target). */
    juce::Value& getTargetValue() noexcept { return target; }
    juce::Value& getUpperToleranceValue() noexcept { return upperTolerance; }
    juce::Value& getLowerToleranceValue() noexcept { return lowerTolerance; }

    /** The four zone colours as ARGB strings. The last three start as copies of the over colour
        Value (one shared white source) until the owner refers each to a setting of its own. */
    juce::Value& getOverColourValue() noexcept { return overColour; }
    juce::Value& getUpperToleranceColourValue() noexcept { return upperToleranceColour; }
    juce::Value& getLowerToleranceColourValue() noexcept { return lowerToleranceColour; }
    juce::Value& getLowColourValue() noexcept { return lowColour; }

    juce::Value& getShowMaximumValue() noexcept { return showMaximum; }
    juce::Value& getMaximumLoudnessValue() noexcept { return maximumLoudness; }

    /** The text colour of the over-amount numeric. */
    juce::Value& getOverAmountColourValue() noexcept { return overAmountNumeric.getTextColourValue(); }

    /** True while the over-amount numeric is shown. */
    bool isOverAmountShown() const noexcept { return overAmountNumeric.isVisible(); }

    /** The over-amount numeric's text, "+0.2" for a level 0.2 LU above the target. */
    juce::String getOverAmountText() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged (juce::Value& changed) override;

private:
    void updateScale();
    double rowOf (double level) const;

    // Zone rows cache the boundaries; the mapping is recomputed with them.
    double scaleMinimum = 0.0, scaleMaximum = 0.0;
    bool emptyRange = false;
    double upperLimitRow = 50000.0, targetRow = 50000.0, lowerLimitRow = 50000.0;

    juce::Value loudness, rangeMinimum, rangeMaximum;
    juce::Value target, upperTolerance, lowerTolerance;
    juce::Value overColour { juce::Colours::white.toString() };
    juce::Value upperToleranceColour { overColour }, lowerToleranceColour { overColour }, lowColour { overColour };
    juce::Value showMaximum { false };
    juce::Value maximumLoudness;
    juce::Value overAmount { 0.0 };
    LoudnessNumeric overAmountNumeric;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessBarMulticolour)
};
