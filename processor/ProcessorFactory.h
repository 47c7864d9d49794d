#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{
class AudioProcessor;
}

/** A new TessaroAudioProcessor for one build: the largest channel count its layouts may have (0 for
    any layout) and the layout both buses start with. The caller owns it.

    The plug-in builds' createPluginFilter call this, so that their source files, which include
    JUCE's VST2 wrapper together with the X11 headers it pulls in, need none of our headers. */
juce::AudioProcessor* createOrvelonProcessor (int maximumChannels, const juce::AudioChannelSet& defaultLayout);
