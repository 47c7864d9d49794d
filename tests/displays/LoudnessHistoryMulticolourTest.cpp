/*
 * Tests the history graph that colours its line by loudness zone, first as plain functions and
 * then as painted pixels. The functions build on one another: rowsFor turns target and tolerances
 * into three boundary rows, zoneOf places a point between them, and cutsBetween splits a segment
 * where it crosses them. The view tests then feed a history into a real graph and check that the
 * same rows decide the painted colours. Rows grow downwards, so a louder level has a smaller row.
 */
#include "HistoryViewTestSupport.h"
#include "displays/LoudnessHistoryMulticolour.h"

#include <gtest/gtest.h>

using namespace HistoryViewTest;
using Multicolour = LoudnessHistoryMulticolour;

namespace
{
// Four opaque colours that differ clearly in their channels, so a pixel can be assigned to one
// zone.
const juce::Colour overColour (0xffff0000);
const juce::Colour upperColour (0xff00ff00);
const juce::Colour lowerColour (0xff0000ff);
const juce::Colour lowColour (0xffffff00);

/** The zones of -32 .. 0 LUFS on 256 px with target -16 +4/-4: rows 96, 128 and 160. */
const Multicolour::ZoneRows rows { 96.0f, 128.0f, 160.0f };

struct MulticolourView : ::testing::Test
{
    TestHistory history;
    juce::Value minimum { juce::var (-32) };
    juce::Value maximum { juce::var (0) };
    // The last argument selects the series to draw. With 1 the graph shows the second value of
    // each history.add call, which the painting test below relies on.
    Multicolour graph { minimum, maximum, history.data, 1 };

    MulticolourView()
    {
        // The tolerances are relative to the target, so the limits are -12 and -20 LUFS. On 256 px
        // for 32 LU, which is 8 px per LU, -12 lies at row 96 and -20 at row 160.
        graph.getTargetValue() = -16.0;
        graph.getUpperToleranceValue() = 4.0;
        graph.getLowerToleranceValue() = -4.0;
        graph.getOverColourValue() = overColour.toString();
        graph.getUpperToleranceColourValue() = upperColour.toString();
        graph.getLowerToleranceColourValue() = lowerColour.toString();
        graph.getLowColourValue() = lowColour.toString();
        graph.getGainValue() = 1.0;
        graph.setBounds (0, 0, 200, 256);
        // 20 s on 200 px is 10 px per second, so at ten entries per second each entry takes one
        // pixel column.
        graph.setTimeRange (0.0f, 20.0f);
    }
};
} // namespace

TEST (LoudnessHistoryMulticolourModel, RowsOfTheZoneBoundaries)
{
    const struct
    {
        float minimum, maximum, target, upper, lower;
        int height;
        float upperRow, targetRow, lowerRow;
    } cases[] = {
        { -32.0f, 0.0f, -16.0f, 4.0f, -4.0f, 256, 96.0f, 128.0f, 160.0f },
        { -32.0f, 0.0f, -16.0f, 0.0f, -4.0f, 256, 128.0f, 128.0f, 160.0f }, // no upper tolerance
        { -40.0f, 0.0f, -20.0f, 10.0f, -10.0f, 200, 50.0f, 100.0f, 150.0f },
    };

    for (const auto& c : cases)
    {
        // The scale and offset passed on map a level to a share of the height: level * scale -
        // minimum * scale. For -12 on -32 .. 0 that is 0.625, and counted from the top the row is
        // (1 - 0.625) * 256 = 96.
        const float scale = 1.0f / (c.maximum - c.minimum);
        const auto r = Multicolour::rowsFor (scale, -c.minimum * scale, c.target, c.upper, c.lower, c.height);
        EXPECT_EQ (r.upperLimit, c.upperRow);
        EXPECT_EQ (r.target, c.targetRow);
        EXPECT_EQ (r.lowerLimit, c.lowerRow);
    }
}

TEST (LoudnessHistoryMulticolourModel, APointOnABoundaryBelongsToTheZoneAboveIt)
{
    // The comparison includes the boundary: row 96 is still over, and 96.5 is the first tested
    // point of the upper tolerance. A row far below the image counts as low.
    const struct
    {
        float y;
        int zone;
    } cases[] = { { 0.0f, Multicolour::overZone },          { 96.0f, Multicolour::overZone },
                  { 96.5f, Multicolour::upperToleranceZone }, { 128.0f, Multicolour::upperToleranceZone },
                  { 128.5f, Multicolour::lowerToleranceZone }, { 160.0f, Multicolour::lowerToleranceZone },
                  { 160.5f, Multicolour::lowZone },           { 1.0e6f, Multicolour::lowZone } };

    for (const auto& c : cases)
        EXPECT_EQ (Multicolour::zoneOf (c.y, rows), c.zone) << c.y;

    // Until the rows are first computed every point counts as over.
    EXPECT_EQ (Multicolour::zoneOf (300.0f, Multicolour::ZoneRows {}), Multicolour::overZone);
}

