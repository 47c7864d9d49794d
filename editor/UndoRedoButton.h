#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The undo (type 0) or redo (type 1, the mirrored arrow) button of the adjustment gain history. */
class UndoRedoButton : public juce::Button
{
public:
    static constexpr int undo = 0;
    static constexpr int redo = 1;

    explicit UndoRedoButton (int type);
    ~UndoRedoButton() override;

    /** Colour of the arrow (white until set); repaints. */
    void setArrowColour (juce::Colour colour);

    /** Half opacity while disabled, brighter under the mouse, one pixel lower while pressed. */
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    const int type;
    juce::Colour arrowColour { juce::Colours::white };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoRedoButton)
};
