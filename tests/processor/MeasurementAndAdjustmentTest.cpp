#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace ProcessorTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Stereo 1 kHz sines at L dBFS measure L LUFS (EBU Tech 3341 case 1, +/- 0.1 LU); the meter's
// first gating blocks cover less than 400 ms of signal, so its integrated value needs some 20 s
// to settle within that tolerance.
constexpr double settlingSeconds = 20.0;

std::unique_ptr<TessaroAudioProcessor> preparedStereo()
{
    auto processor = makeProcessor (twoChannels);
    processor->prepareToPlay (rate, blockSize);
    // The true-peak meter builds its oversampler on its own thread; blocks before that pass
    // unmeasured.
    EXPECT_TRUE (processor->getTruePeakMeter().waitUntilReady (5000));
    return processor;
}

/** Processes one empty block, which brings a gain change into force without measuring anything. */
void emptyBlock (TessaroAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Worst-case true-peak under-reading for a signal below 20 kHz. */
double maximumTruePeakError (double sampleRate, int exponent)
{
    return -20.0 * std::log10 (std::cos (20000.0 / sampleRate * ProcessorTest::pi / std::pow (2.0, exponent)));
}
} // namespace

TEST (MeasurementGetters, NoValueMarkersMoveWithTheAdjustmentGain)
{
    auto processor = preparedStereo();
    EXPECT_EQ (processor->getMomentaryLoudness(), -400.0f);

    setPlainValue (*processor->adjustmentGainParameter, 6.0f);
    emptyBlock (*processor);

    EXPECT_NEAR (processor->getMomentaryLoudness(), -394.0f, 1e-3f);
    EXPECT_NEAR (processor->getMaximumMomentaryLoudness (false), -400.0f, 1e-3f);
}

TEST (MeasurementGetters, RangeEndsCarryTheGainAndTheRangeDoesNot)
{
    auto processor = preparedStereo();
    // A level step gives the loudness range something to measure.
    runSine (*processor, 10.0, -30.0);
    runSine (*processor, 10.0, -20.0);

    auto& engine = processor->getLoudnessMeasurement();
    ASSERT_GT (engine.getLoudnessRangeStart(), -100.0f);

    setPlainValue (*processor->adjustmentGainParameter, -3.0f);
    emptyBlock (*processor);

    EXPECT_NEAR (processor->getLoudnessRangeStart(), engine.getLoudnessRangeStart() - 3.0f, 1e-3f);
    EXPECT_NEAR (processor->getLoudnessRangeEnd(), engine.getLoudnessRangeEnd() - 3.0f, 1e-3f);
    EXPECT_EQ (processor->getLoudnessRange(), engine.getLoudnessRange());
}

TEST (MeasurementGetters, PeaksAndPlrOfASine)
{
    auto processor = preparedStereo();

    // 1 kHz at 48 kHz puts samples on the sine's crests, so sample and true peak are both the
    // amplitude; a stereo -23 dBFS sine measures -23 LUFS, so PLR is 0.
    runSine (*processor, 0.19, -23.0);
    EXPECT_EQ (processor->getPlr(), TessaroAudioProcessor::noPlr) << "before 0.2 s";

    runSine (*processor, settlingSeconds, -23.0);
    EXPECT_NEAR (processor->getMaximumSamplePeak(), -23.0, 0.01);
    EXPECT_NEAR (processor->getMaximumTruePeak (true), -23.0, 0.05);
    EXPECT_NEAR (processor->getPlr(), 0.0f, 0.15f);

    setPlainValue (*processor->adjustmentGainParameter, 6.0f);
    emptyBlock (*processor);
    EXPECT_NEAR (processor->getMaximumTruePeak (true), -17.0, 0.05);
    EXPECT_NEAR (processor->getMaximumTruePeak (false), -23.0, 0.05);
    EXPECT_NEAR (processor->getPlr(), 0.0f, 0.15f) << "PLR is gain-free";

    processor->resetMeasurement();
    runSine (*processor, 1.0, -200.0); // silence, as far as the meters can tell
    EXPECT_EQ (processor->getPlr(), TessaroAudioProcessor::noPlr);
}

