#include "offline/OfflineTestSupport.h"
#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

using namespace ProcessorTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 512;
constexpr double sineLevel = -20.0;
constexpr int readyTimeoutMs = 10000;

/** A play head that lets the test act while a block asks for the position: the moment at which
    the message thread may call in while the block runs. */
class PlayHeadWithAction : public FakePlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (auto action = std::exchange (duringNextBlock, {}))
            action();

        return position;
    }

    mutable std::function<void()> duringNextBlock;
};

/** The 2-channel plug-in at 48 kHz fed a steady 1 kHz sine in the host's blocks, its timer
    ticked by hand, in a home folder of its own. */
struct SteadySine
{
    SteadySine()
    {
        processor->setPlayHead (&playHead);
        playHead.set (false, 0, rate);
        processor->prepareToPlay (rate, hostBlock);
        tick (2);
    }

    ~SteadySine()
    {
        processor->setPlayHead (nullptr);
        processor.reset();
    }

    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
            processor->timerCallback();
    }

    /** The stream up to `end` in blocks on the host's grid of hostBlock samples; the block that
        would run past `end` is cut there, as a host splits a block where something happens. */
    void runUntil (juce::int64 end)
    {
        while (position < end)
            runBlock (static_cast<int> (std::min ((position / hostBlock + 1) * hostBlock, end) - position));
    }

    /** The next block of the stream, `length` samples long. */
    void runBlock (int length)
    {
        buffer.setSize (2, length, false, false, true);
        fillSine (buffer, 1000.0, sineLevel, rate, position);
        playHead.set (playing, position, rate);
        processor->processBlock (buffer, midi);
        position += length;
    }

    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor = makeProcessor (twoChannels);
    PlayHeadWithAction playHead;
    juce::AudioBuffer<float> buffer { 2, hostBlock };
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    bool playing = false;
};

/** The host's audio thread (this one) plays on while the message thread asks for a reset; a
    reset carried out there holds off any block that starts meanwhile. Such a block passes without
    the transport being asked for the position, which is how it shows. Each attempt makes one
    request, so the reset next to the held-off block is the last one. Where the reset took place
    (in the held-off block or at the start of the next); none within a minute of attempts. */
std::optional<juce::int64> runUntilAResetIsHeldOff (SteadySine& stream)
{
    auto& processor = *stream.processor;
    std::atomic<bool> requestWanted { false }, requestDone { false }, stop { false };
    const auto answerRequests = [&]
    {
        while (! stop.load())
        {
            if (requestWanted.exchange (false))
            {
                processor.requestMeasurementReset();
                requestDone.store (true);
            }
            else
            {
                std::this_thread::yield();
            }
        }
    };
    std::thread messageThread (answerRequests);

    std::optional<juce::int64> heldOffAt;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;

    while (! heldOffAt.has_value() && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        requestDone.store (false);
        requestWanted.store (true);

        // One block more once the request is done: it carries out a reset handed over.
        for (bool done = false; ! done;)
        {
            done = requestDone.load();
            bool asked = false;
            stream.playHead.duringNextBlock = [&asked] { asked = true; };
            stream.runBlock (hostBlock);

            if (! asked)
                heldOffAt = stream.position;
        }
    }

    stop.store (true);
    messageThread.join();
    stream.playHead.duringNextBlock = {};
    return heldOffAt;
}
} // namespace

