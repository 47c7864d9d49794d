#include "engine/LoudnessHistoryData.h"
#include "engine/TextFormatting.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float noPeak = -400.0f;
constexpr float noValueBelow = -299.0f;     // loudness and peak fields at or below this show no number
constexpr float noPlrBelow = -140.0f;
constexpr juce::uint64 peakRangeBatch = 64; // entries per hold of the storage lock

/** The 100 ms step a time falls in, counted from the start of the measurement: the step ending at
    (p + 1) x 0.1 s holds the times from there to (p + 2) x 0.1 s. Computed in float, as the
    graphs pass their times. */
juce::int64 stepAt (float t) noexcept
{
    // A time that is no number gives no step (-1) rather than an undefined conversion.
    if (std::isnan (t))
        return -1;

    const float steps = juce::jlimit (-1.0e15f, 1.0e15f, t * 10.0f);
    return static_cast<juce::int64> (steps) - 1;
}

juce::int32 truncatedInt (double value) noexcept
{
    if (! std::isfinite (value))
        return 0;

    return static_cast<juce::int32> (juce::jlimit (-2147483648.0, 2147483647.0, std::trunc (value)));
}
} // namespace

//==============================================================================
LoudnessHistoryData::HostPosition LoudnessHistoryData::hostPositionFrom (const PositionInfo& info) noexcept
{
    if (info.timeSigNumerator == 0 || info.timeSigDenominator == 0)
        return { -1.0, 1, 1, 0 };

    const double numerator = info.timeSigNumerator;
    const double quartersPerBar = numerator * 4.0 / static_cast<double> (info.timeSigDenominator);
    const double ppq = info.ppqPosition;

    // trunc and fmod keep the sign, so positions before the host's zero read bar 1 and beats or
    // ticks of 0 and below.
    const double beatInBar = std::fmod (ppq, quartersPerBar) / quartersPerBar * numerator;

    HostPosition position;
    position.timeInSeconds = info.timeInSeconds;
    position.bar = truncatedInt (ppq / quartersPerBar) + 1;
    position.beat = truncatedInt (beatInBar) + 1;
    position.tick = truncatedInt (std::fmod (beatInBar, 1.0) * 960.0 + 0.5);
    return position;
}

//==============================================================================
LoudnessHistoryData::Entry LoudnessHistoryData::getEntry (size_t index) const
{
    const juce::ScopedLock sl (lock);
    const auto range = currentRange();
    return index < range.size() ? *entryAt (range.start + index) : emptyEntry;
}

float LoudnessHistoryData::gainInDecibels() const noexcept
{
    return gainFactor != nullptr ? juce::Decibels::gainToDecibels (gainFactor->load(), -100.0f) : 0.0f;
}

LoudnessHistoryData::Entry LoudnessHistoryData::entryAtTime (float t) const
{
    if (! (t >= 0.1f))
        return emptyEntry;

    const juce::ScopedLock sl (lock);
    const auto range = currentRange();

    if (range.size() == 0)
        return emptyEntry;

    // Steps dropped by the seven-day limit still count, so a time keeps meaning the same moment.
    const auto index = juce::jlimit<juce::int64> (0, static_cast<juce::int64> (range.size()) - 1,
                                                  stepAt (t) - static_cast<juce::int64> (range.offset));
    return *entryAt (range.start + static_cast<juce::uint64> (index));
}

float LoudnessHistoryData::getMomentaryLoudnessAt (float t) const
{
    return entryAtTime (t).momentaryLoudness + gainInDecibels();
}

float LoudnessHistoryData::getShortTermLoudnessAt (float t) const
{
    return entryAtTime (t).shortTermLoudness + gainInDecibels();
}

float LoudnessHistoryData::getIntegratedLoudnessAt (float t) const
{
    return entryAtTime (t).integratedLoudness + gainInDecibels();
}

