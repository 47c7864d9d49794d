#include "engine/SecondOrderIIRFilter.h"

#include "engine/FiniteSamples.h"

#include <cmath>

namespace
{
// Outputs within this magnitude are written as exact zeros, which keeps denormals out of the
// next stage.
constexpr double flushThreshold = 1.0e-8;
// Outputs are limited to this magnitude (300 dB above full scale), so that their squares, and
// sums of those over days, stay finite in float and double.
constexpr double outputLimit = 1.0e15;

inline double flushed (double y) noexcept
{
    const auto magnitude = std::abs (y);

    if (! (magnitude > flushThreshold))
        return 0.0;

    return magnitude < outputLimit ? y : std::copysign (outputLimit, y);
}
} // namespace

SecondOrderIIRFilter SecondOrderIIRFilter::makeKWeightingPreFilter()
{
    return { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
}

SecondOrderIIRFilter SecondOrderIIRFilter::makeKWeightingRlbFilter()
{
    return { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
}

SecondOrderIIRFilter::SecondOrderIIRFilter (double b0, double b1, double b2, double a1, double a2)
    : reference { b0, b1, b2, a1, a2 }, active (reference)
{
    // Recover the analogue prototype of the 48 kHz section, so other rates can be derived from it.
    const auto d = 1.0 - a1 + a2;
    const auto k48 = std::sqrt ((1.0 + a1 + a2) / d);
    q = k48 / ((2.0 - 2.0 * a2) / d);
    prewarpAngle = std::atan (k48);
    bandGain = (b0 - b2) / (1.0 - a2);
    highFrequencyGain = (b0 - b1 + b2) / d;
    lowFrequencyGain = (b0 + b1 + b2) / (1.0 + a1 + a2);
}

void SecondOrderIIRFilter::prepareToPlay (int channels, double sampleRate)
{
    numberOfChannels = juce::jmax (0, channels);
    z1.assign (static_cast<size_t> (numberOfChannels), 0.0);
    z2.assign (static_cast<size_t> (numberOfChannels), 0.0);

    if (sampleRate == 48000.0)
    {
        active = reference;
        return;
    }

    const auto k = std::tan (prewarpAngle * 48000.0 / sampleRate);
    const auto kk = k * k;
    const auto n = 1.0 / (1.0 + k / q + kk);

    active.b0 = (highFrequencyGain + bandGain * k / q + lowFrequencyGain * kk) * n;
    active.b1 = 2.0 * (lowFrequencyGain * kk - highFrequencyGain) * n;
    active.b2 = (highFrequencyGain - bandGain * k / q + lowFrequencyGain * kk) * n;
    active.a1 = 2.0 * (kk - 1.0) * n;
    active.a2 = (1.0 - k / q + kk) * n;
}

void SecondOrderIIRFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void SecondOrderIIRFilter::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    const auto channels = juce::jmin (numberOfChannels, numChannels);

    // An infinite or NaN input counts as 0, so the state never holds anything but finite numbers.
    // The samples are filtered in place anyway; one vectorised scan per channel keeps the
    // recursion itself free of a per-sample test.
    for (int c = 0; c < channels; ++c)
        if (FiniteSamples::containsNonFinite (channelData[c], numSamples))
            FiniteSamples::copyFinite (channelData[c], channelData[c], numSamples);

    int channel = 0;

    // Two channels per pass: their recursions are independent, so the processor can overlap them.
    for (; channel + 1 < channels; channel += 2)
        processPair (channelData[channel], channelData[channel + 1], channel, numSamples);

    if (channel < channels)
        processOne (channelData[channel], channel, numSamples);
}

void SecondOrderIIRFilter::processOne (float* samples, int channel, int numSamples) noexcept
{
    const auto [b0, b1, b2, a1, a2] = active;
    auto s1 = z1[(size_t) channel];
    auto s2 = z2[(size_t) channel];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto w = (static_cast<double> (samples[i]) - a2 * s2) - a1 * s1;
        const auto y = b1 * s1 + b0 * w + b2 * s2;
        s2 = s1;
        s1 = w;
        samples[i] = static_cast<float> (flushed (y));
    }

    z1[(size_t) channel] = s1;
    z2[(size_t) channel] = s2;
}

void SecondOrderIIRFilter::processPair (float* first, float* second, int channel, int numSamples) noexcept
{
    const auto [b0, b1, b2, a1, a2] = active;
    auto p1 = z1[(size_t) channel];
    auto p2 = z2[(size_t) channel];
    auto q1 = z1[(size_t) channel + 1];
    auto q2 = z2[(size_t) channel + 1];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto wp = (static_cast<double> (first[i]) - a2 * p2) - a1 * p1;
        const auto wq = (static_cast<double> (second[i]) - a2 * q2) - a1 * q1;
        const auto yp = b1 * p1 + b0 * wp + b2 * p2;
        const auto yq = b1 * q1 + b0 * wq + b2 * q2;
        p2 = p1;
        p1 = wp;
        q2 = q1;
        q1 = wq;
        first[i] = static_cast<float> (flushed (yp));
        second[i] = static_cast<float> (flushed (yq));
    }

    z1[(size_t) channel] = p1;
    z2[(size_t) channel] = p2;
    z1[(size_t) channel + 1] = q1;
    z2[(size_t) channel + 1] = q2;
}

void SecondOrderIIRFilter::reset() noexcept
{
    std::fill (z1.begin(), z1.end(), 0.0);
    std::fill (z2.begin(), z2.end(), 0.0);
}