// A sine's true peak is its amplitude. The oversampler's filters must follow the audio through a
// reset and into an oversampler built for another factor: started from silence instead, they ring
// in and read the steady sine up to a decibel high.
TEST (TruePeakContinuity, ASteadySineReadsItsAmplitudeAfterEveryResetAndOversamplingChange)
{
    enum class Action
    {
        resetButton,          // on the message thread between two blocks: carried out at once
        resetDuringBlock,     // asked for while a block runs: the next block carries it out
        resetAtPlaybackStart, // on the audio thread, at the start of the first playing block
        oversamplingChange    // the reset button, then the new factor through the timer
    };

    constexpr int automatic = -1;

    struct Case
    {
        Action action;
        int offset; // samples after the start of a block on the host's grid: 0 between two blocks
        int fromExponent = automatic;
        int toExponent = automatic;
    };

    const Case cases[] = {
        { Action::resetButton, 0 },
        { Action::resetDuringBlock, 1 },
        { Action::resetAtPlaybackStart, 3 },
        { Action::resetButton, 7 },
        { Action::resetDuringBlock, 12 },
        { Action::resetAtPlaybackStart, 19 },
        { Action::resetButton, 24 },
        { Action::resetDuringBlock, 33 },
        { Action::resetAtPlaybackStart, 47 },
        { Action::resetButton, 64 },
        { Action::resetDuringBlock, 100 },
        { Action::resetAtPlaybackStart, 128 },
        { Action::resetButton, 171 },
        { Action::resetDuringBlock, 0 },
        { Action::resetAtPlaybackStart, 0 },
        { Action::resetButton, 301 },
        { Action::resetDuringBlock, 384 },
        { Action::resetAtPlaybackStart, 437 },
        { Action::resetButton, 480 },
        { Action::resetDuringBlock, 511 },
        { Action::oversamplingChange, 0, 1, 4 },
        { Action::oversamplingChange, 200, 2, 4 },
        { Action::oversamplingChange, 37, 4, automatic },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("action " + juce::String (static_cast<int> (c.action)) + ", offset " + juce::String (c.offset)
                      + ", exponent " + juce::String (c.fromExponent) + " to " + juce::String (c.toExponent));

        SteadySine stream;
        auto& processor = *stream.processor;
        auto& meter = processor.getTruePeakMeter();

        const auto setOversampling = [&] (int exponent)
        {
            processor.automaticOversampling = exponent == automatic;

            if (exponent != automatic)
                processor.oversamplingExponent = exponent;

            stream.tick();
        };

        setOversampling (c.fromExponent);
        ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));

        // A quarter of a second of the sine, then the action `offset` samples into a grid block.
        const juce::int64 at = (static_cast<juce::int64> (0.25 * rate) / hostBlock) * hostBlock + c.offset;
        const juce::int64 measuredSamples = static_cast<juce::int64> (0.5 * rate);

        switch (c.action)
        {
            case Action::resetButton:
                stream.runUntil (at);
                processor.triggerReset();
                stream.tick();
                break;

            case Action::resetDuringBlock:
                stream.runUntil (at - (c.offset > 0 ? c.offset : hostBlock));
                stream.playHead.duringNextBlock = [&processor] { processor.requestMeasurementReset(); };
                stream.runUntil (at);
                ASSERT_TRUE (processor.isMeasurementResetPending()) << "the block did not hand the reset over";
                break;

            case Action::resetAtPlaybackStart:
                processor.resetWhenPlaybackStarts = true;
                stream.runUntil (at);
                stream.playing = true;
                break;

            case Action::oversamplingChange:
                stream.runUntil (at);
                processor.triggerReset();
                stream.tick();
                setOversampling (c.toExponent);

                // The host's blocks go on while the creator builds the new oversampler; the
                // meter measures with it from the first block after it is ready.
                stream.runUntil (at + 2 * hostBlock);
                ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));
                break;
        }

        stream.runUntil (at + measuredSamples);

        // The reset took place exactly at `at`.
        EXPECT_EQ (processor.getMeasuredSamples(), measuredSamples);
        const int expectedExponent = c.action == Action::oversamplingChange ? c.toExponent : c.fromExponent;
        EXPECT_EQ (meter.getOversamplingFactor(),
                   expectedExponent == automatic ? 4.0 : (double) (1 << expectedExponent));
        EXPECT_NEAR (processor.getMaximumTruePeak (false), sineLevel, 0.02);
    }
}

