#pragma once

// A sparse list of sparse lists: the two-level structure (rows holding
// columns) of the grid. Its items are objects of class T, itself a TSList
// descendant, created on demand by GetOrCreate and owned by the list.

#include "controls/grid/slist/TSList.h"

#include <QDataStream>
#include <type_traits>

template <class T> class TListSList : public TObjectSList<T>
{
    static_assert(std::is_base_of_v<TSList, T>, "the items of a list of lists are sparse lists");

public:
    using Item = TSList::Item;

    // The item at index; when there is none, a new one is made, stored and
    // passed to ItemCreated. A negative index gives nullptr.
    T* GetOrCreate(int index)
    {
        if (T* item = this->GetObject(index))
            return item;
        if (index < 0)
            return nullptr;
        T* item = CreateItem(index);
        if (!item)
            return nullptr;
        this->PutObject(index, item);
        ItemCreated(item, index);
        return item;
    }

    // Stream form: the number n of items holding at least one entry (4
    // bytes), then for each in ascending order its index (4 bytes) and the
    // item's own stream.
    void SaveToStream(QDataStream& stream) const override
    {
        const QDataStream::ByteOrder order = stream.byteOrder();
        stream.setByteOrder(QDataStream::LittleEndian);
        qint32 count = 0;
        this->ForAll([&count](int, Item item) {
            count += reinterpret_cast<const T*>(item)->HighBound() >= 0 ? 1 : 0;
            return 0;
        });
        stream << count;
        this->ForAll([&stream](int index, Item item) {
            const T* list = reinterpret_cast<const T*>(item);
            if (list->HighBound() >= 0) {
                stream.setByteOrder(QDataStream::LittleEndian);
                stream << qint32(index);
                list->SaveToStream(stream);
            }
            return 0;
        });
        stream.setByteOrder(order);
    }

    void LoadFromStream(QDataStream& stream) override
    {
        const QDataStream::ByteOrder order = stream.byteOrder();
        this->Clear();
        stream.setByteOrder(QDataStream::LittleEndian);
        qint32 count = 0;
        stream >> count;
        for (qint32 n = 0; n < count && stream.status() == QDataStream::Ok; ++n) {
            qint32 index = -1;
            stream.setByteOrder(QDataStream::LittleEndian);
            stream >> index;
            if (index < 0 || stream.status() != QDataStream::Ok) {
                stream.setStatus(QDataStream::ReadCorruptData);
                break;
            }
            GetOrCreate(index)->LoadFromStream(stream);
        }
        stream.setByteOrder(order);
    }

protected:
    // Makes a new item for index (the "item class" of the list).
    virtual T* CreateItem(int)
    {
        if constexpr (std::is_default_constructible_v<T>)
            return new T();
        else
            return nullptr; // a list of such items overrides CreateItem
    }
    // Called after GetOrCreate stored a new item.
    virtual void ItemCreated(T*, int) { }
};
