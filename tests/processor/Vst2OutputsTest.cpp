#include "Vst2TestHost.h"
#include "support/TestSignals.h"

namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffectx.h>
}

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#if ! defined(ORVELON_PLUGIN_2CH) || ! defined(ORVELON_PLUGIN_6CH)
#error "The plug-in paths must be defined"
#endif

// The measurements reach a host as automation of the output parameters, sent by the plug-in's
// own timer on the message thread that JUCE's VST2 wrapper runs. These tests drive a built
// plug-in as a host does: switch the outputs on with a state chunk, stream an EBU test signal,
// and read the parameters back.

using namespace Vst2;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Host indices of two output parameters and their plain ranges.
constexpr int integratedIndex = 8;
constexpr float integratedMinimum = -120.0f, integratedMaximum = 0.0f;
constexpr int loudnessRangeIndex = 9;
constexpr float loudnessRangeMinimum = 0.0f, loudnessRangeMaximum = 60.0f;

// The timer ticks every 50 ms; a loaded machine may delay it, so waits poll up to this deadline.
constexpr auto deadline = std::chrono::seconds (5);

/** A state chunk as JUCE's wrapper expects it, with a single setting. */
juce::MemoryBlock chunkSendingMeasurements (bool send)
{
    juce::XmlElement state ("OrvelonState");
    state.setAttribute ("sendMeasurementsAsAutomationData", send ? 1 : 0);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);
    return chunk;
}

void setChunk (Vst2TestHost& host, const juce::MemoryBlock& chunk)
{
    host.dispatch (effSetChunk, 0, static_cast<std::intptr_t> (chunk.getSize()), const_cast<void*> (chunk.getData()));
}

/** Polls `condition` until it holds or the deadline passes; returns its last result. */
bool waitFor (const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + deadline;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return true;
}

bool receivedCall (const Vst2TestHost& host, size_t since, int opcode, int index)
{
    const auto calls = host.getCallsSince (since);
    return std::any_of (calls.begin(), calls.end(),
                        [=] (const Vst2TestHost::Call& call) { return call.opcode == opcode && call.index == index; });
}

float plainValue (Vst2TestHost& host, int index, float minimum, float maximum)
{
    return minimum + host.getParameter (index) * (maximum - minimum);
}

/** Streams the signal's channels into the given plug-in channels (the rest silent), in blocks,
    as fast as the plug-in takes them. */
void stream (Vst2TestHost& host, const testsignals::Signal& signal, const std::vector<int>& targetChannels,
             int numPluginChannels)
{
    std::vector<std::vector<float>> inputs ((size_t) numPluginChannels, std::vector<float> (blockSize, 0.0f));
    std::vector<std::vector<float>> outputs ((size_t) numPluginChannels, std::vector<float> (blockSize, 0.0f));
    std::vector<float*> inputPointers, outputPointers;

    for (int channel = 0; channel < numPluginChannels; ++channel)
    {
        inputPointers.push_back (inputs[(size_t) channel].data());
        outputPointers.push_back (outputs[(size_t) channel].data());
    }

    const int total = signal.getNumSamples();

    for (int start = 0; start < total; start += blockSize)
    {
        const int length = std::min (blockSize, total - start);

        for (int source = 0; source < signal.getNumChannels(); ++source)
            std::copy_n (signal.audio.getReadPointer (source, start), length,
                         inputs[(size_t) targetChannels[(size_t) source]].data());

        host.processReplacing (inputPointers.data(), outputPointers.data(), length);
    }
}

/** Every automation of `index` must lie inside a gesture (begin ... end); returns the number of
    automations seen inside gestures. */
