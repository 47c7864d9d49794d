/*
 * Fills a band between two levels on a vertical scale. The range ends are read from their Values
 * in each paint, while the scale ends are cached by updateScale, so a change of the visible range
 * has to refresh the cache before the repaint.
 */
#include "displays/LoudnessRangeBar.h"

#include "displays/DisplayScale.h"

LoudnessRangeBar::LoudnessRangeBar (juce::Value& start, juce::Value& end, juce::Value& minimum, juce::Value& maximum)
{
    rangeStart.referTo (start);
    rangeEnd.referTo (end);
    visibleMinimum.referTo (minimum);
    visibleMaximum.referTo (maximum);

    for (auto* value : { &rangeStart, &rangeEnd, &visibleMinimum, &visibleMaximum, &colour })
        value->addListener (this);

    // The Values were bound before the listeners were added, so no callback has filled the cache
    // yet.
    updateScale();
}

LoudnessRangeBar::~LoudnessRangeBar()
{
    for (auto* value : { &rangeStart, &rangeEnd, &visibleMinimum, &visibleMaximum, &colour })
        value->removeListener (this);
}

void LoudnessRangeBar::setColour (juce::Colour newColour)
{
    colour = newColour.toString();
}

void LoudnessRangeBar::updateScale()
{
    scaleMinimum = visibleMinimum.getValue();
    scaleMaximum = visibleMaximum.getValue();
}

void LoudnessRangeBar::paint (juce::Graphics& g)
{
    const auto height = static_cast<double> (getHeight());
    const auto yEnd = DisplayScale::levelToY (rangeEnd.getValue(), scaleMinimum, scaleMaximum, height);
    const auto yStart = DisplayScale::levelToY (rangeStart.getValue(), scaleMinimum, scaleMaximum, height);

    // Rows grow downwards, so a start below the end has the larger y. Equal or reversed ends draw
    // nothing.
    if (yStart > yEnd)
    {
        g.setColour (DisplayScale::colourFromValue (colour));
        DisplayScale::fillBetweenRows (g, yEnd, yStart, (float) getWidth(), height);
    }
}

void LoudnessRangeBar::valueChanged (juce::Value& changed)
{
    if (changed.refersToSameSourceAs (visibleMinimum) || changed.refersToSameSourceAs (visibleMaximum))
        updateScale();

    repaint();
}