float LoudnessHistoryData::getLoudnessRangeAt (float t) const
{
    const auto entry = entryAtTime (t);

    // Only the empty entry has no measurement time.
    if (entry.measurementTime == 0.0)
        return noLoudnessRange;

    return entry.loudnessRangeEnd - entry.loudnessRangeStart;
}

float LoudnessHistoryData::getPsrAt (float t) const
{
    return entryAtTime (t).psr;
}

LoudnessHistoryData::HostPosition LoudnessHistoryData::getHostPositionAt (float t) const
{
    return entryAtTime (t).hostPosition;
}

float LoudnessHistoryData::getMaximumTruePeakBetween (float from, float to) const
{
    const float gain = gainInDecibels();

    if (! (to >= 0.1f))
        return noPeak + gain;

    Range range;
    {
        const juce::ScopedLock sl (lock);
        range = currentRange();
    }

    if (range.size() == 0)
        return noPeak + gain;

    const auto last = static_cast<juce::int64> (range.size()) - 1;
    const auto offset = static_cast<juce::int64> (range.offset);
    const auto first = range.start + static_cast<juce::uint64> (juce::jlimit<juce::int64> (0, last, stepAt (from) - offset));
    const auto lastPosition = range.start + static_cast<juce::uint64> (juce::jlimit<juce::int64> (0, last, stepAt (to) - offset));

    if (lastPosition <= first)
    {
        Entry entry;
        return copyEntry (lastPosition, entry) ? entry.truePeak + gain : noPeak + gain;
    }

    // A long range is read a few entries per lock, so the producer's peak update never waits long.
    float highest = neverWritten;

    for (auto batchStart = first; batchStart <= lastPosition; batchStart += peakRangeBatch)
    {
        const auto batchEnd = std::min (lastPosition + 1, batchStart + peakRangeBatch);
        const juce::ScopedLock sl (lock);
        const auto now = currentRange();

        for (auto position = std::max (batchStart, now.start); position < std::min (batchEnd, now.end); ++position)
            highest = std::max (highest, entryAt (position)->truePeak);
    }

    return highest + gain;
}

//==============================================================================
int LoudnessHistoryData::captionMode() const noexcept
{
    return timeCaptionMode != nullptr ? timeCaptionMode->load() : 0;
}

double LoudnessHistoryData::sortKey (const Entry& entry, int column, int mode) const noexcept
{
    double key = 0.0;

    switch (static_cast<MeasurementId> (column))
    {
        case MeasurementId::time:
            key = (mode == 2 || mode == 3) ? entry.hostPosition.timeInSeconds : entry.measurementTime;
            break;
        case MeasurementId::integratedLoudness: key = entry.integratedLoudness; break;
        case MeasurementId::loudnessRange:
            key = static_cast<double> (entry.loudnessRangeEnd) - entry.loudnessRangeStart;
            break;
        case MeasurementId::shortTermLoudness: key = entry.shortTermLoudness; break;
        case MeasurementId::momentaryLoudness: key = entry.momentaryLoudness; break;
        case MeasurementId::peak100ms: key = entry.samplePeak; break;
        case MeasurementId::truePeak100ms: key = entry.truePeak; break;
        case MeasurementId::truePeak: key = entry.maximumTruePeak; break;
        case MeasurementId::psr: key = entry.psr; break;
        case MeasurementId::plr: key = static_cast<double> (entry.maximumTruePeak) - entry.integratedLoudness; break;
        default: break;
    }

    // A NaN would break the strict ordering the sort relies on.
    return std::isnan (key) ? std::numeric_limits<double>::lowest() : key;
}

