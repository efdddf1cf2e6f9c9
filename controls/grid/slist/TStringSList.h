#pragma once

// A sparse list of strings. An empty string is stored as an item too, so it
// counts towards HighBound; an index never set reads as the empty string.

#include "controls/grid/slist/TSList.h"

#include <QString>

class TStringSList : public TSList
{
public:
    ~TStringSList() override;

    QString GetString(int index) const;
    // Overwrites the stored string, or stores a new one. A negative index is
    // ignored.
    void SetString(int index, const QString& value);

    void FreeItem(Item item) override;
    void Clear() override;
};
