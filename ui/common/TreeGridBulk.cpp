/*
 * Puts large changes of a tree grid between a begin and an end step, and toggles single nodes with
 * or without that bracket.
 */
#include "ui/common/TreeGridBulk.h"

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "dataset/TndIDTree.h"
#include "ui/common/WaitCursor.h"
#include "ui/common/WindowHelpers.h"

void BeginBulkTreeView(TKXGrid& grid, TndGridTreeDBA& adapter)
{
    grid.BeginUpdate();
    grid.OnCellGetColor = nullptr;
    DisableRedraw(&grid);
    adapter.BeginUpdate();
}

void EndBulkTreeView(TKXGrid& grid, TndGridTreeDBA& adapter, TKxCellGetColorEvent colors)
{
    adapter.EndUpdate();
    EnableRedraw(&grid);
    grid.OnCellGetColor = std::move(colors);
    grid.EndUpdate();
}

void ToggleTreeGridNode(TKXGrid& grid, TndIDTreeNode& node, int row, const std::function<void()>& beginBulk,
    const std::function<void()>& endBulk)
{
    // 10000 descendants still go the direct way, 10001 take the bracket.
    if (node.GetDescendantCount() < kDirectToggleLimit) {
        grid.BeginUpdate();
        node.SetExpanded(!node.GetExpanded());
        grid.EndUpdate();
        grid.InvalidateRows(row, 1);
        return;
    }
    WaitCursor wait;
    struct Bracket {
        const std::function<void()>& end;
        ~Bracket() { end(); }
    };
    beginBulk();
    // Made only after beginBulk has returned; destroyed before `wait`, so endBulk still runs under
    // the wait cursor, even when SetExpanded throws.
    const Bracket bracket { endBulk };
    node.SetExpanded(!node.GetExpanded());
}
