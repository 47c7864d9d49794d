/*
 * Renders loudness bars into images and compares the rows or columns of a given colour with texts
 * such as "225-449". The mapping from level to row is tested alone first, then the single-colour
 * bar and the four-zone bar, mostly through fixtures whose juce::Value members are handed to the
 * bar. A test changes a Value, paints and reads the pixels back, so the whole path from setting to
 * pixel is covered. Both fixtures use 450 rows for 45 LU, so an expected row is (4 - level) * 10.
 */
#include "DisplayTestSupport.h"

#include "displays/DisplayScale.h"
#include "displays/LoudnessBar.h"
#include "displays/LoudnessBarMulticolour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const auto barColour = juce::Colours::red;

/** A bar over the scale -41 .. 4 LUFS on 450 rows: 10 rows per LU, -18.5 at row 225. */
struct PlainBar
{
    // The start level of -400 lies far below the scale, so a fresh bar has no fill until a test
    // sets a level.
    juce::Value level { -400.0 }, minimum { juce::var (-41) }, maximum { juce::var (4) };
    LoudnessBar bar { level, minimum, maximum };

    PlainBar()
    {
        bar.setSize (10, 450);
        bar.getColourValue() = barColour.toString();
    }

    // Paints anew for every level and reads column 5, the middle of the 10 px wide bar. The result
    // lists the first and last row of each run in barColour, joined by commas, and is empty when
    // no pixel has that colour.
    std::string rowsAt (double lufs)
    {
        displaytest::set (level, lufs);
        return displaytest::rowsShowing (displaytest::paint (bar), 5, barColour);
    }
};
} // namespace

TEST (DisplayScale, LevelToYMapsTheRangeOntoTheHeightAndGuardsEmptyRanges)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double level, minimum, maximum, height, row;
    } cases[] = {
        { -18.5, -41.0, 4.0, 450.0, 225.0 },   { 4.0, -41.0, 4.0, 450.0, 0.0 },
        { -41.0, -41.0, 4.0, 450.0, 450.0 },   { -50.0, -41.0, 4.0, 450.0, 540.0 },
        { 14.0, -41.0, 4.0, 450.0, -100.0 },   { -30.0, -20.0, -20.0, 450.0, 450.0 },
        { -10.0, -20.0, -20.0, 450.0, 450.0 }, { inf, -41.0, 4.0, 450.0, 450.0 },
        { -inf, -41.0, 4.0, 450.0, 450.0 },    { 0.0, -inf, 4.0, 450.0, 450.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.level) + " on " + juce::String (c.minimum) + " .. " + juce::String (c.maximum));
        EXPECT_DOUBLE_EQ (DisplayScale::levelToY (c.level, c.minimum, c.maximum, c.height), c.row);
    }
}

TEST (LoudnessBar, FillsFromTheBottomEdgeUpToTheLevel)
{
    PlainBar plain;
    // A level on the minimum maps to row 450, one past the last row, and so paints nothing, while
    // -40.9 maps to row 449 and paints exactly that one. Levels above the maximum fill the bar
    // without running out of it, and NaN must behave like silence.
    const struct
    {
        double lufs;
        std::string rows;
    } cases[] = {
        { -18.5, "225-449" }, { -50.0, "" },        { -41.0, "" },  { 4.0, "0-449" },
        { 10.0, "0-449" },    { -40.9, "449-449" }, { -400.0, "" }, { std::numeric_limits<double>::quiet_NaN(), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lufs);
        EXPECT_EQ (plain.rowsAt (c.lufs), c.rows);
    }
}

TEST (LoudnessBar, FollowsItsRangeAndDrawsNothingOnAnEmptyRange)
{
    PlainBar plain;
    // With the range cut to 27 LU, -27.5 is again the middle: 450 * 13.5 / 27 = 225.
    displaytest::set (plain.maximum, -14);
    EXPECT_EQ (plain.rowsAt (-27.5), "225-449");

    // Raising the minimum first passes through the valid range -20 .. -14 before the ends meet at
    // -20. The levels below lie under, on and above that point, because a division by the zero
    // range would treat each of them differently.
    displaytest::set (plain.minimum, -20);
    displaytest::set (plain.maximum, -20);

    for (const double lufs : { -30.0, -20.0, -10.0 })
        EXPECT_EQ (plain.rowsAt (lufs), "") << lufs;
}

TEST (LoudnessBar, DrawsTheMaximumLineOnlyWhenAskedTo)
{
    PlainBar plain;
    // A stored maximum alone must paint nothing, as the flag that shows it is still off.
    plain.bar.getMaximumLoudnessValue() = -18.5;
    EXPECT_EQ (plain.rowsAt (-400.0), "");

    displaytest::set (plain.bar.getShowMaximumValue(), true);
    // The line is two rows thick and straddles its level: -18.5 is row 225, so rows 224 and 225
    // are painted. At -30 the fill starts at row 340 and stays separate from the line.
    EXPECT_EQ (plain.rowsAt (-400.0), "224-225");
    EXPECT_EQ (plain.rowsAt (-30.0), "224-225,340-449");

    displaytest::set (plain.bar.getShowMaximumValue(), false);
    EXPECT_EQ (plain.rowsAt (-400.0), "");
}

