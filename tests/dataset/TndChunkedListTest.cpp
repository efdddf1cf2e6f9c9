/*
 * Checks a chunked list against a std::vector that receives the same inserts and erasures. The
 * list reports through a callback which chunk each item was put into, and the fixture keeps those
 * reports in a map that the position lookups and erasures rely on. Searches with PartitionPoint
 * are compared with std::lower_bound on the vector. The random engines have fixed seeds, so a
 * failing run can be repeated.
 */
#include "dataset/TndChunkedList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace
{

// Remembers the chunk each item was last put into, as an owner would.
struct Tracker {
    std::map<quint32, quint32>* chunks;
    // A later report overwrites the earlier one, which is how an item is followed from chunk to
    // chunk. Entries of erased items stay behind, so look up only items that are still in the
    // list.
    void operator()(quint32 item, quint32 chunk) const { (*chunks)[item] = chunk; }
};

// Small chunks, so that a few thousand items split and join them often.
using List = TndChunkedList<quint32, Tracker, 32>;

// The map is keyed by the item itself, so tests that use it or expectSame need distinct items. The
// tests with repeated values compare copies instead.
class ChunkedList : public testing::Test
{
protected:
    void expectSame(const List& list, const std::vector<quint32>& model)
    {
        // A failed ASSERT leaves only this helper, or only the lambda below; the calling test goes
        // on.
        ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
        std::vector<quint32> copied;
        list.Copy(0, list.Count(), std::back_inserter(copied));
        ASSERT_EQ(copied, model);
        list.ForEachWithChunk([&](quint32 item, quint32 chunk) {
            ASSERT_EQ(chunks.at(item), chunk) << "the owner was told where item " << item << " went";
        });
        for (size_t position = 0; position < model.size(); ++position) {
            ASSERT_EQ(list.At(static_cast<int>(position)), model[position]) << "position " << position;
            // Goes the other way round: from the recorded chunk and the item back to the position
            // in the whole list.
            ASSERT_EQ(list.PositionIn(chunks.at(model[position]), model[position]), static_cast<int>(position));
        }
    }

    std::map<quint32, quint32> chunks;
    // Declared after the map, so the map exists before the list can report to it and outlives the
    // list.
    List list { Tracker { &chunks } };
};

} // namespace

TEST_F(ChunkedList, BehavesAsAPlainListUnderRandomInsertsAndErasures)
{
    std::mt19937 random(7);
    std::vector<quint32> model;
    // Never reset between rounds, so no item is handed out twice and the map stays unambiguous.
    quint32 next = 0;
    // Growing and shrinking phases split chunks and join them again; the
    // middle phase starts from a list filled at once.
    for (int round = 0; round < 6; ++round) {
        if (round == 2) {
            model.clear();
            for (int i = 0; i < 2500; ++i)
                model.push_back(next++);
            list.Assign(model.data(), model.size());
        }
        // Even rounds insert 3000 items and odd rounds erase 3000. The size goes 3000, 0, then
        // 2500 filled at once plus 3000 is 5500, 2500, 5500, and ends at 2500.
        const bool growing = round % 2 == 0;
        for (int step = 0; step < 3000; ++step) {
            const int size = static_cast<int>(model.size());
            // An empty list must take the insert branch, because the erase branch would ask the
            // distribution for the range 0 to -1.
            if (growing || size == 0) {
                // Inserts cluster at the ends now and then, where chunks fill fastest.
                const int position
                    = step % 5 == 0 ? (step % 10 == 0 ? 0 : size) : std::uniform_int_distribution<int>(0, size)(random);
                // Step 10 inserts at the front, step 15 at the end and step 11 at a random
                // position, the end included.
                list.Insert(position, next);
                model.insert(model.begin() + position, next++);
            } else {
                const int position = std::uniform_int_distribution<int>(0, size - 1)(random);
                if (step % 2 == 0) {
                    EXPECT_EQ(list.EraseAt(position), model[static_cast<size_t>(position)]);
                } else {
                    // Erases by chunk and item instead of by position, which works only while the
                    // map knows the item's present chunk.
                    EXPECT_TRUE(list.Erase(chunks.at(model[static_cast<size_t>(position)]), model[position]));
                }
                model.erase(model.begin() + position);
            }
        }
        SCOPED_TRACE(round);
        expectSame(list, model);
    }
    // The rounds hand out 11500 items starting at 0, so 999999 was never inserted.
    EXPECT_FALSE(list.Erase(0, 999999)) << "an item that is not there";
}

TEST_F(ChunkedList, ErasingEverythingLeavesAnEmptyListThatTakesItemsAgain)
{
    std::vector<quint32> model;
    for (quint32 i = 0; i < 2000; ++i)
        model.push_back(i);
    list.Assign(model.data(), model.size());
    // Taking from the middle empties inner chunks too, not just those at the ends. With one item
    // left, 1 / 2 gives position 0.
    while (list.Count() > 0)
        list.EraseAt(list.Count() / 2);
    EXPECT_EQ(list.ChunkCount(), 0);
    // Position 5 lies past the end of the empty list; the item is expected at position 0.
    list.Insert(5, 42);
    expectSame(list, { 42 });
}

