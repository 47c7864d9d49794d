#include "engine/LoudnessHistoryData.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using Entry = LoudnessHistoryData::Entry;

constexpr size_t hour = LoudnessHistoryData::entriesPerChunk;
constexpr size_t chunkBytes = hour * sizeof (Entry);

/** A history that drops its oldest hour beyond `limit` entries instead of seven days. */
struct LimitedHistory : LoudnessHistoryData
{
    explicit LimitedHistory (size_t limit) : LoudnessHistoryData (nullptr, nullptr, nullptr, limit) {}
};

/** Step `serial` carries its serial number as momentary loudness (exact in float below 2^24). */
void addSerials (LoudnessHistoryData& history, size_t first, size_t count)
{
    for (size_t serial = first; serial < first + count; ++serial)
        history.addEntry (static_cast<float> (serial), -20.0f, -23.0f, -30.0f, -20.0f);
}

TEST (LoudnessHistoryStorage, AppendingWithinTheReserveDoesNotAllocate)
{
    std::atomic<bool> truePeak { true };
    LoudnessHistoryData history (nullptr, nullptr, &truePeak);
    LoudnessHistoryData::PositionInfo info { 1.0, 2.0, 3, 4 };
    history.setPositionInfo (&info);

    EXPECT_EQ (history.getFreeCapacity(), hour);
    EXPECT_EQ (history.getStorageBytes(), chunkBytes);

    {
        ScopedAllocationCounter allocations;

        for (int i = 0; i < 17999; ++i)
        {
            history.addEntry (-20.0f, -20.0f, -23.0f, -30.0f, -20.0f);
            history.setPeaks (-1.0f, -1.0f, -1.0f, -3.0f, -3.0f);
        }

        EXPECT_EQ (allocations.count(), 0u);
    }

    // Half an hour is still ahead: the growth step leaves the storage alone.
    EXPECT_EQ (history.getFreeCapacity(), 18001u);
    history.growStorage();
    EXPECT_EQ (history.getStorageBytes(), chunkBytes);

    history.addEntry (-20.0f, -20.0f, -23.0f, -30.0f, -20.0f);
    history.addEntry (-20.0f, -20.0f, -23.0f, -30.0f, -20.0f);
    EXPECT_EQ (history.getFreeCapacity(), 17999u);

    history.growStorage();
    EXPECT_EQ (history.getFreeCapacity(), 17999u + hour);
    EXPECT_EQ (history.getStorageBytes(), 2 * chunkBytes);

    {
        ScopedAllocationCounter allocations;

        for (int i = 0; i < 35000; ++i)
        {
            history.addEntry (-20.0f, -20.0f, -23.0f, -30.0f, -20.0f);
            history.setPeaks (-1.0f, -1.0f, -1.0f, -3.0f, -3.0f);
        }

        history.reset();
        history.resetPeakUpdatePosition();
        history.addEntry (-20.0f, -20.0f, -23.0f, -30.0f, -20.0f);
        EXPECT_EQ (allocations.count(), 0u);
    }
}

TEST (LoudnessHistoryStorage, AppendingBeyondTheReserveWithoutGrowthKeepsEveryStep)
{
    LoudnessHistoryData history (nullptr, nullptr, nullptr);
    constexpr size_t count = 100000; // almost three hours, with no growth step in between
    addSerials (history, 0, count);

    ASSERT_EQ (history.getNumEntries(), count);
    size_t wrong = 0;

    for (size_t i = 0; i < count; ++i)
    {
        const auto entry = history.getEntry (i);

        if (entry.momentaryLoudness != static_cast<float> (i)
            || std::abs (entry.measurementTime - static_cast<double> (i + 1) * 0.1) > 1.0e-9)
            ++wrong;
    }

    EXPECT_EQ (wrong, 0u);
    EXPECT_EQ (history.getStorageBytes(), 3 * chunkBytes);

    // After a reset the next growth step frees the hours behind the new start (chunks 0 and 1)
    // and adds one ahead, as only 8000 entries are left in chunk 2.
    history.reset();
    history.growStorage();
    EXPECT_EQ (history.getStorageBytes(), 2 * chunkBytes);
    EXPECT_EQ (history.getFreeCapacity(), 4 * hour - count);

    addSerials (history, 0, 1);
    ASSERT_EQ (history.getNumEntries(), 1u);
    EXPECT_DOUBLE_EQ (history.getEntry (0).measurementTime, 0.1);
}

