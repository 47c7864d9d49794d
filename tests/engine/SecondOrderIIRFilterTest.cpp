/*
 * Checks the second-order filter's coefficients at two sample rates, its per-channel state and its
 * exact output. The processing tests call prepareToPlay first, because it fixes the rate and the
 * number of filtered channels, and then hand the filter copies of an input, since process
 * overwrites its buffer. The results are held against a second filter fed in another way, against
 * the untouched input, or against ReferenceSection, which runs the recursion with the filter's
 * active coefficients. State stays in a filter from one call to the next, so paths that are
 * compared each need a filter of their own.
 */
#include "engine/SecondOrderIIRFilter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
using Coefficients = SecondOrderIIRFilter::Coefficients;

struct NamedSection
{
    const char* name;
    Coefficients reference; // at 48 kHz
};

// The two K-weighting stages as ITU-R BS.1770 publishes them for 48 kHz, and an arbitrary
// resonant low-pass to show nothing depends on those two sets.
const NamedSection sections[] = {
    { "pre-filter", { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 } },
    { "RLB high-pass", { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 } },
    { "low-pass", { 0.0200833655642112, 0.0401667311284225, 0.0200833655642112, -1.56101807580072, 0.641351538057563 } },
};

SecondOrderIIRFilter makeFilter (const Coefficients& c)
{
    return { c.b0, c.b1, c.b2, c.a1, c.a2 };
}

// Compares raw bytes, so 0.0 and -0.0 count as different, while a NaN equals one with the same
// bits. The lengths are compared first, which keeps memcmp from reading past the shorter buffer.
bool sameBits (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    return a.getNumSamples() == b.getNumSamples()
        && std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB),
                        sizeof (float) * (size_t) a.getNumSamples())
               == 0;
}

// The noise is generated for 48 kHz even where a test prepares its filter for another rate. Those
// tests compare paths that get the same samples, so the mismatch does not affect the result.
juce::AudioBuffer<float> noise (int channels, double seconds, std::uint64_t seed = 3)
{
    return testsignals::pinkNoise (-12.0, 48000.0, channels, seconds, seed).audio;
}
} // namespace

TEST (SecondOrderIIRFilter, At48kHzTheActiveCoefficientsAreTheConstructorsBitForBit)
{
    for (const auto& section : sections)
    {
        SCOPED_TRACE (section.name);
        auto filter = makeFilter (section.reference);

        // Also after a detour through another rate: the 48 kHz set must not be re-derived.
        for (double rate : { 48000.0, 44100.0, 48000.0 })
            filter.prepareToPlay (2, rate);

        // The loop above ends on 48000, so this reads the set in force after the return from
        // 44100. Comparing with EXPECT_EQ leaves no room for rounding from a derivation.
        const auto active = filter.getActiveCoefficients();
        EXPECT_EQ (active.b0, section.reference.b0);
        EXPECT_EQ (active.b1, section.reference.b1);
        EXPECT_EQ (active.b2, section.reference.b2);
        EXPECT_EQ (active.a1, section.reference.a1);
        EXPECT_EQ (active.a2, section.reference.a2);
    }
}

TEST (SecondOrderIIRFilter, At44100HzTheKWeightingMatchesThePublishedCoefficients)
{
    struct Case
    {
        SecondOrderIIRFilter filter;
        Coefficients expected;
    };

    Case cases[] = {
        { SecondOrderIIRFilter::makeKWeightingPreFilter(),
          { 1.53084123005, -2.65097999515, 1.16907907992, -1.66365511326, 0.71259542807 } },
        { SecondOrderIIRFilter::makeKWeightingRlbFilter(),
          { 0.99956006454, -1.99912012909, 0.99956006454, -1.98916967363, 0.98919903579 } },
    };

    for (auto& c : cases)
    {
        c.filter.prepareToPlay (1, 44100.0);
        const auto active = c.filter.getActiveCoefficients();
        constexpr double tolerance = 1.0e-10; // the published values have 11 decimals
        // Rounding to 11 decimals moves a value by at most 5e-12, so the tolerance is twenty times
        // what the published figures lose.
        EXPECT_NEAR (active.b0, c.expected.b0, tolerance);
        EXPECT_NEAR (active.b1, c.expected.b1, tolerance);
        EXPECT_NEAR (active.b2, c.expected.b2, tolerance);
        EXPECT_NEAR (active.a1, c.expected.a1, tolerance);
        EXPECT_NEAR (active.a2, c.expected.a2, tolerance);
    }
}

