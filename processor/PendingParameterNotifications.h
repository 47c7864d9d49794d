#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** Host parameter changes made on the audio thread, told to the host later from the message thread.

    JUCE's notification path (the parameter's and the processor's listener lists, and behind them
    the plug-in wrapper's call into the host) takes locks, which the audio thread must not. So the
    audio thread only changes the parameter's value, which takes effect at once because the
    parameter keeps it in an atomic, and marks the parameter. The message thread then sends the
    current value of every marked parameter to the host, inside a change gesture.
*/
class PendingParameterNotifications
{
public:
    /** Parameters with an index at or above this are not deferred (the processor has 17). */
    static constexpr int capacity = 32;

    /** Gives the parameter a new value (0 to 1) without notifying anybody, and marks it when the
        value changed. [audio thread; lock-free, no allocation] */
    void setValue (juce::AudioProcessorParameter& parameter, float normalisedValue) noexcept;

    /** True while a change waits to be told to the host. [any thread] */
    bool isPending (int parameterIndex) const noexcept;

    /** Tells the host the current value of each marked parameter, each inside a change gesture,
        and clears the marks. [message thread] */
    void notifyHost (const juce::Array<juce::AudioProcessorParameter*>& parameters);

private:
    std::array<std::atomic<bool>, capacity> pending {};
};
