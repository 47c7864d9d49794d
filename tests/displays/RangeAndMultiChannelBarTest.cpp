/*
 * Checks where two level bars put their ink by painting them and reading back the rows or columns
 * that show the bar's colour. The visible range comes from juce::Values the test keeps, so writing
 * to one between two paints changes the scale. With -41 to 4 on 450 px one unit is 10 px, and a
 * level L lies at row (4 - L) * 10. Spans are text of the form first-last, both included; empty
 * text means no ink.
 */
#include "DisplayTestSupport.h"

#include "displays/LoudnessRangeBar.h"
#include "displays/MultiChannelLoudnessBar.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
const auto colour = juce::Colours::orange;
} // namespace

TEST (LoudnessRangeBar, DrawsTheBandFromStartToEnd)
{
    juce::Value start (-400.0), end (-400.0), minimum (juce::var (-41)), maximum (juce::var (4));
    LoudnessRangeBar bar (start, end, minimum, maximum);
    bar.setSize (12, 450);
    bar.getColourValue() = colour.toString();

    // -30 to -20 covers y 240 up to but not including 340. A reversed or zero-length band is
    // empty, and one reaching past the range is cut to the bar's height.
    const struct
    {
        double start, end;
        std::string rows;
    } cases[] = {
        { -30.0, -20.0, "240-339" }, { -20.0, -20.0, "" },   { -20.0, -30.0, "" },
        { -60.0, 20.0, "0-449" },    { -400.0, -400.0, "" }, { -400.0, -41.0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " .. " + juce::String (c.end));
        displaytest::set (start, c.start);
        displaytest::set (end, c.end);
        EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (bar), 6, colour), c.rows);
    }

    // A new visible range moves the band; an empty one draws nothing.
    displaytest::set (start, -30.0);
    displaytest::set (end, -20.0);
    displaytest::set (maximum, -14);
    // 27 units now share 450 px, 16.67 px each: -20 lies at 6 * 16.67 = 100 and -30 at 266.7.
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (bar), 6, colour), "100-266");
    displaytest::set (minimum, -14);
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (bar), 6, colour), "");
}

TEST (MultiChannelLoudnessBar, GivesEveryChannelAnEqualWholePixelSlot)
{
    juce::Value minimum (juce::var (-41)), maximum (juce::var (4));
    MultiChannelLoudnessBar bar (minimum, maximum);
    bar.setSize (20, 450);
    bar.getColourValue() = colour.toString();

    // Six channels on 20 px: 3 px each, the last 2 px stay empty.
    bar.setChannelLoudnesses ({ -18.5f, -41.0f, 10.0f, -400.0f, -30.0f, 4.0f });
    EXPECT_EQ (bar.getChannelBarWidth(), 3);
    const auto image = displaytest::paint (bar);

    // Most columns sit at slot edges: 0 and 2 bound the first channel, 3 and 5 the second. -18.5
    // starts at row 225, 10 is cut to the full height, and -41 or less leaves its slot empty.
    const struct
    {
        int x;
        std::string rows;
    } columns[] = {
        { 0, "225-449" },  { 2, "225-449" }, { 3, "" },       { 5, "" },  { 6, "0-449" }, { 9, "" },
        { 12, "340-449" }, { 15, "0-449" },  { 17, "0-449" }, { 18, "" }, { 19, "" },
    };

    for (const auto& column : columns)
        EXPECT_EQ (displaytest::rowsShowing (image, column.x, colour), column.rows) << "column " << column.x;

    // Two channels after six: the slots widen before the next paint.
    bar.setChannelLoudnesses ({ -18.5f, -30.0f });
    EXPECT_EQ (bar.getChannelBarWidth(), 10);
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (bar), 9, colour), "225-449");
    EXPECT_EQ (displaytest::rowsShowing (displaytest::paint (bar), 10, colour), "340-449");

    // Twenty-five channels: 1 px each, the last five fall outside.
    bar.setChannelLoudnesses (std::vector<float> (25, 0.0f));
    // 20 / 25 is 0 in whole pixels, so the width needs a floor of 1. Row 300 below lies inside the
    // bars, since level 0 starts at row 40.
    EXPECT_EQ (bar.getChannelBarWidth(), 1);
    EXPECT_EQ (displaytest::columnsShowing (displaytest::paint (bar), 300, colour), "0-19");
}

TEST (MultiChannelLoudnessBar, DrawsNothingWithoutChannelsOrOnAnEmptyRange)
{
    juce::Value minimum (juce::var (-41)), maximum (juce::var (4));
    MultiChannelLoudnessBar bar (minimum, maximum);
    bar.setSize (20, 450);
    bar.getColourValue() = colour.toString();

    bar.setChannelLoudnesses ({});
    EXPECT_TRUE (displaytest::inkBounds (displaytest::paint (bar)).isEmpty());

    bar.setChannelLoudnesses ({ -10.0f, -30.0f, std::numeric_limits<float>::quiet_NaN() });
    // Minimum equal to maximum leaves no span to scale by; the levels, NaN among them, must then
    // leave no pixel.
    displaytest::set (minimum, -20);
    displaytest::set (maximum, -20);
    EXPECT_TRUE (displaytest::inkBounds (displaytest::paint (bar)).isEmpty());
}
