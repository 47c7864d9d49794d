#pragma once

#include <juce_core/juce_core.h>

/** Number texts as the meter shows and stores them.

    The texts are fixed-point with exactly the given number of decimals: the magnitude is rounded
    as int (|value| x 10^decimals + 0.5) and a "-" is put before every negative value that does
    not round to zero, so -0.04 with one decimal reads "0.0", -0.06 reads "-0.1" and 2.25 reads
    "2.3". JUCE 7's juce::String (double, int) rounds halves to even and is therefore not used for
    these texts.
*/
namespace TextFormatting
{
/** value with `decimals` decimal places (1 to 6; other counts are clamped into that range).
    Non-finite values read "inf", "-inf" or "nan"; magnitudes of 1e20 and more use JUCE's own form. */
juce::String formatDecimal (double value, int decimals);

/** As formatDecimal, with trailing zeros dropped down to one decimal: -23.0, -23.4, -23.45, and
    "0.0" for a negative value that rounds to zero. The form of the table's and the report's
    numbers. */
juce::String formatDecimalTrimmed (double value, int decimals);
} // namespace TextFormatting
