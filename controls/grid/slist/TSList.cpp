/*
 * Maps indexes to items through fixed-size sections: the high bits of an index pick a directory
 * entry and the low bits a slot, so with 16 slots index 37 is slot 5 of section 2. Real items are
 * written through slotFor, which takes sections from newSection on demand. m_highBound is the
 * index of the last non-nil item, or -1, and Get relies on the directory reaching it. moveItems
 * leaves that bound stale, so Delete, Insert and ShiftItems correct it before they call
 * IndicesChanged.
 */
#include "controls/grid/slist/TSList.h"

#include <QDataStream>
#include <algorithm>
#include <climits>

namespace
{

// Sets the stream little-endian for the lifetime of the guard.
class LittleEndian
{
public:
    explicit LittleEndian(QDataStream& stream)
        : m_stream(stream)
        , m_order(stream.byteOrder())
    {
        m_stream.setByteOrder(QDataStream::LittleEndian);
    }
    ~LittleEndian() { m_stream.setByteOrder(m_order); }
    LittleEndian(const LittleEndian&) = delete;
    LittleEndian& operator=(const LittleEndian&) = delete;

private:
    QDataStream& m_stream;
    QDataStream::ByteOrder m_order;
};

} // namespace

// The derived part is already gone when this runs, so a list that owns its items must clear itself
// in its own destructor.
TSList::~TSList() = default;

void TSList::Put(int index, Item item)
{
    if (index < 0)
        return;
    if (item == 0) {
        if (index > m_highBound)
            return;
        const auto section = static_cast<std::size_t>(index >> m_shift);
        Item* slots = section < m_sections.size() ? m_sections[section] : nullptr;
        if (!slots || slots[index & m_mask] == 0)
            return;
        slots[index & m_mask] = 0;
        // Only removing the top item can lower the bound; a nil stored below it leaves the bound
        // alone.
        if (index == m_highBound)
            recomputeHighBound(index);
        return;
    }
    *slotFor(index) = item;
    m_highBound = std::max(m_highBound, index);
}

TSList::Item* TSList::slotFor(int index)
{
    const auto section = static_cast<std::size_t>(index >> m_shift);
    if (section >= m_sections.size())
        m_sections.resize(section + 1);
    Item*& slots = m_sections[section];
    if (!slots)
        slots = newSection();
    return &slots[index & m_mask];
}

TSList::Item* TSList::newSection()
{
    if (m_chunkFree == 0) {
        // A new chunk holds as many sections as were handed out so far, giving sizes 1, 1, 2, 4, 8
        // and so on up to 1024. make_unique zeroes them, so fresh slots read as nil.
        const int sections = std::clamp(m_allocatedSections, 1, 1024);
        m_chunks.push_back(std::make_unique<Item[]>(static_cast<std::size_t>(sections) * SectionSize()));
        m_chunkNext = m_chunks.back().get();
        m_chunkFree = sections;
    }
    Item* slots = m_chunkNext;
    m_chunkNext += SectionSize();
    --m_chunkFree;
    ++m_allocatedSections;
    return slots;
}

// No item may lie above from, as it would be missed. With from at -1 the loop does not run and the
// bound becomes -1.
void TSList::recomputeHighBound(int from)
{
    // Walks down from the old bound: the same answer as an ascending walk, in
    // the time of the slots above the new bound.
    for (int s = std::min(from >> m_shift, static_cast<int>(m_sections.size()) - 1); s >= 0; --s) {
        const Item* slots = m_sections[static_cast<std::size_t>(s)];
        if (!slots)
            continue;
        const int top = s == (from >> m_shift) ? (from & m_mask) : m_mask;
        for (int i = top; i >= 0; --i) {
            if (slots[i] != 0) {
                m_highBound = (s << m_shift) + i;
                return;
            }
        }
    }
    m_highBound = -1;
}

void TSList::moveItems(int from, int to, int delta)
{
    // Moves the items from..to by delta; the slots they leave become nil.
    auto read = [this](int index) -> Item {
        const auto section = static_cast<std::size_t>(index >> m_shift);
        const Item* slots = section < m_sections.size() ? m_sections[section] : nullptr;
        return slots ? slots[index & m_mask] : 0;
    };
    // Put is not used because it would change the bound and rescan in the middle of a move. Nil
    // over nil is skipped, so gaps allocate no section.
    auto write = [this, &read](int index, Item item) {
        if (item != 0)
            *slotFor(index) = item;
        else if (read(index) != 0)
            m_sections[static_cast<std::size_t>(index >> m_shift)][index & m_mask] = 0;
    };
    // Moving up copies from the top down, so that no item is overwritten before it is read; moving
    // down runs the other way.
    if (delta > 0) {
        for (int i = to; i >= from; --i)
            write(i + delta, read(i));
        for (int i = from; i < std::min(from + delta, to + 1); ++i)
            write(i, 0);
    } else if (delta < 0) {
        // Moving 5..9 by -3 fills 2..6, and the second loop then clears 7..9.
        for (int i = from; i <= to; ++i)
            write(i + delta, read(i));
        // Everything above the moved block's new top is vacated, the
        // overwritten range included.
        for (int i = std::max(to + delta + 1, 0); i <= to; ++i)
            write(i, 0);
    }
}

