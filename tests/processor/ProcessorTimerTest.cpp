/*
 * Drives a stereo processor's timer by hand and checks what a tick carries between its parameters,
 * its plain setting fields, the measuring engines, the settings file and other instances. A test
 * changes a parameter or field, calls tick() and reads the result; blocks() puts audio through
 * processBlock where measured samples or host playback matter. The order of ticks and blocks is
 * the subject of several tests, since a rising reset edge acts on a tick and three ticks without a
 * block count as a stopped host. The fixture keeps one processor, play head and stream position
 * through all steps of a test.
 */
#include "processor/ParameterGestures.h"
#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ProcessorTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480; // 10 ms

/** Gesture begins and ends the processor reports, per parameter index. */
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
    // Counts only a notification with both flags set, so one that reports just a changed program
    // or just changed parameter info leaves displayUpdates as it is.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged && details.parameterInfoChanged)
            ++displayUpdates;
    }

    int totalBegins() const { return sum (begins); }
    int totalEnds() const { return sum (ends); }
    void clear()
    {
        begins.fill (0);
        ends.fill (0);
        displayUpdates = 0;
    }

    static int sum (const std::array<int, 32>& counts)
    {
        int total = 0;
        for (auto count : counts)
            total += count;
        return total;
    }

    std::array<int, 32> begins {};
    std::array<int, 32> ends {};
    int displayUpdates = 0;
};

/** A stereo processor at 48 kHz in a fresh home folder (its own settings file), its timer driven
    by hand. */
class ProcessorTimer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = makeProcessor (twoChannels);
        processor->prepareToPlay (rate, blockSize);
        processor->setPlayHead (&playHead);
        playHead.set (false, 0);

        // Let the first ticks act on whatever the startup preset set.
        tick (2);
    }

    // Destroys the processor while the play head it points to and the temporary home still exist.
    // By member order alone playHead would go first, as members are destroyed in reverse order of
    // declaration.
    void TearDown() override { processor.reset(); }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            processor->timerCallback();
    }

    void blocks (double seconds, double peakDbfs, bool playing = false)
    {
        // Rounds to whole blocks, because products such as 0.1 * 48000 may land just beside a
        // whole number. 0.1 s gives 10 blocks, or 4800 samples, and 0.01 s gives one block; the
        // sample counts expected in the tests rest on this.
        const int count = static_cast<int> (seconds * rate / blockSize + 0.5);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int i = 0; i < count; ++i)
        {
            playHead.set (playing, position, rate);

            // At or below -400 dBFS the block is exact digital silence rather than a very faint
            // sine; the silence test passes -1000.
            if (peakDbfs <= -400.0)
                buffer.clear();
            else
                fillSine (buffer, 1000.0, peakDbfs, rate, position);

            processor->processBlock (buffer, midi);
            position += blockSize;
        }
    }

    // The index is the plain value: in the cases below 0 is I, 1 S Max, 2 M Max and 3 True Peak.
    // The processor reacts to it on the next tick.
    void setType (int index) { setPlainValue (*processor->adjustmentTypeParameter, static_cast<float> (index)); }
    float target() const { return processor->adjustmentTargetParameter->get(); }

    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor;
    FakePlayHead playHead;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
};

//==============================================================================
// The adjustment target and the target setting of the chosen type follow each other, in both
// directions, within one tick and without a second reaction.

