/*
 * Stores the time window for a view and repaints it; clicks pass through and drawing is not
 * clipped to its bounds.
 */
#include "displays/History.h"

History::History()
{
    setInterceptsMouseClicks (false, false);
    setPaintingIsUnclipped (true);
}

void History::setTimeRange (float newTimeOffset, float newVisibleRange)
{
    timeOffset = newTimeOffset;
    visibleRange = newVisibleRange;
    repaint();
}

juce::Colour colourFromValue (const juce::Value& value)
{
    return juce::Colour::fromString (value.toString());
}
