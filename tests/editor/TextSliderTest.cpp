/*
 * Checks a TextSlider from the outside: text goes in through its label, mouse and wheel events are
 * handed straight to its handlers, and results are read back from its value object, label and
 * dragging value. No test waits for the message loop, so notifications are sent synchronously or
 * the slider has to act within the call. Tests that set no range or format rely on the defaults
 * their expectations show: a maximum of 0, steps of 0.1 and one decimal place.
 */
#include "editor/TextSlider.h"

#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
double numberOf (TextSlider& slider)
{
    return static_cast<double> (slider.getValueObject().getValue());
}

/** Types `text` into the slider's label and commits it, as the label does on return. */
void type (TextSlider& slider, const juce::String& text)
{
    // The synchronous notification runs the label's listeners before setText returns, so the
    // caller can check the number on its next line. JUCE notifies only if the text differs from
    // the current one.
    slider.getLabel().setText (text, juce::sendNotificationSync);
}
} // namespace

TEST (TextSlider, TypedTextsAreParsedLimitedAndShownFormatted)
{
    // Each row gives the settings, the typed text, the number that must be stored and the text the
    // label must then show. Prefix and suffix are optional in the input but present in the output:
    // "++4" is stored as 4.0 and comes back as "+4.0 LU".
    const struct
    {
        const char* name;
        juce::String prefix, suffix;
        // When set, a number typed without a sign is taken as negative, so "23" becomes -23.0.
        bool onlyNegative;
        double minimum, maximum;
        juce::String typed;
        double stored;
        juce::String shown;
    } cases[] = {
        { "empty gives the default", {}, {}, false, -60.0, 0.0, "", -30.0, "-30.0" },
        { "no number gives 0", {}, {}, false, -60.0, 0.0, "abc", 0.0, "0.0" },
        { "prefix and suffix typed", "+", " LU", false, 0.0, 20.0, "+ 3.5 LU", 3.5, "+3.5 LU" },
        { "repeated plus signs", "+", " LU", false, 0.0, 20.0, "++4", 4.0, "+4.0 LU" },
        { "only negative values", {}, " LUFS", true, -60.0, 0.0, "23", -23.0, "-23.0 LUFS" },
        { "above the range is clamped", {}, " LUFS", false, -60.0, 0.0, "12", 0.0, "0.0 LUFS" },
        { "below the range is clamped", {}, " LUFS", false, -60.0, 0.0, "-99", -60.0, "-60.0 LUFS" },
        { "a comma ends the number", {}, {}, false, -60.0, 0.0, "-12,5", -12.0, "-12.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TextSlider slider;
        slider.setRange (c.minimum, c.maximum);
        slider.setPrefix (c.prefix);
        slider.setSuffix (c.suffix);
        slider.setOnlyNegativeValues (c.onlyNegative);
        slider.getValueObject() = 1.0; // so that an empty text is a change of text
        // Assigning to a juce::Value tells its listeners only later, through the message loop.
        // This call brings the label up to date now; otherwise it could still hold its earlier
        // text when the case types into it.
        slider.updateText();

        type (slider, c.typed);
        EXPECT_DOUBLE_EQ (numberOf (slider), c.stored);
        EXPECT_EQ (slider.getLabel().getText(), c.shown);
        // Typing is not a drag, so the dragging value has to stay false.
        EXPECT_FALSE (static_cast<bool> (slider.getDraggingValue().getValue()));
    }
}

TEST (TextSlider, RegisteredTextsReplaceNumbersThatRoundToThem)
{
    TextSlider slider;
    slider.setTextForValue ("auto", 0.0);
    slider.setTextForValue ("off", -0.1);

    // The match is finer than the one decimal shown: 0.004 counts as 0.0 and gives "auto", while
    // 0.006 does not match, although its own text is "0.0" too. The last row shows that halves
    // round away from zero, -2.25 to "-2.3".
    const struct
    {
        double number;
        const char* shown;
    } cases[] = { { 0.0, "auto" }, { 0.004, "auto" }, { 0.006, "0.0" }, { -0.1, "off" }, { -2.25, "-2.3" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.number);
        EXPECT_EQ (slider.getTextForValue (c.number), c.shown);
    }

    slider.setNumDecimalPlaces (0);
    // Without decimals the text has no decimal point either, and -69.5 again rounds away from
    // zero.
    EXPECT_EQ (slider.getTextForValue (-69.5), "-70");
}

TEST (TextSlider, DraggingMovesOneIntervalPerFourPixelsUpOrRight)
{
    TextSlider slider;
    slider.setBounds (0, 0, 80, 20);
    slider.getValueObject() = -30.0;
    const juce::Point<float> down { 40.0f, 10.0f };

    // The rows are steps of one drag and run in order, so "back to the start" also proves that
    // nothing is left over from the moves before it. Eight pixels make two intervals, -30.0 + 0.2
    // = -29.8; three pixels make none. The last row is 2010 px up, about 50 above the start, and
    // stops at the maximum of 0.0.
    const struct
    {
        const char* name;
        juce::Point<float> to;
        double expected;
    } cases[] = {
        { "8 px up", { 40.0f, 2.0f }, -29.8 },    { "8 px right", { 48.0f, 10.0f }, -29.8 },
        { "3 px up", { 40.0f, 7.0f }, -30.0 },    { "back to the start", { 40.0f, 10.0f }, -30.0 },
        { "4 px down", { 40.0f, 14.0f }, -30.1 }, { "far beyond the top", { 40.0f, -2000.0f }, 0.0 },
    };

    slider.mouseDown (SyntheticMouse::event (slider, down, down));
    // The dragging value turns true on the press itself, before the mouse has moved.
    EXPECT_TRUE (static_cast<bool> (slider.getDraggingValue().getValue()));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The press position stays the same in each event, so the distance is measured from the
        // start of the drag and not from the previous event.
        slider.mouseDrag (SyntheticMouse::event (slider, c.to, down));
        EXPECT_NEAR (numberOf (slider), c.expected, 1e-9);
    }

    slider.mouseUp (SyntheticMouse::event (slider, down, down));
    EXPECT_FALSE (static_cast<bool> (slider.getDraggingValue().getValue()));
}

