/*
 * Draws one field of the loudness history as a line over time. Changes of the range Values update
 * a linear level mapping, while the gain is read afresh at each paint. A paint first fixes its
 * walk over the window, then copies the entries of that walk, and only then builds the path from
 * the copies. Reading levels before copying would show the entries of an earlier paint.
 */
#include "displays/LoudnessHistory.h"

#include "displays/HistoryTimeAxis.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace
{
constexpr float noValue = -400.0f;
}

LoudnessHistory::LoudnessHistory (juce::Value& minimum, juce::Value& maximum, LoudnessHistoryData& data,
                                  int measurementToShow)
    : history (data), measurement (measurementToShow)
{
    rangeMinimum.referTo (minimum);
    rangeMaximum.referTo (maximum);

    for (auto* value : { &rangeMinimum, &rangeMaximum, &colour, &gain })
        value->addListener (this);

    // Virtual dispatch does not reach a derived class during construction, so an override of
    // updateScale() has to be run by the derived constructor itself.
    LoudnessHistory::updateScale();
}

LoudnessHistory::~LoudnessHistory()
{
    for (auto* value : { &rangeMinimum, &rangeMaximum, &colour, &gain })
        value->removeListener (this);
}

float LoudnessHistory::fieldOf (const LoudnessHistoryData::Entry& entry, int measurementToShow) noexcept
{
    switch (measurementToShow)
    {
        case 1:
            return entry.shortTermLoudness;
        case 2:
            return entry.integratedLoudness;
        case 3:
            return entry.loudnessRangeStart;
        case 4:
            return entry.loudnessRangeEnd;
        case 5:
            return entry.truePeak;
        default:
            return entry.momentaryLoudness;
    }
}

void LoudnessHistory::updateScale()
{
    // Maps the range to 0..1: for -50 to -10 the factor is 0.025 and the offset 1.25, so a level
    // of -30 lands at 0.5. An empty or reversed range gets a huge factor instead of a division by
    // zero, which throws levels on either side of the minimum far off the graph.
    const float span = static_cast<float> (rangeMaximum.getValue()) - static_cast<float> (rangeMinimum.getValue());
    scaleFactor = span > std::numeric_limits<float>::min() ? 1.0f / span : 1000000.0f;
    scaleOffset = -static_cast<float> (rangeMinimum.getValue()) * scaleFactor;
}

void LoudnessHistory::valueChanged (juce::Value& value)
{
    // Compares sources because the Value handed to a listener need not be the member object
    // itself. Colour and gain need no recomputation, as paint() reads them each time.
    if (value.refersToSameSourceAs (rangeMinimum) || value.refersToSameSourceAs (rangeMaximum))
        updateScale();

    repaint();
}

float LoudnessHistory::gainInDecibels() const
{
    return juce::Decibels::gainToDecibels (static_cast<float> (gain.getValue()), -100.0f);
}

float LoudnessHistory::valueAt (int index, float gainDecibels) const
{
    const auto* entry = paintEntries.at (index);
    // The gain is added to real entries only, so a point without an entry keeps its fixed level
    // whatever the gain is.
    return entry != nullptr ? fieldOf (*entry, measurement) + gainDecibels : noValue;
}

void LoudnessHistory::copyPaintEntries (const PaintStart& start)
{
    paintEntries.copy (
        history, start.point.index, start.decimation.step,
        HistoryPaintEntries::pointsOfWalk (start.point.x, start.decimation.pixelsPerStep, start.width, false));
}

float LoudnessHistory::rowOf (float level, int height) const noexcept
{
    // Rows count downwards, so the mapped level is flipped: 0.75 on a height of 200 is row 50
    // before limiting.
    return HistoryTimeAxis::limitRow (height * (1.0 - static_cast<double> (scaleFactor * level + scaleOffset)));
}

std::optional<LoudnessHistory::PaintStart> LoudnessHistory::startPaint (size_t minimumEntries,
                                                                        HistoryTimeAxis::Start start) const
{
    if (history.getNumEntries() < minimumEntries)
        return std::nullopt;

    const auto walk = HistoryTimeAxis::walkFor (timeOffset, visibleRange, getWidth(), start);

    if (! walk)
        return std::nullopt;

    return PaintStart { getWidth(), getHeight(), walk->decimation, walk->point, gainInDecibels() };
}

void LoudnessHistory::paint (juce::Graphics& g)
{
    const auto start = startPaint (1, HistoryTimeAxis::Start::line);

    if (! start)
        return;

    copyPaintEntries (*start);
    // The names bind by position to the fields of PaintStart. Reordering that struct would
    // silently swap values here, such as width and height.
    const auto [width, height, decimation, startPoint, gainDecibels] = *start;
    auto point = startPoint;

    path.clear();
    path.startNewSubPath (static_cast<float> (point.x), rowOf (valueAt (point.index, gainDecibels), height));

    // Steps before drawing, so the last point lies on or beyond the right edge and the line fills
    // the whole width: from x = 0 in steps of 30, a width of 100 ends at 120. The copied entries
    // must cover that extra point.
    while (point.x < width)
    {
        point.x += decimation.pixelsPerStep;
        point.index += decimation.step;
        path.lineTo (static_cast<float> (point.x), rowOf (valueAt (point.index, gainDecibels), height));
    }

    g.setColour (colourFromValue (colour));
    g.strokePath (path, juce::PathStrokeType (lineThickness));
}
