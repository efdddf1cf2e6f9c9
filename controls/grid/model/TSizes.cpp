/*
 * Keeps a size for each index as a sparse list of differences from a default, and answers
 * questions about sums, positions and hidden (zero-size) entries. Two Fenwick trees hold the
 * differences and the zero counts per block of indexes, so queries descend or sum over blocks and
 * then walk inside one block. Changes either update the trees in place or mark them dirty, and the
 * next query rebuilds them through ensureTrees.
 */
#include "controls/grid/model/TSizes.h"

#include <QDataStream>
#include <algorithm>
#include <climits>

namespace
{

int lowBit(int i)
{
    return i & -i;
}

} // namespace

TSizes::TSizes(int defaultSize)
    : m_default(defaultSize > 0 ? defaultSize : 1)
{
}

// Negative sizes become 0, which means hidden. With a default of 20, size 25 is stored as 5 and
// size 0 as -20.
void TSizes::SetSize(int index, int size)
{
    if (index < 0)
        return;
    size = std::max(size, 0);
    const TSList::Item oldDiff = m_list.Get(index);
    const TSList::Item newDiff = size - m_default;
    if (oldDiff == newDiff)
        return;
    m_list.Put(index, newDiff);
    const int block = index >> kBlockShift;
    // The list already holds the new value, so trees that are stale or too small can wait for the
    // next rebuild.
    if (m_dirty || block >= m_capacity) {
        m_dirty = true;
        return;
    }
    const int zeroDelta = (size == 0 ? 1 : 0) - (oldDiff == -m_default ? 1 : 0);
    // Tree nodes count from 1, hence block + 1. With capacity 8, block 2 updates nodes 3, 4 and 8.
    for (int i = block + 1; i <= m_capacity; i += lowBit(i)) {
        m_diffTree[static_cast<std::size_t>(i)] += newDiff - oldDiff;
        m_zeroTree[static_cast<std::size_t>(i)] += zeroDelta;
    }
}

// Individual sizes are forgotten and just hidden entries survive. They must be collected before
// the list is cleared and stored anew, as -20 no longer means zero once the default is 30.
void TSizes::SetDefault(int value)
{
    if (value <= 0 || value == m_default)
        return;
    std::vector<int> zeros;
    const TSList::Item zero = -m_default;
    m_list.ForAll([&zeros, zero](int index, TSList::Item item) {
        if (item == zero)
            zeros.push_back(index);
        return 0;
    });
    m_list.Clear();
    m_default = value;
    for (const int index : zeros)
        m_list.Put(index, -value);
    m_dirty = true;
}

void TSizes::ensureTrees() const
{
    if (!m_dirty)
        return;
    const int blocks = m_list.HighBound() < 0 ? 1 : (m_list.HighBound() >> kBlockShift) + 1;
    int capacity = 1;
    while (capacity < blocks)
        capacity *= 2;
    m_capacity = capacity;
    m_diffTree.assign(static_cast<std::size_t>(capacity) + 1, 0);
    m_zeroTree.assign(static_cast<std::size_t>(capacity) + 1, 0);
    const TSList::Item zero = -m_default;
    m_list.ForAll([this, zero](int index, TSList::Item item) {
        const auto node = static_cast<std::size_t>((index >> kBlockShift) + 1);
        m_diffTree[node] += item;
        m_zeroTree[node] += item == zero ? 1 : 0;
        return 0;
    });
    // A node's parent has a higher number, so the node is complete when its total is passed on,
    // and one pass builds both trees.
    for (int i = 1; i <= capacity; ++i) {
        const int parent = i + lowBit(i);
        if (parent <= capacity) {
            m_diffTree[static_cast<std::size_t>(parent)] += m_diffTree[static_cast<std::size_t>(i)];
            m_zeroTree[static_cast<std::size_t>(parent)] += m_zeroTree[static_cast<std::size_t>(i)];
        }
    }
    m_dirty = false;
}

// Whole blocks come from the tree and the rest of the last block from the list. Beyond the
// capacity no differences are stored.
qint64 TSizes::diffBefore(int index) const
{
    if (index <= 0)
        return 0;
    ensureTrees();
    const int block = std::min(index >> kBlockShift, m_capacity);
    qint64 sum = 0;
    for (int i = block; i > 0; i -= lowBit(i))
        sum += m_diffTree[static_cast<std::size_t>(i)];
    if (block < m_capacity) {
        for (int i = block << kBlockShift; i < index; ++i)
            sum += m_list.Get(i);
    }
    return sum;
}

int TSizes::zerosBefore(int index) const
{
    if (index <= 0)
        return 0;
    ensureTrees();
    const int block = std::min(index >> kBlockShift, m_capacity);
    int count = 0;
    for (int i = block; i > 0; i -= lowBit(i))
        count += m_zeroTree[static_cast<std::size_t>(i)];
    if (block < m_capacity) {
        const TSList::Item zero = -m_default;
        for (int i = block << kBlockShift; i < index; ++i)
            count += m_list.Get(i) == zero ? 1 : 0;
    }
    return count;
}

