#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ProcessorTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// EBU Tech 3341 case 1: a 1 kHz sine at -23 dBFS in both channels measures -23 LUFS (+/- 0.1).
// The meter's first gating blocks cover less than 400 ms of signal, so the integrated value only
// settles within that tolerance after some 20 s.
constexpr double sineLevel = -23.0;
constexpr double settlingSeconds = 20.0;
constexpr float meterTolerance = 0.1f;

const float plus6 = decibelsToGain (6.0);

/** A stereo processor prepared at 48 kHz; blocks of a 1 kHz sine go through it one at a time. */
class GainModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = makeProcessor (twoChannels);
        processor->prepareToPlay (rate, blockSize);
    }

    /** Processes the next block of the sine and keeps its input for comparison. */
    void processNextBlock (int length = blockSize)
    {
        input.setSize (2, length);
        fillSine (input, 1000.0, sineLevel, rate, position);
        output.makeCopyOf (input);
        processor->processBlock (output, midi);
        position += length;
    }

    /** Output sample i of channel c is input sample i times gainAt (i). */
    template <typename GainFunction>
    void expectOutputIsInputTimes (GainFunction&& gainAt)
    {
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const float expected = input.getSample (channel, i) * gainAt (i);
                ASSERT_NEAR (output.getSample (channel, i), expected, 1e-6f + std::abs (expected) * 1e-5f)
                    << "channel " << channel << ", sample " << i;
            }
    }

    /** Linear ramp as JUCE's gain ramp makes it: from `from` at the first sample towards `to`. */
    static auto ramp (float from, float to, int length)
    {
        return [=] (int i) { return from + (to - from) * static_cast<float> (i) / static_cast<float> (length); };
    }

    void runSeconds (double seconds)
    {
        for (int blocks = static_cast<int> (seconds * rate / blockSize); --blocks >= 0;)
            processNextBlock();
    }

    std::unique_ptr<TessaroAudioProcessor> processor;
    juce::AudioBuffer<float> input, output;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
};
} // namespace

TEST_F (GainModel, NoGainLeavesTheBlockUntouched)
{
    ASSERT_TRUE (processor->enableAdjustmentParameter->get());
    ASSERT_EQ (processor->adjustmentGainParameter->get(), 0.0f);

    for (int block = 0; block < 20; ++block)
    {
        processNextBlock();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i));
    }
}

TEST_F (GainModel, AGainChangeRampsTheOutputOverOneBlockWhileTheMetersKeepMeasuringTheInput)
{
    runSeconds (1.0);
    setPlainValue (*processor->adjustmentGainParameter, 6.0f);

    processNextBlock();
    expectOutputIsInputTimes (ramp (1.0f, plus6, blockSize));

    processNextBlock();
    expectOutputIsInputTimes ([] (int) { return plus6; });

    runSeconds (settlingSeconds);
    EXPECT_NEAR (processor->getLoudnessMeasurement().getIntegratedLoudness(), sineLevel, meterTolerance);
    EXPECT_NEAR (processor->getIntegratedLoudness (false), sineLevel, meterTolerance);
    EXPECT_NEAR (processor->getIntegratedLoudness (true), sineLevel + 6.0, meterTolerance);
    EXPECT_NEAR (processor->getShortTermLoudness(), sineLevel + 6.0, meterTolerance);
    EXPECT_NEAR (processor->getMaximumShortTermLoudness (false), sineLevel, meterTolerance);
}

TEST_F (GainModel, AfterAResetTheMetersMeasureTheAdjustedSignalAndTheOutputNeedsNoRamp)
{
    setPlainValue (*processor->adjustmentGainParameter, 6.0f);
    processor->resetMeasurement();

    EXPECT_FLOAT_EQ (processor->getGainAtReset(), plus6);
    EXPECT_EQ (processor->getGainRatio(), 1.0f);

    processNextBlock();
    expectOutputIsInputTimes ([] (int) { return plus6; });

    runSeconds (settlingSeconds);
    const float engineIntegrated = processor->getLoudnessMeasurement().getIntegratedLoudness();
    EXPECT_NEAR (engineIntegrated, sineLevel + 6.0, meterTolerance);
    EXPECT_FLOAT_EQ (processor->getIntegratedLoudness (true), engineIntegrated);
    EXPECT_NEAR (processor->getIntegratedLoudness (false), engineIntegrated - 6.0f, 1e-4f);
    EXPECT_EQ (processor->getLoudnessRange(), processor->getLoudnessMeasurement().getLoudnessRange());
}

