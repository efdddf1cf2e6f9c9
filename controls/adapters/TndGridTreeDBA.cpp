/*
 * Ties an ID tree and its data view to a grid by converting between three positions: the grid row,
 * the node's flat index (the row less the fixed rows) and the record's index in the view. Notices
 * from the view bring record indexes, which become rows through the record's key; hooks from the
 * grid bring rows, which become nodes. Insert, delete and the moves first put the tree's selection
 * on the grid's current row, then act on the selected node or on the branches of the selected
 * block. A bound tree must be set active and be in step with the view before its rows mean
 * anything.
 */
#include "controls/adapters/TndGridTreeDBA.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"

#include <QScopeGuard>

// The adapter starts with a tree of its own, so a view set before any outside tree has somewhere
// to go. m_ownTree owns that tree, while m_idTree points at whichever tree is bound and owns
// nothing.
TndGridTreeDBA::TndGridTreeDBA(QObject* parent)
    : TndCustomGridDBA(parent)
    , m_ownTree(std::make_unique<TndIDTree>())
{
    m_ownTree->SetAutoCreateKey(true);
    SetIDTree(m_ownTree.get());
}

// Unbinds before it destroys: whichever tree is bound is let go while the adapter is still whole,
// and the own tree is not destroyed while it is still the bound one.
TndGridTreeDBA::~TndGridTreeDBA()
{
    SetIDTree(nullptr);
    m_ownTree.reset();
}

bool TndGridTreeDBA::viewOpen() const
{
    return GetActive();
}

void TndGridTreeDBA::SetIDTree(TndIDTree* tree)
{
    // When ChangeTree answers false, the view and the rows stay as they are.
    if (!ChangeTree(tree))
        return;
    // The view comes from the new tree. A view set earlier on the adapter is not carried over to
    // it, and no tree means no view.
    SetDataView(m_idTree ? m_idTree->DataView() : nullptr);
    if (Grid() && m_idTree && m_idTree->GetDataActive())
        RefillRows(*Grid(), true);
}

void TndGridTreeDBA::SetDataView(TndDataView* view)
{
    // The tree takes the view before the base class does, so whatever the base does with the new
    // view finds the tree already on it.
    if (m_idTree)
        m_idTree->SetDataView(view);
    TndCustomGridDBA::SetDataView(view);
}

void TndGridTreeDBA::SetGrid(TKXGrid* grid)
{
    // The base goes first, because Grid() below has to answer with the new grid.
    TndCustomGridDBA::SetGrid(grid);
    if (!Grid())
        return;
    ShowTreeColumn(*Grid());
    // A grid attached after the tree became active has missed the tree's earlier notices, so its
    // rows are built here from the tree's present state.
    if (m_idTree && m_idTree->GetDataActive()) {
        RefillRows(*Grid(), true);
        ApplyColumns();
    }
}

// start counts nodes, so the fixed rows are added: node 4 under 1 fixed row is row 5. At most
// count flags are passed on; of 5 flags with a count of 3 the first 3 are used, and a shorter list
// goes through whole.
void TndGridTreeDBA::NodesVisibilityChanged(TndIDTree*, const std::vector<bool>& visibleList, int start, int count)
{
    if (!Grid())
        return;
    if (static_cast<int>(visibleList.size()) == count)
        Grid()->SetRowsVisible(start + Grid()->FixedRowCount(), visibleList);
    else
        Grid()->SetRowsVisible(start + Grid()->FixedRowCount(),
            std::vector<bool>(visibleList.begin(), visibleList.begin() + std::min<size_t>(visibleList.size(), count)));
}

// Nothing is done on the tree's notice; the view's own notice of a changed record, RecordChanged,
// repaints the row.
void TndGridTreeDBA::NodeRecordChanged(int, TndNodeChangeKind)
{
}

// The tree has moved to another view. The adapter follows by the same path as a view set from
// outside.
void TndGridTreeDBA::DataViewChanged(TndDataView* view)
{
    SetDataView(view);
}

// Clears the pointer without another call on the tree, which is on its way out. The other methods
// test m_idTree before they use it.
void TndGridTreeDBA::TreeDestroying()
{
    m_idTree = nullptr;
}

// ---- the view's notices

