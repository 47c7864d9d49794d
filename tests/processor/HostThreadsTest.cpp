#include "engine/MeasurementTiming.h"
#include "processor/AutomaticChannelWeights.h"
#include "processor/ProcessorTestSupport.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Hosts call prepareToPlay, the layout and the state methods from threads of their own (JUCE's
// Linux VST2 wrapper runs the plug-in's message loop on a thread of its own while the editor is
// closed, so every host's prepareToPlay comes from another thread), while the processor's timer
// reads the settings for the state. Here the test's main thread is the message thread; it runs
// the timer (and the resets of the editor or a sync group) while a std::thread plays the host.
// Under ThreadSanitizer any setting both sides touch shows as a race.

namespace
{
using namespace ProcessorTest;
using Set = juce::AudioChannelSet;

constexpr int actionsPerCase = 300;

juce::AudioProcessor::BusesLayout busesOf (const Set& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

/** What the host's actions and the settings leave the processor with. */
struct World
{
    double rate = 48000.0;
    int blockSize = 512;
    Set layout = Set::create5point1();
    bool automaticOversampling = true;
    int manualExponent = 2;
    bool automaticWeights = true;
    std::vector<double> manualWeights { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 };
    double integratedTarget = 0.0;
};

double rateOf (int action)
{
    return action % 2 == 0 ? 44100.0 : 96000.0;
}

int blockSizeOf (int action)
{
    const int sizes[] = { 512, 1024, 256 };
    return sizes[action % 3];
}

Set layoutOf (int action)
{
    const Set layouts[] = { Set::create5point1(), Set::create6point0(), Set::stereo() };
    return layouts[action % 3];
}

/** Everything in which the processor's fields, its state or its engines differ from the world;
    empty when they match. Runs a silent block (as the audio thread) so the engine takes its
    weights. [message thread, with the host's thread ended] */
std::vector<std::string> differences (TessaroAudioProcessor& processor, const World& world)
{
    std::vector<std::string> found;
    const auto check = [&found] (bool same, const std::string& what)
    {
        if (! same)
            found.push_back (what);
    };

    juce::StringArray names;
    std::vector<double> layoutWeights;

    for (const auto type : world.layout.getChannelTypes())
    {
        names.add (Set::getChannelTypeName (type));
        layoutWeights.push_back (AutomaticChannelWeights::weightFor (type));
    }

    const int exponent =
        world.automaticOversampling
            ? TruePeakMeter::oversamplingExponentFor (world.rate, TruePeakMeter::automaticOversamplingMaximumError)
            : world.manualExponent;

    // The fields.
    check (processor.getPreparedSampleRate() == world.rate, "prepared rate");
    check (processor.getInputChannelCount() == world.layout.size(), "input channel count");
    check (processor.automaticOversampling == world.automaticOversampling, "automatic oversampling");
    check (processor.oversamplingExponent == exponent, "oversampling exponent");
    check (processor.setNamesAndWeightsAutomatically == world.automaticWeights, "automatic weighting");
    check (processor.integratedTarget == world.integratedTarget, "integrated target");

    if (world.automaticWeights)
    {
        check (processor.automaticChannelNames == names, "automatic channel names");
        check (processor.automaticChannelWeights == layoutWeights, "automatic channel weights");
    }

    // The state a host reads.
    juce::MemoryBlock bytes;
    processor.getStateInformation (bytes);
    const auto state = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), static_cast<int> (bytes.getSize()));
    check (state != nullptr, "state");

    if (state != nullptr)
    {
        check (state->getIntAttribute ("oversamplingExponent", -1) == exponent, "state: oversampling exponent");
        check (state->getDoubleAttribute ("integratedTarget") == world.integratedTarget, "state: integrated target");

        if (world.automaticWeights)
        {
            check (state->getIntAttribute ("nrOfAutomaticChannelNames") == names.size(), "state: automatic names");

            for (int i = 0; i < names.size(); ++i)
                check (state->getStringAttribute ("automaticChannelName" + juce::String (i)) == names[i],
                       "state: automatic name " + std::to_string (i));
        }
    }

    // The engines, prepared for the host's stream (the channels of the last prepareToPlay: the
    // fixture's 5.1 where only the layout changed) and the settings in force.
    auto& loudness = processor.getLoudnessMeasurement();
    auto& truePeak = processor.getTruePeakMeter();
    const int channels = loudness.getNumChannels();
    check (loudness.getSamplesPerBin() == MeasurementTiming::samplesPerBin (world.rate), "loudness engine rate");

    juce::AudioBuffer<float> silence (channels, world.blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);

    const auto& weightsInForce = world.automaticWeights ? layoutWeights : world.manualWeights;
    check (loudness.getChannelWeights() == LoudnessMeasurement::weightsInForce (weightsInForce, channels),
           "loudness engine weights");

