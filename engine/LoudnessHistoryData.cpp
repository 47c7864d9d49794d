#include "engine/LoudnessHistoryData.h"

#include <algorithm>
#include <new>

namespace
{
constexpr float noLoudness = -400.0f;
constexpr int growthIntervalMs = 10000;

// PSR methods 0 and 1 look at the newest step and the 29 before it (3 s).
constexpr juce::uint64 psrWindowSteps = 30;

juce::uint64 chunkIndexOf (juce::uint64 position) noexcept
{
    return position / LoudnessHistoryData::entriesPerChunk;
}
} // namespace

LoudnessHistoryData::LoudnessHistoryData (const std::atomic<float>* gain,
                                          const std::atomic<int>* captionModeSetting,
                                          const std::atomic<bool>* truePeakSetting)
    : LoudnessHistoryData (gain, captionModeSetting, truePeakSetting, maximumEntries)
{
}

LoudnessHistoryData::LoudnessHistoryData (const std::atomic<float>* gain,
                                          const std::atomic<int>* captionModeSetting,
                                          const std::atomic<bool>* truePeakSetting,
                                          size_t maximumEntriesToKeep)
    : gainFactor (gain),
      timeCaptionMode (captionModeSetting),
      measureTruePeak (truePeakSetting),
      entryLimit (std::max (maximumEntriesToKeep, entriesPerChunk)),
      chunks (std::make_unique<std::array<std::atomic<Entry*>, numChunkSlots>>())
{
    for (auto& slot : *chunks)
        slot.store (nullptr, std::memory_order_relaxed);

    // The first hour is there before the first entry arrives; the timer keeps it ahead.
    (*chunks)[0].store (new Entry[entriesPerChunk], std::memory_order_release);
    growthTimer.startTimer (growthIntervalMs);
}

LoudnessHistoryData::~LoudnessHistoryData()
{
    growthTimer.stopTimer();

    for (auto& slot : *chunks)
        delete[] slot.exchange (nullptr);
}

//==============================================================================
LoudnessHistoryData::Range LoudnessHistoryData::currentRange() const noexcept
{
    for (;;)
    {
        const auto start = startPosition.load (std::memory_order_acquire);
        const auto reset = resetPosition.load (std::memory_order_acquire);
        const auto end = endPosition.load (std::memory_order_acquire);

        if (startPosition.load (std::memory_order_acquire) != start)
            continue;

        // A reset stores resetPosition first: seeing it ahead of startPosition means the reset is
        // under way, and the new, still empty measurement starts there.
        if (reset > start)
            return { reset, std::max (end, reset), 0 };

        return { start, end, start - reset };
    }
}

LoudnessHistoryData::Entry* LoudnessHistoryData::entryAt (juce::uint64 position) const noexcept
{
    auto* chunk = (*chunks)[chunkIndexOf (position) % numChunkSlots].load (std::memory_order_acquire);
    return chunk != nullptr ? chunk + position % entriesPerChunk : nullptr;
}

bool LoudnessHistoryData::installChunk (juce::uint64 chunkIndex, Entry* storage) noexcept
{
    // A slot may only take a chunk of the window [firstLiveChunk, firstLiveChunk + numChunkSlots);
    // otherwise it could still hold an older chunk that a reader is using.
    if (chunkIndex >= firstLiveChunk.load (std::memory_order_acquire) + numChunkSlots)
        return false;

    Entry* expected = nullptr;
    return (*chunks)[chunkIndex % numChunkSlots].compare_exchange_strong (expected, storage,
                                                                         std::memory_order_acq_rel,
                                                                         std::memory_order_acquire);
}

LoudnessHistoryData::Entry* LoudnessHistoryData::chunkFor (juce::uint64 position, bool allocateIfMissing) noexcept
{
    const auto chunkIndex = chunkIndexOf (position);

    if (chunkIndex >= firstLiveChunk.load (std::memory_order_acquire) + numChunkSlots)
        return nullptr; // every slot is taken: the growth timer has not run for hundreds of hours

    auto& slot = (*chunks)[chunkIndex % numChunkSlots];

    if (auto* chunk = slot.load (std::memory_order_acquire))
        return chunk;

    if (! allocateIfMissing)
        return nullptr;

    // Only reached when entries arrive faster than the growth timer keeps up (offline analysis).
    auto* storage = new (std::nothrow) Entry[entriesPerChunk];

    if (storage == nullptr)
        return nullptr;

    if (! installChunk (chunkIndex, storage))
        delete[] storage; // the growth timer installed the same chunk meanwhile

    return slot.load (std::memory_order_acquire);
}