TEST_F (ProcessorTimer, TargetParameterAndTargetSettingsFollowEachOther)
{
    // For S Max the parameter stands for shortTermTarget plus shortTermUpperTolerance; the other
    // types use their setting as it is. So -30 + 5 gives a parameter of -25, and a parameter of
    // -20 gives back a short-term target of -20 - 5 = -25. A setting that does not belong to the
    // chosen type changes alone and leaves the parameter.
    struct Case
    {
        const char* what;
        int type;
        std::function<void (TessaroAudioProcessor&)> change;
        float expectedParameter;
        double expectedIntegrated, expectedShortTerm, expectedMomentary, expectedTruePeak;
    };

    // Start of every case: I -23, S -23 with upper tolerance 5, M -18, TP -1.
    const std::vector<Case> cases {
        { "integrated target while I", 0, [] (auto& p) { p.integratedTarget = -16.0; }, -16.0f, -16.0, -23.0, -18.0, -1.0 },
        { "integrated target while S Max", 1, [] (auto& p) { p.integratedTarget = -16.0; }, -18.0f, -16.0, -23.0, -18.0, -1.0 },
        { "short-term target while S Max", 1, [] (auto& p) { p.shortTermTarget = -30.0; }, -25.0f, -23.0, -30.0, -18.0, -1.0 },
        { "upper tolerance while S Max", 1, [] (auto& p) { p.shortTermUpperTolerance = 3.0; }, -20.0f, -23.0, -23.0, -18.0, -1.0 },
        // The parameter stops at 0 and the setting follows what the parameter holds.
        { "short-term target above 0 dB with its tolerance", 1, [] (auto& p) { p.shortTermTarget = -2.0; }, 0.0f, -23.0, -5.0, -18.0, -1.0 },
        { "true-peak tolerance while True Peak", 3, [] (auto& p) { p.truePeakTolerance = -2.0; }, -2.0f, -23.0, -23.0, -18.0, -2.0 },
        { "true-peak tolerance while I", 0, [] (auto& p) { p.truePeakTolerance = -2.0; }, -23.0f, -23.0, -23.0, -18.0, -2.0 },
        { "parameter while I", 0, [] (auto& p) { setPlainValue (*p.adjustmentTargetParameter, -20.0f); }, -20.0f, -20.0, -23.0, -18.0, -1.0 },
        { "parameter while S Max", 1, [] (auto& p) { setPlainValue (*p.adjustmentTargetParameter, -20.0f); }, -20.0f, -23.0, -25.0, -18.0, -1.0 },
        { "parameter while M Max", 2, [] (auto& p) { setPlainValue (*p.adjustmentTargetParameter, -10.0f); }, -10.0f, -23.0, -23.0, -10.0, -1.0 },
        { "parameter while True Peak", 3, [] (auto& p) { setPlainValue (*p.adjustmentTargetParameter, -3.0f); }, -3.0f, -23.0, -23.0, -18.0, -3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& p = *processor;

        p.integratedTarget = -23.0;
        p.shortTermTarget = -23.0;
        p.shortTermUpperTolerance = 5.0;
        p.maxMomentaryTarget = -18.0;
        p.truePeakTolerance = -1.0;
        // Passing through type 0 makes types 1 to 3 a real change of type, which loads the
        // parameter from that type's settings. The two ticks after it let the pair settle, so that
        // the single tick after c.change shows the reaction to that change only.
        setType (0);
        tick();
        setType (c.type);
        tick();
        tick();

        c.change (p);
        tick();

        EXPECT_FLOAT_EQ (target(), c.expectedParameter);
        EXPECT_DOUBLE_EQ (p.integratedTarget, c.expectedIntegrated);
        EXPECT_DOUBLE_EQ (p.shortTermTarget, c.expectedShortTerm);
        EXPECT_DOUBLE_EQ (p.maxMomentaryTarget, c.expectedMomentary);
        EXPECT_DOUBLE_EQ (p.truePeakTolerance, c.expectedTruePeak);

        // Settled: more ticks change nothing.
        tick (3);
        EXPECT_FLOAT_EQ (target(), c.expectedParameter);
        EXPECT_DOUBLE_EQ (p.integratedTarget, c.expectedIntegrated);
        EXPECT_DOUBLE_EQ (p.shortTermTarget, c.expectedShortTerm);
        EXPECT_DOUBLE_EQ (p.truePeakTolerance, c.expectedTruePeak);
    }
}

TEST_F (ProcessorTimer, ChangingTheTypeSetsTheTargetOfThatTypeAndNothingElse)
{
    processor->integratedTarget = -23.0;
    processor->shortTermTarget = -23.0;
    processor->shortTermUpperTolerance = 5.0;
    setType (0);
    tick (2);

    // -23 + 5 = -18 goes to the parameter, and the settings it was derived from must come through
    // the tick unchanged.
    setType (1);
    tick();
    EXPECT_FLOAT_EQ (target(), -18.0f);
    EXPECT_DOUBLE_EQ (processor->shortTermTarget, -23.0);
    EXPECT_DOUBLE_EQ (processor->integratedTarget, -23.0);

    // With -2 + 5 the parameter stops at 0; the next tick takes 0 as the S Max target.
    processor->shortTermTarget = -2.0;
    setType (0);
    tick();
    setType (1);
    tick();
    // The first tick limits -2 + 5 = 3 to 0; this one writes 0 - 5 = -5 back into the short-term
    // target, so the setting fits what the parameter can hold.
    tick();
    EXPECT_FLOAT_EQ (target(), 0.0f);
    EXPECT_DOUBLE_EQ (processor->shortTermTarget, -5.0);
}

//==============================================================================
TEST_F (ProcessorTimer, TruePeakLimitFollowsToleranceAndOversampling)
{
    struct Case
    {
        double tolerance;
        bool automatic;
    };

    // A tolerance of -1 is used as the limit itself. At 0, and at -0.0005 which counts as 0 here,
    // the limit becomes the negated worst-case reading error, so it moves with the oversampling.
    for (const auto& c : { Case { -1.0, false }, Case { -0.0005, true }, Case { 0.0, true } })
    {
        SCOPED_TRACE (c.tolerance);
        processor->automaticOversampling = false;
        processor->oversamplingExponent = 2;
        processor->truePeakTolerance = c.tolerance;
        tick();

        const double errorAt4x = processor->getMaxTruePeakError();
        EXPECT_GT (errorAt4x, 0.0);
        EXPECT_DOUBLE_EQ (processor->getTruePeakLimit(), c.automatic ? -errorAt4x : c.tolerance);

        // Without oversampling a tone just below 20 kHz at 48 kHz can read up to 11.7 dB low,
        // against 0.47 dB at 4x, so the automatic limit drops on the next tick.
        processor->oversamplingExponent = 0;
        tick();

        const double errorWithout = processor->getMaxTruePeakError();
        EXPECT_GT (errorWithout, errorAt4x) << "no oversampling reads lower than 4x";
        EXPECT_DOUBLE_EQ (processor->getTruePeakLimit(), c.automatic ? -errorWithout : c.tolerance);
        // The factor changes when the creator thread has built the new oversampler.
        ASSERT_TRUE (processor->getTruePeakMeter().waitUntilReady (10000));
        EXPECT_EQ (processor->getTruePeakMeter().getOversamplingFactor(), 1.0);
    }
}

//==============================================================================
TEST_F (ProcessorTimer, AResetPulseResetsOnceAndResumesAPausedMeasurement)
{
    blocks (1.0, -23.0);
    ASSERT_EQ (processor->getMeasuredSamples(), 48000);

    setPlainValue (*processor->pauseParameter, 1.0f);
    tick();
    blocks (0.5, -23.0);
    ASSERT_EQ (processor->getMeasuredSamples(), 48000) << "paused";

    setPlainValue (*processor->resetParameter, 1.0f);
    // No block is running, so the tick can reset at once and the count is 0 before the next block
    // arrives.
    tick();
    EXPECT_FALSE (processor->pauseParameter->get()) << "a reset resumes";
    EXPECT_EQ (processor->getMeasuredSamples(), 0);

    blocks (0.5, -23.0);
    EXPECT_FALSE (processor->isMeasurementResetPending());
    EXPECT_EQ (processor->getMeasuredSamples(), 24000);

    // Held high (an automation lane) and then falling: no more resets.
    tick (3);
    blocks (0.1, -23.0);
    // Lowering the parameter readies the next pulse: only a change from low to high resets, so the
    // 2 * 4800 new samples are kept through the hold and the fall.
    setPlainValue (*processor->resetParameter, 0.0f);
    tick();
    blocks (0.1, -23.0);
    EXPECT_EQ (processor->getMeasuredSamples(), 24000 + 9600);

    // A second pulse resets again.
    setPlainValue (*processor->resetParameter, 1.0f);
    tick();
    blocks (0.1, -23.0);
    EXPECT_EQ (processor->getMeasuredSamples(), 4800);
}

TEST_F (ProcessorTimer, AButtonPulseOfResetActsOnceAndEndsAfterItsTimer)
{
    auto* reset = processor->resetParameter;
    blocks (1.0, -23.0);

    // The pulse sets the parameter high and starts a timer whose id is the parameter index; this
    // id is what the test later passes to timerCallback.
    processor->boolParameterBumpGenerator.bumpParameter (reset);
    processor->boolParameterBumpGenerator.bumpParameter (nullptr); // ignored
    EXPECT_TRUE (reset->get());
    EXPECT_TRUE (processor->boolParameterBumpGenerator.isTimerRunning (reset->getParameterIndex()));

    tick();
    blocks (0.1, -23.0);
    tick(); // still high on the second tick of the 125 ms pulse
    blocks (0.1, -23.0);
    EXPECT_EQ (processor->getMeasuredSamples(), 9600) << "one reset, at the first tick";

    // Ends the pulse directly instead of waiting for the 125 ms to pass, so the test does not
    // depend on the clock.
    processor->boolParameterBumpGenerator.timerCallback (reset->getParameterIndex());
    EXPECT_FALSE (reset->get());
    EXPECT_FALSE (processor->boolParameterBumpGenerator.isTimerRunning (reset->getParameterIndex()));
    tick();
    blocks (0.1, -23.0);
    EXPECT_EQ (processor->getMeasuredSamples(), 14400) << "the falling edge does nothing";

    // The adjust pulse has a slot of its own; an unknown id ends nothing.
    auto* adjust = processor->adjustParameter;
    processor->boolParameterBumpGenerator.bumpParameter (adjust);
    processor->boolParameterBumpGenerator.timerCallback (adjust->getParameterIndex());
    EXPECT_FALSE (adjust->get());
    processor->boolParameterBumpGenerator.timerCallback (999); // no such slot
}

TEST_F (ProcessorTimer, TheEditorsResetAndAdjustActionsPulseTheirParameters)
{
    blocks (1.0, -23.0);

    processor->triggerReset();
    EXPECT_TRUE (processor->resetParameter->get());
    tick();
    EXPECT_EQ (processor->getMeasuredSamples(), 0) << "the timer resets on the pulse";

    // Dismissing an offline result: pause off, the time caption of before the analysis back.
    processor->boolParameterBumpGenerator.timerCallback (processor->resetParameter->getParameterIndex());
    setPlainValue (*processor->pauseParameter, 1.0f);
    const int modeBeforeAnalysis = processor->timeCaptionMode.load();
    // Picks a mode that differs from the current one whatever that is: 3 becomes 2 and anything
    // else becomes 3. Otherwise the check for the restored mode could pass with nothing restored.
    processor->timeCaptionMode.store (modeBeforeAnalysis == 3 ? 2 : 3); // as the analysis leaves it
    processor->offlineResultShown.store (true);
    // With an offline result shown, the pause, the caption mode and the flag are put back inside
    // the call; no tick lies between it and the checks.
    processor->triggerReset();
    EXPECT_FALSE (processor->pauseParameter->get());
    EXPECT_EQ (processor->timeCaptionMode.load(), modeBeforeAnalysis);
    EXPECT_FALSE (processor->offlineResultShown.load());

    processor->triggerAdjust();
    EXPECT_TRUE (processor->adjustParameter->get());
    EXPECT_TRUE (processor->boolParameterBumpGenerator.isTimerRunning (processor->adjustParameter->getParameterIndex()));
}

/** A play head that asks for a reset while the block is running, as the message thread may. */
struct ResettingPlayHead : FakePlayHead
{
    // processBlock asks the play head for its position, so the request lands inside the running
    // block at a fixed point, with no second thread needed to hit the moment. While processor is
    // null this behaves as a plain FakePlayHead.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (processor != nullptr)
            processor->requestMeasurementReset();
        return position;
    }

    TessaroAudioProcessor* processor = nullptr;
};

