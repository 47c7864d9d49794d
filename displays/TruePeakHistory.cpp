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

float TruePeakHistory::truePeakAt (int index, float gainDecibels) const
{
    if (index < 0 || static_cast<size_t> (index) >= history.getNumEntries())
        return -400.0f;

    return history.getEntry (static_cast<size_t> (index)).truePeak + gainDecibels;
}

void TruePeakHistory::paint (juce::Graphics& g)
{
    const auto start = startPaint (1, HistoryTimeAxis::Start::band);

    if (! start)
        return;

    const auto [width, height, decimation, startPoint, gainDecibels] = *start;
    auto point = startPoint;
    const float limit = threshold.getValue();
    const double pixelsPerStep = decimation.pixelsPerStep;

    g.setColour (colourFromValue (colour));

    if (decimation.step > 1)
    {
        // A decimated column covers its own entries exactly.
        for (; point.x < width; point.x += pixelsPerStep, point.index += decimation.step)
        {
            const int first = point.index - decimation.step;
            const auto entries = history.getNumEntries();
            float highest = -400.0f;

            if (first >= 0 && static_cast<size_t> (point.index) <= entries)
            {
                highest =
                    std::max (highest, groupMaxima.highest (history, first, decimation.step, entries) + gainDecibels);
            }
            else
            {
                for (int i = first; i < point.index; ++i)
                    highest = std::max (highest, truePeakAt (i, gainDecibels));
            }

            if (highest > limit)
                g.drawVerticalLine (static_cast<int> (point.x), 0.0f, static_cast<float> (height));
        }
    }
    else if (pixelsPerStep < 2.0)
    {
        // Single steps show one step after the entry's own 100 ms.
        for (; point.x < width; point.x += pixelsPerStep, ++point.index)
            if (truePeakAt (point.index - 2, gainDecibels) > limit)
                g.drawVerticalLine (static_cast<int> (point.x), 0.0f, static_cast<float> (height));
    }
    else
    {
        const int markWidth = static_cast<int> (std::ceil (pixelsPerStep));

        for (; point.x < width + pixelsPerStep; point.x += pixelsPerStep, ++point.index)
            if (truePeakAt (point.index - 2, gainDecibels) > limit)
                g.fillRect (static_cast<int> (point.x - pixelsPerStep), 0, markWidth, height);
    }
}

//==============================================================================
float TruePeakHistory::GroupMaxima::highest (const LoudnessHistoryData& data, int first, int step, size_t entries)
{
    if (groups.empty())
        groups.resize (numGroups);

    // Fewer entries than before: the history was reset.
    if (entries < knownEntries)
        for (auto& group : groups)
            group.first = -1;

    knownEntries = entries;

    const int last = first + step - 1;
    const bool settled = static_cast<size_t> (last) + settledEntries < entries;
    auto& group = groups[static_cast<size_t> (first / step) % numGroups];

    if (settled && group.first == first && group.step == step)
    {
        const auto lastEntry = data.getEntry (static_cast<size_t> (last));

        if (lastEntry.truePeak == group.lastTruePeak && lastEntry.maximumTruePeak == group.lastMaximumTruePeak
            && lastEntry.momentaryLoudness == group.lastMomentary)
            return group.highest;
    }

    ++groupsRead;
    float highest = std::numeric_limits<float>::lowest();
    LoudnessHistoryData::Entry entry;

    for (int i = first; i <= last; ++i)
    {
        entry = data.getEntry (static_cast<size_t> (i));
        highest = std::max (highest, entry.truePeak);
    }

    if (settled)
        group = { first, step, highest, entry.truePeak, entry.maximumTruePeak, entry.momentaryLoudness };

    return highest;
}
