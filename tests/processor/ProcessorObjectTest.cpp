/*
 * Asks a newly made processor what a host asks before any audio runs: which channel layouts it
 * takes, what buses it starts with and how it describes itself. The later tests call prepareToPlay
 * and read back the true-peak oversampling it settled on. Processors come from makeProcessor and
 * one of the shared Build records, and no block is processed.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorTest;
using Set = juce::AudioChannelSet;

namespace
{
juce::AudioProcessor::BusesLayout layoutOf (const Set& input, const Set& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

struct LayoutCase
{
    const Build* build;
    const char* description;
    Set input;
    Set output;
    bool accepted;
};
} // namespace

TEST (ProcessorObject, AcceptsExactlyTheLayoutsOfItsBuild)
{
    // For the builds with a channel limit the sets have to match, not just the channel counts: 5.1
    // and 6.0 both hold six channels, yet 5.1 in with 6.0 out is refused. The standalone record,
    // whose maximumChannels is 0, also takes 7.1.4 and unequal sides.
    const LayoutCase cases[] = {
        { &oneChannel, "mono", Set::mono(), Set::mono(), true },
        { &oneChannel, "stereo", Set::stereo(), Set::stereo(), false },
        { &oneChannel, "disabled", Set::disabled(), Set::disabled(), false },
        { &oneChannel, "mono in, stereo out", Set::mono(), Set::stereo(), false },

        { &twoChannels, "mono", Set::mono(), Set::mono(), true },
        { &twoChannels, "stereo", Set::stereo(), Set::stereo(), true },
        { &twoChannels, "LCR", Set::createLCR(), Set::createLCR(), false },
        { &twoChannels, "5.1", Set::create5point1(), Set::create5point1(), false },
        { &twoChannels, "stereo in, mono out", Set::stereo(), Set::mono(), false },

        { &sixChannels, "stereo", Set::stereo(), Set::stereo(), true },
        { &sixChannels, "5.1", Set::create5point1(), Set::create5point1(), true },
        { &sixChannels, "6.0", Set::create6point0(), Set::create6point0(), true },
        { &sixChannels, "7.1", Set::create7point1(), Set::create7point1(), false },
        { &sixChannels, "5.1 in, 6.0 out", Set::create5point1(), Set::create6point0(), false },
        { &sixChannels, "disabled", Set::disabled(), Set::disabled(), false },

        { &tenChannels, "mono", Set::mono(), Set::mono(), true },
        { &tenChannels, "7.1.2", Set::create7point1point2(), Set::create7point1point2(), true },
        { &tenChannels, "10 discrete", Set::discreteChannels (10), Set::discreteChannels (10), true },
        { &tenChannels, "7.1.4", Set::create7point1point4(), Set::create7point1point4(), false },
        { &tenChannels, "7.1.2 in, 7.1 out", Set::create7point1point2(), Set::create7point1(), false },

        { &standalone, "7.1.4", Set::create7point1point4(), Set::create7point1point4(), true },
        { &standalone, "mono in, stereo out", Set::mono(), Set::stereo(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.build->name) + ": " + c.description);
        // The check only asks and leaves the current layout alone, and a new processor per row
        // keeps the rows independent.
        auto processor = makeProcessor (*c.build);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layoutOf (c.input, c.output)), c.accepted);
    }
}

TEST (ProcessorObject, StartsWithTheDefaultLayoutOfItsBuildOnBothBuses)
{
    for (const auto* build : { &oneChannel, &twoChannels, &sixChannels, &tenChannels, &standalone })
    {
        SCOPED_TRACE (build->name);
        auto processor = makeProcessor (*build);

        // Asserted, as getBus below would return null for a missing bus and the name check would
        // dereference it.
        ASSERT_EQ (processor->getBusCount (true), 1);
        ASSERT_EQ (processor->getBusCount (false), 1);
        EXPECT_EQ (processor->getChannelLayoutOfBus (true, 0), build->defaultLayout);
        EXPECT_EQ (processor->getChannelLayoutOfBus (false, 0), build->defaultLayout);
        EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    }
}

TEST (ProcessorObject, PresentsItselfAsOneProgramWithoutMidiOrTail)
{
    auto processor = makeProcessor (sixChannels);

    EXPECT_EQ (processor->getName(), "Orvelon");
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "Current program");
}

//==============================================================================
namespace
{
/** Worst-case true-peak under-reading for a signal below 20 kHz: -20 log10 cos (pi 20000 / (rate 2^n)). */
double maximumTruePeakError (double sampleRate, int exponent)
{
    // The worst case is a 20 kHz crest midway between two samples. At 44100 Hz with n = 2 the
    // angle is 20000 / 44100 * pi / 4 = 0.356 rad, its cosine 0.937 and the error 0.563 dB.
    return -20.0 * std::log10 (std::cos (20000.0 / sampleRate * ProcessorTest::pi / std::pow (2.0, exponent)));
}
} // namespace

