/*
 * Checks the background lines and the number scales beside them, first through static layout and
 * drag calculations on tables of cases, then by dragging real components and reading their Values
 * and pixels. In the captions ten rows divide the height between an upper and a lower margin into
 * nine steps. A vertical drag moves the scale and a horizontal one stretches it, both within fixed
 * limits. A caption with no height between its margins must neither change its Values nor paint.
 */
#include "DisplayTestSupport.h"

#include "displays/BackgroundGrid.h"
#include "displays/BackgroundGridCaption.h"
#include "displays/BackgroundGridCaptionPsrPlr.h"
#include "displays/ScaleCaption.h"

#include <gtest/gtest.h>

namespace
{
juce::String joined (const juce::StringArray& texts)
{
    return texts.joinIntoString (" ");
}

/** A mouse drag of (dx, dy) pixels from (20, 100) on a component, as JUCE delivers it. */
void drag (juce::Component& component, int dx, int dy)
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> start (20.0f, 100.0f);
    const auto time = juce::Time::getCurrentTime();
    const auto event = [&] (juce::Point<float> position, bool dragged)
    {
        // Both events carry start as the mouse-down position, so JUCE reports (dx, dy) as the
        // distance from the drag's start.
        return juce::MouseEvent (source, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &component, &component, time, start, time, 1, dragged);
    };

    // No mouseUp follows, and the tests read the Values straight afterwards, so the drag itself
    // has to write them.
    component.mouseDown (event (start, false));
    component.mouseDrag (event (start + juce::Point<float> ((float) dx, (float) dy), true));
}
} // namespace

TEST (BackgroundGrid, DrawsTenLinesOnTheTopRowAndAboveEveryNinth)
{
    BackgroundGrid grid;
    grid.setSize (40, 90);
    grid.getColourValue() = juce::Colours::grey.toString();

    // At 90 px the formula i * 90 / 9 - 1 puts the first line on row -1; it is kept on row 0. A
    // run such as 9-9 also shows that a line is one pixel thick.
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (grid), 20, juce::Colours::grey),
               "0-0,9-9,19-19,29-29,39-39,49-49,59-59,69-69,79-79,89-89");

    // 100 px: floor (i * 100 / 9) - 1, the last line on the bottom row.
    grid.setSize (40, 100);
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (grid), 20, juce::Colours::grey),
               "0-0,10-10,21-21,32-32,43-43,54-54,65-65,76-76,87-87,99-99");
}