TEST (LoudnessHistoryStorage, BeyondTheLimitTheOldestHourGoesAndTimesCountOn)
{
    constexpr size_t limit = 2 * hour;
    LimitedHistory history (limit);

    addSerials (history, 0, limit);
    history.growStorage();
    ASSERT_EQ (history.getNumEntries(), limit); // at the limit nothing is dropped

    addSerials (history, limit, 1);
    history.growStorage();

    ASSERT_EQ (history.getNumEntries(), hour + 1);
    const auto oldest = history.getEntry (0);
    EXPECT_EQ (oldest.momentaryLoudness, static_cast<float> (hour));
    EXPECT_DOUBLE_EQ (oldest.measurementTime, static_cast<double> (hour + 1) * 0.1);
    EXPECT_EQ (history.getStorageBytes(), 2 * chunkBytes); // hour 0 freed, 1 and 2 held

    // The next step keeps counting from the start of the measurement.
    addSerials (history, limit + 1, 1);
    EXPECT_DOUBLE_EQ (history.getLatestEntry().measurementTime, static_cast<double> (limit + 2) * 0.1);

    // A time still names the same step; times before the oldest kept step read that step.
    struct Case
    {
        float t;
        float serial;
    };

    for (const auto c : { Case { 3600.1f, 36000.0f }, Case { 5000.05f, 49999.0f }, Case { 7200.1f, 72000.0f },
                          Case { 7200.2f, 72001.0f }, Case { 1.0e6f, 72001.0f }, Case { 10.0f, 36000.0f } })
    {
        SCOPED_TRACE (c.t);
        EXPECT_EQ (history.getMomentaryLoudnessAt (c.t), c.serial);
    }

    // Sorting sees only the kept steps.
    history.setSortOrder (1, true);
    EXPECT_EQ (history.getSortedEntry (0).momentaryLoudness, 36000.0f);
    EXPECT_EQ (history.getSortedEntry (hour + 1).momentaryLoudness, 72001.0f);
    EXPECT_EQ (history.getSortedEntry (hour + 2).measurementTime, 0.0);

    // Below the limit again: no further drop.
    history.growStorage();
    EXPECT_EQ (history.getNumEntries(), hour + 2);

    history.reset();
    addSerials (history, 0, 2);
    EXPECT_DOUBLE_EQ (history.getEntry (0).measurementTime, 0.1);
    EXPECT_EQ (history.getMomentaryLoudnessAt (0.2f), 1.0f);
}

//==============================================================================
// Every field of a step follows from its serial number, so a torn or misplaced read shows.
constexpr int resetEvery = 100000;

float shortTermOf (int serial) { return -10.0f - static_cast<float> (((serial % 1000) * 7919) % 1000) * 0.01f; }
float samplePeakOf (int serial) { return -1.0f - static_cast<float> (serial % 13); }
float truePeakOf (int serial) { return -0.5f - static_cast<float> (serial % 11); }
float decayingPeakOf (int serial) { return shortTermOf (serial) + static_cast<float> (serial % 7); }

struct StepCheck
{
    bool empty = true;
    int serial = -1;
    bool consistent = true;
};

StepCheck check (const Entry& e)
{
    StepCheck result;

    if (e.measurementTime == 0.0)
    {
        result.consistent = e.momentaryLoudness == LoudnessHistoryData::neverWritten && e.psr == LoudnessHistoryData::noPsr;
        return result;
    }

    result.empty = false;
    const int s = static_cast<int> (e.momentaryLoudness);
    result.serial = s;

    const bool fields = e.momentaryLoudness == static_cast<float> (s) && s >= 0
                        && e.shortTermLoudness == shortTermOf (s) && e.integratedLoudness == static_cast<float> (s) + 0.5f
                        && e.loudnessRangeStart == -30.0f && e.loudnessRangeEnd == -30.0f + static_cast<float> (s % 17)
                        && std::abs (e.measurementTime - (s % resetEvery + 1) * 0.1) < 1.0e-6
                        && e.hostPosition.timeInSeconds == e.measurementTime;

    const bool waiting = e.samplePeak == LoudnessHistoryData::neverWritten && e.truePeak == LoudnessHistoryData::neverWritten
                         && e.maximumTruePeak == LoudnessHistoryData::neverWritten && e.psr == LoudnessHistoryData::noPsr;
    const bool measured = e.samplePeak == samplePeakOf (s) && e.truePeak == truePeakOf (s) && e.maximumTruePeak == 0.0f
                          && e.psr == std::max (decayingPeakOf (s) - shortTermOf (s), 0.0f);

    result.consistent = fields && (waiting || measured);
    return result;
}

struct Failures
{
    int count = 0;
    juce::String first;

    void note (bool ok, const juce::String& what)
    {
        if (ok)
            return;

        if (count++ == 0)
            first = what;
    }
};

