// The loudness engine and the true-peak meter against libebur128 on programme-like noise.

#include "engine/LoudnessMeasurement.h"
#include "engine/TruePeakMeter.h"
#include "support/Ebur128Peer.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testsignals;
using Channel = Ebur128Peer::Channel;

namespace
{
struct PeerCase
{
    const char* name;
    double sampleRate;
    std::vector<double> weights;     // the engine's, by position
    std::vector<Channel> peerRoles;  // the same weights in libebur128's terms
};

// 5.1 in the order L R C Ls Rs LFE, which is also the order of the engine's default weights.
const PeerCase peerCases[] = {
    { "Stereo44100", 44100.0, { 1.0, 1.0 }, { Channel::left, Channel::right } },
    { "Stereo96000", 96000.0, { 1.0, 1.0 }, { Channel::left, Channel::right } },
    { "Surround48000",
      48000.0,
      { 1.0, 1.0, 1.0, 1.41, 1.41, 0.0 },
      { Channel::left, Channel::right, Channel::centre, Channel::leftSurround, Channel::rightSurround, Channel::unused } },
};

// Failures name the case rather than dumping its bytes.
void PrintTo (const PeerCase& c, std::ostream* out)
{
    *out << c.name;
}

class LoudnessMeasurementPeer : public ::testing::TestWithParam<PeerCase>
{
};

std::string peerCaseName (const ::testing::TestParamInfo<PeerCase>& info)
{
    return info.param.name;
}
} // namespace

TEST_P (LoudnessMeasurementPeer, AgreesWithLibebur128OnAMinuteOfProgramme)
{
    const auto& c = GetParam();
    const auto numChannels = static_cast<int> (c.weights.size());
    const auto signal = levelVaryingPinkNoise (c.sampleRate, numChannels, 60.0, 71);
    const auto peer = Ebur128Peer::measure (signal, c.peerRoles);

    LoudnessMeasurement meter;
    meter.prepare (numChannels, 1024, c.sampleRate);
    meter.setChannelWeights (c.weights);
    feed (meter, signal, 1024);

    ASSERT_TRUE (std::isfinite (peer.integrated));
    EXPECT_NEAR (meter.getIntegratedLoudness(), peer.integrated, 0.1);
    EXPECT_NEAR (meter.getLoudnessRange(), peer.loudnessRange, 1.0);
}

INSTANTIATE_TEST_SUITE_P (Libebur128, LoudnessMeasurementPeer, ::testing::ValuesIn (peerCases), peerCaseName);

//==============================================================================
// Short measurements are where windows that reach back before the start would show: a steady tone
// must read its own loudness and a loudness range of 0, and short programmes the integrated
// loudness libebur128 (which counts only whole windows) reads, after a reset in the middle of a
// programme too. (With a handful of 3 s blocks the two percentile rules differ, so the range is
// compared on the tones only.) libebur128 takes 0.1 LU bins at their edges, half a bin above our
// bin centres.
TEST (LoudnessMeasurementPeer, ShortMeasurementsCountOnlyWholeWindows)
{
    struct ShortCase
    {
        const char* name;
        testsignals::Signal signal;
        bool steady;
    };

    const ShortCase cases[] = {
        { "Tone 0.5 s", sine (1000.0, -20.0, 48000.0, 2, 0.5), true },
        { "Tone 3 s", sine (1000.0, -20.0, 48000.0, 2, 3.0), true },
        { "Tone 10 s", sine (1000.0, -20.0, 48000.0, 2, 10.0), true },
        { "Steps 6 s", sineSequence (1000.0, { { 3.0, -20.0 }, { 3.0, -30.0 } }, 48000.0, 2), false },
        { "Noise 8 s", levelVaryingPinkNoise (48000.0, 2, 8.0, 91), false },
    };

    const auto check = [] (const ShortCase& c, const Ebur128Peer::Result& peer, float integrated, float range)
    {
        EXPECT_NEAR (integrated, peer.integrated, c.steady ? 0.06 : 0.1);

        if (c.steady)
        {
            EXPECT_FLOAT_EQ (integrated, -20.0f);
            EXPECT_NEAR (range, 0.0, 0.05);
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto peer = Ebur128Peer::measure (c.signal);

        const auto fresh = measure (c.signal, 1024);
        check (c, peer, fresh.integrated, fresh.range());

        // The same signal after a reset in the middle of other audio.
        LoudnessMeasurement meter;
        meter.prepare (2, 1024, 48000.0);
        feed (meter, pinkNoise (-14.0, 48000.0, 2, 5.0), 1024);
        meter.reset();
        feed (meter, c.signal, 1024);
        check (c, peer, meter.getIntegratedLoudness(), meter.getLoudnessRange());
    }
}

//==============================================================================
namespace
{
struct TruePeakCase
{
    const char* name;
    Signal signal;
};

std::vector<TruePeakCase> truePeakCases()
{
    // A quarter-rate sine sampled 45 degrees off its crests: samples reach only 0.707 of the peak,
    // the true peak is the amplitude (-6.02 dBTP), 3 dB above the sample peak.
    constexpr double quarterPi = 0.78539816339744830962;

    return {
        { "Noise44100", levelVaryingPinkNoise (44100.0, 2, 20.0, 81) },
        { "Noise96000", levelVaryingPinkNoise (96000.0, 2, 20.0, 82) },
        { "Surround48000", levelVaryingPinkNoise (48000.0, 6, 20.0, 83) },
        { "InterSamplePeak48000", sine (12000.0, -6.02, 48000.0, 2, 2.0, quarterPi) },
    };
}
} // namespace

TEST (LoudnessMeasurementPeerTruePeak, MaximumTruePeakAgreesWithLibebur128)
{
    for (const auto& c : truePeakCases())
    {
        SCOPED_TRACE (c.name);
        const auto peer = Ebur128Peer::measure (c.signal);

        TruePeakMeter meter;
        meter.prepare (2, c.signal.getNumChannels(), 1024, c.signal.sampleRate);
        ASSERT_TRUE (meter.waitUntilReady (5000));

        forEachBlock (c.signal, 1024, [&] (juce::AudioBuffer<float>& block) { meter.process (block); });

        EXPECT_NEAR (meter.getMaximumTruePeak(), peer.maximumTruePeak, 0.5);
        EXPECT_NEAR (meter.getMaximumSamplePeak(), peer.maximumSamplePeak, 1.0e-4);
    }
}
