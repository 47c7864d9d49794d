/*
 * Turns measurements and thresholds into the zones, colour indices, blink state and text that the
 * editor shows. The functions depend only on their arguments and keep no state between calls.
 */
#include "editor/GuiContainerRefreshRules.h"

#include "engine/TextFormatting.h"

#include <cmath>

namespace GuiContainerRefreshRules
{
PlrZone plrZone (double plr, double high, double middle, double low) noexcept
{
    if (plr > high)
        return PlrZone::high;
    if (plr > middle)
        return PlrZone::midHigh;
    if (plr > low)
        return PlrZone::midLow;
    return PlrZone::low;
}

int psrColourIndex (double psr, int numberOfColours) noexcept
{
    if (numberOfColours <= 0)
        return -1;

    if (std::isnan (psr) || psr < 0.0)
        return 0;

    // Each whole unit has its own colour and the last one takes everything above: of 10 colours,
    // 3.7 picks index 3 and 12.0 picks 9. Comparing before the cast keeps huge values out of the
    // int.
    const double last = static_cast<double> (numberOfColours - 1);
    return psr >= last ? numberOfColours - 1 : static_cast<int> (psr);
}

float loudnessRangeNumberAlpha (float elapsedSeconds, bool pauseParameterExists, bool paused) noexcept
{
    constexpr float stableAfterSeconds = 60.0f;
    constexpr float blinkPeriodSeconds = 1.8f;
    constexpr float blinkOnSeconds = 1.2f;

    if (elapsedSeconds >= stableAfterSeconds || ! pauseParameterExists)
        return 1.0f;

    // Shown for 1.2 s, hidden for 0.6 s: 10.0 s leaves 1.0 and shows, 3.2 s leaves 1.4 and hides.
    // Pausing holds the number visible.
    return (std::fmod (elapsedSeconds, blinkPeriodSeconds) < blinkOnSeconds || paused) ? 1.0f : 0.0f;
}

juce::String truePeakValueText (double maximumTruePeak)
{
    if (maximumTruePeak < -300.0)
        return juce::String ("-") + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")) + " dB";

    return TextFormatting::formatDecimal (maximumTruePeak, 2) + " dB";
}
} // namespace GuiContainerRefreshRules
