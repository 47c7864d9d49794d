#include "processor/PresetTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SyncGroupTable.h"

#include <gtest/gtest.h>

#include <functional>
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
        SyncGroupTable::getInstance().presetsChanged = false;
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
        {
            const auto gridEnd = (position / hostBlock + 1) * hostBlock;
            const auto length = static_cast<int> (std::min (gridEnd, end) - position);
            buffer.setSize (2, length, false, false, true);
            fillSine (buffer, 1000.0, sineLevel, rate, position);
            playHead.set (playing, position, rate);
            processor->processBlock (buffer, midi);
            position += length;
        }
    }

    PresetTest::ScopedTemporaryHome home;
    std::unique_ptr<TessaroAudioProcessor> processor = makeProcessor (twoChannels);
    PlayHeadWithAction playHead;
    juce::AudioBuffer<float> buffer { 2, hostBlock };
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    bool playing = false;
};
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