TEST_F (ProcessorTimer, AResetDuringABlockIsHandedToTheNextBlock)
{
    blocks (1.0, -23.0);

    // Between blocks it happens at once.
    processor->requestMeasurementReset();
    EXPECT_FALSE (processor->isMeasurementResetPending());
    EXPECT_EQ (processor->getMeasuredSamples(), 0);

    blocks (1.0, -23.0);

    ResettingPlayHead resetting;
    resetting.set (false, 0);
    resetting.processor = processor.get();
    processor->setPlayHead (&resetting);

    juce::AudioBuffer<float> buffer (2, blockSize);
    fillSine (buffer, 1000.0, -23.0, rate, 0);
    processor->processBlock (buffer, midi);
    EXPECT_TRUE (processor->isMeasurementResetPending());
    // 48000 samples from before plus the 480 of this block: the request must not clear the count
    // in the middle of a block.
    EXPECT_EQ (processor->getMeasuredSamples(), 48000 + blockSize) << "the running block measured on";

    // Needed before the next block, as the resetting play head would ask for another reset inside
    // it and leave one pending again. The local object must also not stay set once the test ends.
    processor->setPlayHead (&playHead);
    blocks (0.01, -23.0);
    EXPECT_FALSE (processor->isMeasurementResetPending());
    EXPECT_EQ (processor->getMeasuredSamples(), blockSize) << "the next block reset before measuring";

    // Handed over, and then no block comes: the third tick without one does it.
    processor->setPlayHead (&resetting);
    processor->processBlock (buffer, midi);
    processor->setPlayHead (&playHead);
    ASSERT_TRUE (processor->isMeasurementResetPending());
    // Two ticks are not enough, since a block may merely be late; only the third takes over the
    // job of the missing block.
    tick (2);
    EXPECT_TRUE (processor->isMeasurementResetPending());
    tick();
    EXPECT_FALSE (processor->isMeasurementResetPending());
    EXPECT_EQ (processor->getMeasuredSamples(), 0);
}

