#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the two scale captions share: number rows between two margins with a unit line below,
    and the whole steps of a drag. */
namespace ScaleCaption
{
/** Draws `texts` (number rows first, then the unit) in a caption of the given size: row i of n
    centred on floor(topMargin + i * usable / (n - 1)) - 0.5, the unit in the box 24 px above the
    bottom edge. Draws nothing when there is no usable height between the margins. */
void paint (juce::Graphics& g, const juce::StringArray& texts, int width, int height, int topMargin, int bottomMargin);

/** Whole steps of a drag, truncated towards zero and limited so that sums of a few stay in int. */
inline int truncatedSteps (double steps)
{
    return static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, steps));
}
} // namespace ScaleCaption
