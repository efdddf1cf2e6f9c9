/*
 * Applies the same edits to the record list and to a plain std::vector, which serves as the
 * reference for order, count and lookups. A second test compares the list's LowerBound with
 * std::lower_bound on the same sorted data. The records are made-up addresses inside a char pool,
 * so the pool has to be larger than the highest number handed out.
 */
#include "dataset/TndViewRecordList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace
{

// Records are only compared by address here: fake distinct addresses.
TndDataRecord* fake(std::vector<char>& pool, int n)
{
    return reinterpret_cast<TndDataRecord*>(pool.data() + n);
}

void expectSame(const TndViewRecordList& list, const std::vector<TndDataRecord*>& model)
{
    // The count is asserted first, because the loop below uses the model's size to walk the list.
    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    EXPECT_EQ(list.ToVector(), model);
    for (size_t row = 0; row < model.size(); ++row) {
        ASSERT_EQ(list.Items(static_cast<int>(row)), model[row]) << "row " << row;
        ASSERT_EQ(list.IndexOf(model[row]), static_cast<int>(row));
    }
    // One row before the start and one past the end both give null; with an empty model these are
    // rows -1 and 0.
    EXPECT_EQ(list.Items(-1), nullptr);
    EXPECT_EQ(list.Items(static_cast<int>(model.size())), nullptr);
}

} // namespace

TEST(TndViewRecordList, BehavesAsAPlainListUnderRandomEdits)
{
    std::vector<char> pool(20000);
    std::mt19937 random(42);
    TndViewRecordList list;
    std::vector<TndDataRecord*> model;
    int next = 0;
    // Long runs of inserts then deletes split and merge chunks many times.
    for (int round = 0; round < 6; ++round) {
        // Round 1 deleted exactly the 1500 records of round 0, so Assign fills a list that edits
        // have emptied.
        if (round == 2) {
            model.clear();
            for (int i = 0; i < 3000; ++i)
                model.push_back(fake(pool, next++));
            list.Assign(model);
        }
        const bool growing = round % 2 == 0;
        for (int step = 0; step < 1500; ++step) {
            const int size = static_cast<int>(model.size());
            if (growing || size == 0) {
                // The range includes size itself, so a record can also be appended; the delete
                // below stops at size - 1.
                const int row = std::uniform_int_distribution<int>(0, size)(random);
                TndDataRecord* record = fake(pool, next++);
                list.Insert(row, record);
                model.insert(model.begin() + row, record);
            } else {
                const int row = std::uniform_int_distribution<int>(0, size - 1)(random);
                if (step % 3 == 0) {
                    EXPECT_EQ(list.IndexOf(model[static_cast<size_t>(row)]), row);
                }
                list.Delete(row);
                model.erase(model.begin() + row);
            }
        }
        SCOPED_TRACE(round);
        expectSame(list, model);
    }
    // Three growing rounds of 1500 and the 3000 assigned use numbers 0 to 7499, so 19999 was not
    // inserted.
    EXPECT_EQ(list.IndexOf(fake(pool, 19999)), -1);
    list.Clear();
    expectSame(list, {});
}

TEST(TndViewRecordList, FindsTheSortedPlace)
{
    std::vector<char> pool(3000);
    std::vector<TndDataRecord*> sorted;
    // Even numbers only, so odd ones test a missing record: 777 belongs before 778, at place 389,
    // and 2999 at the end, 1500.
    for (int i = 0; i < 3000; i += 2)
        sorted.push_back(fake(pool, i));
    TndViewRecordList list;
    list.Assign(sorted);
    const auto less = [](const TndDataRecord* a, const TndDataRecord* b) { return a < b; };
    for (const int n : { 0, 1, 2, 777, 1500, 2998, 2999 }) {
        SCOPED_TRACE(n);
        const auto expected = std::lower_bound(sorted.begin(), sorted.end(), fake(pool, n), less) - sorted.begin();
        EXPECT_EQ(list.LowerBound(fake(pool, n), less), expected);
    }
    TndViewRecordList empty;
    EXPECT_EQ(empty.LowerBound(fake(pool, 5), less), 0);
}