//==============================================================================
TEST_F (ProcessorTimer, WatchdogStopsOnTheThirdTickWithoutABlock)
{
    processor->pauseWhenPlaybackStops = true;

    blocks (0.5, -23.0, true);
    ASSERT_TRUE (processor->isHostPlaying());

    // A host that keeps calling while playing never triggers it.
    for (int i = 0; i < 5; ++i)
    {
        // The block after each tick starts the count of idle ticks again, so five rounds never add
        // up to three in a row. The loop ends with a block, so the two ticks after it are the
        // first and second idle ones.
        tick();
        blocks (0.01, -23.0, true);
    }
    EXPECT_FALSE (processor->pauseParameter->get());
    EXPECT_TRUE (processor->isHostPlaying());

    tick (2);
    EXPECT_FALSE (processor->pauseParameter->get()) << "two ticks without a block are not a stop";
    EXPECT_TRUE (processor->isHostPlaying());

    tick();
    EXPECT_TRUE (processor->pauseParameter->get());
    EXPECT_FALSE (processor->isHostPlaying());
}

TEST_F (ProcessorTimer, WatchdogAdjustsWhenAskedTo)
{
    processor->adjustWhenPlaybackStops = true;
    setType (0);
    setPlainValue (*processor->enableAdjustmentParameter, 1.0f);
    setPlainValue (*processor->adjustmentGainParameter, 0.0f);
    // This tick lets the type, the enabling and the zero gain settle before the target is written;
    // the next one carries -20 over to integratedTarget.
    tick();
    setPlainValue (*processor->adjustmentTargetParameter, -20.0f);
    tick();

    blocks (20.0, -23.0, true); // EBU Tech 3341 case 1: -23 LUFS
    tick (3);

    // Target minus measured loudness: -20 - (-23) = 3 dB, set by the third tick without a block.
    // The 0.1 allows for a small deviation of the measured value.
    EXPECT_NEAR (processor->adjustmentGainParameter->get(), 3.0f, 0.1f);
    EXPECT_FALSE (processor->isHostPlaying());
}