    check (truePeak.waitUntilReady (5000), "true-peak meter ready");
    check (truePeak.getOversamplingFactor() == static_cast<double> (1 << exponent), "true-peak oversampling");
    check (processor.getMaxTruePeakError() == truePeak.maxTruePeakError(), "true-peak error");
    return found;
}

juce::MemoryBlock stateWith (const std::function<void (TessaroAudioProcessor&)>& change)
{
    auto source = makeProcessor (sixChannels);
    change (*source);
    juce::MemoryBlock state;
    source->getStateInformation (state);
    return state;
}

struct Case
{
    const char* description;
    /** The host's action number `action`. [the host's thread] */
    std::function<void (TessaroAudioProcessor&, int action)> hostAction;
    /** What the message thread does besides its timer, over and over until the host is done. */
    std::function<void (TessaroAudioProcessor&)> messageThreadAction;
    /** The world after the last action. */
    std::function<World()> after;
};
} // namespace

TEST (HostThreads, HostCallsBesideTheRunningTimerLeaveSettingsStateAndEnginesAsTheLastCallSaid)
{
    const int last = actionsPerCase - 1;

    // The start-up preset's target, which only the state case changes.
    const double startTarget = makeProcessor (sixChannels)->integratedTarget;

    const auto manualState = stateWith (
        [] (TessaroAudioProcessor& p)
        {
        p.automaticOversampling = false;
        p.oversamplingExponent = 3;
        p.setNamesAndWeightsAutomatically = false;
        p.manualChannelWeights = { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };
        p.integratedTarget = -20.0;
    });
    const auto automaticState = stateWith ([] (TessaroAudioProcessor& p) { p.integratedTarget = -16.0; });

    // The world after the last prepareToPlay.
    const auto streamAfterLast = [last, startTarget]
    {
        World world;
        world.integratedTarget = startTarget;
        world.rate = rateOf (last);
        world.blockSize = blockSizeOf (last);
        return world;
    };

    const Case cases[] = {
        { "prepareToPlay alternating rates and block sizes",
          [] (TessaroAudioProcessor& p, int action) { p.prepareToPlay (rateOf (action), blockSizeOf (action)); },
          nullptr,
          streamAfterLast },
        { "setBusesLayout alternating 5.1, 6.0 and stereo",
          [] (TessaroAudioProcessor& p, int action) { EXPECT_TRUE (p.setBusesLayout (busesOf (layoutOf (action)))); },
          nullptr,
          [last, startTarget]
          {
              World world;
              world.integratedTarget = startTarget;
              world.layout = layoutOf (last);
              return world;
          } },
        { "a state set",
          [&] (TessaroAudioProcessor& p, int action)
          {
              const auto& state = action % 2 == 0 ? manualState : automaticState;
              p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          },
          nullptr,
          [last, startTarget]
          {
              World world;
              world.integratedTarget = startTarget;

              if (last % 2 == 0)
              {
                  world.automaticOversampling = false;
                  world.manualExponent = 3;
                  world.automaticWeights = false;
                  world.manualWeights = { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };
                  world.integratedTarget = -20.0;
              }
              else
              {
                  world.integratedTarget = -16.0;
              }

              return world;
          } },
        { "a reset from the message thread during preparations",
          [] (TessaroAudioProcessor& p, int action) { p.prepareToPlay (rateOf (action), blockSizeOf (action)); },
          [] (TessaroAudioProcessor& p) { p.requestMeasurementReset(); },
          streamAfterLast },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto processor = makeProcessor (sixChannels);
        processor->prepareToPlay (48000.0, 512);
        runSine (*processor, 1.0, -20.0);
        ASSERT_GT (processor->getIntegratedLoudness (false), -40.0f);

        std::atomic<bool> hostDone { false };
        std::atomic<int> messageThreadTurns { 0 };
        std::thread host (
            [&]
            {
            for (int action = 0; action < actionsPerCase; ++action)
            {
                // On a busy machine the host could otherwise be done before the message thread's
                // first turn, and the two would never run side by side.
                if (action == actionsPerCase / 2)
                    while (messageThreadTurns.load() == 0)
                        std::this_thread::yield();

                c.hostAction (*processor, action);
            }

            hostDone.store (true);
        });

        // The timer ticks far more often than every 50 ms here, and reads every setting each time.
        while (! hostDone.load())
        {
            messageThreadTurns.fetch_add (1);
            processor->timerCallback();

            if (c.messageThreadAction)
                c.messageThreadAction (*processor);

            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        host.join();

        const auto world = c.after();
        EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return differences (*processor, world).empty(); }));
        EXPECT_EQ (differences (*processor, world), std::vector<std::string>());

        if (c.messageThreadAction)
        {
            // A reset the preparations made wait was carried out all the same.
            EXPECT_TRUE (MessageLoop::pumpUntil ([&] { return ! processor->isMeasurementResetPending(); }));
            EXPECT_EQ (processor->getIntegratedLoudness (false), LoudnessMeasurement::noValue);
        }
    }
}
