/*
 * Finds the highest true peak behind each pixel column and marks the columns that exceed the
 * threshold. A paint runs in two passes that share columnPeaks: the first fills it while
 * readWindow gives access to the history, the second walks the same x positions and draws. When a
 * column spans several entries, its peak comes from GroupMaxima, which keeps the results of older
 * groups between paints. The gain is added outside that cache, so a gain change leaves the
 * remembered values usable.
 */
#include "displays/TruePeakHistory.h"

#include "displays/HistoryTimeAxis.h"

#include <cmath>
#include <limits>

TruePeakHistory::TruePeakHistory (juce::Value& minimum, juce::Value& maximum, juce::Value& overThreshold,
                                  LoudnessHistoryData& data)
    : LoudnessHistory (minimum, maximum, data, 5), threshold (overThreshold)
{
    threshold.addListener (this);
    setPaintingIsUnclipped (true);
}

TruePeakHistory::~TruePeakHistory()
{
    threshold.removeListener (this);
}

float TruePeakHistory::truePeakAt (const LoudnessHistoryData::Window& window, int index, float gainDecibels)
{
    if (index < 0 || static_cast<size_t> (index) >= window.size())
        return -400.0f;

    return window[index].truePeak + gainDecibels;
}

void TruePeakHistory::paint (juce::Graphics& g)
{
    const auto start = startPaint (1, HistoryTimeAxis::Start::band);

    if (! start)
        return;

    const auto [width, height, decimation, startPoint, gainDecibels] = *start;
    const float limit = threshold.getValue();
    const double pixelsPerStep = decimation.pixelsPerStep;
    const bool decimated = decimation.step > 1;
    const bool wideSteps = ! decimated && pixelsPerStep >= 2.0;

    // Single steps show one step after the entry's own 100 ms; wide steps also mark the step that
    // ends just past the right edge.
    const double end = wideSteps ? width + pixelsPerStep : width;
    columnPeaks.resize (
        static_cast<size_t> (HistoryPaintEntries::pointsOfWalk (startPoint.x, pixelsPerStep, end, false) - 1));

    // Every peak is read under one hold of the history's lock; the marks are drawn afterwards.
    history.readWindow (
        [&, step = decimation.step, gain = gainDecibels] (const LoudnessHistoryData::Window& window)
        {
        int index = startPoint.index;

        for (auto& peak : columnPeaks)
        {
            if (decimated)
            {
                // A decimated column covers its own entries exactly.
                const int first = index - step;
                peak = -400.0f;

                // With step 4 and index 12 the column covers entries 8 to 11. GroupMaxima needs
                // the whole group inside the window, so a group cut by either end is read entry by
                // entry, with -400 for the absent ones.
                if (first >= 0 && static_cast<size_t> (index) <= window.size())
                    peak = std::max (peak, groupMaxima.highest (window, first, step) + gain);
                else
                    for (int i = first; i < index; ++i)
                        peak = std::max (peak, truePeakAt (window, i, gain));
            }
            else
            {
                peak = truePeakAt (window, index - 2, gain);
            }

            index += decimated ? step : 1;
        }
    });

    g.setColour (colourFromValue (colour));
    auto x = startPoint.x;
    // Rounded up so that neighbouring marks leave no gap: steps of 2.5 px from x = 10 give marks
    // from 10 to 13 and from 12 to 15.
    const int markWidth = static_cast<int> (std::ceil (pixelsPerStep));

    for (const float peak : columnPeaks)
    {
        if (peak > limit)
        {
            if (wideSteps)
                g.fillRect (static_cast<int> (x - pixelsPerStep), 0, markWidth, height);
            else
                g.drawVerticalLine (static_cast<int> (x), 0.0f, static_cast<float> (height));
        }

        x += pixelsPerStep;
    }
}

//==============================================================================
float TruePeakHistory::GroupMaxima::highest (const LoudnessHistoryData::Window& window, int first, int step)
{
    const size_t entries = window.size();

    // Fewer entries than before: the history was reset.
    if (entries < knownEntries)
        for (auto& group : groups)
            group.first = -1;

    knownEntries = entries;

    const int last = first + step - 1;
    // Entries 800 to 807 count as settled once the history holds 858 entries.
    const bool settled = static_cast<size_t> (last) + settledEntries < entries;
    // Consecutive groups take consecutive slots: first 800 with step 8 goes to slot 100. First
    // 33568 with the same step lands there too, so first and step are compared before a slot is
    // used.
    auto& group = groups[static_cast<size_t> (first / step) % numGroups];

    if (settled && group.first == first && group.step == step)
    {
        const auto& lastEntry = window[last];

        // A history that was reset and has refilled between two calls passes the size check above;
        // the last entry's values are compared to tell the old group from the new one.
        if (lastEntry.truePeak == group.lastTruePeak && lastEntry.maximumTruePeak == group.lastMaximumTruePeak
            && lastEntry.momentaryLoudness == group.lastMomentary)
            return group.highest;
    }

    ++groupsRead;
    float highest = std::numeric_limits<float>::lowest();

    for (int i = first; i <= last; ++i)
        highest = std::max (highest, window[i].truePeak);

    // A group near the newest entry is read again on each call, because storing it would freeze a
    // peak that may still rise.
    if (settled)
    {
        const auto& lastEntry = window[last];
        group = { first, step, highest, lastEntry.truePeak, lastEntry.maximumTruePeak, lastEntry.momentaryLoudness };
    }

    return highest;
}
