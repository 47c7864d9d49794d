/*
 * Checks the level display from the formatting of a single float up to painted pixels. The first
 * tests call the formatter directly, then bind a number to shared values and read back the text it
 * would paint, so that rounding, limits and repaints can be checked without comparing glyphs. The
 * later tests lay out the number with its caption, render them into an image and measure where ink
 * appears. Texts are asserted before ink is measured where a wrong text would make the measurement
 * meaningless.
 */
#include "DisplayTestSupport.h"

#include "displays/DisplayFonts.h"
#include "displays/LoudnessCaption.h"
#include "displays/LoudnessNumeric.h"

#include <gtest/gtest.h>

namespace
{
// Built from the code point, so the source stays plain ASCII.
const juce::String minusInfinity = juce::String ("-") + juce::String::charToString (0x221e);

using Number = LoudnessNumeric::LoudnessNumber;
} // namespace

// The raw value is compared with the two bounds before the offset is subtracted, and both
// comparisons are strict: -300.0 and a value equal to the limit still appear as numbers. With
// offset -23, -20 becomes -20 + 23 = 3.0, while -301 stays below the threshold although -278 would
// not. The sign is chosen after rounding, so a result that rounds to zero has none.
TEST (LoudnessNumber, FormatsValueOffsetLimitAndSign)
{
    const struct
    {
        float value;
        int offset;
        float limit;
        bool plus;
        juce::String text;
    } cases[] = {
        { -300.0f, 0, 10000.0f, false, "-300.0" },
        { -300.5f, 0, 10000.0f, false, minusInfinity }, // the engine's "no value" marker
        { -400.0f, 0, 10000.0f, false, minusInfinity },
        { 10000.0f, 0, 9900.0f, false, "-" },
        { 9900.0f, 0, 9900.0f, false, "9900.0" },
        { 10001.0f, 0, 10000.0f, false, "-" },
        { -20.0f, -23, 10000.0f, false, "3.0" },
        { -301.0f, -23, 10000.0f, false, minusInfinity }, // the offset does not move the threshold
        { 9950.0f, 100, 9900.0f, false, "-" },            // nor the limit
        { -23.0f, 0, 10000.0f, false, "-23.0" },
        { 0.25f, 0, 10000.0f, true, "+0.3" }, // halves round away from zero
        { 2.25f, 0, 10000.0f, false, "2.3" },
        { 0.1001f, 0, 10000.0f, true, "+0.1" },
        { 0.0f, 0, 10000.0f, true, "0.0" },
        { -0.04f, 0, 10000.0f, false, "0.0" }, // no minus before a number that rounds to zero
        { -0.04f, 0, 10000.0f, true, "0.0" },
        { -0.06f, 0, 10000.0f, false, "-0.1" },
        { -22.96f, -23, 10000.0f, false, "0.0" },
        { -23.0f, -23, 10000.0f, true, "0.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " offset " + juce::String (c.offset));
        // The fourth argument is the text shown above the limit.
        EXPECT_EQ (Number::formatValue (c.value, c.offset, c.limit, "-", c.plus), c.text);
    }
}

// Each check follows directly on a change, so the new text must be there as soon as the binding or
// the set call returns.
TEST (LoudnessNumber, ShowsItsValueAsSoonAsItIsBoundAndFollowsIt)
{
    Number number;
    // A number that is not bound yet has no text, not a zero.
    EXPECT_EQ (number.getPaintedText(), "");

    juce::Value momentary (-18.44);
    juce::Value offset (juce::var (0));
    number.getValueObject().referTo (momentary);
    EXPECT_EQ (number.getPaintedText(), "-18.4");

    number.getRelativeScaleOffsetValue().referTo (offset);
    displaytest::set (offset, -23);
    // -18.44 + 23 = 4.56, rounded to one decimal.
    EXPECT_EQ (number.getPaintedText(), "4.6");

    // The limit arrives while the number is already bound; the next value exceeds it and is
    // replaced by the text.
    number.setTextAboveLimit ("-", 9900.0f);
    displaytest::set (momentary, 10000.0);
    EXPECT_EQ (number.getPaintedText(), "-");
}

TEST (LoudnessNumber, RepaintsOnlyWhenItsTextChanges)
{
    Number number;
    number.setBounds (0, 0, 80, 30);
    number.setVisible (true);
    int repaints = 0;
    displaytest::RepaintCounter::attach (number, repaints);
    // Cleared after attaching, so that only repaints caused by the value and the colour are
    // counted.
    repaints = 0;

    juce::Value momentary (-20.0);
    number.getValueObject().referTo (momentary);
    // The text changes from empty to "-20.0". The later counts build on this one, so the test
    // stops if it is wrong.
    ASSERT_EQ (repaints, 1);

    displaytest::set (momentary, -20.01); // still "-20.0"
    displaytest::set (momentary, -20.04);
    EXPECT_EQ (repaints, 1);

    // -20.06 rounds to "-20.1", the first visible change since the binding.
    displaytest::set (momentary, -20.06);
    EXPECT_EQ (repaints, 2);

    // A new colour needs a repaint even though the text stays the same.
    displaytest::set (number.getColourValue(), juce::Colours::red.toString());
    EXPECT_EQ (repaints, 3);
}

// The odd height of 41 px shows who gets the spare row: the upper half is 21 px high and the lower
// one 20, whichever part is on top.
TEST (LoudnessNumeric, LaysOutNumberAndCaptionByHalves)
{
    for (const bool numberOnTop : { true, false })
    {
        SCOPED_TRACE (numberOnTop ? "number on top" : "caption on top");
        LoudnessNumeric numeric;
        numeric.setSize (50, 41);
        numeric.setVisible (true);
        numeric.setCaption ("M", numberOnTop);

        // The child order is fixed: the number is child 0 and the caption child 1, also when the
        // caption is on top.
        const auto* number = dynamic_cast<const Number*> (numeric.getChildComponent (0));
        const auto* caption = dynamic_cast<const LoudnessCaption*> (numeric.getChildComponent (1));
        ASSERT_NE (number, nullptr);
        ASSERT_NE (caption, nullptr);
        const juce::Rectangle<int> top (0, 0, 50, 21), bottom (0, 21, 50, 20);
        EXPECT_EQ (number->getBounds(), numberOnTop ? top : bottom);
        EXPECT_EQ (caption->getBounds(), numberOnTop ? bottom : top);
        EXPECT_EQ (caption->getText(), "M");
        // The point lies inside the upper child, so the children must let mouse clicks through.
        EXPECT_EQ (numeric.getComponentAt (25, 10), &numeric); // clicks reach the button
    }
}

TEST (LoudnessNumeric, NumberAndCaptionFollowTheTextColourOnceItIsBound)
{
    LoudnessNumeric numeric;
    numeric.setSize (60, 40);
    numeric.setCaption ("M", true);
    juce::Value level (-23.0);
    // Without a bound level the number would have no text and leave no ink in either image.
    numeric.getValueObject().referTo (level);

    // Unbound: the number in white, the caption invisible.
    auto image = displaytest::paint (numeric);
    EXPECT_TRUE (displaytest::inkBounds (image.getClippedImage ({ 0, 0, 60, 20 })).getHeight() > 0);
    EXPECT_TRUE (displaytest::inkBounds (image.getClippedImage ({ 0, 20, 60, 20 })).isEmpty());

    juce::Value textColour (juce::Colours::red.toString());
    numeric.getTextColourValue().referTo (textColour);
    image = displaytest::paint (numeric);

    for (const auto half : { juce::Rectangle<int> (0, 0, 60, 20), juce::Rectangle<int> (0, 20, 60, 20) })
    {
        const auto part = image.getClippedImage (half);
        int redPixels = 0;

        for (int y = 0; y < part.getHeight(); ++y)
            for (int x = 0; x < part.getWidth(); ++x)
                redPixels += displaytest::shows (part, x, y, juce::Colours::red) ? 1 : 0;

        // Counting a few red pixels keeps the check independent of the exact glyph shapes.
        EXPECT_GT (redPixels, 5) << "half at y " << half.getY();
    }
}

// The underscore separates the main part "S" from the subscript "Max".
TEST (LoudnessCaption, SubscriptIsSmallerLoweredAndCentredWithTheMainPart)
{
    LoudnessCaption caption;
    caption.setSize (80, 30);
    caption.setText ("S_Max");
    caption.getColourValue() = juce::Colours::white.toString();

    const auto boxes = caption.getTextBoxes();
    ASSERT_EQ (boxes.fontHeight, 30);
    EXPECT_EQ (boxes.subscript.getX(), boxes.main.getRight() + 3); // 0.1 of the font height
    EXPECT_EQ (boxes.subscript.getY(), boxes.main.getY() + 9);     // 0.3 of the font height
    // The centring adds up the two text widths without the 3 px gap.
    EXPECT_EQ (boxes.main.getX(), (80 - (boxes.main.getWidth() + boxes.subscript.getWidth())) / 2);
    EXPECT_LT (boxes.subscript.getWidth(), DisplayFonts::plain (30.0f).getStringWidth ("Max"));

    // Both parts appear, the lowered one below the top of the main part.
    const auto image = displaytest::paint (caption);
    const auto mainInk = displaytest::inkBounds (image.getClippedImage (boxes.main));
    // The crop runs from the top of the subscript down to the bottom edge of the 30 px high
    // caption.
    const auto subscriptInk =
        displaytest::inkBounds (image.getClippedImage (boxes.subscript.withHeight (30 - boxes.subscript.getY())));
    // An empty ink area would make the comparison of positions below meaningless.
    ASSERT_FALSE (mainInk.isEmpty());
    ASSERT_FALSE (subscriptInk.isEmpty());
    // Ink positions are relative to their crop, so each needs the top of its box added before they
    // can be compared.
    EXPECT_GT (subscriptInk.getY() + boxes.subscript.getY(), mainInk.getY() + boxes.main.getY());
}

TEST (LoudnessCaption, HeightProportionLeavesTheFreeSpaceAboveAndTooSmallDrawsNothing)
{
    LoudnessCaption caption;
    caption.setSize (60, 20);
    caption.setText ("PSR_Min");
    caption.getColourValue() = juce::Colours::white.toString();

    caption.setTextHeightProportion (0.85f);
    EXPECT_EQ (caption.getTextBoxes().fontHeight, 17);
    // 1 - 0.85f is slightly less than 0.15, so the product is just below 3 and is cut to 2.
    EXPECT_EQ (caption.getTextBoxes().main.getY(), 2); // (int) (20 * (1 - 0.85f)) in floats

    // 0.01 of 20 px is less than one pixel. NaN and infinity must be caught before the conversion
    // to int, which C++ leaves undefined for them.
    for (const float proportion :
         { 0.0f, 0.01f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (proportion);
        caption.setTextHeightProportion (proportion);
        EXPECT_EQ (caption.getTextBoxes().fontHeight, 0);
        EXPECT_TRUE (displaytest::inkBounds (displaytest::paint (caption)).isEmpty());
    }
}

// Ink widths reveal whether the sign has a glyph, which the text alone cannot show.
TEST (DisplayFonts, TheInfinitySignIsDrawnWithDejaVuSans)
{
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (DisplayFonts::typefaceName))
        << "install fonts-dejavu-core (scripts/install-deps.sh)";

    LoudnessNumeric::LoudnessNumber number;
    number.setSize (100, 30);
    juce::Value noValue (-400.0);
    number.getValueObject().referTo (noValue);
    ASSERT_EQ (number.getPaintedText(), minusInfinity);
    const auto infinityInk = displaytest::inkBounds (displaytest::paint (number));

    juce::Value zero (-1.0);
    // A minus sign on its own comes from the text above the limit: -1 exceeds -2. The limit is set
    // first, while the old value of -400 is still below it.
    number.setTextAboveLimit ("-", -2.0f);
    number.getValueObject().referTo (zero);
    ASSERT_EQ (number.getPaintedText(), "-");
    const auto minusInk = displaytest::inkBounds (displaytest::paint (number));

    // The infinity sign adds a glyph of its own beside the minus sign.
    EXPECT_GT (infinityInk.getWidth(), minusInk.getWidth() + 8);
}
