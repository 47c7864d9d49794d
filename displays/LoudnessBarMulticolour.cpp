/*
 * Draws a level bar whose colour changes at the lower tolerance, the target and the upper
 * tolerance, with a number showing how far the level exceeds the target. updateScale turns the
 * three boundaries into cached pixel rows, which paint compares with the level's row. The rows
 * depend on range, target, tolerances and height, so both valueChanged and resized must renew
 * them.
 */
#include "displays/LoudnessBarMulticolour.h"

#include "displays/DisplayScale.h"

#include <cmath>

namespace
{
/** With a range whose whole-LU ends are equal the bar becomes a switch: every level above the
    minimum fills it, every level below leaves it empty. */
constexpr double emptyRangeScale = 1.0e6;
} // namespace

LoudnessBarMulticolour::LoudnessBarMulticolour (juce::Value& loudnessToShow, juce::Value& minimum, juce::Value& maximum)
{
    loudness.referTo (loudnessToShow);
    rangeMinimum.referTo (minimum);
    rangeMaximum.referTo (maximum);

    for (auto* value :
         { &loudness, &rangeMinimum, &rangeMaximum, &target, &upperTolerance, &lowerTolerance, &overColour,
           &upperToleranceColour, &lowerToleranceColour, &lowColour, &showMaximum, &maximumLoudness })
        value->addListener (this);

    // The number display shares this Value, so valueChanged only has to write overAmount to change
    // the text.
    overAmountNumeric.getValueObject().referTo (overAmount);
    overAmountNumeric.setShowPlusSign (true);
    overAmountNumeric.setCaption ("LU", true);
    addAndMakeVisible (overAmountNumeric);

    updateScale();
}

LoudnessBarMulticolour::~LoudnessBarMulticolour()
{
    for (auto* value :
         { &loudness, &rangeMinimum, &rangeMaximum, &target, &upperTolerance, &lowerTolerance, &overColour,
           &upperToleranceColour, &lowerToleranceColour, &lowColour, &showMaximum, &maximumLoudness })
        value->removeListener (this);
}

juce::String LoudnessBarMulticolour::getOverAmountText() const
{
    return overAmountNumeric.getNumber().getPaintedText();
}

double LoudnessBarMulticolour::rowOf (double level) const
{
    const auto height = static_cast<double> (getHeight());

    if (! emptyRange)
        return DisplayScale::levelToY (level, scaleMinimum, scaleMaximum, height);

    // With a height of 200 and a minimum of -23, a level of -22.99 gives row -1999800, far above
    // the top, so the bar is full; -23 itself gives row 200, the bottom edge.
    return height * (1.0 - (level - scaleMinimum) * emptyRangeScale);
}

void LoudnessBarMulticolour::updateScale()
{
    scaleMinimum = rangeMinimum.getValue();
    scaleMaximum = rangeMaximum.getValue();
    // Truncation drops the fraction towards zero: a range from -23.9 to -23.1 counts as empty,
    // since both ends become -23.
    emptyRange = std::trunc (scaleMinimum) == std::trunc (scaleMaximum);

    const double t = target.getValue();
    // Tolerances are offsets from the target: target -23 with a lower tolerance of -1 puts that
    // limit at -24. Rounding down places the colour changes on whole pixels.
    upperLimitRow = std::floor (rowOf (static_cast<double> (upperTolerance.getValue()) + t));
    targetRow = std::floor (rowOf (t));
    lowerLimitRow = std::floor (rowOf (static_cast<double> (lowerTolerance.getValue()) + t));
}

void LoudnessBarMulticolour::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<double> (getHeight());
    const auto fill = [&g, width, height] (double top, double bottom)
    { DisplayScale::fillBetweenRows (g, top, bottom, width, height); };

    if (static_cast<bool> (showMaximum.getValue()))
    {
        const double m = maximumLoudness.getValue();
        const double t = target.getValue();
        // The zone is chosen by level, not by row, and a maximum exactly on a boundary takes the
        // colour above it: at the target it gets upperToleranceColour. The bar is painted
        // afterwards and covers the line where they overlap.
        const auto& zoneColour = m < t + static_cast<double> (lowerTolerance.getValue())   ? lowColour
                                 : m < t                                                   ? lowerToleranceColour
                                 : m < t + static_cast<double> (upperTolerance.getValue()) ? upperToleranceColour
                                                                                           : overColour;
        const auto y = rowOf (m);
        g.setColour (DisplayScale::colourFromValue (zoneColour));
        fill (y - 1.0, y + 1.0);
    }

    // Zones bottom up; a zone above a boundary is painted only when the level's row lies strictly
    // above the boundary's row, so a level on a boundary stays in the zone below.
    const auto y = rowOf (loudness.getValue());

    if (y > height)
        return;

    g.setColour (DisplayScale::colourFromValue (lowColour));
    // Rows grow downwards, so max cuts a zone off at the level. With height 100, boundaries at
    // rows 60, 50 and 40 and the level at row 45, the fills are 60 to 100, 50 to 60 and 45 to 50;
    // the last test then returns before overColour.
    const auto a = std::max (lowerLimitRow, y);

    if (height > a)
        fill (a, height);

    if (! (lowerLimitRow > y))
        return;

    g.setColour (DisplayScale::colourFromValue (lowerToleranceColour));
    const auto b = std::max (targetRow, y);

    if (a > b)
        fill (b, a);

    if (! (targetRow > y))
        return;

    g.setColour (DisplayScale::colourFromValue (upperToleranceColour));
    const auto c = std::max (upperLimitRow, y);

    if (b > c)
        fill (c, b);

    if (! (upperLimitRow > y))
        return;

    g.setColour (DisplayScale::colourFromValue (overColour));

    if (c > y)
        fill (y, c);
}

void LoudnessBarMulticolour::resized()
{
    const auto numericHeight = (2 * getWidth()) / 3;
    // The number is two thirds as high as the bar is wide, with a fifth of its height left below
    // it. For 60 by 200 pixels it is 40 high, from row 152 to 192.
    overAmountNumeric.setBounds (0, static_cast<int> (getHeight() - 1.2 * numericHeight), getWidth(), numericHeight);
    updateScale();
}

void LoudnessBarMulticolour::valueChanged (juce::Value& changed)
{
    for (auto* scaleValue : { &rangeMinimum, &rangeMaximum, &target, &upperTolerance, &lowerTolerance })
    {
        if (changed.refersToSameSourceAs (*scaleValue))
        {
            updateScale();
            // One call renews the whole scale, so further matches need no second one.
            break;
        }
    }

    const auto level = static_cast<float> (static_cast<double> (loudness.getValue()));
    const auto targetLevel = static_cast<float> (static_cast<double> (target.getValue()));

    // This runs for a change of any watched Value, so moving the target updates the number too. It
    // appears only beyond 0.1 LU: for target -23, a level of -22.95 hides it and -22.5 shows an
    // excess of 0.5.
    if (level > targetLevel + 0.1f)
    {
        overAmountNumeric.setVisible (true);
        overAmount = static_cast<double> (level - targetLevel);
    }
    else
    {
        overAmountNumeric.setVisible (false);
    }

    repaint();
}
