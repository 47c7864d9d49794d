#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The common form of the editor's dialogs: a child component lying over the whole editor
    content, dimming it, with a box of fixed size in its middle. Dialogs derive from it for the
    dimmed paint and the box placement; they add their box (the inner component) as a child. */
class DialogBackdrop : public juce::Component
{
public:
    /** Black at alpha 0.7: the editor shows through, dimmed. */
    static juce::Colour dimColour() { return juce::Colours::black.withAlpha (0.7f); }

    /** Where a box of boxWidth x boxHeight lies in a dialog of width x height: centred, but
        with its bottom edge never below the dialog's, so its buttons stay reachable when the
        editor is lower than the box (its top is cut off then). */
    static juce::Rectangle<int> boxBounds (int width, int height, int boxWidth, int boxHeight) noexcept
    {
        return { (width - boxWidth) / 2, juce::jmin ((height - boxHeight) / 2, height - boxHeight), boxWidth,
                 boxHeight };
    }

    void paint (juce::Graphics& g) override { g.fillAll (dimColour()); }

protected:
    /** Puts the box, at its own fixed size, where boxBounds says. */
    void placeBox (juce::Component& box)
    {
        box.setBounds (boxBounds (getWidth(), getHeight(), box.getWidth(), box.getHeight()));
    }
};
