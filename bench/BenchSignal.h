#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The benchmark's test audio: low-passed noise whose level jumps between random values every
    0.4 to 6 s (with 10 ms ramps), with now and then a stretch below the absolute gate, so that
    gating, the loudness range and the peaks all have something to do.

    The same samples are kept twice: planar for our engines and JUCE, interleaved for libebur128.
*/
struct BenchSignal
{
    /** Generates `seconds` of audio; the same seed gives the same samples. */
    BenchSignal (int numChannels, double sampleRate, double seconds, juce::uint64 seed = 0x5eed1e55u);

    int getNumChannels() const noexcept { return planar.getNumChannels(); }
    int getNumSamples() const noexcept { return planar.getNumSamples(); }
    double getSampleRate() const noexcept { return sampleRate; }
    double getSeconds() const noexcept { return getNumSamples() / sampleRate; }

    /** Start of channel `channel` at sample `start`. */
    const float* channel (int channel, int start) const noexcept { return planar.getReadPointer (channel, start); }

    /** Start of frame `start` in the interleaved copy. */
    const float* interleavedFrame (int start) const noexcept
    {
        return interleaved.data() + static_cast<size_t> (start) * static_cast<size_t> (getNumChannels());
    }

private:
    double sampleRate;
    juce::AudioBuffer<float> planar;
    std::vector<float> interleaved;
};
