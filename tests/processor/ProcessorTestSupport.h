#pragma once

#include "processor/ProcessorFactory.h"
#include "processor/TessaroAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

/** Helpers shared by the processor tests: the builds, signals, a play head that says what the test
    wants, and a loop that feeds a processor. */
namespace ProcessorTest
{
/** One build as its createPluginFilter creates it. */
struct Build
{
    const char* name;
    int maximumChannels;
    juce::AudioChannelSet defaultLayout;
};

inline const Build oneChannel { "Orvelon 1ch", 1, juce::AudioChannelSet::mono() };
inline const Build twoChannels { "Orvelon 2ch", 2, juce::AudioChannelSet::stereo() };
inline const Build sixChannels { "Orvelon 6ch", 6, juce::AudioChannelSet::create5point1() };
inline const Build tenChannels { "Orvelon 10ch", 10, juce::AudioChannelSet::create7point1point2() };
inline const Build standalone { "standalone", 0, juce::AudioChannelSet::stereo() };

inline std::unique_ptr<TessaroAudioProcessor> makeProcessor (const Build& build)
{
    return std::unique_ptr<TessaroAudioProcessor> (
        static_cast<TessaroAudioProcessor*> (createOrvelonProcessor (build.maximumChannels, build.defaultLayout)));
}

constexpr double pi = 3.14159265358979323846;

inline float decibelsToGain (double decibels)
{
    return static_cast<float> (std::pow (10.0, decibels / 20.0));
}

/** Fills every channel with the same sine; sample i of the buffer is sample startSample + i of
    the stream. */
inline void fillSine (juce::AudioBuffer<float>& buffer, double frequency, double peakDbfs, double sampleRate,
                      juce::int64 startSample)
{
    const double amplitude = std::pow (10.0, peakDbfs / 20.0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto value = static_cast<float> (
            amplitude * std::sin (2.0 * pi * frequency * static_cast<double> (startSample + i) / sampleRate));

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.setSample (channel, i, value);
    }
}

/** Play head that reports `position` (nothing when it is empty). */
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void set (bool playing, juce::int64 timeInSamples, double sampleRate = 48000.0)
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        info.setTimeInSeconds (static_cast<double> (timeInSamples) / sampleRate);
        position = info;
    }

    juce::Optional<PositionInfo> position;
};

/** Feeds `seconds` of audio through processBlock in blocks of blockSize; fill (buffer, start)
    writes the input of each block. */
inline void run (TessaroAudioProcessor& processor, double seconds, int blockSize, double sampleRate,
                 const std::function<void (juce::AudioBuffer<float>&, juce::int64)>& fill)
{
    const auto total = static_cast<juce::int64> (seconds * sampleRate);
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 start = 0; start < total; start += blockSize)
    {
        const int length = static_cast<int> (std::min (static_cast<juce::int64> (blockSize), total - start));
        buffer.setSize (buffer.getNumChannels(), length, false, false, true);
        fill (buffer, start);
        processor.processBlock (buffer, midi);
    }
}

/** `seconds` of a sine through the processor. */
inline void runSine (TessaroAudioProcessor& processor, double seconds, double peakDbfs, double sampleRate = 48000.0,
                     int blockSize = 512, double frequency = 1000.0)
{
    run (processor, seconds, blockSize, sampleRate,
         [&] (juce::AudioBuffer<float>& buffer, juce::int64 start)
         { fillSine (buffer, frequency, peakDbfs, sampleRate, start); });
}

/** Sets a parameter to a value in its own units, as a host or the editor would. */
inline void setPlainValue (juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}
} // namespace ProcessorTest