//==============================================================================
TEST_F (ProcessorTimer, AutomationOutputsSendBoundsBeforeMeasuringAndMeasuredValuesAfter)
{
    // A fixed 4x and the wait below keep the change of oversampler out of the measurement, since
    // the meter builds the new one on another thread.
    processor->automaticOversampling = false;
    processor->oversamplingExponent = 2;
    processor->sendMeasurementsAsAutomationData = true;
    tick();
    ASSERT_TRUE (processor->getTruePeakMeter().waitUntilReady (5000));

    auto& p = *processor;
    // Before any audio the loudness and peak outputs sit at -120, but PSR and PLR start at 60, so
    // a missing measurement reads as a large ratio and not as 0.
    EXPECT_FLOAT_EQ (p.outputIntegratedLoudnessParameter->get(), -120.0f);
    EXPECT_FLOAT_EQ (p.outputLoudnessRangeParameter->get(), 0.0f);
    EXPECT_FLOAT_EQ (p.outputShortTermLoudnessParameter->get(), -120.0f);
    EXPECT_FLOAT_EQ (p.outputMomentaryLoudnessParameter->get(), -120.0f);
    EXPECT_FLOAT_EQ (p.outputPeak100msParameter->get(), -120.0f);
    EXPECT_FLOAT_EQ (p.outputTruePeak100msParameter->get(), -120.0f);
    EXPECT_FLOAT_EQ (p.outputTruePeakParameter->get(), -120.0f);
    EXPECT_FLOAT_EQ (p.outputPsrParameter->get(), 60.0f);
    EXPECT_FLOAT_EQ (p.outputPlrParameter->get(), 60.0f);

    // EBU Tech 3341 case 1 (20 s): a stereo 1 kHz sine at -23 dBFS reads -23 LUFS; its sample and true
    // peaks are -23 dBFS (a 48 kHz period of 48 samples hits the crest), so PSR and PLR are 0.
    blocks (20.0, -23.0);
    tick();

    EXPECT_NEAR (p.outputIntegratedLoudnessParameter->get(), -23.0f, 0.1f);
    EXPECT_NEAR (p.outputShortTermLoudnessParameter->get(), -23.0f, 0.1f);
    EXPECT_NEAR (p.outputMomentaryLoudnessParameter->get(), -23.0f, 0.1f);
    EXPECT_NEAR (p.outputPeak100msParameter->get(), -23.0f, 0.05f);
    EXPECT_NEAR (p.outputTruePeak100msParameter->get(), -23.0f, 0.1f);
    EXPECT_NEAR (p.outputTruePeakParameter->get(), -23.0f, 0.1f);
    EXPECT_NEAR (p.outputPsrParameter->get(), 0.0f, 0.2f);
    EXPECT_NEAR (p.outputPlrParameter->get(), 0.0f, 0.2f);

    // Silence: the 100 ms peaks hold the last loud value.
    blocks (1.0, -1000.0);
    tick();
    EXPECT_NEAR (p.outputPeak100msParameter->get(), -23.0f, 0.05f);
    EXPECT_NEAR (p.outputTruePeak100msParameter->get(), -23.0f, 0.1f);
    // The second of silence outlasts the 400 ms momentary window, so no sound is left in it.
    EXPECT_FLOAT_EQ (p.outputMomentaryLoudnessParameter->get(), -120.0f);

    // Paused: the outputs stay where they were.
    setPlainValue (*p.pauseParameter, 1.0f);
    tick();
    const float integratedBefore = p.outputIntegratedLoudnessParameter->get();
    // Clears the engine behind the processor's back: if the paused tick still sent values, the
    // output would move away from the one stored above.
    p.getLoudnessMeasurement().reset();
    tick();
    EXPECT_FLOAT_EQ (p.outputIntegratedLoudnessParameter->get(), integratedBefore);
}

