/*
 * Turns the bound range into ten numbers and a unit, and turns drags back into a range. mouseDown
 * keeps the range at the press, and mouseDrag works from that range and the total travel, so
 * rounding doesn't build up over a drag. Writing the range Values notifies this component as their
 * listener, which repaints it. Painting and getTextAreas start from the same texts and margins.
 */
#include "displays/BackgroundGridCaption.h"

#include "displays/DisplayScale.h"
#include "displays/ScaleCaption.h"
#include "engine/TextFormatting.h"

#include <cmath>

namespace
{
constexpr int highestLevel = 200;
constexpr int lowestLevel = -200;
constexpr double pixelsPerLuOfStretch = 12.0;
} // namespace

BackgroundGridCaption::BackgroundGridCaption (int top, int bottom, juce::Value& minimum, juce::Value& maximum,
                                              juce::Value& offset)
    : topMargin (top), bottomMargin (bottom)
{
    setPaintingIsUnclipped (true);
    rangeMinimum.referTo (minimum);
    rangeMaximum.referTo (maximum);
    relativeScaleOffset.referTo (offset);

    for (auto* value : { &rangeMinimum, &rangeMaximum, &relativeScaleOffset, &colour })
        value->addListener (this);
}

BackgroundGridCaption::~BackgroundGridCaption()
{
    for (auto* value : { &rangeMinimum, &rangeMaximum, &relativeScaleOffset, &colour })
        value->removeListener (this);
}

// For a start of -41 .. -14 over 270 usable pixels, 1 LU is 10 px high. A drag of dx 24, dy 20
// gives a shift and a stretch of 2 each: the maximum becomes -12 and the minimum -41 + 2 + 2 =
// -37.
std::optional<BackgroundGridCaption::Range> BackgroundGridCaption::draggedRange (Range start, double usableHeight,
                                                                                 int dx, int dy)
{
    // Written as a negation so that NaN is refused along with zero and negative heights, before
    // the height is used as a divisor.
    if (! (usableHeight > 0.0))
        return std::nullopt;

    const auto span = start.maximum - start.minimum;
    // A range without span has no LU height: vertical travel then changes nothing.
    const auto shift = span == 0 ? 0 : ScaleCaption::truncatedSteps (dy / (usableHeight / span));
    const auto stretch = ScaleCaption::truncatedSteps (dx / pixelsPerLuOfStretch);

    Range range;

    // At either limit the end that hits it is pinned and the other follows from the span, so the
    // scale stops there without being squashed: 180 .. 198 shifted by 5 becomes 182 .. 200, and
    // -198 .. -180 shifted by -5 becomes -200 .. -182. Elsewhere the minimum stops 1 LU below the
    // maximum, however far the stretch goes.
    if (start.maximum + shift >= highestLevel)
        range = { juce::jmin (juce::jmax (highestLevel - (span - stretch), lowestLevel), highestLevel - 1),
                  highestLevel };
    else if (start.minimum + shift + stretch < lowestLevel + 1)
        range = { lowestLevel, juce::jmax (span - stretch + lowestLevel, lowestLevel + 1) };
    else
        range = { juce::jmin (start.minimum + shift + stretch, start.maximum + shift - 1), start.maximum + shift };

    // The rules above can still leave the limits when a drag widens the range at the bottom or
    // moves it far down while narrowing it; the scale stays within -200 .. 200 and 1 LU wide.
    range.maximum = juce::jlimit (lowestLevel + 1, highestLevel, range.maximum);
    // The maximum has to be limited first: it is then at least -199, so the upper bound used here
    // can't fall below -200.
    range.minimum = juce::jlimit (lowestLevel, range.maximum - 1, range.minimum);
    return range;
}

// The range -41 .. -14 with an offset of -23 starts at -14 + 23 = 9 and goes down in steps of 27 /
// 9 = 3 to -18.
juce::StringArray BackgroundGridCaption::captionTexts (double minimum, double maximum, int offset)
{
    juce::StringArray texts;
    auto v = maximum - offset;
    const auto step = (maximum - minimum) / (numberOfRows - 1);

    for (int i = 0; i < numberOfRows; ++i)
    {
        // The tolerance hides the error that repeated subtraction leaves, so 2.9999 reads 3, and a
        // value just below zero reads 0 without a sign. The bound of 1.0e9 keeps the cast within
        // the range of int.
        const auto whole = std::round (v);
        texts.add (std::abs (v - whole) < 0.05 && std::abs (whole) < 1.0e9 ? juce::String (static_cast<int> (whole))
                                                                           : TextFormatting::formatDecimal (v, 1));
        v -= step;
    }

    texts.add (offset != 0 ? "LU" : "LUFS");
    return texts;
}

std::vector<juce::Rectangle<int>> BackgroundGridCaption::getTextAreas() const
{
    return ScaleCaption::textAreas (captionTexts (rangeMinimum.getValue(), rangeMaximum.getValue(),
                                                  static_cast<int> (relativeScaleOffset.getValue())),
                                    getWidth(), getHeight(), topMargin, bottomMargin);
}

void BackgroundGridCaption::paint (juce::Graphics& g)
{
    g.setColour (DisplayScale::colourFromValue (colour));
    ScaleCaption::paint (g,
                         captionTexts (rangeMinimum.getValue(), rangeMaximum.getValue(),
                                       static_cast<int> (relativeScaleOffset.getValue())),
                         getWidth(), getHeight(), topMargin, bottomMargin);
}

void BackgroundGridCaption::mouseDown (const juce::MouseEvent&)
{
    dragStart = { static_cast<int> (rangeMinimum.getValue()), static_cast<int> (rangeMaximum.getValue()) };
}

void BackgroundGridCaption::mouseDrag (const juce::MouseEvent& e)
{
    if (const auto range =
            draggedRange (dragStart, usableHeight(), e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY()))
    {
        // The maximum first: the owner's controls keep the maximum above the minimum.
        rangeMaximum = range->maximum;
        rangeMinimum = range->minimum;
    }
}

void BackgroundGridCaption::valueChanged (juce::Value&)
{
    repaint();
}
