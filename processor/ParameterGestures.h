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
} // namespace ParameterGestures