void TndGridTreeDBA::ActiveChanged()
{
    if (IsUpdating())
        return;
    TndCustomGridDBA::ActiveChanged();
    if (!m_idTree)
        return;
    // The tree follows the view's state first, so the node count below is read after it has opened
    // or closed.
    m_idTree->SetActive(GetActive());
    // Room for typing new nodes below the last one.
    TKXGrid* grid = Grid();
    if (grid && GetActive() && !grid->Editing()) {
        // With 1 fixed row, 10 nodes and an extend count of 2 the grid needs 13 rows. The count is
        // raised here but not lowered, and it is left alone during an edit.
        const int rows = grid->FixedRowCount() + m_idTree->GetCount() + ExtendRowCount();
        if (grid->RowCount() < rows)
            grid->SetRowCount(rows);
    }
}

// The rows are kept by the tree's notices, so a refresh asked for by the view has nothing to
// rebuild here.
void TndGridTreeDBA::RefreshGrid()
{
}

// Goes from a view index to a node by way of the key, since the view's order and the tree's flat
// order may differ. Gives nullptr without a tree, key field or view, for an index with no record,
// and for a key the tree does not find.
TndIDTreeNode* TndGridTreeDBA::nodeOfRecordAt(int index) const
{
    if (!m_idTree || !m_idTree->KeyField() || !DataView())
        return nullptr;
    const TndDataRecord* record = DataView()->Records(index);
    return record ? m_idTree->FindNode(m_idTree->RecordKey(record)) : nullptr;
}

void TndGridTreeDBA::RecordChanged(int index)
{
    TKXGrid* grid = Grid();
    if (IsUpdating() || !GetActive() || !grid || !m_idTree || !m_idTree->KeyField())
        return;
    // A negative index names no single record, so the whole grid is repainted.
    if (index < 0) {
        grid->InvalidateGrid();
        return;
    }
    if (const TndIDTreeNode* node = nodeOfRecordAt(index))
        grid->InvalidateRows(node->FlatIndex() + grid->FixedRowCount(), 1);
}

// Brings the grid's row and the tree's selection to the record the view has gone to.
void TndGridTreeDBA::GotoRecord(int index)
{
    TKXGrid* grid = Grid();
    if (IsUpdating() || !grid)
        return;
    TndIDTreeNode* node = nodeOfRecordAt(index);
    // A node with a negative flat index has no place among the rows, so there is nowhere to go.
    if (!node || node->FlatIndex() < 0)
        return;
    const int row = node->FlatIndex() + grid->FixedRowCount();
    if (row != grid->GetCurRow()) {
        // The move comes from the view, so the grid's notices are held back while its row follows.
        // The scope guard lifts the lock on every way out of the block.
        grid->LockNotify();
        const auto unlock = qScopeGuard([grid] { grid->UnlockNotify(); });
        grid->SetCurRow(row);
    }
    // Compared first, so a node that is already selected is not selected again.
    if (m_idTree->GetSelected() != node)
        m_idTree->SetSelectedIndex(node->FlatIndex());
}

// Gives the index of the current row's record in the view. A row without a node or record gives
// its own position instead: with 10 nodes and 1 fixed row, row 11 gives 10. The result is -1 when
// the view is not active or there is no grid.
int TndGridTreeDBA::GetCurRecordIndex()
{
    TKXGrid* grid = Grid();
    if (!GetActive() || !grid)
        return -1;
    const int position = grid->GetCurRow() - grid->FixedRowCount();
    const TndIDTreeNode* node = m_idTree ? m_idTree->GetItem(position) : nullptr;
    if (node && node->GetRecord())
        return DataView()->IndexOfRecord(node->GetRecord());
    return position;
}

void TndGridTreeDBA::SetCurRecordIndex(int index)
{
    TKXGrid* grid = Grid();
    if (!grid || !GetActive())
        return;
    // An index with no node leaves both tree and grid where they are. The tree is set before the
    // grid, so anything that reacts to the row's move finds the node already selected.
    if (const TndIDTreeNode* node = nodeOfRecordAt(index)) {
        m_idTree->SetSelectedIndex(node->FlatIndex());
        grid->SetCurRow(node->FlatIndex() + grid->FixedRowCount());
    }
}

