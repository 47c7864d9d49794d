#include "engine/LoudnessHistoryData.h"
#include "engine/MeasurementTiming.h"
#include "engine/ParallelTruePeakMeter.h"
#include "engine/TruePeakMeter.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using Entry = LoudnessHistoryData::Entry;
using testsignals::Signal;

constexpr double pi = juce::MathConstants<double>::pi;
constexpr int readyTimeoutMs = 10000;
constexpr float shortTermOfEveryStep = -20.0f;

double dB (double gain)
{
    return 20.0 * std::log10 (gain);
}

/** The closed form of the worst under-reading: a sine below 20 kHz has its crest at most half the
    angle it turns between two oversampled points away from one of them. */
double worstUnderReading (double sampleRate, int exponent)
{
    return -dB (std::cos (20000.0 / sampleRate * pi / std::pow (2.0, exponent)));
}

/** The processor's order for one block: the loudness engine appends the entries of the 100 ms
    steps the block completes, then the meter writes their peaks. Steps are exactly as long as the
    loudness engine's (ten whole 10 ms bins). */
struct MeteredStream
{
    MeteredStream (double rate, int exponent, int channels, int blockSize, juce::uint8 psrMethod = 2)
        : samplesPerUpdate (MeasurementTiming::samplesPerUpdate (rate))
    {
        history.setPsrMeasurementMethod (psrMethod);
        meter.setLoudnessHistoryData (&history);
        meter.prepare (exponent, channels, blockSize, rate);
        ready = meter.waitUntilReady (readyTimeoutMs);
    }

    /** The loudness side alone, as before true-peak measuring is switched on. */
    void appendEntriesFor (int numSamples)
    {
        for (samplesSinceUpdate += numSamples; samplesSinceUpdate >= samplesPerUpdate; samplesSinceUpdate -= samplesPerUpdate)
        {
            history.addEntry (-20.0f, shortTermOfEveryStep, -20.0f, -25.0f, -15.0f);

            if (history.getNumEntries() % 6000 == 0)
                history.growStorage(); // the growth timer's work; no message loop runs here
        }
    }

    void process (const juce::AudioBuffer<float>& block)
    {
        appendEntriesFor (block.getNumSamples());
        meter.process (block);
    }

    void feed (const Signal& signal, const std::vector<int>& blockSizes)
    {
        testsignals::forEachBlock (signal, blockSizes, [this] (juce::AudioBuffer<float>& block) { process (block); });
    }

    std::vector<Entry> entries() const
    {
        std::vector<Entry> result;

        for (size_t i = 0; i < history.getNumEntries(); ++i)
            result.push_back (history.getEntry (i));

        return result;
    }

    const int samplesPerUpdate;
    int samplesSinceUpdate = 0;
    LoudnessHistoryData history { nullptr, nullptr, nullptr };
    TruePeakMeter meter;
    bool ready = false;
};

/** A sine at a quarter of the rate with 45 degrees of phase: every sample sits at 0.7071 of the
    crest, and the crests lie midway between samples. A 10 ms fade-in keeps the filters' response
    to a hard onset out of the reading. */
Signal quarterRateSine (double rate, double levelDbfs, int channels, double seconds)
{
    auto signal = testsignals::sine (rate / 4.0, levelDbfs, rate, channels, seconds, pi / 4.0);
    signal.audio.applyGainRamp (0, testsignals::samplesFor (0.01, rate), 0.0f, 1.0f);
    return signal;
}

/** Largest magnitude of samples [start, end) of all channels. */
float largestMagnitude (const juce::AudioBuffer<float>& audio, int start, int end)
{
    float largest = 0.0f;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = start; i < end; ++i)
            largest = std::max (largest, std::abs (audio.getSample (c, i)));

    return largest;
}
} // namespace

//==============================================================================
TEST (TruePeakMeter, OversamplingExponentIsTheSmallestThatKeepsTheErrorWithinTheLimit)
{
    struct Case
    {
        double sampleRate;
        int exponent;
    };

    const Case cases[] = { { 22050.0, 3 }, { 32000.0, 3 }, { 44100.0, 2 },  { 48000.0, 2 },  { 88200.0, 1 },
                           { 96000.0, 1 }, { 176400.0, 0 }, { 192000.0, 0 }, { 384000.0, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        EXPECT_EQ (TruePeakMeter::oversamplingExponentFor (c.sampleRate, 0.564), c.exponent);

        // The chosen exponent keeps within 0.564 dB, one less would not.
        EXPECT_LE (worstUnderReading (c.sampleRate, c.exponent), 0.564);

        if (c.exponent > 0)
        {
            EXPECT_GT (worstUnderReading (c.sampleRate, c.exponent - 1), 0.564);
        }
    }

    EXPECT_EQ (TruePeakMeter::oversamplingExponentFor (0.0, 0.564), 0);
    EXPECT_EQ (TruePeakMeter::oversamplingExponentFor (-48000.0, 0.564), 0);
    // 176400 Hz needs no oversampling for 0.564 dB (0.5631 dB), but does for a tighter limit.
    EXPECT_EQ (TruePeakMeter::oversamplingExponentFor (176400.0, 0.5), 1);
}

TEST (TruePeakMeter, MaxTruePeakErrorFollowsTheLastPrepareAtOnce)
{
    struct Case
    {
        double sampleRate;
        int exponent;
        double error;
    };

    const Case cases[] = { { 48000.0, 2, 0.4736 }, { 44100.0, 2, 0.5631 }, { 96000.0, 1, 0.4736 },
                           { 176400.0, 0, 0.5631 }, { 32000.0, 3, 0.2643 } };

    TruePeakMeter meter;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        meter.prepare (c.exponent, 2, 512, c.sampleRate);
        EXPECT_NEAR (meter.maxTruePeakError(), c.error, 0.00005);
    }

    meter.prepare (2, 2, 512, 0.0);
    EXPECT_EQ (meter.maxTruePeakError(), 0.0);
}