TEST (LoudnessBar, TurnedAQuarterByItsOwnerGrowsToTheRight)
{
    // On 0 .. 100 over a length of 100 px, a level of 25 covers exactly 25 px, so the expected
    // columns can be read off directly.
    juce::Value level (25.0), minimum (juce::var (0)), maximum (juce::var (100));
    LoudnessBar bar (level, minimum, maximum);
    bar.getColourValue() = barColour.toString();

    juce::Component owner;
    owner.setSize (100, 20);
    owner.addAndMakeVisible (bar);
    bar.setBounds (40, -40, 20, 100); // width and height exchanged, centred on the owner's centre
    // A positive angle turns clockwise on screen, which brings the bar's bottom edge to the
    // owner's left. The pivot (50, 10) is the centre of both the bar's bounds and the owner, so
    // the turned bar covers the owner's 100 x 20 area exactly.
    bar.setTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi, 50.0f, 10.0f));

    EXPECT_EQ (displaytest::columnsShowing (displaytest::paint (owner), 10, barColour), "0-24");
}

namespace
{
const auto overColour = juce::Colours::red;
const auto upperColour = juce::Colours::yellow;
const auto lowerColour = juce::Colours::lime;
const auto lowColour = juce::Colours::blue;

/** Target -23 with tolerances +1 / -1 on the scale -41 .. 4 over 450 rows: the zone boundaries
    lie on rows 260 (-22), 270 (-23) and 280 (-24). */
struct ZoneBar
{
    juce::Value level { -400.0 }, minimum { juce::var (-41) }, maximum { juce::var (4) };
    // The tolerances are offsets from the target, not levels: the upper limit is -23 + 1 = -22 and
    // the lower one -23 - 1 = -24.
    juce::Value target { -23.0 }, upper { 1.0 }, lower { -1.0 };
    juce::Value colours[4] = { juce::Value (overColour.toString()), juce::Value (upperColour.toString()),
                               juce::Value (lowerColour.toString()), juce::Value (lowColour.toString()) };
    LoudnessBarMulticolour bar { level, minimum, maximum };

    ZoneBar()
    {
        bar.setSize (30, 450);
        // referTo makes the bar share the fixture's Values, so a later change to a member reaches
        // the bar without another binding.
        bar.getTargetValue().referTo (target);
        bar.getUpperToleranceValue().referTo (upper);
        bar.getLowerToleranceValue().referTo (lower);
        bar.getOverColourValue().referTo (colours[0]);
        bar.getUpperToleranceColourValue().referTo (colours[1]);
        bar.getLowerToleranceColourValue().referTo (colours[2]);
        bar.getLowColourValue().referTo (colours[3]);
    }

    /** The rows of each zone colour, over first, at a column the over-amount numeric leaves free. */
    std::string zonesAt (double lufs)
    {
        // Only the top 400 rows are examined, which keeps the numeric at rows 426 to 445 out of
        // the result. That is why a fill reaching the bottom edge reads as ending at 399 and not
        // at 449.
        displaytest::set (level, lufs);
        const auto image = displaytest::paint (bar);
        std::string zones;

        for (const auto colour : { overColour, upperColour, lowerColour, lowColour })
            zones += "[" + displaytest::rowsShowing (image.getClippedImage ({ 0, 0, 30, 400 }), 15, colour) + "]";

        return zones;
    }
};
} // namespace

