/*
 * Feeds JUCE audio to libebur128 and reads back loudness and peaks. A peer is built for a fixed
 * channel count, may have its channel roles changed, takes consecutive audio through add, and is
 * then asked for its result; measure runs that whole sequence for one signal. Library errors
 * become exceptions, so a failed call cannot pass as a measurement.
 */
#include "support/Ebur128Peer.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
int toLibraryChannel (Ebur128Peer::Channel role)
{
    switch (role)
    {
        case Ebur128Peer::Channel::unused: return EBUR128_UNUSED;
        case Ebur128Peer::Channel::left: return EBUR128_LEFT;
        case Ebur128Peer::Channel::right: return EBUR128_RIGHT;
        case Ebur128Peer::Channel::centre: return EBUR128_CENTER;
        case Ebur128Peer::Channel::leftSurround: return EBUR128_LEFT_SURROUND;
        case Ebur128Peer::Channel::rightSurround: return EBUR128_RIGHT_SURROUND;
        case Ebur128Peer::Channel::dualMono: return EBUR128_DUAL_MONO;
    }

    // Reached only by a value outside the enumeration, as the switch covers each named role.
    return EBUR128_UNUSED;
}

double toDecibels (double linear)
{
    // A linear 1.0 gives 0 dB and 0.5 about -6.02 dB. Zero is handled apart, so silence gives a
    // defined -infinity.
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
}

void check (int error, const char* what)
{
    if (error != EBUR128_SUCCESS)
        throw std::runtime_error (std::string ("libebur128: ") + what + " failed");
}
} // namespace

Ebur128Peer::Ebur128Peer (int channels, double sampleRate)
    : numChannels (channels)
{
    state = ebur128_init (static_cast<unsigned int> (channels),
                          static_cast<unsigned long> (sampleRate),
                          EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_SAMPLE_PEAK
                              | EBUR128_MODE_HISTOGRAM);

    // The destructor does not run when the constructor throws, but with a null state there is
    // nothing to release.
    if (state == nullptr)
        throw std::runtime_error ("libebur128: init failed");
}

Ebur128Peer::~Ebur128Peer()
{
    ebur128_destroy (&state);
}

void Ebur128Peer::setChannel (int index, Channel role)
{
    check (ebur128_set_channel (state, static_cast<unsigned int> (index), toLibraryChannel (role)), "set_channel");
}

void Ebur128Peer::add (const juce::AudioBuffer<float>& audio)
{
    if (audio.getNumChannels() != numChannels)
        throw std::invalid_argument ("Ebur128Peer::add: channel count differs");

    constexpr int chunk = 4096;
    std::vector<float> interleaved (static_cast<size_t> (chunk * numChannels));

    for (int start = 0; start < audio.getNumSamples(); start += chunk)
    {
        // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808. The library
        // carries its filter state across calls, so the cuts leave no seams.
        const auto length = std::min (chunk, audio.getNumSamples() - start);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* in = audio.getReadPointer (channel, start);

            // The library wants frames side by side: in stereo, sample 3 of the right channel
            // lands at 3 * 2 + 1 = 7.
            for (int i = 0; i < length; ++i)
                interleaved[(size_t) (i * numChannels + channel)] = in[i];
        }

        // The length is in frames, not in floats.
        check (ebur128_add_frames_float (state, interleaved.data(), static_cast<size_t> (length)), "add_frames");
    }
}

Ebur128Peer::Result Ebur128Peer::getResult() const
{
    Result result {};
    check (ebur128_loudness_global (state, &result.integrated), "loudness_global");
    check (ebur128_loudness_range (state, &result.loudnessRange), "loudness_range");

    double truePeak = 0.0, samplePeak = 0.0;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        double value = 0.0;
        check (ebur128_true_peak (state, static_cast<unsigned int> (channel), &value), "true_peak");
        // The largest linear peak is kept and converted once at the end: channel peaks of 0.25 and
        // 0.5 give about -6.02 dB.
        truePeak = std::max (truePeak, value);
        check (ebur128_sample_peak (state, static_cast<unsigned int> (channel), &value), "sample_peak");
        samplePeak = std::max (samplePeak, value);
    }

    result.maximumTruePeak = toDecibels (truePeak);
    result.maximumSamplePeak = toDecibels (samplePeak);
    return result;
}

Ebur128Peer::Result Ebur128Peer::measure (const testsignals::Signal& signal, const std::vector<Channel>& channelMap)
{
    Ebur128Peer peer (signal.getNumChannels(), signal.sampleRate);

    // Roles are set before any audio is added, because the library applies the channel weights
    // while it processes frames. A map shorter than the signal leaves the remaining channels at
    // their defaults; a longer one makes setChannel throw.
    for (size_t channel = 0; channel < channelMap.size(); ++channel)
        peer.setChannel (static_cast<int> (channel), channelMap[channel]);

    peer.add (signal.audio);
    return peer.getResult();
}