TEST (TruePeakMeter, QuarterRateSineReadsItsCrestWithinTech3341Tolerance)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        for (const double level : { 0.0, -6.0, -20.0 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (level) + " dBFS");
            const auto exponent = TruePeakMeter::oversamplingExponentFor (rate, 0.564);
            const auto signal = quarterRateSine (rate, level, 2, 1.0);

            TruePeakMeter meter;
            meter.prepare (exponent, 2, 512, rate);
            ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));
            testsignals::forEachBlock (signal, 512, [&meter] (juce::AudioBuffer<float>& block) { meter.process (block); });

            EXPECT_NEAR (meter.getMaximumSamplePeak(), level - 3.0103, 0.0001);

            // EBU Tech 3341: -0.4 / +0.2 dB; and never lower than the error bound allows.
            const auto truePeak = meter.getMaximumTruePeak();
            EXPECT_GE (truePeak, level - 0.4);
            EXPECT_LE (truePeak, level + 0.2);
            EXPECT_GE (truePeak, level - meter.maxTruePeakError());
        }
    }
}

TEST (TruePeakMeter, BeforeTheCreatorIsReadyBlocksPassUnmeasuredAndStartIt)
{
    // Never prepared: the first block starts the creator with the default configuration.
    LoudnessHistoryData history (nullptr, nullptr, nullptr);
    TruePeakMeter meter;
    meter.setLoudnessHistoryData (&history);

    const auto loud = quarterRateSine (44100.0, 0.0, 2, 0.1);
    history.addEntry (-20.0f, -20.0f, -20.0f, -25.0f, -15.0f);
    meter.process (loud.audio);

    EXPECT_EQ (meter.getMaximumSamplePeak(), -400.0);
    EXPECT_EQ (meter.getMaximumTruePeak(), -400.0);
    EXPECT_EQ (history.getEntry (0).samplePeak, LoudnessHistoryData::neverWritten);
    EXPECT_EQ (history.getEntry (0).truePeak, LoudnessHistoryData::neverWritten);

    ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));
    EXPECT_EQ (meter.getOversamplingFactor(), 4.0);

    meter.process (loud.audio);
    EXPECT_NEAR (meter.getMaximumSamplePeak(), -3.0103, 0.0001);
}

TEST (TruePeakMeter, WithoutASampleRateTheMeterIsReadyAndMeasuresNothing)
{
    LoudnessHistoryData history (nullptr, nullptr, nullptr);
    TruePeakMeter meter;
    meter.setLoudnessHistoryData (&history);
    meter.prepare (2, 2, 512, 0.0);
    ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));

    history.addEntry (-20.0f, -20.0f, -20.0f, -25.0f, -15.0f);
    meter.process (quarterRateSine (44100.0, 0.0, 2, 0.5).audio);

    EXPECT_EQ (meter.getMaximumTruePeak(), -400.0);
    EXPECT_EQ (history.getEntry (0).truePeak, LoudnessHistoryData::neverWritten);
}

TEST (TruePeakMeter, AnOversizedBlockOrNewChannelCountRebuildsAndIsStillMeasured)
{
    TruePeakMeter meter;
    meter.prepare (2, 2, 256, 48000.0);
    ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));

    // 4 x 256 + 1 samples: more than the oversampler was built for.
    auto big = quarterRateSine (48000.0, -6.0, 2, 1025.0 / 48000.0);
    meter.process (big.audio);
    EXPECT_NEAR (meter.getMaximumSamplePeak(), -9.0103, 0.0001);
    EXPECT_GT (meter.getMaximumTruePeak(), -6.4);
    EXPECT_EQ (meter.getOversamplingFactor(), 4.0);

    // It is now built for four times that block: the next ones need nothing new.
    {
        ScopedAllocationCounter allocations;

        for (int i = 0; i < 8; ++i)
            meter.process (big.audio);

        EXPECT_EQ (allocations.count(), 0u);
    }

    // A third channel, louder than the others, must be measured too.
    auto threeChannels = quarterRateSine (48000.0, -1.0, 3, 0.05);
    threeChannels.audio.applyGain (0, 0, threeChannels.getNumSamples(), 0.1f);
    threeChannels.audio.applyGain (1, 0, threeChannels.getNumSamples(), 0.1f);
    meter.process (threeChannels.audio);
    EXPECT_NEAR (meter.getMaximumSamplePeak(), -4.0103, 0.0001);
    EXPECT_GT (meter.getMaximumTruePeak(), -1.4);
}

