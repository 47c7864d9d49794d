/*
 * Keeps the visible time window and the autoScroll flag, and changes them in answer to ticks,
 * drags and wheel moves. While autoScroll is set, an unpaused tick puts the right edge at the
 * current time; moving back into older data can clear it, and going past the newest data sets it
 * again. mouseDrag works from the state that mouseDown stored, so mouseDown has to come first. The
 * returned Actions tell the caller about a new range or a start of auto scroll.
 */
#include "displays/HistoryViewModel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int pixelsPerZoomStep = 40; // vertical drag distance of one zoom step
constexpr float wheelZoomSpeed = 8.0f;
constexpr float wheelScrollPixels = 200.0f;
constexpr float minimumDataPixels = 8.0f;
} // namespace

// Steps count from 1, so 0 is free to mean a range that is not in zoomRanges; rangeOfStep in turn
// answers 0 for a step outside the table.
int HistoryViewModel::stepOfRange (int seconds) noexcept
{
    const auto found = std::find (zoomRanges.begin(), zoomRanges.end(), seconds);
    return found == zoomRanges.end() ? 0 : static_cast<int> (found - zoomRanges.begin()) + 1;
}

int HistoryViewModel::rangeOfStep (int step) noexcept
{
    return step >= 1 && step <= numZoomSteps ? zoomRanges[static_cast<size_t> (step - 1)] : 0;
}

int HistoryViewModel::nearestZoomRange (double seconds) noexcept
{
    if (! (seconds > 0.0))
        return zoomRanges.front();

    if (seconds >= zoomRanges.back())
        return zoomRanges.back();

    int nearest = zoomRanges.front();

    for (const int range : zoomRanges)
        if (std::abs (range - seconds) < std::abs (nearest - seconds))
            nearest = range;

    return nearest;
}

int HistoryViewModel::autoScrollPeriodFor (float range, int width, int height, bool offlineAnalysisRunning) noexcept
{
    if (width <= 0 || height <= 0)
        return 0;

    // The time one pixel stands for: 20 s over 400 px give 50 ms, and a faster tick would move the
    // picture by less than a pixel.
    const double period = static_cast<double> (range) * 1000.0 / width;

    if (period < minimumAutoScrollPeriod || offlineAnalysisRunning || ! std::isfinite (period))
        return minimumAutoScrollPeriod;

    return static_cast<int> (std::min (period, 1.0e9));
}

float HistoryViewModel::minimumDataFor (float range, int width) noexcept
{
    // The time that 8 px cover, 0.4 s for 20 s over 400 px. The mouse handlers compare it with the
    // data available before they move the window.
    return range / static_cast<float> (std::max (width, 1)) * minimumDataPixels;
}

// Adds to the actions gathered so far, so a newRange set earlier in the same event is kept.
HistoryViewModel::Actions HistoryViewModel::switchAutoScrollOn (Actions actions) noexcept
{
    autoScroll = true;
    actions.startAutoScroll = true;
    return actions;
}

HistoryViewModel::Actions HistoryViewModel::startAutoScroll() noexcept
{
    return switchAutoScrollOn ({});
}

void HistoryViewModel::tick (float now, bool paused) noexcept
{
    if (! paused && autoScroll)
        timeOffset = now - visibleRange;
}

HistoryViewModel::Actions HistoryViewModel::resetView() noexcept
{
    const auto actions = startAutoScroll();
    // Puts time 0 at the right edge; the next unpaused tick replaces this offset.
    timeOffset = -visibleRange;
    return actions;
}

HistoryViewModel::Actions HistoryViewModel::jumpToLatest (float now) noexcept
{
    const auto actions = startAutoScroll();
    timeOffset = now - visibleRange;
    return actions;
}

HistoryViewModel::Actions HistoryViewModel::rangeChanged (int newRange, float now) noexcept
{
    // A drag derives its window from the values stored at mouseDown, so a range from elsewhere is
    // ignored meanwhile.
    if (dragging)
        return {};

    visibleRange = static_cast<float> (newRange);

    if (autoScroll)
        return startAutoScroll();

    // A window that would lie outside the data goes to the newest data.
    if (timeOffset + visibleRange > now || timeOffset + visibleRange < 0.0f)
    {
        timeOffset = now - visibleRange;
        return startAutoScroll();
    }

    return {};
}

void HistoryViewModel::mouseDown (float x, int width, float now) noexcept
{
    dragging = true;

    // Following stops only when there are more than 8 px of data. The offset is brought up to now
    // first, because the grabbed time below is computed from it.
    if (now > minimumDataFor (visibleRange, width) && autoScroll)
    {
        autoScroll = false;
        timeOffset = now - visibleRange;
    }

    dragStartTime = x * visibleRange / static_cast<float> (std::max (width, 1)) + timeOffset;
    dragStartOffset = timeOffset;
    dragStartRange = visibleRange;
    dragStartStep = stepOfRange (static_cast<int> (visibleRange));
}

