#include "engine/ParallelTruePeakMeter.h"

#include "engine/FiniteSamples.h"

#include <atomic>
#include <system_error>

namespace
{
// Slots in flight: enough that a worker that is a block ahead of the others does not wait, and
// that reading never holds the workers up; few enough to stay small for wide, fast files.
constexpr int mostSlots = 8;
constexpr size_t slotMemoryBudget = size_t { 32 } << 20;

std::atomic<int> workerLimit { -1 };
} // namespace

int ParallelTruePeakMeter::workersFor (int numChannels) noexcept
{
    const auto cores = static_cast<int> (std::thread::hardware_concurrency());

    if (cores < 2 || numChannels < 1)
        return 0;

    const auto limit = workerLimit.load (std::memory_order_relaxed);
    return juce::jmin (numChannels, cores, limit >= 0 ? limit : cores);
}

void ParallelTruePeakMeter::limitWorkers (int limit) noexcept
{
    workerLimit.store (limit, std::memory_order_relaxed);
}

ParallelTruePeakMeter::ParallelTruePeakMeter (TruePeakMeter& meterToFeed, int channels, int maxBlockLength,
                                              int exponent, int numWorkers)
    : meter (meterToFeed), numChannels (juce::jmax (1, channels)), factor (1 << juce::jlimit (0, 4, exponent))
{
    jassert (juce::exactlyEqual (meter.getOversamplingFactor(), static_cast<double> (factor)));

    const auto blockLength = juce::jmax (1, maxBlockLength);
    const auto slotBytes = static_cast<size_t> (numChannels) * static_cast<size_t> (blockLength)
                           * static_cast<size_t> (1 + factor) * sizeof (float);
    const auto numSlots = juce::jlimit (2, mostSlots, static_cast<int> (slotMemoryBudget / slotBytes));
    slots.resize (static_cast<size_t> (numSlots));

    for (auto& slot : slots)
    {
        slot.input.setSize (numChannels, blockLength);
        slot.upsampled.setSize (numChannels, blockLength * factor);
        slot.upsampledChannels = slot.upsampled.getArrayOfWritePointers();
    }

    // Contiguous groups, the larger ones first.
    const auto count = juce::jlimit (0, numChannels, numWorkers);

    for (int w = 0, first = 0; w < count; ++w)
    {
        auto worker = std::make_unique<Worker>();
        worker->firstChannel = first;
        worker->numChannels = numChannels / count + (w < numChannels % count ? 1 : 0);
        worker->oversampler = TruePeakMeter::makeOversampler (worker->numChannels, exponent, blockLength);
        worker->finiteInput.setSize (worker->numChannels, blockLength);
        first += worker->numChannels;
        workers.push_back (std::move (worker));
    }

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
        {
            const std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }

        blockSubmitted.notify_all();

        for (auto& worker : workers)
            if (worker->thread.joinable())
                worker->thread.join();

        workers.clear();
    }
}

ParallelTruePeakMeter::~ParallelTruePeakMeter()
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

juce::AudioBuffer<float>* ParallelTruePeakMeter::blockToFill() noexcept
{
    if (submitted - measured >= static_cast<juce::int64> (slots.size()))
        return nullptr;

    auto& input = slots[static_cast<size_t> (submitted % static_cast<juce::int64> (slots.size()))].input;
    input.setSize (numChannels, slots.front().upsampled.getNumSamples() / factor, false, false, true);
    return &input;
}

void ParallelTruePeakMeter::submit() noexcept
{
    jassert (submitted - measured < static_cast<juce::int64> (slots.size()));

    {
        const std::lock_guard<std::mutex> guard (lock);
        ++submitted;
    }

    blockSubmitted.notify_all();
}

const juce::AudioBuffer<float>& ParallelTruePeakMeter::oldestBlock() const noexcept
{
    jassert (hasSubmittedBlock());
    return slots[static_cast<size_t> (measured % static_cast<juce::int64> (slots.size()))].input;
}

void ParallelTruePeakMeter::measureOldest() noexcept
{
    if (! hasSubmittedBlock())
        return;

    auto& slot = slots[static_cast<size_t> (measured % static_cast<juce::int64> (slots.size()))];

    if (workers.empty())
    {
        meter.process (slot.input);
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

        const auto numSamples = static_cast<size_t> (slot.input.getNumSamples());
        const juce::dsp::AudioBlock<const float> upsampled (slot.upsampled.getArrayOfReadPointers(),
                                                            static_cast<size_t> (numChannels), numSamples * static_cast<size_t> (factor));
        meter.processOversampled (slot.input, upsampled);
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
        // after every worker is done with it; each worker writes its own channels.
        oversample (worker, slots[static_cast<size_t> (block % static_cast<juce::int64> (slots.size()))]);

        {
            const std::lock_guard<std::mutex> guard (lock);
            worker.done = block + 1;
        }

        blockOversampled.notify_one();
    }
}

void ParallelTruePeakMeter::oversample (Worker& worker, Slot& slot) noexcept
{
    const int numSamples = slot.input.getNumSamples();
    const float* channels[64] {};
    const int count = juce::jmin (worker.numChannels, static_cast<int> (std::size (channels)));

    // As the meter does: a NaN or infinite sample goes into the filter as 0.
    for (int c = 0; c < count; ++c)
    {
        const float* source = slot.input.getReadPointer (worker.firstChannel + c);

        if (FiniteSamples::containsNonFinite (source, numSamples))
        {
            FiniteSamples::copyFinite (worker.finiteInput.getWritePointer (c), source, numSamples);
            source = worker.finiteInput.getReadPointer (c);
        }

        channels[c] = source;
    }

    const juce::dsp::AudioBlock<const float> input (channels, static_cast<size_t> (count), static_cast<size_t> (numSamples));
    const auto output = worker.oversampler->processSamplesUp (input);
    const auto numUpsampled = static_cast<int> (output.getNumSamples());

    for (int c = 0; c < count; ++c)
        juce::FloatVectorOperations::copy (slot.upsampledChannels[worker.firstChannel + c],
                                           output.getChannelPointer (static_cast<size_t> (c)), numUpsampled);
}