void TSList::Delete(int index)
{
    if (index < 0 || index > m_highBound)
        return;
    const int oldHigh = m_highBound;
    if (index < oldHigh)
        moveItems(index + 1, oldHigh, -1);
    else
        Put(index, 0);
    recomputeHighBound(oldHigh);
    IndicesChanged(index, oldHigh);
}

void TSList::Insert(int index, Item item)
{
    if (index < 0)
        return;
    if (index <= m_highBound) {
        moveItems(index, m_highBound, 1);
        ++m_highBound;
    }
    if (item != 0) {
        *slotFor(index) = item;
        m_highBound = std::max(m_highBound, index);
    }
    recomputeHighBound(m_highBound);
    // The range can be reversed, meaning empty: inserting an item at 5 into an empty list reports
    // (6, 5), then (5, 5).
    IndicesChanged(index + 1, m_highBound);
    IndicesChanged(index, index);
}

void TSList::SetCount(int count)
{
    m_count = count;
    // Each pass frees the top item and Put lowers the bound to the next one: with items at 3, 8
    // and 20, a count of 5 frees 20, then 8.
    while (m_highBound >= 0 && m_highBound >= count) {
        const int index = m_highBound;
        FreeItem(Get(index));
        Put(index, 0);
    }
}

void TSList::ShiftItems(int index, int delta)
{
    if (index < 0 || delta == 0 || index > m_highBound)
        return;
    if (delta > 0) {
        if (m_highBound > INT_MAX - delta)
            return; // the items would move past the largest index
        moveItems(index, m_highBound, delta);
        m_highBound += delta;
        recomputeHighBound(m_highBound);
        IndicesChanged(index + delta, m_highBound);
        return;
    }
    const int count = -delta;
    const int oldHigh = m_highBound;
    // Comparing with the distance first keeps index + count from overflowing. Index 2, delta -3
    // and bound 9 free 2..4, then 5..9 move down by 3.
    const int last = count > oldHigh - index ? oldHigh : index + count - 1;
    for (int i = index; i <= last; ++i) {
        if (const Item item = Get(i))
            FreeItem(item);
    }
    if (last < oldHigh) {
        moveItems(last + 1, oldHigh, index - last - 1);
    } else {
        for (int i = index; i <= oldHigh; ++i)
            Put(i, 0);
    }
    recomputeHighBound(oldHigh);
    IndicesChanged(index, oldHigh);
}

std::size_t TSList::AllocatedBytes() const
{
    std::size_t bytes = m_sections.capacity() * sizeof(Item*) + m_chunks.capacity() * sizeof(m_chunks[0]);
    const int used = m_allocatedSections + m_chunkFree;
    return bytes + static_cast<std::size_t>(used) * static_cast<std::size_t>(SectionSize()) * sizeof(Item);
}

void TSList::IndicesChanged(int, int)
{
}

void TSList::FreeItem(Item)
{
}

// Drops the storage without calling FreeItem, so owning lists delete their items first through
// TakeAll. Count stays as it was.
void TSList::Clear()
{
    m_sections.clear();
    m_sections.shrink_to_fit();
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_chunkNext = nullptr;
    m_chunkFree = 0;
    m_allocatedSections = 0;
    m_highBound = -1;
}

// The list must be empty here, because items already stored would be looked up with the wrong
// shift and mask.
void TSList::setQuantum(int quantum)
{
    m_quantum = static_cast<quint8>(quantum);
    m_shift = quantum == 1 ? 8 : 4;
    m_mask = (1 << m_shift) - 1;
}

void TSList::SaveToStream(QDataStream& stream) const
{
    const LittleEndian order(stream);
    qint32 allocated = 0;
    for (const auto& slots : m_sections)
        allocated += slots ? 1 : 0;
    stream << m_quantum << qint32(m_count) << allocated;
    for (std::size_t s = 0; s < m_sections.size(); ++s) {
        const Item* slots = m_sections[s];
        if (!slots)
            continue;
        stream << qint32(s);
        // Each item is cut to 32 bits. One 16-slot section makes a stream of 9 + 4 + 64 = 77
        // bytes.
        for (int i = 0; i < SectionSize(); ++i)
            stream << qint32(slots[i]);
    }
}

void TSList::LoadFromStream(QDataStream& stream)
{
    const LittleEndian order(stream);
    Clear();
    quint8 quantum = 0;
    qint32 count = 0;
    qint32 sections = 0;
    stream >> quantum >> count >> sections;
    if (stream.status() != QDataStream::Ok || quantum > 1 || sections < 0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    setQuantum(quantum);
    m_count = count;
    // Keeps every slot index within int: with 16 slots the last section is 134217727, whose slot
    // 15 is index 2147483647.
    const int lastSection = INT_MAX >> m_shift;
    for (qint32 n = 0; n < sections; ++n) {
        qint32 section = -1;
        stream >> section;
        if (stream.status() != QDataStream::Ok || section < 0 || section > lastSection) {
            Clear();
            stream.setStatus(QDataStream::ReadCorruptData);
            return;
        }
        for (int i = 0; i < SectionSize(); ++i) {
            qint32 value = 0;
            stream >> value;
            if (value != 0)
                *slotFor((section << m_shift) + i) = value;
        }
    }
    if (stream.status() != QDataStream::Ok) {
        Clear();
        return;
    }
    m_highBound = m_sections.empty() ? -1 : static_cast<int>(m_sections.size() << m_shift) - 1;
    recomputeHighBound(m_highBound);
}
