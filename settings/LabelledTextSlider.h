#pragma once

#include "editor/TextSlider.h"

namespace Settings
{
/** One settings row: a right-justified label and the number it names. The owner places both and
    binds the slider's value. [message thread] */
struct LabelledTextSlider
{
    explicit LabelledTextSlider (const juce::String& text) : label ({}, text)
    {
        label.setJustificationType (juce::Justification::centredRight);
    }

    /** Both children of `parent`, visible. */
    void addTo (juce::Component& parent)
    {
        parent.addAndMakeVisible (label);
        parent.addAndMakeVisible (value);
    }

    /** The label at (x, y, labelWidth, 24) and the value 6 px right of it, valueWidth wide. */
    void place (int x, int y, int labelWidth, int valueWidth)
    {
        label.setBounds (x, y, labelWidth, rowHeight);
        value.setBounds (label.getRight() + 6, y, valueWidth, rowHeight);
    }

    void setEnabled (bool enabled)
    {
        label.setEnabled (enabled);
        value.setEnabled (enabled);
    }

    static constexpr int rowHeight = 24;

    juce::Label label;
    TextSlider value;
};
} // namespace Settings
