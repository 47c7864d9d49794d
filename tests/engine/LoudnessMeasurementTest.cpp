// Measurement accuracy of the loudness engine against EBU Tech 3341 / 3342 and ITU-R BS.1770.

#include "engine/LoudnessMeasurement.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace testsignals;

namespace
{
/** Feeds the signal one 10 ms bin at a time and tracks the largest distance of the momentary and
    short-term loudness from the case's expectation, over the time the case names. */
struct BinByBinCheck
{
    double worstMomentary = 0.0;
    double worstShortTerm = 0.0;
    int momentaryChecks = 0;
    int shortTermChecks = 0;
    float integrated = LoudnessMeasurement::noValue;
};

BinByBinCheck runBinByBin (const Tech3341Case& c, int numChannels)
{
    const auto rate = c.signal.sampleRate;
    LoudnessMeasurement meter;
    meter.prepare (numChannels, 512, rate);

    BinByBinCheck result;
    int fed = 0;

    forEachBlock (c.signal, meter.getSamplesPerBin(), [&] (juce::AudioBuffer<float>& block) {
        meter.process (block);
        fed += block.getNumSamples();

        if (c.momentary && fed >= samplesFor (c.momentary->fromSeconds, rate))
        {
            result.worstMomentary = std::max (result.worstMomentary,
                                              std::abs (meter.getMomentaryLoudness() - c.momentary->value));
            ++result.momentaryChecks;
        }

        if (c.shortTerm && fed >= samplesFor (c.shortTerm->fromSeconds, rate))
        {
            result.worstShortTerm = std::max (result.worstShortTerm,
                                              std::abs (meter.getShortTermLoudness() - c.shortTerm->value));
            ++result.shortTermChecks;
        }
    });

    result.integrated = meter.getIntegratedLoudness();
    return result;
}

std::string caseName (const ::testing::TestParamInfo<int>& info)
{
    return "Case" + std::to_string (info.param);
}
} // namespace

//==============================================================================
class LoudnessMeasurementTech3341 : public ::testing::TestWithParam<int>
{
};

TEST_P (LoudnessMeasurementTech3341, MeetsTheCasesExpectation)
{
    const auto c = tech3341Case (GetParam());
    SCOPED_TRACE (c.description.toStdString());

    const auto result = runBinByBin (c, c.signal.getNumChannels());

    if (c.momentary)
    {
        EXPECT_GT (result.momentaryChecks, 0);
        EXPECT_LE (result.worstMomentary, c.tolerance) << "momentary";
    }

    if (c.shortTerm)
    {
        EXPECT_GT (result.shortTermChecks, 0);
        EXPECT_LE (result.worstShortTerm, c.tolerance) << "short-term";
    }

    if (c.integrated)
    {
        EXPECT_NEAR (result.integrated, *c.integrated, c.tolerance) << "integrated";
    }
}

INSTANTIATE_TEST_SUITE_P (EbuTech3341, LoudnessMeasurementTech3341, ::testing::ValuesIn (tech3341CaseNumbers()), caseName);

TEST (LoudnessMeasurementTech3341Surround, Case6InA51EngineIgnoresTheLfeChannel)
{
    // Case 6 in L R C Ls Rs LFE order with a loud low tone on the LFE channel: its default weight is 0.
    auto c = tech3341Case (6);
    auto signal = withChannelCount (c.signal, 6);
    const auto lfe = sine (50.0, -6.0, signal.sampleRate, 1, signal.getLengthInSeconds());
    signal.audio.copyFrom (5, 0, lfe.audio, 0, 0, signal.getNumSamples());
    c.signal = signal;

    const auto result = runBinByBin (c, 6);
    EXPECT_NEAR (result.integrated, *c.integrated, c.tolerance);
}

//==============================================================================
class LoudnessMeasurementTech3342 : public ::testing::TestWithParam<int>
{
};

