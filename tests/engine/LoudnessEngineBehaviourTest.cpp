// How the loudness engine behaves around bins, silence, gating modes, channel weights and reset.

#include "engine/LoudnessHistoryData.h"
#include "engine/LoudnessMeasurement.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace testsignals;

namespace
{
// The engine reports this marker when it has no loudness to show. The tests compare with it
// exactly, since it is a stored constant and not the outcome of a calculation.
constexpr float noValue = LoudnessMeasurement::noValue;
// Two uses: the ungated integrated loudness of pure zeros, where the mean power is 0, and the
// level that makes a channel of a test signal silent. It is not the same as noValue, which means
// that nothing was counted.
const double minusInfinity = -std::numeric_limits<double>::infinity();

/** 10 log10 of a channel weight: what it adds to the loudness of a signal in that channel alone. */
double decibelsOf (double weight)
{
    return 10.0 * std::log10 (weight);
}

// Compares without a tolerance, so it suits only readings from identical arithmetic: the same
// meter with no bin completed in between, or two meters fed the same samples in the same blocks.
void expectSameReading (const LoudnessReading& a, const LoudnessReading& b)
{
    EXPECT_EQ (a.momentary, b.momentary);
    EXPECT_EQ (a.maximumMomentary, b.maximumMomentary);
    EXPECT_EQ (a.shortTerm, b.shortTerm);
    EXPECT_EQ (a.maximumShortTerm, b.maximumShortTerm);
    EXPECT_EQ (a.integrated, b.integrated);
    EXPECT_EQ (a.rangeStart, b.rangeStart);
    EXPECT_EQ (a.rangeEnd, b.rangeEnd);
    EXPECT_EQ (a.elapsedSeconds, b.elapsedSeconds);
}

// Leaves out elapsedSeconds on purpose, because time goes on during silence while the loudness
// values stay empty. Tests that care about the time check it themselves.
void expectNoValues (const LoudnessReading& r)
{
    EXPECT_EQ (r.momentary, noValue);
    EXPECT_EQ (r.maximumMomentary, noValue);
    EXPECT_EQ (r.shortTerm, noValue);
    EXPECT_EQ (r.maximumShortTerm, noValue);
    EXPECT_EQ (r.integrated, noValue);
    EXPECT_EQ (r.rangeStart, noValue);
    EXPECT_EQ (r.rangeEnd, noValue);
}

/** Momentary loudness at the end of a steady signal of 400 ms or more (the window is then full). */
float steadyMomentary (LoudnessMeasurement& meter, const Signal& signal)
{
    // The meter must already be prepared for the signal's rate and channel count. The reading is
    // taken after the last block, when the onset of the signal has left the window.
    feed (meter, signal, 512);
    return meter.getMomentaryLoudness();
}
} // namespace

//==============================================================================
TEST (LoudnessMeasurementEngine, ABlockShorterThanTheRestOfTheBinChangesNoValue)
{
    LoudnessMeasurement meter;
    meter.prepare (2, 512, 48000.0);
    // 168000 is also 35 updates of 4800 samples, so the count since the last update starts again
    // from 0 here and stands at 240 after the next feed.
    feed (meter, sine (1000.0, -20.0, 48000.0, 2, 3.5), 512); // 168000 samples: 0 into a bin
    feed (meter, sine (1000.0, -20.0, 48000.0, 2, 0.005), 512); // 240 samples into the bin

    // The sample counts below are built on bins of 480. An assertion ends the test here if that
    // fails, as the later checks would then mean nothing.
    ASSERT_EQ (meter.getSamplesPerBin(), 480);
    const auto before = read (meter);
    const auto samplesBefore = meter.getSamplesSinceLastUpdate();
    ASSERT_EQ (samplesBefore % 480, 240);

    // A loud block that leaves one sample of the bin open only accumulates.
    feed (meter, pinkNoise (0.0, 48000.0, 2, 239.0 / 48000.0), 512);
    // 240 + 239 = 479 samples are in the bin, one short of 480. No value may move at all, hence
    // the exact comparison.
    expectSameReading (read (meter), before);
    EXPECT_EQ (meter.getSamplesSinceLastUpdate(), samplesBefore + 239);

    // The last sample of the bin completes it within the same call, and the loud block shows.
    feed (meter, pinkNoise (0.0, 48000.0, 2, 1.0 / 48000.0), 512);
    // A window of 400 ms spans 40 bins, and half of the newest one is now noise. With noise of 100
    // times the tone's power the mean grows to (39.5 + 50) / 40 = 2.24 times, about +3.5 dB, well
    // clear of the 0.5 asked for.
    EXPECT_GT (meter.getMomentaryLoudness(), before.momentary + 0.5f);
    // 240 + 240 = 480, far from 4800: momentary loudness follows each completed bin, while this
    // counter starts again only after ten of them.
    EXPECT_EQ (meter.getSamplesSinceLastUpdate(), (samplesBefore + 240) % 4800);
}

