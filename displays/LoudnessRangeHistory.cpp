/*
 * Fills the area between two recorded curves as one closed path. paint follows the lower curve to
 * the right edge, steps across to the upper curve and follows it back over the same points, so
 * both edges share their x positions.
 */
#include "displays/LoudnessRangeHistory.h"

#include "displays/HistoryTimeAxis.h"

namespace
{
constexpr int rangeStart = 3;
constexpr int rangeEnd = 4;
} // namespace

LoudnessRangeHistory::LoudnessRangeHistory (juce::Value& minimum, juce::Value& maximum, LoudnessHistoryData& data)
    : LoudnessHistory (minimum, maximum, data, rangeEnd)
{
    setPaintingIsUnclipped (true);
}

void LoudnessRangeHistory::paint (juce::Graphics& g)
{
    const auto start = startPaint (1, HistoryTimeAxis::Start::band);

    if (! start)
        return;

    copyPaintEntries (*start);
    const auto [width, height, decimation, startPoint, gainDecibels] = *start;
    auto point = startPoint;
    const int startIndex = point.index;

    const auto rowOfField = [&] (int field, int index)
    {
        // valueAt takes no field, so the inherited member selects it; paint sets it back to
        // rangeEnd when the outline is done.
        measurement = field;
        return rowOf (valueAt (index, gainDecibels), height);
    };

    band.clear();
    band.startNewSubPath (static_cast<float> (point.x), rowOfField (rangeStart, point.index));

    while (point.x < width)
    {
        point.x += decimation.pixelsPerStep;
        point.index += decimation.step;
        band.lineTo (static_cast<float> (point.x), rowOfField (rangeStart, point.index));
    }

    band.lineTo (static_cast<float> (point.x), rowOfField (rangeEnd, point.index));

    // The way back ends on the integer index, which returns exactly to its start, whereas x
    // gathers rounding errors.
    while (point.index > startIndex)
    {
        point.x -= decimation.pixelsPerStep;
        point.index -= decimation.step;
        band.lineTo (static_cast<float> (point.x), rowOfField (rangeEnd, point.index));
    }

    measurement = rangeEnd;
    band.closeSubPath();
    g.setColour (colourFromValue (colour));
    g.fillPath (band);
}
