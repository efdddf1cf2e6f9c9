#include "controls/grid/cells/TKxProEditCell.h"

const TkxCellClass& TKxProEditCell::Class()
{
    static const TkxCellClass cellClass("TKxProEditCell", &TkxCell::Class(), &TkxCellClass::Make<TKxProEditCell>);
    return cellClass;
}