// The way from grid to view: the row selects a node, and the view goes to that node's record.
// False means the view was not moved to a record, as for a row without a node.
bool TndGridTreeDBA::SetCurrentByRow(int row)
{
    if (IsUpdating() || !GetActive() || !m_idTree)
        return false;
    m_idTree->SetSelectedIndex(row - (Grid() ? Grid()->FixedRowCount() : 0));
    // Read back from the tree instead of assumed, because the row may lie below the last node.
    const TndIDTreeNode* node = m_idTree->GetSelected();
    return node && node->GetRecord() && DataView()->GotoRecord(node->GetRecord());
}

// The record operations take their node from the tree's selection, so each calls this first. It is
// a side effect even of the methods that merely ask whether an operation is possible.
void TndGridTreeDBA::selectCurrentRow()
{
    if (m_idTree && Grid())
        m_idTree->SetSelectedIndex(Grid()->GetCurRow() - Grid()->FixedRowCount());
}

// ---- hooks

void TndGridTreeDBA::GridGetCellText(const QPoint& coord, QString& value, bool displayText)
{
    TKXGrid* grid = Grid();
    if (!grid || coord.y() < grid->FixedRowCount()) {
        TndCustomGridDBA::GridGetCellText(coord, value, displayText);
        return;
    }
    // Cleared before the checks, so every early return below leaves an empty text.
    value.clear();
    TndGridColumn* column = nullptr;
    if (IsUpdating() || !GetActive() || !m_idTree || !ColumnAtGridCol(coord.x(), column) || !column->ViewColumn())
        return;
    const TndIDTreeNode* node = m_idTree->GetItem(coord.y() - grid->FixedRowCount());
    if (!node || !node->GetRecord())
        return;
    // The view reads text by the record's place in its own order, which need not be the row's
    // position.
    const int position = DataView()->IndexOfRecord(node->GetRecord());
    if (position < 0)
        return;
    const int col = column->ViewColumn()->Index();
    value = displayText ? DataView()->GetDisplayText(position, col) : DataView()->GetEditText(position, col);
}

// Stores a typed text in one of two ways: into the record of an existing node, or into a node
// appended for it when the row lies past the records.
void TndGridTreeDBA::GridSetCellText(const QPoint& coord, QString& value)
{
    TKXGrid* grid = Grid();
    TndGridColumn* column = nullptr;
    if (IsUpdating() || !grid || coord.y() < grid->FixedRowCount() || !GetActive() || !m_idTree
        || !ColumnAtGridCol(coord.x(), column))
        return;
    TndDataView* view = DataView();
    const int position = coord.y() - grid->FixedRowCount();
    TndViewColumn* viewColumn = column->ViewColumn();
    TndIDTreeNode* node = nullptr;
    bool appended = false;
    // With 10 records and 1 fixed row, row 10 is position 9 and edits a record, while row 11 is
    // position 10 and appends a node.
    if (position < view->RecordCount()) {
        node = m_idTree->GetItem(position);
        if (!node || !node->GetRecord() || !HasOption(TndGridDBAOption::aoAllowEdit))
            return;
        // The update opened here is ended below when the column has no view column; otherwise
        // StoreText receives the record with it still open.
        node->GetRecord()->BeginUpdate();
    } else {
        // An empty text, or one no field takes, starts no node.
        if (!viewColumn || viewColumn->IsLookup() || !HasOption(TndGridDBAOption::aoAllowInsert)
            || !HasOption(TndGridDBAOption::aoAutoInsert) || value.isEmpty())
            return;
        // Handed to the view before AddNode, so the values are there when the new record is made.
        view->SetNewRecordValues(column->FieldName(), value);
        const TndIDTreeNode* last = m_idTree->GetLastNode();
        // The new node becomes a sibling of the last node in the tree, with none after it: if that
        // node's parent is 7, the new parent is 7 too. An empty tree gives a parent of -1.
        node = m_idTree->AddNode(last ? last->GetParentID() : -1, -1, true);
        if (!node)
            return;
        appended = true;
        // The row is taken from the node, as it need not be the row typed in: with 10 nodes and 1
        // fixed row, a text typed in row 13 lands in row 11.
        grid->SetCurRow(node->FlatIndex() + grid->FixedRowCount());
    }
    TndDataRecord* record = node->GetRecord();
    // Reached without a view column by the edit path alone; the append path has already returned.
    if (!viewColumn) {
        record->EndUpdate();
        return;
    }
    // The lambda is the way back for StoreText: an edited record is cancelled, while an appended
    // one has its update ended and then its node deleted, in that order.
    StoreText(record, view->IndexOfRecord(record), viewColumn, value, [this, node, record, appended] {
        if (!appended) {
            record->Cancel();
            return;
        }
        // The node made for the text goes again.
        record->EndUpdate();
        m_idTree->DeleteNode(node);
    });
}

