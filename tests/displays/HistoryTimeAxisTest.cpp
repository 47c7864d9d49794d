#include "displays/DisplayScale.h"
#include "displays/HistoryTimeAxis.h"

#include <gtest/gtest.h>

#include <limits>

TEST (HistoryTimeAxis, DecimationKeepsAboutOnePointPerPixelColumn)
{
    const struct
    {
        float range;
        int width;
        int step;
        double pixelsPerStep;
    } cases[] = {
        { 20.0f, 200, 1, 1.0 },      // 0.1 s per pixel is not above one entry per pixel
        { 20.0f, 199, 1, 0.995 },    // floor (1.005) would be 1 anyway
        { 20.0f, 100, 2, 1.0 },      // two entries per pixel
        { 14400.0f, 1000, 144, 1.0 }, // widest zoom
        { 4.0f, 800, 1, 20.0 },      // narrowest zoom: 20 px per entry
        { 30.0f, 700, 1, 700.0 / 300.0 },
        { 600.0f, 700, 8, 700.0 / 6000.0 * 8.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.range << " s on " << c.width << " px");
        const auto decimation = HistoryTimeAxis::decimationFor (c.range, c.width);
        EXPECT_EQ (decimation.step, c.step);
        EXPECT_NEAR (decimation.pixelsPerStep, c.pixelsPerStep, 1.0e-9);
    }
}

TEST (HistoryTimeAxis, StartPointsOfLinesAndBands)
{
    const struct
    {
        float offset;
        float range;
        int width;
        double lineX;
        int lineIndex;
        double bandX;
        int bandIndex;
    } cases[] = {
        // Window starting before the measurement: time 0 at pixel 50; the line starts one step left.
        { -5.0f, 20.0f, 200, 49.0, -1, 50.0, 0 },
        { -5.0f, 20.0f, 100, 24.0, -2, 25.0, 0 },
        // Window inside the measurement: the step-aligned entry at or left of the left edge.
        { 0.0f, 20.0f, 200, 0.0, 0, 0.0, 0 },
        { 1.25f, 20.0f, 200, -13.0 + 12.0, 12, -13.0 + 12.0, 12 },
        { 1.25f, 20.0f, 100, -7.0 + 6.0, 12, -7.0 + 6.0, 12 },
        { 1.35f, 20.0f, 100, -7.0 + 6.0, 12, -7.0 + 6.0, 12 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "offset " << c.offset << ", width " << c.width);
        const auto decimation = HistoryTimeAxis::decimationFor (c.range, c.width);
        const auto line = HistoryTimeAxis::lineStart (c.offset, c.range, c.width, decimation);
        const auto band = HistoryTimeAxis::bandStart (c.offset, c.range, c.width, decimation);
        EXPECT_DOUBLE_EQ (line.x, c.lineX);
        EXPECT_EQ (line.index, c.lineIndex);
        EXPECT_DOUBLE_EQ (band.x, c.bandX);
        EXPECT_EQ (band.index, c.bandIndex);
    }
}

TEST (HistoryTimeAxis, WindowsThatCannotShowAnything)
{
    EXPECT_TRUE (HistoryTimeAxis::isBeforeStart (-30.0f, 20.0f));
    EXPECT_FALSE (HistoryTimeAxis::isBeforeStart (-20.0f, 20.0f));
    EXPECT_FALSE (HistoryTimeAxis::isBeforeStart (5.0f, 20.0f));

    EXPECT_TRUE (HistoryTimeAxis::canDraw (20.0f, 1));
    EXPECT_FALSE (HistoryTimeAxis::canDraw (20.0f, 0));
    EXPECT_FALSE (HistoryTimeAxis::canDraw (0.0f, 100));
    EXPECT_FALSE (HistoryTimeAxis::canDraw (-4.0f, 100));
    EXPECT_FALSE (HistoryTimeAxis::canDraw (std::numeric_limits<float>::quiet_NaN(), 100));
}

TEST (DisplayScale, LevelsMapLinearlyFromBottomToTop)
{
    EXPECT_DOUBLE_EQ (DisplayScale::levelToY (-40.0, -40.0, 0.0, 200.0), 200.0);
    EXPECT_DOUBLE_EQ (DisplayScale::levelToY (0.0, -40.0, 0.0, 200.0), 0.0);
    EXPECT_DOUBLE_EQ (DisplayScale::levelToY (-20.0, -40.0, 0.0, 200.0), 100.0);
    EXPECT_DOUBLE_EQ (DisplayScale::levelToY (-50.0, -40.0, 0.0, 200.0), 250.0); // a quarter below
    EXPECT_DOUBLE_EQ (DisplayScale::levelToY (-30.0, -30.0, -30.0, 200.0), 200.0);
    EXPECT_DOUBLE_EQ (DisplayScale::levelToY (-31.0, -30.0, -30.0, 200.0), 200.0); // an empty scale puts everything on the bottom edge
}
