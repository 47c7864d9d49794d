#include "displays/HistoryViewModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/** A window of `range` seconds on 400 px, following the newest data at `now`. */
HistoryViewModel following (float range, float now)
{
    HistoryViewModel model;
    model.visibleRange = range;
    model.autoScroll = true;
    model.timeOffset = now - range;
    return model;
}

const auto gestureRunning = [] { return true; };
const auto gestureStarts = [] { return false; };
} // namespace

TEST (HistoryViewModel, ZoomStepsAndRanges)
{
    EXPECT_EQ (HistoryViewModel::stepOfRange (4), 1);
    EXPECT_EQ (HistoryViewModel::stepOfRange (30), 6);
    EXPECT_EQ (HistoryViewModel::stepOfRange (14400), 22);
    EXPECT_EQ (HistoryViewModel::stepOfRange (25), 0);
    EXPECT_EQ (HistoryViewModel::rangeOfStep (1), 4);
    EXPECT_EQ (HistoryViewModel::rangeOfStep (22), 14400);
    EXPECT_EQ (HistoryViewModel::rangeOfStep (0), 0);
    EXPECT_EQ (HistoryViewModel::rangeOfStep (23), 0);

    for (int step = 1; step <= HistoryViewModel::numZoomSteps; ++step)
        EXPECT_EQ (HistoryViewModel::stepOfRange (HistoryViewModel::rangeOfStep (step)), step);
}

TEST (HistoryViewModel, RangesOutsideTheStepsSnapToTheNearestStep)
{
    const struct
    {
        double seconds;
        int range;
    } cases[] = { { 0.0, 4 },      { -30.0, 4 },     { std::numeric_limits<double>::quiet_NaN(), 4 },
                  { 1.0, 4 },      { 5.0, 4 },       { 25.0, 20 }, { 26.0, 30 }, { 30.0, 30 }, { 30.4, 30 },
                  { 100.0, 120 },  { 1e9, 14400 },   { std::numeric_limits<double>::infinity(), 14400 } };

    for (const auto& c : cases)
        EXPECT_EQ (HistoryViewModel::nearestZoomRange (c.seconds), c.range) << c.seconds;
}