TEST_F (GainModel, SwitchingAdjustmentOffAfterAResetReturnsThePlainInput)
{
    setPlainValue (*processor->adjustmentGainParameter, 6.0f);
    processor->resetMeasurement();
    runSeconds (1.0);

    processor->enableAdjustmentParameter->setValueNotifyingHost (0.0f);

    processNextBlock();
    expectOutputIsInputTimes ([g = ramp (1.0f, 1.0f / plus6, blockSize)] (int i) { return plus6 * g (i); });

    processNextBlock();
    expectOutputIsInputTimes ([] (int) { return 1.0f; });

    // The meters go on measuring the input as it was scaled at the reset.
    runSeconds (2.0);
    EXPECT_NEAR (processor->getLoudnessMeasurement().getShortTermLoudness(), sineLevel + 6.0, meterTolerance);
    EXPECT_NEAR (processor->getShortTermLoudness(), sineLevel, meterTolerance);
}

TEST_F (GainModel, AnEmptyBlockTakesOverTheNewGainWithoutARampLater)
{
    setPlainValue (*processor->adjustmentGainParameter, 6.0f);

    processNextBlock (0);
    EXPECT_EQ (processor->getLastBlockSize(), 0);

    processNextBlock();
    expectOutputIsInputTimes ([] (int) { return plus6; });
}

TEST_F (GainModel, AMutedChannelFadesOutOverOneBlockAndInAgainOverOne)
{
    runSeconds (0.1);

    processor->setMutedChannels (juce::BigInteger (1)); // channel 0

    processNextBlock();
    const auto fadeOut = ramp (1.0f, 0.0f, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i) * fadeOut (i), 1e-6f) << i;
        ASSERT_EQ (output.getSample (1, i), input.getSample (1, i)) << i;
    }

    processNextBlock();
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (output.getSample (0, i), 0.0f) << i;

    processor->setMutedChannels (juce::BigInteger());

    processNextBlock();
    const auto fadeIn = ramp (0.0f, 1.0f, blockSize);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i) * fadeIn (i), 1e-6f) << i;

    processNextBlock();
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i;
}

TEST_F (GainModel, MutedChannelsAreSilentForTheMeters)
{
    // Both channels muted: after the fade block the meters see only silence (and the decaying
    // tail of the K-weighting filters).
    runSeconds (1.0);
    ASSERT_NEAR (processor->getMomentaryLoudness(), sineLevel, meterTolerance);

    processor->setMutedChannels (juce::BigInteger (3));
    runSeconds (1.0);

    EXPECT_LT (processor->getMomentaryLoudness(), -100.0f);
}

// Resets from the message thread (the reset pulse, the sync group) meet blocks at any moment.
// While a reset rewrites gainAtReset and the ramp's start, a block must not store its own ramp end
// over them: the output of a constant input must always lie between the two adjustment gains in
// use, never beyond (a block that kept the old ramp end would start the next one at g^2 / g0).
TEST (GainModelUnderResets, ResetsFromTheMessageThreadNeverGiveAWrongGainRamp)
{
    auto processor = makeProcessor (twoChannels);
    processor->prepareToPlay (rate, 64);

    const float low = decibelsToGain (-12.0), high = decibelsToGain (12.0);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<int> outside { 0 };
    std::atomic<float> worst { 1.0f };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer audioMidi;

        while (! stop.load())
        {
            buffer.clear();

            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1.0f, 64);

            processor->processBlock (buffer, audioMidi);

            for (int i = 0; i < 64; ++i)
            {
                const float gain = buffer.getSample (0, i);

                if (gain < low * 0.999f || gain > high * 1.001f)
                {
                    ++outside;
                    worst = gain;
                }
            }

            ++blocks;
        }
    });

    // Each reset takes over a gain that differs from the last one's, so every reset rewrites both
    // values the blocks use.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 1500.0;

    for (int i = 0; juce::Time::getMillisecondCounterHiRes() < deadline; ++i)
    {
        setPlainValue (*processor->adjustmentGainParameter, i % 2 == 0 ? 12.0f : -12.0f);
        processor->requestMeasurementReset();
    }

    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_EQ (outside.load(), 0) << "an output gain of " << worst.load();
}
