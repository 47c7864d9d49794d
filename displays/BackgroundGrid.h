#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Ten evenly spaced horizontal lines, one pixel thick: the top row and the rows
    floor(i * height / 9) - 1 for i = 1 .. 9, so the last line is the bottom row.  [message thread] */
class BackgroundGrid : public juce::Component, public juce::Value::Listener
{
public:
    BackgroundGrid();
    ~BackgroundGrid() override;

    /** The line colour as an ARGB string (opaque white until bound). */
    juce::Value& getColourValue() noexcept { return colour; }

    /** The pixel row of line `index` (0 .. 9) in a grid `height` pixels high. */
    static int lineRow (int index, int height) noexcept;

    void paint (juce::Graphics& g) override;
    void valueChanged (juce::Value& changed) override;

    static constexpr int numberOfLines = 10;

private:
    juce::Value colour { juce::Colours::white.toString() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundGrid)
};
