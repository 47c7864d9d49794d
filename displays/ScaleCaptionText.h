#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing shared by the scale captions: number rows between two margins and a unit line below. */
namespace ScaleCaptionText
{
/** Draws `texts` (number rows first, then the unit) in a caption of the given size: row i of n
    centred on floor(topMargin + i * usable / (n - 1)) - 0.5, the unit in the box 24 px above the
    bottom edge. Draws nothing when there is no usable height between the margins. */
void paint (juce::Graphics& g, const juce::StringArray& texts, int width, int height, int topMargin, int bottomMargin);
} // namespace ScaleCaptionText
