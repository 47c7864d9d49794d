// CPU cost of one processor instance's processBlock with true peak on, beside the engine alone
// (loudness, true peak at the same oversampling, history) on the same audio in the same blocks.
//
//   orvelon_processor_bench [--runs N] [--seconds S]
//
// Configurations: 2 and 10 channels at 48 kHz in 64- and 512-sample blocks. Each block is copied
// into a work buffer first (a host hands the processor its own buffer, which it changes in place);
// the engine rows copy the same way, so the difference between the rows is the processor's own
// work. Every contender runs N times, interleaved, and the fastest run by CPU time of the
// processing thread counts.

#include "BenchSignal.h"
#include "BenchOptions.h"
#include "BenchTiming.h"

#include "engine/LoudnessHistoryData.h"
#include "engine/LoudnessMeasurement.h"
#include "engine/TruePeakMeter.h"
#include "processor/TessaroAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int oversamplingExponent = 2; // what the processor chooses automatically at 48 kHz
constexpr double processorOverheadTarget = 0.15;
constexpr double stereo512CoreShareTarget = 0.015;

struct Configuration
{
    int channels;
    juce::AudioChannelSet layout;
    int blockSize;
};

/** Calls fn (block) for consecutive blocks of the signal, each copied into one work buffer. */
void forEachBlock (const BenchSignal& signal, int blockSize, juce::AudioBuffer<float>& work,
                   const std::function<void (juce::AudioBuffer<float>&)>& fn)
{
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, signal.getNumSamples() - start);
        work.setSize (signal.getNumChannels(), length, false, false, true);

        for (int channel = 0; channel < signal.getNumChannels(); ++channel)
            work.copyFrom (channel, 0, signal.channel (channel, start), length);

        fn (work);
    }
}

bool waitForOversampler (TruePeakMeter& meter)
{
    if (meter.waitUntilReady (10000))
        return true;

    std::fprintf (stderr, "The true-peak meter's oversampler was not ready after 10 s\n");
    std::exit (1);
}

/** The engine as the processor drives it, without the processor. */
BenchTiming runEngine (const BenchSignal& signal, const Configuration& config)
{
    const std::atomic<float> gain { 1.0f };
    const std::atomic<int> captionMode { 1 };
    const std::atomic<bool> truePeakOn { true };
    LoudnessHistoryData history (&gain, &captionMode, &truePeakOn);
    LoudnessMeasurement loudness;
    TruePeakMeter truePeak;

    loudness.setLoudnessHistoryData (&history);
    truePeak.setLoudnessHistoryData (&history);
    loudness.prepare (config.channels, config.blockSize, sampleRate);
    truePeak.prepare (oversamplingExponent, config.channels, config.blockSize, sampleRate);
    waitForOversampler (truePeak);

    juce::AudioBuffer<float> work (config.channels, config.blockSize);

    return BenchTiming::measure (
        [&]
        {
            forEachBlock (signal, config.blockSize, work,
                          [&] (juce::AudioBuffer<float>& block)
                          {
                              loudness.process (block);
                              truePeak.process (block);
                          });
        });
}

/** One processor instance as a host drives it; adjustmentGainDb != 0 adds the gain stage. */
BenchTiming runProcessor (const BenchSignal& signal, const Configuration& config, float adjustmentGainDb)
{
    TessaroAudioProcessor processor ({ config.channels, config.layout });
    processor.prepareToPlay (sampleRate, config.blockSize);
    processor.adjustmentGainParameter->setValueNotifyingHost (
        processor.adjustmentGainParameter->convertTo0to1 (adjustmentGainDb));
    waitForOversampler (processor.getTruePeakMeter());

    if (! processor.measureTruePeak.load() || processor.oversamplingExponent != oversamplingExponent)
    {
        std::fprintf (stderr, "The processor does not measure true peak at %dx\n", 1 << oversamplingExponent);
        std::exit (1);
    }

    juce::AudioBuffer<float> work (config.channels, config.blockSize);
    juce::MidiBuffer midi;

    return BenchTiming::measure (
        [&]
        {
            forEachBlock (signal, config.blockSize, work,
                          [&] (juce::AudioBuffer<float>& block) { processor.processBlock (block, midi); });
        });
}


double percentOfCore (const BenchTiming& timing, const BenchSignal& signal)
{
    return 100.0 * timing.cpuSeconds / signal.getSeconds();
}

