#pragma once

#include <array>
#include <functional>

/** The window of the history views and the rules by which the pointer, the wheel and the
    auto-scroll move and zoom it. Pure arithmetic: the history group feeds it the pointer, the
    present time ("now", seconds measured since the last reset) and the width, and carries out
    what it asks for (timer, arrow, range setting, repaint).

    The zoom works on 22 fixed visible ranges from 4 s to 4 h. */
class HistoryViewModel
{
public:
    static constexpr int numZoomSteps = 22;
    static constexpr std::array<int, numZoomSteps> zoomRanges { 4,    6,    8,    10,   20,    30,   40,   50,
                                                                60,   120,  180,  240,  300,   600,  1200, 1800,
                                                                2400, 3000, 3600, 7200, 10800, 14400 };
    /** Shortest period of the auto-scroll timer, ms. */
    static constexpr int minimumAutoScrollPeriod = 33;

    /** Zoom step (1..22) of a visible range in whole seconds; 0 for a range that is none. */
    static int stepOfRange (int seconds) noexcept;
    /** Visible range of a step; 0 outside 1..22. */
    static int rangeOfStep (int step) noexcept;
    /** The zoom range nearest to any number (ties go to the shorter range); 4 s for zero,
        negative or non-numbers. */
    static int nearestZoomRange (double seconds) noexcept;
    /** Auto-scroll timer period in ms: about one pixel per tick, at least 33 ms, 33 ms while an
        offline analysis runs; 0 (stop) without an area. */
    static int autoScrollPeriodFor (float visibleRange, int width, int height, bool offlineAnalysisRunning) noexcept;
    /** Time that 8 pixels cover: less data than that gives nothing to scroll through. */
    static float minimumDataFor (float visibleRange, int width) noexcept;

    /** What the owner has to do after an operation. */
    struct Actions
    {
        /** Auto-scroll was switched on: (re)start the timer with the current period. */
        bool startAutoScroll = false;
        /** The visible range changes to this (seconds); 0 = unchanged. */
        int newRange = 0;
    };

    // The window. The owner keeps offset and auto-scroll in the processor and copies them in and
    // out around each operation.
    float timeOffset = -14400.0f;
    float visibleRange = 20.0f;
    bool autoScroll = false;
    bool dragging = false;

    /** Auto-scroll on (the arrow hides). */
    Actions startAutoScroll() noexcept;
    /** A timer tick: the right edge follows now unless the measurement is paused. */
    void tick (float now, bool paused) noexcept;
    /** After a measurement reset: the window ends at time 0 and follows from there. */
    Actions resetView() noexcept;
    /** The arrow button: back to the newest data, following it. */
    Actions jumpToLatest (float now) noexcept;
    /** The visible range setting changed (ignored while dragging). */
    Actions rangeChanged (int newRange, float now) noexcept;

    void mouseDown (float x, int width, float now) noexcept;
    /** dx, dy: pixels from the mouse-down point (dy positive downwards). */
    Actions mouseDrag (float x, int dx, int dy, int width, float now) noexcept;
    void mouseUp() noexcept { dragging = false; }

    /** restartGestureTimer: (re)starts the owner's 250 ms wheel gesture timer and tells whether
        it was running; a mostly vertical zoom event calls it, and the first event of a gesture
        takes the time under the pointer as the zoom anchor. */
    Actions mouseWheel (float x, int width, float now, float deltaX, float deltaY, bool isInertial,
                        const std::function<bool()>& restartGestureTimer);

    float getWheelAccumulator() const noexcept { return wheelAccumulator; }
    float getWheelAnchor() const noexcept { return wheelAnchor; }

private:
    Actions switchAutoScrollOn (Actions actions) noexcept;

    float dragStartTime = 0.0f;
    float dragStartOffset = 0.0f;
    float dragStartRange = 20.0f;
    int dragStartStep = 5;
    float wheelAccumulator = 0.0f;
    float wheelAnchor = -14400.0f;
};
