#pragma once

#include "engine/LoudnessHistoryDataSortOrder.h"
#include "engine/MeasurementId.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/** The 100 ms measurement history: one Entry per 100 ms step with the loudness values of that
    moment, the peaks of those 100 ms, the PSR and a measurement and host time stamp.

    Threads
    - The processing thread (the audio thread, or an offline analysis) is the only producer:
      addEntry, setPeaks, resetPeakUpdatePosition, setMeasurementDuration and reset. Appending and
      reset take no lock and do not allocate while the storage is ahead of need; setPeaks takes
      the storage lock for the few reads and writes of one 100 ms step.
    - Readers (message thread, report writer) copy entries out under the storage lock, one entry at
      a time. The sort keeps its own order under a separate lock, so two sorts never overlap and a
      long sort never holds the storage lock.
    - The growth timer (message thread, every 10 s) allocates storage ahead of need in steps of one
      hour and frees what a reset or the seven-day limit left behind.

    Storage is a ring of fixed one-hour chunks addressed by an ever-growing absolute position, so
    entries never move once written: a reader never sees freed or moving storage, and the producer
    never waits for a copy.
*/
class LoudnessHistoryData
{
public:
    /** Host time stamp of a step. Ticks count 960 per beat. */
    struct HostPosition
    {
        double timeInSeconds = 0.0;
        juce::int32 bar = 1;
        juce::int32 beat = 1;
        juce::int32 tick = 0;
    };

    /** One 100 ms step. Markers: -400 loudness not yet known; -10000 peak never written;
        10000 no PSR. */
    struct Entry
    {
        HostPosition hostPosition;
        double measurementTime = 0.0;
        float momentaryLoudness = -10000.0f;
        float shortTermLoudness = -10000.0f;
        float integratedLoudness = -10000.0f;
        float loudnessRangeStart = -10000.0f;
        float loudnessRangeEnd = -10000.0f;
        float samplePeak = -10000.0f;
        float truePeak = -10000.0f;
        float maximumTruePeak = -10000.0f;
        float psr = 10000.0f;
    };

    /** The host's transport position as the processor last read it from its play head. */
    struct PositionInfo
    {
        double timeInSeconds = 0.0;
        double ppqPosition = 0.0;
        int timeSigNumerator = 4;
        int timeSigDenominator = 4;
    };

    static constexpr float neverWritten = -10000.0f;
    static constexpr float noPsr = 10000.0f;
    static constexpr float noLoudnessRange = -300.0f;

    /** Entries per storage chunk and per growth step: one hour. */
    static constexpr size_t entriesPerChunk = 36000;
    /** Growth starts when fewer free entries than this are left ahead: 30 minutes. */
    static constexpr size_t minimumFreeEntries = 18000;
    /** Beyond seven days of entries the oldest hour is dropped. */
    static constexpr size_t maximumEntries = 6048000;

    /** The three pointers refer to settings of the owner that outlive the history; any may be null
        (no gain, time caption mode 0, true peak off). Starts the growth timer, so construct it on
        the message thread. */
    LoudnessHistoryData (const std::atomic<float>* gainFactor,
                         const std::atomic<int>* timeCaptionMode,
                         const std::atomic<bool>* measureTruePeak);
    ~LoudnessHistoryData();

    //==============================================================================
    // Producer side [processing thread]

    /** Appends one entry with time (number of entries since the last reset + 1) x 0.1 s. */
    void addEntry (float momentary, float shortTerm, float integrated, float lraStart, float lraEnd) noexcept;

    /** Clears the history. Lock-free; memory left behind is freed by the next growth tick. */
    void reset() noexcept;

    /** The owner's record of the host position; null = no play head. Read by addEntry. */
    void setPositionInfo (const PositionInfo* info) noexcept { positionInfo = info; }

    /** The next peak update goes to the next entry that is appended. */
    void resetPeakUpdatePosition() noexcept;

    /** Writes the peaks of the oldest entry still waiting for them, computes its PSR and the
        minimum PSR. All values in dB, -400 for silence. Takes the storage lock. */
    void setPeaks (float truePeak, float maximumTruePeak, float samplePeak, float decayingSamplePeak,
                   float decayingTruePeak) noexcept;

