/*
 * Drives a processor block by block through a play head set by the test, and checks what it does
 * when the transport goes from stopped to playing or back. Most tests set a few processor options,
 * send blocks through the fixture's block(), then read the sample count, the pause and gain
 * parameters or the playing state. The fixture starts out stopped, so the first playing block
 * counts as a playback start. Host notifications take a second step: the block leaves them pending
 * and timerCallback() delivers them.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ProcessorTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double sineLevel = -23.0; // measures -23 LUFS (EBU Tech 3341 case 1)

/** Records what the processor tells its listeners (the host, in a plug-in). */
struct HostRecorder : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' gesture begin, 'v' value, 'e' gesture end
        int index;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        // The value itself is dropped; the tests compare the order of the calls and the parameter
        // index.
        events.push_back ({ 'v', index });
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'b', index });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'e', index });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<Event> events;
};

/** A stereo processor prepared at 48 kHz with a play head the test controls. */
class Transport : public ::testing::Test
{
protected:
    // One test also calls this by hand to get a new processor for each case. The sine position is
    // left alone then, so the signal simply runs on.
    void SetUp() override
    {
        processor = makeProcessor (twoChannels);
        processor->prepareToPlay (rate, blockSize);
        processor->setPlayHead (&playHead);
        playHead.set (false, 0);
    }

    /** One block of the sine with the play head at timeInSamples. */
    void block (bool playing, juce::int64 timeInSamples)
    {
        // Set before processBlock(), which reads the transport state while it runs. The timeline
        // position is independent of the sine's own position, so the signal stays continuous even
        // when the timeline jumps or stands still.
        playHead.set (playing, timeInSamples, rate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        fillSine (buffer, 1000.0, sineLevel, rate, position);
        processor->processBlock (buffer, midi);
        position += blockSize;
    }

    /** Enough stopped blocks for a momentary, short-term and integrated value. */
    void measureWhileStopped (double seconds = 3.5)
    {
        // The cast rounds down: 3.5 * 48000 / 512 = 328.125 gives 328 blocks, still more than the
        // 3 s short-term window.
        for (int i = static_cast<int> (seconds * rate / blockSize); --i >= 0;)
            block (false, 0);
    }

    /** A reset restarts the count of measured samples (and clears the history). */
    bool wasResetAtTheLastBlock() const
    {
        // The reset comes before the block is measured, so exactly 512 samples remain, too few for
        // a 100 ms history entry (4800 samples). A new processor meets this after its first block
        // too, so a test has to measure beforehand to tell a reset apart.
        return processor->getMeasuredSamples() == blockSize && processor->getLoudnessHistoryData().getNumEntries() == 0;
    }

    std::unique_ptr<TessaroAudioProcessor> processor;
    FakePlayHead playHead;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
};
} // namespace