TEST_F (ProcessorTimer, OutputGesturesAreOpenExactlyWhileSendingAndNotPaused)
{
    GestureCounter gestures;
    processor->addListener (&gestures);
    // One for each output parameter: integrated, range, short-term, momentary, two 100 ms peaks,
    // overall true peak, PSR and PLR. Writing pause itself adds nothing to the counts, as
    // setValueNotifyingHost opens no gesture.
    const int outputs = 9;

    processor->sendMeasurementsAsAutomationData = true;
    tick();
    EXPECT_EQ (gestures.totalBegins(), outputs);
    EXPECT_EQ (gestures.totalEnds(), 0);

    gestures.clear();
    setPlainValue (*processor->pauseParameter, 1.0f);
    tick();
    // A second paused tick must not end the gestures again; the count stays at 9 and does not
    // become 18.
    tick();
    EXPECT_EQ (gestures.totalEnds(), outputs);
    EXPECT_EQ (gestures.totalBegins(), 0);

    gestures.clear();
    processor->sendMeasurementsAsAutomationData = false;
    tick();
    EXPECT_EQ (gestures.totalBegins() + gestures.totalEnds(), 0) << "off while paused changes no gesture";

    // On again and unpaused in the same tick: one begin each, not two.
    processor->sendMeasurementsAsAutomationData = true;
    setPlainValue (*processor->pauseParameter, 0.0f);
    gestures.clear();
    tick();
    EXPECT_EQ (gestures.totalBegins(), outputs);
    EXPECT_EQ (gestures.totalEnds(), 0);

    // The listener is a local object and the processor lives until TearDown, so it has to be
    // removed before the test returns.
    processor->removeListener (&gestures);
}

//==============================================================================
TEST_F (ProcessorTimer, MeasuringSettingsReachTheEnginesOnTheNextTick)
{
    auto& p = *processor;
    auto& history = p.getLoudnessHistoryData();

    struct PsrCase
    {
        int method;
        int engineMethod;
    };

    // Methods 1 to 4 are the history's 0 to 3; anything else leaves it alone.
    for (const auto& c : { PsrCase { 1, 0 }, PsrCase { 4, 3 }, PsrCase { 7, 3 }, PsrCase { 2, 1 } })
    {
        // The cases share one history, so their order matters: 7 directly follows 4 and the
        // expected 3 is the value left from that case. The 2 after it shows that valid methods are
        // taken again.
        p.psrMeasurementMethod = c.method;
        tick();
        EXPECT_EQ (history.getPsrMeasurementMethod(), c.engineMethod) << c.method;
    }

    p.integratedMeasurementMethod = 1;
    tick();
    EXPECT_FALSE (p.getLoudnessMeasurement().isGatedMeasurement());
    p.integratedMeasurementMethod = 2;
    tick();
    EXPECT_TRUE (p.getLoudnessMeasurement().isGatedMeasurement());

    setPlainValue (*p.pauseParameter, 1.0f);
    tick();
    EXPECT_TRUE (history.isPaused());
    setPlainValue (*p.pauseParameter, 0.0f);
    tick();
    EXPECT_FALSE (history.isPaused());

    // Manual weights while automatic naming is off, the layout's weights when it is on again.
    p.manualChannelWeights = { 0.5, 2.0 };
    p.setNamesAndWeightsAutomatically = false;
    tick();
    blocks (0.01, -23.0);
    EXPECT_EQ (p.getLoudnessMeasurement().getChannelWeights(), (std::vector<double> { 0.5, 2.0 }));

    p.setNamesAndWeightsAutomatically = true;
    tick();
    blocks (0.01, -23.0);
    EXPECT_EQ (p.getLoudnessMeasurement().getChannelWeights(), (std::vector<double> { 1.0, 1.0 }));
}

