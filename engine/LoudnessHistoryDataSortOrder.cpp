/*
 * Holds the items in a row of sorted, non-empty runs and answers rank queries from cumulative
 * counts kept beside them. Both insert and erase pick a run by its last item, change that run
 * alone and mark the counts from there on as stale; at() recounts the stale part before it
 * searches. Bulk changes go through buildRuns, which cuts a sorted list into half-full runs. The
 * vectors runs and runEnds must stay equally long, index for index, whatever is split or removed.
 */
#include "engine/LoudnessHistoryDataSortOrder.h"

#include <algorithm>

namespace
{
// Fresh runs are half full, so a run takes many insertions before it splits again.
constexpr size_t freshRunSize = LoudnessHistoryDataSortOrder::maximumRunSize / 2;
} // namespace

void LoudnessHistoryDataSortOrder::clear() noexcept
{
    runs.clear();
    runEnds.clear();
    firstStaleRun = 0;
    numItems = 0;
}

std::vector<juce::uint64> LoudnessHistoryDataSortOrder::positionsInOrder() const
{
    std::vector<juce::uint64> positions;
    positions.reserve (numItems);

    for (const auto& run : runs)
        for (const auto& item : run)
            positions.push_back (item.position);

    return positions;
}

void LoudnessHistoryDataSortOrder::buildRuns (const std::vector<Item>& sorted)
{
    clear();

    for (size_t first = 0; first < sorted.size(); first += freshRunSize)
    {
        const auto last = std::min (sorted.size(), first + freshRunSize);
        runs.emplace_back (sorted.begin() + static_cast<std::ptrdiff_t> (first), sorted.begin() + static_cast<std::ptrdiff_t> (last));
        // One slot beyond the maximum, because insert adds the item first and checks the size
        // afterwards; the run then never reallocates before it splits.
        runs.back().reserve (maximumRunSize + 1);
    }

    numItems = sorted.size();
    // The counts are only zeros here. clear() has set firstStaleRun to 0, so the next at() fills
    // them in.
    runEnds.resize (runs.size());
}

void LoudnessHistoryDataSortOrder::assign (std::vector<Item> items)
{
    std::sort (items.begin(), items.end(), less);
    buildRuns (items);
}

size_t LoudnessHistoryDataSortOrder::runFor (const Item& item) const noexcept
{
    if (runs.empty())
        return 0;

    const auto found = std::partition_point (runs.begin(), runs.end(),
                                             [&item] (const std::vector<Item>& run) { return less (run.back(), item); });

    // An item greater than all others belongs to no run by this test; it goes to the last one,
    // where insert appends it.
    return found == runs.end() ? runs.size() - 1 : static_cast<size_t> (found - runs.begin());
}

void LoudnessHistoryDataSortOrder::runsChangedFrom (size_t run) noexcept
{
    firstStaleRun = std::min (firstStaleRun, run);
}

void LoudnessHistoryDataSortOrder::insert (const Item& item)
{
    // Runs are never empty: runFor reads their last items.
    if (runs.empty())
    {
        runs.emplace_back();
        runs.back().reserve (maximumRunSize + 1);
        runs.back().push_back (item);
        runEnds.push_back (0);
        numItems = 1;
        runsChangedFrom (0);
        return;
    }

    const auto r = runFor (item);
    auto& run = runs[r];
    run.insert (std::upper_bound (run.begin(), run.end(), item, less), item);
    ++numItems;
    runsChangedFrom (r);

    if (run.size() <= maximumRunSize)
        return;

    // Split in two halves; only the vector of runs moves, not the items of other runs.
    std::vector<Item> upper (run.begin() + static_cast<std::ptrdiff_t> (freshRunSize), run.end());
    upper.reserve (maximumRunSize + 1);
    run.resize (freshRunSize);
    runs.insert (runs.begin() + static_cast<std::ptrdiff_t> (r + 1), std::move (upper));
    // The 0 is a placeholder that keeps the indices aligned. It is never read as a count, since
    // run r and everything after it are already stale.
    runEnds.insert (runEnds.begin() + static_cast<std::ptrdiff_t> (r + 1), 0);
}

bool LoudnessHistoryDataSortOrder::erase (const Item& item)
{
    if (runs.empty())
        return false;

    const auto r = runFor (item);
    auto& run = runs[r];
    const auto found = std::lower_bound (run.begin(), run.end(), item, less);

    // lower_bound finds the first item not less than the wanted one, which may be a different
    // item, so both fields are compared before anything is removed.
    if (found == run.end() || found->position != item.position || found->key != item.key)
        return false;

    run.erase (found);
    --numItems;
    runsChangedFrom (r);

    // An empty run has no last item for runFor to read, so it goes at once, together with its
    // count.
    if (run.empty())
    {
        runs.erase (runs.begin() + static_cast<std::ptrdiff_t> (r));
        runEnds.erase (runEnds.begin() + static_cast<std::ptrdiff_t> (r));
    }

    return true;
}

void LoudnessHistoryDataSortOrder::removePositionsBelow (juce::uint64 position)
{
    std::vector<Item> kept;
    kept.reserve (numItems);

    for (const auto& run : runs)
        for (const auto& item : run)
            if (item.position >= position)
                kept.push_back (item);

    buildRuns (kept);
}

const LoudnessHistoryDataSortOrder::Item& LoudnessHistoryDataSortOrder::at (size_t rank)
{
    jassert (rank < numItems);

    if (firstStaleRun < runs.size())
    {
        // Counting resumes from the last valid total, so runs before the first change are not
        // visited.
        size_t count = firstStaleRun > 0 ? runEnds[firstStaleRun - 1] : 0;

        for (auto r = firstStaleRun; r < runs.size(); ++r)
            runEnds[r] = (count += runs[r].size());
    }

    firstStaleRun = runs.size();

    // Finds the first run whose end lies beyond the rank. With ends 2048 and 4096, rank 2047 is
    // the last item of run 0, and rank 2048 gives run 1, item 2048 - 2048 = 0.
    const auto r = static_cast<size_t> (std::upper_bound (runEnds.begin(), runEnds.end(), rank) - runEnds.begin());
    return runs[r][rank - (r > 0 ? runEnds[r - 1] : 0)];
}

size_t LoudnessHistoryDataSortOrder::getStorageBytes() const noexcept
{
    size_t bytes = 0;

    for (const auto& run : runs)
        bytes += run.capacity() * sizeof (Item);

    return bytes;
}
