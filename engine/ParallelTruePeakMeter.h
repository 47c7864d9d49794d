#pragma once

#include "engine/TruePeakMeter.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** A TruePeakMeter fed from several threads, for measuring a file: the oversampling, which is
    nearly all of the meter's work, runs on worker threads while the owner's thread reads the next
    blocks and runs the loudness engine. The meter itself still measures every block on the owner's
    thread, in order, so its windows, peaks and history entries are exactly those of
    TruePeakMeter::process.

    The work of a block is cut into pieces, a channel and a stretch of the block each, spread evenly
    over the workers, so that even a stereo file keeps every core busy. The oversampler's filters
    only remember a few dozen samples: a piece is oversampled together with the samples before it
    (from the block, or from the blocks before), which brings the filters into exactly the state
    that one oversampler running through the whole channel would have there; so its samples are the
    same to the bit.

    The owner cycles through a few block slots:

        while (auto* block = parallel.blockToFill (n))  // a free slot of n samples: read into it
            { fill it; parallel.submit(); }             // the workers start oversampling it
        loudness.process (parallel.oldestBlock());
        parallel.measureOldest();                       // waits for its oversampling, then measures it

    Every worker has ended when the object is gone, so nothing it started outlives the owner's
    result. Only the offline analysis uses this; live audio stays on TruePeakMeter::process.

    Threads: all calls from one owner thread; the meter must be ready (TruePeakMeter::isReady),
    prepared for the same exponent and channel count, started from silence
    (TruePeakMeter::startFromSilence) and not have measured since (the workers' filters are empty
    at the start too).
*/
class ParallelTruePeakMeter
{
public:
    /** Worker threads for measuring `numChannels` channels on this machine: one per core (limited
        by limitWorkers); 0 when the machine has a single core (the owner's thread then does
        everything, through TruePeakMeter::process). */
    static int workersFor (int numChannels) noexcept;

    /** Caps workersFor at `limit` for the whole program (0: every analysis measures on its own
        thread alone, as a machine with one core does); a negative limit lifts the cap. For
        comparing the two ways. [any thread] */
    static void limitWorkers (int limit) noexcept;

    /** Starts `workers` threads (none: the owner's thread measures alone) over a ring of block
        slots of up to maxBlockLength samples. */
    ParallelTruePeakMeter (TruePeakMeter& meter, int numChannels, int maxBlockLength, int exponent, int workers);

    /** Stops and joins every worker; blocks submitted but not measured are dropped. */
    ~ParallelTruePeakMeter();

    /** A free slot for the next block of the file, numSamples (1 to maxBlockLength) long; nullptr
        while every slot holds a block not measured yet. */
    juce::AudioBuffer<float>* blockToFill (int numSamples) noexcept;

    /** Hands the slot from blockToFill to the workers. The owner leaves it alone until it has
        measured it. */
    void submit() noexcept;

    /** True while a submitted block waits to be measured. */
    bool hasSubmittedBlock() const noexcept { return measured < submitted; }

    /** The oldest submitted block that is not measured yet. */
    const juce::AudioBuffer<float>& oldestBlock() const noexcept;

    /** Waits until the workers have oversampled the oldest submitted block, measures it with the
        meter and frees its slot. */
    void measureOldest() noexcept;

    int getNumWorkers() const noexcept { return static_cast<int> (workers.size()); }

    /** Stretches each channel of a block is cut into. */
    int getStretchesPerBlock() const noexcept { return stretches; }

private:
    struct Slot
    {
        // Per channel: the samples before the block (`priming` of them), then the block.
        juce::AudioBuffer<float> samples;
        juce::AudioBuffer<float> block; // refers to the block's part of `samples`
        juce::AudioBuffer<float> upsampled;
        // Taken once, so workers writing their channels at once never touch the buffer objects.
        float* const* upsampledChannels = nullptr;
        const float* const* samplesChannels = nullptr;
    };

    struct Worker
    {
        int firstPiece = 0; // pieces [firstPiece, endPiece): channel = piece / stretches
        int endPiece = 0;
        std::unique_ptr<TruePeakMeter::Oversampler> oversampler;
        std::vector<float> finiteInput;
        juce::int64 done = 0; // blocks oversampled, under `lock`
        std::thread thread;
    };

    /** Tells every worker to stop and joins it. */
    void stopWorkers() noexcept;
    void work (Worker& worker);
    void oversample (Worker& worker, const Slot& slot) noexcept;

    TruePeakMeter& meter;
    const int numChannels;
    const int factor;
    const int maxBlockLength;
    int priming = 0;
    int stretches = 1;
    std::vector<Slot> slots;
    std::vector<std::unique_ptr<Worker>> workers;
    // The last `priming` samples of each channel handed over so far (silence at first, as the
    // filters are empty at the start). [owner]
    juce::AudioBuffer<float> tail;

    // The owner's counters; the workers read `submitted` under `lock`.
    juce::int64 submitted = 0;
    juce::int64 measured = 0;
    bool stopping = false;

    std::mutex lock;
    std::condition_variable blockSubmitted; // and stop: the workers wait on it
    std::condition_variable blockOversampled; // the owner waits on it

    JUCE_DECLARE_NON_COPYABLE (ParallelTruePeakMeter)
};
