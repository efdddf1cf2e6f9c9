/*
 * Builds, searches and frees the values of one data record. CreateFor replaces everything with one
 * main block that holds a value for each field of a list, and FindOrCreate adds a block of one
 * value for a field not found there. Find looks in the main block first and then through all
 * values. Clear frees both kinds of block, also on destruction, so pointers to values do not
 * outlive it.
 */
#include "dataset/TndValue.h"

#include "dataset/TndField.h"

#include <algorithm>
#include <memory>
#include <new>

TndValueList::~TndValueList()
{
    Clear();
}

// One allocation: the header, the values, the text slots (textSlots gives
// each value's, or -1) and, for a block without a shared layout, its fields.
TndValue* TndValueList::createBlock(TndDataRecord* record, int count, TndField* const* fields, const int* textSlots,
    int textCount, TndFieldList::Layout layout)
{
    // The parts follow each other without padding, which holds only while no part needs a stricter
    // alignment than the one before it.
    static_assert(sizeof(TndValue::Block) % alignof(TndValue) == 0 && alignof(QString) <= alignof(TndValue)
        && alignof(TndField*) <= alignof(QString));
    if (count > 0xFFFF)
        throw EndDataSet(QStringLiteral("Too many fields: %1").arg(count));
    const size_t fieldBytes = layout ? 0 : count * sizeof(TndField*);
    const size_t size = sizeof(TndValue::Block) + count * sizeof(TndValue) + textCount * sizeof(QString) + fieldBytes;
    char* memory = static_cast<char*>(::operator new(size));
    auto* values = reinterpret_cast<TndValue*>(memory + sizeof(TndValue::Block));
    auto* texts = reinterpret_cast<QString*>(values + count);
    TndField* const* blockFields = fields;
    // Without a shared layout the field pointers are copied into the block, because the caller's
    // array may be short-lived: FindOrCreate passes the address of its own parameter. copy_n
    // returns the end of the copy, so count is taken off to get its start.
    if (!layout)
        blockFields = std::copy_n(fields, count, reinterpret_cast<TndField**>(texts + textCount)) - count;
    new (memory) TndValue::Block { record, blockFields, std::move(layout), count, textCount, false };
    for (int i = 0; i < textCount; ++i)
        new (texts + i) QString();
    for (int i = 0; i < count; ++i)
        new (values + i) TndValue(i, textSlots[i] >= 0 ? texts + textSlots[i] : nullptr);
    return values;
}

void TndValueList::destroyBlock(TndValue* first)
{
    TndValue::Block* block = first->block();
    const int count = block->count;
    const int textCount = block->textCount;
    // Values go first, then the texts, and the header last, since it holds the flag read here and
    // marks the start of the allocation.
    if (block->someOwn) { // else the values hold nothing to release
        for (int i = 0; i < count; ++i)
            first[i].~TndValue();
    }
    std::destroy_n(reinterpret_cast<QString*>(first + count), textCount);
    block->~Block();
    ::operator delete(static_cast<void*>(block));
}

TndValue* TndValueList::Find(const TndField* field) const
{
    // The field's index is only a hint to its place in the main block, so the field found there is
    // compared before it is trusted. Otherwise a linear search decides.
    if (field && field->Index() >= 0 && field->Index() < m_blockCount && m_block[field->Index()].Field() == field)
        return m_block + field->Index();
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->Field() == field)
            return Items(i);
    }
    return nullptr;
}

TndValue* TndValueList::FindOrCreate(TndField* field)
{
    if (TndValue* value = Find(field))
        return value;
    // Room is made before the block is created, so that push_back cannot throw and leak it.
    m_extra.reserve(m_extra.size() + 1);
    // A single text uses slot 0 and so a text count of 1; slot -1 gives a count of 0.
    const int textSlot = TndValue::holdsText(field->DataType()) ? 0 : -1;
    m_extra.push_back(createBlock(m_record, 1, &field, &textSlot, textSlot + 1, nullptr));
    return m_extra.back();
}

void TndValueList::CreateFor(const TndFieldList& fields)
{
    Clear();
    if (fields.Count() == 0)
        return;
    TndFieldList::Layout layout = fields.ValueLayout();
    // All that is needed from the layout is read before the call, as the move may empty it before
    // the other arguments are evaluated.
    const int count = static_cast<int>(layout->fields.size());
    TndField* const* fieldArray = layout->fields.data();
    const int* textSlots = layout->textSlots.data();
    const int textCount = layout->textCount;
    m_block = createBlock(m_record, count, fieldArray, textSlots, textCount, std::move(layout));
    m_blockCount = count;
}

void TndValueList::Clear()
{
    for (TndValue* value : m_extra)
        destroyBlock(value);
    m_extra.clear();
    if (m_block) {
        destroyBlock(m_block);
        m_block = nullptr;
        m_blockCount = 0;
    }
}
