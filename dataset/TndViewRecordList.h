#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

class TndDataRecord;

// The rows of a data view: records in view order, kept in chunks so that a
// record moving within a long list costs little. Finding a record's row goes
// through a map from record to chunk, made when first needed after the list
// was filled and kept up to date from then on.
class TndViewRecordList
{
public:
    TndViewRecordList() = default;
    TndViewRecordList(const TndViewRecordList&) = delete;
    TndViewRecordList& operator=(const TndViewRecordList&) = delete;

    int Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    // nullptr outside 0..Count-1.
    TndDataRecord* Items(int row) const;
    TndDataRecord* First() const { return Items(0); }
    TndDataRecord* Last() const { return Items(m_count - 1); }
    // The row of a record, -1 when it is not in the list.
    int IndexOf(const TndDataRecord* record) const;

    void Clear();
    void Assign(const std::vector<TndDataRecord*>& records);
    void Assign(TndDataRecord* const* records, size_t count);
    void Append(TndDataRecord* record) { Insert(m_count, record); }
    // row is clamped to 0..Count.
    void Insert(int row, TndDataRecord* record);
    void Delete(int row);
    std::vector<TndDataRecord*> ToVector() const;

    // The first row whose record is not less than the given one, for a list
    // sorted by less.
    template <class Less> int LowerBound(const TndDataRecord* record, Less less) const;

private:
    struct Chunk {
        std::vector<TndDataRecord*> items;
        int start = 0; // row of the first item
    };
    static constexpr size_t kMaxChunk = 512;

    int chunkOfRow(int row) const;
    void restart(size_t fromChunk);
    void ensureWhere() const;

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    int m_count = 0;
    mutable size_t m_lastChunk = 0; // the chunk of the last row looked up
    mutable std::unordered_map<const TndDataRecord*, Chunk*> m_where;
    mutable bool m_whereValid = false;
};

template <class Less> int TndViewRecordList::LowerBound(const TndDataRecord* record, Less less) const
{
    size_t low = 0;
    size_t high = m_chunks.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (less(m_chunks[middle]->items.back(), record))
            low = middle + 1;
        else
            high = middle;
    }
    if (low == m_chunks.size())
        return m_count;
    const Chunk& chunk = *m_chunks[low];
    size_t first = 0;
    size_t last = chunk.items.size();
    while (first < last) {
        const size_t middle = first + (last - first) / 2;
        if (less(chunk.items[middle], record))
            first = middle + 1;
        else
            last = middle;
    }
    return chunk.start + static_cast<int>(first);
}
