#pragma once

#include <optional>

/** The time axis shared by every view laid over the history: where the 100 ms entries fall on the
    pixel columns of a window of `visibleRange` seconds starting at `timeOffset` seconds of
    measurement time. Point index i stands for the time i x 0.1 s and shows entry i - 1. */
namespace HistoryTimeAxis
{
/** Every step-th entry is drawn, pixelsPerStep apart: one point per pixel column at most. */
struct Decimation
{
    int step = 1;
    double pixelsPerStep = 0.0;
};

struct StartPoint
{
    double x = 0.0;
    int index = 0;
};

/** False when nothing can be placed: no width or no positive, finite range. */
bool canDraw (float visibleRange, int width) noexcept;

Decimation decimationFor (float visibleRange, int width) noexcept;

/** The whole window lies before the start of the measurement. */
bool isBeforeStart (float timeOffset, float visibleRange) noexcept;

/** Pixel column of time 0. */
double pixelOfTimeZero (float timeOffset, float visibleRange, int width) noexcept;

/** First point of a line: one step left of time 0 (index -step) when the window starts before
    the measurement, else the first step-aligned entry at or left of the left edge. */
StartPoint lineStart (float timeOffset, float visibleRange, int width, const Decimation& decimation) noexcept;

/** First point of a band or of marks: time 0 itself (index 0) when the window starts before the
    measurement, else as lineStart. */
StartPoint bandStart (float timeOffset, float visibleRange, int width, const Decimation& decimation) noexcept;

/** Where a view's walk over the window starts and how it steps. */
struct Walk
{
    Decimation decimation;
    StartPoint point;
};

enum class Start
{
    line, // one step left of time 0
    band  // at time 0
};

/** The walk over a window, or nothing when the window shows nothing (no width, no range, or
    wholly before the start of the measurement). */
std::optional<Walk> walkFor (float timeOffset, float visibleRange, int width, Start start) noexcept;

/** Keeps a row that a level far outside the scale gives within what the rasteriser can take
    (it works in 24.8 fixed point); the slope of a line inside the graph hardly changes. */
float limitRow (double row) noexcept;
} // namespace HistoryTimeAxis
