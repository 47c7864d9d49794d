#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The PLR (maximum true peak minus integrated loudness) as a band symmetric about the zero line
    of the PSR/PLR scale, in up to four zones split at three thresholds: the low colour in the
    middle, then mid-low, mid-high and high outwards, each only as far as the PLR reaches. Both
    halves get the same whole-pixel zone heights. Draws nothing below 0 dB, above 9900 dB (the "no
    value" marker 10000) or with a scale that is not above 0; values above 299 draw as 299.
    [message thread] */
class PlrBar : public juce::Component, public juce::Value::Listener
{
public:
    PlrBar();
    ~PlrBar() override;

    /** The PLR in dB (0 at first). */
    juce::Value& getPlrValue() noexcept { return plr; }

    /** Zone thresholds in dB (16, 12 and 8 at first). */
    juce::Value& getHighValue() noexcept { return high; }
    juce::Value& getMiddleValue() noexcept { return middle; }
    juce::Value& getLowValue() noexcept { return low; }

    /** Zone colours as ARGB strings. */
    juce::Value& getHighColourValue() noexcept { return highColour; }
    juce::Value& getMidHighColourValue() noexcept { return midHighColour; }
    juce::Value& getMidLowColourValue() noexcept { return midLowColour; }
    juce::Value& getLowColourValue() noexcept { return lowColour; }

    /** The zero line's step (0 .. 18, 9 at first) and twenty times the dB per step (60 at first). */
    juce::Value& getZeroPositionValue() noexcept { return zeroPosition; }
    juce::Value& getScaleValue() noexcept { return scale; }

    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value& changed) override;

private:
    juce::Value plr { 0.0 };
    juce::Value high { 16.0 }, middle { 12.0 }, low { 8.0 };
    juce::Value highColour { juce::Colours::darkgreen.toString() };
    juce::Value midHighColour { juce::Colours::green.toString() };
    juce::Value midLowColour { juce::Colours::yellow.toString() };
    juce::Value lowColour { juce::Colours::orange.toString() };
    juce::Value zeroPosition { juce::var (9) }, scale { juce::var (60) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlrBar)
};
