#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The text of an item switcher: one line, centred, in the colour of its colour Value; an "_"
    splits it into a main part and a smaller subscript ("S_Max"). [message thread] */
class ItemSwitcherCaption : public juce::Component, public juce::Value::Listener
{
public:
    ItemSwitcherCaption();
    ~ItemSwitcherCaption() override;

    /** Stores the text and repaints. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    /** Font height = component height x proportion (1.0 at construction). */
    void setTextHeightProportion (float proportion);

    /** The text colour, an ARGB hex string. */
    juce::Value& getColourValue() { return colour; }

    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value&) override { repaint(); }

    /** Subscript height relative to the main part's. */
    static constexpr float subscriptProportion = 0.6f;

private:
    juce::String text;
    float textHeightProportion = 1.0f;
    juce::Value colour { juce::var ("ffffffff") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemSwitcherCaption)
};
