#include "dataset/TndViewRecordList.h"

#include <algorithm>

TndDataRecord* TndViewRecordList::Items(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const int c = chunkOfRow(row);
    const Chunk& chunk = *m_chunks[static_cast<size_t>(c)];
    return chunk.items[static_cast<size_t>(row - chunk.start)];
}

int TndViewRecordList::chunkOfRow(int row) const
{
    // Rows are mostly read in runs: try the chunk of the last look-up first.
    if (m_lastChunk < m_chunks.size()) {
        const Chunk& last = *m_chunks[m_lastChunk];
        if (row >= last.start && row < last.start + static_cast<int>(last.items.size()))
            return static_cast<int>(m_lastChunk);
    }
    const auto after = std::upper_bound(
        m_chunks.begin(), m_chunks.end(), row, [](int r, const std::unique_ptr<Chunk>& c) { return r < c->start; });
    m_lastChunk = static_cast<size_t>(after - m_chunks.begin()) - 1;
    return static_cast<int>(m_lastChunk);
}

void TndViewRecordList::restart(size_t fromChunk)
{
    int start
        = fromChunk == 0 ? 0 : m_chunks[fromChunk - 1]->start + static_cast<int>(m_chunks[fromChunk - 1]->items.size());
    for (size_t c = fromChunk; c < m_chunks.size(); ++c) {
        m_chunks[c]->start = start;
        start += static_cast<int>(m_chunks[c]->items.size());
    }
    m_count = start;
}

void TndViewRecordList::ensureWhere() const
{
    if (m_whereValid)
        return;
    m_where.clear();
    m_where.reserve(static_cast<size_t>(m_count));
    for (const auto& chunk : m_chunks) {
        for (const TndDataRecord* record : chunk->items)
            m_where.emplace(record, chunk.get());
    }
    m_whereValid = true;
}

int TndViewRecordList::IndexOf(const TndDataRecord* record) const
{
    if (!record || m_count == 0)
        return -1;
    ensureWhere();
    const auto found = m_where.find(record);
    if (found == m_where.end())
        return -1;
    const Chunk& chunk = *found->second;
    const auto at = std::find(chunk.items.begin(), chunk.items.end(), record);
    return chunk.start + static_cast<int>(at - chunk.items.begin());
}

void TndViewRecordList::Clear()
{
    m_chunks.clear();
    m_count = 0;
    m_lastChunk = 0;
    m_where.clear();
    m_whereValid = true;
}

void TndViewRecordList::Assign(const std::vector<TndDataRecord*>& records)
{
    Assign(records.data(), records.size());
}

void TndViewRecordList::Assign(TndDataRecord* const* records, size_t count)
{
    // Reuse the chunks there are; filled half full so that inserts are cheap.
    constexpr size_t fill = kMaxChunk / 2;
    const size_t needed = (count + fill - 1) / fill;
    if (m_chunks.size() > needed)
        m_chunks.resize(needed);
    while (m_chunks.size() < needed)
        m_chunks.push_back(std::make_unique<Chunk>());
    for (size_t c = 0; c < needed; ++c) {
        const size_t from = c * fill;
        const size_t to = std::min(count, from + fill);
        m_chunks[c]->items.assign(records + from, records + to);
    }
    restart(0);
    m_lastChunk = 0;
    m_where.clear();
    m_whereValid = false; // made when first asked
}

void TndViewRecordList::Insert(int row, TndDataRecord* record)
{
    row = std::clamp(row, 0, m_count);
    if (m_chunks.empty())
        m_chunks.push_back(std::make_unique<Chunk>());
    // The end of the list belongs to the last chunk.
    const size_t c = row == m_count ? m_chunks.size() - 1 : static_cast<size_t>(chunkOfRow(row));
    Chunk* chunk = m_chunks[c].get();
    chunk->items.insert(chunk->items.begin() + (row - chunk->start), record);
    if (m_whereValid)
        m_where[record] = chunk;
    if (chunk->items.size() > kMaxChunk) {
        auto second = std::make_unique<Chunk>();
        const auto middle = chunk->items.begin() + static_cast<std::ptrdiff_t>(chunk->items.size() / 2);
        second->items.assign(middle, chunk->items.end());
        chunk->items.erase(middle, chunk->items.end());
        if (m_whereValid) {
            for (const TndDataRecord* moved : second->items)
                m_where[moved] = second.get();
        }
        m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(second));
    }
    restart(c);
}

void TndViewRecordList::Delete(int row)
{
    if (row < 0 || row >= m_count)
        return;
    size_t c = static_cast<size_t>(chunkOfRow(row));
    Chunk* chunk = m_chunks[c].get();
    const auto at = chunk->items.begin() + (row - chunk->start);
    if (m_whereValid)
        m_where.erase(*at);
    chunk->items.erase(at);
    // A chunk grown small joins a neighbour, so that chunks stay few.
    if (chunk->items.size() < kMaxChunk / 8 && m_chunks.size() > 1) {
        const size_t into = c + 1 < m_chunks.size() ? c + 1 : c - 1;
        Chunk* neighbour = m_chunks[into].get();
        if (neighbour->items.size() + chunk->items.size() <= kMaxChunk) {
            if (into > c)
                neighbour->items.insert(neighbour->items.begin(), chunk->items.begin(), chunk->items.end());
            else
                neighbour->items.insert(neighbour->items.end(), chunk->items.begin(), chunk->items.end());
            if (m_whereValid) {
                for (const TndDataRecord* moved : chunk->items)
                    m_where[moved] = neighbour;
            }
            chunk->items.clear();
        }
    }
    if (chunk->items.empty()) {
        m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(c));
        m_lastChunk = 0;
        c = c > 0 ? c - 1 : 0;
    }
    if (m_chunks.empty()) {
        m_count = 0;
        return;
    }
    restart(c);
}

std::vector<TndDataRecord*> TndViewRecordList::ToVector() const
{
    std::vector<TndDataRecord*> records;
    records.reserve(static_cast<size_t>(m_count));
    for (const auto& chunk : m_chunks)
        records.insert(records.end(), chunk->items.begin(), chunk->items.end());
    return records;
}
