#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** One second-order recursive section (biquad) that filters every channel of a buffer in place.

    The section is defined by its five coefficients as published for 48 kHz (a0 = 1). For any other
    sample rate it re-derives its coefficients from the analogue prototype those five numbers
    describe (quality factor, gains at 0 Hz, at the band and at Nyquist, and the prewarped corner),
    so one coefficient set serves every rate. Computation is in double; samples are float.

    Two of them in series make the K-weighting of ITU-R BS.1770 (see LoudnessMeasurement).
*/
class SecondOrderIIRFilter
{
public:
    /** The BS.1770 pre-filter (high shelf), 48 kHz coefficients. */
    static SecondOrderIIRFilter makeKWeightingPreFilter();

    /** The BS.1770 RLB high-pass, 48 kHz coefficients. */
    static SecondOrderIIRFilter makeKWeightingRlbFilter();

    /** Coefficients valid at 48000 Hz, with a0 = 1. No channels are prepared yet. */
    SecondOrderIIRFilter (double b0, double b1, double b2, double a1, double a2);

    virtual ~SecondOrderIIRFilter() = default;

    /** Sizes and zeroes the state for numberOfChannels channels and derives the coefficients
        for sampleRate (at exactly 48000 Hz the constructor's coefficients are used unchanged).
        Allocates; not for the audio thread. */
    virtual void prepareToPlay (int numberOfChannels, double sampleRate);

    /** Nothing to release; kept for symmetry with prepareToPlay. */
    virtual void releaseResources() {}

    /** Filters channels 0 .. min (prepared, buffer channels) - 1 of the buffer in place; other
        channels are left untouched. Infinite and NaN inputs count as 0, so the state always stays
        finite. Outputs of magnitude 1e-8 or less are written as 0 (the internal state keeps
        decaying), outputs beyond 1e15 as +-1e15. [processing thread, no allocation] */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The same for raw channel pointers: channels 0 .. min (prepared, numChannels) - 1, each
        numSamples long; a channel's state is only touched when it is filtered. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** Two sections in series, bit for bit as `first.process` and then `second.process` on a copy
        of the input, but in one pass: for channels c = 0 .. min (both prepared, numChannels) - 1,
        samples input[c] + inputOffset .. + numSamples - 1 are filtered into output[c] (between the
        sections the signal is rounded to float, as between the two passes). Input and output may
        be the same. Each recursion is latency-bound, so the four of a channel pair (two sections,
        two channels) run side by side. [processing thread, no allocation] */
    static void processCascade (SecondOrderIIRFilter& first, SecondOrderIIRFilter& second,
                                const float* const* input, int inputOffset, float* const* output,
                                int numChannels, int numSamples) noexcept;

    /** Zeroes the state of every prepared channel; the coefficients stay. */
    void reset() noexcept;

    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };

    /** The coefficients in use (the 48 kHz set until prepareToPlay derives others). */
    Coefficients getActiveCoefficients() const noexcept { return active; }

    int getNumChannels() const noexcept { return numberOfChannels; }

private:
    /** Runs the sections in series over channels 0 .. min (prepared by all, numChannels) - 1. */
    template <size_t numSections>
    static void processSections (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                 const float* const* input, int inputOffset, float* const* output,
                                 int numChannels, int numSamples) noexcept;
    template <size_t numSections>
    static void processChannelPair (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                    const float* in0, const float* in1, float* const* output, int channel,
                                    int numSamples) noexcept;
    template <size_t numSections>
    static void processChannelQuad (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                    const float* const* inputs, float* const* output, int channel,
                                    int numSamples) noexcept;
    static void processCascadePairSkewed (SecondOrderIIRFilter& first, SecondOrderIIRFilter& second,
                                          const float* in0, const float* in1, float* const* output, int channel,
                                          int numSamples) noexcept;
    template <size_t numSections>
    static void processChannel (const std::array<SecondOrderIIRFilter*, numSections>& sections,
                                const float* input, float* output, int channel, int numSamples) noexcept;

    Coefficients reference;
    Coefficients active;
    double q = 0.0;
    double highFrequencyGain = 0.0; // Vh
    double bandGain = 0.0;          // Vb
    double lowFrequencyGain = 0.0;  // Vl
    double prewarpAngle = 0.0;
    int numberOfChannels = 0;
    std::vector<double> z1;
    std::vector<double> z2;
};