TEST (LoudnessBarMulticolour, ColoursTheBarByZoneAroundTheTarget)
{
    ZoneBar zoneBar;
    // Each zone keeps its own colour when the level rises past it, so the fill is a stack and not
    // one colour for the whole bar. At -23.5 the fill starts at row 275: rows 275 to 279 are lower
    // tolerance and everything beneath is low.
    const struct
    {
        double lufs;
        std::string zones; // over, upper tolerance, lower tolerance, low (rows above 400)
    } cases[] = {
        { -30.0, "[][][][340-399]" },
        { -24.0, "[][][][280-399]" }, // on the lower limit: stays low
        { -23.5, "[][][275-279][280-399]" },
        { -23.0, "[][][270-279][280-399]" }, // on the target: no upper-tolerance colour
        { -22.5, "[][265-269][270-279][280-399]" },
        { -22.0, "[][260-269][270-279][280-399]" }, // on the upper limit: not over yet
        { -21.9, "[259-259][260-269][270-279][280-399]" },
        { -20.0, "[240-259][260-269][270-279][280-399]" },
        { 10.0, "[0-259][260-269][270-279][280-399]" },
        { -400.0, "[][][][]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lufs);
        EXPECT_EQ (zoneBar.zonesAt (c.lufs), c.zones);
    }
}

TEST (LoudnessBarMulticolour, MaximumLineTakesTheColourOfTheZoneAboveABoundary)
{
    ZoneBar zoneBar;
    displaytest::set (zoneBar.bar.getShowMaximumValue(), true);

    // The rows are the pair around (4 - maximum) * 10. For -24.01 that is 280.1, which paints the
    // same rows as -24 but in the low colour, so the zone is chosen from the level and not from
    // the rounded row.
    const struct
    {
        double maximum;
        juce::Colour colour;
        std::string rows;
    } cases[] = {
        { -23.0, upperColour, "269-270" }, { -22.0, overColour, "259-260" }, { -24.0, lowerColour, "279-280" },
        { -24.01, lowColour, "279-280" },  { -10.0, overColour, "139-140" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.maximum);
        displaytest::set (zoneBar.bar.getMaximumLoudnessValue(), c.maximum);
        // Called only to put the level at -400, so that no fill shares a colour with the line. The
        // returned text is not needed.
        zoneBar.zonesAt (-400.0);
        const auto image = displaytest::paint (zoneBar.bar);
        EXPECT_EQ (displaytest::rowsShowing (image, 15, c.colour), c.rows);
    }

    displaytest::set (zoneBar.bar.getShowMaximumValue(), false);
    EXPECT_EQ (zoneBar.zonesAt (-400.0), "[][][][]");
}

TEST (LoudnessBarMulticolour, ShowsTheOverAmountMoreThanATenthAboveTheTarget)
{
    ZoneBar zoneBar;
    // The order of the cases matters, because a hidden numeric keeps the text of the last one
    // shown: -23.5 and -400 still read "+1.3" from -21.74. The amount is level minus target,
    // rounded to one decimal: -21.74 + 23 = 1.26. At -22.95 it is 0.05, below the threshold.
    const struct
    {
        double lufs;
        bool shown;
        juce::String text; // the text stays when the numeric hides
    } cases[] = {
        { -22.95, false, "0.0" }, { -22.8, true, "+0.2" },   { -21.74, true, "+1.3" },
        { -23.5, false, "+1.3" }, { -400.0, false, "+1.3" }, { -13.0, true, "+10.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lufs);
        displaytest::set (zoneBar.level, c.lufs);
        // juce::Value notifies its listeners asynchronously, so pending changes must be delivered
        // before the bar's state is queried without painting.
        displaytest::deliverPendingChanges();
        EXPECT_EQ (zoneBar.bar.isOverAmountShown(), c.shown);
        EXPECT_EQ (zoneBar.bar.getOverAmountText(), c.text);
    }

    // The numeric sits 0.2 of its height (2/3 of the bar width) above the bottom edge.
    const auto* numeric = zoneBar.bar.getChildComponent (0);
    ASSERT_NE (numeric, nullptr);
    // The height is 30 * 2 / 3 = 20 and the gap 0.2 * 20 = 4, so the top lies at 450 - 20 - 4 =
    // 426.
    EXPECT_EQ (numeric->getBounds(), juce::Rectangle<int> (0, 426, 30, 20));
}

// This differs from LoudnessBar, which stays empty on -20 .. -20 even for a level of -10. Here a
// level above the common end fills the bar in the over colour, and a level on it or below leaves
// the bar empty.
TEST (LoudnessBarMulticolour, RangeWithEqualWholeEndsSwitchesBetweenFullAndEmpty)
{
    ZoneBar zoneBar;
    displaytest::set (zoneBar.minimum, -20);
    displaytest::set (zoneBar.maximum, -20);

    EXPECT_EQ (zoneBar.zonesAt (-19.0), "[0-399][][][]");
    EXPECT_EQ (zoneBar.zonesAt (-20.0), "[][][][]");
    EXPECT_EQ (zoneBar.zonesAt (-21.0), "[][][][]");
}

TEST (LoudnessBar, UnboundColourIsWhiteAndColourTextsReadAsJuceReadsThem)
{
    juce::Value level (-18.5), minimum (juce::var (-41)), maximum (juce::var (4));
    LoudnessBar bar (level, minimum, maximum);
    bar.setSize (10, 450);
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (bar), 5, juce::Colours::white), "225-449");

    // An empty text is transparent black; an unreadable one gives what juce::Colour::fromString
    // makes of it, as stored presets have always been read.
    bar.getColourValue() = "";
    EXPECT_TRUE (displaytest::inkBounds (displaytest::paint (bar)).isEmpty());

    bar.getColourValue() = "ff00ff00";
    // The text is hexadecimal with alpha first, so "ff00ff00" is opaque green, which JUCE names
    // lime.
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (bar), 5, juce::Colours::lime), "225-449");

    const auto unreadable = juce::Colour::fromString ("not a colour");
    bar.getColourValue() = "not a colour";
    // Row 300 lies inside the fill of rows 225 to 449. A colour with zero alpha leaves the pixel
    // untouched, and such a pixel compares equal to a default juce::Colour.
    EXPECT_EQ (displaytest::paint (bar).getPixelAt (5, 300), unreadable.getAlpha() == 0 ? juce::Colour() : unreadable);
}
