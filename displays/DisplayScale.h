#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

/** Small pure helpers shared by the meter displays. */
namespace DisplayScale
{
/** Pixel row (from the top edge, fractional) of `level` on a vertical scale whose top edge (row 0)
    is `maximum` and whose bottom edge (row `height`) is `minimum`:
    height * (1 - (level - minimum) / (maximum - minimum)). Levels outside the range give rows
    outside 0 .. height. An empty range (equal ends) or a non-finite input gives `height`, the
    bottom edge, so that nothing is drawn above it and no caller divides by zero. */
inline double levelToY (double level, double minimum, double maximum, double height) noexcept
{
    const auto span = maximum - minimum;

    if (span == 0.0 || ! std::isfinite (span) || ! std::isfinite (level) || ! std::isfinite (minimum))
        return height;

    return height * (1.0 - (level - minimum) / span);
}

/** Fills the full-width band between two rows (top < bottom, fractional, from the top edge) of
    a component `height` pixels high. Rows beyond the component are brought back to just outside
    its edges, so a level far off the scale draws the same as one at the edge and no coordinate
    handed to the rasteriser overflows; an empty or non-finite band draws nothing. */
inline void fillBetweenRows (juce::Graphics& g, double top, double bottom, float width, double height)
{
    top = juce::jmax (top, -1.0);
    bottom = juce::jmin (bottom, height + 1.0);

    if (bottom > top) // false for NaN as well
        g.fillRect (juce::Rectangle<float> (0.0f, (float) top, width, (float) (bottom - top)));
}

/** The colour an ARGB text held in a Value stands for ("ff770035"); an empty or unreadable text
    gives what juce::Colour::fromString makes of it (an empty text is transparent black). */
inline juce::Colour colourFromValue (const juce::Value& value)
{
    return juce::Colour::fromString (value.toString());
}
} // namespace DisplayScale
