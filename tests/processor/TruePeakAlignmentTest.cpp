#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

// Blocks arrive at once after prepareToPlay, while the true-peak meter still builds its
// oversampler. Once it measures, every history entry must carry the peaks of its own 100 ms:
// the meter's windows have to start where the loudness engine's steps end.
TEST (TruePeakAlignment, EntriesGetThePeaksOfTheirOwnStepOnceTheMeterIsReady)
{
    constexpr double rate = 48000.0;
    constexpr int samplesPerStep = 4800;
    const auto levelOfStep = [] (juce::int64 step) { return (float) (1 + step % 5) / 8.0f; };

    for (const int blockSize : { 480, 1000, 64 })
    {
        SCOPED_TRACE (blockSize);
        auto processor = makeProcessor (twoChannels);
        processor->prepareToPlay (rate, blockSize);

        // The first blocks follow prepareToPlay at once, as a host's do; then the meter gets the
        // moment it needs, however busy the machine, and the stream goes on where it stopped.
        const auto total = (juce::int64) (6.0 * rate);
        const auto head = (juce::int64) (0.3 * rate) / blockSize * blockSize;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 start = 0; start < total; start += blockSize)
        {
            if (start == head)
            {
                EXPECT_TRUE (processor->getTruePeakMeter().waitUntilReady (10000));
            }

            const int length = (int) std::min<juce::int64> (blockSize, total - start);
            buffer.setSize (2, length, false, false, true);

            for (int i = 0; i < length; ++i)
            {
                const auto position = start + i;
                const auto value = (position % 2 == 0 ? 1.0f : -1.0f) * levelOfStep (position / samplesPerStep);

                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, value);
            }

            processor->processBlock (buffer, midi);
        }

        auto& history = processor->getLoudnessHistoryData();
        const auto numEntries = history.getNumEntries();
        ASSERT_EQ (numEntries, 60u);

        size_t first = 0;

        while (first < numEntries && history.getEntry (first).samplePeak == LoudnessHistoryData::neverWritten)
            ++first;

        ASSERT_LT (first, 5u) << "the meter never started measuring";

        for (size_t i = first; i + 1 < numEntries; ++i)
            EXPECT_FLOAT_EQ (history.getEntry (i).samplePeak, juce::Decibels::gainToDecibels (levelOfStep ((juce::int64) i)))
                << "entry " << i;
    }
}
