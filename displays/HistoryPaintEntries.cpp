/*
 * Copies the entries a graph will draw in one locked read, after which at serves them by point
 * index from the stored first index, step, count and newest entry, so copy has to run first.
 */
#include "displays/HistoryPaintEntries.h"

#include <algorithm>

void HistoryPaintEntries::copy (const LoudnessHistoryData& data, int firstIndex, int stepBetween, int count)
{
    first = firstIndex;
    // at divides by the step, so it must not be 0.
    step = std::max (stepBetween, 1);
    entries.resize (static_cast<size_t> (std::max (count, 0)));

    data.readWindow (
        [this] (const LoudnessHistoryData::Window& window)
        {
        numEntries = static_cast<juce::int64> (window.size());
        newest = window.latest();
        juce::int64 index = first;

        for (auto& entry : entries)
        {
            // Only the points inside the history are read; at() answers the others.
            if (index >= 1 && index <= numEntries)
                entry = window[index - 1];

            index += step;
        }
    });
}

const LoudnessHistoryData::Entry* HistoryPaintEntries::at (int index) const noexcept
{
    if (index <= 0)
        return nullptr;

    if (index > numEntries)
        return &newest;

    // With first 10 and step 5, index 20 has offset 10 and sits in slot 2; index 22 falls between
    // the points and gives null.
    const juce::int64 offset = static_cast<juce::int64> (index) - first;

    if (offset < 0 || offset % step != 0 || offset / step >= static_cast<juce::int64> (entries.size()))
        return nullptr;

    return &entries[static_cast<size_t> (offset / step)];
}

int HistoryPaintEntries::pointsOfWalk (double x, double pixelsPerStep, double end, bool includeEnd) noexcept
{
    // A step of 0 would never reach the end; the negated test also catches NaN.
    if (! (pixelsPerStep > 0.0))
        return 1;

    int points = 1;

    while (includeEnd ? ! (x > end) : x < end)
    {
        x += pixelsPerStep;
        ++points;
    }

    return points;
}