TEST (MeasurementGetters, PerChannelMomentaryLoudnessCarriesTheGain)
{
    auto processor = preparedStereo();
    runSine (*processor, 1.0, -23.0);

    // One channel of the -23 LUFS stereo sine alone is 3 dB lower.
    const auto withoutGain = processor->getMomentaryLoudnessPerChannel();
    ASSERT_EQ (withoutGain.size(), 2u);
    EXPECT_NEAR (withoutGain[0], -26.0f, 0.1f);

    setPlainValue (*processor->adjustmentGainParameter, 6.0f);
    emptyBlock (*processor);

    const auto& withGain = processor->getMomentaryLoudnessPerChannel();
    EXPECT_NEAR (withGain[0], withoutGain[0] + 6.0f, 1e-3f);
    EXPECT_NEAR (withGain[1], withoutGain[1] + 6.0f, 1e-3f);
}

// The editor reads the per-channel loudness 20 times a second while the audio thread measures; a
// reader polling at full speed must only ever see values the engine published (ThreadSanitizer
// checks that nothing is shared without synchronisation).
TEST (MeasurementGetters, PerChannelMomentaryLoudnessCanBeReadWhileBlocksRun)
{
    auto processor = preparedStereo();
    std::atomic<bool> audioDone { false };

    std::thread audio ([&] {
        runSine (*processor, 4.0, -23.0);
        audioDone = true;
    });

    int reads = 0;
    int implausible = 0;

    while (! audioDone.load())
    {
        const auto& perChannel = processor->getMomentaryLoudnessPerChannel();

        for (const float value : perChannel)
            if (! (value == LoudnessMeasurement::noValue || (value > -60.0f && value < -20.0f)))
                ++implausible;

        ++reads;
    }

    audio.join();

    EXPECT_GT (reads, 10);
    EXPECT_EQ (implausible, 0);
    const auto& last = processor->getMomentaryLoudnessPerChannel();
    ASSERT_EQ (last.size(), 2u);
    EXPECT_NEAR (last[0], -26.0f, 0.1f);
    EXPECT_NEAR (last[1], -26.0f, 0.1f);
}

TEST (MeasurementGetters, ResetTakesOverTheGainAndMarksSyncGroupResets)
{
    auto processor = preparedStereo();
    setPlainValue (*processor->adjustmentGainParameter, -6.0f);
    processor->enableAdjustmentParameter->setValueNotifyingHost (0.0f);

    processor->resetMeasurement();
    EXPECT_FLOAT_EQ (processor->getGainAtReset(), decibelsToGain (-6.0));
    EXPECT_FLOAT_EQ (processor->getGainRatio(), 1.0f / decibelsToGain (-6.0));
    EXPECT_EQ (processor->getResetIndicatorTicks(), 0);

    processor->syncGroupParameter->setValueNotifyingHost (processor->syncGroupParameter->convertTo0to1 (3.0f));
    processor->resetMeasurement();
    EXPECT_EQ (processor->getResetIndicatorTicks(), 1);
}

//==============================================================================
namespace
{
struct AdjustCase
{
    const char* description;
    int type;         // "adjustmentType" index
    float target;     // "adjustmentTarget"
    double sineLevel; // dBFS of the stereo 1 kHz test sine; measures the same in LUFS and dB TP
    float expectedGain;
    float tolerance;
};
} // namespace