    //==============================================================================
    // Settings and flags [any thread]

    void setPsrMeasurementMethod (juce::uint8 method) noexcept { psrMeasurementMethod.store (method); }
    juce::uint8 getPsrMeasurementMethod() const noexcept { return psrMeasurementMethod.load(); }
    void setMeasurementDuration (float seconds) noexcept { measurementDuration.store (seconds); }
    float getMeasurementDuration() const noexcept { return measurementDuration.load(); }
    void setPaused (bool shouldBePaused) noexcept { paused.store (shouldBePaused); }
    bool isPaused() const noexcept { return paused.load(); }

    //==============================================================================
    // Readers [message thread, report thread]

    size_t getNumEntries() const noexcept;
    Entry getEntry (size_t index) const;
    Entry getLatestEntry() const;

    /** Values of the newest entry; -400 when there is none. */
    float getLatestMomentaryLoudness() const;
    float getLatestShortTermLoudness() const;
    float getLatestIntegratedLoudness() const;
    float getLatestLoudnessRangeStart() const;
    float getLatestLoudnessRangeEnd() const;

    /** PSR of the newest entry, 10000 when there is none. */
    float getLatestPsr() const;
    /** Smallest PSR since the last reset; 10000 when none. */
    float getMinimumPsr() const noexcept { return minimumPsr.load(); }

    /** Time-indexed readers, t in seconds: entry p = clamp (int (t x 10) - 1, 0, n - 1) counted
        from the start of the measurement. Loudness and peak values include the adjustment gain. */
    float getMomentaryLoudnessAt (float t) const;
    float getShortTermLoudnessAt (float t) const;
    float getIntegratedLoudnessAt (float t) const;
    /** -300 when there are no entries or t < 0.1. */
    float getLoudnessRangeAt (float t) const;
    float getPsrAt (float t) const;
    HostPosition getHostPositionAt (float t) const;
    /** Highest truePeak of the entries between the two times, inclusive, plus the gain. */
    float getMaximumTruePeakBetween (float from, float to) const;

    /** Brings the sort up to date and returns the entry at row in the order of the sort column:
        row 0 is the smallest key when sorting forward, the largest otherwise. */
    Entry getSortedEntry (size_t row);
    /** The rows of the table as they stand now, in the order of the sort column and direction:
        the entries' positions, fixed, so entries that arrive later change nothing. */
    std::vector<juce::uint64> takeSortedRows();
    /** Copies the entry of a row that takeSortedRows gave; false once a reset (or the seven-day
        limit) has dropped it. */
    bool copySortedRow (juce::uint64 position, Entry& entry) const { return copyEntry (position, entry); }

    /** Changes the sort column (re-sorting from scratch) and the direction. */
    void setSortOrder (int columnId, bool forward);
    int getSortColumn() const noexcept { return sortColumn.load(); }
    bool isSortForward() const noexcept { return sortForward.load(); }

    //==============================================================================
    // Text helpers

    /** The table and report text of one value of an entry; gainFactor is linear. Numbers have
        one (time, loudness range) or two decimals, trailing zeros dropped down to one decimal. */
    static juce::String valueToText (const Entry& entry, int measurementId, bool infinitySign, float gainFactor);
    /** A time span as "1h 2m 5.3s"; "0s" under one second. */
    static juce::String timeToText (double seconds, bool withDecimals);

    /** Host position of a step from the host's transport (bar, beat and tick from the ppq position
        and time signature). */
    static HostPosition hostPositionFrom (const PositionInfo& info) noexcept;

    /** One growth step, as the 10 s timer runs it [message thread]. Public for tests. */
    void growStorage();

    /** Entries currently allocated ahead of the newest entry. [any thread, approximate] */
    size_t getFreeCapacity() const noexcept;

    /** Bytes of entry storage held now. */
    size_t getStorageBytes() const noexcept;

protected:
    /** As the public constructor, but dropping the oldest hour beyond maximumEntriesToKeep entries
        instead of seven days, so that the limit can be exercised without a week of storage. */
    LoudnessHistoryData (const std::atomic<float>* gainFactor,
                         const std::atomic<int>* timeCaptionMode,
                         const std::atomic<bool>* measureTruePeak,
                         size_t maximumEntriesToKeep);

private:
    struct GrowthTimer : juce::Timer
    {
        explicit GrowthTimer (LoudnessHistoryData& o) : owner (o) {}
        void timerCallback() override { owner.growStorage(); }
        LoudnessHistoryData& owner;
    };

