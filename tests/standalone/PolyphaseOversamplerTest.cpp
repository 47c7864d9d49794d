/*
 * Checks the half-band filter design against known figures, then the oversampler built on it:
 * factor choice, latency, alias rejection, equal SIMD and portable results, re-preparation and
 * allocation-free processing. The signals are sines, whose delayed value can be calculated at any
 * fractional latency, and seeded noise for exact comparisons. Most oversampler tests go through
 * roundTrip(), where upsample() fills the oversampler's own buffer and downsample() reads it back,
 * so the two calls have to alternate.
 */
#include "standalone/PolyphaseOversampler.h"
#include "standalone/PolyphaseIirDesigner.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The phase is calculated from i and not accumulated, so sample i matches the formula in
// largestDeviationFromDelayed() without drift.
std::vector<float> sine (double cyclesPerSample, int numSamples, double amplitude = 0.5)
{
    std::vector<float> samples (static_cast<size_t> (numSamples));

    for (int i = 0; i < numSamples; ++i)
        samples[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * pi * cyclesPerSample * i));

    return samples;
}

std::vector<float> noise (int numSamples, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> samples (static_cast<size_t> (numSamples));

    for (auto& s : samples)
        s = uniform (random);

    return samples;
}

/** Runs a mono signal up and down in blocks of blockSize; returns the result. */
std::vector<float> roundTrip (PolyphaseOversampler& oversampler, const std::vector<float>& signal, int blockSize)
{
    std::vector<float> out (signal.size());

    // Only whole blocks are run; a remainder would stay zero in the result. The callers therefore
    // pass lengths that blockSize divides, such as 48000 in blocks of 480.
    for (size_t start = 0; start + static_cast<size_t> (blockSize) <= signal.size();
         start += static_cast<size_t> (blockSize))
    {
        const float* in[] = { signal.data() + start };
        float* outs[] = { out.data() + start };
        oversampler.upsample (in);
        oversampler.downsample (outs);
    }

    return out;
}

/** Largest difference between out[i] and the signal's value latency samples earlier, where the
    filters have settled. */
double largestDeviationFromDelayed (const std::vector<float>& out, double cyclesPerSample, double latency,
                                    double amplitude)
{
    double largest = 0.0;

    // The first half is skipped as the filters' settling time: 24000 of 48000 samples. The latency
    // may be fractional, so the expected value comes from the sine itself and not from an earlier
    // sample.
    for (size_t i = out.size() / 2; i < out.size(); ++i)
    {
        const double expected = amplitude * std::sin (2.0 * pi * cyclesPerSample * (static_cast<double> (i) - latency));
        largest = std::max (largest, std::abs (out[i] - expected));
    }

    return largest;
}

double rms (const float* samples, size_t count)
{
    double sum = 0.0;

    for (size_t i = 0; i < count; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];

    return std::sqrt (sum / static_cast<double> (count));
}
} // namespace

TEST (PolyphaseIirDesigner, CoefficientsAndAttenuationsOfBothStages)
{
    // A transition bandwidth of 0.01 takes 13 coefficients for about 113 dB, while 0.255 reaches
    // about 118 dB with only 4. The tolerance of 5e-5 pins the coefficients to four decimals.
    const auto first = PolyphaseIirDesigner::designCoefficientsForCount (13, 0.01);
    ASSERT_EQ (first.size(), 13u);
    EXPECT_NEAR (first.front(), 0.0316, 5e-5);
    EXPECT_NEAR (first.back(), 0.9887, 5e-5);
    EXPECT_NEAR (PolyphaseIirDesigner::attenuationForCount (13, 0.01), 113.4, 0.05);

    const auto later = PolyphaseIirDesigner::designCoefficientsForCount (4, 0.255);
    const double expectedLater[] = { 0.0419, 0.1689, 0.3906, 0.7439 };
    ASSERT_EQ (later.size(), 4u);

    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR (later[i], expectedLater[i], 5e-5) << i;

    EXPECT_NEAR (PolyphaseIirDesigner::attenuationForCount (4, 0.255), 118.5, 0.05);

    // Both sets have to be strictly ascending, so a reordered or repeated coefficient fails here.
    for (const auto* set : { &first, &later })
        for (size_t i = 1; i < set->size(); ++i)
            EXPECT_LT ((*set)[i - 1], (*set)[i]);
}

