#include "engine/ParallelTruePeakMeter.h"

#include "engine/FiniteSamples.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <system_error>

namespace
{
// Slots in flight: enough that a worker that is a block ahead of the others does not wait, and
// that reading never holds the workers up; few enough to stay small for wide, fast files.
constexpr int mostSlots = 8;
constexpr size_t slotMemoryBudget = size_t { 32 } << 20;
// Each stretch costs its priming samples once more: at most four stretches per channel and block.
constexpr int mostStretches = 4;

std::atomic<int> workerLimit { -1 };

/** Samples before a stretch that bring the oversampler's filters into the state a continuous run
    has there. The filters are FIR, so their state is the last few dozen inputs, fewer than their
    latency's worth of samples for JUCE's half-band stages; twice that and a margin leave room. */
int primingSamples (TruePeakMeter::Oversampler& oversampler)
{
    return 2 * static_cast<int> (std::ceil (oversampler.getLatencyInSamples())) + 16;
}
} // namespace

int ParallelTruePeakMeter::workersFor (int numChannels) noexcept
{
    const auto cores = static_cast<int> (std::thread::hardware_concurrency());

    if (cores < 2 || numChannels < 1)
        return 0;

    const auto limit = workerLimit.load (std::memory_order_relaxed);
    return limit >= 0 ? juce::jmin (cores, limit) : cores;
}

void ParallelTruePeakMeter::limitWorkers (int limit) noexcept
{
    workerLimit.store (limit, std::memory_order_relaxed);
}

ParallelTruePeakMeter::ParallelTruePeakMeter (TruePeakMeter& meterToFeed, int channels, int maxLength,
                                              int exponent, int numWorkers)
    : meter (meterToFeed),
      numChannels (juce::jmax (1, channels)),
      factor (1 << juce::jlimit (0, 4, exponent)),
      maxBlockLength (juce::jmax (1, maxLength))
{
    jassert (juce::exactlyEqual (meter.getOversamplingFactor(), static_cast<double> (factor)));

    // Pieces: every channel cut into as many stretches as spread them evenly over the workers
    // (6 channels on 4 workers: 2 stretches, 3 pieces each), at most four.
    auto count = juce::jmax (0, numWorkers);

    if (count > 0)
    {
        stretches = juce::jmin (mostStretches, count / std::gcd (numChannels, count));
        count = juce::jmin (count, numChannels * stretches);
    }

    const auto longestStretch = (maxBlockLength + stretches - 1) / stretches;

    for (int w = 0; w < count; ++w)
    {
        auto worker = std::make_unique<Worker>();
        const auto pieces = numChannels * stretches;
        worker->firstPiece = w * pieces / count;
        worker->endPiece = (w + 1) * pieces / count;
        worker->oversampler = TruePeakMeter::makeOversampler (1, exponent, 1);
        priming = primingSamples (*worker->oversampler);
        worker->oversampler->initProcessing (static_cast<size_t> (priming + longestStretch));
        worker->finiteInput.resize (static_cast<size_t> (priming + longestStretch));
        workers.push_back (std::move (worker));
    }

    const auto slotBytes = static_cast<size_t> (numChannels)
                           * static_cast<size_t> (priming + maxBlockLength + maxBlockLength * factor) * sizeof (float);
    const auto numSlots = juce::jlimit (2, mostSlots, static_cast<int> (slotMemoryBudget / slotBytes));
    slots.resize (static_cast<size_t> (numSlots));

    for (auto& slot : slots)
    {
        slot.samples.setSize (numChannels, priming + maxBlockLength);
        slot.samples.clear();
        slot.samplesChannels = slot.samples.getArrayOfReadPointers();
        slot.upsampled.setSize (numChannels, maxBlockLength * factor);
        slot.upsampledChannels = slot.upsampled.getArrayOfWritePointers();
    }

    tail.setSize (numChannels, juce::jmax (1, priming));
    tail.clear();

    // The workers treat denormals as the owner's thread does, so their samples equal those the
    // owner's own oversampler would give.
    const auto denormalsDisabled = juce::FloatVectorOperations::areDenormalsDisabled();

    try
    {
        for (auto& worker : workers)
            worker->thread = std::thread ([this, &w = *worker, denormalsDisabled]
                                          {
                                              juce::FloatVectorOperations::disableDenormalisedNumberSupport (denormalsDisabled);
                                              work (w);
                                          });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the owner's thread measures everything, as the meter alone would.
        stopWorkers();
        workers.clear();
    }
}

ParallelTruePeakMeter::~ParallelTruePeakMeter()
{
    stopWorkers();
}

void ParallelTruePeakMeter::stopWorkers() noexcept
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    blockSubmitted.notify_all();

    for (auto& worker : workers)
        if (worker->thread.joinable())
            worker->thread.join();
}

