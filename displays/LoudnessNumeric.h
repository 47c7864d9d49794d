#pragma once

#include "displays/LoudnessCaption.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A large number with a short caption above or below it ("M", "S_Max", "LU" ...). The numeric is
    a button named "LoudnessNumericButton" that draws nothing itself; its two children, the number
    and the caption, let every click through to it. The owner listens to its clicks.
    [message thread] */
class LoudnessNumeric : public juce::Button, public juce::Value::Listener
{
public:
    /** Formats a value and draws it as large as its height allows. It repaints only when its
        formatted text changes, so a steady reading costs no drawing. */
    class LoudnessNumber : public juce::Component, public juce::Value::Listener
    {
    public:
        LoudnessNumber();
        ~LoudnessNumber() override;

        /** The number shown (a double, -300 at first). Below -300 it reads "-∞"; above the limit
            the text above the limit. */
        juce::Value& getValueObject() noexcept { return value; }

        /** Whole LU subtracted from the value before it is written (0 = absolute). */
        juce::Value& getRelativeScaleOffsetValue() noexcept { return relativeScaleOffset; }

        /** The text colour as an ARGB string (opaque white at first). */
        juce::Value& getColourValue() noexcept { return colour; }

        /** Puts "+" before positive numbers; takes effect at the next value change. */
        void setShowPlusSign (bool shouldShowPlusSign) noexcept { showPlusSign = shouldShowPlusSign; }

        /** Values above `limit` read `textAboveLimit`; takes effect at the next value change. */
        void setTextAboveLimit (const juce::String& textAboveLimit, float limit);

        /** The text drawn now; empty before the first notification. */
        const juce::String& getPaintedText() const noexcept { return paintedText; }

        /** Where the text drawn now lies, in this component's coordinates: the glyphs as paint
            places them. */
        juce::Rectangle<float> getPaintedTextBounds() const;

        /** The text for a value: "-∞" below -300, `textAboveLimit` above `limit` (both tested
            before the offset is subtracted), else value - offset with one decimal and, when asked
            for, a "+" before a positive number. */
        static juce::String formatValue (float value, int relativeScaleOffset, float limit,
                                         const juce::String& textAboveLimit, bool showPlusSign);

        void paint (juce::Graphics& g) override;
        void valueChanged (juce::Value& changed) override;

    private:
        juce::Value value;
        juce::Value relativeScaleOffset;
        bool showPlusSign = false;
        float limit = 10000.0f;
        juce::String textAboveLimit { "-" };
        juce::String formattedText, paintedText;
        juce::Value colour;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessNumber)
    };

    LoudnessNumeric();
    ~LoudnessNumeric() override;

    /** The number's value Value; the owner refers it to a measurement. */
    juce::Value& getValueObject() noexcept { return number.getValueObject(); }

    /** The number's relative scale offset Value. */
    juce::Value& getRelativeScaleOffsetValue() noexcept { return number.getRelativeScaleOffsetValue(); }

    /** The text colour of number and caption: once it changes, both follow it. Empty until bound. */
    juce::Value& getTextColourValue() noexcept { return textColour; }

    /** Sets the caption text and whether the number sits above it, then lays out again. */
    void setCaption (const juce::String& captionText, bool numberOnTop);

    void setCaptionTextHeightProportion (float proportion);
    void setTextAboveLimit (const juce::String& aboveLimitText, float limit);
    void setShowPlusSign (bool shouldShowPlusSign);

    /** Space kept free on both sides of the number inside the box (0 at first). */
    void setNumberSideMargin (int margin);

    /** The number child, for reading what it shows. */
    const LoudnessNumber& getNumber() const noexcept { return number; }

    void resized() override;
    void paintButton (juce::Graphics&, bool, bool) override {}
    void valueChanged (juce::Value& changed) override;

private:
    LoudnessNumber number;
    LoudnessCaption caption;
    juce::Value textColour;
    bool numberIsOnTop = true;
    int numberSideMargin = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessNumeric)
};
