#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The one way the message thread changes a host parameter. */
namespace ParameterGestures
{
/** Sets the parameter to a plain value inside a change gesture, telling the host. A value the
    parameter already holds (once snapped to its range) sends nothing at all, gesture included:
    hosts may record an empty gesture as an undo step. Returns whether the value changed; a null
    parameter changes nothing. [message thread] */
bool setWithGesture (juce::RangedAudioParameter* parameter, float plainValue);
bool setWithGesture (juce::RangedAudioParameter& parameter, float plainValue);

/** One user interaction with a control (a drag, a typed entry) that may change a parameter many
    times: the host sees all of its changes inside one gesture, begun at the first real change and
    ended by finish(). A change made while no interaction runs gets a gesture of its own, and an
    interaction that changes nothing sends nothing. The destructor ends a gesture still open, so
    none outlives the control's owner. A null parameter makes every call do nothing.
    [message thread] */
class Interaction
{
public:
    explicit Interaction (juce::RangedAudioParameter* parameterToChange) noexcept : parameter (parameterToChange) {}
    ~Interaction() { finish(); }

    /** The interaction begins; the gesture waits for the first change. */
    void start() noexcept { running = true; }

    /** Sets the parameter, inside the interaction's gesture while it runs; returns whether the
        value changed. */
    bool set (float plainValue);

    /** Ends the interaction and its gesture, if one was begun. */
    void finish();

    bool isRunning() const noexcept { return running; }
    bool isGestureOpen() const noexcept { return gestureOpen; }

private:
    juce::RangedAudioParameter* parameter;
    bool running = false;
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE (Interaction)
};
} // namespace ParameterGestures
