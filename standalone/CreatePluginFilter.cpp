// The standalone program's processor: every channel layout, stereo to start with. Compiled into
// the program (and the tests that run its holder), not into the shared library, whose plug-in
// builds define their own.

#include "processor/ProcessorFactory.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return createOrvelonProcessor (0, juce::AudioChannelSet::stereo());
}
