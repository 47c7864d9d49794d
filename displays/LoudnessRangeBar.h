#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The loudness range as a band from its start (lower end, LUFS) to its end (upper end, LUFS) on
    the loudness scale. A range whose end does not lie above its start draws nothing; the band is
    not limited to the visible range (the bounds cut it).  [message thread] */
class LoudnessRangeBar : public juce::Component, public juce::Value::Listener
{
public:
    /** Refers the range ends and the visible scale (LUFS at the bottom and top edge) to the arguments. */
    LoudnessRangeBar (juce::Value& rangeStart, juce::Value& rangeEnd, juce::Value& visibleMinimum,
                      juce::Value& visibleMaximum);
    ~LoudnessRangeBar() override;

    /** The band colour as an ARGB string (opaque white until bound). */
    juce::Value& getColourValue() noexcept { return colour; }
    juce::Value& getRangeStartValue() noexcept { return rangeStart; }
    juce::Value& getRangeEndValue() noexcept { return rangeEnd; }

    void setColour (juce::Colour newColour);

    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value& changed) override;

private:
    void updateScale();

    double scaleMinimum = 0.0, scaleMaximum = 0.0;
    juce::Value rangeStart, rangeEnd;
    juce::Value visibleMinimum, visibleMaximum;
    juce::Value colour { juce::Colours::white.toString() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessRangeBar)
};