TEST (BackgroundGridCaption, WritesTheScaleFromTopToBottomAndItsUnit)
{
    // A row reads maximum - i * (maximum - minimum) / 9 - offset: -41 to 4 gives steps of 5, and
    // an offset of -23 turns 4 into 27 and the unit into LU. Fractions get one decimal, whole
    // numbers none, and an empty range repeats its value.
    const struct
    {
        double minimum, maximum;
        int offset;
        juce::String texts;
    } cases[] = {
        { -41, 4, 0, "4 -1 -6 -11 -16 -21 -26 -31 -36 -41 LUFS" },
        { -41, 4, -23, "27 22 17 12 7 2 -3 -8 -13 -18 LU" },
        { -40, 0, 0, "0 -4.4 -8.9 -13.3 -17.8 -22.2 -26.7 -31.1 -35.6 -40 LUFS" },
        { -41, -14, 0, "-14 -17 -20 -23 -26 -29 -32 -35 -38 -41 LUFS" },
        { -20, -20, 0, "-20 -20 -20 -20 -20 -20 -20 -20 -20 -20 LUFS" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (joined (BackgroundGridCaption::captionTexts (c.minimum, c.maximum, c.offset)), c.texts);
}

TEST (BackgroundGridCaption, DragMovesAndStretchesTheScaleWithinItsLimits)
{
    using Range = BackgroundGridCaption::Range;
    // The expected values fit a stretch of 12 px per LU, applied to the minimum first and kept 1
    // LU below the maximum, then a move of the whole range that stops at -200 or 200. Far down
    // while widening: -3600 px take the minimum down 300 to -341; 2000 px would lift the range by
    // 238, but the maximum reaches 200 after 196, which leaves -145. Fractions are cut towards
    // zero, so 50 / 8.4 moves 5.
    const struct
    {
        const char* name;
        Range start;
        double usable;
        int dx, dy;
        Range result;
    } cases[] = {
        // 420 px with margins 10 and 32 over -41 .. 4: 8.4 px per LU
        { "down 50 px moves up 5 LU", { -41, 4 }, 378.0, 0, 50, { -36, 9 } },
        { "up 50 px moves down 5 LU", { -41, 4 }, 378.0, 0, -50, { -46, -1 } },
        { "right 30 px raises the minimum", { -41, 4 }, 378.0, 30, 0, { -39, 4 } },
        { "left 30 px lowers the minimum", { -41, 4 }, 378.0, -30, 0, { -43, 4 } },
        { "5 px down is less than an LU", { -41, 4 }, 378.0, 0, 5, { -41, 4 } },
        { "far right keeps 1 LU", { -41, 4 }, 378.0, 1200, 0, { 3, 4 } },
        { "top limit keeps the span", { -20, 190 }, 378.0, 0, 27, { -10, 200 } },
        { "top limit with stretch", { -20, 190 }, 378.0, 24, 27, { -8, 200 } },
        { "top limit with too much stretch", { -20, 190 }, 378.0, 12000, 27, { 199, 200 } },
        { "bottom limit keeps the span", { -190, 20 }, 378.0, 0, -27, { -200, 10 } },
        { "bottom limit, widened beyond the top", { -190, 20 }, 378.0, -12000, -27, { -200, 200 } },
        { "pointer far up while narrowing", { -41, 4 }, 378.0, 3600, -2000, { -200, -199 } },
        { "pointer far down while widening", { -41, 4 }, 378.0, -3600, 2000, { -145, 200 } },
        { "empty range: vertical travel changes nothing", { -20, -20 }, 378.0, 0, 200, { -21, -20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = BackgroundGridCaption::draggedRange (c.start, c.usable, c.dx, c.dy);
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ (result->minimum, c.result.minimum);
        EXPECT_EQ (result->maximum, c.result.maximum);
    }

    // Without height between the margins a pixel has no value in LU, so there is no result, not
    // even for the sideways part.
    for (const double usable : { 0.0, -5.0 })
        EXPECT_FALSE (BackgroundGridCaption::draggedRange ({ -41, 4 }, usable, 30, 50).has_value()) << usable;
}

TEST (BackgroundGridCaption, DraggingWritesTheBoundRangeAndATooShortCaptionDoesNothing)
{
    juce::Value minimum (juce::var (-41)), maximum (juce::var (4)), offset (juce::var (0));
    BackgroundGridCaption caption (10, 32, minimum, maximum, offset);
    caption.setSize (40, 420);

    // 50 px down lift both ends by 5 and 30 px right raise the minimum by 2 more: -41 + 2 + 5 =
    // -34.
    drag (caption, 30, 50);
    EXPECT_EQ ((int) maximum.getValue(), 9);
    EXPECT_EQ ((int) minimum.getValue(), -34);

    caption.setSize (40, 42); // nothing between the margins
    drag (caption, 30, 50);
    EXPECT_EQ ((int) maximum.getValue(), 9);
    EXPECT_EQ ((int) minimum.getValue(), -34);
    // An opaque colour is set first, so the empty image cannot be put down to a transparent text
    // colour.
    caption.getColourValue() = juce::Colours::white.toString();
    EXPECT_TRUE (displaytest::inkBounds (displaytest::paint (caption)).isEmpty());

    // At full height the numbers appear, centred on their rows.
    caption.setSize (40, 420);
    // Rows stand 378 / 9 = 42 px apart, so the top 30 px hold the first number alone, centred on
    // the upper margin of 10.
    const auto image = displaytest::paint (caption);
    const auto firstRow = displaytest::inkBounds (image.getClippedImage ({ 0, 0, 40, 30 }));
    ASSERT_FALSE (firstRow.isEmpty());
    EXPECT_NEAR (firstRow.getCentreY(), 10, 3);
}

TEST (BackgroundGridCaptionPsrPlr, WritesTheDistanceFromTheZeroLineOnBothSides)
{
    // zero counts half rows from the top, and a half row is worth scale / 20. With 9 and 60 that
    // is 3: the top row is 9 half rows away and reads 27, the next is 7 away and reads 21. With 45
    // it is 2.25, so 20.25 is written as 20.3.
    const struct
    {
        int zero, scale;
        juce::String texts;
    } cases[] = {
        { 9, 60, "27 21 15 9 3 3 9 15 21 27 PSR" },
        { 0, 60, "0 6 12 18 24 30 36 42 48 54 PSR" },
        { 9, 45, "20.3 15.8 11.3 6.8 2.3 2.3 6.8 11.3 15.8 20.3 PSR" }, // halves round up
        { 18, 1, "0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1 0 PSR" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (joined (BackgroundGridCaptionPsrPlr::captionTexts (c.zero, c.scale)), c.texts);
}

TEST (BackgroundGridCaptionPsrPlr, DragMovesTheZeroLineAndChangesTheScaleWithinLimits)
{
    using Setting = BackgroundGridCaptionPsrPlr::ScaleSetting;
    // 378 px over 18 half rows make 21 px per step, so 50 px move the zero line by 2. Dragging
    // right lowers the scale, here 25 px by 2. The zero line stops at 0 and 18, the scale at 1 and
    // 200.
    const struct
    {
        const char* name;
        Setting start;
        int dx, dy;
        Setting result;
    } cases[] = {
        // 420 px with margins 10 and 32: 21 px per step
        { "down 50 px", { 9, 60 }, 0, 50, { 11, 60 } }, { "up 50 px", { 9, 60 }, 0, -50, { 7, 60 } },
        { "right 25 px", { 9, 60 }, 25, 0, { 9, 58 } }, { "left 25 px", { 9, 60 }, -25, 0, { 9, 62 } },
        { "far down", { 9, 60 }, 0, 2000, { 18, 60 } }, { "far up", { 9, 60 }, 0, -2000, { 0, 60 } },
        { "far right", { 9, 60 }, 5000, 0, { 9, 1 } },  { "far left", { 9, 60 }, -5000, 0, { 9, 200 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = BackgroundGridCaptionPsrPlr::draggedSetting (c.start, 378.0, c.dx, c.dy);
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ (result->zeroPosition, c.result.zeroPosition);
        EXPECT_EQ (result->scale, c.result.scale);
    }

    EXPECT_FALSE (BackgroundGridCaptionPsrPlr::draggedSetting ({ 9, 60 }, 0.0, 25, 50).has_value());

    BackgroundGridCaptionPsrPlr caption;
    caption.setMargins (10, 32);
    caption.setSize (40, 420);
    // No setting was written before this drag, so 11 and 58 also pin the starting values 9 and 60.
    drag (caption, 25, 50);
    EXPECT_EQ ((int) caption.getZeroPositionValue().getValue(), 11);
    EXPECT_EQ ((int) caption.getScaleValue().getValue(), 58);

    caption.setSize (40, 30); // shorter than its margins
    drag (caption, 25, 50);
    EXPECT_EQ ((int) caption.getZeroPositionValue().getValue(), 11);
    EXPECT_EQ ((int) caption.getScaleValue().getValue(), 58);
    EXPECT_TRUE (displaytest::inkBounds (displaytest::paint (caption)).isEmpty());
}

TEST (ScaleCaption, WritesEveryKthRowWhenTheRowsStandCloserThanAText)
{
    // The cases fit a minimum of 16 px between written rows. 85 px give 9.4 px per row, so every
    // second row is written, 18.9 px apart; 40 px give 4.4, so every fourth, since three rows
    // would make 13.3. With 10 px even the top and bottom rows are too close and the top one
    // stays. With no room the unit goes too.
    const struct
    {
        const char* name;
        int height;
        std::vector<int> rows; // written rows; the unit (10) always comes last
    } cases[] = {
        { "default editor: 363 px between the margins", 405, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { "16 px per row still fits", 10 + 144 + 32, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
        { "short bar area: 85 px", 127, { 0, 2, 4, 6, 8, 10 } },
        { "40 px", 82, { 0, 4, 8, 10 } },
        { "17 px: the top and the bottom row", 59, { 0, 9, 10 } },
        { "10 px: the top row only", 52, { 0, 10 } },
        { "no room between the margins", 42, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> rows;
        // Starts empty, and an empty rectangle intersects nothing, so the first row passes.
        juce::Rectangle<int> previous;

        for (const auto& row : ScaleCaption::layout (10, 35, c.height, 10, 32))
        {
            rows.push_back (row.index);
            EXPECT_GE (row.box.getY(), 0);
            EXPECT_LE (row.box.getBottom(), c.height);
            EXPECT_FALSE (row.box.intersects (previous)) << row.index;
            previous = row.box;
        }

        EXPECT_EQ (rows, c.rows);
    }
}

TEST (ScaleCaption, TheTextAreasOfAShortCaptionDoNotOverlap)
{
    juce::Value minimum (juce::var (-36)), maximum (juce::var (0)), offset (juce::var (0));
    BackgroundGridCaption loudness (10, 32, minimum, maximum, offset);
    BackgroundGridCaptionPsrPlr psr;
    psr.setMargins (10, 32);

    for (auto* caption : { static_cast<juce::Component*> (&loudness), static_cast<juce::Component*> (&psr) })
    {
        caption->setSize (35, 127);
        const auto areas = caption == &loudness ? loudness.getTextAreas() : psr.getTextAreas();
        // 127 px leave 85 between the margins, so rows 0, 2, 4, 6 and 8 are written. The count is
        // asserted first because the loops below would pass on an empty list.
        ASSERT_EQ (areas.size(), 6u); // five numbers and the unit

        for (size_t i = 0; i < areas.size(); ++i)
        {
            EXPECT_TRUE (caption->getLocalBounds().contains (areas[i])) << i;

            for (size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE (areas[i].intersects (areas[j])) << i << " and " << j;
        }
    }
}