// Whatever the meter did not see before a reset (a pause, true peak switched off, blocks held off
// the engines by a reset on the message thread, a file analysis), or saw at another gain, its
// filters continue the audio as the meters see it after the reset.
TEST (TruePeakContinuity, ASteadySineReadsItsAmplitudeAfterEveryGapAndGainChange)
{
    enum class Gap
    {
        pause,          // paused for `gap` samples, then the reset button (which resumes)
        truePeakOff,    // true peak off for `gap` samples, on again, then the reset button
        heldOff,        // resets on another thread until one holds a block off the engines
        adjustmentGain, // the adjustment gain raised to +10 dB, then the reset button
        adjustAndReset, // "adjust when playback stops", `gap` samples stopped, "reset when it starts"
        fileAnalysis    // a loud file analysed while the host plays on, then the reset button
    };

    struct Case
    {
        Gap gap;
        int offset;         // samples after the start of a block on the host's grid
        float decibels = 0; // the adjustment gain, or the target "adjust" aims at
    };

    // Offsets where a sine that jumps in phase by the gap (the filters having missed it) reads
    // high. Where the threads meet decides where a held-off block lies; its cases differ in where
    // the stream stands when the resets begin. The sine reads -20 LUFS: the targets lower and
    // raise the gain.
    const Case cases[] = {
        { Gap::pause, 17 },
        { Gap::pause, 211 },
        { Gap::pause, 470 },
        { Gap::truePeakOff, 17 },
        { Gap::truePeakOff, 211 },
        { Gap::truePeakOff, 470 },
        { Gap::heldOff, 17 },
        { Gap::heldOff, 211 },
        { Gap::heldOff, 470 },
        { Gap::adjustmentGain, 17, 10.0f },
        { Gap::adjustmentGain, 211, 10.0f },
        { Gap::adjustmentGain, 470, -10.0f },
        { Gap::adjustAndReset, 17, -23.0f },
        { Gap::adjustAndReset, 211, -14.0f },
        { Gap::adjustAndReset, 470, -30.0f },
        { Gap::fileAnalysis, 17 },
        { Gap::fileAnalysis, 211 },
        { Gap::fileAnalysis, 470 },
    };

    constexpr int gap = 1024;
    // More than 400 ms, so that "adjust" has an integrated loudness to adjust to.
    constexpr juce::int64 leadIn = (static_cast<juce::int64> (0.6 * rate) / hostBlock) * hostBlock;
    const juce::int64 measuredSamples = static_cast<juce::int64> (0.5 * rate);

    // A loud file of another tone: filters that continued from its end would ring far above the
    // live sine.
    OfflineTest::TemporaryFolder folder;
    const auto file =
        OfflineTest::writeAudioFile (folder.file ("loud.wav"), testsignals::sine (12000.0, 0.0, rate, 2, 0.5), 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("gap " + juce::String (static_cast<int> (c.gap)) + ", offset " + juce::String (c.offset));

        SteadySine stream;
        auto& processor = *stream.processor;
        auto& meter = processor.getTruePeakMeter();
        ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));

        // Where the reset takes place.
        juce::int64 at = leadIn + c.offset;

        const auto pressReset = [&]
        {
            processor.triggerReset();
            stream.tick();
        };

        switch (c.gap)
        {
            case Gap::pause:
                stream.runUntil (at - gap);
                setPlainValue (*processor.pauseParameter, 1.0f);
                stream.runUntil (at);
                pressReset();
                ASSERT_FALSE (processor.pauseParameter->get());
                break;

            case Gap::truePeakOff:
                stream.runUntil (at - gap);
                processor.measureTruePeak = false;
                stream.runUntil (at);
                processor.measureTruePeak = true;
                pressReset();
                break;

            case Gap::heldOff:
            {
                stream.runUntil (at);
                const auto heldOffAt = runUntilAResetIsHeldOff (stream);
                ASSERT_TRUE (heldOffAt.has_value()) << "no block met a reset on the message thread";
                at = *heldOffAt;
                break;
            }

            case Gap::adjustmentGain:
                setPlainValue (*processor.enableAdjustmentParameter, 1.0f);
                stream.runUntil (at - gap);
                setPlainValue (*processor.adjustmentGainParameter, c.decibels);
                stream.tick();
                stream.runUntil (at);
                pressReset();
                ASSERT_NEAR (processor.getGainAtReset(), decibelsToGain (c.decibels), 1.0e-5);
                break;

            case Gap::adjustAndReset:
                setPlainValue (*processor.enableAdjustmentParameter, 1.0f);
                setPlainValue (*processor.adjustmentTargetParameter, c.decibels);
                processor.adjustWhenPlaybackStops = true;
                processor.resetWhenPlaybackStarts = true;
                stream.playing = true;
                stream.runUntil (at - gap);
                stream.playing = false;
                stream.runUntil (at - gap / 2);
                stream.tick();
                stream.runUntil (at);
                stream.playing = true;
                stream.runUntil (at + 1);
                ASSERT_NEAR (juce::Decibels::gainToDecibels (processor.getGainAtReset()), c.decibels + 20.0, 0.1);
                break;

            case Gap::fileAnalysis:
            {
                processor.registerAudioFormats();
                stream.runUntil (leadIn);
                ASSERT_TRUE (processor.startOfflineAnalysis (file));

                // The host plays on while the file is measured; the engines come back through the
                // message loop, with the measurement paused on the file's result.
                ASSERT_TRUE (MessageLoop::pumpUntil (
                    [&]
                    {
                    stream.runBlock (hostBlock);
                    return ! processor.isOfflineAnalysisBusy();
                }));
                ASSERT_TRUE (meter.waitUntilReady (readyTimeoutMs));
                ASSERT_TRUE (processor.pauseParameter->get());

                at = (stream.position / hostBlock + 2) * hostBlock + c.offset;
                stream.runUntil (at);
                pressReset();
                ASSERT_FALSE (processor.pauseParameter->get());
                break;
            }
        }

        stream.runUntil (at + measuredSamples);

        // The reset took place exactly at `at`.
        EXPECT_EQ (processor.getMeasuredSamples(), measuredSamples);
        EXPECT_EQ (meter.getOversamplingFactor(), 4.0);
        EXPECT_NEAR (processor.getMaximumTruePeak (false), sineLevel, 0.02);
    }
}

