/*
 * Draws the stored PSR over time as a band around a zero line, coloured by level, with a pair of
 * optional reference lines on top. paint copies the entries it needs, then walks them from left to
 * right, collecting the band's upper and lower edge until the colour changes, and fills each such
 * run as one polygon. The edge arrays, the path and the copied entries are members that paint
 * refills on each full pass.
 */
#include "displays/PsrHistory.h"

#include "displays/HistoryTimeAxis.h"

#include <cmath>

namespace
{
constexpr float rowsOnScale = 18.0f;
// Has to stay above the limit in colourIndexFor, so that a point without an entry gets no colour.
constexpr float noPsrYet = 100.0f;
} // namespace

PsrHistory::PsrHistory (LoudnessHistoryData& data) : history (data)
{
    for (auto* value : { &zeroPosition, &scale, &reference, &referenceColour })
        value->addListener (this);
}

PsrHistory::~PsrHistory()
{
    for (auto* value : { &zeroPosition, &scale, &reference, &referenceColour })
        value->removeListener (this);

    for (auto& value : colourValues)
        value.removeListener (this);
}

void PsrHistory::setColourValues (const juce::Array<juce::Value>& colours)
{
    for (auto& value : colourValues)
        value.removeListener (this);

    colourValues.clearQuick();

    for (const auto& value : colours)
        colourValues.add (juce::Value (value));

    // Only once the array is complete: adding can move the Values to new storage, and a moved
    // Value loses its listeners.
    for (auto& value : colourValues)
        value.addListener (this);

    repaint();
}

void PsrHistory::valueChanged (juce::Value&)
{
    repaint();
}

int PsrHistory::colourIndexFor (float psr, int count) noexcept
{
    if (psr > 99.0f || count <= 0)
        return -1;

    // The inner limit keeps the float within int range, as converting a larger one is undefined.
    // With 12 colours, 7.9 gives 7, 15.2 gives 11 and -3 gives 0.
    return juce::jlimit (0, count - 1, static_cast<int> (juce::jlimit (-1.0e6f, 1.0e6f, psr)));
}

float PsrHistory::zeroShareFor (int zeroRow) noexcept
{
    return static_cast<float> (zeroRow) * 0.0555555559694767f;
}

juce::Range<float> PsrHistory::bandFor (float psr, float zeroShare, float rowScale) noexcept
{
    // A PSR of 12 at scale 60 is 4 rows of 3 dB, so half is 4/18 and a zero line at 0.5 gives
    // about 0.28 to 0.72. For a negative PSR the start lies past the end, and juce::Range then
    // makes the band empty.
    const float half = psr / (rowScale / 20.0f) / rowsOnScale;
    return { juce::jlimit (0.0f, 1.0f, zeroShare - half), juce::jlimit (0.0f, 1.0f, zeroShare + half) };
}

float PsrHistory::psrAt (int index) const
{
    const auto* entry = paintEntries.at (index);
    return entry != nullptr ? entry->psr : noPsrYet;
}

void PsrHistory::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const auto height = static_cast<float> (getHeight());
    const float rowScale = scale.getValue();

    const auto walk = HistoryTimeAxis::walkFor (timeOffset, visibleRange, width, HistoryTimeAxis::Start::band);

    // An unbound scale (0) has no rows to draw on.
    if (colourValues.isEmpty() || history.getNumEntries() == 0 || ! (rowScale > 0.0f) || ! walk)
        return;

    const float zero = zeroShareFor (zeroPosition.getValue());
    const auto decimation = walk->decimation;
    auto point = walk->point;
    // Start index and step have to match the loop below, because psrAt looks entries up by the
    // same indices.
    paintEntries.copy (history, point.index, decimation.step,
                       HistoryPaintEntries::pointsOfWalk (point.x, decimation.pixelsPerStep, width, true));

    const auto colourStringOf = [this] (float psr)
    {
        const int index = colourIndexFor (psr, colourValues.size());
        return index < 0 ? juce::Colours::transparentBlack.toString() : colourValues.getReference (index).toString();
    };

    auto band = bandFor (psrAt (point.index), zero, rowScale);
    auto colour = colourStringOf (psrAt (point.index));
    upper.clearQuick();
    lower.clearQuick();
    upper.add ({ static_cast<float> (point.x), height * band.getStart() });
    lower.add ({ static_cast<float> (point.x), height * band.getEnd() });

    while (! (point.x > width))
    {
        point.x += decimation.pixelsPerStep;
        point.index += decimation.step;

        const float psr = psrAt (point.index);
        band = bandFor (psr, zero, rowScale);
        const auto newColour = colourStringOf (psr);
        const juce::Point<float> top { static_cast<float> (std::floor (point.x)), height * band.getStart() };
        const juce::Point<float> bottom { top.x, height * band.getEnd() };
        upper.add (top);
        lower.add (bottom);

        // The loop ends only after a point beyond the right edge, and that point also closes the
        // run, so the last polygon is not lost.
        if (newColour != colour || point.x > width)
        {
            polygon.clear();
            polygon.startNewSubPath (upper.getFirst());

            for (int i = 1; i < upper.size(); ++i)
                polygon.lineTo (upper.getReference (i));

            for (int i = lower.size(); --i >= 0;)
                polygon.lineTo (lower.getReference (i));

            polygon.closeSubPath();
            g.setColour (juce::Colour::fromString (colour));
            g.fillPath (polygon);

            upper.clearQuick();
            lower.clearQuick();
            // The next run starts at the point where this one ended, so neighbouring polygons meet
            // without a gap.
            upper.add (top);
            lower.add (bottom);
            colour = newColour;
        }
    }

    const float referenceLevel = reference.getValue();

    // A negative reference hides the lines; the tolerance keeps a zero with a slight rounding
    // error visible.
    if (referenceLevel > -0.01f)
    {
        const float share = referenceLevel / (rowScale / 20.0f) / rowsOnScale;
        g.setColour (colourFromValue (referenceColour));

        for (const float lineShare : { zero - share, zero + share })
        {
            // The half pixel centres the line on one pixel row: on 400 rows at scale 60, a
            // reference of 9 around the middle gives 132.5 and 265.5.
            const float row = std::floor (height * lineShare) - 0.5f;

            if (row > 0.0f && row < height)
                g.drawLine (0.0f, row, static_cast<float> (width), row);
        }
    }
}
