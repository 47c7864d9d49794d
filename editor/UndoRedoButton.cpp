/*
 * Paints an undo arrow, or its mirror image for redo, fitted to the button and coloured by its
 * state.
 */
#include "editor/UndoRedoButton.h"

#include "editor/ButtonIcons.h"

UndoRedoButton::UndoRedoButton (int buttonType) : juce::Button ("undoRedoButton"), type (buttonType)
{
}

UndoRedoButton::~UndoRedoButton() = default;

void UndoRedoButton::setArrowColour (juce::Colour colour)
{
    arrowColour = colour;
    repaint();
}

void UndoRedoButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    // Both paths are built on the first paint and shared by all instances; each paint transforms a
    // separate result.
    static const juce::Path undoArrow = ButtonIcons::undoArrow();
    static const juce::Path redoArrow = [] {
        auto mirrored = ButtonIcons::undoArrow();
        mirrored.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));
        return mirrored;
    }();

    auto arrow = ButtonIcons::fittedAndCentred (type == redo ? redoArrow : undoArrow, static_cast<float> (getWidth()),
                                                    static_cast<float> (getHeight()));

    // Shifted after fitting, so the offset is one real pixel at every button size.
    if (isButtonDown)
        arrow.applyTransform (juce::AffineTransform::translation (0.0f, 1.0f));

    g.setColour (ButtonIcons::iconColour (arrowColour, isEnabled(), isMouseOverButton));
    g.fillPath (arrow);
}
