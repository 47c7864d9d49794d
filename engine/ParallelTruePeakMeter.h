#pragma once

#include "engine/TruePeakMeter.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** A TruePeakMeter fed from several threads, for measuring a file: the oversampling, which is
    nearly all of the meter's work, runs on worker threads, one per group of channels, while the
    owner's thread reads the next blocks and runs the loudness engine. The meter itself still
    measures every block on the owner's thread, in order, so its windows, peaks and history entries
    are exactly those of TruePeakMeter::process (each channel's oversampler depends on that channel
    alone).

    The owner cycles through a few block slots:

        while (auto* block = parallel.blockToFill())   // a free slot: read the next block into it
            { fill it; parallel.submit(); }            // the workers start oversampling it
        loudness.process (parallel.oldestBlock());
        parallel.measureOldest();                      // waits for its oversampling, then measures it

    Every worker has ended when the object is gone, so nothing it started outlives the owner's
    result. Only the offline analysis uses this; live audio stays on TruePeakMeter::process.

    Threads: all calls from one owner thread; the meter must be ready (TruePeakMeter::isReady) and
    prepared for the same exponent, channel count and block length.
*/
class ParallelTruePeakMeter
{
public:
    /** Worker threads for measuring `numChannels` channels on this machine: one per channel, at
        most one per core; 0 when the machine has a single core (the owner's thread then does
        everything, through TruePeakMeter::process). */
    static int workersFor (int numChannels) noexcept;

    /** Caps workersFor at `limit` for the whole program (0: every analysis measures on its own
        thread alone, as a machine with one core does); a negative limit lifts the cap. For
        comparing the two ways. [any thread] */
    static void limitWorkers (int limit) noexcept;

    /** Starts `workers` threads (at least one, at most one per channel) over a ring of block slots
        of up to maxBlockLength samples. */
    ParallelTruePeakMeter (TruePeakMeter& meter, int numChannels, int maxBlockLength, int exponent, int workers);

    /** Stops and joins every worker; blocks submitted but not measured are dropped. */
    ~ParallelTruePeakMeter();

    /** The slot for the next block, sized numChannels x maxBlockLength (the owner may shorten it
        with setSize (..., keepExisting, clearExtra, avoidReallocating = true)); nullptr while every
        slot holds a block not measured yet. */
    juce::AudioBuffer<float>* blockToFill() noexcept;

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

private:
    struct Slot
    {
        juce::AudioBuffer<float> input;
        juce::AudioBuffer<float> upsampled;
        // Taken once, so workers writing their channels at once never touch the buffer object.
        float* const* upsampledChannels = nullptr;
    };

    struct Worker
    {
        int firstChannel = 0;
        int numChannels = 0;
        std::unique_ptr<TruePeakMeter::Oversampler> oversampler;
        juce::AudioBuffer<float> finiteInput;
        juce::int64 done = 0; // blocks oversampled, under `lock`
        std::thread thread;
    };

    void work (Worker& worker);
    void oversample (Worker& worker, Slot& slot) noexcept;

    TruePeakMeter& meter;
    const int numChannels;
    const int factor;
    std::vector<Slot> slots;
    std::vector<std::unique_ptr<Worker>> workers;

    // Owner's counters; `submitted` and `measured` are also read by the workers under `lock`.
    juce::int64 submitted = 0;
    juce::int64 measured = 0;
    bool stopping = false;

    std::mutex lock;
    std::condition_variable blockSubmitted; // and slot freed, and stop: the workers wait on it
    std::condition_variable blockOversampled; // the owner waits on it

    JUCE_DECLARE_NON_COPYABLE (ParallelTruePeakMeter)
};
