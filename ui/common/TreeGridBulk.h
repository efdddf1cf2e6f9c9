#pragma once

#include "controls/grid/model/TGridTypes.h"

#include <functional>

class TKXGrid;
class TndGridTreeDBA;
class TndIDTreeNode;

// Bulk changes of a tree grid's visible rows (expanding to a level, opening a
// large subtree) run inside a frame's bulk bracket, so that the grid lays out
// and paints once.

// Opens the bracket: the grid's update begun, its colour event detached, its
// redrawing off and the adapter's update begun.
void BeginBulkTreeView(TKXGrid& grid, TndGridTreeDBA& adapter);
// Closes it in reverse order; the grid takes `colors` as its colour event
// again before its update ends.
void EndBulkTreeView(TKXGrid& grid, TndGridTreeDBA& adapter, TKxCellGetColorEvent colors);

// A frame's bulk bracket (its BeginBulkView and EndBulkView), closed on every
// path out.
template <class Frame> class BulkView
{
public:
    explicit BulkView(Frame& frame)
        : m_frame(frame)
    {
        m_frame.BeginBulkView();
    }
    ~BulkView() { m_frame.EndBulkView(); }
    BulkView(const BulkView&) = delete;
    BulkView& operator=(const BulkView&) = delete;

private:
    Frame& m_frame;
};

// Below this many descendants a node opens or closes without the bracket.
constexpr int kDirectToggleLimit = 10001;

// Opens or closes the node shown at `row` of a tree grid. A small subtree
// changes directly and only the node's row is repainted; a larger one
// changes under the wait cursor between `beginBulk` and `endBulk` (the
// frame's bracket), which is closed also on failure.
void ToggleTreeGridNode(TKXGrid& grid, TndIDTreeNode& node, int row, const std::function<void()>& beginBulk,
    const std::function<void()>& endBulk);