    using SortItem = LoudnessHistoryDataSortOrder::Item;

    /** A consistent view of the history: entries [start, end); offset = entries of the current
        measurement that lie before start (dropped by the seven-day limit). */
    struct Range
    {
        juce::uint64 start;
        juce::uint64 end;
        juce::uint64 offset;
        juce::uint64 size() const noexcept { return end - start; }
    };

    static constexpr size_t numChunkSlots = 512;
    /** Entries whose keys the sort reads per hold of the storage lock. */
    static constexpr size_t sortKeyBatch = 4096;
    /** Entries recently listed by the sort whose peak-derived keys are checked again. */
    static constexpr size_t recentlyListedCount = 16;

    Range currentRange() const noexcept;
    Entry* entryAt (juce::uint64 position) const noexcept;
    Entry* chunkFor (juce::uint64 position, bool allocateIfMissing) noexcept;
    bool installChunk (juce::uint64 chunkIndex, Entry* storage) noexcept;
    bool copyEntry (juce::uint64 position, Entry& out) const;
    Entry entryAtTime (float t) const;
    float latestValue (float Entry::*field, float noValue) const;
    float gainInDecibels() const noexcept;
    int captionMode() const noexcept;
    double sortKey (const Entry& entry, int column, int captionMode) const noexcept;
    void bringSortUpToDate();
    void listNewEntries (int column, int captionMode);
    void rekeyRecentEntries (int column, int captionMode);

    const std::atomic<float>* gainFactor;
    const std::atomic<int>* timeCaptionMode;
    const std::atomic<bool>* measureTruePeak;
    std::atomic<const PositionInfo*> positionInfo { nullptr };
    const size_t entryLimit;

    std::atomic<float> measurementDuration { 0.0f };
    std::atomic<bool> paused { false };
    std::atomic<juce::uint8> psrMeasurementMethod { 2 };
    std::atomic<float> minimumPsr { noPsr };

    // Absolute positions: entries [startPosition, endPosition) are the history; resetPosition is
    // where the current measurement began (it differs from startPosition after the seven-day drop).
    // A reset stores resetPosition before startPosition; both only grow.
    std::atomic<juce::uint64> startPosition { 0 };
    std::atomic<juce::uint64> endPosition { 0 };
    std::atomic<juce::uint64> resetPosition { 0 };
    juce::uint64 peakUpdatePosition = 0; // producer only
    std::atomic<juce::uint64> peakUpdateCount { 0 }; // peaks written so far; tells the sort to look again

    // Chunk c lives in slot c % numChunkSlots. Every chunk below firstLiveChunk has been freed and
    // no chunk at or beyond firstLiveChunk + numChunkSlots is ever installed, so a non-null slot
    // always holds the one chunk of that window that maps to it.
    std::unique_ptr<std::array<std::atomic<Entry*>, numChunkSlots>> chunks;
    std::atomic<juce::uint64> firstLiveChunk { 0 };

    juce::CriticalSection lock;       // the storage lock: readers' copies, setPeaks, freeing chunks
    juce::CriticalSection growthLock; // one growth step at a time

    // Sort state, guarded by sortLock. The order lists exactly the positions
    // [sortedBase, sortedBase + sortOrder.size()).
    juce::CriticalSection sortLock;
    LoudnessHistoryDataSortOrder sortOrder;
    juce::uint64 sortedBase = 0;
    int lastTimeCaptionMode = 0;
    std::array<SortItem, recentlyListedCount> recentlyListed {};
    juce::uint64 rekeyedAtPeakUpdate = ~juce::uint64 { 0 };
    juce::uint64 rekeyedListedEnd = ~juce::uint64 { 0 };
    std::atomic<int> sortColumn { toColumnId (MeasurementId::time) };
    std::atomic<bool> sortForward { false };

    Entry emptyEntry;
    GrowthTimer growthTimer { *this };

    JUCE_DECLARE_NON_COPYABLE (LoudnessHistoryData)
};
