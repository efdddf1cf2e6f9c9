#pragma once

// A sparse list: it maps a non-negative index to a pointer-sized item and
// stores nothing for indexes that were never set. Items live in sections of
// 16 consecutive slots (256 for lists read from a stream that says so),
// allocated when an index inside them is first written; a directory of
// section pointers finds a slot in constant time, so cheaply that a read
// needs no cache in front of it (a one-entry cache costs a random read more
// in its upkeep than it saves on a repeated one).
//
// The grid keeps everything per row, per column and per cell in such lists,
// so memory grows with what is set, not with the index range.
//
// The section count is 32-bit: every non-negative int index can be stored
// (a 16-bit count would stop at index 1,048,559).

#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

class QDataStream;

class TSList
{
public:
    // A pointer-sized value; 0 (nil) means "no item".
    using Item = std::intptr_t;

    TSList() = default;
    virtual ~TSList();
    TSList(const TSList&) = delete;
    TSList& operator=(const TSList&) = delete;

    // The item at index; 0 when the index is negative, above HighBound or
    // never set. One compare, a shift, a mask and two loads: the directory
    // always reaches the section of HighBound.
    Item Get(int index) const
    {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_highBound) + 1u)
            return 0;
        const Item* slots = m_sections.data()[index >> m_shift];
        return slots ? slots[index & m_mask] : 0;
    }

    // Stores an item. A negative index is ignored; storing nil where nothing
    // is stored allocates nothing.
    void Put(int index, Item item);

    // Calls apply(index, item) for every non-nil item in ascending order and
    // stops at the first call that answers non-zero, which it returns; 0 when
    // all were visited.
    template <class Apply> int ForAll(Apply&& apply) const
    {
        const int sectionSize = SectionSize();
        for (std::size_t s = 0; s < m_sections.size(); ++s) {
            const Item* slots = m_sections[s];
            if (!slots)
                continue;
            const int base = static_cast<int>(s) << m_shift;
            for (int i = 0; i < sectionSize; ++i) {
                if (slots[i] == 0)
                    continue;
                if (const int answer = apply(base + i, slots[i]))
                    return answer;
            }
        }
        return 0;
    }

    // Moves every item above index one place down (the item at index is
    // overwritten, not freed), then IndicesChanged(index, old HighBound).
    void Delete(int index);
    // Moves the items from index on one place up and stores item at index,
    // then IndicesChanged(index + 1, new HighBound) and IndicesChanged(index,
    // index).
    void Insert(int index, Item item);
    // Sets Count; every item at ACount or above is passed to FreeItem and
    // removed.
    void SetCount(int count);
    // delta > 0 inserts that many nil items at index; delta < 0 frees and
    // deletes -delta items from index on.
    void ShiftItems(int index, int delta);

    int HighBound() const { return m_highBound; }
    int Count() const { return m_count; }
    int SectionSize() const { return 1 << m_shift; }
    // Bytes held by the directory and the sections (not the items' own).
    std::size_t AllocatedBytes() const;

    // Called after items moved: the items from..to have new indexes.
    virtual void IndicesChanged(int from, int to);
    // Called for an item that leaves the list by SetCount or ShiftItems, or
    // by Clear in an owning list.
    virtual void FreeItem(Item item);
    // Stream form, little-endian: quantum (1 byte), Count (4), the number n of
    // allocated sections (4), then n times the section number (4) and the
    // section's slots (4 bytes each). Meant for lists of integers.
    virtual void LoadFromStream(QDataStream& stream);
    virtual void SaveToStream(QDataStream& stream) const;
    // Frees every section and the directory; the quantum stays.
    virtual void Clear();

protected:
    // Empties the list and hands every item that was in it to take, in
    // ascending order. The list is already empty while take runs, so an item
    // that removes itself from the list on destruction finds nothing.
    template <class Take> void TakeAll(Take&& take)
    {
        std::vector<Item*> sections;
        sections.swap(m_sections);
        std::vector<std::unique_ptr<Item[]>> chunks; // freed when done
        chunks.swap(m_chunks);
        m_chunkNext = nullptr;
        m_chunkFree = 0;
        m_allocatedSections = 0;
        const int sectionSize = SectionSize();
        m_highBound = -1;
        for (const Item* slots : sections) {
            if (!slots)
                continue;
            for (int i = 0; i < sectionSize; ++i) {
                if (slots[i] != 0)
                    take(slots[i]);
            }
        }
    }

private:
    Item* slotFor(int index); // allocates the section
    void setQuantum(int quantum);
    void recomputeHighBound(int from);
    void moveItems(int from, int to, int delta); // items from..to move by delta

    Item* newSection();

    // The directory: a section per slot, nullptr where none was allocated.
    // Sections are cut from chunks that double in size (up to 64 sections),
    // so the sections of a list lie together in memory however fragmented
    // the heap is; they are freed only all at once.
    std::vector<Item*> m_sections;
    std::vector<std::unique_ptr<Item[]>> m_chunks;
    Item* m_chunkNext = nullptr;
    int m_chunkFree = 0;
    int m_allocatedSections = 0;
    int m_shift = 4;
    int m_mask = 15;
    int m_highBound = -1;
    int m_count = 0;
    quint8 m_quantum = 0;
};

// A sparse list that owns its items as objects of class T and deletes them
// when they leave by SetCount or ShiftItems, or when the list is cleared or
// destroyed.
template <class T> class TObjectSList : public TSList
{
public:
    ~TObjectSList() override { TObjectSList::Clear(); }

    T* GetObject(int index) const { return reinterpret_cast<T*>(Get(index)); }
    void PutObject(int index, T* object) { Put(index, reinterpret_cast<Item>(object)); }

    void FreeItem(Item item) override { delete reinterpret_cast<T*>(item); }
    void Clear() override
    {
        TakeAll([](Item item) { delete reinterpret_cast<T*>(item); });
        TSList::Clear();
    }
};
