#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Base of every view laid over the history's time axis (graphs, time grid, mouse read-out). It
    holds the visible window only; the history group owns the window and hands each change to all
    its views at once. The views draw unclipped and let the group's clipper cut them, and they let
    mouse clicks through to the group. [message thread] */
class History : public juce::Component
{
public:
    History();

    /** Seconds of measurement time at the left edge (negative before the start) and seconds
        across the width. Repaints. */
    virtual void setTimeRange (float newTimeOffset, float newVisibleRange);

    float getTimeOffset() const noexcept { return timeOffset; }
    float getVisibleRange() const noexcept { return visibleRange; }

protected:
    float timeOffset = 0.0f;
    float visibleRange = 20.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (History)
};

/** A colour setting as its Value holds it (ARGB hexadecimal text). */
juce::Colour colourFromValue (const juce::Value& value);
