/*
 * Checks a store of item sizes that keeps entries only where a size differs from the default, and
 * answers sums and look-ups by pixel over them. Small cases with hand-worked numbers cover the
 * entries, the default, signed sums and hidden items of size 0. The random test makes each change
 * both to TSizes and to a dense vector, brings both to the same count, and then compares their
 * answers, also for indexes past the end.
 */
#include "controls/grid/model/TSizes.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

// The same sizes kept densely, with the look-ups written as plain walks.
struct DenseSizes {
    int defaultSize;
    std::vector<int> sizes;

    // An index outside the vector has the default size, so the walks can run past either end; they
    // finish only because the default is above zero.
    int get(int i) const { return i >= 0 && i < int(sizes.size()) ? sizes[std::size_t(i)] : defaultSize; }
    qint64 sum(int a, int b) const
    {
        qint64 s = 0;
        for (int i = std::min(a, b); i < std::max(a, b); ++i)
            s += get(i);
        return b < a ? -s : s;
    }
    // On entry pixel is the position sought, with item start beginning at base; on return it is
    // where the found item begins.
    int indexAt(int start, int& pixel, int base) const
    {
        int i = start;
        int x = base;
        if (pixel >= base) {
            // An item of size 0 always passes this test while x is at or before pixel, so a hidden
            // item is never the answer.
            while (x + get(i) <= pixel) {
                x += get(i);
                ++i;
            }
        } else {
            while (x > pixel) {
                --i;
                x -= get(i);
            }
        }
        pixel = x;
        return i;
    }
    int nthVisible(int from, int n) const
    {
        for (int i = std::max(from, 0);; ++i) {
            // The size is tested first, so n counts down on visible items only; n = 0 gives the
            // first visible item at or after from.
            if (get(i) > 0 && n-- == 0)
                return i;
        }
    }
};

} // namespace

TEST(TSizes, StoresDifferencesFromTheDefault)
{
    TSizes sizes(73);
    EXPECT_EQ(sizes.GetSize(2), 73);
    sizes.SetSize(2, 100);
    EXPECT_TRUE(sizes.HasEntry(2));
    sizes.SetSize(2, 73);
    EXPECT_FALSE(sizes.HasEntry(2));
    EXPECT_EQ(sizes.HighBound(), -1);
}

TEST(TSizes, SetDefaultKeepsZerosAndDropsTheRest)
{
    TSizes sizes(73);
    sizes.SetSize(2, 100);
    sizes.SetSize(3, 0);
    sizes.SetDefault(60);
    EXPECT_EQ(sizes.GetSize(2), 60);
    EXPECT_EQ(sizes.GetSize(3), 0);
    EXPECT_EQ(sizes.GetSize(9), 60);
    // A default of zero or less is ignored, so 60 stays.
    sizes.SetDefault(0);
    sizes.SetDefault(-5);
    EXPECT_EQ(sizes.Default(), 60);
}

TEST(TSizes, SumRangeIsSignedAndIndexAtWalksBothWays)
{
    TSizes sizes(10);
    sizes.SetSize(1, 0);
    sizes.SetSize(2, 25);
    EXPECT_EQ(sizes.SumRange(0, 4), 45);
    EXPECT_EQ(sizes.SumRange(4, 0), -45);
    int pixel = 14;
    EXPECT_EQ(sizes.IndexAt(0, pixel, 0), 2); // row 1 has no pixels
    EXPECT_EQ(pixel, 10);
    // Item 3 begins at 0 and item 2, 25 wide, covers -25 to -1, so pixel -3 falls in item 2.
    pixel = -3;
    EXPECT_EQ(sizes.IndexAt(3, pixel, 0), 2);
    EXPECT_EQ(pixel, -25);
}

// Every look-up against plain walks over the same sizes, through changes of
// sizes, defaults and shifts, over a range far past the stored entries.
TEST(TSizes, LookUpsMatchPlainWalks)
{
    // The fixed seed repeats the same steps in each run, so a reported step number can be
    // reproduced.
    std::mt19937 random(11);
    TSizes sizes(19);
    DenseSizes dense { 19, std::vector<int>(3000, 19) };
    for (int step = 0; step < 600; ++step) {
        const int index = static_cast<int>(random() % 3000);
        switch (random() % 6) {
        case 0:
        case 1:
        case 2: {
            const int size = random() % 3 == 0 ? 0 : static_cast<int>(random() % 40);
            sizes.SetSize(index, size);
            dense.sizes[std::size_t(index)] = size;
            break;
        }
        case 3: {
            const int value = static_cast<int>(random() % 30) + 1;
            sizes.SetDefault(value);
            for (int& s : dense.sizes)
                s = s == 0 ? 0 : value;
            dense.defaultSize = value;
            break;
        }
        case 4: {
            sizes.ShiftItems(index, 3);
            dense.sizes.insert(dense.sizes.begin() + index, 3, dense.defaultSize);
            dense.sizes.resize(3000);
            break;
        }
        default: {
            sizes.ShiftItems(index, -2);
            // The end is clipped because index 2999 has only one item left to erase.
            dense.sizes.erase(dense.sizes.begin() + index, dense.sizes.begin() + std::min(index + 2, 3000));
            dense.sizes.resize(3000, dense.defaultSize);
            break;
        }
        }
        // An insertion can push entries past 2999, which the dense copy has cut off; the probes
        // reach 3199 and would find them.
        sizes.SetCount(3000);
        for (int probe = 0; probe < 8; ++probe) {
            const int a = static_cast<int>(random() % 3200);
            const int b = static_cast<int>(random() % 3200);
            ASSERT_EQ(sizes.SumRange(a, b), dense.sum(a, b)) << step;
            // With a above b the expected count is 0, unlike the sum, which turns negative.
            ASSERT_EQ(sizes.ZeroCount(a, b), [&] {
                int zeros = 0;
                for (int i = a; i < b; ++i)
                    zeros += dense.get(i) == 0;
                return zeros;
            }()) << step;
            int pixel = static_cast<int>(random() % 60000) - 2000;
            int expectedPixel = pixel;
            const int base = static_cast<int>(random() % 500);
            ASSERT_EQ(sizes.IndexAt(a, pixel, base), dense.indexAt(a, expectedPixel, base)) << step;
            ASSERT_EQ(pixel, expectedPixel) << step;
            const int n = static_cast<int>(random() % 200);
            ASSERT_EQ(sizes.NthVisible(a, n), dense.nthVisible(a, n)) << step;
        }
    }
}

TEST(TSizes, PrevVisibleAndFirstIndexWithSum)
{
    TSizes sizes(10);
    sizes.SetSize(4, 0);
    sizes.SetSize(5, 0);
    // A visible item is its own answer; from 5 the search passes the hidden 5 and 4 and stops at
    // 3.
    EXPECT_EQ(sizes.PrevVisible(5), 3);
    EXPECT_EQ(sizes.PrevVisible(6), 6);
    sizes.SetSize(0, 0);
    EXPECT_EQ(sizes.PrevVisible(0), -1);
    EXPECT_EQ(sizes.FirstIndexWithSumAtLeast(0), 0);
    EXPECT_EQ(sizes.FirstIndexWithSumAtLeast(25), 4); // 0 + 10 + 10 + 10 at index 4
    // The sum counts the items before the index: it stays at 30 for indexes 4 to 6 and reaches 40
    // at 7.
    EXPECT_EQ(sizes.FirstIndexWithSumAtLeast(31), 7);
}