TEST (SecondOrderIIRFilter, ChannelsBeyondThePreparedCountPassUnchanged)
{
    auto filter = SecondOrderIIRFilter::makeKWeightingPreFilter();
    filter.prepareToPlay (2, 48000.0);

    const auto input = noise (4, 0.2);
    auto buffer = input;
    filter.process (buffer);

    // The first two channels must change; otherwise a filter that did nothing at all would pass
    // the two checks that follow.
    EXPECT_FALSE (sameBits (buffer, 0, input, 0));
    EXPECT_FALSE (sameBits (buffer, 1, input, 1));
    EXPECT_TRUE (sameBits (buffer, 2, input, 2));
    EXPECT_TRUE (sameBits (buffer, 3, input, 3));
}

TEST (SecondOrderIIRFilter, ABufferWithFewerChannelsLeavesTheOtherChannelsStateAlone)
{
    // Channel 1 sees A, then nothing while a mono block passes, then C; its output for C must be
    // what a filter that saw only A then C gives.
    const auto a = noise (2, 0.05, 4);
    const auto b = noise (1, 0.05, 5);
    const auto c = noise (2, 0.05, 6);

    for (double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        auto filter = SecondOrderIIRFilter::makeKWeightingRlbFilter();
        auto reference = SecondOrderIIRFilter::makeKWeightingRlbFilter();
        filter.prepareToPlay (2, rate);
        reference.prepareToPlay (2, rate);

        // Each block is copied because process writes its result over the input, and the same
        // noise is needed again for the reference and for the next rate.
        auto blockA = a, blockB = b, blockC = c;
        auto referenceA = a, referenceC = c;
        filter.process (blockA);
        filter.process (blockB);
        filter.process (blockC);
        reference.process (referenceA);
        reference.process (referenceC);

        EXPECT_TRUE (sameBits (blockC, 1, referenceC, 1));
        EXPECT_FALSE (sameBits (blockC, 0, referenceC, 0)); // channel 0 did see block B
    }
}

TEST (SecondOrderIIRFilter, ProcessingInPiecesEqualsProcessingTheWhole)
{
    const auto input = noise (3, 0.1);

    auto whole = input;
    auto filterWhole = SecondOrderIIRFilter::makeKWeightingPreFilter();
    filterWhole.prepareToPlay (3, 96000.0);
    filterWhole.process (whole);

    auto pieces = input;
    auto filterPieces = SecondOrderIIRFilter::makeKWeightingPreFilter();
    filterPieces.prepareToPlay (3, 96000.0);
    // The pieces are 1, 7, 992 and 1 samples long, then the rest. Single samples and odd starts
    // make the filter resume from its stored state at places a block loop would not choose.
    const int splits[] = { 0, 1, 8, 1000, 1001, input.getNumSamples() };

    for (size_t i = 0; i + 1 < std::size (splits); ++i)
    {
        float* channels[3];

        for (int channel = 0; channel < 3; ++channel)
            channels[channel] = pieces.getWritePointer (channel, splits[i]);

        // The pointers already stand at the start of the piece, so only its length is passed. The
        // result equals the whole pass only if both state values of each channel survive between
        // calls.
        filterPieces.process (channels, 3, splits[i + 1] - splits[i]);
    }

    for (int channel = 0; channel < 3; ++channel)
        EXPECT_TRUE (sameBits (pieces, channel, whole, channel)) << "channel " << channel;
}

TEST (SecondOrderIIRFilter, SilenceAfterASignalBecomesExactZeros)
{
    const auto signal = testsignals::pinkNoise (0.0, 48000.0, 2, 0.5, 7);
    const auto silence = testsignals::silence (2, 48000.0, 2.0);
    auto buffer = testsignals::concatenate ({ &signal, &silence }).audio;

    for (const auto& section : sections)
    {
        SCOPED_TRACE (section.name);
        auto filter = makeFilter (section.reference);
        filter.prepareToPlay (2, 48000.0);
        auto output = buffer;
        filter.process (output);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* y = output.getReadPointer (channel);
            // Half a second at 48 kHz puts the first silent sample at 24000. The last loop
            // therefore starts at 72000 and checks the second half of the silence.
            const auto silenceStart = signal.getNumSamples();
            int tinyOutputs = 0;

            // Nothing small enough to turn denormal further down the chain ever leaves the filter.
            for (int i = silenceStart; i < output.getNumSamples(); ++i)
                if (y[i] != 0.0f && std::abs (y[i]) <= 1.0e-8f)
                    ++tinyOutputs;

            EXPECT_EQ (tinyOutputs, 0);
            EXPECT_NE (y[silenceStart], 0.0f); // the decay is still audible at first

            // After a second of silence every output is an exact zero.
            for (int i = silenceStart + 48000; i < output.getNumSamples(); ++i)
                ASSERT_EQ (y[i], 0.0f) << "sample " << i;
        }
    }
}