int automationsInsideGestures (const std::vector<Vst2TestHost::Call>& calls, int index)
{
    bool open = false;
    int inside = 0;

    for (const auto& call : calls)
    {
        if (call.index != index)
            continue;

        if (call.opcode == audioMasterBeginEdit)
        {
            EXPECT_FALSE (open) << "a second begin without an end";
            open = true;
        }
        else if (call.opcode == audioMasterEndEdit)
        {
            EXPECT_TRUE (open) << "an end without a begin";
            open = false;
        }
        else if (call.opcode == audioMasterAutomate)
        {
            EXPECT_TRUE (open) << "automation outside a gesture";

            if (open)
                ++inside;
        }
    }

    EXPECT_FALSE (open) << "a gesture left open";
    return inside;
}

struct OutputCase
{
    const char* name;
    const char* pluginPath;
    int pluginChannels;
    std::function<testsignals::Signal()> makeSignal;
    std::vector<int> targetChannels; // plug-in channel of each signal channel
    int index;
    float minimum, maximum;
    double expected, tolerance;
};
} // namespace

TEST (Vst2Outputs, TheHostReceivesTheMeasurementsOfTheEbuCasesInsideGestures)
{
    const OutputCase cases[] = {
        { "2ch, Tech 3341 case 1: integrated", ORVELON_PLUGIN_2CH, 2,
          [] { return testsignals::tech3341Case (1, rate).signal; }, { 0, 1 }, integratedIndex, integratedMinimum,
          integratedMaximum, -23.0, 0.1 },
        // 5.0 into the default 5.1 layout L R C LFE Ls Rs: the LFE stays silent.
        { "6ch, Tech 3341 case 6: integrated", ORVELON_PLUGIN_6CH, 6,
          [] { return testsignals::tech3341Case (6, rate).signal; }, { 0, 1, 2, 4, 5 }, integratedIndex,
          integratedMinimum, integratedMaximum, -23.0, 0.1 },
        { "2ch, Tech 3342 case 1: loudness range", ORVELON_PLUGIN_2CH, 2,
          [] { return testsignals::tech3342Case (1, rate).signal; }, { 0, 1 }, loudnessRangeIndex,
          loudnessRangeMinimum, loudnessRangeMaximum, 10.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto signal = c.makeSignal();
        ASSERT_EQ (signal.getNumChannels(), (int) c.targetChannels.size());

        Vst2TestHost host (c.pluginPath);
        ASSERT_TRUE (host.isLoaded()) << host.getError();
        host.sampleRate = rate;
        host.blockSize = blockSize;
        host.dispatch (effOpen);
        host.dispatch (effSetSampleRate, 0, 0, nullptr, static_cast<float> (rate));
        host.dispatch (effSetBlockSize, 0, blockSize);
        host.dispatch (effMainsChanged, 0, 1);

        const size_t first = host.getNumCalls();
        setChunk (host, chunkSendingMeasurements (true));

        // The next tick opens the gestures; audio sent before that would still be measured, but
        // waiting makes the order of the calls below certain.
        ASSERT_TRUE (waitFor ([&] { return receivedCall (host, first, audioMasterBeginEdit, c.index); }))
            << "no begin of a gesture for the output";

        // The timer may tick while the audio streams, so the last change may reach the host
        // before the last block; any automation since the chunk counts.
        stream (host, signal, c.targetChannels, c.pluginChannels);

        float value = 0.0f;
        const bool reached = waitFor (
            [&]
            {
                value = plainValue (host, c.index, c.minimum, c.maximum);
                return receivedCall (host, first, audioMasterAutomate, c.index)
                       && std::abs (value - c.expected) <= c.tolerance;
            });
        EXPECT_TRUE (reached) << "the output did not arrive";
        EXPECT_NEAR (value, c.expected, c.tolerance);

        // Switched off, the plug-in ends the gestures it opened.
        const size_t beforeOff = host.getNumCalls();
        setChunk (host, chunkSendingMeasurements (false));
        EXPECT_TRUE (waitFor ([&] { return receivedCall (host, beforeOff, audioMasterEndEdit, c.index); }))
            << "no end of the gesture for the output";

        EXPECT_GT (automationsInsideGestures (host.getCallsSince (first), c.index), 0);

        host.dispatch (effMainsChanged, 0, 0);
        host.close();
    }
}
