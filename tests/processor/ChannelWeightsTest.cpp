/*
 * Checks that a processor derives channel names and weights from the channel types of its bus
 * layout, and that the loudness engine measures with those weights. Some tests set a layout and
 * compare the processor's public lists; others play the same noise on one channel at a time, so a
 * weight shows as a level difference. The rest cover manual weights, which must survive a layout
 * change, and the test that tells untouched starting lists from edited ones.
 */
#include "ProcessorTestSupport.h"
#include "processor/AutomaticChannelWeights.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorTest;
using Set = juce::AudioChannelSet;

namespace
{
struct LayoutCase
{
    const char* description;
    const Build* build;
    Set layout;
    juce::StringArray names;
    std::vector<double> weights;
};

juce::AudioProcessor::BusesLayout busesOf (const Set& set)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}
} // namespace

// ITU-R BS.1770-4 Table 3: 1.41 for channels at 60 to 120 degrees azimuth in the main layer
// (the surrounds of 5.1, the side surrounds of 7.x), 0 for LFE, 1.0 for all others.
TEST (AutomaticChannelWeights, FollowTheChannelTypesOfTheLayout)
{
    const LayoutCase cases[] = {
        { "mono", &oneChannel, Set::mono(), { "Centre" }, { 1.0 } },
        { "stereo", &twoChannels, Set::stereo(), { "Left", "Right" }, { 1.0, 1.0 } },
        { "5.1",
          &sixChannels,
          Set::create5point1(),
          { "Left", "Right", "Centre", "LFE", "Left Surround", "Right Surround" },
          { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41 } },
        { "6.0",
          &sixChannels,
          Set::create6point0(),
          { "Left", "Right", "Centre", "Left Surround", "Right Surround", "Centre Surround" },
          { 1.0, 1.0, 1.0, 1.41, 1.41, 1.0 } },
        { "7.1.2",
          &tenChannels,
          Set::create7point1point2(),
          { "Left", "Right", "Centre", "LFE", "Left Surround Side", "Right Surround Side", "Left Surround Rear",
            "Right Surround Rear", "Top Side Left", "Top Side Right" },
          { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41, 1.0, 1.0, 1.0, 1.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto processor = makeProcessor (*c.build);

        // The six-channel build starts as 5.1, so its 6.0 row has to ask for the layout. A row
        // whose build already has the right one is tested without a layout change.
        if (processor->getChannelLayoutOfBus (true, 0) != c.layout)
        {
            ASSERT_TRUE (processor->setBusesLayout (busesOf (c.layout)));
        }

        processor->prepareToPlay (48000.0, 512);

        EXPECT_EQ (processor->automaticChannelNames, c.names);
        EXPECT_EQ (processor->automaticChannelWeights, c.weights);
    }
}

TEST (AutomaticChannelWeights, AreKnownBeforeTheFirstPreparation)
{
    auto processor = makeProcessor (sixChannels);

    // prepareToPlay has not run here, so the weights must already be there when makeProcessor
    // returns.
    EXPECT_EQ (processor->automaticChannelWeights, (std::vector<double> { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41 }));
}

TEST (AutomaticChannelWeights, AnEmptyLayoutKeepsTheLists)
{
    auto processor = makeProcessor (standalone); // the only build that accepts a disabled bus
    const auto names = processor->automaticChannelNames;

    ASSERT_TRUE (processor->setBusesLayout (busesOf (Set::disabled())));
    // Called directly so that the update surely meets the empty layout, which must leave both
    // lists as they were instead of clearing them.
    processor->updateAutomaticChannelNamesAndWeights();

    EXPECT_EQ (processor->automaticChannelNames, names);
    EXPECT_EQ (processor->automaticChannelWeights, (std::vector<double> { 1.0, 1.0 }));
}

//==============================================================================
namespace
{
/** Momentary loudness after 1 s of white noise (the same noise every time) on one channel of a
    48 kHz processor, all other channels silent. */
float momentaryLoudnessWithNoiseOn (TessaroAudioProcessor& processor, int noisyChannel)
{
    // Preparing and resetting first keeps the noise of an earlier call out of the result. Blocks
    // of 480 samples last 10 ms, so a run of 1 s fills the 400 ms momentary window more than
    // twice.
    processor.prepareToPlay (48000.0, 480);
    processor.resetMeasurement();

    // Seeded anew in each call, so two calls feed identical samples and their loudness differs
    // only through the channel's weight.
    juce::Random random (1234);

    run (processor, 1.0, 480, 48000.0,
         [&] (juce::AudioBuffer<float>& buffer, juce::int64)
         {
             buffer.clear();

             for (int i = 0; i < buffer.getNumSamples(); ++i)
                 buffer.setSample (noisyChannel, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
         });

    return processor.getMomentaryLoudness();
}
} // namespace

// A fresh 5.1 instance must weigh its channels by type, not by position in the engine's default
// list (which would count the LFE with +1.5 dB and drop the right surround).
TEST (AutomaticChannelWeights, ReachTheLoudnessEngine)
{
    auto processor = makeProcessor (sixChannels);

    const float left = momentaryLoudnessWithNoiseOn (*processor, 0);
    const float lfe = momentaryLoudnessWithNoiseOn (*processor, 3);
    const float rightSurround = momentaryLoudnessWithNoiseOn (*processor, 5);

    // Makes sure that the reference is a real reading before the difference below is taken from
    // it.
    ASSERT_GT (left, -40.0f);
    // Weight 0 removes the channel's energy from the sum, and with the others silent nothing is
    // left to measure.
    EXPECT_EQ (lfe, LoudnessMeasurement::noValue);
    // Weights multiply energy, so 1.41 against 1.0 raises the level by about 1.49 dB.
    EXPECT_NEAR (rightSurround - left, 10.0 * std::log10 (1.41), 0.01);
}

TEST (AutomaticChannelWeights, ANewLayoutWithTheSameChannelCountReweighs)
{
    auto processor = makeProcessor (sixChannels);
    // Measured under 5.1, where channel 3 weighs 0. If only a changed channel count brought new
    // weights, that 0 would stay and noise on channel 3 would give no value below.
    const float left = momentaryLoudnessWithNoiseOn (*processor, 0);

    // 6.0 puts the left surround where 5.1 has its LFE.
    ASSERT_TRUE (processor->setBusesLayout (busesOf (Set::create6point0())));

    EXPECT_NEAR (momentaryLoudnessWithNoiseOn (*processor, 3) - left, 10.0 * std::log10 (1.41), 0.01);
}

TEST (AutomaticChannelWeights, ManualWeightsAreLeftAloneWhenAutomaticIsOff)
{
    auto processor = makeProcessor (sixChannels);
    processor->setNamesAndWeightsAutomatically = false;
    // The 1.0 for channel 3 differs from both automatic values, 0 in 5.1 and 1.41 in 6.0, so an
    // automatic update would show in the levels.
    processor->manualChannelWeights = { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0 };
    processor->getLoudnessMeasurement().setChannelWeights (processor->manualChannelWeights);

    const float left = momentaryLoudnessWithNoiseOn (*processor, 0);

    // A layout change recomputes nothing, so the LFE keeps its manual weight of 1.
    ASSERT_TRUE (processor->setBusesLayout (busesOf (Set::create6point0())));
    EXPECT_NEAR (momentaryLoudnessWithNoiseOn (*processor, 3), left, 0.01);
}

TEST (AutomaticChannelWeights, ManualListsCountAsUnsetOnlyAsAnInstanceStartsWithThem)
{
    const auto names = LoudnessMeasurement::defaultChannelNames();
    // The starting weights have their 0.0 at index 5, not at index 3 as the 5.1 layout does.
    const std::vector<double> weights { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 };

    const auto withName = [&] (int index, const juce::String& name)
    {
        auto changed = names;
        changed.set (index, name);
        return changed;
    };

    const auto appended = [&] (std::initializer_list<const char*> more)
    {
        auto longer = names;

        for (const auto* name : more)
            longer.add (name);

        return longer;
    };

    const auto withWeight = [&] (size_t index, double weight)
    {
        auto changed = weights;
        changed[index] = weight;
        return changed;
    };

    // Two appended empty names with two weights of 1.0 still count as unset, while "Top" as a
    // seventh name or 0.0 as a seventh weight does not. Lists shorter than the starting ones count
    // as set, even when empty.
    const struct
    {
        const char* description;
        juce::StringArray names;
        std::vector<double> weights;
        bool unset;
    } cases[] = {
        { "the lists an instance starts with", names, weights, true },
        { "with the rows the table appended",
          appended ({ "", "" }),
          { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0, 1.0, 1.0 },
          true },
        { "a name typed", withName (3, "Sub"), weights, false },
        { "a name typed in an appended row", appended ({ "Top" }), weights, false },
        { "a weight chosen", names, withWeight (5, 1.0), false },
        { "an appended weight chosen", names, { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0, 0.0 }, false },
        { "a stereo bus's lists", juce::StringArray ("Left", "Right"), { 1.0, 1.0 }, false },
        { "empty lists", {}, {}, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AutomaticChannelWeights::areUnsetManualLists (c.names, c.weights), c.unset) << c.description;
}
