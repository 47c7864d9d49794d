#pragma once

#include "engine/SecondOrderIIRFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

class LoudnessHistoryData;

/** The BS.1770 / EBU R 128 loudness engine.

    Blocks of audio are K-weighted, squared and summed per channel into 10 ms bins. After every bin
    the momentary (400 ms) and short-term (3 s) loudness are recomputed; every tenth bin (100 ms)
    the gated integrated loudness and the loudness range are updated from two histograms at
    0.1 LU resolution, and one entry is appended to the attached history.

    Values are LUFS; -400 means "no value yet". Infinite and NaN samples count as 0, so no sample
    can spoil a measurement.

    Threads: prepare, process and reset are called by one thread at a time (the audio thread, or an
    offline analysis). The getters may be called from any thread. Channel weights may be set from
    any thread; they take effect at the start of the next block.
*/
class LoudnessMeasurement
{
public:
    static constexpr float noValue = -400.0f;

    /** Channel weights above this count are not stored; the defaults apply beyond it. */
    static constexpr int maximumWeightedChannels = 64;

    /** The weight of channel `index` (0-based) when nobody set one: 1, 1, 1, 1.41, 1.41, 0, then 1. */
    static double defaultChannelWeight (int index) noexcept;

    /** The name channel `index` (0-based) has when nobody named it: "Left", "Right", "Centre",
        "Left surround", "Right surround", "LFE", then "Channel 7" and so on. */
    static juce::String defaultChannelName (int index);

    /** The first six default names, the lists' start. */
    static juce::StringArray defaultChannelNames();

    /** The weight channel `index` is measured with when the first `count` weights were asked for:
        the one asked for, else the default. */
    static double weightInForce (const double* requested, size_t count, int index) noexcept;

    /** The weights of numChannels channels when these were asked for: missing ones take their
        default, extra ones are dropped. */
    static std::vector<double> weightsInForce (const std::vector<double>& requested, int numChannels);

    /** Prepared for 2 channels, 512 samples and 44100 Hz. */
    LoudnessMeasurement();
    ~LoudnessMeasurement();

    /** Sizes the engine for a stream. Allocates; never while process runs. A measurement in
        progress (results, maxima, gating statistics) survives it. */
    void prepare (int numberOfChannels, int blockSize, double sampleRate);