TEST_F (Transport, ResetWhenPlaybackStartsFollowsTheStartPositionRule)
{
    struct Case
    {
        const char* description;
        bool resetOnlyAtStart;
        juce::int64 startPosition;
        bool resets;
    };

    // With resetOnlyAtStart the limit is one block, inclusive: 512 still resets, 513 does not, and
    // positions below zero count as the start.
    const Case cases[] = {
        { "anywhere", false, 480000, true },
        { "only at start, at 0", true, 0, true },
        { "only at start, one block in", true, blockSize, true },
        { "only at start, one sample further", true, blockSize + 1, false },
        { "only at start, in the middle", true, 480000, false },
        { "only at start, before the origin", true, -2000, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Replaces the processor, so the options and the playing state of the previous case don't
        // carry over.
        SetUp();
        processor->resetWhenPlaybackStarts = true;
        processor->resetOnlyAtStart = c.resetOnlyAtStart;

        measureWhileStopped();
        ASSERT_FALSE (wasResetAtTheLastBlock());

        block (true, c.startPosition);

        EXPECT_EQ (wasResetAtTheLastBlock(), c.resets);
        EXPECT_TRUE (processor->isHostPlaying());
    }
}

TEST_F (Transport, WithoutTheResetRuleStartingPlaybackKeepsTheMeasurement)
{
    measureWhileStopped();
    block (true, 0);
    EXPECT_FALSE (wasResetAtTheLastBlock());
}

TEST_F (Transport, OnlyAStartResets)
{
    processor->resetWhenPlaybackStarts = true;
    block (true, 0);

    ASSERT_TRUE (wasResetAtTheLastBlock());

    // Playback runs on without a stop, so the count must reach 101 * 512 = 51712; a reset in any
    // later block would leave it lower.
    for (int i = 0; i < 100; ++i)
        block (true, static_cast<juce::int64> (i + 1) * blockSize);

    EXPECT_EQ (processor->getMeasuredSamples(), 101 * blockSize);
}

TEST_F (Transport, StartingPlaybackTurnsPauseOffAndTellsTheHostFromTheMessageThread)
{
    HostRecorder host;
    processor->addListener (&host);
    processor->turnPauseOffWhenPlaybackStarts = true;
    setPlainValue (*processor->pauseParameter, 1.0f);
    // Drops what setting the pause parameter above reported, so that the events left come from the
    // block and the timer.
    host.events.clear();

    block (true, 0);

    EXPECT_FALSE (processor->pauseParameter->get());
    EXPECT_TRUE (host.events.empty()) << "the audio thread notified the host itself";

    const int pauseIndex = processor->pauseParameter->getParameterIndex();
    EXPECT_TRUE (processor->isHostNotificationPending (pauseIndex));

    // Called directly in place of the running timer, which makes the moment of delivery certain.
    processor->timerCallback();

    ASSERT_EQ (host.events.size(), 3u);
    EXPECT_EQ (host.events[0].kind, 'b');
    EXPECT_EQ (host.events[1].kind, 'v');
    EXPECT_EQ (host.events[2].kind, 'e');

    for (const auto& event : host.events)
        EXPECT_EQ (event.index, pauseIndex);

    EXPECT_FALSE (processor->isHostNotificationPending (pauseIndex));
    // The recorder is a local that dies before the fixture's processor, so it has to be
    // unregistered first.
    processor->removeListener (&host);
}

TEST_F (Transport, StoppingPlaybackPausesAndAdjustsOnce)
{
    processor->pauseWhenPlaybackStops = true;
    processor->adjustWhenPlaybackStops = true;
    // The gain expected below rests on these two defaults: -16 - (-23) = +7 dB.
    ASSERT_EQ (processor->adjustmentTypeParameter->getIndex(), 0); // integrated loudness
    ASSERT_FLOAT_EQ (processor->adjustmentTargetParameter->get(), -16.0f);

    constexpr int playingBlocks = 2000; // 21 s, so the start of the measurement weighs little

    for (int i = 0; i < playingBlocks; ++i)
        block (true, static_cast<juce::int64> (i) * blockSize);

    block (false, playingBlocks * blockSize);

    EXPECT_TRUE (processor->pauseParameter->get());
    EXPECT_NEAR (processor->adjustmentGainParameter->get(), -16.0 - sineLevel, 0.1);
    EXPECT_FALSE (processor->isHostPlaying());

    // Further stopped blocks neither pause nor adjust again.
    setPlainValue (*processor->adjustmentGainParameter, 0.0f);
    setPlainValue (*processor->pauseParameter, 0.0f);

    // The transport was already stopped, so this block is no change. A rule that looked at the
    // state alone would bring back the gain of about 7 dB and the pause.
    block (false, playingBlocks * blockSize);

    EXPECT_EQ (processor->adjustmentGainParameter->get(), 0.0f);
    EXPECT_FALSE (processor->pauseParameter->get());
}

TEST_F (Transport, APausedMeterMeasuresNothing)
{
    processor->pauseWhenPlaybackStops = true;
    block (true, 0);
    // The pause takes effect before this block is measured, which is why the count below stays at
    // one block.
    block (false, blockSize);
    ASSERT_TRUE (processor->pauseParameter->get());

    measureWhileStopped();

    EXPECT_EQ (processor->getMeasuredSamples(), blockSize); // the first block only
    EXPECT_EQ (processor->getLoudnessHistoryData().getNumEntries(), 0u);
}

TEST_F (Transport, PlaybackStartTakesOverTheCurrentGainWithoutARamp)
{
    setPlainValue (*processor->adjustmentGainParameter, 6.0f);

    playHead.set (true, 0, rate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    fillSine (buffer, 1000.0, sineLevel, rate, 0);
    juce::AudioBuffer<float> input;
    // processBlock() overwrites the buffer, so the comparison needs a copy of the input.
    input.makeCopyOf (buffer);
    processor->processBlock (buffer, midi);

    const float gain = decibelsToGain (6.0);
    // The full gain, a factor of about 1.995, must apply from sample 0; a ramp up from 1 would
    // fail within the first samples.
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i) * gain, 1e-6f) << i;
}

TEST_F (Transport, WithoutAPositionTheTransportStateStays)
{
    processor->pauseWhenPlaybackStops = true;
    block (true, 0);
    ASSERT_TRUE (processor->isHostPlaying());

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();

    playHead.position = {}; // a play head that knows no position
    processor->processBlock (buffer, midi);

    // Second way to have no position: no play head at all. Were either block taken for a stop,
    // pauseWhenPlaybackStops would switch the pause on, which the last check would show.
    processor->setPlayHead (nullptr);
    processor->processBlock (buffer, midi);

    EXPECT_TRUE (processor->isHostPlaying());
    EXPECT_FALSE (processor->pauseParameter->get());
}
