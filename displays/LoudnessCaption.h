#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A short caption text such as "M", "LRA" or "S_Max". The part after the first underscore is a
    subscript: smaller (0.65 of the font height) and lowered by 0.3 of the font height, both parts
    centred together. The font height is a share of the component height; the free space lies
    above the text.  [message thread] */
class LoudnessCaption : public juce::Component, public juce::Value::Listener
{
public:
    LoudnessCaption();
    ~LoudnessCaption() override;

    /** Sets the caption text and repaints. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    /** Sets the font height as a share of the component height (1 by default) and repaints. */
    void setTextHeightProportion (float proportion);

    /** The text colour as an ARGB string; empty until bound, which paints nothing visible. */
    juce::Value& getColourValue() noexcept { return colour; }

    /** Where the text goes for the current size and text. Without a subscript, `main` is the
        one-line box the text is fitted into and `subscript` is empty. Both are empty when the
        component is too small for a font of at least 1 px. */
    struct TextBoxes
    {
        juce::Rectangle<int> main, subscript;
        int fontHeight = 0;
    };

    TextBoxes getTextBoxes() const;

    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value& value) override;

private:
    juce::String text;
    float textHeightProportion = 1.0f;
    juce::Value colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessCaption)
};