TEST_F (ProcessorTimer, GainChangesReachTheAudioRoadAtOnceWhileStopped)
{
    setPlainValue (*processor->enableAdjustmentParameter, 1.0f);
    setPlainValue (*processor->adjustmentGainParameter, -6.0f);
    tick();

    // The ratio relates the present gain to getGainAtReset(): -6 dB is a factor of 0.501, divided
    // by that gain.
    const float expected = std::pow (10.0f, -6.0f / 20.0f) / processor->getGainAtReset();
    EXPECT_NEAR (processor->getGainRatio(), expected, 1e-6f);

    setPlainValue (*processor->enableAdjustmentParameter, 0.0f);
    // With the adjustment off the gain counts as 1, though the parameter still holds -6 dB.
    tick();
    EXPECT_NEAR (processor->getGainRatio(), 1.0f / processor->getGainAtReset(), 1e-6f);
}

//==============================================================================
TEST_F (ProcessorTimer, ChangedProgramWideSettingsAreStoredAndTheSizeIsShared)
{
    auto second = makeProcessor (twoChannels);

    // Toggling instead of setting fixed values guarantees a change whatever the defaults are, and
    // a change is what makes the tick store a setting.
    processor->lockViewTab = ! processor->lockViewTab;
    processor->showTooltip = ! processor->showTooltip;
    processor->floatingSettingsWindowState = "10 20 300 400";
    processor->interfaceSizeInPercent = 150.0f;
    tick();

    const juce::File file = ProgramSettingsFile::defaultFile();
    ProgramSettingsFile stored (file);
    // The fallback passed is the opposite of the expected value, so a key missing from the file
    // fails the check and cannot pass by luck.
    EXPECT_EQ (stored.getBoolValue ("lockViewTab", ! processor->lockViewTab), processor->lockViewTab);
    EXPECT_EQ (stored.getBoolValue ("showTooltip", ! processor->showTooltip), processor->showTooltip);
    EXPECT_EQ (stored.getValue ("floatingSettingsWindowState"), "10 20 300 400");
    EXPECT_DOUBLE_EQ (stored.getDoubleValue ("interfaceSizeInPercent", 0.0), 150.0);

    // The other instance takes the size over on its next tick and stores it on the one after.
    second->timerCallback();
    EXPECT_FLOAT_EQ (second->interfaceSizeInPercent, 150.0f);
    second->timerCallback();
    EXPECT_FLOAT_EQ (processor->interfaceSizeInPercent, 150.0f);
    EXPECT_DOUBLE_EQ (ProgramSettingsFile (file).getDoubleValue ("interfaceSizeInPercent", 0.0), 150.0);
}

TEST_F (ProcessorTimer, EachPresetChangeReloadsEveryInstanceOnceHoweverCloseTheyCome)
{
    auto second = makeProcessor (twoChannels);
    const auto reloadedOnTick = [&] (TessaroAudioProcessor& instance)
    {
        // Cleared first, so a true afterwards can only come from this tick.
        instance.presetsReloaded = false;
        instance.timerCallback();
        return instance.presetsReloaded;
    };

    processor->synchroniser.notePresetsChanged();
    EXPECT_TRUE (reloadedOnTick (*processor));
    EXPECT_TRUE (reloadedOnTick (*second));
    EXPECT_FALSE (reloadedOnTick (*processor)) << "one reload per change";

    // A change right after this instance's reload, while the other has not seen the first yet.
    processor->synchroniser.notePresetsChanged();
    // Each instance has to keep track for itself of the changes it has seen. A shared flag cleared
    // by this reload would hide the change from second, which here meets both changes later and
    // reloads once.
    EXPECT_TRUE (reloadedOnTick (*processor));
    second->synchroniser.notePresetsChanged();
    EXPECT_TRUE (reloadedOnTick (*processor));
    EXPECT_TRUE (reloadedOnTick (*second)) << "two changes, one reload";
    EXPECT_FALSE (reloadedOnTick (*second));
    EXPECT_FALSE (reloadedOnTick (*processor));
}

