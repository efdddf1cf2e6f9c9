/*
 * Stores each string as a heap-allocated QString whose pointer is the list item, deleted by
 * FreeItem or Clear.
 */
#include "controls/grid/slist/TStringSList.h"

namespace
{

QString* stringOf(TSList::Item item)
{
    return reinterpret_cast<QString*>(item);
}

} // namespace

TStringSList::~TStringSList()
{
    // Must happen here, as the base destructor cannot delete the strings.
    TStringSList::Clear();
}

QString TStringSList::GetString(int index) const
{
    const Item item = Get(index);
    return item ? *stringOf(item) : QString();
}

void TStringSList::SetString(int index, const QString& value)
{
    if (index < 0)
        return;
    // Assigning in place keeps the item's pointer unchanged.
    if (const Item item = Get(index)) {
        *stringOf(item) = value;
        return;
    }
    Put(index, reinterpret_cast<Item>(new QString(value)));
}

void TStringSList::FreeItem(Item item)
{
    delete stringOf(item);
}

void TStringSList::Clear()
{
    TakeAll([](Item item) { delete stringOf(item); });
    TSList::Clear();
}