void TndGridTreeDBA::GridDrawCellText(
    QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw)
{
    TKXGrid* grid = Grid();
    // The header cells draw their own text.
    if (IsUpdating() || !grid || coord.y() < grid->FixedRowCount())
        return;
    TndGridColumn* column = nullptr;
    if (!GetActive() || !ColumnAtGridCol(coord.x(), column))
        return;
    // The text is drawn here, so defaultDraw is turned off to keep the grid from drawing it a
    // second time. The early returns above leave the flag as it came.
    DrawDataText(canvas, rect, coord, text, *column, BoldRow(coord.y()) ? 1 : 0);
    defaultDraw = false;
}

void TndGridTreeDBA::GridKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Without Ctrl the key is not looked at and stays with the grid.
    if (!IsUpdating() && Grid() && shift.testFlag(Qt::ControlModifier) && GetActive())
        RunTreeKey(key);
}

void TndGridTreeDBA::GridMoveCurrent(QPoint& newCurrent, TGridDir dir)
{
    TKXGrid* grid = Grid();
    if (IsUpdating() || !grid || !GetActive() || dir != TGridDir::gdAuto || grid->CurrentMoveDir() != TGridDir::gdAuto
        || !m_idTree)
        return;
    // For an automatic move the target is put back on the current node's row, so the column may
    // change but the row does not.
    if (const TndIDTreeNode* node = m_idTree->GetItem(grid->GetCurRow() - grid->FixedRowCount()))
        newCurrent.setY(node->FlatIndex() + grid->FixedRowCount());
}

// ---- record operations

bool TndGridTreeDBA::CanInsert()
{
    if (IsUpdating() || !HasOption(TndGridDBAOption::aoAllowInsert) || !GetActive() || !m_idTree)
        return false;
    selectCurrentRow();
    // A new node would go directly after the selected one: same parent, in front of its present
    // next sibling.
    if (const TndIDTreeNode* node = m_idTree->GetSelected())
        return m_idTree->CanAdd(node->GetParentID(), node->GetNextSiblingID());
    // With nothing selected, a node can be added only as the first of an empty view.
    return DataView()->RecordCount() == 0;
}

bool TndGridTreeDBA::Insert()
{
    TKXGrid* grid = Grid();
    if (IsUpdating() || !grid || !GetActive() || !m_idTree)
        return false;
    selectCurrentRow();
    // The selection is already on the current row when the handler is asked, so the handler can
    // read the node concerned from the tree.
    if (!Asked(OnBeforeInsert, this) || !HasOption(TndGridDBAOption::aoAllowInsert))
        return false;
    TndIDTreeNode* made = nullptr;
    {
        // The braces end the grid's update before SetCurrentByRow runs, and also on the return for
        // a node that was not made.
        TKxGridModel::UpdateGuard update(*grid);
        if (const TndIDTreeNode* node = m_idTree->GetSelected())
            made = m_idTree->Add(node->GetParentID(), node->GetNextSiblingID());
        else if (DataView()->RecordCount() == 0)
            made = m_idTree->Add(-1, -1);
        if (!made)
            return false;
        grid->SetCurRow(made->FlatIndex() + grid->FixedRowCount());
    }
    // The row moved inside the update: the tree and the view follow it now,
    // so that the next command acts on the new row.
    SetCurrentByRow(grid->GetCurRow());
    return true;
}

// Looks at the selected node alone. Delete checks every node of every selected branch, so it can
// still refuse after a true from here.
bool TndGridTreeDBA::CanDelete()
{
    if (IsUpdating() || !HasOption(TndGridDBAOption::aoAllowDelete) || !GetActive() || !m_idTree)
        return false;
    selectCurrentRow();
    TndIDTreeNode* node = m_idTree->GetSelected();
    return node && m_idTree->CanDelete(node);
}

