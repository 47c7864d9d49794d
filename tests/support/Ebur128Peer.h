#pragma once

#include "support/TestSignals.h"

#include <ebur128.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** libebur128 as a measuring peer: integrated loudness, loudness range, maximum true peak and
    maximum sample peak of a signal (modes I, LRA, TRUE_PEAK, SAMPLE_PEAK and HISTOGRAM). */
class Ebur128Peer
{
public:
    /** Channel roles; libebur128 weighs them 1 (left, right, centre), 1.41 (surrounds), 2 (dual mono)
        or 0 (unused, for example LFE). */
    enum class Channel
    {
        unused,
        left,
        right,
        centre,
        leftSurround,
        rightSurround,
        dualMono
    };

    struct Result
    {
        double integrated;        // LUFS; -infinity when nothing passed the gates
        double loudnessRange;     // LU
        double maximumTruePeak;   // dBTP over all channels; -infinity for digital silence
        double maximumSamplePeak; // dBFS over all channels
    };

    /** Uses libebur128's default map unless setChannel changes it. */
    Ebur128Peer (int numChannels, double sampleRate);
    ~Ebur128Peer();

    void setChannel (int index, Channel role);

    /** Adds consecutive audio. */
    void add (const juce::AudioBuffer<float>& audio);

    Result getResult() const;

    /** A fresh peer for the signal with the given channel map (empty: libebur128's default map). */
    static Result measure (const testsignals::Signal& signal, const std::vector<Channel>& channelMap = {});

    Ebur128Peer (const Ebur128Peer&) = delete;
    Ebur128Peer& operator= (const Ebur128Peer&) = delete;

private:
    ebur128_state* state = nullptr;
    int numChannels;
};
