/*
 * Draws one reading as coloured zones stacked outwards from a zero line, mirrored above and below
 * it. paint works from the middle outwards and stops at the first zone the reading does not go
 * beyond, so the thresholds have to rise from low through middle to high. Nothing is cached: a
 * change to a bound Value leads to a repaint, which reads the Values afresh.
 */
#include "displays/PlrBar.h"

#include "displays/DisplayScale.h"

#include <cmath>

namespace
{
/** The float nearest to 1/18: one step of the PSR/PLR scale as a share of the height. */
constexpr float stepShare = 0.0555555559694767f;

constexpr float largestShownPlr = 9900.0f;
constexpr float largestDrawnPlr = 299.0f;

float toFloat (const juce::Value& value)
{
    return static_cast<float> (static_cast<double> (value.getValue()));
}
} // namespace

PlrBar::PlrBar()
{
    for (auto* value :
         { &plr, &high, &middle, &low, &highColour, &midHighColour, &midLowColour, &lowColour, &zeroPosition, &scale })
        value->addListener (this);
}

PlrBar::~PlrBar()
{
    for (auto* value :
         { &plr, &high, &middle, &low, &highColour, &midHighColour, &midLowColour, &lowColour, &zeroPosition, &scale })
        value->removeListener (this);
}

void PlrBar::paint (juce::Graphics& g)
{
    auto p = toFloat (plr);

    // Written as a negated range test so that NaN, which fails both comparisons, is turned away
    // too.
    if (! (p >= 0.0f && p <= largestShownPlr))
        return;

    p = juce::jmin (p, largestDrawnPlr);

    const auto scaleValue = toFloat (scale);

    if (! (scaleValue > 0.0f))
        return;

    const auto h = static_cast<float> (getHeight());
    const auto w = static_cast<float> (getWidth());
    const auto zero = static_cast<float> (static_cast<int> (zeroPosition.getValue())) * stepShare;
    // Share of the height per dB: a scale of 60 means 3 dB per step and 54 dB over the 18 steps,
    // so k is 1/54.
    const auto k = 1.0f / (scaleValue * 18.0f / 20.0f);
    const auto band = [&g, w, h] (float y, float height)
    { DisplayScale::fillBetweenRows (g, y, static_cast<double> (y) + height, w, h); };

    const auto halfP = p * k;
    const auto top = h * (zero - halfP);
    const auto barHeight = h * (2.0f * halfP);

    if (top > h || top + barHeight < 0.0f)
        return;

    // The low zone, centred on the zero line.
    const auto halfL = toFloat (low) * k;
    // On 500 rows with the initial settings and a PLR of 14, lowTop is floor (175.93) = 175 and
    // lowHeight is floor (148.15) = 148, so the low zone ends at row 323.
    const auto lowTop = std::floor (h * (zero - halfL));
    const auto lowHeight = std::floor (h * (2.0f * halfL));
    g.setColour (DisplayScale::colourFromValue (lowColour));
    band (juce::jmax (lowTop, top), juce::jmin (barHeight, lowHeight, h - top));

    if (halfL > halfP)
        return;

    // Further zones in pairs, one above and one below; the lower half repeats the upper half's
    // whole-pixel heights so that the band stays symmetric.
    const auto lowBottom = lowTop + lowHeight;

    const auto halfM = toFloat (middle) * k;
    auto midTop = std::floor (h * (zero - halfM));
    auto seg1 = lowTop - midTop;

    if (halfM > halfP)
    {
        midTop = top;
        seg1 = lowTop - top;
    }

    g.setColour (DisplayScale::colourFromValue (midLowColour));
    // lowTop is rounded down and can lie above top when the PLR barely passes the low threshold;
    // the negative height then counts as 0.
    band (midTop, juce::jmax (seg1, 0.0f));
    band (lowBottom, juce::jmax (seg1, 0.0f));

    if (halfM > halfP)
        return;

    const auto halfH = toFloat (high) * k;
    auto highTop = std::floor (h * (zero - halfH));
    auto seg2 = std::floor (midTop) - highTop;

    if (halfH > halfP)
    {
        highTop = top;
        // With the numbers above, midTop is 138 and top 120.37, so seg2 is 17.63: rows 120.37 to
        // 138 above, 360 to 377.63 below.
        seg2 = std::floor (midTop) - top;
    }

    g.setColour (DisplayScale::colourFromValue (midHighColour));
    band (highTop, juce::jmax (seg2, 0.0f));
    band (lowBottom + seg1, juce::jmax (seg2, 0.0f));

    if (halfH > halfP)
        return;

    const auto seg3 = std::floor (highTop) - top;
    g.setColour (DisplayScale::colourFromValue (highColour));
    band (top, juce::jmax (seg3, 0.0f));
    band (lowBottom + seg1 + seg2, juce::jmax (seg3, 0.0f));
}

void PlrBar::valueChanged (juce::Value&)
{
    repaint();
}
