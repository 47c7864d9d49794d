/*
 * Draws a loudness line over time that changes colour where it crosses a target or one of its two
 * tolerance limits. updateScale turns those levels into three boundary rows and has to run again
 * when the scale, a level or the height changes, which valueChanged and resized see to. paint
 * walks the history from left to right, gets zones from zoneOf and lets cutsBetween split a
 * segment that ends in another zone. Each piece is stroked as its own path, because a stroke has
 * one colour.
 */
#include "displays/LoudnessHistoryMulticolour.h"

#include "displays/HistoryTimeAxis.h"

#include <cmath>
#include <cstdlib>

namespace
{
/** The boundary row between two adjacent zones. */
float rowBetween (int zoneA, int zoneB, const LoudnessHistoryMulticolour::ZoneRows& rows) noexcept
{
    // Zones are numbered from the top, so the smaller number names the zone above the shared
    // boundary. Zones 1 and 2 give the target row, whichever way the line travels.
    switch (std::min (zoneA, zoneB))
    {
        case LoudnessHistoryMulticolour::overZone:
            return rows.upperLimit;
        case LoudnessHistoryMulticolour::upperToleranceZone:
            return rows.target;
        default:
            return rows.lowerLimit;
    }
}
} // namespace

LoudnessHistoryMulticolour::LoudnessHistoryMulticolour (juce::Value& minimum, juce::Value& maximum,
                                                        LoudnessHistoryData& data, int measurementToShow)
    : LoudnessHistory (minimum, maximum, data, measurementToShow)
{
    for (auto* value : { &target, &upperTolerance, &lowerTolerance, &overColour, &upperToleranceColour,
                         &lowerToleranceColour, &lowColour })
        value->addListener (this);

    setPaintingIsUnclipped (true);
}

LoudnessHistoryMulticolour::~LoudnessHistoryMulticolour()
{
    for (auto* value : { &target, &upperTolerance, &lowerTolerance, &overColour, &upperToleranceColour,
                         &lowerToleranceColour, &lowColour })
        value->removeListener (this);
}

// Both tolerances are added to the level, so the lower one has to be negative to lie below the
// target. A range of -64 to 0 has scale 1/64 and offset 1; a target of -32 with tolerances 16 and
// -16 at height 256 then gives proportions 0.75, 0.5 and 0.25, hence rows 64, 128 and 192.
LoudnessHistoryMulticolour::ZoneRows LoudnessHistoryMulticolour::rowsFor (float scale, float offset, float level,
                                                                          float upper, float lower, int height) noexcept
{
    const auto row = [scale, offset, height] (float boundary)
    {
        const float proportion = boundary * scale + offset;
        return static_cast<float> (std::floor (static_cast<double> (height * (1.0f - proportion))));
    };

    return { row (level + upper), row (level), row (level + lower) };
}

void LoudnessHistoryMulticolour::updateScale()
{
    // The cast to int truncates towards zero, so -23.9 and -23.1 count as equal and take the fixed
    // steep factor. This also keeps equal ends from dividing by zero.
    const float minimum = rangeMinimum.getValue();
    const float maximum = rangeMaximum.getValue();

    // Ends that agree in their whole decibels give no usable scale.
    scaleFactor = static_cast<int> (minimum) != static_cast<int> (maximum) ? 1.0f / (maximum - minimum) : 1000000.0f;
    scaleOffset = -minimum * scaleFactor;
    rows = rowsFor (scaleFactor, scaleOffset, target.getValue(), upperTolerance.getValue(), lowerTolerance.getValue(),
                    getHeight());
}

void LoudnessHistoryMulticolour::valueChanged (juce::Value& value)
{
    for (auto* scaleValue : { &rangeMinimum, &rangeMaximum, &target, &upperTolerance, &lowerTolerance })
    {
        // One match is enough, since updateScale reads all five values afresh. A colour change
        // matches none of them and needs just the repaint.
        if (value.refersToSameSourceAs (*scaleValue))
        {
            updateScale();
            break;
        }
    }

    repaint();
}

void LoudnessHistoryMulticolour::resized()
{
    updateScale();
}

// Tests run from the lowest boundary upwards and rely on upperLimit <= target <= lowerLimit. With
// rows 64, 128 and 192, row 128 is still in the upper tolerance zone and row 129 is in the lower
// one.
int LoudnessHistoryMulticolour::zoneOf (float y, const ZoneRows& zoneRows) noexcept
{
    if (y > zoneRows.lowerLimit)
        return lowZone;
    if (y > zoneRows.target)
        return lowerToleranceZone;
    if (y > zoneRows.upperLimit)
        return upperToleranceZone;
    return overZone;
}

