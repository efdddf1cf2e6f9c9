#pragma once

// Column widths or row heights: a sparse list that keeps, per index, the size
// minus the default, so indexes at the default size store nothing. A size of
// 0 hides the row or column.
//
// Beside the list the sizes keep two Fenwick trees over blocks of 16 indexes
// (the sum of the stored differences and the number of zero sizes per
// block), built when first asked and kept up to date on every SetSize; so
// pixel <-> index look-ups and counts of visible indexes take logarithmic
// time on a grid of 100,000 rows. Moving entries (ShiftItems, SetCount,
// SetDefault) only marks the trees for rebuilding.

#include "controls/grid/slist/TSList.h"

#include <QtGlobal>
#include <vector>

class QDataStream;

class TSizes
{
public:
    explicit TSizes(int defaultSize);

    int Default() const { return m_default; }
    int GetSize(int index) const { return static_cast<int>(m_list.Get(index)) + m_default; }
    // Stores size - default (nothing when equal). A negative size counts as 0.
    void SetSize(int index, int size);
    // Ignores a value of 0 or less and an unchanged one. Otherwise every
    // index whose size was 0 stays 0 and every other stored size is dropped,
    // so all non-zero indexes take the new default.
    void SetDefault(int value);
    // Whether a size other than the default is stored for index.
    bool HasEntry(int index) const { return m_list.Get(index) != 0; }

    // The sum of the sizes of min(a, b) .. max(a, b) - 1; negative when b < a.
    qint64 SumRange(int a, int b) const;
    // Walks from index start at pixel base forward (backward when pixel lies
    // before base) to the index whose span holds pixel; returns it and sets
    // pixel to that index's left or top pixel. Zero sizes are passed over.
    int IndexAt(int start, int& pixel, int base) const;
    // The smallest index t with SumRange(0, t) >= value.
    int FirstIndexWithSumAtLeast(qint64 value) const;

    // The number of indexes of size 0 among a .. b - 1.
    int ZeroCount(int a, int b) const;
    // The number of indexes of non-zero size among a .. b - 1.
    int VisibleCount(int a, int b) const { return b <= a ? 0 : (b - a) - ZeroCount(a, b); }
    // The n-th (from 0) index at or after from whose size is not 0.
    int NthVisible(int from, int n) const;
    // The last index at or before index whose size is not 0; -1 when none.
    int PrevVisible(int index) const;

    // Moves the entries as TSList::ShiftItems does.
    void ShiftItems(int index, int delta);
    // Drops the entries at count and above.
    void SetCount(int count);
    void Clear();
    int HighBound() const { return m_list.HighBound(); }
    std::size_t AllocatedBytes() const;

    void SaveToStream(QDataStream& stream) const { m_list.SaveToStream(stream); }
    void LoadFromStream(QDataStream& stream);

private:
    static constexpr int kBlockShift = 4;
    static constexpr int kBlock = 1 << kBlockShift;

    void ensureTrees() const;
    qint64 diffBefore(int index) const; // sum of stored differences below index
    int zerosBefore(int index) const;
    // The sum of the sizes below index; indexes below 0 count at the default.
    qint64 prefix(int index) const { return qint64(index) * m_default + diffBefore(index); }
    int lowerIndex(qint64 target) const; // smallest i with prefix(i + 1) > target

    TSList m_list;
    int m_default;
    // Fenwick trees over blocks, 1-based, with a power-of-two capacity.
    mutable std::vector<qint64> m_diffTree;
    mutable std::vector<int> m_zeroTree;
    mutable int m_capacity = 0;
    mutable bool m_dirty = true;
};
