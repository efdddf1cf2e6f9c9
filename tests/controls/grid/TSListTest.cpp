/*
 * Pins down the behaviour of a sparse, integer-indexed list and of its object, nested-list and
 * string variants. Most tests build a list with a few puts, apply one shifting, trimming or
 * streaming call, then compare a snapshot of the surviving items and the highest used index. A
 * recording subclass captures the notifications sent during those calls, and a destruction counter
 * shows when owned objects die. One test instead runs thousands of random edits against a std::map
 * model and compares the two after every step.
 */
#include "controls/grid/slist/TSList.h"
#include "controls/grid/slist/TListSList.h"
#include "controls/grid/slist/TStringSList.h"

#include <QBuffer>
#include <QDataStream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

namespace
{

using Item = TSList::Item;

// Records what the list tells its descendants.
class RecordingList : public TSList
{
public:
    // Kept in call order, so comparing the whole vector checks the sequence of notifications as
    // well as their ranges.
    std::vector<std::pair<int, int>> moves;
    std::vector<Item> freed;

    void IndicesChanged(int from, int to) override { moves.emplace_back(from, to); }
    // Only records the item. The items in these tests are plain numbers, so there is nothing to
    // release.
    void FreeItem(Item item) override { freed.push_back(item); }
};

// An object that counts its own destruction.
struct Tracked {
    // Holds a reference to the counter, so the counter must outlive every list that owns one of
    // these objects.
    explicit Tracked(int& deaths)
        : m_deaths(deaths)
    {
    }
    ~Tracked() { ++m_deaths; }
    int& m_deaths;
};

std::map<int, Item> contents(const TSList& list)
{
    std::map<int, Item> items;
    // Returning 0 keeps the walk going. Nil slots must not appear in the snapshot, so it says
    // nothing about trailing nils; tests check HighBound separately for that.
    list.ForAll([&items](int index, Item item) {
        items[index] = item;
        return 0;
    });
    return items;
}

} // namespace

TEST(TSList, NewListHoldsNothingAndClearingAllocatesNothing)
{
    TSList list;
    EXPECT_EQ(list.HighBound(), -1);
    EXPECT_EQ(list.Get(0), 0);
    EXPECT_EQ(list.Get(123456), 0);
    // Storing nil in an empty list must not allocate a section or raise the bound.
    list.Put(5, 0);
    EXPECT_EQ(list.AllocatedBytes(), 0u);
    EXPECT_EQ(list.HighBound(), -1);
}

TEST(TSList, NegativeIndexesChangeNothing)
{
    TSList list;
    list.Put(3, 7);
    list.Put(-1, 9);
    list.Insert(-1, 9);
    list.Delete(-1);
    list.ShiftItems(-1, 2);
    EXPECT_EQ(list.Get(-1), 0);
    EXPECT_EQ(contents(list), (std::map<int, Item> { { 3, 7 } }));
}

TEST(TSList, StoringNilAtTheTopLowersTheBound)
{
    TSList list;
    list.Put(40, 1);
    EXPECT_EQ(list.HighBound(), 40);
    list.Put(40, 0);
    EXPECT_EQ(list.HighBound(), -1);
    list.Put(2, 1);
    list.Put(70, 1);
    // The bound has to fall past a long empty stretch, from 70 to 2, and not merely to 69.
    list.Put(70, 0);
    EXPECT_EQ(list.HighBound(), 2);
}

TEST(TSList, DeleteMovesItemsDownWithoutFreeing)
{
    RecordingList list;
    list.Put(2, 20);
    list.Put(3, 30);
    list.Put(7, 70);
    // The item at 3 drops out and 70 moves from 7 to 6. The reported range runs from the deleted
    // index to the old high bound, and the removed item is not handed to FreeItem.
    list.Delete(3);
    EXPECT_EQ(contents(list), (std::map<int, Item> { { 2, 20 }, { 6, 70 } }));
    EXPECT_EQ(list.HighBound(), 6);
    EXPECT_EQ(list.moves, (std::vector<std::pair<int, int>> { { 3, 7 } }));
    EXPECT_TRUE(list.freed.empty());
}

TEST(TSList, ShiftItemsFreesTheItemBeforeMoving)
{
    RecordingList list;
    list.Put(2, 20);
    list.Put(3, 30);
    list.Put(7, 70);
    // Leaves the same contents as Delete(3), but here the removed item does go through FreeItem.
    list.ShiftItems(3, -1);
    EXPECT_EQ(list.freed, (std::vector<Item> { 30 }));
    EXPECT_EQ(contents(list), (std::map<int, Item> { { 2, 20 }, { 6, 70 } }));
}

TEST(TSList, InsertMovesItemsUpAndTellsBothRanges)
{
    RecordingList list;
    list.Put(2, 20);
    list.Put(5, 50);
    list.Insert(2, 99);
    EXPECT_EQ(contents(list), (std::map<int, Item> { { 2, 99 }, { 3, 20 }, { 6, 50 } }));
    // The move comes first, in destination indexes (2 to 3 and 5 to 6), followed by the single
    // slot that receives the new item.
    EXPECT_EQ(list.moves, (std::vector<std::pair<int, int>> { { 3, 6 }, { 2, 2 } }));
}

