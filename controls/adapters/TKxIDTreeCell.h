#pragma once

// The tree column's cell of a tree grid over a record set: as TndIDTreeCell,
// over a TKxIDTree. A press on the box always toggles the node.

#include "controls/grid/cells/TKxProEditCell.h"

class TKxIDTree;
class TKxIDTreeNode;

// What the tree cells ask the adapter that lays them out.
class IKxTreeCellSource
{
public:
    virtual TKxIDTree* CellTree() const = 0;

protected:
    ~IKxTreeCellSource() = default;
};

class TKxIDTreeCell : public TKxProEditCell
{
public:
    using TKxProEditCell::TKxProEditCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    TKxIDTree* Tree() const;
    TKxIDTreeNode* Node() const;

    bool IsBlank() const override;
    bool WantSpecialKey(int key, Qt::KeyboardModifiers shift) const override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) override;
    void PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord) override;

protected:
    // The box centred at centre; a plus when not expanded.
    virtual void DrawExpandBox(QPainter& canvas, const QPoint& centre, bool expanded);
};