TEST (LoudnessMeasurementEngine, SilenceKeepsEveryValueAtNoValue)
{
    // Blocks of 512 samples divide neither bins of 441 nor bins of 480, so the checks fall at many
    // different places within a bin.
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        LoudnessMeasurement meter;
        meter.prepare (2, 512, rate);

        forEachBlock (silence (2, rate, 5.0), 512, [&] (juce::AudioBuffer<float>& block) {
            meter.process (block);
            // Checked after each block and not just at the end, so a value that appears briefly
            // while the windows are still filling is caught too.
            expectNoValues (read (meter));
        });

        // Silence still counts as measured time: 5 s are 50 whole updates at both rates, with no
        // remainder left out.
        EXPECT_NEAR (meter.elapsedSeconds(), 5.0f, 1.0e-4f);
        for (auto value : readPerChannel (meter))
            EXPECT_EQ (value, noValue);
    }
}

TEST (LoudnessMeasurementEngine, IntegratedLoudnessDoesNotFallDuringSilenceAfterALoudPassage)
{
    LoudnessMeasurement meter;
    meter.prepare (2, 512, 48000.0);
    // 30 s: the partly filled blocks at the start and the end of the tone count as in BS.1770 and
    // pull the value down by about 0.02 LU each.
    feed (meter, sine (1000.0, -23.0, 48000.0, 2, 30.0), 4800);
    // One second outlasts the 400 ms gating blocks, so the reference taken next no longer changes
    // through blocks that hold the end of the tone.
    feed (meter, silence (2, 48000.0, 1.0), 4800); // the last partly silent blocks have passed

    const auto afterPassage = meter.getIntegratedLoudness();
    EXPECT_NEAR (afterPassage, -23.0, 0.1); // Tech 3341 tolerance

    // Each block of 4800 samples completes one update, so the value is checked after every one of
    // the 300 updates. Equality is exact because gated-out blocks must not enter the sum, not even
    // as a rounding error.
    forEachBlock (silence (2, 48000.0, 30.0), 4800, [&] (juce::AudioBuffer<float>& block) {
        meter.process (block);
        ASSERT_EQ (meter.getIntegratedLoudness(), afterPassage);
    });

    // The 400 ms and 3 s windows hold nothing but zeros by now, so only the integrated value still
    // remembers the tone.
    EXPECT_EQ (meter.getMomentaryLoudness(), noValue);
    EXPECT_EQ (meter.getShortTermLoudness(), noValue);
}