    /** Measures one block; the buffer is not changed. Blocks longer than the prepared block size
        are measured in pieces. [processing thread, no allocation] */
    void process (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Starts a new measurement, and resets the attached history. */
    void reset() noexcept;

    void setGatedMeasurement (bool gated) noexcept { gatedMeasurement.store (gated); }
    bool isGatedMeasurement() const noexcept { return gatedMeasurement.load(); }
    void setFreezeLraOnSilence (bool freeze) noexcept { freezeLraOnSilence.store (freeze); }
    void setLoudnessHistoryData (LoudnessHistoryData* historyToUse) noexcept { history = historyToUse; }

    /** Hands new channel weights to the engine. [any thread] The list is padded with the default
        weights by position up to the prepared channel count (so no channel drops out), and takes
        effect at the start of the next block or prepare. */
    void setChannelWeights (const std::vector<double>& weights);

    /** The weights in use, one per prepared channel. [processing thread] */
    const std::vector<double>& getChannelWeights() const noexcept { return channelWeights; }

    float getMomentaryLoudness() const noexcept { return momentaryLoudness.load (std::memory_order_relaxed); }
    float getMaximumMomentaryLoudness() const noexcept { return maximumMomentaryLoudness.load (std::memory_order_relaxed); }
    float getShortTermLoudness() const noexcept { return shortTermLoudness.load (std::memory_order_relaxed); }
    float getMaximumShortTermLoudness() const noexcept { return maximumShortTermLoudness.load (std::memory_order_relaxed); }
    float getIntegratedLoudness() const noexcept { return integratedLoudness.load (std::memory_order_relaxed); }
    float getLoudnessRangeStart() const noexcept { return loudnessRangeStart.load (std::memory_order_relaxed); }
    float getLoudnessRangeEnd() const noexcept { return loudnessRangeEnd.load (std::memory_order_relaxed); }
    /** End minus start; meaningless while either is -400. */
    float getLoudnessRange() const noexcept { return getLoudnessRangeEnd() - getLoudnessRangeStart(); }

    /** Channels whose momentary loudness is published: the prepared count, at most 64. */
    static constexpr int maximumPublishedChannels = 64;
    int getNumPublishedChannels() const noexcept { return publishedChannels.load (std::memory_order_relaxed); }

    /** Momentary loudness of one channel alone, with its weight, as of the last 10 ms bin; -400
        for silence, weight 0 or a channel beyond the published ones. [any thread, no lock] */
    float getMomentaryLoudnessOfChannel (int channel) const noexcept;

    /** Measured time since the last reset, in seconds (0.1 s per update). */
    float elapsedSeconds() const noexcept { return static_cast<float> (updateCount.load (std::memory_order_relaxed)) * 0.1f; }

    /** Samples measured since the last 100 ms update. [processing thread] */
    int getSamplesSinceLastUpdate() const noexcept { return (binsSinceUpdate - 1) * samplesPerBin + samplesInBin; }

    int getSamplesPerBin() const noexcept { return samplesPerBin; }
    int getNumChannels() const noexcept { return static_cast<int> (binRing.size()); }

private:
    /** Histogram of block loudness at 0.1 LU, keyed by nearest (L x 10), over a fixed key range,
        so that adding a block never allocates. */
    class BlockHistogram
    {
    public:
        static constexpr int lowestKey = -1300; // blocks at or below -130 LUFS are not counted
        static constexpr int highestKey = 3000; // louder keys are clamped here (+300 LUFS)

        void clear() noexcept;
        void add (int key) noexcept;
        bool isEmpty() const noexcept { return largestKey < lowestKey; }
        int getLargestKey() const noexcept { return largestKey; }
        juce::int32 countAt (int key) const noexcept { return counts[(size_t) (key - lowestKey)]; }
        /** The smallest key at or above `key` that holds blocks, or highestKey + 1. */
        int firstKeyFrom (int key) const noexcept;

    private:
        std::array<juce::int32, (size_t) (highestKey - lowestKey + 1)> counts {};
        int largestKey = lowestKey - 1;
    };

    void applyPendingWeights() noexcept;
    void fillChannelWeights() noexcept;
    void measureChunk (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;
    void completeBin() noexcept;
    /** The short-term and momentary mean squares of `Count` channels from firstChannel. */
    template <int Count>
    void sumWindows (int firstChannel) noexcept;
    void updateGatedStatistics() noexcept;
    /** A block that is not whole (its window reaches back before the ring was last cleared) is not
        counted; the result is still recomputed. */
    void updateIntegratedLoudness (double blockPower, bool wholeBlock) noexcept;
    void updateLoudnessRange (double blockPower, bool wholeBlock) noexcept;
    double weightedSum (const std::vector<double>& meanSquares) const noexcept;
    void publishChannelMomentaryLoudness() noexcept;
    void clearChannelMomentaryLoudness (int channels) noexcept;
    /** Nearest key of a block loudness x 10, limited to one beyond the histogram's key range. */
    static int nearestKey (double loudnessTimesTen) noexcept;
    /** Key of a gate (loudness x 10, truncated), limited the same way. */
    static int gateKey (double gateLoudness) noexcept;

    juce::AudioBuffer<float> workBuffer;
    SecondOrderIIRFilter preFilter;
    SecondOrderIIRFilter rlbFilter;
    std::atomic<bool> gatedMeasurement { true };
    std::vector<double> ungatedSquareSums;
    juce::uint64 ungatedSampleCount = 0;

    int ringBins = 300;
    int samplesPerBin = 441;
    int ringSamples = 300 * 441;
    int momentaryBins = 40;
    int momentarySamples = 40 * 441;
    int binsPerUpdate = 10;
    int binsSinceUpdate = 1;
    int filledBins = 0; // bins completed since the ring was cleared, at most ringBins
    std::atomic<juce::int32> updateCount { 0 };
    std::vector<std::vector<double>> binRing;
    // Each channel's running sum of its ring from bin 0 up to each bin, in the order the short-term
    // sum adds them. A completed bin changes only its own slot, so the sums below it still hold and
    // only those from `firstStaleSum` on are added again. Valid for `summedChannels` channels.
    std::vector<std::vector<double>> ringRunningSums;
    int firstStaleSum = 0;
    int summedChannels = 0;
    int writeIndex = 0;
    int samplesInBin = 0;
    std::vector<double> shortTermMeanSquares;
    std::vector<double> momentaryMeanSquares;
    std::vector<double> channelWeights;

    // Published after every bin for readers on any thread.
    std::array<std::atomic<float>, maximumPublishedChannels> channelMomentaryLoudness {};
    std::atomic<int> publishedChannels { 0 };

    juce::int32 gatedBlockCount = 0;
    double gatedPowerSum = 0.0;
    double relativeGate = -70.0;
    juce::int32 rangeBlockCount = 0;
    double rangePowerSum = 0.0;
    double rangeRelativeGate = -70.0;
    BlockHistogram integratedHistogram;
    BlockHistogram rangeHistogram;

    std::atomic<float> integratedLoudness { noValue };
    std::atomic<float> shortTermLoudness { noValue };
    std::atomic<float> maximumShortTermLoudness { noValue };
    std::atomic<float> momentaryLoudness { noValue };
    std::atomic<float> maximumMomentaryLoudness { noValue };
    std::atomic<float> loudnessRangeStart { noValue };
    std::atomic<float> loudnessRangeEnd { noValue };
    std::atomic<bool> freezeLraOnSilence { false };
    bool silent = false;

    LoudnessHistoryData* history = nullptr;

    // Weights handed over from other threads: the writer fills `pendingWeights` while it owns the
    // mailbox, the processing thread copies them out when it finds them ready, never waiting.
    enum MailboxState : int { idle, writing, ready, reading };
    std::atomic<int> weightsMailbox { idle };
    std::array<double, maximumWeightedChannels> pendingWeights {};
    int pendingWeightCount = 0;
    // The last weights handed over, kept by the processing side so a later prepare keeps them.
    std::array<double, maximumWeightedChannels> requestedWeights {};
    int requestedWeightCount = 0;
    int measuredChannels = 0; // channels measured in the current block

    JUCE_DECLARE_NON_COPYABLE (LoudnessMeasurement)
};
