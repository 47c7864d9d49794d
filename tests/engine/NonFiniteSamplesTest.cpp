#include "engine/FiniteSamples.h"
#include "engine/LoudnessMeasurement.h"
#include "engine/MeasurementTiming.h"
#include "engine/SecondOrderIIRFilter.h"
#include "engine/TruePeakMeter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace testsignals;

// One broken sample (a NaN or an infinity from a faulty plug-in before the meter, or a run of
// denormals) must not knock a measurement out: the engines count it as 0.

namespace
{
constexpr double rate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float denormal = 1.0e-39f;

struct Measured
{
    LoudnessReading loudness;
    std::vector<float> perChannel;
    double samplePeak, truePeak;
};

Measured measureWithPeaks (const Signal& signal)
{
    LoudnessMeasurement meter;
    meter.prepare (signal.getNumChannels(), 512, signal.sampleRate);
    TruePeakMeter peaks;
    peaks.prepare (2, signal.getNumChannels(), 512, signal.sampleRate);
    EXPECT_TRUE (peaks.waitUntilReady (10000));

    forEachBlock (signal, 512, [&] (juce::AudioBuffer<float>& block) {
        meter.process (block);
        peaks.process (block);
    });

    return { read (meter), readPerChannel (meter), peaks.getMaximumSamplePeak(), peaks.getMaximumTruePeak() };
}

struct DamageCase
{
    const char* name;
    float value;
    int length;      // samples in a row
    bool allChannels; // else only the first channel
};
} // namespace

TEST (NonFiniteSamples, ASingleBadSampleOrADenormalRunLeavesEveryValueOfTheToneAsItWas)
{
    // A -23 LUFS stereo tone of 12 s; the damage lies at 5 s, so every window (momentary,
    // short-term, the gates and the loudness range) has seen it by the end, and the momentary and
    // short-term windows have seen it pass.
    const auto clean = multichannelSine (997.0, { -23.0, -23.0 }, rate, 12.0);
    const auto reference = measureWithPeaks (clean);
    ASSERT_NEAR (reference.loudness.integrated, -23.0f, 0.1f);
    ASSERT_GT (reference.loudness.rangeStart, LoudnessMeasurement::noValue);

    const DamageCase cases[] = {
        { "NaN", notANumber, 1, false },
        { "+Inf", infinity, 1, false },
        { "-Inf", -infinity, 1, false },
        { "NaN in every channel", notANumber, 1, true },
        { "+Inf run", infinity, 64, true },
        { "denormal run", denormal, 480, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto damaged = multichannelSine (997.0, { -23.0, -23.0 }, rate, 12.0);
        const int start = static_cast<int> (5.0 * rate);

        for (int channel = 0; channel < (c.allChannels ? 2 : 1); ++channel)
            for (int i = 0; i < c.length; ++i)
                damaged.audio.setSample (channel, start + i, c.value);

        const auto result = measureWithPeaks (damaged);
        const auto& r = result.loudness;
        const auto& e = reference.loudness;

        const std::pair<const char*, std::pair<double, double>> values[] = {
            { "integrated", { r.integrated, e.integrated } },
            { "short-term", { r.shortTerm, e.shortTerm } },
            { "maximum short-term", { r.maximumShortTerm, e.maximumShortTerm } },
            { "momentary", { r.momentary, e.momentary } },
            { "maximum momentary", { r.maximumMomentary, e.maximumMomentary } },
            { "range start", { r.rangeStart, e.rangeStart } },
            { "range end", { r.rangeEnd, e.rangeEnd } },
            { "sample peak", { result.samplePeak, reference.samplePeak } },
            { "true peak", { result.truePeak, reference.truePeak } },
        };

        for (const auto& [name, pair] : values)
        {
            EXPECT_TRUE (std::isfinite (pair.first)) << name;
            EXPECT_NEAR (pair.first, pair.second, 0.1) << name;
        }

        ASSERT_EQ (result.perChannel.size(), reference.perChannel.size());

        for (size_t channel = 0; channel < result.perChannel.size(); ++channel)
        {
            EXPECT_TRUE (std::isfinite (result.perChannel[channel])) << "channel " << channel + 1;
            EXPECT_NEAR (result.perChannel[channel], reference.perChannel[channel], 0.1) << "channel " << channel + 1;
        }
    }
}

TEST (NonFiniteSamples, TheKWeightingFilterTreatsThemAsZeroAndStaysFinite)
{
    // The filter's state must never take a non-finite value: after the bad sample, the output is
    // the output of the same signal with a 0 there. A finite but absurd level stays finite too.
    const auto tone = multichannelSine (997.0, { -6.0 }, rate, 0.2);
    const int position = 1000;

    const auto filtered = [] (const juce::AudioBuffer<float>& input)
    {
        auto output = input;
        auto filter = SecondOrderIIRFilter::makeKWeightingRlbFilter();
        filter.prepareToPlay (1, rate);
        filter.process (output);
        return output;
    };

    auto zeroed = tone.audio;
    zeroed.setSample (0, position, 0.0f);
    const auto expected = filtered (zeroed);

    for (const float bad : { notANumber, infinity, -infinity })
    {
        SCOPED_TRACE (bad);
        auto damaged = tone.audio;
        damaged.setSample (0, position, bad);
        const auto output = filtered (damaged);

        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (0, i), expected.getSample (0, i)) << "sample " << i;
    }

    auto huge = tone.audio;
    huge.applyGain (std::numeric_limits<float>::max());
    const auto output = filtered (huge);

    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (output.getSample (0, i)) && std::isfinite (output.getSample (0, i) * output.getSample (0, i)))
            << "sample " << i;
}