TEST (HistoryViewModel, AutoScrollPeriodIsAboutOnePixelPerTick)
{
    const struct
    {
        float range;
        int width, height;
        bool offline;
        int period;
    } cases[] = { { 20.0f, 400, 100, false, 50 },       { 20.0f, 1000, 100, false, 33 },
                  { 14400.0f, 1000, 100, false, 14400 }, { 14400.0f, 1000, 100, true, 33 },
                  { 30.0f, 700, 100, false, 42 },        { 20.0f, 0, 100, false, 0 },
                  { 20.0f, 400, 0, false, 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (HistoryViewModel::autoScrollPeriodFor (c.range, c.width, c.height, c.offline), c.period)
            << c.range << " s on " << c.width << " px";
}

TEST (HistoryViewModel, TimerResetAndArrow)
{
    auto model = following (20.0f, 100.0f);

    model.tick (105.0f, false);
    EXPECT_FLOAT_EQ (model.timeOffset, 85.0f);
    model.tick (106.0f, true); // paused: the view stands still
    EXPECT_FLOAT_EQ (model.timeOffset, 85.0f);

    model.autoScroll = false;
    model.tick (107.0f, false);
    EXPECT_FLOAT_EQ (model.timeOffset, 85.0f);

    EXPECT_TRUE (model.jumpToLatest (110.0f).startAutoScroll);
    EXPECT_TRUE (model.autoScroll);
    EXPECT_FLOAT_EQ (model.timeOffset, 90.0f);

    model.autoScroll = false;
    EXPECT_TRUE (model.resetView().startAutoScroll);
    EXPECT_TRUE (model.autoScroll);
    EXPECT_FLOAT_EQ (model.timeOffset, -20.0f);
}

TEST (HistoryViewModel, ARangeChangeKeepsAViewInThePastAndMovesOneOutsideTheData)
{
    // The first binding after the processor's start (offset -14400, no auto-scroll) goes to the newest data.
    HistoryViewModel fresh;
    EXPECT_TRUE (fresh.rangeChanged (30, 100.0f).startAutoScroll);
    EXPECT_TRUE (fresh.autoScroll);
    EXPECT_FLOAT_EQ (fresh.timeOffset, 70.0f);

    // A view the user left in the past stays.
    HistoryViewModel past;
    past.timeOffset = 40.0f;
    EXPECT_FALSE (past.rangeChanged (30, 100.0f).startAutoScroll);
    EXPECT_FLOAT_EQ (past.timeOffset, 40.0f);
    EXPECT_FALSE (past.autoScroll);

    // One whose right edge would lie beyond now follows again.
    EXPECT_TRUE (past.rangeChanged (120, 100.0f).startAutoScroll);
    EXPECT_FLOAT_EQ (past.timeOffset, -20.0f);

    // While dragging the change is left to the drag.
    HistoryViewModel dragging;
    dragging.dragging = true;
    dragging.timeOffset = 40.0f;
    EXPECT_FALSE (dragging.rangeChanged (120, 100.0f).startAutoScroll);
    EXPECT_FLOAT_EQ (dragging.timeOffset, 40.0f);
}

TEST (HistoryViewModel, MouseDownStopsFollowingOnlyWithEnoughData)
{
    // 8 pixels of 20 s on 400 px are 0.4 s.
    auto little = following (20.0f, 0.3f);
    little.mouseDown (200.0f, 400, 0.3f);
    EXPECT_TRUE (little.autoScroll);
    EXPECT_TRUE (little.dragging);

    auto enough = following (20.0f, 50.0f);
    enough.mouseDown (200.0f, 400, 50.0f);
    EXPECT_FALSE (enough.autoScroll);
    EXPECT_FLOAT_EQ (enough.timeOffset, 30.0f);
    enough.mouseUp();
    EXPECT_FALSE (enough.dragging);
}

TEST (HistoryViewModel, VerticalDragZoomsInStepsAroundTheGrabbedTime)
{
    const struct
    {
        int startRange;
        int dy;
        int range;
    } cases[] = { { 30, 80, 10 }, { 30, 39, 30 }, { 30, 40, 20 }, { 30, -40, 40 }, { 3600, -400, 14400 }, { 6, 400, 4 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.startRange << " s, dy " << c.dy);
        HistoryViewModel model;
        model.visibleRange = static_cast<float> (c.startRange);
        model.timeOffset = 1000.0f;
        model.mouseDown (100.0f, 400, 20000.0f);
        const float grabbed = 100.0f * model.visibleRange / 400.0f + model.timeOffset;

        const auto actions = model.mouseDrag (100.0f, 0, c.dy, 400, 20000.0f);
        EXPECT_EQ (actions.newRange, c.range == c.startRange ? 0 : c.range);
        EXPECT_FLOAT_EQ (model.visibleRange, static_cast<float> (c.range));
        EXPECT_NEAR (100.0f * model.visibleRange / 400.0f + model.timeOffset, grabbed, 1.0e-3f); // stays under the pointer
    }
}

TEST (HistoryViewModel, HorizontalDragPansAndFollowsAgainPastNow)
{
    HistoryViewModel model;
    model.visibleRange = 20.0f;
    model.timeOffset = 50.0f;
    model.mouseDown (200.0f, 400, 100.0f); // grabs 60 s

    // The grabbed time follows the pointer: 100 px to the right shows 5 s earlier.
    model.mouseDrag (300.0f, 100, 0, 400, 100.0f);
    EXPECT_FLOAT_EQ (model.timeOffset, 45.0f);
    EXPECT_FALSE (model.autoScroll);

    // Dragging the right edge beyond now switches auto-scroll on.
    const auto actions = model.mouseDrag (-500.0f, -700, 0, 400, 100.0f);
    EXPECT_TRUE (actions.startAutoScroll);
    EXPECT_TRUE (model.autoScroll);
    EXPECT_FLOAT_EQ (model.timeOffset, 80.0f);

    // Dragging far into the past stops at the first 8 pixels of data and stops following.
    model.mouseDrag (4000.0f, 3800, 0, 400, 100.0f);
    EXPECT_FALSE (model.autoScroll);
    EXPECT_FLOAT_EQ (model.timeOffset, 0.4f - 20.0f);
}

TEST (HistoryViewModel, WheelZoomAccumulatesAndKeepsTheAnchor)
{
    HistoryViewModel model;
    model.visibleRange = 30.0f;
    model.timeOffset = 100.0f;

    // 0.1 accumulates 0.8: no zoom yet, but the gesture's first event sets the anchor.
    EXPECT_EQ (model.mouseWheel (100.0f, 400, 1000.0f, 0.0f, 0.1f, false, gestureStarts).newRange, 0);
    EXPECT_FLOAT_EQ (model.getWheelAnchor(), 107.5f);
    EXPECT_NEAR (model.getWheelAccumulator(), 0.8f, 1.0e-6f);

    // A second 0.1 (1.6) zooms one step shorter and keeps 0.6; the anchor stays at its pixel.
    EXPECT_EQ (model.mouseWheel (100.0f, 400, 1000.0f, 0.0f, 0.1f, false, gestureRunning).newRange, 20);
    EXPECT_NEAR (model.getWheelAccumulator(), 0.6f, 1.0e-6f);
    EXPECT_NEAR (100.0f * model.visibleRange / 400.0f + model.timeOffset, 107.5f, 1.0e-4f);

    // Inertial events do not zoom.
    EXPECT_EQ (model.mouseWheel (100.0f, 400, 1000.0f, 0.0f, 1.0f, true, gestureRunning).newRange, 0);
}

TEST (HistoryViewModel, WheelZoomStopsAtTheEndsOfTheSteps)
{
    HistoryViewModel shortest;
    shortest.visibleRange = 4.0f;
    shortest.timeOffset = 10.0f;
    EXPECT_EQ (shortest.mouseWheel (100.0f, 400, 100.0f, 0.0f, 1.0f, false, gestureStarts).newRange, 0);
    EXPECT_EQ (shortest.getWheelAccumulator(), 0.0f);

    HistoryViewModel longest;
    longest.visibleRange = 14400.0f;
    longest.timeOffset = 10.0f;
    EXPECT_EQ (longest.mouseWheel (100.0f, 400, 20000.0f, 0.0f, -1.0f, false, gestureStarts).newRange, 0);

    // A big turn lands on the last step.
    HistoryViewModel turn;
    turn.visibleRange = 7200.0f;
    turn.timeOffset = 10.0f;
    EXPECT_EQ (turn.mouseWheel (100.0f, 400, 20000.0f, 0.0f, -2.0f, false, gestureStarts).newRange, 14400);
}

TEST (HistoryViewModel, WheelZoomWhileFollowingStopsFollowingUnlessTheEdgeWouldPassNow)
{
    // Zooming out around the middle while following: the right edge would lie beyond now, so the
    // view follows again at the new range.
    auto model = following (20.0f, 100.0f);
    const auto actions = model.mouseWheel (200.0f, 400, 100.0f, 0.0f, -0.2f, false, gestureStarts);
    EXPECT_EQ (actions.newRange, 30);
    EXPECT_TRUE (actions.startAutoScroll);
    EXPECT_FLOAT_EQ (model.timeOffset, 70.0f);

    // Zooming in around the middle leaves the right edge before now: following stops.
    auto zoomIn = following (30.0f, 100.0f);
    EXPECT_EQ (zoomIn.mouseWheel (200.0f, 400, 100.0f, 0.0f, 0.2f, false, gestureStarts).newRange, 20);
    EXPECT_FALSE (zoomIn.autoScroll);
    EXPECT_FLOAT_EQ (zoomIn.timeOffset, 75.0f);
}

TEST (HistoryViewModel, WheelScrollMovesTwoHundredPixelsPerUnit)
{
    // While following, scrolling towards the future does nothing; the first scroll into the past
    // only stops following.
    auto model = following (20.0f, 100.0f);
    model.mouseWheel (200.0f, 400, 100.0f, -1.0f, 0.0f, false, gestureRunning);
    EXPECT_TRUE (model.autoScroll);
    EXPECT_FLOAT_EQ (model.timeOffset, 80.0f);

    model.mouseWheel (200.0f, 400, 100.0f, 1.0f, 0.0f, false, gestureRunning);
    EXPECT_FALSE (model.autoScroll);
    EXPECT_FLOAT_EQ (model.timeOffset, 80.0f);

    // Then each unit moves 200 px (10 s) into the past ...
    model.mouseWheel (200.0f, 400, 100.0f, 1.0f, 0.0f, false, gestureRunning);
    EXPECT_FLOAT_EQ (model.timeOffset, 70.0f);

    // ... not beyond the first 8 pixels of data ...
    model.mouseWheel (200.0f, 400, 100.0f, 10.0f, 0.0f, false, gestureRunning);
    EXPECT_FLOAT_EQ (model.timeOffset, 0.4f - 20.0f);

    // ... and back towards the future until the right edge reaches now, which follows again.
    model.timeOffset = 75.0f;
    const auto actions = model.mouseWheel (200.0f, 400, 100.0f, -1.0f, 0.0f, false, gestureRunning);
    EXPECT_TRUE (actions.startAutoScroll);
    EXPECT_FLOAT_EQ (model.timeOffset, 80.0f);
}
