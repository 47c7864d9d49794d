#pragma once

#include <juce_graphics/juce_graphics.h>

/** The two icons of the adjustment section's buttons, in a 512 x 512 box, and how a button
    draws one: fitted into 90 % of its bounds, keeping proportions, centred. */
namespace AdjustmentIcons
{
/** A vertical bar with round ends over a ring that is open at the top. Non-zero winding. */
juce::Path powerIcon();

/** A curved arrow whose head points left; the redo button mirrors it. Non-zero winding. */
juce::Path undoArrow();

/** The path scaled into 90 % of (width x height), keeping its proportions, and moved to the
    middle of that area. */
juce::Path fittedAndCentred (juce::Path path, float width, float height);
} // namespace AdjustmentIcons
