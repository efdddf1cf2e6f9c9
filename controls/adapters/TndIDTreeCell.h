#pragma once

// The cell of a tree grid's tree column: indentation by level, dotted tree
// lines, a box that expands and collapses its node, and the arrow keys Left
// and Right to collapse, go to the parent and expand.

#include "controls/grid/cells/TKxProEditCell.h"

class TndIDTree;
class TndIDTreeNode;

// What the tree cells of a grid ask the adapter that lays them out.
class IndTreeCellSource
{
public:
    virtual TndIDTree* CellTree() const = 0;
    // Whether a node's text is drawn bold.
    virtual bool TopLevelBold() const = 0;

protected:
    ~IndTreeCellSource() = default;
};

class TndIDTreeCell : public TKxProEditCell
{
public:
    using TKxProEditCell::TKxProEditCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    // The tree of the adapter attached to the grid (nullptr without one).
    TndIDTree* Tree() const;
    // The node of the cell's row; nullptr without a tree or beyond the nodes.
    TndIDTreeNode* Node() const;

    bool IsBlank() const override;
    bool WantSpecialKey(int key, Qt::KeyboardModifiers shift) const override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) override;
    void PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord) override;

    // The indentation of one level and the box's place in it, in pixels.
    static constexpr int kIndent = 20;
};
