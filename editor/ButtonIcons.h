#pragma once

#include <juce_graphics/juce_graphics.h>

/** The icons of the adjustment section's buttons, in a 512 x 512 box, and how the icon buttons
    draw them: fitted into 90 % of their bounds, keeping proportions, centred, in a colour that
    fades while disabled and brightens under the mouse. */
namespace ButtonIcons
{
/** A vertical bar with round ends over a ring that is open at the top. Non-zero winding. */
juce::Path powerIcon();

/** A curved arrow whose head points left; the redo button mirrors it. Non-zero winding. */
juce::Path undoArrow();

/** The path scaled into 90 % of (width x height), keeping its proportions, and moved to the
    middle of that area. */
juce::Path fittedAndCentred (juce::Path path, float width, float height);

/** Half opaque while disabled, else brighter (1.2) under the mouse. */
juce::Colour iconColour (juce::Colour colour, bool enabled, bool mouseOver);
} // namespace ButtonIcons
