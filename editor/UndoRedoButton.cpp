#include "editor/UndoRedoButton.h"

#include "editor/AdjustmentIcons.h"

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
    static const juce::Path undoArrow = AdjustmentIcons::undoArrow();
    static const juce::Path redoArrow = [] {
        auto mirrored = AdjustmentIcons::undoArrow();
        mirrored.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f));
        return mirrored;
    }();

    auto arrow = AdjustmentIcons::fittedAndCentred (type == redo ? redoArrow : undoArrow, static_cast<float> (getWidth()),
                                                    static_cast<float> (getHeight()));

    if (isButtonDown)
        arrow.applyTransform (juce::AffineTransform::translation (0.0f, 1.0f));

    auto colour = arrowColour;

    if (! isEnabled())
        colour = colour.withAlpha (0.5f);
    else if (isMouseOverButton)
        colour = colour.brighter (1.2f);

    g.setColour (colour);
    g.fillPath (arrow);
}