TEST (TruePeakMeter, ResetKeepsOrClearsTheMaxima)
{
    TruePeakMeter meter;
    meter.prepare (2, 1, 512, 48000.0);
    ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));

    // Faded out, so that its end adds nothing to the peaks while the filters ring out.
    auto tone = quarterRateSine (48000.0, -6.0, 1, 0.2);
    const int fade = testsignals::samplesFor (0.01, 48000.0);
    tone.audio.applyGainRamp (0, tone.getNumSamples() - fade, fade, 1.0f, 0.0f);
    const auto quiet = testsignals::silence (1, 48000.0, 0.2);
    meter.process (tone.audio);
    const auto samplePeak = meter.getMaximumSamplePeak();
    const auto truePeak = meter.getMaximumTruePeak();
    ASSERT_GT (truePeak, -7.0);

    meter.reset (false);
    meter.process (quiet.audio);
    EXPECT_EQ (meter.getMaximumSamplePeak(), samplePeak);
    EXPECT_EQ (meter.getMaximumTruePeak(), truePeak);

    meter.reset (true);
    EXPECT_EQ (meter.getMaximumSamplePeak(), -400.0);
    EXPECT_EQ (meter.getMaximumTruePeak(), -400.0);

    // The filters keep the audio through a reset: a tone cut off just before it rings out after
    // it, exactly as through filters that never saw a reset.
    auto cut = quarterRateSine (48000.0, -6.0, 1, 0.05);
    meter.process (cut.audio);
    meter.reset (true);
    meter.process (quiet.audio);

    auto reference = TruePeakMeter::makeOversampler (1, 2, quiet.getNumSamples());
    reference->processSamplesUp (
        juce::dsp::AudioBlock<const float> (cut.audio.getArrayOfReadPointers(), 1, (size_t) cut.getNumSamples()));
    const auto ringOut = reference->processSamplesUp (
        juce::dsp::AudioBlock<const float> (quiet.audio.getArrayOfReadPointers(), 1, (size_t) quiet.getNumSamples()));
    float largest = 0.0f;

    for (size_t i = 0; i < ringOut.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (ringOut.getSample (0, (int) i)));

    ASSERT_GT (largest, 0.1f);
    EXPECT_EQ (meter.getMaximumTruePeak(), juce::Decibels::gainToDecibels ((double) largest, -400.0));
}

TEST (TruePeakMeter, AnOversamplerBuiltAnewContinuesTheAudioBitForBit)
{
    // One meter changes its configuration mid-stream, the other measures with the new one all
    // along. From the change on, their oversampled samples must be the same, as if the new
    // oversampler had heard the audio before it; started from silence, it would ring in.
    enum class Change
    {
        prepare,                   // built by the creator
        oversizedBlock,            // rebuilt on the processing thread for a block longer than announced
        firstInstall,              // the meter's first oversampler, with blocks kept while it was not ready
        channelsAddedWhileNotReady // as firstInstall, the stream gaining channels meanwhile
    };

    struct Case
    {
        const char* what;
        Change change;
        int fromExponent, toExponent, fromChannels, toChannels;
    };

    const Case cases[] = {
        { "2x to 16x", Change::prepare, 1, 4, 2, 2 },
        { "4x to 16x", Change::prepare, 2, 4, 2, 2 },
        { "16x to 4x", Change::prepare, 4, 2, 2, 2 },
        { "1x to 8x", Change::prepare, 0, 3, 2, 2 },
        { "4x, 2 to 3 channels", Change::prepare, 2, 2, 2, 3 },
        { "8x, a longer block than announced", Change::oversizedBlock, 3, 3, 2, 2 },
        { "4x, blocks before the first oversampler", Change::firstInstall, 2, 2, 2, 2 },
        { "4x, 2 to 3 channels before the first oversampler", Change::channelsAddedWhileNotReady, 2, 2, 2, 3 },
        { "8x, 2 to 6 channels before the first oversampler", Change::channelsAddedWhileNotReady, 3, 3, 2, 6 },
    };

    constexpr double rate = 44100.0; // the configuration a meter starts with
    constexpr int changeAt = 20000;
    // Where the stream gains its channels when they come while the meter is not ready.
    constexpr int channelsAddedAt = 18000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Noise, loud for a few samples after the change and quiet after them, so that the peaks
        // of the first block come from where a ring-in would be.
        auto signal = testsignals::pinkNoise (-12.0, rate, c.toChannels, 1.0, 9);
        signal.audio.applyGain (changeAt + 8, signal.getNumSamples() - changeAt - 8, 0.01f);

        // A channel the stream only has from the change (or from channelsAddedAt) on is silent
        // before it.
        const bool addedWhileNotReady = c.change == Change::channelsAddedWhileNotReady;
        const int channelsFrom = addedWhileNotReady ? channelsAddedAt : changeAt;
        const bool neverPrepared = c.change == Change::firstInstall || addedWhileNotReady;

        // It is the loudest, so that its filters show in every block's peak.
        for (int channel = c.fromChannels; channel < c.toChannels; ++channel)
        {
            signal.audio.clear (channel, 0, channelsFrom);
            signal.audio.applyGain (channel, channelsFrom, signal.getNumSamples() - channelsFrom, 4.0f);
        }

        // Non-finite samples among those kept for the new oversampler go in as 0.
        signal.audio.setSample (0, changeAt - 10, std::numeric_limits<float>::quiet_NaN());
        signal.audio.setSample (1, changeAt - 100, std::numeric_limits<float>::infinity());

        const auto part = [&signal] (int channels, int start, int length)
        { return juce::AudioBuffer<float> (signal.audio.getArrayOfWritePointers(), channels, start, length); };

        TruePeakMeter steady;
        steady.prepare (c.toExponent, c.toChannels, 512, rate);
        ASSERT_TRUE (steady.waitUntilReady (readyTimeoutMs));

        TruePeakMeter changed;

        if (! neverPrepared)
        {
            changed.prepare (c.fromExponent, c.fromChannels, c.change == Change::oversizedBlock ? 64 : 512, rate);
            ASSERT_TRUE (changed.waitUntilReady (readyTimeoutMs));
        }

        for (int start = 0; start < changeAt; start += 250)
        {
            const int length = std::min (250, changeAt - start);
            steady.process (part (c.toChannels, start, length));
            changed.process (part (start >= channelsFrom ? c.toChannels : c.fromChannels, start, length));
        }

        // A block that finds the meter not ready only asks for the creator: it has not started.
        EXPECT_EQ (changed.isReady(), ! neverPrepared);

        if (c.change == Change::prepare || addedWhileNotReady)
            changed.prepare (c.toExponent, c.toChannels, 512, rate);

        ASSERT_TRUE (changed.waitUntilReady (readyTimeoutMs));

        // Short blocks, each measured alone: a sample that differs shows in its block's peak. The
        // first is longer than the meter with 64-sample blocks was built for.
        for (int i = 0, position = changeAt; i < 40; ++i)
        {
            const int length = i == 0 ? 300 : 16;
            const auto block = part (c.toChannels, position, length);
            steady.reset (true);
            changed.reset (true);
            steady.process (block);
            changed.process (block);
            ASSERT_GT (steady.getMaximumTruePeak(), -70.0);
            ASSERT_EQ (changed.getMaximumTruePeak(), steady.getMaximumTruePeak()) << "block " << i;
            position += length;
        }

        EXPECT_EQ (changed.getOversamplingFactor(), (double) (1 << c.toExponent));
    }
}

