/*
 * Draws a chevron from one fixed outline that is mirrored for the right-hand direction and fitted
 * to the button. The path is rebuilt on each paint, so it follows size and pressed state without
 * any stored geometry.
 */
#include "editor/LightArrowButton.h"

#include "editor/ButtonIcons.h"

LightArrowButton::LightArrowButton (int arrowDirection) : juce::Button ("undoRedoButton"), direction (arrowDirection)
{
}

LightArrowButton::~LightArrowButton() = default;

void LightArrowButton::setArrowColour (juce::Colour colour)
{
    arrowColour = colour;
    repaint();
}

juce::Path LightArrowButton::getArrowPath (bool isButtonDown) const
{
    juce::Path arrow;
    arrow.startNewSubPath (0.0f, 75.0f);
    arrow.lineTo (75.0f, 0.0f);
    arrow.lineTo (92.5f, 17.5f);
    arrow.lineTo (35.0f, 75.0f);
    arrow.lineTo (92.5f, 132.5f);
    arrow.lineTo (75.0f, 150.0f);
    arrow.closeSubPath();
    arrow.setUsingNonZeroWinding (true);

    // Mirroring moves the outline to negative x; the fitting below brings it back into the button.
    if (direction == 1)
        arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

    arrow = ButtonIcons::fittedAndCentred (arrow, static_cast<float> (getWidth()), static_cast<float> (getHeight()));

    // Shifted only after fitting, since centring would cancel an earlier shift.
    if (isButtonDown)
        arrow.applyTransform (juce::AffineTransform::translation (0.0f, 1.0f));

    return arrow;
}

void LightArrowButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    g.setColour (ButtonIcons::iconColour (arrowColour, isEnabled(), isMouseOverButton));
    g.fillPath (getArrowPath (isButtonDown));
}