juce::AudioBuffer<float>* ParallelTruePeakMeter::blockToFill (int numSamples) noexcept
{
    if (submitted - measured >= static_cast<juce::int64> (slots.size()))
        return nullptr;

    auto& slot = slots[static_cast<size_t> (submitted % static_cast<juce::int64> (slots.size()))];
    // At most 32 channels the buffer keeps its channel list in place; beyond, it allocates it
    // (on the owner's thread, an analysis, never the audio thread).
    slot.block.setDataToReferTo (slot.samples.getArrayOfWritePointers(), numChannels, priming,
                                 juce::jlimit (1, maxBlockLength, numSamples));
    return &slot.block;
}

void ParallelTruePeakMeter::submit() noexcept
{
    jassert (submitted - measured < static_cast<juce::int64> (slots.size()));
    auto& slot = slots[static_cast<size_t> (submitted % static_cast<juce::int64> (slots.size()))];
    const int numSamples = slot.block.getNumSamples();

    // The samples before the block, then the new tail: the last `priming` samples so far.
    if (priming > 0)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            slot.samples.copyFrom (c, 0, tail, c, 0, priming);

            if (numSamples >= priming)
            {
                tail.copyFrom (c, 0, slot.block, c, numSamples - priming, priming);
            }
            else
            {
                auto* t = tail.getWritePointer (c);
                std::memmove (t, t + numSamples, sizeof (float) * static_cast<size_t> (priming - numSamples));
                tail.copyFrom (c, priming - numSamples, slot.block, c, 0, numSamples);
            }
        }
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        ++submitted;
    }

    blockSubmitted.notify_all();
}

const juce::AudioBuffer<float>& ParallelTruePeakMeter::oldestBlock() const noexcept
{
    jassert (hasSubmittedBlock());
    return slots[static_cast<size_t> (measured % static_cast<juce::int64> (slots.size()))].block;
}

void ParallelTruePeakMeter::measureOldest() noexcept
{
    if (! hasSubmittedBlock())
        return;

    auto& slot = slots[static_cast<size_t> (measured % static_cast<juce::int64> (slots.size()))];

    if (workers.empty())
    {
        meter.process (slot.block);
    }
    else
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            blockOversampled.wait (guard,
                                   [this]
                                   {
                                       for (const auto& worker : workers)
                                           if (worker->done <= measured)
                                               return false;

                                       return true;
                                   });
        }

        const auto numSamples = static_cast<size_t> (slot.block.getNumSamples());
        const juce::dsp::AudioBlock<const float> upsampled (slot.upsampled.getArrayOfReadPointers(),
                                                            static_cast<size_t> (numChannels),
                                                            numSamples * static_cast<size_t> (factor));
        meter.processOversampled (slot.block, upsampled);
    }

    ++measured;
}

void ParallelTruePeakMeter::work (Worker& worker)
{
    for (juce::int64 block = 0;; ++block)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            blockSubmitted.wait (guard, [this, block] { return stopping || block < submitted; });

            if (stopping)
                return;
        }

        // The owner leaves a submitted slot alone until it has measured it, which it does only
        // after every worker is done with it; each piece is written by one worker.
        oversample (worker, slots[static_cast<size_t> (block % static_cast<juce::int64> (slots.size()))]);

        {
            const std::lock_guard<std::mutex> guard (lock);
            worker.done = block + 1;
        }

        blockOversampled.notify_one();
    }
}

void ParallelTruePeakMeter::oversample (Worker& worker, const Slot& slot) noexcept
{
    const int numSamples = slot.block.getNumSamples();

    for (int piece = worker.firstPiece; piece < worker.endPiece; ++piece)
    {
        const int channel = piece / stretches;
        const int stretch = piece % stretches;
        const int start = stretch * numSamples / stretches;
        const int length = (stretch + 1) * numSamples / stretches - start;

        if (length <= 0)
            continue;

        // The stretch with the samples before it; as the meter does, a NaN or infinite sample goes
        // into the filters as 0.
        const float* input = slot.samplesChannels[channel] + start;
        const int inputLength = priming + length;

        if (FiniteSamples::containsNonFinite (input, inputLength))
        {
            FiniteSamples::copyFinite (worker.finiteInput.data(), input, inputLength);
            input = worker.finiteInput.data();
        }

        const float* channels[] = { input };
        const auto output = worker.oversampler->processSamplesUp (
            juce::dsp::AudioBlock<const float> (channels, 1, static_cast<size_t> (inputLength)));

        juce::FloatVectorOperations::copy (slot.upsampledChannels[channel] + start * factor,
                                           output.getChannelPointer (0) + priming * factor, length * factor);
    }
}
