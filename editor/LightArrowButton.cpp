#include "editor/LightArrowButton.h"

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

    if (direction == 1)
        arrow.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    arrow.applyTransform (
        arrow.getTransformToScaleToFit (0.0f, 0.0f, width * 0.9f, height * 0.9f, true, juce::Justification::centred));

    const auto bounds = arrow.getBounds();
    arrow.applyTransform (juce::AffineTransform::translation ((width - bounds.getWidth()) / 2.0f - bounds.getX(),
                                                              (height - bounds.getHeight()) / 2.0f - bounds.getY()
                                                                  + (isButtonDown ? 1.0f : 0.0f)));
    return arrow;
}

void LightArrowButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    auto colour = arrowColour;

    if (! isEnabled())
        colour = colour.withAlpha (0.5f);
    else if (isMouseOverButton)
        colour = colour.brighter (1.2f);

    g.setColour (colour);
    g.fillPath (getArrowPath (isButtonDown));
}