TEST (LoudnessMeasurementEngine, UngatedMeasurementIncludesSilence)
{
    const auto tone = sine (1000.0, -23.0, 48000.0, 2, 30.0);
    const auto pause = silence (2, 48000.0, 30.0);

    LoudnessMeasurement ungated, gated;
    // Set before prepare, so this also requires that prepare keeps the setting. The other meter
    // stays at its default, which is gated.
    ungated.setGatedMeasurement (false);

    for (auto* meter : { &ungated, &gated })
    {
        meter->prepare (2, 512, 48000.0);
        feed (*meter, tone, 4800);
    }

    // Taken before the pause so that the check below compares the meter with itself. The small
    // error from the onset of the tone then largely cancels, which allows a tolerance of 0.01 in
    // place of 0.1.
    const auto ungatedToneOnly = ungated.getIntegratedLoudness();
    EXPECT_NEAR (ungatedToneOnly, -23.0, 0.1);

    feed (ungated, pause, 4800);
    feed (gated, pause, 4800);

    // As much silence as tone halves the mean power.
    EXPECT_NEAR (ungated.getIntegratedLoudness() - ungatedToneOnly, decibelsOf (0.5), 0.01);
    // The gate drops the silent blocks, so 30 s of them leave the tone's level where it was.
    EXPECT_NEAR (gated.getIntegratedLoudness(), -23.0, 0.1);
}

TEST (LoudnessMeasurementEngine, UngatedMeasurementOfDigitalSilenceIsMinusInfinity)
{
    LoudnessMeasurement meter;
    meter.setGatedMeasurement (false);
    meter.prepare (2, 512, 44100.0);
    feed (meter, silence (2, 44100.0, 2.0), 512);

    // Without the gate the zeros are counted, and 10 log10 (0) is minus infinity, not noValue.
    // EXPECT_EQ is needed here: the difference of two infinities, as EXPECT_NEAR would form it, is
    // not a number.
    EXPECT_EQ (meter.getIntegratedLoudness(), minusInfinity);
}

TEST (LoudnessMeasurementEngine, SwitchingTheGatingModeLosesNoStatistics)
{
    const auto signal = levelVaryingPinkNoise (48000.0, 2, 30.0, 21);
    const auto rest = pinkNoise (-20.0, 48000.0, 2, 0.1, 22);

    // Both meters get the same blocks, and only one changes its mode. Exact equality at the end
    // shows that the statistics are collected in the same way in either mode.
    LoudnessMeasurement always, switched;

    for (auto* meter : { &always, &switched })
        meter->prepare (2, 512, 48000.0);

    int block = 0;
    forEachBlock (signal, 4800, [&] (juce::AudioBuffer<float>& audio) {
        always.process (audio);
        // The counter is raised first, so blocks 1 to 19 are gated, 20 to 39 ungated, 40 to 59
        // gated and so on. The mode is set before process, so it already applies to the update
        // this block completes.
        switched.setGatedMeasurement ((++block / 20) % 2 == 0); // two seconds in each mode
        switched.process (audio);
    });

    // The signal has 300 blocks and 300 / 20 = 15 is odd, so it ends ungated. Gating must be on
    // again before the comparison, and the 0.1 s of noise that follows gives both meters one more
    // update in that mode.
    switched.setGatedMeasurement (true);
    feed (always, rest, 4800);
    feed (switched, rest, 4800);

    EXPECT_EQ (switched.getIntegratedLoudness(), always.getIntegratedLoudness());
    EXPECT_EQ (switched.getLoudnessRangeStart(), always.getLoudnessRangeStart());
    EXPECT_EQ (switched.getLoudnessRangeEnd(), always.getLoudnessRangeEnd());
}

TEST (LoudnessMeasurementEngine, BlocksBetweenMinus130AndMinus70LufsGiveNoIntegratedLoudnessOrRange)
{
    // Stereo 1 kHz sines read about their level in dBFS as LUFS.
    const auto quiet = sineSequence (1000.0, { { 10.0, -110.0 }, { 10.0, -90.0 }, { 10.0, -75.0 } }, 48000.0, 2);

    // The loudness range must stay empty in both modes: switching the gate off affects the
    // integrated loudness, not which blocks the range accepts.
    for (bool gatedMeasurement : { true, false })
    {
        SCOPED_TRACE (gatedMeasurement ? "gated" : "ungated");
        LoudnessMeasurement meter;
        meter.prepare (2, 512, 48000.0);
        meter.setGatedMeasurement (gatedMeasurement);
        feed (meter, quiet, 512);

        EXPECT_NEAR (meter.getMomentaryLoudness(), -75.0, 0.1); // measured, just not counted
        EXPECT_EQ (meter.getLoudnessRangeStart(), noValue);
        EXPECT_EQ (meter.getLoudnessRangeEnd(), noValue);

        // An ungated measurement counts even silence, so only the gated integrated value is
        // expected to be missing.
        if (gatedMeasurement)
        {
            EXPECT_EQ (meter.getIntegratedLoudness(), noValue);
        }
    }
}