TEST_P (LoudnessMeasurementTech3342, LoudnessRangeMeetsTheCasesExpectation)
{
    const auto c = tech3342Case (GetParam());
    SCOPED_TRACE (c.description.toStdString());

    const auto reading = measure (c.signal, 1024);
    ASSERT_GT (reading.rangeStart, LoudnessMeasurement::noValue);
    EXPECT_NEAR (reading.range(), c.loudnessRange, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P (EbuTech3342, LoudnessMeasurementTech3342, ::testing::ValuesIn (tech3342CaseNumbers()), caseName);

//==============================================================================
// BS.1770: a 0 dBFS sine at 997 Hz in one channel (weight 1) reads -3.01 LKFS.

struct FullScaleToneCase
{
    const char* name;
    double sampleRate;
    int numChannels; // the tone is in channel 0; any other channel is silent
};

// Failures name the case rather than dumping its bytes.
void PrintTo (const FullScaleToneCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoudnessMeasurementFullScaleTone : public ::testing::TestWithParam<FullScaleToneCase>
{
};

TEST_P (LoudnessMeasurementFullScaleTone, ReadsMinus3Point01Lufs)
{
    constexpr double expected = -3.01;
    const auto& c = GetParam();

    std::vector<double> levels (static_cast<size_t> (c.numChannels), -std::numeric_limits<double>::infinity());
    levels[0] = 0.0;
    // 40 s for the gated value, then 0.1 s more to read the ungated one from the same statistics.
    const auto signal = multichannelSine (997.0, levels, c.sampleRate, 40.1);
    const auto gatedPart = samplesFor (40.0, c.sampleRate);

    LoudnessMeasurement meter;
    meter.prepare (c.numChannels, 1024, c.sampleRate);
    const auto samplesPerUpdate = 10 * meter.getSamplesPerBin();

    int fed = 0;
    float gatedIntegrated = LoudnessMeasurement::noValue;
    double worstSteadyState = 0.0;

    forEachBlock (signal, samplesPerUpdate, [&] (juce::AudioBuffer<float>& block) {
        meter.process (block);
        fed += block.getNumSamples();

        if (fed >= samplesFor (3.0, c.sampleRate))
            worstSteadyState = std::max ({ worstSteadyState,
                                           std::abs (meter.getMomentaryLoudness() - expected),
                                           std::abs (meter.getShortTermLoudness() - expected) });

        if (fed >= gatedPart && gatedIntegrated == LoudnessMeasurement::noValue)
        {
            gatedIntegrated = meter.getIntegratedLoudness();
            meter.setGatedMeasurement (false);
        }
    });

    EXPECT_LE (worstSteadyState, 0.01) << "momentary and short-term from 3 s on";

    // The ungated value is the plain mean square of everything measured.
    EXPECT_NEAR (meter.getIntegratedLoudness(), expected, 0.01) << "ungated integrated";

    // The gated value comes from block loudness kept in 0.1 LU steps (the key of -3.01 is -3.0), and
    // the first three blocks after the start are partly empty; both stay within half a step.
    EXPECT_NEAR (gatedIntegrated, expected, 0.05) << "gated integrated";
}

INSTANTIATE_TEST_SUITE_P (
    Bs1770,
    LoudnessMeasurementFullScaleTone,
    ::testing::Values (FullScaleToneCase { "Mono44100", 44100.0, 1 },
                       FullScaleToneCase { "Mono48000", 48000.0, 1 },
                       FullScaleToneCase { "Mono96000", 96000.0, 1 },
                       FullScaleToneCase { "LeftOfStereo44100", 44100.0, 2 },
                       FullScaleToneCase { "LeftOfStereo48000", 48000.0, 2 },
                       FullScaleToneCase { "LeftOfStereo96000", 96000.0, 2 }),
    [] (const ::testing::TestParamInfo<FullScaleToneCase>& param) { return std::string (param.param.name); });

TEST (LoudnessMeasurementChannels, EachChannelOfAWideEngineReadsAsItWouldAloneBitForBit)
{
    // The short-term and momentary sums run several channels side by side and keep running sums
    // across bins: with only channel k weighted, every reading of a wide engine must be that of a
    // mono engine fed channel k, to the bit, over several turns of the 3 s ring and a reset.
    const auto bitsOf = [] (float value)
    {
        juce::uint32 bits = 0;
        std::memcpy (&bits, &value, sizeof (value));
        return bits;
    };

    const auto readings = [&bitsOf] (const LoudnessMeasurement& meter)
    {
        return std::vector<juce::uint32> { bitsOf (meter.getMomentaryLoudness()), bitsOf (meter.getShortTermLoudness()),
                                           bitsOf (meter.getIntegratedLoudness()), bitsOf (meter.getLoudnessRangeStart()),
                                           bitsOf (meter.getLoudnessRangeEnd()) };
    };

    for (const int channels : { 2, 3, 5, 6, 8, 9 })
    {
        const auto signal = levelVaryingPinkNoise (48000.0, channels, 8.0, static_cast<std::uint64_t> (channels));

        for (int k = 0; k < channels; ++k)
        {
            SCOPED_TRACE (juce::String (channels) + " channels, channel " + juce::String (k));
            std::vector<double> onlyK (static_cast<size_t> (channels), 0.0);
            onlyK[static_cast<size_t> (k)] = 1.0;

            LoudnessMeasurement wide;
            wide.setChannelWeights (onlyK);
            wide.prepare (channels, 4800, 48000.0);

            LoudnessMeasurement mono;
            mono.setChannelWeights ({ 1.0 });
            mono.prepare (1, 4800, 48000.0);

            int blocks = 0;
            int differing = 0;
            const std::vector<int> blockSizes { 4800, 333, 1, 4800, 960 };
            size_t next = 0;

            for (int start = 0; start < signal.getNumSamples(); ++blocks)
            {
                const int length = std::min (blockSizes[next++ % blockSizes.size()], signal.getNumSamples() - start);
                auto* const* all = const_cast<float* const*> (signal.audio.getArrayOfReadPointers());
                const juce::AudioBuffer<float> wideBlock (all, channels, start, length);
                const juce::AudioBuffer<float> monoBlock (all + k, 1, start, length);
                wide.process (wideBlock);
                mono.process (monoBlock);
                differing += readings (wide) != readings (mono) ? 1 : 0;
                start += length;

                if (blocks == 1000)
                {
                    wide.reset();
                    mono.reset();
                }
            }

            EXPECT_EQ (differing, 0);
            EXPECT_GT (mono.getShortTermLoudness(), -60.0f);
        }
    }
}

TEST (LoudnessMeasurementChannels, ASteadyToneReadsTheSameShortTermAsMomentaryAtEveryBin)
{
    // Both are means over whole windows of the same tone: a bin missed or counted twice in the
    // 3 s sum (1/300 of it) would show as 0.014 LU. Over several turns of the ring, in odd blocks.
    for (const int channels : { 1, 2, 6 })
    {
        SCOPED_TRACE (juce::String (channels) + " channels");
        const auto tone = sine (1000.0, -20.0, 48000.0, channels, 12.0);
        LoudnessMeasurement meter;
        meter.prepare (channels, 4800, 48000.0);

        int checked = 0;
        double worst = 0.0;
        int fed = 0;

        forEachBlock (tone, std::vector<int> { 480, 4800, 7, 1000 }, [&] (juce::AudioBuffer<float>& block) {
            meter.process (block);
            fed += block.getNumSamples();

            if (fed > 3 * 48000)
            {
                worst = std::max (worst, std::abs (static_cast<double> (meter.getShortTermLoudness() - meter.getMomentaryLoudness())));
                ++checked;
            }
        });

        EXPECT_GT (checked, 200);
        EXPECT_LT (worst, 0.002);
    }
}
