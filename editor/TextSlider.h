#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** A number shown as text ("-23.0 LUFS", "+2.0 LU", "auto") that the user changes by dragging on
    it (one interval per 4 px up or right), with the mouse wheel, or by clicking and typing. The
    number lives in a Value that the owner refers to a setting. [message thread]
*/
class TextSlider : public juce::Component,
                   public juce::Value::Listener,
                   public juce::Label::Listener,
                   public juce::Timer
{
public:
    /** Range -60 ... 0, interval 0.1, default -30, one decimal, no prefix or suffix. */
    TextSlider();
    ~TextSlider() override;

    /** The number (double). */
    juce::Value& getValueObject() { return value; }
    /** True while the user changes the number: from mouse-down to mouse-up, and from shortly
        after the text editor opens until a changed text is committed. */
    juce::Value& getDraggingValue() { return dragging; }

    /** Sets both limits (the maximum no lower than the minimum) and brings the number into them. */
    void setRange (double newMinimum, double newMaximum);
    /** The minimum, at most the maximum; the number is brought into the range. */
    void setMinimum (double newMinimum);
    /** The maximum, at least the minimum; the number is brought into the range. */
    void setMaximum (double newMaximum);
    /** Taken when the typed text is empty. */
    void setDefaultValue (double newDefault) { defaultValue = newDefault; }
    /** Step of dragging and of the wheel. */
    void setInterval (double newInterval) { interval = newInterval; }
    /** A typed number is stored as minus its magnitude. */
    void setOnlyNegativeValues (bool onlyNegative) { onlyNegativeValues = onlyNegative; }
    void setNumDecimalPlaces (int decimals);
    void setPrefix (const juce::String& newPrefix);
    void setSuffix (const juce::String& newSuffix);
    /** Shows `text` instead of the number for numbers that round to v at two decimals. */
    void setTextForValue (const juce::String& text, double v);

    /** The registered text for v, else prefix + number + suffix. */
    juce::String getTextForValue (double v) const;
    /** The number in a typed text: prefix, suffix and leading "+" signs dropped, then only digits,
        ".", "," and "-" kept (a comma ends the number). */
    double getValueFromText (const juce::String& text) const;
    /** Shows the current number. */
    void updateText();

    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    /** The label that shows and edits the text. */
    juce::Label& getLabel() noexcept { return editor; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void valueChanged (juce::Value&) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void timerCallback() override;
    void labelTextChanged (juce::Label*) override;

    /** Pixels of drag per interval. */
    static constexpr int pixelsPerStep = 4;

private:
    double currentNumber() const { return static_cast<double> (value.getValue()); }
    void setNumber (double number);
    void keepNumberInRange();

    juce::Value value { juce::var (0.0) };
    juce::Value dragging { juce::var (false) };
    std::map<int, juce::String> valueTexts;
    double dragStartValue = 0.0;
    juce::Label editor;
    double minimum = -60.0;
    double maximum = 0.0;
    double interval = 0.1;
    double defaultValue = -30.0;
    int numDecimalPlaces = 1;
    juce::String prefix;
    juce::String suffix;
    bool onlyNegativeValues = false;
    juce::Time lastWheelTime { 0 };
    double wheelAccumulator = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextSlider)
};
