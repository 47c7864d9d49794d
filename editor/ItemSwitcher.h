#pragma once

#include "displays/LoudnessCaption.h"
#include "editor/LightArrowButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One item of a short list between a left and a right arrow; the arrows step through the list,
    wrapping around. The selected index is a Value the owner refers to a setting. [message thread] */
class ItemSwitcher : public juce::Component, public juce::Button::Listener, public juce::Value::Listener
{
public:
    ItemSwitcher();
    ~ItemSwitcher() override;

    /** index == item count appends; a smaller index replaces that item's text; a larger one is
        ignored. When the list then holds exactly one item, it is selected. */
    void addItem (const juce::String& text, int index);

    /** The selected index (int), -1 while nothing is selected. */
    juce::Value& getValueObject() { return selectedIndex; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void valueChanged (juce::Value& value) override;

    LightArrowButton& getLeftArrow() noexcept { return leftArrow; }
    LightArrowButton& getRightArrow() noexcept { return rightArrow; }
    LoudnessCaption& getCaption() noexcept { return caption; }

private:
    juce::Value selectedIndex { juce::var (-1) };
    juce::StringArray items;
    LightArrowButton leftArrow { 0 };
    LightArrowButton rightArrow { 1 };
    LoudnessCaption caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemSwitcher)
};
