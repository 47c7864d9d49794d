#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The round on/off button of the adjustment gain stage: a power icon in the on colour while on,
    black while off. Clicking toggles it; only clicks inside its circle count. */
class PowerButton : public juce::Button
{
public:
    PowerButton();
    ~PowerButton() override;

    /** The icon's colour while the button is on (white until set); repaints. */
    void setOnColour (juce::Colour colour);
    juce::Colour getOnColour() const noexcept { return onColour; }

    /** Inside the circle of radius min (width, height) / 2 about the centre, strictly. */
    bool hitTest (int x, int y) override;

    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Colour onColour { juce::Colours::white };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerButton)
};