bool TndGridTreeDBA::Delete()
{
    TKXGrid* grid = Grid();
    // A grid that takes no delete asks nothing.
    if (IsUpdating() || !grid || !HasOption(TndGridDBAOption::aoAllowDelete) || !GetActive() || !m_idTree)
        return false;
    selectCurrentRow();
    if (!Asked(OnBeforeDelete, this))
        return false;
    TGridWaitCursor wait;
    // Taken before any deletion: a deleted node takes its branch along, so
    // its selected descendants are not taken again. What the question named
    // goes whole or not at all: a node the tree keeps anywhere in a branch
    // keeps every row.
    const std::vector<TndIDTreeNode*> branches = SelectedBranches();
    if (branches.empty())
        return false;
    for (TndIDTreeNode* node : branches) {
        if (KeptInBranch(node))
            return false;
    }
    for (TndIDTreeNode* node : branches) {
        // Looked up again, so a node that an earlier deletion has taken out of the tree is
        // skipped.
        if (m_idTree->IndexOf(node) >= 0)
            m_idTree->DeleteNode(node);
    }
    return true;
}

TndIDTreeNode* TndGridTreeDBA::KeptInBranch(
    TndIDTreeNode* node, const std::function<bool(const TndIDTreeNode*)>& alsoKept) const
{
    if (!node || !m_idTree)
        return nullptr;
    // The first kept node, then the first kept one below it, and so on: the
    // deepest along the first path (an item kept only for a bill below it
    // names that bill).
    TndIDTreeNode* kept = nullptr;
    // A branch is one unbroken run in flat order: a node at 4 with 3 descendants covers positions
    // 4 to 7.
    const int last = node->FlatIndex() + node->GetDescendantCount();
    for (int position = node->FlatIndex(); position <= last; ++position) {
        // Past the kept node's own branch the search is over. A kept node at 5 with 1 descendant
        // covers 5 and 6, so the loop stops at 7.
        if (kept && position > kept->FlatIndex() + kept->GetDescendantCount())
            break;
        TndIDTreeNode* item = m_idTree->GetItem(position);
        if (item && (!m_idTree->CanDelete(item) || (alsoKept && alsoKept(item))))
            kept = item;
    }
    return kept;
}

std::vector<TndIDTreeNode*> TndGridTreeDBA::blockBranches(int* count) const
{
    std::vector<TndIDTreeNode*> branches;
    const TKXGrid* grid = Grid();
    if (!grid || !m_idTree)
        return branches;
    // Bottom is exclusive. A block of rows 3 to 6 has Bottom 7, which under 1 fixed row gives top
    // 2, bottom 5 and a count of 3: the rows spanned less one. Rows past the last node are cut
    // off.
    const TGridRect bounds = grid->Selection().GetBounds();
    const int top = bounds.Top - grid->FixedRowCount();
    const int bottom = std::min(bounds.Bottom - 1 - grid->FixedRowCount(), m_idTree->GetCount() - 1);
    if (count)
        *count = bottom - top;
    // A block that begins in the fixed rows has a negative top and gives no branches.
    for (int p = top; p >= 0 && p <= bottom;) {
        TndIDTreeNode* node = m_idTree->GetItem(p);
        if (!node)
            break;
        branches.push_back(node);
        // Steps over the whole branch: from a node at 2 with 2 descendants to position 5. Selected
        // descendants are therefore not listed beside their ancestor.
        p += node->GetDescendantCount() + 1;
    }
    return branches;
}

bool TndGridTreeDBA::nodeCan(const TndIDTreeNode* node, Op op)
{
    switch (op) {
    case Op::UpMove:
        return node->CanUpMove();
    case Op::DownMove:
        return node->CanDownMove();
    case Op::UpLevel:
        return node->CanUpLevel();
    case Op::DownLevel:
        return node->CanDownLevel();
    }
    return false;
}

