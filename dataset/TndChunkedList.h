#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

// A long sequence of small items (ids, pointers) kept in chunks of bounded
// size, with the chunks' item counts in a Fenwick tree. Reading the item at a
// position, the position of an item whose chunk is known, inserting and
// erasing all cost O(log chunks) plus a move of at most one chunk's items, so
// an item moving within a list of 100,000 costs little.
//
// Each chunk keeps a stable id while it lives. Whenever items are put into a
// chunk (inserted, or moved by a split or a merge) the owner's hook is called
// with (item, chunk id), so that an owner that wants to find its items again
// can remember their chunk.
//
// A chunk holds at most MaxChunk items, by default about 4 KB of them. The
// last item of every chunk is also kept in one array in chunk order, so that
// a search finds its chunk without visiting the chunks it passes over.
template <class T, class Hook, int MaxChunk = static_cast<int>(4096 / sizeof(T))> class TndChunkedList
{
    static_assert(std::is_trivially_copyable_v<T>, "items are moved as bytes");
    static_assert(MaxChunk >= 8, "chunks of a few items at least");

public:
    using ChunkId = quint32;
    static constexpr int kMaxChunk = MaxChunk; // a chunk splits in halves above this
    static constexpr int kFill = kMaxChunk / 2; // chunks filled by Assign
    static constexpr int kMinChunk = kMaxChunk / 8; // a chunk below this joins a neighbour

    explicit TndChunkedList(Hook hook = Hook())
        : m_hook(hook)
    {
    }

    int Count() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }

    // The item at a position in 0..Count-1.
    T At(int position) const
    {
        const Located at = locate(position);
        return m_chunks[m_order[at.ordinal]].items[static_cast<size_t>(position - at.start)];
    }

    // The position of an item held by the chunk, -1 when it is not there.
    int PositionIn(ChunkId chunk, T item) const
    {
        if (chunk >= m_chunks.size() || m_chunks[chunk].ordinal < 0)
            return -1;
        const Chunk& c = m_chunks[chunk];
        const auto found = std::find(c.items.begin(), c.items.end(), item);
        if (found == c.items.end())
            return -1;
        return prefix(c.ordinal) + static_cast<int>(found - c.items.begin());
    }

    // The position of the first item of the chunk that matches, searching
    // from the first item that is not below (the chunk's items being ordered
    // by below); -1 when none does.
    template <class Below, class Match> int SearchIn(ChunkId chunk, Below below, Match match) const
    {
        if (chunk >= m_chunks.size() || m_chunks[chunk].ordinal < 0)
            return -1;
        const std::vector<T>& items = m_chunks[chunk].items;
        auto it = std::partition_point(items.begin(), items.end(), below);
        it = std::find_if(it, items.end(), match);
        if (it == items.end())
            return -1;
        return prefix(m_chunks[chunk].ordinal) + static_cast<int>(it - items.begin());
    }

    // position is clamped to 0..Count.
    void Insert(int position, T item)
    {
        position = std::clamp(position, 0, m_count);
        if (m_order.empty())
            appendChunk();
        Located at;
        if (position == m_count) { // the end belongs to the last chunk
            at.ordinal = static_cast<int>(m_order.size()) - 1;
            at.start = m_count - static_cast<int>(m_chunks[m_order.back()].items.size());
        } else {
            at = locate(position);
        }
        const ChunkId id = m_order[at.ordinal];
        std::vector<T>& items = m_chunks[id].items;
        items.insert(items.begin() + (position - at.start), item);
        ++m_count;
        m_hook(item, id);
        if (items.size() > static_cast<size_t>(kMaxChunk)) {
            split(at.ordinal);
        } else {
            add(at.ordinal, 1);
            m_lasts[static_cast<size_t>(at.ordinal)] = items.back();
        }
        m_cacheValid = false;
    }

    // Removes the item at a position in 0..Count-1 and returns it.
    T EraseAt(int position)
    {
        const Located at = locate(position);
        const ChunkId id = m_order[at.ordinal];
        std::vector<T>& items = m_chunks[id].items;
        const auto it = items.begin() + (position - at.start);
        const T item = *it;
        items.erase(it);
        --m_count;
        m_cacheValid = false;
        if (items.size() >= static_cast<size_t>(kMinChunk) || !joinNeighbour(at.ordinal)) {
            add(at.ordinal, -1);
            if (!items.empty())
                m_lasts[static_cast<size_t>(at.ordinal)] = items.back();
        }
        return item;
    }

    // Removes an item held by the chunk; false when it is not there.
    bool Erase(ChunkId chunk, T item)
    {
        const int position = PositionIn(chunk, item);
        if (position < 0)
            return false;
        EraseAt(position);
        return true;
    }

    void Clear()
    {
        m_chunks.clear();
        m_order.clear();
        m_freeIds.clear();
        m_tree.clear();
        m_lasts.clear();
        m_count = 0;
        m_cacheValid = false;
    }

    // Replaces the contents; chunks are filled half so that inserts are cheap.
    // Chunks there are keep their storage.
    void Assign(const T* items, size_t count)
    {
        const size_t needed = (count + kFill - 1) / kFill;
        m_chunks.resize(needed);
        m_order.resize(needed);
        m_freeIds.clear();
        for (size_t c = 0; c < needed; ++c) {
            const size_t from = c * kFill;
            const size_t to = std::min(count, from + kFill);
            Chunk& chunk = m_chunks[c];
            chunk.items.assign(items + from, items + to);
            chunk.ordinal = static_cast<int>(c);
            m_order[c] = static_cast<ChunkId>(c);
            for (size_t i = from; i < to; ++i)
                m_hook(items[i], static_cast<ChunkId>(c));
        }
        m_count = static_cast<int>(count);
        rebuildTree();
    }

    // Calls f(item) for every item in order.
    template <class F> void ForEach(F f) const
    {
        for (const ChunkId id : m_order) {
            for (const T item : m_chunks[id].items)
                f(item);
        }
    }

    // Calls f(item, chunk id) for every item in order.
    template <class F> void ForEachWithChunk(F f) const
    {
        for (const ChunkId id : m_order) {
            for (const T item : m_chunks[id].items)
                f(item, id);
        }
    }

    // Copies the items of positions from..to-1 (clamped) to out.
    template <class Out> void Copy(int from, int to, Out out) const
    {
        from = std::max(from, 0);
        to = std::min(to, m_count);
        if (from >= to)
            return;
        const Located at = locate(from);
        int start = at.start;
        for (size_t o = static_cast<size_t>(at.ordinal); o < m_order.size() && start < to; ++o) {
            const std::vector<T>& items = m_chunks[m_order[o]].items;
            const int size = static_cast<int>(items.size());
            const int first = std::max(from - start, 0);
            const int last = std::min(to - start, size);
            out = std::copy(items.begin() + first, items.begin() + last, out);
            start += size;
        }
    }

    // The first position in from..to-1 whose item is not below (to when every
    // item is); below must hold for a leading part of that stretch only.
    template <class Below> int PartitionPoint(int from, int to, Below below) const
    {
        from = std::max(from, 0);
        to = std::min(to, m_count);
        if (from >= to)
            return std::max(from, to);
        // The whole list needs no look-up of its ends.
        const bool whole = from == 0 && to == m_count;
        const Located first = whole ? Located { 0, 0 } : locate(from);
        const Located last = whole ? Located { static_cast<int>(m_order.size()) - 1, -1 } : locate(to - 1);
        // The chunk that holds the answer: the first whose last item in the
        // stretch is not below.
        const std::vector<T>& lastItems = m_chunks[m_order[last.ordinal]].items;
        if (below(whole ? lastItems.back() : lastItems[static_cast<size_t>(to - 1 - last.start)]))
            return to;
        int low = first.ordinal;
        int high = last.ordinal;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (below(m_lasts[static_cast<size_t>(middle)]))
                low = middle + 1;
            else
                high = middle;
        }
        const std::vector<T>& items = m_chunks[m_order[low]].items;
        const int start
            = low == first.ordinal ? first.start : (low == last.ordinal && !whole ? last.start : prefix(low));
        int lo = std::max(from - start, 0);
        int hi = std::min(to - start, static_cast<int>(items.size()));
        while (lo < hi) {
            const int middle = lo + (hi - lo) / 2;
            if (below(items[static_cast<size_t>(middle)]))
                lo = middle + 1;
            else
                hi = middle;
        }
        // The caller most likely reads the items there next.
        m_cache = { low, start, start + static_cast<int>(items.size()) };
        m_cacheValid = true;
        return start + lo;
    }

    int ChunkCount() const { return static_cast<int>(m_order.size()); }