TEST (PolyphaseIirDesigner, TheOrderForAnAttenuationIsTheSmallestThatReachesIt)
{
    for (const double tbw : { 0.01, 0.05, 0.255 })
    {
        SCOPED_TRACE (tbw);
        const auto q = PolyphaseIirDesigner::transitionParameters (tbw).q;

        for (const double attenuation : { 30.0, 60.0, 96.0, 140.0 })
        {
            const int order = PolyphaseIirDesigner::filterOrder (attenuation, q);
            EXPECT_EQ (order % 2, 1);
            EXPECT_GE (order, 3);
            EXPECT_GE (PolyphaseIirDesigner::attenuationForOrder (order, q), attenuation);

            // Orders are odd, so the next smaller one is two less, and it has to miss the
            // attenuation. Order 3 is the lowest allowed and has no smaller one to try.
            if (order > 3)
            {
                EXPECT_LT (PolyphaseIirDesigner::attenuationForOrder (order - 2, q), attenuation);
            }

            EXPECT_EQ (PolyphaseIirDesigner::designCoefficients (attenuation, tbw).size(),
                       static_cast<size_t> (PolyphaseIirDesigner::coefficientCount (order)));
        }
    }

    EXPECT_EQ (PolyphaseIirDesigner::integerPower (0.5, 0), 1.0);
    // Exact comparison works here because powers of 0.5 and 3^7 = 2187 have exact double values.
    EXPECT_EQ (PolyphaseIirDesigner::integerPower (0.5, 10), std::pow (0.5, 10));
    EXPECT_EQ (PolyphaseIirDesigner::integerPower (3.0, 7), 2187.0);
}

TEST (PolyphaseOversampler, FactorPerRatePair)
{
    struct Case
    {
        double sampleRate;
        int minimumRate, factor;
    };

    // The factor is the smallest power of two that reaches the minimum rate: 44100 * 4 = 176400
    // falls short of 192000, so it takes 8, while 48000 * 4 meets it exactly. A rate already high
    // enough, a minimum of 0 or a sample rate of 0 gives 1.
    const Case cases[] = {
        { 44100.0, 192000, 8 },  { 48000.0, 192000, 4 },  { 88200.0, 192000, 4 }, { 96000.0, 192000, 2 },
        { 192000.0, 192000, 1 }, { 384000.0, 192000, 1 }, { 44100.0, 0, 1 },      { 0.0, 192000, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " -> " << c.minimumRate);
        EXPECT_EQ (PolyphaseOversampler::factorForRates (c.sampleRate, c.minimumRate), c.factor);

        PolyphaseOversampler oversampler;
        oversampler.prepareForRates (c.sampleRate, c.minimumRate, 2, 64);
        EXPECT_EQ (oversampler.getFactor(), c.factor);
        EXPECT_EQ (oversampler.getOversampledBlockSize(), 64 * c.factor);
        EXPECT_EQ (oversampler.getNumChannels(), 2);
    }
}

TEST (PolyphaseOversampler, FactorOneCopiesBlocksUnchanged)
{
    PolyphaseOversampler oversampler;
    oversampler.prepareForRates (192000.0, 192000, 1, 256);
    const auto signal = noise (1024, 1);
    // Compared exactly, since with factor one no filter may touch the samples.
    EXPECT_EQ (roundTrip (oversampler, signal, 256), signal);
    EXPECT_EQ (oversampler.latencyInSamples(), 0.0);
}

TEST (PolyphaseOversampler, UpThenDownReturnsALowSineDelayedByTheReportedLatency)
{
    for (const int factor : { 2, 4, 8, 16, 64 })
    {
        SCOPED_TRACE (factor);
        PolyphaseOversampler oversampler;
        oversampler.prepare (factor, 1, 480);
        EXPECT_EQ (oversampler.getFactor(), factor);
        EXPECT_EQ (oversampler.roundedLatency(), static_cast<int> (std::lround (oversampler.latencyInSamples())));

        for (const double hz : { 100.0, 1000.0 })
        {
            SCOPED_TRACE (hz);
            const double f = hz / 48000.0;
            const auto out = roundTrip (oversampler, sine (f, 48000), 480);
            EXPECT_LT (largestDeviationFromDelayed (out, f, oversampler.latencyInSamples(), 0.5), 1e-3);
            // Clears what the 100 Hz run left in the filters, so the next frequency starts from
            // silence.
            oversampler.resetStages();
        }
    }
}

