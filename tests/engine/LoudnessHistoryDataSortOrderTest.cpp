#include "engine/LoudnessHistoryDataSortOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{
using Item = LoudnessHistoryDataSortOrder::Item;

bool less (const Item& a, const Item& b)
{
    return a.key < b.key || (a.key == b.key && a.position < b.position);
}

/** The order as the plain sorted array it replaces would hold it. */
struct Reference
{
    std::vector<Item> items;

    void insert (const Item& item) { items.insert (std::upper_bound (items.begin(), items.end(), item, less), item); }

    bool erase (const Item& item)
    {
        const auto found = std::find_if (items.begin(), items.end(),
                                         [&item] (const Item& i) { return i.position == item.position && i.key == item.key; });

        if (found == items.end())
            return false;

        items.erase (found);
        return true;
    }
};

/** Number of ranks at which the two orders differ (0 when they agree, also in size). */
size_t differences (LoudnessHistoryDataSortOrder& order, const Reference& reference)
{
    if (order.size() != reference.items.size())
        return std::max (order.size(), reference.items.size());

    size_t wrong = 0;

    for (size_t rank = 0; rank < order.size(); ++rank)
    {
        const auto& item = order.at (rank);
        wrong += (item.position == reference.items[rank].position && item.key == reference.items[rank].key) ? 0 : 1;
    }

    return wrong;
}
} // namespace

TEST (LoudnessHistoryDataSortOrder, AgreesWithASortedArrayThroughInsertionsRemovalsAndDrops)
{
    std::mt19937 random (12);
    std::uniform_int_distribution<int> keys (-60, 0); // few keys: long stretches of equal ones

    LoudnessHistoryDataSortOrder order;
    Reference reference;
    juce::uint64 nextPosition = 0;

    const auto randomKey = [&] { return static_cast<double> (keys (random)) * 0.5; };

    // Enough items for many runs, so insertions split runs and equal keys span several of them.
    std::vector<Item> initial;

    for (int i = 0; i < 12000; ++i)
        initial.push_back ({ randomKey(), nextPosition++ });

    order.assign (initial);
    reference.items = initial;
    std::sort (reference.items.begin(), reference.items.end(), less);
    ASSERT_EQ (differences (order, reference), 0u);

    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE (round);

        // New steps; the newest of equal keys goes last. Two in three have a growing key (as
        // time does), so the last run fills up and splits.
        for (int i = 0; i < 3000; ++i)
        {
            const auto position = nextPosition++;
            const Item item { i % 3 == 0 ? randomKey() : 100.0 + static_cast<double> (position), position };
            order.insert (item);
            reference.insert (item);
        }

        // Late keys: some recent steps move, as their peaks arrive.
        for (int i = 0; i < 300; ++i)
        {
            const auto position = nextPosition - 1 - static_cast<juce::uint64> (random() % 1000);
            const auto it = std::find_if (reference.items.begin(), reference.items.end(),
                                          [position] (const Item& item) { return item.position == position; });

            if (it == reference.items.end())
                continue;

            const Item old = *it;
            const Item moved { randomKey(), position };
            ASSERT_TRUE (order.erase (old));
            ASSERT_TRUE (reference.erase (old));
            order.insert (moved);
            reference.insert (moved);
        }

        // An item that is not listed, or listed with another key, is not removed.
        EXPECT_FALSE (order.erase ({ 1000.0, 0 }));
        EXPECT_FALSE (order.erase ({ reference.items.front().key + 0.25, reference.items.front().position }));

        ASSERT_EQ (differences (order, reference), 0u);

        // The oldest steps are dropped.
        const auto dropBelow = nextPosition - 13000;
        order.removePositionsBelow (dropBelow);
        reference.items.erase (std::remove_if (reference.items.begin(), reference.items.end(),
                                               [dropBelow] (const Item& item) { return item.position < dropBelow; }),
                               reference.items.end());
        ASSERT_EQ (differences (order, reference), 0u);
    }

    // Emptied item by item, and used again.
    while (! reference.items.empty())
    {
        const auto item = reference.items[random() % reference.items.size()];
        ASSERT_TRUE (order.erase (item));
        reference.erase (item);
    }

    EXPECT_TRUE (order.isEmpty());
    EXPECT_FALSE (order.erase ({ 0.0, 1 }));
    order.insert ({ 3.0, 7 });
    order.insert ({ 3.0, 5 });
    order.insert ({ -1.0, 9 });
    EXPECT_EQ (order.at (0).position, 9u);
    EXPECT_EQ (order.at (1).position, 5u);
    EXPECT_EQ (order.at (2).position, 7u);

    order.clear();
    EXPECT_EQ (order.size(), 0u);
    order.removePositionsBelow (100);
    EXPECT_TRUE (order.isEmpty());
}
