/*
 * Switches a tree node between expanded and collapsed and draws its box, which subclasses can
 * restyle by overriding DrawExpandBox.
 */
#include "controls/adapters/TKxIDTreeCell.h"

const TkxCellClass& TKxIDTreeCell::Class()
{
    static const TkxCellClass cellClass("TKxIDTreeCell", &TKxProEditCell::Class(), &TkxCellClass::Make<TKxIDTreeCell>);
    return cellClass;
}

void TKxIDTreeCell::ToggleNode(TKxIDTreeNode& node)
{
    // Held until return, so the row changes of the toggle fall inside one grid update.
    TKxGridModel::UpdateGuard update(*GetGrid());
    node.SetExpanded(!node.GetExpanded());
    Invalidate();
}

void TKxIDTreeCell::DrawNodeBox(QPainter& canvas, const QPoint& centre, bool expanded, int)
{
    DrawExpandBox(canvas, centre, expanded);
}

void TKxIDTreeCell::DrawExpandBox(QPainter& canvas, const QPoint& centre, bool expanded)
{
    DrawBox(canvas, centre, expanded, 0);
}
