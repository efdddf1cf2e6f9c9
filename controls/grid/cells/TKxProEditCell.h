#pragma once

// The ordinary editable cell, the grid's default cell class. Editing with the
// in-place editor builds on it.

#include "controls/grid/model/TkxCell.h"

class TKxProEditCell : public TkxCell
{
public:
    using TkxCell::TkxCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }
};