void LoudnessHistoryData::listNewEntries (int column, int mode)
{
    // From scratch every key is collected first and sorted once; later steps are inserted one by
    // one, which moves only the items of one run of the order.
    const bool fromScratch = sortOrder.isEmpty();
    std::vector<SortItem> fresh;

    if (fromScratch)
        fresh.reserve (static_cast<size_t> (currentRange().size()));

    for (;;)
    {
        const auto range = currentRange();

        if (range.start != sortedBase)
        {
            // A position always names the same entry, so whatever lies at or beyond the new start
            // (after the seven-day drop) stays listed; after a reset nothing does.
            if (range.start > sortedBase && range.start < sortedBase + sortOrder.size())
                sortOrder.removePositionsBelow (range.start);
            else
                sortOrder.clear();

            fresh.erase (std::remove_if (fresh.begin(), fresh.end(),
                                         [&range] (const SortItem& item) { return item.position < range.start; }),
                         fresh.end());
            sortedBase = range.start;
        }

        const auto listedEnd = sortedBase + sortOrder.size() + fresh.size();

        if (listedEnd >= range.end)
            break;

        const auto batchEnd = std::min (range.end, listedEnd + sortKeyBatch);
        std::array<SortItem, sortKeyBatch> batch;
        size_t batchSize = 0;

        {
            const juce::ScopedLock sl (lock);

            // A reset or the seven-day drop moved the start: the next pass deals with it.
            if (startPosition.load (std::memory_order_acquire) > sortedBase)
                continue;

            for (auto position = listedEnd; position < batchEnd; ++position)
            {
                const SortItem item { sortKey (*entryAt (position), column, mode), position };
                batch[batchSize++] = item;
                recentlyListed[position % recentlyListedCount] = item;
            }
        }

        if (fromScratch)
            fresh.insert (fresh.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t> (batchSize));
        else
            for (size_t i = 0; i < batchSize; ++i)
                sortOrder.insert (batch[i]);
    }

    if (! fresh.empty())
        sortOrder.assign (std::move (fresh));
}

void LoudnessHistoryData::rekeyRecentEntries (int column, int mode)
{
    // Peaks and PSR reach an entry a moment after it was appended; an entry listed in between
    // carries an old key and is moved once its peaks are there.
    if (column < toColumnId (MeasurementId::peak100ms) || column > toColumnId (MeasurementId::plr))
        return;

    const auto listedEnd = sortedBase + sortOrder.size();
    const auto first = std::max (sortedBase, listedEnd > recentlyListedCount ? listedEnd - recentlyListedCount : 0);

    if (first >= listedEnd)
        return;

    // Nothing to look at when no peaks arrived and no step was listed since the last look.
    const auto peakUpdates = peakUpdateCount.load (std::memory_order_acquire);

    if (peakUpdates == rekeyedAtPeakUpdate && listedEnd == rekeyedListedEnd)
        return;

    rekeyedAtPeakUpdate = peakUpdates;
    rekeyedListedEnd = listedEnd;

    std::array<double, recentlyListedCount> keys {};
    {
        const juce::ScopedLock sl (lock);

        if (startPosition.load (std::memory_order_acquire) > sortedBase)
            return; // stale list; the next call rebuilds it

        for (auto position = first; position < listedEnd; ++position)
            keys[static_cast<size_t> (position - first)] = sortKey (*entryAt (position), column, mode);
    }

    for (auto position = first; position < listedEnd; ++position)
    {
        auto& recent = recentlyListed[position % recentlyListedCount];
        const auto key = keys[static_cast<size_t> (position - first)];

        if (recent.position != position || recent.key == key)
            continue;

        if (sortOrder.erase (recent))
            sortOrder.insert ({ key, position });

        recent.key = key;
    }
}

void LoudnessHistoryData::bringSortUpToDate()
{
    const int column = sortColumn.load();
    const int mode = captionMode();

    // The time key follows the caption mode.
    if (mode != lastTimeCaptionMode)
    {
        lastTimeCaptionMode = mode;
        sortOrder.clear();
    }

    listNewEntries (column, mode);
    rekeyRecentEntries (column, mode);
}