// Checks the option, then the handler for level changes, then each branch. One branch that cannot
// take the operation refuses it for the whole block.
bool TndGridTreeDBA::canRun(Op op)
{
    if (IsUpdating() || !viewOpen() || !Grid())
        return false;
    switch (op) {
    case Op::UpMove:
        if (!HasOption(TndGridDBAOption::aoAllowUpMove))
            return false;
        break;
    case Op::DownMove:
        if (!HasOption(TndGridDBAOption::aoAllowDownMove))
            return false;
        break;
    case Op::UpLevel:
    case Op::DownLevel: {
        const auto bit
            = op == Op::UpLevel ? TndGridTreeDBAOption::aoAllowUpLevel : TndGridTreeDBAOption::aoAllowDownLevel;
        if (!m_treeOptions.testFlag(bit))
            return false;
        // Starts as true, so a missing handler, or one that leaves the flag alone, permits the
        // change.
        bool allow = true;
        if (OnCanChangeLevel)
            OnCanChangeLevel(this, Grid()->Selection().GetCurrent(), allow);
        if (!allow)
            return false;
        break;
    }
    }
    selectCurrentRow();
    const std::vector<TndIDTreeNode*> branches = blockBranches();
    if (branches.empty())
        return false;
    // Since descendants are skipped, no later branch can start deeper than the first. Refusing the
    // shallower ones leaves a block whose branches all start at one level.
    const int level = branches.front()->GetLevel();
    for (const TndIDTreeNode* node : branches) {
        if (node->GetLevel() < level || !nodeCan(node, op))
            return false;
    }
    return true;
}

bool TndGridTreeDBA::run(Op op)
{
    // This table and the one below are indexed by Op, so their order must match the enum's.
    static constexpr TKxMoveDirection kDirections[] = { TKxMoveDirection::zmdUp, TKxMoveDirection::zmdDown,
        TKxMoveDirection::zmdUpLevel, TKxMoveDirection::zmdDownLevel };
    const QueryEvent* before[] = { &OnBeforeUpMove, &OnBeforeDownMove, &OnBeforeUpLevel, &OnBeforeDownLevel };
    const int k = static_cast<int>(op);
    if (!Asked(*before[k], this) || !canRun(op))
        return false;
    TKXGrid& grid = *Grid();
    int count = 0;
    // Taken after canRun has found at least one branch, so front() is valid.
    std::vector<TndIDTreeNode*> branches = blockBranches(&count);
    TndIDTreeNode* first = branches.front();
    switch (op) {
    case Op::UpMove:
        // Top to bottom keeps the order: in X A B, moving A gives A X B and then moving B gives A
        // B X. Starting with B would give X B A.
        for (TndIDTreeNode* node : branches)
            node->UpMove();
        break;
    case Op::DownMove:
        // Bottom to top for the same reason: in A B X, moving B gives A X B and then moving A
        // gives X A B.
        for (auto it = branches.rbegin(); it != branches.rend(); ++it)
            (*it)->DownMove();
        break;
    case Op::UpLevel:
        for (auto it = branches.rbegin(); it != branches.rend(); ++it)
            (*it)->UpLevel();
        break;
    case Op::DownLevel:
        for (TndIDTreeNode* node : branches)
            node->DownLevel();
        break;
    }
    {
        const TGridRect bounds = grid.Selection().GetBounds();
        // Read after the moves, so the selection follows the block to its new place. SetBounds
        // takes the last column and row inclusive, hence Right - 1, and a count that is one less
        // than the rows.
        const int row = first->FlatIndex() + grid.FixedRowCount();
        grid.LockNotify();
        const auto unlock = qScopeGuard([&grid] { grid.UnlockNotify(); });
        grid.Selection().SetBounds({ bounds.Left, row, bounds.Right - 1, row + count });
    }
    // The tree has already moved the nodes when this is raised. Between the two events the tree's
    // selection is put on the current row.
    if (OnBeforeGridRowMove)
        OnBeforeGridRowMove(this, grid.Selection().GetCurrent(), 1, kDirections[k]);
    selectCurrentRow();
    if (OnGridRowMoved)
        OnGridRowMoved(this, grid.Selection().GetCurrent(), 1, kDirections[k]);
    return true;
}

// This and the public operations below just name an Op; the checks are in canRun and the work is
// in run.
bool TndGridTreeDBA::CanUpMove()
{
    return canRun(Op::UpMove);
}

bool TndGridTreeDBA::CanDownMove()
{
    return canRun(Op::DownMove);
}

bool TndGridTreeDBA::CanUpLevel()
{
    return canRun(Op::UpLevel);
}

bool TndGridTreeDBA::CanDownLevel()
{
    return canRun(Op::DownLevel);
}

bool TndGridTreeDBA::UpMove()
{
    return run(Op::UpMove);
}

bool TndGridTreeDBA::DownMove()
{
    return run(Op::DownMove);
}

bool TndGridTreeDBA::UpLevel()
{
    return run(Op::UpLevel);
}

bool TndGridTreeDBA::DownLevel()
{
    return run(Op::DownLevel);
}