TEST (ProcessorObject, AutomaticOversamplingFollowsTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int exponent; // smallest n with an error of at most 0.564 dB
    };

    // One step less would miss the limit: 32000 Hz gives 1.09 dB at n = 2 and 0.26 dB at n = 3.
    // The rows from 48000 to 192000 Hz all end up at 192000 Hz and so share an error of 0.47 dB.
    for (const auto& c :
         { Case { 32000.0, 3 }, Case { 44100.0, 2 }, Case { 48000.0, 2 }, Case { 96000.0, 1 }, Case { 192000.0, 0 } })
    {
        SCOPED_TRACE (c.sampleRate);
        auto processor = makeProcessor (twoChannels);
        processor->prepareToPlay (c.sampleRate, 512);

        EXPECT_EQ (processor->oversamplingExponent, c.exponent);
        EXPECT_NEAR (processor->getMaxTruePeakError(), maximumTruePeakError (c.sampleRate, c.exponent), 1e-9);
        EXPECT_EQ (processor->getPreparedSampleRate(), c.sampleRate);
    }
}

TEST (ProcessorObject, ManualOversamplingKeepsTheStoredExponent)
{
    auto processor = makeProcessor (twoChannels);
    processor->automaticOversampling = false;
    // The automatic choice at 44100 Hz would be 2, so a 3 after preparing shows that the stored
    // value was kept.
    processor->oversamplingExponent = 3;

    processor->prepareToPlay (44100.0, 512);

    EXPECT_EQ (processor->oversamplingExponent, 3);
    EXPECT_NEAR (processor->getMaxTruePeakError(), maximumTruePeakError (44100.0, 3), 1e-9);
}

TEST (ProcessorObject, PreparesAgainOnlyWhenRateChannelsOrBlockSizeChange)
{
    // Whether a call prepared shows in the automatic oversampling choice, which only a
    // preparation makes: an exponent set by hand survives a call that does not prepare.
    auto processor = makeProcessor (twoChannels);
    // The fractions lie on both sides of one half: cut off, 44100.4 and 44100.7 are the same
    // 44100, while rounding would give 44100 and 44101 and cause a new preparation.
    processor->prepareToPlay (44100.4, 512);
    ASSERT_EQ (processor->oversamplingExponent, 2);

    processor->oversamplingExponent = 4;
    processor->prepareToPlay (44100.7, 512); // the same rate as an integer
    EXPECT_EQ (processor->oversamplingExponent, 4);

    processor->prepareToPlay (44100.7, 256);
    EXPECT_EQ (processor->oversamplingExponent, 2);

    processor->oversamplingExponent = 4;
    ASSERT_TRUE (processor->setBusesLayout (layoutOf (Set::mono(), Set::mono()))); // the host switched to mono
    // Rate and block size repeat the previous call, so only the channel count, changed from 2 to 1
    // by the layout above, can cause this preparation.
    processor->prepareToPlay (44100.7, 256);
    EXPECT_EQ (processor->oversamplingExponent, 2);
}