LoudnessHistoryMulticolour::Cuts LoudnessHistoryMulticolour::cutsBetween (double px, float py, int pathZone, double x,
                                                                          float y, int pointZone,
                                                                          const ZoneRows& zoneRows) noexcept
{
    // The steps below each bring pathZone one zone closer, and cutAt moves px and py to the
    // crossing, so the next step measures along the rest of the segment. From (0, 256) in the low
    // zone to (8, 0) in the over zone, with rows 64, 128 and 192, the shares t are 1/4, 1/3 and
    // 1/2 and the cuts fall at x = 2, 4 and 6.
    Cuts cuts;

    const auto cutAt = [&] (float boundary, int newZone)
    {
        const double t = (static_cast<double> (py) - boundary) / (static_cast<double> (py) - y);
        px = px - (px - x) * t;
        py = boundary;
        pathZone = newZone;
        cuts.cut[static_cast<size_t> (cuts.count++)] = { px, boundary, newZone };
    };

    // Low to over and back crosses the two tolerance zones.
    if ((pathZone == lowZone && pointZone == overZone) || (pathZone == overZone && pointZone == lowZone))
        cutAt (pathZone == lowZone ? zoneRows.lowerLimit : zoneRows.upperLimit,
               pathZone == lowZone ? lowerToleranceZone : upperToleranceZone);

    // Two zones apart: step into the zone between.
    if (std::abs (pathZone - pointZone) == 2)
    {
        const float boundary = pathZone == lowZone    ? zoneRows.lowerLimit
                               : pathZone == overZone ? zoneRows.upperLimit
                                                      : zoneRows.target;
        cutAt (boundary,
               pathZone == lowZone || pathZone == upperToleranceZone ? lowerToleranceZone : upperToleranceZone);
    }

    if (pathZone != pointZone)
        cutAt (rowBetween (pathZone, pointZone, zoneRows), pointZone);

    return cuts;
}

juce::Colour LoudnessHistoryMulticolour::colourOfZone (int zone) const
{
    switch (zone)
    {
        case overZone:
            return colourFromValue (overColour);
        case upperToleranceZone:
            return colourFromValue (upperToleranceColour);
        case lowerToleranceZone:
            return colourFromValue (lowerToleranceColour);
        default:
            return colourFromValue (lowColour);
    }
}

void LoudnessHistoryMulticolour::paint (juce::Graphics& g)
{
    // One entry gives no line to colour.
    const auto start = startPaint (2, HistoryTimeAxis::Start::line);

    if (! start)
        return;

    copyPaintEntries (*start);
    const auto [width, height, decimation, startPoint, gainDecibels] = *start;
    auto point = startPoint;
    const juce::PathStrokeType stroke (lineThickness);

    float y = rowOf (valueAt (point.index, gainDecibels), height);
    double pathEndX = point.x;
    float pathEndY = y;
    // -1 means no zone yet: the first point sets the zone and colour without a cut.
    int pathZone = -1;

    path.clear();
    path.startNewSubPath (static_cast<float> (point.x), y);

    while (point.x < width)
    {
        const int zone = zoneOf (y, rows);

        if (pathZone < 0)
        {
            pathZone = zone;
            g.setColour (colourOfZone (zone));
        }

        if (zone != pathZone)
        {
            const auto cuts = cutsBetween (pathEndX, pathEndY, pathZone, point.x, y, zone, rows);

            for (int i = 0; i < cuts.count; ++i)
            {
                const auto& cut = cuts.cut[static_cast<size_t> (i)];
                // The finished piece is stroked before the colour changes, and the next one starts
                // at the same crossing so that no gap shows.
                path.lineTo (static_cast<float> (cut.x), cut.row);
                g.strokePath (path, stroke);
                path.clear();
                path.startNewSubPath (static_cast<float> (cut.x), cut.row);
                g.setColour (colourOfZone (cut.zone));
            }

            pathZone = zone;
        }

        path.lineTo (static_cast<float> (point.x), y);
        pathEndX = point.x;
        pathEndY = y;

        point.x += decimation.pixelsPerStep;
        point.index += decimation.step;
        y = rowOf (valueAt (point.index, gainDecibels), height);
    }

    path.lineTo (static_cast<float> (point.x), y);
    g.strokePath (path, stroke);
}