TEST_F(ChunkedList, PartitionPointFindsTheFirstItemNotBelowWithinAStretch)
{
    // Sorted values with runs of equal ones, spread over many chunks.
    std::vector<quint32> model;
    // Integer division gives seven zeros, seven twos and so on up to 856. These are all even, so
    // 101 starts out absent.
    for (quint32 i = 0; i < 3000; ++i)
        model.push_back(i / 7 * 2);
    list.Assign(model.data(), model.size());
    for (quint32 i = 0; i < 600; ++i) { // inserts make the chunks uneven
        const quint32 value = i * 10 % 857;
        const auto at = std::upper_bound(model.begin(), model.end(), value);
        // The position is worked out before model.insert, which invalidates the iterator.
        // Inserting behind equal values keeps both sequences sorted, as the search requires.
        list.Insert(static_cast<int>(at - model.begin()), value);
        model.insert(at, value);
    }
    ASSERT_GT(list.ChunkCount(), 10);
    const int count = list.Count();
    // Besides ordinary stretches there are single items, an empty one (7 to 7) and one that
    // reaches past both ends.
    const struct {
        int from;
        int to;
    } stretches[] = { { 0, count }, { 0, 1 }, { 5, 6 }, { 100, 2900 }, { 511, 513 }, { count - 1, count }, { 7, 7 },
        { -3, count + 9 } };
    for (const auto& stretch : stretches) {
        // No item exceeds 856, so from 857 on every item is below the value and the answer is the
        // end of the stretch.
        for (const quint32 value : { 0u, 1u, 2u, 100u, 101u, 856u, 857u, 5000u, 10000u }) {
            SCOPED_TRACE(
                std::to_string(stretch.from) + ".." + std::to_string(stretch.to) + " value " + std::to_string(value));
            const int from = std::clamp(stretch.from, 0, count);
            const int to = std::clamp(stretch.to, 0, count);
            // The result counts from the start of the list, not of the stretch: value 0 within 100
            // to 2900 gives 100.
            const int expected = static_cast<int>(
                std::lower_bound(model.begin() + from, model.begin() + std::max(from, to), value) - model.begin());
            EXPECT_EQ(list.PartitionPoint(stretch.from, stretch.to, [value](quint32 item) { return item < value; }),
                expected);
        }
    }
    std::vector<quint32> part;
    list.Copy(500, 1100, std::back_inserter(part));
    EXPECT_EQ(part, std::vector<quint32>(model.begin() + 500, model.begin() + 1100));
}

TEST_F(ChunkedList, PartitionPointStaysRightWhileItemsComeAndGo)
{
    // A sorted list under inserts and erasures that empty, split and join
    // chunks: the search must follow every chunk's last item.
    std::mt19937 random(11);
    std::vector<quint32> model;
    for (quint32 i = 0; i < 1500; ++i)
        model.push_back(i * 4);
    list.Assign(model.data(), model.size());
    for (int step = 0; step < 6000; ++step) {
        // Steps 0 to 999 erase, 1000 to 1999 insert, and so on, so the size swings between 1500
        // and 500.
        const bool growing = (step / 1000) % 2 == 1;
        if (growing || model.empty()) {
            const quint32 value = std::uniform_int_distribution<quint32>(0, 6100)(random);
            const auto at = std::upper_bound(model.begin(), model.end(), value);
            list.Insert(static_cast<int>(at - model.begin()), value);
            model.insert(at, value);
        } else {
            // Mostly the last item of a stretch, which a chunk's last may be.
            const int size = static_cast<int>(model.size());
            const int position = step % 3 == 0 ? size - 1 : std::uniform_int_distribution<int>(0, size - 1)(random);
            list.EraseAt(position);
            model.erase(model.begin() + position);
        }
        if (step % 250 != 0)
            continue;
        for (const quint32 value : { 0u, 3u, 1000u, 2999u, 3000u, 5998u, 6100u, 7000u }) {
            SCOPED_TRACE("step " + std::to_string(step) + " value " + std::to_string(value));
            const int expected = static_cast<int>(std::lower_bound(model.begin(), model.end(), value) - model.begin());
            EXPECT_EQ(list.PartitionPoint(0, list.Count(), [value](quint32 item) { return item < value; }), expected);
            // Starting in the middle, a value below the item found there must give the middle
            // itself, not an earlier position.
            const int middle = list.Count() / 2;
            const int expectedFrom
                = static_cast<int>(std::lower_bound(model.begin() + middle, model.end(), value) - model.begin());
            EXPECT_EQ(list.PartitionPoint(middle, list.Count(), [value](quint32 item) { return item < value; }),
                expectedFrom);
        }
    }
    std::vector<quint32> copied; // equal values repeat, so items are not tracked here
    list.Copy(0, list.Count(), std::back_inserter(copied));
    EXPECT_EQ(copied, model);
}
