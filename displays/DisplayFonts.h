#pragma once

#include <juce_graphics/juce_graphics.h>

/** The typeface of every number and caption of the meter displays. DejaVu Sans is named
    explicitly because it has the infinity sign of the "-∞" texts; the framework's default sans
    typeface on Linux may be one without it. */
namespace DisplayFonts
{
inline constexpr const char* typefaceName = "DejaVu Sans";

/** A plain DejaVu Sans font of the given height in pixels. */
inline juce::Font plain (float height)
{
    return juce::Font (typefaceName, height, juce::Font::plain);
}
} // namespace DisplayFonts
