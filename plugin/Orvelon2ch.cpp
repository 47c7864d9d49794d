// Orvelon 2ch: the stereo build. Its identity (name, id Rv02, vendor, version) comes from the
// juce_add_plugin target whose own VST2 wrapper this file completes.

#include "processor/ProcessorFactory.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return createOrvelonProcessor (2, juce::AudioChannelSet::stereo());
}
