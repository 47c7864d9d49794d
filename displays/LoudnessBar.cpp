/*
 * Draws a one-colour level bar that is driven entirely by juce::Values. A change of level, colour
 * or range arrives in valueChanged, which refreshes the cached scale when a range end moved and
 * then repaints; paint turns levels into rows through rowOf.
 */
#include "displays/LoudnessBar.h"

#include "displays/DisplayScale.h"

LoudnessBar::LoudnessBar (juce::Value& loudnessToShow, juce::Value& minimum, juce::Value& maximum)
{
    loudness.referTo (loudnessToShow);
    rangeMinimum.referTo (minimum);
    rangeMaximum.referTo (maximum);

    for (auto* value : { &loudness, &rangeMinimum, &rangeMaximum, &colour, &showMaximum, &maximumLoudness })
        value->addListener (this);

    // Listeners hear only of later changes, so the initial range is read here.
    updateScale();
}

LoudnessBar::~LoudnessBar()
{
    for (auto* value : { &loudness, &rangeMinimum, &rangeMaximum, &colour, &showMaximum, &maximumLoudness })
        value->removeListener (this);
}

void LoudnessBar::setColour (juce::Colour newColour)
{
    colour = newColour.toString();
}

void LoudnessBar::updateScale()
{
    scaleMinimum = rangeMinimum.getValue();
    scaleMaximum = rangeMaximum.getValue();
}

double LoudnessBar::rowOf (double level) const
{
    return DisplayScale::levelToY (level, scaleMinimum, scaleMaximum, getHeight());
}

void LoudnessBar::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<double> (getHeight());

    g.setColour (DisplayScale::colourFromValue (colour));

    if (static_cast<bool> (showMaximum.getValue()))
    {
        // The line covers one pixel on each side of the row and shares the bar's colour, so it
        // disappears inside a bar that reaches higher.
        const auto y = rowOf (maximumLoudness.getValue());
        DisplayScale::fillBetweenRows (g, y - 1.0, y + 1.0, width, height);
    }

    // A level at or below the minimum maps to the bottom edge or below it and fills nothing.
    DisplayScale::fillBetweenRows (g, rowOf (loudness.getValue()), height, width, height);
}

void LoudnessBar::valueChanged (juce::Value& changed)
{
    // The Value passed in need not be the member object itself, so sources are compared.
    if (changed.refersToSameSourceAs (rangeMinimum) || changed.refersToSameSourceAs (rangeMaximum))
        updateScale();

    repaint();
}
