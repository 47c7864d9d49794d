// Orvelon 6ch: the 5.1 build. The shared code is compiled once for all builds; this file
// gives JUCE's VST2 wrapper this build's identity and hands the processor its channel maximum
// and default layout.

#undef JucePlugin_Name
#define JucePlugin_Name "Orvelon 6ch"
#undef JucePlugin_Desc
#define JucePlugin_Desc "Orvelon 6ch"
#undef JucePlugin_PluginCode
#define JucePlugin_PluginCode 0x52763036 // 'Rv06', also the VST2 unique id

#include <juce_audio_plugin_client/juce_audio_plugin_client_VST2.cpp>

#include "processor/ProcessorFactory.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return createOrvelonProcessor (6, juce::AudioChannelSet::create5point1());
}
