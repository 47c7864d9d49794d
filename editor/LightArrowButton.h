#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A chevron-shaped arrow button: direction 0 points left, 1 right. Clicking does not toggle.
    [message thread] */
class LightArrowButton : public juce::Button
{
public:
    explicit LightArrowButton (int direction);
    ~LightArrowButton() override;

    /** Stores the colour and repaints (white at construction). */
    void setArrowColour (juce::Colour colour);

    /** The chevron in the button's own pixels: fitted into 90 % of it, centred, and 1 px lower
        while pressed. */
    juce::Path getArrowPath (bool isButtonDown) const;

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    int direction;
    juce::Colour arrowColour { juce::Colours::white };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightArrowButton)
};
