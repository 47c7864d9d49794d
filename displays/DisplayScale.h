#pragma once

/** The loudness scale that bars, time graphs and the scale caption share: the minimum at the
    bottom edge, the maximum at the top edge. */
namespace DisplayScale
{
/** Row of a level, counted from the top edge, on a scale of the given height. Levels outside the
    scale land outside the height (nothing is clamped); equal ends put every level but the
    minimum far outside. */
inline double levelToY (double level, double minimum, double maximum, double height) noexcept
{
    const double span = maximum - minimum;
    const double proportion = span != 0.0 ? (level - minimum) / span : (level - minimum) * 1.0e6;
    return height * (1.0 - proportion);
}
} // namespace DisplayScale
