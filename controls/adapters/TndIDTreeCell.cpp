/*
 * Supplies the tree cell's class record and fills in two steps of the shared cell core: toggling a
 * node and drawing its expand box.
 */
#include "controls/adapters/TndIDTreeCell.h"

const TkxCellClass& TndIDTreeCell::Class()
{
    static const TkxCellClass cellClass("TndIDTreeCell", &TKxProEditCell::Class(), &TkxCellClass::Make<TndIDTreeCell>);
    return cellClass;
}

void TndIDTreeCell::ToggleNode(TndIDTreeNode& node)
{
    TKxGridModel* grid = GetGrid();
    if (grid->OnExpandMouseDown) {
        grid->OnExpandMouseDown(this);
        return;
    }
    node.SetExpanded(!node.GetExpanded());
    Invalidate();
}

void TndIDTreeCell::DrawNodeBox(QPainter& canvas, const QPoint& centre, bool expanded, int right)
{
    // The box reaches 4 pixels left of its centre: with right at 50, a centre at 53 still draws
    // and one at 54 does not.
    if (centre.x() - 4 < right)
        DrawBox(canvas, centre, expanded, right);
}
