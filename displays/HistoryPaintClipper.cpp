/*
 * Hands its size and the time window down to the children present at that moment, so a child added
 * later gets neither until the next call.
 */
#include "displays/HistoryPaintClipper.h"

#include "displays/History.h"

HistoryPaintClipper::HistoryPaintClipper()
{
    setInterceptsMouseClicks (false, false);
}

void HistoryPaintClipper::resized()
{
    for (auto* child : getChildren())
        child->setBounds (getLocalBounds());
}

void HistoryPaintClipper::setTimeRange (float timeOffset, float visibleRange)
{
    for (auto* child : getChildren())
    {
        if (auto* view = dynamic_cast<History*> (child))
            view->setTimeRange (timeOffset, visibleRange);
        else
            child->repaint();
    }
}
