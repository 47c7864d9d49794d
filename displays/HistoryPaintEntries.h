#pragma once

#include "engine/LoudnessHistoryData.h"

#include <vector>

/** The entries one paint of a history graph reads, copied under a single short hold of the
    history's lock before anything is drawn (the audio thread takes the same lock for the peaks).

    A graph walks the time axis in points first, first + step, first + 2 step, ...; point index i
    shows entry i - 1: nothing at and before time 0 (index 0 and below), the newest entry beyond
    the newest. [message thread]
*/
class HistoryPaintEntries
{
public:
    /** Copies the entries of `count` points from index `first` on, `step` apart. The storage is
        kept between paints, so only a wider walk allocates (before the lock is taken). */
    void copy (const LoudnessHistoryData& data, int first, int step, int count);

    /** The entry shown at point `index`, one of the points copied; null at and before time 0 and
        for an index that was not copied. */
    const LoudnessHistoryData::Entry* at (int index) const noexcept;

    /** Points a walk from x visits, x advancing by pixelsPerStep: while x < end, or while x <= end
        when includeEnd (the start point counts). */
    static int pointsOfWalk (double x, double pixelsPerStep, double end, bool includeEnd) noexcept;

private:
    std::vector<LoudnessHistoryData::Entry> entries;
    LoudnessHistoryData::Entry newest;
    juce::int64 numEntries = 0;
    int first = 0;
    int step = 1;
};
