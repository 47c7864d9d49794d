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

        run (*processor, 6.0, blockSize, rate,
             [&] (juce::AudioBuffer<float>& buffer, juce::int64 start)
             {
                 for (int i = 0; i < buffer.getNumSamples(); ++i)
                 {
                     const auto position = start + i;
                     const auto value = (position % 2 == 0 ? 1.0f : -1.0f) * levelOfStep (position / samplesPerStep);

                     for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                         buffer.setSample (channel, i, value);
                 }
             });

        auto& history = processor->getLoudnessHistoryData();
        const auto numEntries = history.getNumEntries();
        ASSERT_EQ (numEntries, 60u);

        size_t first = 0;

        while (first < numEntries && history.getEntry (first).samplePeak == LoudnessHistoryData::neverWritten)
            ++first;

        ASSERT_LT (first, 20u) << "the meter never started measuring";

        for (size_t i = first; i + 1 < numEntries; ++i)
            EXPECT_FLOAT_EQ (history.getEntry (i).samplePeak, juce::Decibels::gainToDecibels (levelOfStep ((juce::int64) i)))
                << "entry " << i;
    }
}