LoudnessHistoryData::Entry LoudnessHistoryData::getSortedEntry (size_t row)
{
    juce::uint64 position = 0;
    {
        const juce::ScopedLock sl (sortLock);
        bringSortUpToDate();

        const auto size = sortOrder.size();

        if (row >= size)
            return emptyEntry;

        position = sortOrder.at (sortForward.load() ? row : size - 1 - row).position;
    }

    Entry entry;
    return copyEntry (position, entry) ? entry : emptyEntry;
}

std::vector<juce::uint64> LoudnessHistoryData::takeSortedRows()
{
    const juce::ScopedLock sl (sortLock);
    bringSortUpToDate();

    auto positions = sortOrder.positionsInOrder();

    if (! sortForward.load())
        std::reverse (positions.begin(), positions.end());

    return positions;
}

void LoudnessHistoryData::setSortOrder (int columnId, bool forward)
{
    const juce::ScopedLock sl (sortLock);

    if (columnId != sortColumn.load())
    {
        sortColumn.store (columnId);
        sortOrder.clear();
        bringSortUpToDate();
    }

    sortForward.store (forward);
}

//==============================================================================
juce::String LoudnessHistoryData::valueToText (const Entry& entry, int measurementId, bool infinitySign,
                                               float gainFactor)
{
    const float gain = juce::Decibels::gainToDecibels (gainFactor, -100.0f);

    const auto level = [&] (float value)
    {
        if (value < noValueBelow)
            return infinitySign ? juce::String ("-") + juce::String::charToString (static_cast<juce::juce_wchar> (0x221e))
                                : juce::String ("-inf");

        return TextFormatting::formatDecimalTrimmed (value + gain, 2);
    };

    switch (static_cast<MeasurementId> (measurementId))
    {
        case MeasurementId::time: return TextFormatting::formatDecimalTrimmed (entry.hostPosition.timeInSeconds, 1);
        case MeasurementId::integratedLoudness: return level (entry.integratedLoudness);
        case MeasurementId::loudnessRange:
            return TextFormatting::formatDecimalTrimmed (entry.loudnessRangeEnd - entry.loudnessRangeStart, 1);
        case MeasurementId::shortTermLoudness: return level (entry.shortTermLoudness);
        case MeasurementId::momentaryLoudness: return level (entry.momentaryLoudness);
        case MeasurementId::peak100ms: return level (entry.samplePeak);
        case MeasurementId::truePeak100ms: return level (entry.truePeak);
        case MeasurementId::truePeak: return level (entry.maximumTruePeak);
        case MeasurementId::psr:
            return entry.shortTermLoudness < noValueBelow ? juce::String ("-") : TextFormatting::formatDecimalTrimmed (entry.psr, 2);
        case MeasurementId::plr:
            if (entry.maximumTruePeak < noPlrBelow || entry.integratedLoudness < noPlrBelow)
                return "-";
            return TextFormatting::formatDecimalTrimmed (entry.maximumTruePeak - entry.integratedLoudness, 2);
        default: return {};
    }
}

juce::String LoudnessHistoryData::timeToText (double seconds, bool withDecimals)
{
    const int wholeSeconds = truncatedInt (seconds);

    if (wholeSeconds == 0)
        return "0s";

    const int hours = wholeSeconds / 3600;
    double rest = seconds - hours * 3600.0;
    const int minutes = truncatedInt (rest) / 60;
    rest -= minutes * 60.0;

    juce::String text;

    const auto addPart = [&text] (const juce::String& part)
    {
        if (text.isNotEmpty())
            text << " ";

        text << part;
    };

    if (hours != 0)
        addPart (juce::String (hours) + "h");

    if (minutes != 0)
        addPart (juce::String (minutes) + "m");

    if (truncatedInt (rest) != 0)
        addPart ((withDecimals ? TextFormatting::formatDecimal (rest, 1) : juce::String (truncatedInt (rest))) + "s");

    return text;
}
