// The loudness engine measures the same whatever the host's block sizes, and never allocates.

#include "engine/LoudnessMeasurement.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>

using namespace testsignals;

namespace
{
struct StreamCase
{
    const char* name;
    double sampleRate;
    int numChannels;
};

struct BlockPattern
{
    const char* name;
    std::vector<int> sizes; // cycled
};

const StreamCase streams[] = {
    { "Stereo44100", 44100.0, 2 },
    { "Surround48000", 48000.0, 6 },
};

const BlockPattern patterns[] = {
    { "Single", { 1 } },
    { "Seven", { 7 } },
    { "OneBinAt44100", { 441 } },
    { "Large", { 4096 } },
    // Odd sizes, and blocks far beyond the prepared 512 samples.
    { "Varying", { 1, 300, 441, 5000, 17, 9000, 2, 512, 513 } },
};

// Failures name the cases rather than dumping their bytes.
void PrintTo (const StreamCase& c, std::ostream* out)
{
    *out << c.name;
}

void PrintTo (const BlockPattern& pattern, std::ostream* out)
{
    *out << pattern.name;
}

constexpr int preparedBlockSize = 512;

struct FullReading
{
    LoudnessReading values;
    int samplesSinceLastUpdate;
    std::vector<float> perChannel;
};

FullReading measureInBlocks (const Signal& signal, const std::vector<int>& sizes)
{
    LoudnessMeasurement meter;
    meter.prepare (signal.getNumChannels(), preparedBlockSize, signal.sampleRate);

    if (sizes.empty())
        meter.process (signal.audio); // the whole signal in one call
    else
        feed (meter, signal, sizes);

    return { read (meter), meter.getSamplesSinceLastUpdate(), readPerChannel (meter) };
}

class LoudnessMeasurementBlocks : public ::testing::TestWithParam<std::tuple<StreamCase, BlockPattern>>
{
};
} // namespace

TEST_P (LoudnessMeasurementBlocks, GiveTheSameValuesAsTheWholeSignalInOneCall)
{
    const auto& [stream, pattern] = GetParam();
    // 20 s: the short-term window fills several times and the gates move.
    const auto signal = levelVaryingPinkNoise (stream.sampleRate, stream.numChannels, 20.0, 51);

    const auto whole = measureInBlocks (signal, {});
    const auto blocks = measureInBlocks (signal, pattern.sizes);

    ASSERT_GT (whole.values.integrated, LoudnessMeasurement::noValue);
    ASSERT_GT (whole.values.rangeStart, LoudnessMeasurement::noValue);

    // Only the order of additions inside a bin differs.
    constexpr float tolerance = 1.0e-4f;
    EXPECT_NEAR (blocks.values.momentary, whole.values.momentary, tolerance);
    EXPECT_NEAR (blocks.values.maximumMomentary, whole.values.maximumMomentary, tolerance);
    EXPECT_NEAR (blocks.values.shortTerm, whole.values.shortTerm, tolerance);
    EXPECT_NEAR (blocks.values.maximumShortTerm, whole.values.maximumShortTerm, tolerance);
    EXPECT_NEAR (blocks.values.integrated, whole.values.integrated, tolerance);
    EXPECT_NEAR (blocks.values.rangeStart, whole.values.rangeStart, tolerance);
    EXPECT_NEAR (blocks.values.rangeEnd, whole.values.rangeEnd, tolerance);
    EXPECT_EQ (blocks.values.elapsedSeconds, whole.values.elapsedSeconds);
    EXPECT_EQ (blocks.samplesSinceLastUpdate, whole.samplesSinceLastUpdate);

    ASSERT_EQ (blocks.perChannel.size(), whole.perChannel.size());

    for (size_t c = 0; c < whole.perChannel.size(); ++c)
        EXPECT_NEAR (blocks.perChannel[c], whole.perChannel[c], tolerance) << "channel " << c + 1;
}

INSTANTIATE_TEST_SUITE_P (
    EveryPattern,
    LoudnessMeasurementBlocks,
    ::testing::Combine (::testing::ValuesIn (streams), ::testing::ValuesIn (patterns)),
    [] (const ::testing::TestParamInfo<std::tuple<StreamCase, BlockPattern>>& param) {
        return std::string (std::get<0> (param.param).name) + "_" + std::get<1> (param.param).name;
    });

//==============================================================================
namespace
{
/** Measures a minute of six-channel noise in blocks of varying size and width with an engine
    prepared for two channels and 512 samples; returns the allocations made on this thread. */
size_t allocationsWhileMeasuring()
{
    constexpr double rate = 44100.0;
    const auto signal = levelVaryingPinkNoise (rate, 6, 60.0, 61);

    struct Shape
    {
        int numSamples;
        int numChannels;
    };

    const Shape shapes[] = {
        { 512, 2 }, { 1, 2 }, { 3000, 2 }, { 700, 6 }, { 4096, 1 }, { 37, 2 }, { 10000, 3 },
    };

    LoudnessMeasurement meter;
    meter.prepare (2, 512, rate);
    meter.setChannelWeights ({ 0.5, 2.0 }); // handed over now, applied inside process

    auto* const* channels = signal.audio.getArrayOfReadPointers();
    int position = 0;
    float sink = 0.0f;

    ScopedAllocationCounter allocations;

    for (size_t block = 0; position < signal.getNumSamples(); ++block)
    {
        const auto& shape = shapes[block % std::size (shapes)];
        const auto length = std::min (shape.numSamples, signal.getNumSamples() - position);
        // Refers to the signal; up to 32 channel pointers live inside the buffer object.
        const juce::AudioBuffer<float> audio (const_cast<float* const*> (channels), shape.numChannels, position, length);
        meter.process (audio);
        meter.setFreezeLraOnSilence (block % 3 == 0);
        meter.setGatedMeasurement (block % 5 != 0);
        sink += meter.getMomentaryLoudness() + meter.getMomentaryLoudnessOfChannel (0);
        position += length;
    }

    const auto count = allocations.count();

    if (meter.getChannelWeights() != std::vector<double> { 0.5, 2.0 } || ! std::isfinite (sink))
        return std::numeric_limits<size_t>::max();

    return count;
}
} // namespace

TEST (LoudnessMeasurementRealTime, ProcessAllocatesNothingFromTheFirstBlockOfAProcess)
{
    // In a fresh process, so that nothing an earlier test did (a table built on first use, say)
    // can hide an allocation the first measurement in a host would make.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            const auto count = allocationsWhileMeasuring();
            std::fprintf (stderr, "allocations: %zu\n", count);
            std::exit (count == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode (0),
        "allocations: 0");
}
