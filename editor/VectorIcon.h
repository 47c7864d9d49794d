#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One of eight line icons drawn from its own size, so it stays sharp at every scale: 0 a
    horizontal double arrow, 1 a vertical double arrow, 2 an arrow up, 3 an arrow down, 4 three
    bars, 5 a frame with its right 30 % filled, 6 a frame, 7 a clock. Any other type draws
    nothing. It ignores the mouse. [message thread] */
class VectorIcon : public juce::Component
{
public:
    explicit VectorIcon (int iconType);
    ~VectorIcon() override;

    /** Colour of every line and fill (black at construction); set before the first paint. */
    void setColour (juce::Colour newColour) { colour = newColour; }

    void paint (juce::Graphics& g) override;

    /** Stroke width of lines and outlines. */
    static constexpr float lineThickness = 2.0f;

private:
    void paintArrows (juce::Graphics& g);
    void paintBars (juce::Graphics& g);
    void paintClock (juce::Graphics& g);

    int iconType;
    juce::Colour colour { juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VectorIcon)
};
