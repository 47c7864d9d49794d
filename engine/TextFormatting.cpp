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

    for (int place = decimals; place >= 0 || digits > 0; --place)
    {
        if (place == 0)
            *--text = '.';

        *--text = static_cast<char> ('0' + (digits % 10));
        digits /= 10;
    }

    if (value < 0.0)
        *--text = '-';

    return juce::String (text);
}
} // namespace TextFormatting
