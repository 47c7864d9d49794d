#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ProcessorTest;

// The audio road must not allocate, wait or start a thread: with true peak on, mutes toggling, the
// gain moving, the transport starting and stopping (with every transport rule on) and block sizes
// varying up to the prepared maximum, a minute of audio makes no allocation and starts no thread
// inside processBlock, while the message thread meanwhile changes the oversampling, loads presets
// and runs the processor's timer, as an editor and the host do during playback.
TEST (AudioThread, ProcessBlockNeverAllocatesNorStartsThreadsWhileTheMessageThreadReconfigures)
{
    constexpr double rate = 48000.0;
    constexpr int maximumBlockSize = 512;
    const int blockSizes[] = { 512, 1, 37, 256, 511, 64, 0, 480, 128, 333 };

    auto processor = makeProcessor (sixChannels);
    processor->resetWhenPlaybackStarts = true;
    processor->turnPauseOffWhenPlaybackStarts = true;
    processor->pauseWhenPlaybackStops = true;
    processor->adjustWhenPlaybackStops = true;
    processor->prepareToPlay (rate, maximumBlockSize);
    ASSERT_TRUE (processor->getTruePeakMeter().waitUntilReady (5000));
    ASSERT_TRUE (processor->measureTruePeak.load());
    ASSERT_GT (processor->getNumPresets(), 2);

    FakePlayHead playHead;
    processor->setPlayHead (&playHead);

    std::atomic<bool> audioDone { false };
    std::atomic<int> blocksDone { 0 };
    size_t allocations = 0;
    size_t threadStarts = 0;

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), maximumBlockSize);
        juce::MidiBuffer midi;
        juce::Random random (42);
        juce::int64 position = 0;

        for (int blockIndex = 0; position < static_cast<juce::int64> (60.0 * rate); ++blockIndex)
        {
            const int length = blockSizes[blockIndex % std::size (blockSizes)];
            const auto second = position / static_cast<juce::int64> (rate);
            playHead.set ((second / 10) % 2 == 0, position, rate); // 10 s playing, 10 s stopped

            buffer.setSize (buffer.getNumChannels(), length, false, false, true);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < length; ++i)
                    buffer.setSample (channel, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

            {
                ScopedAllocationCounter counter;
                processor->processBlock (buffer, midi);
                allocations += counter.count();
                threadStarts += counter.threadStarts();
            }

            position += length;
            blocksDone.store (blockIndex + 1);
        }

        audioDone = true;
    });

    // The message thread: the editor's and the host's changes, and the 50 ms timer.
    juce::Random random (7);
    int oversamplingChanges = 0;
    int presetLoads = 0;

    for (int step = 0; ! audioDone.load(); ++step)
    {
        processor->setMutedChannels (juce::BigInteger (random.nextInt (64)));
        setPlainValue (*processor->adjustmentGainParameter, random.nextFloat() * 24.0f - 12.0f);

        if (step % 5 == 0)
            processor->enableAdjustmentParameter->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);

        if (step % 3 == 0)
        {
            // A new configuration builds a new oversampler while blocks keep coming.
            processor->automaticOversampling = false;
            processor->oversamplingExponent = (processor->oversamplingExponent + 1 + random.nextInt (4)) % 5;
            processor->measureTruePeak = true;
            ++oversamplingChanges;
        }

        if (step % 7 == 0)
        {
            processor->setCurrentPresetIndex (random.nextInt (processor->getNumPresets()));
            ++presetLoads;
        }

        processor->timerCallback();
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    audio.join();

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (threadStarts, 0u) << "the audio thread must leave starting the oversampler's creator to the timer";
    EXPECT_GT (oversamplingChanges, 10);
    EXPECT_GT (presetLoads, 5);
    EXPECT_GT (blocksDone.load(), 1000);
    EXPECT_GT (processor->getLoudnessHistoryData().getNumEntries(), 0u);

    // The timer started what the blocks asked for: the meter ends with the last configuration.
    processor->timerCallback();
    ASSERT_TRUE (processor->getTruePeakMeter().waitUntilReady (10000));
    EXPECT_EQ (processor->getTruePeakMeter().getOversamplingFactor(), (double) (1 << processor->oversamplingExponent));
    processor->setPlayHead (nullptr);
}
