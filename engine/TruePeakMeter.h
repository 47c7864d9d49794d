#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>
#include <mutex>

class LoudnessHistoryData;

/** Sample peak and true peak per 100 ms window, their maxima since reset, and the peaks decaying
    by 0.5 dB/s that the PSR methods 2 and 3 use.

    The true peak is the largest magnitude of the signal oversampled by 2^exponent with JUCE's
    half-band equiripple FIR oversampler. The oversampler is built on the meter's own thread
    ("TruePeakMeterOversamplerCreator"), so a new configuration never allocates on the audio thread;
    until it is ready, blocks pass unmeasured. The processing thread never starts that thread: when
    it has to be started later, the owner does so with startRequestedCreator. Infinite and NaN
    samples count as 0.

    Windows are exactly as long as the loudness engine's 100 ms updates (ten whole 10 ms bins), so
    each finished window belongs to one history entry at every sample rate.

    The oversampler's filters follow the audio, not the measurement: a reset keeps their history,
    and the meter keeps the last input samples of every block the owner hands it, measured or not
    (keepInput for a block it does not measure). Whenever the oversampler is to measure a block
    whose audio before did not pass through it (built anew, blocks kept but not measured, a gain
    change), it is first run over the kept input. Its first outputs then continue the audio rather
    than ring in from silence or from audio at another gain, which would read a steady tone up to a
    decibel high. A file is the exception: startFromSilence says that nothing came before it, and
    the meter measures it without touching the kept input, which goes on following the live audio
    until resumeLiveAudio.

    Threads: prepare, process and reset on the processing thread (prepare also from the message
    thread while no block is processed); the getters from any thread. The kept input belongs to
    the thread that hands over the live blocks (process, keepInput): while a file is measured on
    another thread, the live audio thread goes on keeping its blocks.
*/
class TruePeakMeter : private juce::Thread
{
public:
    /** Keeps input for up to maximumChannels channels (a block's channels beyond them are taken
        as silent before it when the meter measures them). The kept input is allocated here, once:
        no later block, configuration or channel count grows it. */
    explicit TruePeakMeter (int maximumChannels = defaultMaximumChannels);

    /** Asks the creator to stop between two of its steps and waits for it to end. */
    ~TruePeakMeter() override;

    /** As many channels as a file the offline analysis accepts. */
    static constexpr int defaultMaximumChannels = 64;

    /** Worst-case under-reading, dB, that the automatic oversampling choice allows. */
    static constexpr double automaticOversamplingMaximumError = 0.564;

    /** The smallest exponent whose worst-case under-reading of a signal below 20 kHz stays within
        maxErrorDb at sampleRate. 0 for rates of 0 or below. */
    static int oversamplingExponentFor (double sampleRate, double maxErrorDb) noexcept;

    /** Takes a new configuration; the oversampler is rebuilt on the creator thread. */
    void prepare (int oversamplingExponent, int numberOfChannels, int blockSize, double sampleRate);

    /** Measures one block (read only). `gain` is the factor the block was scaled by on its way
        here: when it differs from that of the blocks before, the kept input is brought to it and
        the filters start again from it, so the measured signal has no step the audio does not
        have. [processing thread] */
    void process (const juce::AudioBuffer<float>& buffer, float gain = 1.0f) noexcept;

    /** Keeps the last samples of a block that is not measured (paused, true peak off, the
        engines busy elsewhere), scaled by `gain` as for process, so that the filters continue
        from it when the meter measures again. A copy of at most a few hundred samples per
        channel: no allocation, no lock. [the thread of the live blocks, also while a file is
        measured on another] */
    void keepInput (const juce::AudioBuffer<float>& buffer, float gain = 1.0f) noexcept;

    /** Measures one block whose oversampled form was made elsewhere, by an oversampler per channel
        group built with makeOversampler for the prepared exponent and fed the block with
        non-finite samples written as 0 (as process feeds its own). The oversampler of a channel
        depends on that channel alone, so the result equals process's. `upsampled` holds every
        channel of the block, 2^exponent samples per sample. [processing thread] */
    void processOversampled (const juce::AudioBuffer<float>& buffer,
                             const juce::dsp::AudioBlock<const float>& upsampled) noexcept;

    /** Restarts the window; with full, also clears every peak. The filters keep the audio they
        have seen: it goes on. */
    void reset (bool full) noexcept;

    /** A file starts here, with silence before it: the oversampler starts its next block from
        silence, and the blocks measured from now on are not kept (the kept input stays the live
        audio's). [the thread that measures the file, while no live block is measured] */
    void startFromSilence() noexcept;

    /** The file is over: the next block measured is live audio again, and the oversampler first
        runs over the kept input, the live audio before it. [any thread, while no block is
        measured] */
    void resumeLiveAudio() noexcept;

    /** Places the window start `samples` base-rate samples in the past, so that windows end where
        the loudness engine's updates end. */
    void setWindowPosition (int samples) noexcept;

    void setLoudnessHistoryData (LoudnessHistoryData* historyToUse) noexcept { history = historyToUse; }

    /** Largest true peak / sample peak since reset in dB; -400 until a non-zero sample arrived. */
    double getMaximumTruePeak() const noexcept;
    double getMaximumSamplePeak() const noexcept;

