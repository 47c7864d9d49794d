#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

// The audio road must not allocate: with true peak on, mutes toggling, the gain moving, the
// transport starting and stopping (with every transport rule on) and block sizes varying up to
// the prepared maximum, a minute of audio makes no allocation inside processBlock.
TEST (AudioThread, ProcessBlockNeverAllocates)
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

    FakePlayHead playHead;
    processor->setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (processor->getTotalNumInputChannels(), maximumBlockSize);
    juce::MidiBuffer midi;
    juce::Random random (42);

    size_t allocations = 0;
    juce::int64 position = 0;
    int blockIndex = 0;

    while (position < static_cast<juce::int64> (60.0 * rate))
    {
        const int length = blockSizes[blockIndex % std::size (blockSizes)];
        const auto second = position / static_cast<juce::int64> (rate);

        // Message-thread changes between blocks, as the editor and the host make them.
        if (blockIndex % 97 == 0)
            processor->setMutedChannels (juce::BigInteger (random.nextInt (64)));

        if (blockIndex % 53 == 0)
            setPlainValue (*processor->adjustmentGainParameter, random.nextFloat() * 24.0f - 12.0f);

        if (blockIndex % 211 == 0)
            processor->enableAdjustmentParameter->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);

        playHead.set ((second / 10) % 2 == 0, position, rate); // 10 s playing, 10 s stopped

        buffer.setSize (buffer.getNumChannels(), length, false, false, true);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < length; ++i)
                buffer.setSample (channel, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

        {
            ScopedAllocationCounter counter;
            processor->processBlock (buffer, midi);
            allocations += counter.count();
        }

        if (blockIndex % 10 == 0)
            processor->timerCallback(); // hands the audio thread's parameter changes to the host

        position += length;
        ++blockIndex;
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (processor->getLoudnessHistoryData().getNumEntries(), 0u);
}
