#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A vertical bar filled from its bottom edge up to a loudness level on the loudness scale
    (range minimum at the bottom edge, maximum at the top edge), with an optional 2 px line at a
    maximum level. Levels at or below the minimum (the "no value" marker -400 among them) draw no
    bar; levels above the maximum fill the whole height. An owner that sizes it with width and
    height exchanged and rotates it by pi/2 about its centre gets a bar that grows to the right.
    [message thread] */
class LoudnessBar : public juce::Component, public juce::Value::Listener
{
public:
    /** Refers the bar's level (LUFS) and range (LUFS at the bottom and top edge) to the arguments. */
    LoudnessBar (juce::Value& loudness, juce::Value& rangeMinimum, juce::Value& rangeMaximum);
    ~LoudnessBar() override;

    juce::Value& getLoudnessValue() noexcept { return loudness; }

    /** The fill colour as an ARGB string (opaque white until bound). */
    juce::Value& getColourValue() noexcept { return colour; }

    /** Whether the maximum line is drawn (false until bound). */
    juce::Value& getShowMaximumValue() noexcept { return showMaximum; }

    /** The level of the maximum line, LUFS (reads as 0 until bound). */
    juce::Value& getMaximumLoudnessValue() noexcept { return maximumLoudness; }

    void setColour (juce::Colour newColour);

    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value& changed) override;

private:
    void updateScale();
    double rowOf (double level) const;

    double scaleMinimum = 0.0, scaleMaximum = 0.0;
    juce::Value loudness, rangeMinimum, rangeMaximum;
    juce::Value colour { juce::Colours::white.toString() };
    juce::Value showMaximum { false };
    juce::Value maximumLoudness;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessBar)
};