TEST (TextSlider, ADragThatHasNotMovedKeepsAnyNumberOfTheGrid)
{
    // 10 x -50.9 is -509.00000000000006 in doubles: the drag must not fall one interval.
    for (int tenths = -600; tenths <= 0; ++tenths)
    {
        // A fresh slider for each number keeps a rounding error from carrying over to the next
        // one.
        TextSlider slider;
        slider.getValueObject() = tenths * 0.1;
        const juce::Point<float> at { 10.0f, 10.0f };
        slider.mouseDown (SyntheticMouse::event (slider, at, at));
        slider.mouseDrag (SyntheticMouse::event (slider, at, at));
        // Rounding -509.00000000000006 down would give -510 and so -51.0, a whole step away and
        // far outside this tolerance.
        ASSERT_NEAR (numberOf (slider), tenths * 0.1, 1e-9) << tenths;
    }
}

TEST (TextSlider, WheelStepsOnceForARepeatedEventAndIgnoresADisabledSlider)
{
    TextSlider slider;
    slider.getValueObject() = -30.0;
    const juce::Point<float> at { 10.0f, 10.0f };
    const auto noButtons = juce::ModifierKeys();

    // deltaY 0.25 accumulates 0.25 units: two intervals of 0.1.
    const auto first = SyntheticMouse::event (slider, at, at, noButtons, juce::Time (5000));
    slider.mouseWheelMove (first, SyntheticMouse::wheel (0.0f, 0.25f));
    slider.mouseWheelMove (first, SyntheticMouse::wheel (0.0f, 0.25f));
    EXPECT_NEAR (numberOf (slider), -29.8, 1e-9);

    // The remainder (0.05) is kept: the next 0.5 gives five intervals and leaves 0.05 again.
    slider.mouseWheelMove (SyntheticMouse::event (slider, at, at, noButtons, juce::Time (5010)),
                           SyntheticMouse::wheel (0.0f, 0.5f));
    EXPECT_NEAR (numberOf (slider), -29.3, 1e-9);

    // Sideways, a move to the left raises the number; a reversed wheel turns it round:
    // 0.05 - 0.5 gives four intervals down.
    slider.mouseWheelMove (SyntheticMouse::event (slider, at, at, noButtons, juce::Time (5020)),
                           SyntheticMouse::wheel (-0.5f, 0.0f, true));
    // The sum of -0.45 is cut towards zero: four steps down from -29.3, not five.
    EXPECT_NEAR (numberOf (slider), -29.7, 1e-9);

    // The handlers are called directly, so the slider itself has to check that it is enabled.
    // Otherwise the wheel and the 50 px drag below would both raise the number.
    slider.setEnabled (false);
    slider.mouseWheelMove (SyntheticMouse::event (slider, at, at, noButtons, juce::Time (5030)),
                           SyntheticMouse::wheel (0.0f, 1.0f));
    const juce::Point<float> up { 10.0f, -40.0f };
    slider.mouseDown (SyntheticMouse::event (slider, at, at));
    slider.mouseDrag (SyntheticMouse::event (slider, up, at));
    EXPECT_NEAR (numberOf (slider), -29.7, 1e-9);
}

TEST (TextSlider, RangeChangesKeepTheNumberInsideTheRange)
{
    // Each change starts from -30.0. With setRange the minimum wins and the maximum is raised to
    // it, so (-10, -20) becomes -10 to -10. With a single setter the new limit gives way: a
    // minimum of -5 asked for under a maximum of -40 ends at -40.
    const struct
    {
        const char* name;
        std::function<void (TextSlider&)> change;
        double minimum, maximum, number;
    } cases[] = {
        { "range above the number", [] (TextSlider& s) { s.setRange (-20.0, -10.0); }, -20.0, -10.0, -20.0 },
        { "range below the number", [] (TextSlider& s) { s.setRange (-50.0, -40.0); }, -50.0, -40.0, -40.0 },
        { "maximum below the minimum", [] (TextSlider& s) { s.setRange (-10.0, -20.0); }, -10.0, -10.0, -10.0 },
        { "minimum raised above the number", [] (TextSlider& s) { s.setMinimum (-25.0); }, -25.0, 0.0, -25.0 },
        { "minimum asked above the maximum", [] (TextSlider& s) { s.setMaximum (-40.0); s.setMinimum (-5.0); },
          -40.0, -40.0, -40.0 },
        { "maximum asked below the minimum", [] (TextSlider& s) { s.setMinimum (-35.0); s.setMaximum (-50.0); },
          -35.0, -35.0, -35.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TextSlider slider;
        slider.getValueObject() = -30.0;
        c.change (slider);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), c.maximum);
        // The number is read straight after the change, so the setters have to limit it before
        // they return.
        EXPECT_DOUBLE_EQ (numberOf (slider), c.number);
    }
}

TEST (TextSlider, AnOutsideChangeOfTheNumberShowsAtOnce)
{
    TextSlider slider;
    slider.setSuffix (" LUFS");
    slider.getValueObject() = -12.0;
    // Passing true calls the listeners at once; the assignment alone would leave the label
    // unchanged until the message loop runs.
    slider.getValueObject().getValueSource().sendChangeMessage (true);
    EXPECT_EQ (slider.getLabel().getText(), "-12.0 LUFS");
}