TEST_F (ProcessorTimer, ARequestedPresetIsAppliedOnTheNextTickAndAnIndexOutsideIsNot)
{
    const int count = processor->getNumPresets();
    ASSERT_GT (count, 1);

    processor->setCurrentPresetIndex (0);
    tick();
    const auto nameOfFirst = processor->getPresetName (0);
    EXPECT_EQ (processor->loadedPresetIndex, 0);

    // An index past the last preset is recorded in loadedPresetIndex all the same, but no settings
    // are applied; the -31 written next is the marker that shows it.
    processor->requestedPresetIndex = count + 5;
    processor->integratedTarget = -31.0;
    tick();
    EXPECT_EQ (processor->loadedPresetIndex, count + 5);
    EXPECT_DOUBLE_EQ (processor->integratedTarget, -31.0) << "nothing applied";
    EXPECT_FALSE (nameOfFirst.isEmpty());
}

TEST_F (ProcessorTimer, SyncGroupParameterJoinsAndLeaves)
{
    setPlainValue (*processor->syncGroupParameter, 7.0f);
    tick();
    EXPECT_EQ (processor->synchroniser.getSyncGroup(), 7);

    setPlainValue (*processor->syncGroupParameter, 0.0f);
    tick();
    EXPECT_EQ (processor->synchroniser.getSyncGroup(), 0);
}
} // namespace

//==============================================================================
// Hosts may record every gesture as an undo step, so a state or preset load sends one only for a
// parameter whose value really changes; the helper compares the value as the parameter's range
// snaps it.
TEST_F (ProcessorTimer, StateAndPresetLoadsSendGesturesOnlyForParametersThatChange)
{
    GestureCounter gestures;
    processor->addListener (&gestures);

    // The state the processor is in, applied again: nothing changes.
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (gestures.totalBegins() + gestures.totalEnds(), 0) << "own state";

    // The same preset twice: only the first load may change anything.
    const auto* preset = processor->getPreset (processor->getNumPresets() - 1);
    ASSERT_NE (preset, nullptr);
    processor->loadStateXml (preset, 1);
    // The first load may change several parameters; its gestures are dropped so that the second
    // load is judged alone.
    gestures.clear();
    processor->loadStateXml (preset, 1);
    EXPECT_EQ (gestures.totalBegins() + gestures.totalEnds(), 0) << "preset again";

    // One changed parameter: one gesture, around its change alone.
    auto changed = processor->createStateXml ({}, true);
    // Writes the opposite of the present pause value, so just this parameter differs from the
    // state the processor is in.
    changed.setAttribute ("pauseLoudnessMeasurement", processor->pauseParameter->get() ? 0 : 1);
    processor->loadStateXml (&changed, 0);
    const int pause = processor->pauseParameter->getParameterIndex();
    EXPECT_EQ (gestures.begins[(size_t) pause], 1);
    EXPECT_EQ (gestures.ends[(size_t) pause], 1);
    EXPECT_EQ (gestures.totalBegins(), 1);

    // A target the parameter's 0.1 steps snap to its current value is no change either.
    gestures.clear();
    const float target = processor->adjustmentTargetParameter->get();
    // setWithGesture returns whether it changed anything. With a target of -23.0, -22.99 snaps
    // back to -23.0 and nothing is sent, while -24.0 is a full gesture; the two calls together
    // give one begin and one end.
    EXPECT_FALSE (ParameterGestures::setWithGesture (processor->adjustmentTargetParameter, target + 0.01f));
    EXPECT_TRUE (ParameterGestures::setWithGesture (processor->adjustmentTargetParameter, target - 1.0f));
    EXPECT_EQ (gestures.totalBegins(), 1);
    EXPECT_EQ (gestures.totalEnds(), 1);

    processor->removeListener (&gestures);
}

TEST_F (ProcessorTimer, APresetSelectionTellsTheHostToRefreshItsDisplay)
{
    GestureCounter listener;
    processor->addListener (&listener);

    // The remainder wraps from the last preset to the first, so with more than one preset the
    // selection moves: with 5 presets, index 4 goes to 0.
    processor->setCurrentPresetIndex ((processor->getCurrentPresetIndex() + 1) % processor->getNumPresets());
    tick();
    EXPECT_EQ (listener.displayUpdates, 1);

    tick();
    EXPECT_EQ (listener.displayUpdates, 1) << "nothing new was selected";

    processor->removeListener (&listener);
}