private:
    struct Chunk {
        std::vector<T> items;
        int ordinal = -1; // place among the chunks; -1 when the id is free
    };
    struct Located {
        int ordinal = 0;
        int start = 0; // position of the chunk's first item
    };

    // The chunk that holds a position in 0..Count-1. Items are mostly read in
    // runs, so the chunk of the last look-up is tried first.
    Located locate(int position) const
    {
        if (m_cacheValid && position >= m_cache.start && position < m_cache.end)
            return { m_cache.ordinal, m_cache.start };
        // Descend the Fenwick tree: the last ordinal whose prefix is <= position.
        int ordinal = 0;
        int remaining = position;
        for (int step = m_treeTop; step > 0; step >>= 1) {
            const int next = ordinal + step;
            if (next < static_cast<int>(m_tree.size()) && m_tree[static_cast<size_t>(next)] <= remaining) {
                ordinal = next;
                remaining -= m_tree[static_cast<size_t>(next)];
            }
        }
        // ordinal counts the chunks wholly before the position.
        const int start = position - remaining;
        m_cache = { ordinal, start, start + static_cast<int>(m_chunks[m_order[ordinal]].items.size()) };
        m_cacheValid = true;
        return { ordinal, start };
    }

    // The number of items in the chunks before an ordinal.
    int prefix(int ordinal) const
    {
        int sum = 0;
        for (int i = ordinal; i > 0; i -= i & -i)
            sum += m_tree[static_cast<size_t>(i)];
        return sum;
    }

    void add(int ordinal, int delta)
    {
        for (int i = ordinal + 1; i < static_cast<int>(m_tree.size()); i += i & -i)
            m_tree[static_cast<size_t>(i)] += delta;
    }

    // Recounts the Fenwick tree and refreshes the chunks' last items.
    void rebuildTree()
    {
        const size_t n = m_order.size();
        m_lasts.resize(n);
        for (size_t o = 0; o < n; ++o) {
            const std::vector<T>& items = m_chunks[m_order[o]].items;
            if (!items.empty())
                m_lasts[o] = items.back();
        }
        m_tree.assign(n + 1, 0);
        for (size_t i = 1; i <= n; ++i) {
            m_tree[i] += static_cast<int>(m_chunks[m_order[i - 1]].items.size());
            const size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                m_tree[parent] += m_tree[i];
        }
        m_treeTop = 1;
        while (static_cast<size_t>(m_treeTop) * 2 <= n)
            m_treeTop *= 2;
        if (n == 0)
            m_treeTop = 0;
        m_cacheValid = false;
    }

    ChunkId newChunk()
    {
        if (!m_freeIds.empty()) {
            const ChunkId id = m_freeIds.back();
            m_freeIds.pop_back();
            return id;
        }
        m_chunks.emplace_back();
        return static_cast<ChunkId>(m_chunks.size() - 1);
    }

    void freeChunk(ChunkId id)
    {
        m_chunks[id].items.clear();
        m_chunks[id].items.shrink_to_fit();
        m_chunks[id].ordinal = -1;
        m_freeIds.push_back(id);
    }

    void renumberFrom(int ordinal)
    {
        for (size_t o = static_cast<size_t>(ordinal); o < m_order.size(); ++o)
            m_chunks[m_order[o]].ordinal = static_cast<int>(o);
    }

    void appendChunk()
    {
        const ChunkId id = newChunk();
        m_order.push_back(id);
        m_chunks[id].ordinal = static_cast<int>(m_order.size()) - 1;
        rebuildTree();
    }

    // The chunk at the ordinal gives its upper half to a new chunk after it.
    void split(int ordinal)
    {
        const ChunkId id = newChunk();
        std::vector<T>& items = m_chunks[m_order[ordinal]].items;
        const auto middle = items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2);
        std::vector<T>& second = m_chunks[id].items;
        second.assign(middle, items.end());
        items.erase(middle, items.end());
        for (const T item : second)
            m_hook(item, id);
        m_order.insert(m_order.begin() + ordinal + 1, id);
        renumberFrom(ordinal + 1);
        rebuildTree();
    }

    // A small chunk is emptied into a neighbour that has room, or dropped
    // when empty. False when it stays (its count is then still to adjust).
    bool joinNeighbour(int ordinal)
    {
        const ChunkId id = m_order[ordinal];
        std::vector<T>& items = m_chunks[id].items;
        if (!items.empty()) {
            if (m_order.size() < 2)
                return false;
            const int into = ordinal + 1 < static_cast<int>(m_order.size()) ? ordinal + 1 : ordinal - 1;
            const ChunkId intoId = m_order[into];
            std::vector<T>& target = m_chunks[intoId].items;
            if (target.size() + items.size() > static_cast<size_t>(kMaxChunk * 3 / 4))
                return false;
            target.insert(into > ordinal ? target.begin() : target.end(), items.begin(), items.end());
            for (const T item : items)
                m_hook(item, intoId);
        }
        freeChunk(id);
        m_order.erase(m_order.begin() + ordinal);
        renumberFrom(ordinal);
        rebuildTree();
        return true;
    }

    Hook m_hook;
    std::vector<Chunk> m_chunks; // by id
    std::vector<ChunkId> m_order; // chunk ids in list order
    std::vector<ChunkId> m_freeIds;
    std::vector<int> m_tree; // Fenwick tree of the chunks' counts, by ordinal + 1
    std::vector<T> m_lasts; // the last item of each chunk, by ordinal (of an empty chunk: stale)
    int m_treeTop = 0; // highest power of two <= number of chunks
    int m_count = 0;
    struct Cache {
        int ordinal = 0;
        int start = 0;
        int end = 0;
    };
    mutable Cache m_cache;
    mutable bool m_cacheValid = false;
};
