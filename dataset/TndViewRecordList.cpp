/*
 * Keeps the records of a view in row order, in chunks, and finds the row of a given record. A map
 * from record to chunk narrows that search to one chunk. Assign only marks the map as invalid, and
 * the first IndexOf after it pays for building it.
 */
#include "dataset/TndViewRecordList.h"

void TndViewRecordList::ensureWhere() const
{
    if (m_whereValid)
        return;
    m_where.clear();
    m_where.reserve(Count());
    m_list.ForEachWithChunk([this](const TndDataRecord* record, quint32 chunk) { m_where.insert(record, chunk); });
    m_whereValid = true;
}

int TndViewRecordList::IndexOf(const TndDataRecord* record) const
{
    if (!record || IsEmpty())
        return -1;
    ensureWhere();
    const auto found = m_where.constFind(record);
    // A record missing from the map is not in the list, so no chunk is searched.
    if (found == m_where.constEnd())
        return -1;
    return m_list.PositionIn(found.value(), const_cast<TndDataRecord*>(record));
}

void TndViewRecordList::Clear()
{
    m_list.Clear();
    m_where.clear();
    // An empty map is already right for an empty list, so nothing needs building.
    m_whereValid = true;
}

void TndViewRecordList::Assign(const std::vector<TndDataRecord*>& records)
{
    Assign(records.data(), records.size());
}

void TndViewRecordList::Assign(TndDataRecord* const* records, size_t count)
{
    // The map is made when first asked.
    m_where.clear();
    m_whereValid = false;
    m_list.Assign(records, count);
}

void TndViewRecordList::Insert(int row, TndDataRecord* record)
{
    m_list.Insert(row, record);
}

void TndViewRecordList::Delete(int row)
{
    if (row < 0 || row >= Count())
        return;
    TndDataRecord* record = m_list.EraseAt(row);
    // An invalid map is skipped, since it will be built anew from the list anyway.
    if (m_whereValid)
        m_where.remove(record);
}

TndDataRecord* TndViewRecordList::TakeForMove(int row)
{
    // Unlike Delete, this leaves the record's entry in the map.
    return row >= 0 && row < Count() ? m_list.EraseAt(row) : nullptr;
}

std::vector<TndDataRecord*> TndViewRecordList::ToVector() const
{
    std::vector<TndDataRecord*> records;
    records.reserve(static_cast<size_t>(Count()));
    m_list.ForEach([&](TndDataRecord* record) { records.push_back(record); });
    return records;
}