TEST (AdjustToTarget, SetsTheGainThatMeetsTheTarget)
{
    const float truePeakTarget = static_cast<float> (-maximumTruePeakError (rate, 2)) - 0.0001f;

    const AdjustCase cases[] = {
        { "I to -16 from -23", 0, -16.0f, -23.0, 7.0f, 0.1f },
        { "S Max to -18 from -23", 1, -18.0f, -23.0, 5.0f, 0.1f },
        { "M Max to -10 from -30", 2, -10.0f, -30.0, 20.0f, 0.1f },
        { "true peak to -1 from -6", 3, -1.0f, -6.0, 4.9999f, 0.05f },
        { "true peak to 0 (auto) from -6", 3, 0.0f, -6.0, truePeakTarget + 6.0f, 0.05f },
        { "far below the range", 0, -60.0f, -10.0, -50.0f, 0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto processor = preparedStereo();
        processor->adjustmentTypeParameter->setValueNotifyingHost (
            processor->adjustmentTypeParameter->convertTo0to1 (static_cast<float> (c.type)));
        setPlainValue (*processor->adjustmentTargetParameter, c.target);
        runSine (*processor, settlingSeconds, c.sineLevel);

        processor->adjustToTarget();

        EXPECT_NEAR (processor->adjustmentGainParameter->get(), c.expectedGain, c.tolerance);
    }
}

TEST (AdjustToTarget, AimsFromTheUnadjustedInput)
{
    auto processor = preparedStereo();
    runSine (*processor, settlingSeconds, -23.0);

    // A gain already applied without a reset, and one taken over by a reset, change nothing
    // about what the input measures.
    setPlainValue (*processor->adjustmentGainParameter, 3.0f);
    emptyBlock (*processor);
    processor->adjustToTarget();
    EXPECT_NEAR (processor->adjustmentGainParameter->get(), 7.0f, 0.1f);

    processor->resetMeasurement(); // now measuring the input times +7 dB
    runSine (*processor, settlingSeconds, -23.0);
    processor->adjustToTarget();
    EXPECT_NEAR (processor->adjustmentGainParameter->get(), 7.0f, 0.1f);
}

TEST (AdjustToTarget, LeavesTheGainAloneAtOrBelowTheThreshold)
{
    auto processor = preparedStereo();
    setPlainValue (*processor->adjustmentGainParameter, 2.0f);

    // Nothing measured yet (-400).
    processor->adjustToTarget();
    EXPECT_EQ (processor->adjustmentGainParameter->get(), 2.0f);

    // -75 LUFS, measured ungated so that the absolute gate does not hide it.
    processor->getLoudnessMeasurement().setGatedMeasurement (false);
    runSine (*processor, 3.0, -75.0);
    ASSERT_NEAR (processor->getIntegratedLoudness (false), -75.0f, 0.2f);

    processor->adjustToTarget();
    EXPECT_EQ (processor->adjustmentGainParameter->get(), 2.0f);

    processor->adjustmentThreshold = -80;
    processor->adjustToTarget();
    EXPECT_NEAR (processor->adjustmentGainParameter->get(), 59.0f, 0.2f);
}

TEST (AdjustToTarget, UpdateAdjustmentTargetTakesTheTargetOfTheType)
{
    struct Case
    {
        int type;
        float expected;
    };

    auto processor = makeProcessor (twoChannels);
    processor->integratedTarget = -24.0;
    processor->shortTermTarget = -18.0;
    processor->shortTermUpperTolerance = 1.0;
    processor->maxMomentaryTarget = -12.0;
    processor->truePeakTolerance = -2.0;

    for (const auto& c : { Case { 0, -24.0f }, Case { 1, -17.0f }, Case { 2, -12.0f }, Case { 3, -2.0f } })
    {
        SCOPED_TRACE (c.type);
        processor->adjustmentTypeParameter->setValueNotifyingHost (
            processor->adjustmentTypeParameter->convertTo0to1 (static_cast<float> (c.type)));
        processor->updateAdjustmentTarget();
        EXPECT_NEAR (processor->adjustmentTargetParameter->get(), c.expected, 1e-4f);
    }
}
