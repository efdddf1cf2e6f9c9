#pragma once

// The tree column's cell of a tree grid over a record set: the tree cell
// core bound to the TKxIDTree of the TKxGridTreeDBA attached to the grid.
// A press on the box always toggles the node.

#include "controls/adapters/TIDTreeCellCore.h"
#include "dataset/recordset/TKxIDTree.h"

// What the tree cells ask the adapter that lays them out.
class IKxTreeCellSource
{
public:
    virtual TKxIDTree* CellTree() const = 0;

protected:
    ~IKxTreeCellSource() = default;
};

class TKxIDTreeCell : public TIDTreeCellCore<TKxIDTree, TKxIDTreeNode, IKxTreeCellSource>
{
public:
    using TIDTreeCellCore::TIDTreeCellCore;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

protected:
    void ToggleNode(TKxIDTreeNode& node) override;
    void DrawNodeBox(QPainter& canvas, const QPoint& centre, bool expanded, int right) override;
    // The box centred at centre; a plus when not expanded.
    virtual void DrawExpandBox(QPainter& canvas, const QPoint& centre, bool expanded);
};