TEST(TSList, ShiftItemsInsertsNilRuns)
{
    TSList list;
    list.Put(1, 10);
    list.Put(15, 150);
    list.Put(16, 160);
    // Indexes 15 and 16 lie on either side of a 16-slot section boundary, and 30 is not a multiple
    // of 16, so both items land at new offsets within their sections.
    list.ShiftItems(2, 30);
    EXPECT_EQ(contents(list), (std::map<int, Item> { { 1, 10 }, { 45, 150 }, { 46, 160 } }));
    // Removes indexes 1 to 40, taking item 10 along, and brings 45 and 46 down to 5 and 6.
    list.ShiftItems(1, -40);
    EXPECT_EQ(contents(list), (std::map<int, Item> { { 5, 150 }, { 6, 160 } }));
}

TEST(TSList, SetCountFreesWhatLiesAboveAndKeepsCount)
{
    RecordingList list;
    list.Put(2, 20);
    list.Put(7, 70);
    list.SetCount(5);
    EXPECT_EQ(list.freed, (std::vector<Item> { 70 }));
    EXPECT_EQ(contents(list), (std::map<int, Item> { { 2, 20 } }));
    // Count stays at the value set even though the highest remaining item is at 2, so it is not
    // simply HighBound plus one.
    EXPECT_EQ(list.Count(), 5);
}

TEST(TSList, ForAllVisitsInOrderAndStopsOnAnswer)
{
    TSList list;
    list.Put(300, 3);
    list.Put(2, 1);
    list.Put(17, 2);
    std::vector<int> visited;
    EXPECT_EQ(list.ForAll([&visited](int index, Item) {
        visited.push_back(index);
        return 0;
    }),
        0);
    EXPECT_EQ(visited, (std::vector<int> { 2, 17, 300 }));
    visited.clear();
    EXPECT_EQ(list.ForAll([&visited](int index, Item) {
        visited.push_back(index);
        // The first nonzero answer ends the walk and becomes ForAll's result, so 300 is not
        // visited.
        return index == 17 ? 42 : 0;
    }),
        42);
    EXPECT_EQ(visited, (std::vector<int> { 2, 17 }));
}

TEST(TSList, ReadsFollowWrites)
{
    TSList list;
    list.Put(9, 1);
    EXPECT_EQ(list.Get(9), 1);
    list.Put(9, 2);
    EXPECT_EQ(list.Get(9), 2);
    // Index 0 is empty, yet deleting it still moves the item from 9 to 8. Reading 9 beforehand
    // means that a remembered answer would show up as stale.
    list.Delete(0);
    EXPECT_EQ(list.Get(9), 0);
    EXPECT_EQ(list.Get(8), 2);
}

// The section count is 32-bit: indexes past what a 16-bit directory holds
// (1,048,559 with 16-slot sections) are stored and read back.
TEST(TSList, IndexesPastSixteenBitSectionsWork)
{
    TSList list;
    for (const int index : { 1'048'559, 1'048'560, 5'000'000 })
        list.Put(index, index);
    EXPECT_EQ(list.Get(1'048'560), 1'048'560);
    EXPECT_EQ(list.Get(5'000'000), 5'000'000);
    EXPECT_EQ(list.HighBound(), 5'000'000);
    list.Delete(0);
    EXPECT_EQ(list.Get(4'999'999), 5'000'000);
}

// Random operations against a std::map doing the same by hand.
TEST(TSList, RandomOperationsMatchAPlainMap)
{
    // The fixed seed makes each run identical, so a reported step number can be reproduced.
    std::mt19937 random(7);
    TSList list;
    std::map<int, Item> model;
    for (int step = 0; step < 4000; ++step) {
        const int index = static_cast<int>(random() % 200);
        switch (random() % 5) {
        case 0:
        case 1: {
            // One value in three is nil, which the model treats as an erase because snapshots omit
            // nil slots.
            const Item item = static_cast<Item>(random() % 3);
            list.Put(index, item);
            if (item)
                model[index] = item;
            else
                model.erase(index);
            break;
        }
        case 2: { // Delete
            if (model.empty() || index > model.rbegin()->first)
                break;
            list.Delete(index);
            std::map<int, Item> next;
            for (const auto& [i, item] : model) {
                if (i < index)
                    next[i] = item;
                else if (i > index)
                    next[i - 1] = item;
            }
            model = next;
            break;
        }
        case 3: { // ShiftItems up
            const int delta = static_cast<int>(random() % 20) + 1;
            // Called before the bound check, unlike Delete above, so shifts beyond the last item
            // are also exercised and must change nothing.
            list.ShiftItems(index, delta);
            if (model.empty() || index > model.rbegin()->first)
                break;
            std::map<int, Item> next;
            for (const auto& [i, item] : model)
                next[i >= index ? i + delta : i] = item;
            model = next;
            break;
        }
        default: { // ShiftItems down
            const int count = static_cast<int>(random() % 20) + 1;
            list.ShiftItems(index, -count);
            if (model.empty() || index > model.rbegin()->first)
                break;
            std::map<int, Item> next;
            for (const auto& [i, item] : model) {
                if (i < index)
                    next[i] = item;
                else if (i >= index + count)
                    next[i - count] = item;
            }
            model = next;
            break;
        }
        }
        // Asserts stop at the first mismatch; after that, list and model would differ at every
        // later step.
        ASSERT_EQ(contents(list), model) << "step " << step;
        ASSERT_EQ(list.HighBound(), model.empty() ? -1 : model.rbegin()->first) << "step " << step;
    }
}