// The zoom is worked out from the step at mouseDown, not from the last event: from step 5, dy = 85
// gives 5 - 85 / 40 = 3, and moving back restores 5.
HistoryViewModel::Actions HistoryViewModel::mouseDrag (float x, int dx, int dy, int width, float now) noexcept
{
    Actions actions;
    const auto w = static_cast<float> (std::max (width, 1));

    // Zoom: every 40 px down one step shorter, up one step longer, around the grabbed time.
    const int step = std::clamp (dragStartStep - dy / pixelsPerZoomStep, 1, numZoomSteps);
    const int range = rangeOfStep (step);

    if (range != static_cast<int> (visibleRange))
    {
        // Keeps the grabbed time on its pixel: time 30 in the middle of a 20 s window from 20
        // gives, at 60 s, 30 - 10 * 60 / 20 = 0, again the middle.
        timeOffset = dragStartTime - (dragStartTime - dragStartOffset) * static_cast<float> (range) / dragStartRange;
        visibleRange = static_cast<float> (range);
        actions.newRange = range;
    }

    // Pan: the grabbed time follows the pointer.
    const float minimumData = minimumDataFor (visibleRange, width);

    if (now > minimumData && dx != 0)
        timeOffset = dragStartTime - (x / w) * visibleRange;

    if (timeOffset + visibleRange > now + visibleRange / w)
    {
        timeOffset = now - visibleRange;
        actions = switchAutoScrollOn (actions);
    }

    // A right edge more than a tenth of the range behind now ends following, at 20 s for example
    // more than 2 s.
    if (autoScroll && now > timeOffset + 1.1f * visibleRange)
        autoScroll = false;

    // The right edge may not go so far back that fewer than 8 px of data remain; while less than
    // that is recorded, the window stays at the newest data.
    if (minimumData > timeOffset + visibleRange)
    {
        if (now > minimumData)
        {
            timeOffset = minimumData - visibleRange;
        }
        else
        {
            timeOffset = now - visibleRange;
            actions = switchAutoScrollOn (actions);
        }
    }

    return actions;
}

HistoryViewModel::Actions HistoryViewModel::mouseWheel (float x, int width, float now, float deltaX, float deltaY,
                                                        bool isInertial,
                                                        const std::function<bool()>& restartGestureTimer)
{
    Actions actions;
    const auto w = static_cast<float> (std::max (width, 1));

    if (deltaY != 0.0f && ! isInertial)
    {
        const int currentRange = static_cast<int> (visibleRange);
        // At either end of the zoom range the event does not reach the accumulator, so nothing
        // piles up that would have to be undone when the direction turns.
        const bool atLimit = (deltaY < 0.0f && currentRange > 14399) || (deltaY > 0.0f && currentRange <= 4);

        if (! atLimit)
        {
            // Only mainly vertical events restart the timer; when it answers false, the time under
            // the pointer becomes the new anchor, otherwise the old one stays.
            if (std::abs (deltaY) > std::abs (deltaX) && ! restartGestureTimer())
                wheelAnchor = x * visibleRange / w + timeOffset;

            // Small deltas add up: three of 0.05 count 0.4 each and reach 1.2, which makes one
            // step and leaves 0.2.
            wheelAccumulator += deltaY * wheelZoomSpeed;
            int step = stepOfRange (currentRange);

            if (std::abs (wheelAccumulator) > 1.0f)
            {
                while (std::abs (wheelAccumulator) > 1.0f)
                {
                    step += wheelAccumulator > 0.0f ? -1 : 1;
                    wheelAccumulator += wheelAccumulator > 0.0f ? -1.0f : 1.0f;
                }

                step = std::clamp (step, 1, numZoomSteps);
            }

            const int range = rangeOfStep (step);

            if (range != currentRange && range > 0)
            {
                if (autoScroll)
                {
                    autoScroll = false;
                    timeOffset = now - visibleRange;
                }

                timeOffset = wheelAnchor - (wheelAnchor - timeOffset) * static_cast<float> (range) / currentRange;
                visibleRange = static_cast<float> (range);
                actions.newRange = range;

                const float minimumData = minimumDataFor (visibleRange, width);

                if (minimumData > timeOffset + visibleRange)
                    timeOffset = (now >= minimumData ? minimumData : now) - visibleRange;

                if (! autoScroll && timeOffset + visibleRange > now)
                {
                    timeOffset = now - visibleRange;
                    actions = switchAutoScrollOn (actions);
                }
            }
        }
    }

    if (deltaX != 0.0f && ! (autoScroll && deltaX < 0.0f))
    {
        // A delta of 0.1 is worth 20 px: at 20 s over 400 px that moves the window 1 s back.
        timeOffset += -deltaX * (visibleRange / w) * wheelScrollPixels;
        const float minimumData = minimumDataFor (visibleRange, width);

        if (deltaX > 0.0f)
        {
            if (minimumData > timeOffset + visibleRange && now > minimumData)
                timeOffset = minimumData - visibleRange;

            // The first backwards scroll only stops following.
            if (autoScroll && now > minimumData)
            {
                timeOffset = now - visibleRange;
                autoScroll = false;
            }
        }
        else if (timeOffset + visibleRange > now)
        {
            timeOffset = now - visibleRange;
            actions = switchAutoScrollOn (actions);
        }
    }

    return actions;
}