TEST (PolyphaseOversampler, DownsamplingRemovesWhatLiesAboveTheBaseNyquist)
{
    for (const int factor : { 2, 4, 8 })
    {
        SCOPED_TRACE (factor);
        constexpr int blockSize = 512;
        PolyphaseOversampler oversampler;
        oversampler.prepare (factor, 1, blockSize);

        // 0.6 of the base rate, written straight into the oversampled buffer: it would alias to
        // 0.4 of the base rate.
        const double f = 0.6 / factor;
        std::vector<float> out (blockSize * 40);
        // Counts on across the blocks to keep the sine continuous; restarting it in each block
        // would add clicks, whose energy partly lies below the base Nyquist and would pass the
        // filter.
        int n = 0;

        for (size_t start = 0; start < out.size(); start += blockSize)
        {
            float* high = oversampler.getOutputPointer (0);

            for (int i = 0; i < oversampler.getOversampledBlockSize(); ++i, ++n)
                high[i] = static_cast<float> (std::sin (2.0 * pi * f * n));

            float* outs[] = { out.data() + start };
            oversampler.downsample (outs);
        }

        const double settled = rms (out.data() + out.size() / 2, out.size() / 2);
        // sqrt(0.5) is the RMS of a sine of amplitude 1, so this is the level relative to the
        // input; -100 dB is a ratio of 1e-5.
        EXPECT_LT (20.0 * std::log10 (settled / std::sqrt (0.5)), -100.0);
    }
}

TEST (PolyphaseOversampler, SimdAndPortableStagesGiveTheSameSamples)
{
    const auto input = noise (4096, 7);

    for (const auto& set : { PolyphaseIirDesigner::designCoefficientsForCount (13, 0.01),
                             PolyphaseIirDesigner::designCoefficientsForCount (4, 0.255) })
    {
        // Each variant has stages of its own, because a stage carries filter state from sample to
        // sample.
        HalfbandUpStage upNative (set), upPortable (set);
        HalfbandDownStage downNative (set), downPortable (set);
        std::vector<float> highNative (8192), highPortable (8192), lowNative (4096), lowPortable (4096);

        upNative.process<HalfbandLanes::Native> (input.data(), highNative.data(), 4096);
        upPortable.process<HalfbandLanes::Portable> (input.data(), highPortable.data(), 4096);
        // Exact equality is intended: a SIMD change that merely rounds differently fails. Once
        // this holds, both down stages get the same input, and a difference below is their own.
        EXPECT_EQ (highNative, highPortable);

        downNative.process<HalfbandLanes::Native> (highNative.data(), lowNative.data(), 4096);
        downPortable.process<HalfbandLanes::Portable> (highPortable.data(), lowPortable.data(), 4096);
        EXPECT_EQ (lowNative, lowPortable);
    }
}

TEST (PolyphaseOversampler, PreparingAgainKeepsTheStatesAndGrowsTheBuffers)
{
    const auto signal = noise (64 * 8, 3);

    // The same signal in 64-sample blocks throughout ...
    PolyphaseOversampler reference;
    reference.prepare (4, 1, 64);
    const auto expected = roundTrip (reference, signal, 64);

    // ... and with the block size changed twice between blocks, the second time to a larger one.
    PolyphaseOversampler oversampler;
    oversampler.prepare (4, 1, 64);
    std::vector<float> out (signal.size());
    // The sizes add up to 512, the length of the signal, so the output can be compared whole.
    const int sizes[] = { 64, 128, 32, 256, 32 };
    size_t start = 0;

    for (const int size : sizes)
    {
        // With factor and channel count unchanged the filter states have to survive this call;
        // were they cleared, the output would depart from the reference after the first block.
        oversampler.prepare (4, 1, size);
        EXPECT_EQ (oversampler.getBlockSize(), size);
        EXPECT_EQ (oversampler.getOversampledBlockSize(), 4 * size);

        // Preparing zeroes the buffers.
        const float* high = oversampler.getOutputPointer (0);
        // The pointer is fetched again after each prepare(), since growing the buffer may move it.
        EXPECT_EQ (rms (high, static_cast<size_t> (4 * size)), 0.0);

        const float* in[] = { signal.data() + start };
        float* outs[] = { out.data() + start };
        oversampler.upsample (in);
        oversampler.downsample (outs);
        start += static_cast<size_t> (size);
    }

    ASSERT_EQ (start, signal.size());
    EXPECT_EQ (out, expected);

    // A new factor starts from silence.
    oversampler.prepare (2, 1, 64);
    const std::vector<float> silence (64, 0.0f);
    // The stages have just processed noise, so any state kept across the change of factor would
    // ring on into this output.
    EXPECT_EQ (roundTrip (oversampler, silence, 64), silence);
}

TEST (PolyphaseOversampler, ProcessingDoesNotAllocate)
{
    PolyphaseOversampler oversampler;
    oversampler.prepare (8, 2, 512);
    const auto left = noise (512, 1), right = noise (512, 2);
    std::vector<float> outLeft (512), outRight (512);
    const float* in[] = { left.data(), right.data() };
    float* out[] = { outLeft.data(), outRight.data() };

    // Counting begins only here, after prepare() and the test's own vectors have allocated.
    ScopedAllocationCounter allocations;

    for (int i = 0; i < 10; ++i)
    {
        oversampler.upsample (in);
        oversampler.downsample (out);
    }

    EXPECT_EQ (allocations.count(), 0u);
}