qint64 TSizes::SumRange(int a, int b) const
{
    const qint64 sum = prefix(std::max(a, b)) - prefix(std::min(a, b));
    return b < a ? -sum : sum;
}

// Finds the first index whose end lies beyond the target. With sizes 20, 0, 30, target 19 gives 0
// and target 20 gives 2, so a hidden entry is not returned.
int TSizes::lowerIndex(qint64 target) const
{
    ensureTrees();
    const qint64 blockDefault = qint64(kBlock) * m_default;
    int pos = 0;
    qint64 sum = 0;
    for (int step = m_capacity; step > 0; step /= 2) {
        const int next = pos + step;
        if (next > m_capacity)
            continue;
        const qint64 total = m_diffTree[static_cast<std::size_t>(next)] + qint64(step) * blockDefault;
        if (sum + total <= target) {
            pos = next;
            sum += total;
        }
    }
    if (pos >= m_capacity) {
        const qint64 index = qint64(pos) * kBlock + (target - sum) / m_default;
        return static_cast<int>(std::min<qint64>(index, INT_MAX));
    }
    for (int i = pos << kBlockShift;; ++i) {
        sum += GetSize(i);
        if (sum > target)
            return i;
    }
}

// The pixel goes in as a position and comes out as the leading edge of the index found; base is
// where start begins. With all sizes 20, start 2 and base 40, pixel 75 gives index 3 and becomes
// 60.
int TSizes::IndexAt(int start, int& pixel, int base) const
{
    const qint64 startSum = prefix(start);
    const qint64 target = qint64(pixel) - base + startSum;
    qint64 left = 0;
    int index = 0;
    if (target < 0) {
        // Before index 0 the walk goes on at the default size.
        const qint64 steps = (-target + m_default - 1) / m_default;
        index = static_cast<int>(-steps);
        left = -steps * m_default;
    } else {
        index = lowerIndex(target);
        left = prefix(index);
    }
    pixel = static_cast<int>(base + (left - startSum));
    return index;
}

// The result is a count of leading entries: with all sizes 20, value 40 gives 2 and 41 gives 3.
int TSizes::FirstIndexWithSumAtLeast(qint64 value) const
{
    if (value <= 0)
        return 0;
    return lowerIndex(value - 1) + 1;
}

int TSizes::ZeroCount(int a, int b) const
{
    if (b <= a)
        return 0;
    return zerosBefore(std::max(b, 0)) - zerosBefore(std::max(a, 0));
}

// With n 0 the result is from itself, or the next visible index if from is hidden. With sizes 20,
// 0, 30, from 0 and n 1 give 2.
int TSizes::NthVisible(int from, int n) const
{
    from = std::max(from, 0);
    // The wanted index is the smallest i with visible(i + 1) > k, where
    // visible(i) counts the non-zero sizes below i.
    const qint64 k = qint64(from) - zerosBefore(from) + n;
    ensureTrees();
    int pos = 0;
    qint64 visible = 0;
    for (int step = m_capacity; step > 0; step /= 2) {
        const int next = pos + step;
        if (next > m_capacity)
            continue;
        const qint64 total = qint64(step) * kBlock - m_zeroTree[static_cast<std::size_t>(next)];
        if (visible + total <= k) {
            pos = next;
            visible += total;
        }
    }
    if (pos >= m_capacity)
        return static_cast<int>(std::min<qint64>(qint64(pos) * kBlock + (k - visible), INT_MAX));
    for (int i = pos << kBlockShift;; ++i) {
        visible += GetSize(i) > 0 ? 1 : 0;
        if (visible > k)
            return i;
    }
}

// Index itself counts if it is visible; -1 means that nothing up to it is.
int TSizes::PrevVisible(int index) const
{
    if (index < 0)
        return -1;
    const int visible = (index + 1) - zerosBefore(index + 1);
    return visible == 0 ? -1 : NthVisible(0, visible - 1);
}

// Shifted entries can change blocks, so the trees are rebuilt instead of adjusted.
void TSizes::ShiftItems(int index, int delta)
{
    m_list.ShiftItems(index, delta);
    m_dirty = true;
}

void TSizes::SetCount(int count)
{
    m_list.SetCount(count);
    m_dirty = true;
}

void TSizes::Clear()
{
    m_list.Clear();
    m_dirty = true;
}

std::size_t TSizes::AllocatedBytes() const
{
    return m_list.AllocatedBytes() + m_diffTree.capacity() * sizeof(qint64) + m_zeroTree.capacity() * sizeof(int);
}

void TSizes::LoadFromStream(QDataStream& stream)
{
    m_list.LoadFromStream(stream);
    m_dirty = true;
}