TEST (LoudnessMeasurementEngine, FrozenLoudnessRangeKeepsThePassagesRangeDuringSilence)
{
    // Blocks of 4800 samples end exactly on the 100 ms updates, so every silent block is all zeros.
    const auto passage = sine (1000.0, -20.0, 48000.0, 2, 10.0);
    const auto pause = silence (2, 48000.0, 10.0);
    const auto comeback = sine (1000.0, -25.0, 48000.0, 2, 2.0);

    // The two meters differ in the freeze setting alone and get identical blocks, so any
    // difference between their ranges comes from that setting.
    LoudnessMeasurement frozen, following;
    frozen.setFreezeLraOnSilence (true);

    auto feedBoth = [&] (const Signal& signal) {
        for (auto* meter : { &frozen, &following })
            feed (*meter, signal, 4800);
    };

    for (auto* meter : { &frozen, &following })
        meter->prepare (2, 512, 48000.0);

    feedBoth (passage);
    // Guards the comparisons below: if the range were still empty, a frozen noValue would equal
    // itself and prove nothing. The 10 s passage fills the 3 s window well before this point.
    ASSERT_GT (frozen.getLoudnessRangeStart(), noValue);
    const auto passageStart = frozen.getLoudnessRangeStart();
    const auto passageEnd = frozen.getLoudnessRangeEnd();
    // While sound is present the setting must make no difference.
    EXPECT_EQ (following.getLoudnessRangeStart(), passageStart);

    feedBoth (pause);
    EXPECT_EQ (frozen.getLoudnessRangeStart(), passageStart);
    EXPECT_EQ (frozen.getLoudnessRangeEnd(), passageEnd);
    // Without the setting the fading 3 s blocks after the passage widen the range downwards.
    EXPECT_LT (following.getLoudnessRangeStart(), passageStart - 0.5f);

    // When sound returns, the frozen meter shows the statistics it kept growing meanwhile.
    feedBoth (comeback);
    EXPECT_EQ (frozen.getLoudnessRangeStart(), following.getLoudnessRangeStart());
    EXPECT_EQ (frozen.getLoudnessRangeEnd(), following.getLoudnessRangeEnd());
}

//==============================================================================
TEST (LoudnessMeasurementEngine, DefaultWeightsCountSurroundsWith1Point41AndIgnoreTheSixthChannel)
{
    constexpr double rate = 48000.0;
    const auto tone = sine (997.0, -10.0, rate, 1, 1.0);

    LoudnessMeasurement mono;
    mono.prepare (1, 512, rate);
    // The same tone through a single channel of weight 1. Measuring it, rather than writing down a
    // number, takes the filter's gain at 997 Hz out of the comparison.
    const auto reference = steadyMomentary (mono, tone);

    for (int channel = 0; channel < 6; ++channel)
    {
        SCOPED_TRACE ("tone in channel " + std::to_string (channel + 1));
        // Counted from 0: channels 0 to 2 weigh 1, channels 3 and 4 weigh 1.41, and channel 5
        // weighs nothing.
        const auto expectedWeight = channel < 3 ? 1.0 : (channel < 5 ? 1.41 : 0.0);
        const auto numChannels = channel < 5 ? 5 : 6;

        auto signal = silence (numChannels, rate, 1.0);
        signal.audio.copyFrom (channel, 0, tone.audio, 0, 0, tone.getNumSamples());

        LoudnessMeasurement meter;
        meter.prepare (numChannels, 512, rate);
        const auto momentary = steadyMomentary (meter, signal);
        const auto perChannel = readPerChannel (meter);
        ASSERT_EQ ((int) perChannel.size(), numChannels);

        if (expectedWeight > 0.0)
        {
            // 1.41 adds 10 log10 (1.41) = +1.49 dB.
            EXPECT_NEAR (momentary, reference + decibelsOf (expectedWeight), 1.0e-3);
            // With one sounding channel, its own loudness equals that of the whole signal, so the
            // per-channel value must include the weight as well.
            EXPECT_NEAR (perChannel[(size_t) channel], reference + decibelsOf (expectedWeight), 1.0e-3);
        }
        else
        {
            // A weight of 0 removes all power, and the result must be noValue rather than the
            // logarithm of zero.
            EXPECT_EQ (momentary, noValue);
            EXPECT_EQ (perChannel[(size_t) channel], noValue);
        }

        for (int other = 0; other < numChannels; ++other)
        {
            if (other != channel)
            {
                EXPECT_EQ (perChannel[(size_t) other], noValue) << "silent channel " << other + 1;
            }
        }
    }
}