double timesRealTime (const BenchTiming& timing, const BenchSignal& signal)
{
    return signal.getSeconds() / timing.cpuSeconds;
}
} // namespace

//==============================================================================
int main (int argc, char** argv)
{
    int runs = 3;
    int seconds = 120;

    parseBenchOptions (argc, argv, runs, "seconds", seconds);

    // The history's growth timer and the processor's timer need a message manager; within one
    // run of at most an hour of audio the history never needs to grow.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const Configuration configurations[] = {
        { 2, juce::AudioChannelSet::stereo(), 64 },
        { 2, juce::AudioChannelSet::stereo(), 512 },
        { 10, juce::AudioChannelSet::create7point1point2(), 64 },
        { 10, juce::AudioChannelSet::create7point1point2(), 512 },
    };

    struct Row
    {
        Configuration config;
        BenchTiming engine, processor, processorWithGain;
    };

    std::vector<Row> rows;
    const BenchSignal stereo (2, sampleRate, seconds);
    const BenchSignal tenChannels (10, sampleRate, seconds);

    for (const auto& config : configurations)
        rows.push_back ({ config, {}, {}, {} });

    std::printf ("Orvelon processor benchmark: %d s of 48 kHz level-varying noise per configuration, true peak on"
                 " (%dx), best of %d runs\n",
                 seconds, 1 << oversamplingExponent, runs);

    for (int r = 0; r < runs; ++r)
    {
        for (auto& row : rows)
        {
            const auto& signal = row.config.channels == 2 ? stereo : tenChannels;
            row.engine = BenchTiming::best (row.engine, runEngine (signal, row.config));
            row.processor = BenchTiming::best (row.processor, runProcessor (signal, row.config, 0.0f));
            row.processorWithGain = BenchTiming::best (row.processorWithGain, runProcessor (signal, row.config, 3.0f));
        }
    }

    std::printf ("\n%-26s | %-23s | %-23s | %-23s | %s\n", "", "engine alone", "processor", "processor, +3 dB gain",
                 "processor overhead");
    std::printf ("%-26s | %9s %13s | %9s %13s | %9s %13s | %s\n", "configuration", "% of core", "x real time",
                 "% of core", "x real time", "% of core", "x real time", "(with gain)");

    bool allMet = true;

    for (const auto& row : rows)
    {
        const auto& signal = row.config.channels == 2 ? stereo : tenChannels;
        const double overhead = row.processor.cpuSeconds / row.engine.cpuSeconds - 1.0;
        const double overheadWithGain = row.processorWithGain.cpuSeconds / row.engine.cpuSeconds - 1.0;
        const auto label =
            std::to_string (row.config.channels) + " ch, " + std::to_string (row.config.blockSize) + "-sample blocks";

        std::printf ("%-26s | %8.3f%% %12.0fx | %8.3f%% %12.0fx | %8.3f%% %12.0fx | %+6.1f%% (%+.1f%%)\n",
                     label.c_str(), percentOfCore (row.engine, signal), timesRealTime (row.engine, signal),
                     percentOfCore (row.processor, signal), timesRealTime (row.processor, signal),
                     percentOfCore (row.processorWithGain, signal), timesRealTime (row.processorWithGain, signal),
                     100.0 * overhead, 100.0 * overheadWithGain);

        allMet = allMet && overhead <= processorOverheadTarget;
    }

    std::printf ("\nTargets\n");

    for (const auto& row : rows)
    {
        const double overhead = row.processor.cpuSeconds / row.engine.cpuSeconds - 1.0;
        std::printf ("  %2d ch, %3d-sample blocks: processor adds %+6.1f%% to the engine   target <= %+.0f%%   %s\n",
                     row.config.channels, row.config.blockSize, 100.0 * overhead, 100.0 * processorOverheadTarget,
                     overhead <= processorOverheadTarget ? "met" : "MISSED");
    }

    const auto& stereo512 = rows[1];
    const double share = stereo512.processor.cpuSeconds / stereo.getSeconds();
    std::printf ("   2 ch, 512-sample blocks: %.3f%% of one core                     target < %.1f%%      %s\n",
                 100.0 * share, 100.0 * stereo512CoreShareTarget, share < stereo512CoreShareTarget ? "met" : "MISSED");

    allMet = allMet && share < stereo512CoreShareTarget;
    return allMet ? 0 : 1;
}
