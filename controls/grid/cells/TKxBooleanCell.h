#pragma once

// A cell whose text is always "True" or "False": a written text other than
// "True" (in any letter case) is stored as "False".

#include "controls/grid/model/TkxCell.h"

class TKxBooleanCell : public TkxCell
{
public:
    using TkxCell::TkxCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

protected:
    void DoSetText(const QString& value) override;
};
