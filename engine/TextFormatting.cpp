/*
 * Builds number texts digit by digit from a rounded, scaled integer; the trimmed form takes that
 * finished text and only cuts zeros off its end.
 */
#include "engine/TextFormatting.h"

#include <cmath>

namespace TextFormatting
{
juce::String formatDecimal (double value, int decimals)
{
    if (std::isnan (value))
        return "nan";

    if (std::isinf (value))
        return value < 0.0 ? "-inf" : "inf";

    decimals = juce::jlimit (1, 6, decimals);

    if (! (value > -1.0e20 && value < 1.0e20))
        return juce::String (value, decimals);

    char buffer[48];
    char* const end = buffer + sizeof (buffer);
    char* text = end;
    *--text = 0;

    auto digits = static_cast<juce::int64> (std::pow (10.0, decimals) * std::abs (value) + 0.5);
    // A value that rounds to zero reads 0.0, never -0.0: a PLR of -0.02 is no negative number.
    const bool negative = value < 0.0 && digits > 0;

    // Digits come out last first, and running down to place 0 pads small values: 0.05 with two
    // decimals gives 5, 0, the point, then 0.
    for (int place = decimals; place >= 0 || digits > 0; --place)
    {
        if (place == 0)
            *--text = '.';

        *--text = static_cast<char> ('0' + (digits % 10));
        digits /= 10;
    }

    if (negative)
        *--text = '-';

    return juce::String (text);
}

juce::String formatDecimalTrimmed (double value, int decimals)
{
    auto text = formatDecimal (value, decimals);
    const int point = text.indexOfChar ('.');

    // "inf" and "nan" have no point, and trimming an exponent such as e20 would change the value.
    if (point < 0 || text.containsChar ('e'))
        return text;

    int end = text.length();

    // Stopping at point + 2 keeps one decimal: "-23.00" becomes "-23.0".
    while (end > point + 2 && text[end - 1] == '0')
        --end;

    return text.substring (0, end);
}
} // namespace TextFormatting