TEST (TruePeakMeter, BlocksKeptUnmeasuredOrAtANewGainLeaveTheFiltersOnTheAudio)
{
    // The owner keeps the blocks it does not measure and tells the meter the gain each block
    // carries. From the change on, the meter must measure as one that measured every block at the
    // new gain all along (up to the rounding of the rescaled kept samples): filters that missed
    // blocks, or hold the audio at the old gain, read a step the audio does not have.
    struct Case
    {
        const char* what;
        float measuredGain; // of the blocks measured before
        int keptBlocks;     // then kept, not measured
        float keptGain;
        float gainAfter; // of the blocks from the change on
    };

    const Case cases[] = {
        { "blocks kept, not measured", 1.0f, 6, 1.0f, 1.0f },
        { "the gain raised by 10 dB", 1.0f, 0, 1.0f, 3.1622777f },
        { "the gain lowered after blocks kept at the old one", 2.0f, 3, 2.0f, 0.5f },
        { "blocks kept unscaled, then a new gain", 0.25f, 4, 1.0f, 0.7f },
    };

    constexpr double rate = 48000.0;
    constexpr int blockLength = 250;
    constexpr int changeAt = 20000;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Loud for a few samples after the change and quiet after them, so that the peaks of the
        // first blocks come from what the filters hold.
        auto signal = testsignals::pinkNoise (-12.0, rate, 2, 1.0, 4);
        signal.audio.applyGain (changeAt + 8, signal.getNumSamples() - changeAt - 8, 0.01f);

        juce::AudioBuffer<float> block (2, 512);
        const auto scaledPart = [&] (int start, int length, float gain) -> const juce::AudioBuffer<float>&
        {
            block.setSize (2, length, false, false, true);

            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, signal.audio.getReadPointer (channel, start), length, gain);

            return block;
        };

        TruePeakMeter steady, changed;
        steady.prepare (2, 2, 512, rate);
        changed.prepare (2, 2, 512, rate);
        ASSERT_TRUE (steady.waitUntilReady (readyTimeoutMs) && changed.waitUntilReady (readyTimeoutMs));

        const int keptFrom = changeAt - c.keptBlocks * blockLength;

        for (int start = 0; start < changeAt; start += blockLength)
        {
            steady.process (scaledPart (start, blockLength, c.gainAfter), c.gainAfter);

            if (start < keptFrom)
                changed.process (scaledPart (start, blockLength, c.measuredGain), c.measuredGain);
            else
                changed.keepInput (scaledPart (start, blockLength, c.keptGain), c.keptGain);
        }

        for (int i = 0, position = changeAt; i < 40; ++i, position += 16)
        {
            steady.reset (true);
            changed.reset (true);
            steady.process (scaledPart (position, 16, c.gainAfter), c.gainAfter);
            changed.process (scaledPart (position, 16, c.gainAfter), c.gainAfter);
            ASSERT_GT (steady.getMaximumTruePeak(), -70.0);
            ASSERT_NEAR (changed.getMaximumTruePeak(), steady.getMaximumTruePeak(), 0.0001) << "block " << i;
        }
    }
}

TEST (TruePeakMeter, ANaNSampleNeverWinsAndHidesNoOtherSample)
{
    // A sample raises the peak only when it is greater; a NaN never is.
    TruePeakMeter meter;
    meter.prepare (0, 2, 512, 48000.0);
    ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    block.setSample (0, 20, -0.25f);
    block.setSample (1, 30, -std::numeric_limits<float>::quiet_NaN());
    meter.process (block);

    EXPECT_NEAR (meter.getMaximumSamplePeak(), dB (0.25), 0.00001);
}

TEST (TruePeakMeter, SilenceHandsNoValuePeaksToTheHistory)
{
    MeteredStream stream (48000.0, 2, 2, 512);
    ASSERT_TRUE (stream.ready);
    stream.feed (testsignals::silence (2, 48000.0, 1.0), { 512 });

    const auto entries = stream.entries();
    ASSERT_EQ (entries.size(), 10u);

    for (const auto& entry : entries)
    {
        EXPECT_EQ (entry.samplePeak, -400.0f);
        EXPECT_EQ (entry.truePeak, -400.0f);
        EXPECT_EQ (entry.maximumTruePeak, -400.0f);
        EXPECT_EQ (entry.psr, LoudnessHistoryData::noPsr);
    }
}

