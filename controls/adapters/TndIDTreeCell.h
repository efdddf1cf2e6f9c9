#pragma once

// The cell of a tree grid's tree column over a TndIDTree: the tree cell
// core bound to the tree of the TndGridTreeDBA attached to the grid. A
// press on the box toggles the node unless the grid's OnExpandMouseDown
// takes it.

#include "controls/adapters/TIDTreeCellCore.h"
#include "dataset/TndIDTree.h"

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

class TndIDTreeCell : public TIDTreeCellCore<TndIDTree, TndIDTreeNode, IndTreeCellSource>
{
public:
    using TIDTreeCellCore::TIDTreeCellCore;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    // The indentation of one level and the box's place in it, in pixels.
    static constexpr int kIndent = treecell::kIndent;

protected:
    void ToggleNode(TndIDTreeNode& node) override;
    // Cut at the cell's right edge; none when it starts beyond it.
    void DrawNodeBox(QPainter& canvas, const QPoint& centre, bool expanded, int right) override;
};