TEST (LoudnessHistoryConcurrency, ReadersSortsAndGrowthBesideAFastProducer)
{
    // A small limit, so that the oldest hour is dropped while readers are busy.
    LimitedHistory history (2 * hour);
    constexpr int total = 400000;
    std::atomic<bool> producerDone { false };

    std::thread producer ([&]
    {
        for (int s = 0; s < total; ++s)
        {
            if (s > 0 && s % resetEvery == 0)
                history.reset();

            history.addEntry (static_cast<float> (s), shortTermOf (s), static_cast<float> (s) + 0.5f, -30.0f,
                              -30.0f + static_cast<float> (s % 17));
            history.setPeaks (truePeakOf (s), 0.0f, samplePeakOf (s), decayingPeakOf (s), -400.0f);

            if (s % 256 == 0)
                std::this_thread::yield();
        }

        producerDone = true;
    });

    Failures failures;
    int iterations = 0;
    const int columns[] = { 1, 4, 9, 6 };

    const auto oldestSerial = [&history] { return check (history.getEntry (0)).serial; };

    while (! producerDone.load())
    {
        ++iterations;

        // A stretch of the newest steps in time order. While the oldest step stays the same,
        // nothing was reset or dropped and the serials follow each other without a gap.
        {
            const auto before = oldestSerial();
            const auto n = history.getNumEntries();
            std::vector<StepCheck> steps;

            for (size_t i = n > 200 ? n - 200 : 0; i < n + 2; ++i)
                steps.push_back (check (history.getEntry (i)));

            const bool unchanged = before == oldestSerial();

            for (size_t i = 0; i < steps.size(); ++i)
            {
                failures.note (steps[i].consistent, "entry by index");

                if (unchanged && i > 0 && ! steps[i].empty && ! steps[i - 1].empty)
                    failures.note (steps[i].serial == steps[i - 1].serial + 1, "time order");
            }
        }

        failures.note (check (history.getLatestEntry()).consistent, "latest entry");

        // Readers by time: whatever they find must be a whole step.
        {
            const float t = static_cast<float> (iterations % 9000) * 1.1f;
            const auto position = history.getHostPositionAt (t);
            failures.note (position.timeInSeconds == 0.0 || position.timeInSeconds > 0.05, "host position at t");
            history.getMaximumTruePeakBetween (t, t + 30.0f);
            history.getShortTermLoudnessAt (t);
            history.getLoudnessRangeAt (t);
        }

        // Sorted rows, switching column and direction now and then.
        {
            const int column = columns[(iterations / 40) % 4];
            const bool forward = (iterations / 20) % 2 == 0;
            history.setSortOrder (column, forward);

            const auto before = oldestSerial();
            std::vector<Entry> rows;

            for (size_t row = 0; row < 100; ++row)
                rows.push_back (history.getSortedEntry (row));

            const bool unchanged = before == oldestSerial();

            for (size_t row = 0; row < rows.size(); ++row)
            {
                const auto step = check (rows[row]);
                failures.note (step.consistent, "sorted entry");

                // Rows read one by one may shift as new steps are inserted in between, except
                // forward in time, where new steps only join the end.
                if (! unchanged || row == 0 || step.empty || check (rows[row - 1]).empty || column != 1 || ! forward)
                    continue;

                const bool ordered = rows[row - 1].measurementTime < rows[row].measurementTime;
                failures.note (ordered, "sort order");
            }
        }

        history.growStorage();
        history.getFreeCapacity();
        history.getStorageBytes();
    }

    producer.join();

    EXPECT_EQ (failures.count, 0) << "first: " << failures.first;
    EXPECT_GT (iterations, 0);

    // The last measurement ends with the last serial, every kept step in order.
    history.growStorage();
    const auto n = history.getNumEntries();
    ASSERT_GT (n, 0u);
    ASSERT_LE (n, static_cast<size_t> (resetEvery));

    const int firstSerial = total - static_cast<int> (n);
    int wrong = 0;

    for (size_t i = 0; i < n; ++i)
    {
        const auto step = check (history.getEntry (i));
        wrong += (step.consistent && step.serial == firstSerial + static_cast<int> (i)) ? 0 : 1;
    }

    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (history.getMomentaryLoudnessAt (static_cast<float> (firstSerial % resetEvery + 1) * 0.1f + 0.05f),
               static_cast<float> (firstSerial));

    history.setSortOrder (4, true);
    float previous = -1.0e9f;

    for (size_t row = 0; row < n; ++row)
    {
        const auto entry = history.getSortedEntry (row);
        wrong += entry.shortTermLoudness >= previous ? 0 : 1;
        previous = entry.shortTermLoudness;
    }

    EXPECT_EQ (wrong, 0);

    // Everything behind the last reset or drop is freed; at most the kept steps and the reserve remain.
    EXPECT_LE (history.getStorageBytes(), (n / hour + 3) * chunkBytes);
}
} // namespace