TEST (SecondOrderIIRFilter, ResetThenTheSameInputReproducesAFreshFilter)
{
    const auto first = noise (2, 0.3, 8);
    const auto second = noise (2, 0.3, 9);

    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        auto used = SecondOrderIIRFilter::makeKWeightingPreFilter();
        used.prepareToPlay (2, rate);
        auto scratch = first;
        used.process (scratch);
        // No prepareToPlay follows, so reset has to clear the state of both channels and still
        // leave the coefficients for the current rate and the channel count in place.
        used.reset();

        auto fresh = SecondOrderIIRFilter::makeKWeightingPreFilter();
        fresh.prepareToPlay (2, rate);

        auto fromUsed = second;
        auto fromFresh = second;
        used.process (fromUsed);
        fresh.process (fromFresh);

        EXPECT_TRUE (sameBits (fromUsed, 0, fromFresh, 0));
        EXPECT_TRUE (sameBits (fromUsed, 1, fromFresh, 1));
    }
}

namespace
{
/** The recursion written out for one channel, sample by sample, in the order the filter computes
    it: today's results, which any faster form of the filter must reproduce bit for bit. */
struct ReferenceSection
{
    Coefficients c;
    // The intermediate value w of the previous sample and of the one before it. They are kept in
    // double although input and output are float, and start at zero like a freshly prepared
    // filter.
    double z1 = 0.0, z2 = 0.0;

    float process (float input)
    {
        // A NaN or infinity let through here would enter z1 and spoil every later sample of the
        // channel, because the recursion feeds on its own state.
        const double x = std::isfinite (input) ? static_cast<double> (input) : 0.0;
        // The grouping here and the order of the sum below are part of the expected result:
        // floating-point addition rounds at each step, so regrouping the terms can change the last
        // bit.
        const double w = (x - c.a2 * z2) - c.a1 * z1;
        double y = c.b1 * z1 + c.b0 * w + c.b2 * z2;
        // z2 must take the old z1 before w replaces it; the other way round, both would hold w.
        z2 = z1;
        z1 = w;

        // Written as a negation so that a NaN also becomes zero. Only the output is flushed or
        // limited; z1 and z2 keep their values. With b0 at 1.535, an input of 3e38 from rest gives
        // about 4.6e38, beyond the float range, and leaves as 1e15.
        if (! (y < -1.0e-8 || y > 1.0e-8))
            y = 0.0;
        else if (std::abs (y) >= 1.0e15)
            y = std::copysign (1.0e15, y);

        return static_cast<float> (y);
    }
};

/** Noise with the samples that take other paths through a vectorised filter: NaN, infinities,
    the largest floats, denormals, exact zeros and a quiet stretch that reaches the flush. */
juce::AudioBuffer<float> awkwardInput (int channels)
{
    auto audio = noise (channels, 0.1, 11);
    const float specials[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 3.0e38f, -3.0e38f, 1.0e-40f, -0.0f };

    // Channel 0 gets its specials at 100, 137 and so on up to 322, and each further channel 5
    // samples later. No two channels have one at the same sample, so channels filtered side by
    // side must be treated separately.
    for (int channel = 0; channel < channels; ++channel)
    {
        auto* x = audio.getWritePointer (channel);

        for (size_t k = 0; k < std::size (specials); ++k)
            x[100 + 37 * (int) k + 5 * channel] = specials[k];

        // 500 exact zeros, then 500 samples of 1e-12, far below the 1e-8 output threshold but
        // still driving the state. The input must hold at least 3000 samples.
        for (int i = 2000; i < 3000; ++i)
            x[i] = i < 2500 ? 0.0f : 1.0e-12f;
    }

    return audio;
}
} // namespace