TEST (LoudnessMeasurementEngine, DefaultWeightsByPosition)
{
    LoudnessMeasurement meter;
    meter.prepare (8, 512, 48000.0);
    // Past the sixth channel the default goes back to 1, so only positions 4 to 6 are special.
    EXPECT_EQ (meter.getChannelWeights(), (std::vector<double> { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0, 1.0, 1.0 }));
}

TEST (LoudnessMeasurementEngine, AShorterWeightListIsPaddedWithTheDefaults)
{
    constexpr double rate = 48000.0;
    const auto inf = minusInfinity;

    LoudnessMeasurement meter;
    meter.prepare (2, 512, rate);
    // One weight for two channels. The list is handed over here and applied inside process, so the
    // weights are read back only after the next feed.
    meter.setChannelWeights ({ 0.0 });

    feed (meter, multichannelSine (997.0, { 0.0, inf }, rate, 1.0), 512);
    EXPECT_EQ (meter.getChannelWeights(), (std::vector<double> { 0.0, 1.0 }));
    EXPECT_EQ (meter.getMomentaryLoudness(), noValue) << "the left channel must not count";

    feed (meter, multichannelSine (997.0, { inf, 0.0 }, rate, 1.0), 512);
    // A full-scale sine has half the power of full scale, and 10 log10 (0.5) = -3.01. One second
    // also pushes the earlier left-channel signal out of the 400 ms window.
    EXPECT_NEAR (meter.getMomentaryLoudness(), -3.01, 0.01) << "the right channel keeps weight 1";

    // The weights that were set survive a change of the channel count.
    meter.prepare (3, 512, rate);
    // The new third channel starts with its default, and the 0 given for the first is kept. No
    // process call is needed in between, as prepare itself brings the list to the new length.
    EXPECT_EQ (meter.getChannelWeights(), (std::vector<double> { 0.0, 1.0, 1.0 }));

    LoudnessMeasurement surround;
    surround.prepare (6, 512, rate);
    surround.setChannelWeights ({ 2.0, 0.5 });
    // The silence is there only to make process run once, so that it takes over the new weights.
    feed (surround, silence (6, rate, 0.01), 512);
    EXPECT_EQ (surround.getChannelWeights(), (std::vector<double> { 2.0, 0.5, 1.0, 1.41, 1.41, 0.0 }));
}