TEST (TruePeakMeter, WindowPeaksMatchAReferenceAtEveryBlockSize)
{
    constexpr double rate = 44100.0;
    constexpr int exponent = 2;
    const auto signal = testsignals::pinkNoise (-12.0, rate, 2, 3.0, 7);
    const int window = MeasurementTiming::samplesPerUpdate (rate);
    const int numWindows = signal.getNumSamples() / window;

    // The reference: JUCE's oversampler alone over the whole signal, cut into windows afterwards.
    juce::dsp::Oversampling<float> reference (2, exponent, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false);
    reference.initProcessing ((size_t) signal.getNumSamples());
    const auto upsampled = reference.processSamplesUp (juce::dsp::AudioBlock<const float> (signal.audio));
    std::vector<float> referenceSamplePeaks, referenceTruePeaks;

    for (int w = 0; w < numWindows; ++w)
    {
        referenceSamplePeaks.push_back (largestMagnitude (signal.audio, w * window, (w + 1) * window));
        float truePeak = 0.0f;

        for (size_t c = 0; c < upsampled.getNumChannels(); ++c)
            for (int i = w * window * 4; i < (w + 1) * window * 4; ++i)
                truePeak = std::max (truePeak, std::abs (upsampled.getSample ((int) c, i)));

        referenceTruePeaks.push_back (truePeak);
    }

    for (const int blockSize : { 1, 7, 441, 4096 })
    {
        SCOPED_TRACE (blockSize);
        MeteredStream stream (rate, exponent, 2, 4096);
        ASSERT_TRUE (stream.ready);
        stream.feed (signal, { blockSize });

        const auto entries = stream.entries();
        ASSERT_EQ ((int) entries.size(), numWindows);

        for (int w = 0; w < numWindows; ++w)
        {
            SCOPED_TRACE (w);
            EXPECT_FLOAT_EQ (entries[(size_t) w].samplePeak, (float) dB (referenceSamplePeaks[(size_t) w]));
            EXPECT_NEAR (entries[(size_t) w].truePeak, dB (referenceTruePeaks[(size_t) w]), 0.0001);
        }

        EXPECT_NEAR (stream.meter.getMaximumSamplePeak(),
                     dB (*std::max_element (referenceSamplePeaks.begin(), referenceSamplePeaks.end())), 0.00001);
        EXPECT_NEAR (stream.meter.getMaximumTruePeak(),
                     dB (*std::max_element (referenceTruePeaks.begin(), referenceTruePeaks.end())), 0.0001);
    }
}

TEST (TruePeakMeter, DecayingPeakFallsHalfADecibelPerSecondFromItsPosition)
{
    // One 100 ms window per block at 48 kHz; PSR = decaying sample peak - short-term loudness.
    struct Impulse
    {
        int channel, index;
        float value;
    };

    struct Case
    {
        const char* name;
        std::vector<Impulse> impulses;
        float peak;
        int peakIndex; // where a channel-by-channel, strictly-greater scan last raised the peak
    };

    const Case cases[] = {
        { "one impulse", { { 0, 1000, 0.5f } }, 0.5f, 1000 },
        { "an equal peak in a later channel does not move it", { { 0, 500, 0.25f }, { 0, 3000, 0.5f }, { 1, 1000, -0.5f } }, 0.5f, 3000 },
        { "an equal peak later in the channel does not move it", { { 0, 2000, 0.5f }, { 0, 4000, -0.5f } }, 0.5f, 2000 },
        { "a larger peak in a later channel wins", { { 0, 100, 0.3f }, { 1, 200, 0.6f } }, 0.6f, 200 },
        { "on the last sample nothing has decayed yet", { { 1, 4799, 0.5f } }, 0.5f, 4799 },
    };

    constexpr double rate = 48000.0;
    constexpr int window = 4800;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MeteredStream stream (rate, 2, 2, window, 2);
        ASSERT_TRUE (stream.ready);

        juce::AudioBuffer<float> block (2, window);
        block.clear();

        for (const auto& impulse : c.impulses)
            block.setSample (impulse.channel, impulse.index, impulse.value);

        stream.process (block);
        block.clear();

        for (int w = 0; w < 3; ++w)
            stream.process (block);

        const auto entries = stream.entries();
        ASSERT_EQ (entries.size(), 4u);
        const auto first = dB (c.peak) - 0.5 * (window - c.peakIndex - 1) / rate;

        for (size_t w = 0; w < entries.size(); ++w)
            EXPECT_NEAR (entries[w].psr, first - 0.05 * (double) w - shortTermOfEveryStep, 0.0002) << "window " << w;
    }
}

TEST (TruePeakMeter, EachDecayingPeakMovesOnlyUnderItsOwnPsrMethod)
{
    // Loud audio under one method, then silence; the PSR of silent steps then shows the decaying
    // peak that the other method left behind (none: PSR 10000).
    struct Case
    {
        juce::uint8 methodWhileLoud, methodAfterwards;
        bool decayingPeakExpected;
    };

    const Case cases[] = { { 0, 2, false }, { 0, 3, false }, { 1, 2, false }, { 1, 3, false },
                           { 3, 2, false }, { 2, 3, false }, { 2, 2, true },  { 3, 3, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.methodWhileLoud) + " then " + juce::String ((int) c.methodAfterwards));
        MeteredStream stream (48000.0, 2, 2, 480, c.methodWhileLoud);
        ASSERT_TRUE (stream.ready);

        auto tone = testsignals::sine (12000.0, -6.0, 48000.0, 2, 0.5);
        tone.audio.applyGainRamp (0, 480, 0.0f, 1.0f);
        stream.feed (tone, { 480 });
        // A silent window under the first method takes the filters' tail.
        stream.feed (testsignals::silence (2, 48000.0, 0.2), { 480 });
        const auto firstSilentStep = stream.history.getNumEntries();

        stream.history.setPsrMeasurementMethod (c.methodAfterwards);
        stream.feed (testsignals::silence (2, 48000.0, 0.3), { 480 });

        const auto entries = stream.entries();
        ASSERT_EQ (entries.size(), firstSilentStep + 3);

        for (auto w = firstSilentStep; w < entries.size(); ++w)
        {
            if (c.decayingPeakExpected)
            {
                EXPECT_LT (entries[w].psr, -6.0f - shortTermOfEveryStep);
                EXPECT_GT (entries[w].psr, -6.5f - shortTermOfEveryStep);
            }
            else
            {
                EXPECT_EQ (entries[w].psr, LoudnessHistoryData::noPsr);
            }
        }
    }
}

