#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The history's sort order: (key, position) items kept in ascending order of key, equal keys in
    ascending position (time order), with access by rank.

    The items live in sorted runs of at most maximumRunSize items. An insertion or removal moves
    items within one run only, and finding a rank is a binary search over the runs' cumulative
    counts, so a seven-day history (six million items, about 3000 runs) takes a new item in a few
    microseconds instead of moving tens of megabytes. The cumulative counts are brought up to
    date lazily, from the first run that changed, when a rank is asked for.

    Not thread-safe: the history guards it with its sort lock.
*/
class LoudnessHistoryDataSortOrder
{
public:
    struct Item
    {
        double key;
        juce::uint64 position;
    };

    /** Runs are split in two when they grow beyond this. */
    static constexpr size_t maximumRunSize = 4096;

    size_t size() const noexcept { return numItems; }
    bool isEmpty() const noexcept { return numItems == 0; }
    void clear() noexcept;

    /** Replaces the content with these items, in any order. O(n log n). */
    void assign (std::vector<Item> items);

    /** Inserts an item; its position must not be listed yet. */
    void insert (const Item& item);

    /** Removes the item of this key and position; false when it is not listed with that key. */
    bool erase (const Item& item);

    /** Removes every item whose position is below `position`. O(n). */
    void removePositionsBelow (juce::uint64 position);

    /** Every listed position, in ascending order of the items. */
    std::vector<juce::uint64> positionsInOrder() const;

    /** The item at rank 0 ... size() - 1 in ascending order. */
    const Item& at (size_t rank);

    /** Bytes held by the items' runs (capacity, not size). */
    size_t getStorageBytes() const noexcept;

private:
    static bool less (const Item& a, const Item& b) noexcept
    {
        return a.key < b.key || (a.key == b.key && a.position < b.position);
    }

    /** The run an item belongs in: the first whose last item is not less than it, else the last. */
    size_t runFor (const Item& item) const noexcept;
    void runsChangedFrom (size_t run) noexcept;
    void buildRuns (const std::vector<Item>& sorted);

    std::vector<std::vector<Item>> runs;
    /** runEnds[r] = items in runs 0 ... r; valid below firstStaleRun. */
    std::vector<size_t> runEnds;
    size_t firstStaleRun = 0;
    size_t numItems = 0;
};