TEST (SecondOrderIIRFilter, OnePassAndTheCascadeEqualTheRecursionWrittenOutBitForBit)
{
    // Channels are filtered four at a time (with AVX), then in pairs side by side; odd counts leave
    // one alone. Pieces of odd lengths start the recursions from stored state.
    for (int channels : { 1, 2, 3, 4, 5, 6, 10 })
    {
        for (double rate : { 48000.0, 44100.0 })
        {
            SCOPED_TRACE (testing::Message() << channels << " channels at " << rate << " Hz");
            const auto input = awkwardInput (channels);
            const int length = input.getNumSamples();

            auto pre = SecondOrderIIRFilter::makeKWeightingPreFilter();
            auto rlb = SecondOrderIIRFilter::makeKWeightingRlbFilter();
            // A separate filter for the single pass: running it through pre as well would send
            // every sample twice through the same state.
            auto single = SecondOrderIIRFilter::makeKWeightingPreFilter();
            pre.prepareToPlay (channels, rate);
            rlb.prepareToPlay (channels, rate);
            single.prepareToPlay (channels, rate);

            juce::AudioBuffer<float> expectedSingle (channels, length), expectedCascade (channels, length);

            for (int channel = 0; channel < channels; ++channel)
            {
                // Read after prepareToPlay, so these are the coefficients for the rate under test.
                // New sections for each channel start with zero state.
                ReferenceSection first { pre.getActiveCoefficients() }, second { rlb.getActiveCoefficients() };

                for (int i = 0; i < length; ++i)
                {
                    // The second section receives the first one's output after flushing, limiting
                    // and rounding to float. A cascade that passed the double on would differ in
                    // the last bits.
                    const auto once = first.process (input.getSample (channel, i));
                    expectedSingle.setSample (channel, i, once);
                    expectedCascade.setSample (channel, i, second.process (once));
                }
            }

            auto inPlace = input;
            juce::AudioBuffer<float> cascaded (channels, length);
            const int splits[] = { 0, 1, 2, 3, 480, 1001, 2999, length };

            for (size_t p = 0; p + 1 < std::size (splits); ++p)
            {
                const int start = splits[p], count = splits[p + 1] - splits[p];
                std::vector<float*> inPlaceChannels, cascadedChannels;

                for (int channel = 0; channel < channels; ++channel)
                {
                    inPlaceChannels.push_back (inPlace.getWritePointer (channel, start));
                    cascadedChannels.push_back (cascaded.getWritePointer (channel, start));
                }

                single.process (inPlaceChannels.data(), channels, count);
                // The start offset applies to the input pointers only, which point at the
                // beginning of the buffer; the output pointers were already moved to the start of
                // the piece.
                SecondOrderIIRFilter::processCascade (pre, rlb, input.getArrayOfReadPointers(), start,
                                                      cascadedChannels.data(), channels, count);
            }

            for (int channel = 0; channel < channels; ++channel)
            {
                EXPECT_TRUE (sameBits (inPlace, channel, expectedSingle, channel)) << "one section, channel " << channel;
                EXPECT_TRUE (sameBits (cascaded, channel, expectedCascade, channel)) << "cascade, channel " << channel;
            }
        }
    }
}

TEST (SecondOrderIIRFilter, TheCascadeWorksInPlaceAndLeavesChannelsBeyondThePreparedOnes)
{
    const auto input = noise (3, 0.05, 12);

    auto pre = SecondOrderIIRFilter::makeKWeightingPreFilter();
    auto rlb = SecondOrderIIRFilter::makeKWeightingRlbFilter();
    pre.prepareToPlay (2, 48000.0);
    rlb.prepareToPlay (2, 48000.0);
    auto inPlace = input;
    // Input and output are the same memory here, so each sample must be read before its result is
    // written. Three channels are passed although both filters are prepared for two.
    SecondOrderIIRFilter::processCascade (pre, rlb, inPlace.getArrayOfReadPointers(), 0,
                                          inPlace.getArrayOfWritePointers(), 3, inPlace.getNumSamples());

    auto preAlone = SecondOrderIIRFilter::makeKWeightingPreFilter();
    auto rlbAlone = SecondOrderIIRFilter::makeKWeightingRlbFilter();
    preAlone.prepareToPlay (2, 48000.0);
    rlbAlone.prepareToPlay (2, 48000.0);
    auto twoPasses = input;
    preAlone.process (twoPasses);
    rlbAlone.process (twoPasses);

    for (int channel = 0; channel < 3; ++channel)
        EXPECT_TRUE (sameBits (inPlace, channel, twoPasses, channel)) << "channel " << channel;

    // The loop above would also pass if both ways changed the third channel alike, so it is
    // compared with the original input too.
    EXPECT_TRUE (sameBits (inPlace, 2, input, 2));
}