TEST (TruePeakMeter, AnHourAt22050HzInOddBlocksLeavesEveryStepWithItsOwnPeaks)
{
    // 22050 Hz is where 0.1 s (2205 samples) and the loudness engine's ten whole 10 ms bins (2200)
    // differ; the windows must follow the bins. Each step's audio has its own level, so a peak
    // that lands on a neighbouring step shows.
    constexpr double rate = 22050.0;
    MeteredStream stream (rate, 0, 1, 1024);
    ASSERT_TRUE (stream.ready);

    const int samplesPerStep = stream.samplesPerUpdate;
    const auto levelOfStep = [] (juce::int64 step) { return (float) (1 + step % 7) / 8.0f; };
    const int blockSizes[] = { 1021, 17, 4093, 441, 2205, 3, 4096 };
    const juce::int64 totalSamples = (juce::int64) (3600.0 * rate);
    juce::AudioBuffer<float> block (1, 4096);
    size_t next = 0;

    for (juce::int64 position = 0; position < totalSamples;)
    {
        const int length = (int) std::min<juce::int64> (blockSizes[next], totalSamples - position);
        next = (next + 1) % std::size (blockSizes);
        block.setSize (1, length, false, false, true);
        auto* samples = block.getWritePointer (0);

        for (int i = 0; i < length; ++i)
            samples[i] = ((position + i) % 2 == 0 ? 1.0f : -1.0f) * levelOfStep ((position + i) / samplesPerStep);

        stream.process (block);
        position += length;
    }

    const auto numEntries = stream.history.getNumEntries();
    ASSERT_EQ ((juce::int64) numEntries, totalSamples / samplesPerStep);
    size_t withoutPeaks = 0, misplaced = 0;

    for (size_t i = 0; i + 1 < numEntries; ++i)
    {
        const auto entry = stream.history.getEntry (i);

        if (entry.truePeak == LoudnessHistoryData::neverWritten || entry.samplePeak == LoudnessHistoryData::neverWritten)
            ++withoutPeaks;
        else if (entry.samplePeak != (float) dB (levelOfStep ((juce::int64) i)) || entry.truePeak != entry.samplePeak)
            ++misplaced;
    }

    EXPECT_EQ (withoutPeaks, 0u);
    EXPECT_EQ (misplaced, 0u);
}

TEST (TruePeakMeter, ARebuildForAnOversizedBlockKeepsTheWindowsOnTheLoudnessSteps)
{
    // The host announces 256-sample blocks, then sends a longer one mid-window. The windows must
    // still end where the 100 ms steps end, or every later peak lands on the wrong entry.
    constexpr double rate = 48000.0;
    MeteredStream stream (rate, 1, 1, 256);
    ASSERT_TRUE (stream.ready);

    const int samplesPerStep = stream.samplesPerUpdate;
    const auto levelOfStep = [] (juce::int64 step) { return (float) (1 + step % 5) / 8.0f; };
    const int blockSizes[] = { 256, 256, 3000, 256, 100 };
    juce::AudioBuffer<float> block (1, 3000);
    juce::int64 position = 0;

    for (int i = 0; i < 200; ++i)
    {
        const int length = blockSizes[(size_t) i % std::size (blockSizes)];
        block.setSize (1, length, false, false, true);

        for (int j = 0; j < length; ++j)
            block.setSample (0, j, ((position + j) % 2 == 0 ? 1.0f : -1.0f) * levelOfStep ((position + j) / samplesPerStep));

        stream.process (block);
        position += length;
    }

    const auto numEntries = stream.history.getNumEntries();
    ASSERT_GT (numEntries, 10u);

    for (size_t i = 0; i + 1 < numEntries; ++i)
        EXPECT_EQ (stream.history.getEntry (i).samplePeak, (float) dB (levelOfStep ((juce::int64) i))) << "step " << i;
}

TEST (TruePeakMeter, SetWindowPositionAlignsAMeterThatJoinsMidStream)
{
    // True-peak measuring is switched on 1.23 s into a stream: the processor places the window
    // start and lets the next step take the next peaks.
    constexpr double rate = 44100.0;
    MeteredStream stream (rate, 2, 2, 512);
    ASSERT_TRUE (stream.ready);

    const int samplesPerStep = stream.samplesPerUpdate;
    const auto levelOfStep = [] (int step) { return (float) (1 + step % 5) / 6.0f; };
    const int joinAt = testsignals::samplesFor (1.23, rate);
    const int totalSamples = testsignals::samplesFor (4.0, rate);

    Signal signal { juce::AudioBuffer<float> (2, totalSamples), rate };

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < totalSamples; ++i)
            signal.audio.setSample (c, i, (i % 2 == 0 ? 1.0f : -1.0f) * levelOfStep (i / samplesPerStep));

    stream.appendEntriesFor (joinAt);
    const auto firstMeasuredStep = stream.history.getNumEntries();
    stream.meter.setWindowPosition (stream.samplesSinceUpdate);
    stream.history.resetPeakUpdatePosition();

    Signal rest { juce::AudioBuffer<float> (2, totalSamples - joinAt), rate };

    for (int c = 0; c < 2; ++c)
        rest.audio.copyFrom (c, 0, signal.audio, c, joinAt, totalSamples - joinAt);

    stream.feed (rest, { 333, 1000, 77 });

    const auto entries = stream.entries();
    ASSERT_EQ ((int) entries.size(), totalSamples / samplesPerStep);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (i);

        if (i < firstMeasuredStep)
            EXPECT_EQ (entries[i].samplePeak, LoudnessHistoryData::neverWritten);
        else
            EXPECT_FLOAT_EQ (entries[i].samplePeak, (float) dB (levelOfStep ((int) i)));
    }
}