TEST (NonFiniteSamples, AbsurdRatesAndLevelsGiveNumbersInRange)
{
    // Every conversion from a floating-point value to an integer is limited first; UBSan checks the
    // rest of the story.
    for (const double badRate : { -1.0, 0.0, 1.0e-300, 1.0e300, (double) infinity, (double) notANumber })
    {
        SCOPED_TRACE (badRate);
        const int bin = MeasurementTiming::samplesPerBin (badRate);
        EXPECT_GE (bin, 0);
        EXPECT_LE (bin, MeasurementTiming::maximumSamplesPerBin);

        const int exponent = TruePeakMeter::oversamplingExponentFor (badRate, 0.5);
        EXPECT_GE (exponent, 0);
        EXPECT_LE (exponent, 4);
    }

    // Full-scale and far louder blocks: the histogram keys are clamped to its range, and every
    // value stays a number.
    LoudnessMeasurement meter;
    meter.prepare (2, 512, rate);
    auto loud = multichannelSine (997.0, { 0.0, 0.0 }, rate, 2.0);
    loud.audio.applyGain (1.0e30f);
    feed (meter, loud, 512);

    const auto reading = read (meter);

    for (const float value : { reading.integrated, reading.momentary, reading.maximumMomentary, reading.shortTerm,
                               reading.rangeStart, reading.rangeEnd })
        EXPECT_TRUE (std::isfinite (value));
}

TEST (NonFiniteSamples, TheLargestMagnitudeIgnoresThemAtEveryLengthAndPosition)
{
    // The peak scans take the maximum four lanes at a time and fall back to the integer rule for
    // results the float maximum cannot tell apart; the answer must not depend on which path ran,
    // nor on whether denormals are flushed.
    struct Pattern
    {
        const char* name;
        float fill;    // every sample, alternating in sign
        float special; // written at the position below
    };

    const Pattern patterns[] = {
        { "a peak", 0.25f, -0.75f },         { "NaN", 0.25f, notANumber },
        { "infinity", 0.25f, -infinity },     { "denormals and a larger one", denormal, 2.0f * denormal },
        { "zeros and a denormal", 0.0f, denormal }, { "zeros and NaN", 0.0f, notANumber },
        { "the largest float", 0.5f, std::numeric_limits<float>::max() },
    };

    const auto reference = [] (const std::vector<float>& samples)
    {
        float largest = 0.0f;

        for (const auto x : samples)
            if (std::isfinite (x) && std::abs (x) > largest)
                largest = std::abs (x);

        return largest;
    };

    std::vector<int> lengths;

    for (int n = 0; n <= 70; ++n)
        lengths.push_back (n);

    lengths.push_back (4800);

    for (const auto& pattern : patterns)
    {
        for (const int n : lengths)
        {
            for (const int position : { 0, n / 2, n - 1 })
            {
                std::vector<float> samples ((size_t) n);

                for (int i = 0; i < n; ++i)
                    samples[(size_t) i] = (i % 2 == 0 ? 1.0f : -1.0f) * pattern.fill;

                if (position >= 0 && position < n)
                    samples[(size_t) position] = pattern.special;

                // The reference compares floats, so it runs before denormals are flushed.
                const auto expected = reference (samples);
                const auto plain = FiniteSamples::largestMagnitude (samples.data(), n);
                const juce::ScopedNoDenormals flushed;
                const auto withFlush = FiniteSamples::largestMagnitude (samples.data(), n);

                ASSERT_EQ (std::memcmp (&plain, &expected, sizeof (float)), 0)
                    << pattern.name << ", " << n << " samples, position " << position;
                ASSERT_EQ (std::memcmp (&withFlush, &expected, sizeof (float)), 0)
                    << pattern.name << ", " << n << " samples, position " << position << ", denormals flushed";
            }
        }
    }
}