TEST (LoudnessMeasurementEngine, WeightsSetFromAnotherThreadWhileProcessingAreAppliedSafely)
{
    constexpr double rate = 48000.0;
    LoudnessMeasurement meter;
    meter.prepare (2, 64, rate);

    const auto noise = pinkNoise (-20.0, rate, 2, 5.0, 31);
    std::atomic<bool> stop { false };
    std::atomic<int> writes { 0 };

    std::thread writer ([&] {
        // The lists are shorter than, equal to and longer than the two channels, empty, or all
        // zero, so their length keeps changing under the audio thread. The 7 sits in a third place
        // that this meter does not have.
        const std::vector<std::vector<double>> lists { { 0.5 }, { 1.0, 2.0 }, { 3.0, 0.25, 7.0 }, {}, { 0.0, 0.0 } };

        for (size_t i = 0; ! stop.load(); ++i, ++writes)
            meter.setChannelWeights (lists[i % lists.size()]);

        // Written after the loop has ended, so no other list can follow it and the weights checked
        // at the end are known.
        meter.setChannelWeights ({ 0.25, 4.0 }); // the last word
    });

    // No list puts more than 3 on a channel: the loudness stays below the noise level + 3 dB for two
    // channels + 4.8 dB for the weight + a margin for the K-weighting.
    int blocks = 0;
    bool allPlausible = true;

    // A writer the scheduler starves fails the test after a while rather than hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    // One pass over the noise is 240000 / 64 = 3750 blocks, so further passes happen only while
    // the writer is short of 1000 writes. The time limit is checked between passes.
    while ((blocks < 2000 || writes.load() < 1000) && std::chrono::steady_clock::now() < deadline)
    {
        forEachBlock (noise, 64, [&] (juce::AudioBuffer<float>& block) {
            meter.process (block);
            const auto m = meter.getMomentaryLoudness();
            // The limit works out at -20 + 3 + 4.8 + 4 = -8.2. noValue is allowed because the
            // all-zero list can silence the meter, and isfinite rejects infinities and values that
            // are not numbers.
            allPlausible = allPlausible && (m == noValue || (std::isfinite (m) && m < -20.0f + 3.0f + 4.8f + 4.0f));
            ++blocks;
        });
    }

    // The flag must be set before join, or the writer would loop on and join would not return.
    // After join its last list has been handed over.
    stop = true;
    writer.join();
    EXPECT_GE (writes.load(), 1000) << "the writer never got far enough";
    EXPECT_TRUE (allPlausible);

    // The final weights apply from the next block on.
    const auto tone = multichannelSine (997.0, { 0.0, minusInfinity }, rate, 1.0);
    feed (meter, tone, 64);
    EXPECT_EQ (meter.getChannelWeights(), (std::vector<double> { 0.25, 4.0 }));
    // Only the first channel sounds, and its weight of 0.25 adds -6.02 dB, so the expected value
    // is -9.03.
    EXPECT_NEAR (meter.getMomentaryLoudness(), -3.01 + decibelsOf (0.25), 0.01);
}

//==============================================================================
TEST (LoudnessMeasurementEngine, UpdatesComeEveryTenBinsWhateverTheBlocks)
{
    struct Case
    {
        double rate;
        int blockSize;
        int samplesFed;
        int samplesPerBin; // rate / 100, truncated
        int samplesSinceLastUpdate;
        // Counts completed updates at 0.1 s each, not samples: 4799 samples at 48 kHz are nine
        // full bins and 479 samples, which still gives 0.
        float elapsedSeconds;
    };

    // At 22050 Hz a bin is 220.5 samples cut to 220, so an update takes 2200 samples. 22000
    // samples make ten updates and read as 1.0 s, though they last slightly less.
    const Case cases[] = {
        { 48000.0, 4800, 4800, 480, 0, 0.1f },
        { 48000.0, 480, 48000, 480, 0, 1.0f },
        { 48000.0, 512, 48000, 480, 0, 1.0f },  // blocks that straddle bins and updates
        { 48000.0, 4800, 4801, 480, 1, 0.1f },
        { 48000.0, 4799, 4799, 480, 4799, 0.0f },
        { 44100.0, 7, 4410, 441, 0, 0.1f },
        { 44100.0, 1000, 44100 * 3 + 1234, 441, 1234, 3.0f },
        { 22050.0, 512, 22000, 220, 0, 1.0f },  // ten bins of 220 samples
        { 96000.0, 4096, 96000 * 2, 960, 0, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, blocks of " + juce::String (c.blockSize) + ", "
                      + juce::String (c.samplesFed) + " samples");
        LoudnessMeasurement meter;
        meter.prepare (2, 512, c.rate);
        // The division is done in double, and the length in seconds has to turn back into exactly
        // samplesFed samples for the remainders below to hold.
        feed (meter, pinkNoise (-20.0, c.rate, 2, c.samplesFed / c.rate), c.blockSize);

        EXPECT_EQ (meter.getSamplesPerBin(), c.samplesPerBin);
        EXPECT_EQ (meter.getSamplesSinceLastUpdate(), c.samplesSinceLastUpdate);
        EXPECT_NEAR (meter.elapsedSeconds(), c.elapsedSeconds, 1.0e-5f);
    }
}

