/*
 * Checks how numbers become text with a given count of decimals, and in a second form that drops
 * trailing zeros but keeps one decimal, so -23.00 becomes -23.0.
 */
#include "engine/TextFormatting.h"

#include <gtest/gtest.h>

#include <limits>

TEST (TextFormatting, RoundsHalvesAwayFromZeroAndWritesNoMinusBeforeZero)
{
    // The sign depends on the rounded value: -0.04 at one decimal becomes 0.0, while -0.06 becomes
    // -0.1. 2.25 is exact in binary, so it is a true half and shows the rounding direction.
    const struct
    {
        double value;
        int decimals;
        const char* text;
        const char* trimmed;
    } cases[] = {
        { -0.04, 1, "0.0", "0.0" },
        { -0.0, 1, "0.0", "0.0" },
        { -0.06, 1, "-0.1", "-0.1" },
        { -0.004, 2, "0.00", "0.0" },
        { -0.006, 2, "-0.01", "-0.01" },
        { -0.0000004, 6, "0.000000", "0.0" },
        { 0.04, 1, "0.0", "0.0" },
        { 2.25, 1, "2.3", "2.3" },
        { -2.25, 1, "-2.3", "-2.3" },
        { -23.0, 2, "-23.00", "-23.0" },
        { -23.456, 2, "-23.46", "-23.46" },
        { 1234.5, 1, "1234.5", "1234.5" },
        { -0.04, 0, "0.0", "0.0" }, // decimals below 1 take 1
        { std::numeric_limits<double>::quiet_NaN(), 1, "nan", "nan" },
        { -std::numeric_limits<double>::infinity(), 1, "-inf", "-inf" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value, 8) + " with " + juce::String (c.decimals) + " decimals");
        EXPECT_EQ (TextFormatting::formatDecimal (c.value, c.decimals), juce::String (c.text));
        EXPECT_EQ (TextFormatting::formatDecimalTrimmed (c.value, c.decimals), juce::String (c.trimmed));
    }
}