// A host that switches the 6-channel plug-in from stereo to 5.1 and plays at once: the blocks
// that come while the meter builds its oversampler for six channels are kept in all six, so the
// filters of the new channels start from their audio rather than from silence.
TEST (TruePeakContinuity, TheSurroundBuildSwitchedFromStereoTo51WhilePlayingReadsTheSine)
{
    constexpr int block = 32;

    // At different moments of the sine, each time with a processor of its own.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        SCOPED_TRACE (attempt);
        PresetTest::ScopedTemporaryHome home;
        auto processor = makeProcessor (sixChannels);
        juce::AudioBuffer<float> buffer (6, block);
        juce::MidiBuffer midi;
        juce::int64 position = 0;

        // The channels the stream gains fade in over its first block: a sine that sets in at once
        // on them would read high, measured or not from its start, whatever the meter kept.
        const auto play = [&] (int channels, juce::int64 end)
        {
            for (bool first = true; position < end; position += block, first = false)
            {
                buffer.setSize (channels, block, false, false, true);
                fillSine (buffer, 1000.0, sineLevel, rate, position);

                for (int channel = 2; channel < channels && first; ++channel)
                    buffer.applyGainRamp (channel, 0, block, 0.0f, 1.0f);

                processor->processBlock (buffer, midi);
            }
        };

        const auto stereo = juce::AudioChannelSet::stereo();
        ASSERT_TRUE (processor->setBusesLayout ({ { stereo }, { stereo } }));
        processor->prepareToPlay (rate, block);
        ASSERT_TRUE (processor->getTruePeakMeter().waitUntilReady (readyTimeoutMs));
        play (2, static_cast<juce::int64> (0.2 * rate) + attempt * 7 * block);

        const auto surround = juce::AudioChannelSet::create5point1();
        ASSERT_TRUE (processor->setBusesLayout ({ { surround }, { surround } }));
        processor->prepareToPlay (rate, block);
        play (6, position + static_cast<juce::int64> (0.3 * rate));

        EXPECT_EQ (processor->getTruePeakMeter().getOversamplingFactor(), 4.0);
        EXPECT_NEAR (processor->getMaximumTruePeak (false), sineLevel, 0.02);
    }
}