bool LoudnessHistoryData::copyEntry (juce::uint64 position, Entry& out) const
{
    const juce::ScopedLock sl (lock);
    const auto range = currentRange();

    if (position < range.start || position >= range.end)
        return false;

    out = *entryAt (position);
    return true;
}

//==============================================================================
void LoudnessHistoryData::addEntry (float momentary, float shortTerm, float integrated, float lraStart,
                                    float lraEnd) noexcept
{
    const auto end = endPosition.load (std::memory_order_relaxed);
    const auto start = startPosition.load (std::memory_order_acquire);
    auto* chunk = chunkFor (end, true);

    if (chunk == nullptr)
        return; // no storage: the step is lost rather than waiting on the audio thread

    Entry& entry = chunk[end % entriesPerChunk];

    const double time = static_cast<double> (end - resetPosition.load (std::memory_order_relaxed) + 1) * 0.1;

    if (const auto* info = positionInfo.load (std::memory_order_acquire))
        entry.hostPosition = hostPositionFrom (*info);
    else
        entry.hostPosition = { time, 1, 1, 0 };

    // Until its own peaks arrive, a step shows the last known PSR.
    float psr = noPsr;

    if (end > start && measureTruePeak != nullptr && measureTruePeak->load (std::memory_order_relaxed))
        psr = entryAt (end - 1)->psr;

    entry.measurementTime = time;
    entry.momentaryLoudness = momentary;
    entry.shortTermLoudness = shortTerm;
    entry.integratedLoudness = integrated;
    entry.loudnessRangeStart = lraStart;
    entry.loudnessRangeEnd = lraEnd;
    entry.samplePeak = neverWritten;
    entry.truePeak = neverWritten;
    entry.maximumTruePeak = neverWritten;
    entry.psr = psr;

    endPosition.store (end + 1, std::memory_order_release);
}

void LoudnessHistoryData::reset() noexcept
{
    const auto end = endPosition.load (std::memory_order_relaxed);

    // resetPosition first: readers that see the new start also see where the measurement began.
    resetPosition.store (end, std::memory_order_release);
    startPosition.store (end, std::memory_order_release);
    peakUpdatePosition = end;
    minimumPsr.store (noPsr);
}

void LoudnessHistoryData::resetPeakUpdatePosition() noexcept
{
    peakUpdatePosition = endPosition.load (std::memory_order_relaxed);
}

void LoudnessHistoryData::setPeaks (float truePeak, float maximumTruePeak, float samplePeak,
                                    float decayingSamplePeak, float decayingTruePeak) noexcept
{
    const juce::ScopedLock sl (lock);

    const auto start = startPosition.load (std::memory_order_acquire);
    const auto end = endPosition.load (std::memory_order_relaxed);

    if (peakUpdatePosition < start || peakUpdatePosition >= end)
        return; // nobody waits for these peaks

    Entry& entry = *entryAt (peakUpdatePosition);
    entry.truePeak = truePeak;
    entry.maximumTruePeak = maximumTruePeak;
    entry.samplePeak = samplePeak;

    const float shortTerm = entryAt (end - 1)->shortTermLoudness;
    float peak = 0.0f;

    switch (psrMeasurementMethod.load())
    {
        case 0:
        case 1:
        {
            const bool useTruePeak = psrMeasurementMethod.load() == 1;
            peak = useTruePeak ? truePeak : samplePeak;

            const auto first = std::max (start, end > psrWindowSteps ? end - psrWindowSteps : juce::uint64 { 0 });

            for (auto position = first; position + 1 < end; ++position)
            {
                const auto* previous = entryAt (position);
                peak = std::max (peak, useTruePeak ? previous->truePeak : previous->samplePeak);
            }
            break;
        }

        case 3:
            peak = decayingTruePeak;
            break;

        default:
            peak = decayingSamplePeak;
            break;
    }

    const float psr = (peak < -140.0f || shortTerm < -300.0f) ? noPsr : std::max (peak - shortTerm, 0.0f);
    entry.psr = psr;

    // The first two steps of a measurement carry too little audio to count as its minimum.
    if (end - start > 2 && psr < minimumPsr.load())
        minimumPsr.store (psr);

    ++peakUpdatePosition;
    peakUpdateCount.fetch_add (1, std::memory_order_release);
}