TEST(TSList, StreamKeepsItemsAndCount)
{
    TSList list;
    list.Put(3, -5);
    // Index 100 falls in section 6 (96 to 111) and index 3 in section 0. Only these two are
    // written, giving 145 bytes.
    list.Put(100, 7);
    list.SetCount(200);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        list.SaveToStream(out);
    }
    // quantum, Count, 2 sections, each its number and 16 slots of 4 bytes.
    EXPECT_EQ(bytes.size(), 1 + 4 + 4 + 2 * (4 + 16 * 4));
    EXPECT_EQ(bytes.at(0), 0);
    EXPECT_EQ(bytes.at(1), char(200)); // little-endian

    TSList loaded;
    QDataStream in(bytes);
    loaded.LoadFromStream(in);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(contents(loaded), contents(list));
    EXPECT_EQ(loaded.Count(), 200);
    EXPECT_EQ(loaded.HighBound(), 100);
}

TEST(TSList, StreamWithBadSectionNumberIsRefused)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // QDataStream defaults to big-endian, so hand-written bytes need this to match the list's
        // format.
        out.setByteOrder(QDataStream::LittleEndian);
        out << quint8(0) << qint32(0) << qint32(1) << qint32(-4);
    }
    TSList list;
    // An item already present shows that a refused load leaves the list empty instead of keeping
    // old contents.
    list.Put(1, 1);
    QDataStream in(bytes);
    list.LoadFromStream(in);
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_EQ(list.HighBound(), -1);
}

TEST(TObjectSList, FreesItemsThatLeave)
{
    int deaths = 0;
    {
        TObjectSList<Tracked> list;
        list.PutObject(2, new Tracked(deaths));
        list.PutObject(3, new Tracked(deaths));
        list.PutObject(7, new Tracked(deaths));
        // Kills the object at 3 and moves the one at 7 to 6, where SetCount(5) then removes it.
        // Clear takes those at 2 and 9, and the list's destructor takes the last.
        list.ShiftItems(3, -1);
        EXPECT_EQ(deaths, 1);
        list.SetCount(5);
        EXPECT_EQ(deaths, 2);
        list.PutObject(9, new Tracked(deaths));
        list.Clear();
        EXPECT_EQ(deaths, 4);
        EXPECT_EQ(list.HighBound(), -1);
        list.PutObject(1, new Tracked(deaths));
    }
    EXPECT_EQ(deaths, 5);
}

TEST(TListSList, GetOrCreateMakesRowsOnceAndStreamsThem)
{
    TListSList<TSList> rows;
    TSList* row = rows.GetOrCreate(4);
    ASSERT_NE(row, nullptr);
    // A second request must return the same row, since callers hold on to the pointer and fill it
    // later.
    EXPECT_EQ(rows.GetOrCreate(4), row);
    EXPECT_EQ(rows.GetOrCreate(-1), nullptr);
    row->Put(2, 11);
    rows.GetOrCreate(6); // stays empty: not streamed
    rows.GetOrCreate(20)->Put(0, 5);

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        rows.SaveToStream(out);
    }
    TListSList<TSList> loaded;
    QDataStream in(bytes);
    loaded.LoadFromStream(in);
    EXPECT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(loaded.HighBound(), 20);
    EXPECT_EQ(loaded.GetObject(6), nullptr);
    ASSERT_NE(loaded.GetObject(4), nullptr);
    EXPECT_EQ(loaded.GetObject(4)->Get(2), 11);
    EXPECT_EQ(loaded.GetObject(20)->Get(0), 5);
}

TEST(TStringSList, EmptyStringsAreItems)
{
    TStringSList list;
    EXPECT_EQ(list.GetString(3), QString());
    list.SetString(3, QString());
    EXPECT_EQ(list.GetString(3), QString());
    // GetString answers alike for an absent and an empty entry, so the bound is what proves that
    // something was stored.
    EXPECT_EQ(list.HighBound(), 3);
    list.SetString(5, QStringLiteral("标段"));
    list.SetString(5, QStringLiteral("合同"));
    EXPECT_EQ(list.GetString(5), QStringLiteral("合同"));
    // Removes indexes 0 to 3, including the empty string, and moves 5 to 1.
    list.ShiftItems(0, -4);
    EXPECT_EQ(list.GetString(1), QStringLiteral("合同"));
    EXPECT_EQ(list.HighBound(), 1);
}