    /** The largest amount in dB by which the true peak of a signal below 20 kHz can read low at the
        current settings. */
    double maxTruePeakError() const noexcept;

    /** Oversampled rate over base rate. */
    double getOversamplingFactor() const noexcept;

    /** True once the oversampler matches the last prepare. */
    bool isReady() const noexcept { return oversamplerReady.load (std::memory_order_acquire); }

    /** Starts the creator when a prepare met a running block or a block found the meter not
        ready: the processing thread never starts a thread itself, it only raises the request.
        [the owner's thread: the processor's timer on the message thread, or an offline analysis;
        never the processing thread] */
    void startRequestedCreator();

    /** Waits up to timeoutMs for the creator thread to finish, starting it when it was requested.
        For tests and offline use. */
    bool waitUntilReady (int timeoutMs);

    using Oversampler = juce::dsp::Oversampling<float>;

    /** The meter's oversampler: 2^exponent with half-band equiripple FIR stages, for blocks of up
        to maximumBlock samples. */
    static std::unique_ptr<Oversampler> makeOversampler (int channels, int exponent, int maximumBlock);

private:
    struct Configuration
    {
        int oversamplingExponent = 2;
        int numberOfChannels = 2;
        int blockSize = 1024;
        double sampleRate = 44100.0;
    };

    void run() override;
    void startCreator();
    void processBlock (const juce::AudioBuffer<float>& buffer, const juce::dsp::AudioBlock<const float>* upsampled,
                       float gain) noexcept;
    void measure (const juce::AudioBuffer<float>& buffer, const juce::dsp::AudioBlock<const float>* upsampled,
                  float gain) noexcept;
    void publishMaxima() noexcept;
    void keep (const juce::AudioBuffer<float>& buffer, float gain) noexcept;
    void bringKeptInputTo (float gain) noexcept;
    void primeOversampler() noexcept;

    std::atomic<bool> oversamplerReady { false };
    // Raised where starting the creator is not allowed (on the processing thread, or by a prepare
    // that met a running block); startRequestedCreator acts on it.
    std::atomic<bool> creatorStartRequested { false };
    // Calls of process, reset and setWindowPosition in progress; prepare starts the creator only
    // while it is 0. A count rather than a flag, so that calls overlapping from two threads cannot
    // clear it under each other.
    std::atomic<int> processing { 0 };

    // Requests from prepare, guarded by configurationLock. A request is one generation; the
    // creator installs a build only if no newer generation arrived while it was building. The
    // defaults count as the first request, so a meter never prepared still gets built.
    std::mutex configurationLock;
    Configuration requested;
    juce::uint64 requestedGeneration = 1;
    juce::uint64 installedGeneration = 0;
    bool creatorListening = false; // a creator run will read requestedGeneration again before it ends

    // The configuration in use: written by the creator before it sets oversamplerReady, afterwards
    // by the processing thread only (the rebuild for an oversized block).
    Configuration current;
    double sampleRate = 44100.0;
    double oversampledRate = 44100.0;
    int factor = 1;
    int windowLength = 0;            // W, base-rate samples
    int oversampledWindowLength = 0; // Wo
    std::unique_ptr<Oversampler> oversampler;
    juce::AudioBuffer<float> finiteInput; // the block with non-finite samples written as 0
    // Set by the creator with a new oversampler; the first measured block primes it.
    bool installedAnew = false;
    int maximumBlockSize = 0;
    int oversamplerChannels = 0;
    double sampleDecayFactor = 1.0;
    double oversampledDecayFactor = 1.0;
    int windowSamples = 0;
    int oversampledWindowSamples = 0;

    // The kept input: the last keptInputLength samples per channel of the live blocks, a ring in
    // order of arrival from keptInputPosition on, non-finite samples written as 0, scaled by
    // keptInputGain. Channels from keptChannels on are silent. Written only by the thread of the
    // live blocks (process, keepInput), also while the meter is not ready or measures a file;
    // sized once, in the constructor.
    juce::AudioBuffer<float> keptInput;
    int keptInputPosition = 0;
    int keptChannels = 0;
    float keptInputGain = 1.0f;
    // The kept input holds blocks the oversampler has not seen (kept without being measured).
    bool keptInputAhead = false;

    // The oversampler must be primed before its next block: from silence while measuring a file,
    // else from the kept input (built anew, or it missed blocks measured from samples oversampled
    // elsewhere). Processing thread, and startFromSilence / resumeLiveAudio.
    bool primingDue = true;
    bool measuringFile = false;

    // Processing thread only (linear magnitudes).
    double maximumSamplePeak = 0.0;
    double maximumTruePeak = 0.0;
    double decayingSamplePeak = 0.0;
    double decayingTruePeak = 0.0;
    double windowSamplePeak = 0.0;
    double windowTruePeak = 0.0;
    LoudnessHistoryData* history = nullptr;

    // Published for readers on other threads.
    std::atomic<double> publishedMaximumSamplePeak { 0.0 };
    std::atomic<double> publishedMaximumTruePeak { 0.0 };
    std::atomic<double> publishedFactor { 1.0 };
    std::atomic<double> publishedSampleRate { 44100.0 };
    std::atomic<int> publishedExponent { 2 };

    JUCE_DECLARE_NON_COPYABLE (TruePeakMeter)
};
