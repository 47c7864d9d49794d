/*
 * Paints one icon path, shared by all instances, in a colour chosen from the toggle state, which
 * the base class flips on a click that hitTest lets through.
 */
#include "editor/PowerButton.h"

#include "editor/ButtonIcons.h"

PowerButton::PowerButton() : juce::Button ("powerButton")
{
    setClickingTogglesState (true);
}

PowerButton::~PowerButton() = default;

void PowerButton::setOnColour (juce::Colour colour)
{
    onColour = colour;
    repaint();
}

bool PowerButton::hitTest (int x, int y)
{
    // Integer division rounds down: 25 by 30 px gives a radius of 12. A button without size has
    // radius 0 and is never hit.
    const int r = std::min (getWidth(), getHeight()) / 2;
    const double dx = x - getWidth() / 2.0;
    const double dy = y - getHeight() / 2.0;
    return static_cast<double> (r) * r > dx * dx + dy * dy;
}

void PowerButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Hover and press leave the drawing as it is.
    static const juce::Path icon = ButtonIcons::powerIcon();
    g.setColour (getToggleState() ? onColour : juce::Colours::black);
    g.fillPath (ButtonIcons::fittedAndCentred (icon, static_cast<float> (getWidth()), static_cast<float> (getHeight())));
}
