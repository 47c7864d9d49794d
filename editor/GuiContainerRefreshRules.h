#pragma once

#include <juce_core/juce_core.h>

/** The rules by which the 20 Hz refresh turns measurements into what the numbers look like:
    text colour zones, the PSR colour entry, the blinking of the "LRA" number and the true-peak
    text. Pure functions, so the refresh itself only reads and assigns. */
namespace GuiContainerRefreshRules
{
/** Where a level lies against a target and its tolerances (lower negative, upper positive). */
enum class LoudnessZone
{
    low,
    lowerTolerance,
    upperTolerance,
    over
};

/** Tested in this order: below target + lower, below target, below target + upper, else over.
    Computed in the precision of T (the short-term numbers in float, the integrated in double). */
template <typename T>
LoudnessZone loudnessZone (T level, T target, T lowerTolerance, T upperTolerance) noexcept
{
    if (level < target + lowerTolerance)
        return LoudnessZone::low;
    if (level < target)
        return LoudnessZone::lowerTolerance;
    if (level < target + upperTolerance)
        return LoudnessZone::upperTolerance;
    return LoudnessZone::over;
}

/** PLR zones with strict comparisons against the three thresholds. */
enum class PlrZone
{
    high,
    midHigh,
    midLow,
    low
};

PlrZone plrZone (double plr, double high, double middle, double low) noexcept;

/** The entry of a PSR colour list of `numberOfColours` entries for a PSR: the whole part of the
    value, limited to the list (the no-value PSR of 10000 takes the last entry, a negative or NaN
    one the first). -1 for an empty list, whose colours then stay as they are. */
int psrColourIndex (double psr, int numberOfColours) noexcept;

/** Alpha of the "LRA" number: while less than 60 s are measured and the pause parameter exists
    it blinks 1.2 s on, 0.6 s off (on throughout while paused); afterwards 1. */
float loudnessRangeNumberAlpha (float elapsedSeconds, bool pauseParameterExists, bool paused) noexcept;

/** The true-peak value label: "-∞ dB" below -300, else two decimals and " dB". */
juce::String truePeakValueText (double maximumTruePeak);

/** The true-peak labels warn when the maximum true peak lies above the limit. */
inline bool truePeakIsOver (double maximumTruePeak, double truePeakLimit) noexcept
{
    return maximumTruePeak > truePeakLimit;
}
} // namespace GuiContainerRefreshRules