TEST (TruePeakMeter, ProcessAllocatesNothingOnceReady)
{
    MeteredStream stream (48000.0, 2, 2, 512);
    ASSERT_TRUE (stream.ready);
    const auto signal = testsignals::pinkNoise (-12.0, 48000.0, 2, 2.0, 3);
    size_t allocations = 0;

    testsignals::forEachBlock (signal, { 512, 2048, 1, 333, 2047 }, [&] (juce::AudioBuffer<float>& block) {
        stream.appendEntriesFor (block.getNumSamples());
        ScopedAllocationCounter counter;
        stream.meter.process (block);
        allocations += counter.count();
    });

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (stream.history.getNumEntries(), 20u);
    EXPECT_GT (stream.history.getLatestEntry().truePeak, -20.0f);
}

TEST (TruePeakMeter, RepeatedPrepareWhileTheCreatorIsBusyEndsWithTheLastConfiguration)
{
    struct Configuration
    {
        int exponent, channels, blockSize;
    };

    // Large configurations take the creator milliseconds, so the requests that follow them at
    // random short intervals arrive while it builds, or just as it finishes.
    const Configuration sequence[] = { { 4, 6, 4096 }, { 0, 2, 1024 }, { 3, 6, 2048 }, { 1, 2, 512 }, { 2, 3, 128 } };
    juce::Random random (5);

    for (int round = 0; round < 15; ++round)
    {
        SCOPED_TRACE (round);
        TruePeakMeter meter;
        const auto& last = sequence[(size_t) round % std::size (sequence)];
        juce::AudioBuffer<float> block (last.channels, last.blockSize);
        block.clear();

        for (const auto& configuration : sequence)
        {
            meter.prepare (configuration.exponent, configuration.channels, configuration.blockSize, 48000.0);

            if (round % 3 == 1)
                meter.process (block); // a block between requests may start the creator itself

            std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (3000)));
        }

        meter.prepare (last.exponent, last.channels, last.blockSize, 48000.0);
        ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));
        EXPECT_EQ (meter.getOversamplingFactor(), (double) (1 << last.exponent));

        // Built for the last channel count and block size: no rebuild on this thread.
        ScopedAllocationCounter allocations;
        meter.process (block);
        EXPECT_EQ (allocations.count(), 0u);
    }

    // A meter destroyed while its creator is still building.
    for (int i = 0; i < 3; ++i)
    {
        TruePeakMeter meter;
        meter.prepare (4, 10, 4096, 192000.0);
    }
}

TEST (TruePeakMeter, PrepareWhileAnotherThreadProcessesEndsWithTheLastConfiguration)
{
    TruePeakMeter meter;
    meter.prepare (2, 2, 512, 48000.0);
    ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));

    const auto tone = quarterRateSine (48000.0, -6.0, 2, 512.0 / 48000.0);
    std::atomic<bool> stop { false };

    std::thread audio ([&] {
        while (! stop.load())
            meter.process (tone.audio);
    });

    juce::Random random (11);
    int lastExponent = 2;

    for (int i = 0; i < 200; ++i)
    {
        lastExponent = random.nextInt (5);
        meter.prepare (lastExponent, 2, 512, 48000.0);
        std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (2000)));
    }

    stop.store (true);
    audio.join();

    // A request that met a running block is started by the next block.
    meter.process (tone.audio);
    ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));
    EXPECT_EQ (meter.getOversamplingFactor(), (double) (1 << lastExponent));

    meter.reset (true);
    meter.process (quarterRateSine (48000.0, -6.0, 2, 0.5).audio);
    EXPECT_NEAR (meter.getMaximumSamplePeak(), -9.0103, 0.0001);
    EXPECT_GT (meter.getMaximumTruePeak(), -6.0 - meter.maxTruePeakError() - 0.01);
}