//==============================================================================
void LoudnessHistoryData::growStorage()
{
    const juce::ScopedLock growing (growthLock);

    // Beyond the limit the oldest hour goes; a reset on the producer side in between wins.
    {
        auto start = startPosition.load (std::memory_order_acquire);
        const auto end = endPosition.load (std::memory_order_acquire);

        if (end - start > entryLimit)
            startPosition.compare_exchange_strong (start, start + entriesPerChunk, std::memory_order_acq_rel);
    }

    // Chunks wholly below the history are unreachable for the producer; readers only use chunks
    // under the storage lock, so once a slot is emptied under it nobody holds that chunk.
    std::array<Entry*, numChunkSlots> unused {};
    size_t numUnused = 0;

    {
        const juce::ScopedLock sl (lock);
        const auto firstNeeded = chunkIndexOf (startPosition.load (std::memory_order_acquire));

        for (auto c = firstLiveChunk.load (std::memory_order_relaxed); c < firstNeeded; ++c)
            if (auto* chunk = (*chunks)[c % numChunkSlots].exchange (nullptr, std::memory_order_acq_rel))
                unused[numUnused++] = chunk;

        firstLiveChunk.store (firstNeeded, std::memory_order_release);
    }

    for (size_t i = 0; i < numUnused; ++i)
        delete[] unused[i];

    // Keep the reserve ahead of the producer. Each pass installs a chunk or finds that the
    // producer did; the bound only guards against a producer that outruns every pass.
    for (size_t attempt = 0; attempt < numChunkSlots; ++attempt)
    {
        const auto end = endPosition.load (std::memory_order_acquire);
        auto chunkIndex = chunkIndexOf (end);
        size_t free = 0;

        while (free < minimumFreeEntries
               && chunkIndex < firstLiveChunk.load (std::memory_order_acquire) + numChunkSlots
               && entryAt (chunkIndex * entriesPerChunk) != nullptr)
        {
            free += static_cast<size_t> ((chunkIndex + 1) * entriesPerChunk - std::max (end, chunkIndex * entriesPerChunk));
            ++chunkIndex;
        }

        if (free >= minimumFreeEntries)
            return;

        auto* storage = new (std::nothrow) Entry[entriesPerChunk];

        if (storage == nullptr)
            return;

        if (! installChunk (chunkIndex, storage))
        {
            delete[] storage;

            if (entryAt (chunkIndex * entriesPerChunk) == nullptr)
                return; // the ring is full; the next tick frees what the producer left behind
        }
    }
}

size_t LoudnessHistoryData::getFreeCapacity() const noexcept
{
    const auto end = endPosition.load (std::memory_order_acquire);
    const auto windowEnd = firstLiveChunk.load (std::memory_order_acquire) + numChunkSlots;
    size_t free = 0;

    for (auto chunkIndex = chunkIndexOf (end); chunkIndex < windowEnd && entryAt (chunkIndex * entriesPerChunk) != nullptr;
         ++chunkIndex)
        free += static_cast<size_t> ((chunkIndex + 1) * entriesPerChunk - std::max (end, chunkIndex * entriesPerChunk));

    return free;
}

size_t LoudnessHistoryData::getStorageBytes() const noexcept
{
    size_t numChunks = 0;

    for (const auto& slot : *chunks)
        if (slot.load (std::memory_order_acquire) != nullptr)
            ++numChunks;

    return numChunks * entriesPerChunk * sizeof (Entry);
}

//==============================================================================
size_t LoudnessHistoryData::getNumEntries() const noexcept
{
    return static_cast<size_t> (currentRange().size());
}

LoudnessHistoryData::Entry LoudnessHistoryData::getLatestEntry() const
{
    const juce::ScopedLock sl (lock);
    const auto range = currentRange();
    return range.size() > 0 ? *entryAt (range.end - 1) : emptyEntry;
}

float LoudnessHistoryData::latestValue (float Entry::*field, float noValue) const
{
    const juce::ScopedLock sl (lock);
    const auto range = currentRange();
    return range.size() > 0 ? entryAt (range.end - 1)->*field : noValue;
}

float LoudnessHistoryData::getLatestMomentaryLoudness() const
{
    return latestValue (&Entry::momentaryLoudness, noLoudness);
}

float LoudnessHistoryData::getLatestShortTermLoudness() const
{
    return latestValue (&Entry::shortTermLoudness, noLoudness);
}

float LoudnessHistoryData::getLatestIntegratedLoudness() const
{
    return latestValue (&Entry::integratedLoudness, noLoudness);
}

float LoudnessHistoryData::getLatestLoudnessRangeStart() const
{
    return latestValue (&Entry::loudnessRangeStart, noLoudness);
}

float LoudnessHistoryData::getLatestLoudnessRangeEnd() const
{
    return latestValue (&Entry::loudnessRangeEnd, noLoudness);
}

float LoudnessHistoryData::getLatestPsr() const
{
    return latestValue (&Entry::psr, noPsr);
}
