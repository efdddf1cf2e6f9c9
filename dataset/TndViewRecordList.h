#pragma once

#include "dataset/TndChunkedList.h"

#include <QHash>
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

    int Count() const { return m_list.Count(); }
    bool IsEmpty() const { return m_list.IsEmpty(); }
    // nullptr outside 0..Count-1.
    TndDataRecord* Items(int row) const { return row >= 0 && row < Count() ? m_list.At(row) : nullptr; }
    TndDataRecord* First() const { return Items(0); }
    TndDataRecord* Last() const { return Items(Count() - 1); }
    // The row of a record, -1 when it is not in the list.
    int IndexOf(const TndDataRecord* record) const;

    void Clear();
    void Assign(const std::vector<TndDataRecord*>& records);
    void Assign(TndDataRecord* const* records, size_t count);
    void Append(TndDataRecord* record) { Insert(Count(), record); }
    // row is clamped to 0..Count.
    void Insert(int row, TndDataRecord* record);
    void Delete(int row);
    // Takes the record at row out to be inserted again at once (Insert): its
    // entry in the map stays meanwhile.
    TndDataRecord* TakeForMove(int row);
    std::vector<TndDataRecord*> ToVector() const;

    // The first row whose record is not less than the given one, for a list
    // sorted by less.
    template <class Less> int LowerBound(const TndDataRecord* record, Less less) const
    {
        return m_list.PartitionPoint(0, Count(), [&](const TndDataRecord* item) { return less(item, record); });
    }

private:
    // Keeps the map of record to chunk, while there is one.
    struct WhereHook {
        TndViewRecordList* list;
        void operator()(TndDataRecord* record, quint32 chunk) const
        {
            if (list->m_whereValid)
                list->m_where.insert(record, chunk);
        }
    };

    void ensureWhere() const;

    TndChunkedList<TndDataRecord*, WhereHook> m_list { WhereHook { this } };
    mutable QHash<const TndDataRecord*, quint32> m_where;
    mutable bool m_whereValid = true;
};