TEST (LoudnessMeasurementEngine, ResetClearsTheMeasurementAndTheHistory)
{
    constexpr double rate = 48000.0;
    // Declared before the meter, so it is destroyed after the meter that was given its address.
    LoudnessHistoryData history (nullptr, nullptr, nullptr);
    LoudnessMeasurement meter;
    meter.prepare (2, 512, rate);
    meter.setLoudnessHistoryData (&history);
    // Moves a setting away from its default, so that the check after reset can tell a kept setting
    // from a restored one.
    meter.setGatedMeasurement (false);

    feed (meter, levelVaryingPinkNoise (rate, 2, 12.3, 41), 480);
    // One entry for each update: 12.3 s is 590400 samples, and 590400 / 4800 = 123. The signal
    // ends exactly on an update, so the latest entries can be compared with the meter's current
    // values.
    ASSERT_EQ (history.getNumEntries(), (size_t) 123);
    EXPECT_EQ (history.getLatestMomentaryLoudness(), meter.getMomentaryLoudness());
    EXPECT_EQ (history.getLatestShortTermLoudness(), meter.getShortTermLoudness());
    EXPECT_EQ (history.getLatestIntegratedLoudness(), meter.getIntegratedLoudness());
    EXPECT_EQ (history.getLatestLoudnessRangeStart(), meter.getLoudnessRangeStart());
    EXPECT_EQ (history.getLatestLoudnessRangeEnd(), meter.getLoudnessRangeEnd());

    // End inside a bin, so that filters, ring, open bin and statistics all hold something.
    feed (meter, pinkNoise (-10.0, rate, 2, 0.0437, 43), 480);
    // The noise is about 2097 samples, four bins and a part of a fifth. Without an open bin, reset
    // would have less to clear and the test would show less.
    ASSERT_NE (meter.getSamplesSinceLastUpdate() % meter.getSamplesPerBin(), 0);

    meter.reset();
    EXPECT_FALSE (meter.isGatedMeasurement()) << "reset keeps the settings";
    // Back to the default, because the new meter it is compared with below is gated too.
    meter.setGatedMeasurement (true);

    expectNoValues (read (meter));
    EXPECT_EQ (meter.elapsedSeconds(), 0.0f);
    EXPECT_EQ (meter.getSamplesSinceLastUpdate(), 0);
    EXPECT_EQ (history.getNumEntries(), (size_t) 0);

    for (auto value : readPerChannel (meter))
        EXPECT_EQ (value, noValue);

    // From here on it measures as a new engine does.
    const auto next = pinkNoiseSequence ({ { 4.0, -30.0 }, { 4.0, -36.0 } }, rate, 2, 42);
    feed (meter, next, 480);

    LoudnessMeasurement fresh;
    fresh.prepare (2, 512, rate);
    feed (fresh, next, 480);

    // Both meters get the same blocks, so anything reset left behind in the filters, the windows
    // or the statistics would show as a difference.
    expectSameReading (read (meter), read (fresh));
    EXPECT_EQ (readPerChannel (meter), readPerChannel (fresh));
    // 8 s are 80 updates. The history is still attached after reset, and it counts from zero
    // again.
    EXPECT_EQ (history.getNumEntries(), (size_t) 80);
}