//==============================================================================
namespace
{
/** Level-varying noise with NaN and infinite samples in some blocks and channels, among them one
    just before a crest, so that a wrongly placed zero would change a peak. */
Signal noiseWithNonFiniteSamples (double rate, int channels, double seconds)
{
    auto signal = testsignals::levelVaryingPinkNoise (rate, channels, seconds, 7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const int n = signal.getNumSamples();

    for (int i = 0; i < 40; ++i)
    {
        const int channel = (i * 5) % channels;
        const int position = static_cast<int> ((static_cast<juce::int64> (i) * 7919 * 131) % n);
        signal.audio.setSample (channel, position, i % 3 == 0 ? nan : (i % 3 == 1 ? infinity : -infinity));
    }

    return signal;
}

/** Bit patterns of what a step holds from the meter. */
std::vector<std::array<juce::uint32, 4>> peakBits (const std::vector<Entry>& entries)
{
    std::vector<std::array<juce::uint32, 4>> bits;

    for (const auto& entry : entries)
    {
        std::array<juce::uint32, 4> fields {};
        const float values[] = { entry.truePeak, entry.maximumTruePeak, entry.samplePeak, entry.psr };
        std::memcpy (fields.data(), values, sizeof (values));
        bits.push_back (fields);
    }

    return bits;
}

/** Feeds the signal in blocks through a ParallelTruePeakMeter on the stream's meter, in the
    analysis's order: the next blocks read ahead, then for the oldest the loudness steps and its
    peaks. */
void feedInParallel (MeteredStream& stream, ParallelTruePeakMeter& parallel, const Signal& signal,
                     const std::vector<int>& blockSizes)
{
    const auto measureOldest = [&]
    {
        stream.appendEntriesFor (parallel.oldestBlock().getNumSamples());
        parallel.measureOldest();
    };

    testsignals::forEachBlock (signal, blockSizes,
                               [&] (juce::AudioBuffer<float>& block)
                               {
                                   auto* slot = parallel.blockToFill (block.getNumSamples());

                                   if (slot == nullptr)
                                   {
                                       measureOldest();
                                       slot = parallel.blockToFill (block.getNumSamples());
                                   }

                                   ASSERT_NE (slot, nullptr);
                                   ASSERT_EQ (slot->getNumSamples(), block.getNumSamples());

                                   for (int c = 0; c < block.getNumChannels(); ++c)
                                       slot->copyFrom (c, 0, block, c, 0, block.getNumSamples());

                                   parallel.submit();
                               });

    while (parallel.hasSubmittedBlock())
        measureOldest();
}
} // namespace

TEST (ParallelTruePeakMeter, EveryStepEqualsTheSingleThreadedMeterBitForBit)
{
    struct Case
    {
        double rate;
        int exponent;
        int channels;
        int workers;
        int stretches; // each channel of a block is cut into
        juce::uint8 psrMethod;
    };

    // Stereo and 5.1, whole channels and channels cut into stretches, every exponent; PSR methods
    // 2 and 3 follow the decaying peaks' positions inside the windows.
    const Case cases[] = { { 48000.0, 2, 2, 2, 1, 3 },  { 48000.0, 2, 2, 1, 1, 2 }, { 48000.0, 2, 2, 4, 2, 3 },
                           { 48000.0, 2, 2, 8, 4, 2 },  { 48000.0, 2, 6, 6, 1, 3 }, { 48000.0, 2, 6, 4, 2, 2 },
                           { 44100.0, 3, 6, 8, 4, 3 },  { 96000.0, 1, 2, 3, 3, 3 }, { 22050.0, 4, 1, 4, 4, 2 },
                           { 192000.0, 0, 2, 4, 2, 3 }, { 48000.0, 2, 5, 8, 4, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, 2^" + juce::String (c.exponent) + ", " + juce::String (c.channels)
                      + " channels, " + juce::String (c.workers) + " workers");

        const auto signal = noiseWithNonFiniteSamples (c.rate, c.channels, 6.0);
        const int block = MeasurementTiming::samplesPerUpdate (c.rate);
        // Whole steps as the analysis reads them, then odd lengths that cut the windows anywhere.
        const std::vector<int> blockSizes { block, block, block / 3, block, 1, block - 1, 7 };

        MeteredStream single (c.rate, c.exponent, c.channels, block, c.psrMethod);
        MeteredStream parallel (c.rate, c.exponent, c.channels, block, c.psrMethod);
        ASSERT_TRUE (single.ready && parallel.ready);

        single.feed (signal, blockSizes);

        {
            ParallelTruePeakMeter workers (parallel.meter, c.channels, block, c.exponent, c.workers);
            EXPECT_EQ (workers.getNumWorkers(), c.workers);
            EXPECT_EQ (workers.getStretchesPerBlock(), c.stretches);
            feedInParallel (parallel, workers, signal, blockSizes);
        }

        const auto expected = single.entries();
        ASSERT_GT (expected.size(), 50u);
        EXPECT_TRUE (peakBits (parallel.entries()) == peakBits (expected));
        EXPECT_EQ (parallel.meter.getMaximumTruePeak(), single.meter.getMaximumTruePeak());
        EXPECT_EQ (parallel.meter.getMaximumSamplePeak(), single.meter.getMaximumSamplePeak());
        // The non-finite samples did not win.
        EXPECT_LT (single.meter.getMaximumTruePeak(), 6.0);
    }
}

TEST (ParallelTruePeakMeter, WithoutWorkersTheOwnersThreadMeasuresAlike)
{
    const auto signal = noiseWithNonFiniteSamples (48000.0, 2, 5.0);
    MeteredStream single (48000.0, 2, 2, 4800);
    MeteredStream inline_ (48000.0, 2, 2, 4800);
    ASSERT_TRUE (single.ready && inline_.ready);

    single.feed (signal, { 4800 });
    ParallelTruePeakMeter noWorkers (inline_.meter, 2, 4800, 2, 0);
    EXPECT_EQ (noWorkers.getNumWorkers(), 0);
    feedInParallel (inline_, noWorkers, signal, { 4800 });

    EXPECT_TRUE (peakBits (inline_.entries()) == peakBits (single.entries()));
}

TEST (ParallelTruePeakMeter, GoingAwayWithBlocksInFlightJoinsEveryWorker)
{
    const auto signal = testsignals::levelVaryingPinkNoise (48000.0, 6, 2.0, 3);

    for (const bool measureSome : { false, true })
    {
        MeteredStream stream (48000.0, 2, 6, 4800);
        ASSERT_TRUE (stream.ready);
        const auto threadsBefore = juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);

        {
            ParallelTruePeakMeter parallel (stream.meter, 6, 4800, 2, 8);

            // Fill every slot and leave them unmeasured, as a cancel does between two blocks.
            for (int position = 0; auto* slot = parallel.blockToFill (4800); position += 4800)
            {
                for (int c = 0; c < 6; ++c)
                    slot->copyFrom (c, 0, signal.audio, c, position % (signal.getNumSamples() - 4800), 4800);

                parallel.submit();
            }

            if (measureSome)
            {
                stream.appendEntriesFor (4800);
                parallel.measureOldest();
            }
        }

        // No worker is left (the meter's creator thread may have ended meanwhile, too).
        EXPECT_LE (juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories), threadsBefore);

        // The meter goes on as before, on its own.
        stream.feed (signal, { 4800 });
        EXPECT_GT (stream.meter.getMaximumTruePeak(), -30.0);
    }
}
