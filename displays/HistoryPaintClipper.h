#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The common container of the time graphs: it clips normally, so the graphs inside, which draw
    unclipped, are cut to the graph area, and it hands the window to all of them. [message thread] */
class HistoryPaintClipper : public juce::Component
{
public:
    HistoryPaintClipper();

    /** Every child gets the clipper's full bounds. */
    void resized() override;

    /** Every child that is a History gets the window; any other child is repainted. */
    void setTimeRange (float timeOffset, float visibleRange);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPaintClipper)
};
