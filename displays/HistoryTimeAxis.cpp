/*
 * Maps measurement time to pixel columns and decides which entries a view visits. walkFor ties the
 * pieces together: it rejects windows with nothing to show, takes the step from decimationFor and
 * then the first point from lineStart or bandStart. The functions keep no state, so views that
 * pass the same window and width get the same columns.
 */
#include "displays/HistoryTimeAxis.h"

#include <algorithm>
#include <cmath>

namespace HistoryTimeAxis
{
namespace
{
constexpr double rowLimit = 1.0e6;

/** Entry index of a time at or after 0, bounded so that it fits an int. */
int indexAtOrAfterZero (float timeOffset) noexcept
{
    // The limit is applied while the value is still a float, because casting one too large for an
    // int is undefined.
    const float steps = std::floor (timeOffset * 10.0f);
    return static_cast<int> (std::min (steps, 1.0e9f));
}
} // namespace

bool canDraw (float visibleRange, int width) noexcept
{
    return width > 0 && std::isfinite (visibleRange) && visibleRange > 0.0f;
}

Decimation decimationFor (float visibleRange, int width) noexcept
{
    const double range = visibleRange;
    const double secondsPerPixel = range / width;
    Decimation decimation;
    decimation.pixelsPerStep = width / (range * 10.0);

    if (secondsPerPixel > 0.1)
    {
        // At 600 s over 400 px a pixel covers 1.5 s, so the step is 15 and the points lie 1 px
        // apart.
        decimation.step = static_cast<int> (std::floor (secondsPerPixel * 10.0));
        decimation.pixelsPerStep *= decimation.step;
    }

    return decimation;
}

bool isBeforeStart (float timeOffset, float visibleRange) noexcept
{
    return timeOffset < 0.0f && timeOffset + visibleRange < 0.0f;
}

double pixelOfTimeZero (float timeOffset, float visibleRange, int width) noexcept
{
    return std::floor (width * (-static_cast<double> (timeOffset) / visibleRange));
}

StartPoint lineStart (float timeOffset, float visibleRange, int width, const Decimation& decimation) noexcept
{
    if (timeOffset < 0.0f)
        return { pixelOfTimeZero (timeOffset, visibleRange, width) - decimation.pixelsPerStep, -decimation.step };

    // Rounding down to a multiple of the step keeps the same entries chosen while the window
    // scrolls: offset 12.34 with step 15 gives 123 / 15 * 15 = 120.
    const int index = indexAtOrAfterZero (timeOffset) / decimation.step * decimation.step;
    const double x = std::floor (-width * static_cast<double> (timeOffset) / visibleRange)
                     + (index / decimation.step) * decimation.pixelsPerStep;
    return { x, index };
}

StartPoint bandStart (float timeOffset, float visibleRange, int width, const Decimation& decimation) noexcept
{
    if (timeOffset < 0.0f)
        return { pixelOfTimeZero (timeOffset, visibleRange, width), 0 };

    return lineStart (timeOffset, visibleRange, width, decimation);
}

std::optional<Walk> walkFor (float timeOffset, float visibleRange, int width, Start start) noexcept
{
    // These tests come first because the functions below divide by the width and the range.
    if (! canDraw (visibleRange, width) || isBeforeStart (timeOffset, visibleRange))
        return std::nullopt;

    const auto decimation = decimationFor (visibleRange, width);
    return Walk { decimation, start == Start::line ? lineStart (timeOffset, visibleRange, width, decimation)
                                                   : bandStart (timeOffset, visibleRange, width, decimation) };
}

float limitRow (double row) noexcept
{
    return static_cast<float> (std::clamp (row, -rowLimit, rowLimit));
}
} // namespace HistoryTimeAxis