TEST (LoudnessHistoryMulticolourModel, ALineIsCutAtEveryBoundaryItCrosses)
{
    // From (0, 200) to (100, 0): the boundary rows 160, 128 and 96 lie at x 20, 36 and 52.
    const struct
    {
        const char* name;
        float fromY, toY;
        std::vector<float> cutRows;
        std::vector<int> zones;
    } cases[] = {
        { "low to over", 200.0f, 0.0f, { 160.0f, 128.0f, 96.0f }, { 2, 1, 0 } },
        { "over to low", 0.0f, 200.0f, { 96.0f, 128.0f, 160.0f }, { 1, 2, 3 } },
        { "low to upper tolerance", 200.0f, 100.0f, { 160.0f, 128.0f }, { 2, 1 } },
        { "over to lower tolerance", 0.0f, 140.0f, { 96.0f, 128.0f }, { 1, 2 } },
        { "lower tolerance to over", 140.0f, 0.0f, { 128.0f, 96.0f }, { 1, 0 } },
        { "upper tolerance to low", 100.0f, 200.0f, { 128.0f, 160.0f }, { 2, 3 } },
        { "adjacent", 150.0f, 120.0f, { 128.0f }, { 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto cuts = Multicolour::cutsBetween (0.0, c.fromY, Multicolour::zoneOf (c.fromY, rows), 100.0, c.toY,
                                                    Multicolour::zoneOf (c.toY, rows), rows);
        // A wrong count ends the test here, before the loop below could index past the expected
        // rows.
        ASSERT_EQ (cuts.count, static_cast<int> (c.cutRows.size()));

        for (int i = 0; i < cuts.count; ++i)
        {
            const auto& cut = cuts.cut[static_cast<size_t> (i)];
            EXPECT_EQ (cut.row, c.cutRows[static_cast<size_t> (i)]);
            EXPECT_EQ (cut.zone, c.zones[static_cast<size_t> (i)]);
            // The cut lies where the straight line reaches the row: from 200 to 0 the row 160 is
            // met at 100 * (200 - 160) / 200 = 20. The division is defined because fromY and toY
            // differ in every case.
            EXPECT_NEAR (cut.x, 100.0 * (c.fromY - cut.row) / (c.fromY - c.toY), 1.0e-9); // on the segment
        }
    }

    // Without an upper tolerance the upper-tolerance piece has no length.
    const Multicolour::ZoneRows flat { 128.0f, 128.0f, 160.0f };
    // Both cuts fall on row 128, at x = 100 * 128 / 140 = 91.4. The cut for the empty piece is
    // kept and not merged, so the count stays 2.
    const auto cuts = Multicolour::cutsBetween (0.0, 0.0f, Multicolour::overZone, 100.0, 140.0f, Multicolour::lowerToleranceZone, flat);
    ASSERT_EQ (cuts.count, 2);
    EXPECT_DOUBLE_EQ (cuts.cut[0].x, cuts.cut[1].x);
}

TEST_F (MulticolourView, RowsFollowTheScaleOnceSized)
{
    EXPECT_EQ (graph.getZoneRows().upperLimit, 96.0f);
    EXPECT_EQ (graph.getZoneRows().target, 128.0f);
    EXPECT_EQ (graph.getZoneRows().lowerLimit, 160.0f);

    // Ends that truncate to the same whole number give the collapsed scale.
    minimum = -20.5;
    maximum = -20.2;
    // Delivers the change synchronously. Only the minimum sends a message, yet the scale must
    // reflect both new ends, which truncate to -20.
    minimum.getValueSource().sendChangeMessage (true);
    EXPECT_FLOAT_EQ (graph.getScaleFactor(), 1000000.0f);
}

// A line needs two points, so a single entry has no segment to paint.
TEST_F (MulticolourView, OneEntryDrawsNothing)
{
    history.add (-16.0f, -16.0f);
    EXPECT_TRUE (isBlank (paintToImage (graph)));
}

TEST_F (MulticolourView, EachStretchTakesTheColourOfItsZone)
{
    // Short-term levels, 5 s each: -10 (over), -14 (upper tol.), -18 (lower tol.), -26 (low).
    for (const float level : { -10.0f, -14.0f, -18.0f, -26.0f })
        for (int i = 0; i < 50; ++i)
            history.add (-20.0f, level);

    // The first value of every entry is -20, which would paint a flat line at row 160. Drawing the
    // wrong series would therefore miss every row expected below.
    const auto image = paintToImage (graph);
    // Each level holds for 50 entries, or 50 columns, and x is taken in the middle of its stretch,
    // away from the steps. The row is -level * 8, so -26 gives 208.
    const struct
    {
        int x;
        int row;
        juce::Colour colour;
    } cases[] = {
        { 25, 80, overColour },   // -10 LUFS: row 80
        { 75, 112, upperColour }, // -14: row 112
        { 125, 144, lowerColour },
        { 175, 208, lowColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        EXPECT_TRUE (isColour (image.getPixelAt (c.x, c.row), c.colour));
        // The line is two pixels thick and centred on its row, so it covers the row before and the
        // row itself, and no other row in that column may have the colour.
        EXPECT_EQ (rowsWithColour (image, c.x, c.colour), (std::vector<int> { c.row - 1, c.row }));
    }

    // The step from -14 down to -18 at x 100 is cut at the target row: above it the upper-tolerance
    // colour, below it the lower-tolerance colour.
    const auto upperRows = rowsWithColour (image, 100, upperColour);
    const auto lowerRows = rowsWithColour (image, 100, lowerColour);
    ASSERT_FALSE (upperRows.empty());
    ASSERT_FALSE (lowerRows.empty());
    // One row of overlap at the cut on row 128 is allowed on either side, since the two pieces
    // meet there.
    EXPECT_LE (upperRows.back(), 128);
    EXPECT_GE (lowerRows.front(), 127);
    // The step ends at row 144. Reaching beyond 136, halfway from the target row, shows that the
    // lower piece is really drawn and not just a pixel at the cut.
    EXPECT_GT (lowerRows.back(), 136);
}
