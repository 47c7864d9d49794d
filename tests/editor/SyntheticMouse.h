#pragma once

#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse events made up by the tests, delivered straight to a component's handlers. */
namespace SyntheticMouse
{
/** An event at `position` of a press that began at `downPosition`, both in c's coordinates. */
inline juce::MouseEvent event (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                               juce::Time time = juce::Time (1000), int clicks = 1)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time,
                             downPosition, time, clicks, position != downPosition);
}

inline juce::MouseWheelDetails wheel (float deltaX, float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

/** Delivers the asynchronous Value and slider notifications posted so far. */
inline void flush()
{
    MessageLoop::flush();
}
} // namespace SyntheticMouse
