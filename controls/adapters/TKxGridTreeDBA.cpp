/*
 * Shows the nodes of an ID tree as grid rows and keeps three positions in step: the grid row, the
 * node's flat index (row minus the fixed rows) and the record's row in the link's buffer. Control
 * runs both ways: SetCurrentByRow moves the record set to a row's node, and RecordChanged moves
 * the grid to the current record's node. Operations first select the node of the current row
 * through selectCurrent, then let the tree do the work. Handlers do nothing while the adapter is
 * updating.
 */
#include "controls/adapters/TKxGridTreeDBA.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/recordset/TRecordField.h"

#include <QCoreApplication>
#include <QScopeGuard>

QString TKxGridTreeDBA::BadNewNodeText()
{
    return QStringLiteral("  输入的数据类型不正确！     ");
}

// The adapter starts on a tree of its own, so a record set can be bound without anyone supplying a
// tree; SetIDTree can replace it later.
TKxGridTreeDBA::TKxGridTreeDBA(QObject* parent)
    : TKxGridDBA(parent)
    , m_ownTree(std::make_unique<TKxIDTree>())
{
    SetIDTree(m_ownTree.get());
}

TKxGridTreeDBA::~TKxGridTreeDBA()
{
    // Binding to no tree comes first, so that nothing here still refers to the own tree when it is
    // freed.
    SetIDTree(nullptr);
    m_ownTree.reset();
}

void TKxGridTreeDBA::SetIDTree(TKxIDTree* tree)
{
    if (!ChangeTree(tree))
        return;
    // The record set is taken from the tree, so the adapter shows what the new tree is bound to;
    // no tree means no record set.
    SetDataSet(m_idTree ? m_idTree->DataSet() : nullptr);
    if (Grid() && m_idTree && m_idTree->GetDataActive())
        RefillRows(*Grid(), true);
}

// The tree gets the record set before the link does. DataSetChanged comes here too, so a change
// made at the tree also reaches the link.
void TKxGridTreeDBA::SetDataSet(TRecordSet* dataSet)
{
    if (m_idTree)
        m_idTree->SetDataSet(dataSet);
    TKxGridDBA::SetDataSet(dataSet);
}

void TKxGridTreeDBA::SetGrid(TKXGrid* grid)
{
    TKxGridDBA::SetGrid(grid);
    if (!Grid())
        return;
    ShowTreeColumn(*Grid());
    if (m_idTree && m_idTree->GetDataActive())
        RefillRows(*Grid(), false);
}

void TKxGridTreeDBA::DataSetChanged(TRecordSet* dataSet)
{
    SetDataSet(dataSet);
}

// The pointer is merely dropped when flag is false; going through SetIDTree would call into a tree
// that is being destroyed.
void TKxGridTreeDBA::TreeDestroying(bool flag)
{
    if (!flag)
        m_idTree = nullptr;
}

// ---- the link's notices

void TKxGridTreeDBA::ActiveChanged()
{
    TKxGridDBA::ActiveChanged();
    if (IsUpdating() || !m_idTree)
        return;
    m_idTree->SetActive(GetActive());
    TKXGrid* grid = Grid();
    if (grid && m_idTree->GetDataActive()) {
        // With 1 fixed row, 5 nodes and 1 extra row the grid needs 7 rows. It is only ever grown
        // here, and not during an edit; RebuildRows is what shrinks it.
        const int rows = grid->FixedRowCount() + m_idTree->GetCount() + ExtendRowCount();
        if (!grid->Editing() && grid->RowCount() < rows)
            grid->SetRowCount(rows);
        // The record set is moved to the grid's row here, not the other way round.
        SetCurrentByRow(grid->GetCurRow());
    }
}

// The buffer is asked to span the whole record set, because a node's BufferRow may name any record
// and FieldText reads rows by that number.
void TKxGridTreeDBA::RefreshGrid()
{
    if (GetActive())
        DataLink().SetBufferCount(DataSet()->RecordCount());
}

// Matches the current record to its node by the tree's key field. The result is null without a
// tree, an active record set, the key field or a key value.
TKxIDTreeNode* TKxGridTreeDBA::nodeOfCurrentRecord() const
{
    if (!m_idTree || !GetActive())
        return nullptr;
    const TRecordField* key = DataSet()->FindField(m_idTree->KeyFieldName());
    if (!key || key->IsNull())
        return nullptr;
    return m_idTree->FindNode(key->AsInteger());
}

// The field is ignored: whichever one changed, the whole row is repainted and made current.
void TKxGridTreeDBA::RecordChanged(TRecordField*)
{
    TKXGrid* grid = Grid();
    if (IsUpdating() || !grid || m_idTree == nullptr)
        return;
    TKxIDTreeNode* node = nodeOfCurrentRecord();
    // A negative flat index has no grid row to go to.
    if (!node || node->FlatIndex() < 0)
        return;
    TKxGridModel::UpdateGuard update(*grid);
    // The grid follows the cursor into a collapsed branch: the branch opens
    // first, so that the row can become current.
    TKxIDTreeNode* parent = node->Parent();
    if (!m_idTree->GetUpdating() && !m_idTree->GetControlsDisabled() && !m_idTree->GetLocked() && parent
        && !parent->GetExpanded()) {
        // Controls are disabled just for the expansion, and the guard enables them again even if
        // Expand throws.
        m_idTree->DisableControls(false);
        const auto enable = qScopeGuard([this] { m_idTree->EnableControls(false); });
        parent->Expand();
    }
    // Flat index 4 under 1 fixed row is grid row 5.
    const int row = node->FlatIndex() + grid->FixedRowCount();
    grid->InvalidateRows(row, 1);
    grid->SetCurRow(row);
    m_idTree->SetSelectedIndex(node->FlatIndex());
}

void TKxGridTreeDBA::RebuildRows()
{
    TKXGrid* grid = Grid();
    if (!grid || IsUpdating())
        return;
    TKxGridModel::UpdateGuard update(*grid);
    // The grid is first cut down to its fixed and extra rows, then NodesInserted adds the rows of
    // all nodes from index 0. Without this cut the old node rows would remain beside the new ones.
    grid->SetRowCount(grid->FixedRowCount() + ExtendRowCount());
    if (GetActive() && m_idTree)
        NodesInserted(m_idTree, 0, m_idTree->GetCount());
}

// Returns true only if the record set really reached the row's node. GridSetCellText takes false
// as a sign that there is no record to edit.
bool TKxGridTreeDBA::SetCurrentByRow(int row)
{
    if (IsUpdating() || !GetActive() || !m_idTree)
        return false;
    m_idTree->SetSelectedIndex(row - (Grid() ? Grid()->FixedRowCount() : 0));
    const TKxIDTreeNode* node = m_idTree->GetSelected();
    if (!node || DataSet()->ControlsDisabled())
        return false;
    // The move is relative: a node at buffer row 7 with record 4 active needs MoveBy(3), and
    // anything but 3 in return means the move fell short.
    const int distance = node->BufferRow() - ActiveRecordIndex();
    return DataSet()->MoveBy(distance) == distance;
}

// Has a side effect: the tree's selection moves to the node of the grid's current row, so even the
// Can… queries change it. The result is null without a tree or grid, or when the row has no node.
TKxIDTreeNode* TKxGridTreeDBA::selectCurrent()
{
    if (!m_idTree || !Grid())
        return nullptr;
    m_idTree->SetSelectedIndex(Grid()->GetCurRow() - Grid()->FixedRowCount());
    return m_idTree->GetSelected();
}

// ---- the grid's events

void TKxGridTreeDBA::GridGetCellText(TKxGridModel* sender, const QPoint& coord, QString& value, bool displayText)
{
    TKXGrid* grid = Grid();
    if (IsUpdating() || !grid)
        return;
    // Title rows have no node, so the base adapter supplies their text.
    if (coord.y() < grid->FixedRowCount()) {
        TKxGridDBA::GridGetCellText(sender, coord, value, displayText);
        return;
    }
    value.clear();
    TKxGridColumn* column = nullptr;
    const TKxIDTreeNode* node = m_idTree ? m_idTree->GetItem(coord.y() - grid->FixedRowCount()) : nullptr;
    if (GetActive() && node && ColumnAtGridCol(coord.x(), column) && column->Field())
        value = FieldText(column->Field(), node->BufferRow(), displayText);
    // Raised last, so a handler can replace the field's text, or fill a row without a node, whose
    // text is empty at this point.
    if (OnGridGetCellText)
        OnGridGetCellText(grid, coord, value);
}

void TKxGridTreeDBA::GridSetCellText(TKxGridModel*, const QPoint& coord, QString& value)
{
    if (IsUpdating())
        return;
    // The handler runs before anything is stored and may alter value; the altered text is what
    // gets written.
    if (OnGridSetCellText)
        OnGridSetCellText(Grid(), coord, value);
    TRecordField* field = nullptr;
    if (!GetActive() || !Grid() || coord.y() < Grid()->FixedRowCount() || !FieldAtGridCol(coord.x(), field))
        return;
    TRecordSet& dataSet = *DataSet();
    // A row with a record is edited in place; otherwise the text may become the first value of an
    // appended node.
    if (SetCurrentByRow(coord.y())) {
        if (!HasOption(TKxGridDBAOption::aoAllowEdit))
            return;
        dataSet.Edit();
        try {
            if (field->IsBlob())
                field->SetAsString(value);
            else
                field->SetText(value);
            dataSet.Post();
        } catch (const EDatabaseError&) {
            // The edit is cancelled before the error goes on, so the record set is not left in
            // edit mode. Database errors become this adapter's own message; others pass unchanged.
            dataSet.Cancel();
            throw EKxGridTreeDBA(BadDataText());
        } catch (...) {
            dataSet.Cancel();
            throw;
        }
        return;
    }
    // An empty text appends nothing: empty nodes are junk.
    if (value.isEmpty() || !HasOption(TKxGridDBAOption::aoAllowInsert) || !HasOption(TKxGridDBAOption::aoAutoInsert))
        return;
    // The new node joins the siblings of the last node, with -1 given for the next sibling. In an
    // empty tree the parent is -1 as well.
    const TKxIDTreeNode* last = m_idTree->GetLastNode();
    TKxIDTreeNode* node = m_idTree->Add(last ? last->GetParentID() : -1, -1);
    if (node) {
        try {
            dataSet.Edit();
            field->SetText(value);
            dataSet.Post();
        } catch (...) {
            dataSet.Cancel();
            throw EKxGridTreeDBA(BadNewNodeText());
        }
        Grid()->SetCurRow(node->FlatIndex() + Grid()->FixedRowCount());
    }
    // Pending events run here with user input held back, so handlers may run before this method
    // returns.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TKxGridTreeDBA::GridDrawCellText(
    QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw)
{
    TKXGrid* grid = Grid();
    TKxGridColumn* column = nullptr;
    if (IsUpdating() || !grid || !m_idTree || coord.y() < grid->FixedRowCount() || !ColumnAtGridCol(coord.x(), column))
        return;
    DrawDataText(canvas, rect, coord, text, *column, BoldRow(coord.y()) ? 1 : -1);
    // Tells the grid that the text is already drawn; the early return above leaves drawing to it.
    defaultDraw = false;
}

void TKxGridTreeDBA::GridKeyDown(TKxGridModel* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (IsUpdating() || !Grid())
        return;
    // The arrows act in the tree column only; elsewhere they are not even reported.
    if (shift.testFlag(Qt::ControlModifier) && GetActive() && RunTreeKey(key) == TreeKey::OutsideTheTree)
        return;
    // Keys pressed without Ctrl never reach RunTreeKey and are reported directly; with Ctrl the
    // tree acts first and the handler hears of the key afterwards.
    if (OnGridKeyDown)
        OnGridKeyDown(sender, key, shift);
}

// Redirects a move to the current record's row, but only if both the requested direction and the
// grid's own are gdAuto. Moves with any other direction keep their target.
void TKxGridTreeDBA::GridMoveCurrent(QPoint& newCurrent, TGridDir dir)
{
    TKXGrid* grid = Grid();
    if (IsUpdating() || !grid || !GetActive() || dir != TGridDir::gdAuto || grid->CurrentMoveDir() != TGridDir::gdAuto)
        return;
    if (const TKxIDTreeNode* node = nodeOfCurrentRecord())
        newCurrent.setY(grid->FixedRowCount() + node->FlatIndex());
}

// ---- operations

bool TKxGridTreeDBA::CanInsert()
{
    if (IsUpdating() || !HasOption(TKxGridDBAOption::aoAllowInsert) || !GetActive() || !m_idTree)
        return false;
    // Asks about the very place Insert would use: the current node's parent, before its next
    // sibling.
    if (const TKxIDTreeNode* node = selectCurrent())
        return m_idTree->CanAddNode(node->GetParentID(), node->GetNextSiblingID());
    // Without a current node only the first node of an empty record set can be inserted.
    return DataSet()->IsEmpty();
}

bool TKxGridTreeDBA::CanDelete()
{
    if (IsUpdating() || !HasOption(TKxGridDBAOption::aoAllowDelete) || !GetActive() || !m_idTree)
        return false;
    const TKxIDTreeNode* node = selectCurrent();
    return node && m_idTree->CanDeleteNode(node);
}

bool TKxGridTreeDBA::CanUpMove()
{
    if (IsUpdating() || !HasOption(TKxGridDBAOption::aoAllowUpMove) || !GetActive())
        return false;
    const TKxIDTreeNode* node = selectCurrent();
    return node && node->CanUpMove();
}

bool TKxGridTreeDBA::CanDownMove()
{
    if (IsUpdating() || !HasOption(TKxGridDBAOption::aoAllowDownMove) || !GetActive())
        return false;
    const TKxIDTreeNode* node = selectCurrent();
    return node && node->CanDownMove();
}

bool TKxGridTreeDBA::CanUpLevel()
{
    if (IsUpdating())
        return false;
    bool allow = true;
    // The handler is asked before the option and the record set are checked. It can only forbid:
    // leaving allow true does not override a refusal below.
    if (OnCanUpLevel && Grid())
        OnCanUpLevel(this, Grid()->Selection().GetCurrent(), allow);
    if (!allow || !m_treeOptions.testFlag(TKxGridTreeDBAOption::aoAllowUpLevel) || !GetActive()
        || !DataSet()->CanModify())
        return false;
    const TKxIDTreeNode* node = selectCurrent();
    return node && node->CanUpLevel();
}

// Same order as CanUpLevel: the handler may veto first, then the option, the record set and the
// node must all agree.
bool TKxGridTreeDBA::CanDownLevel()
{
    if (IsUpdating())
        return false;
    bool allow = true;
    if (OnCanDownLevel && Grid())
        OnCanDownLevel(this, Grid()->Selection().GetCurrent(), allow);
    if (!allow || !m_treeOptions.testFlag(TKxGridTreeDBAOption::aoAllowDownLevel) || !GetActive()
        || !DataSet()->CanModify())
        return false;
    const TKxIDTreeNode* node = selectCurrent();
    return node && node->CanDownLevel();
}

bool TKxGridTreeDBA::Insert()
{
    TKXGrid* grid = Grid();
    if (IsUpdating() || !grid || !GetActive() || !m_idTree)
        return false;
    // Selected before the question, so that the OnBeforeInsert handler finds the current row's
    // node selected. It is fetched again below because the handler may have changed the row.
    selectCurrent();
    if (!Asked(OnBeforeInsert, this) || !HasOption(TKxGridDBAOption::aoAllowInsert))
        return false;
    TKxGridModel::UpdateGuard update(*grid);
    TKxIDTreeNode* made = nullptr;
    if (const TKxIDTreeNode* node = selectCurrent())
        made = m_idTree->Add(node->GetParentID(), node->GetNextSiblingID());
    else if (DataSet()->IsEmpty())
        made = m_idTree->Add(-1, -1);
    if (!made)
        return false;
    grid->SetCurRow(made->FlatIndex() + grid->FixedRowCount());
    return true;
}

bool TKxGridTreeDBA::Delete()
{
    // The handler is asked before the option is checked, so it also hears of deletions that the
    // option then refuses.
    if (IsUpdating() || !Asked(OnBeforeDelete, this) || !HasOption(TKxGridDBAOption::aoAllowDelete) || !GetActive()
        || !m_idTree)
        return false;
    m_idTree->DeleteNode(selectCurrent());
    return true;
}

bool TKxGridTreeDBA::move(bool down)
{
    if (!Asked(down ? OnBeforeDownMove : OnBeforeUpMove, this) || !(down ? CanDownMove() : CanUpMove()))
        return false;
    // Not null, and neither is the grid: CanUpMove and CanDownMove succeed only if selectCurrent
    // found a node, which needs a grid.
    TKxIDTreeNode* node = selectCurrent();
    if (!(down ? node->DownMove() : node->UpMove()))
        return false;
    TKXGrid& grid = *Grid();
    const TKxMoveDirection direction = down ? TKxMoveDirection::zmdDown : TKxMoveDirection::zmdUp;
    if (OnBeforeGridRowMove)
        OnBeforeGridRowMove(this, grid.Selection().GetCurrent(), 1, direction);
    // The flat index is read again after the move, so the selection and the current row follow the
    // node to its new place.
    m_idTree->SetSelectedIndex(node->FlatIndex());
    grid.SetCurRow(node->FlatIndex() + grid.FixedRowCount());
    if (OnGridRowMoved)
        OnGridRowMoved(this, grid.Selection().GetCurrent(), 1, direction);
    return true;
}

// Shared by UpLevel and DownLevel. Unlike move it sets no current row itself and reports only the
// finished change.
bool TKxGridTreeDBA::level(bool up)
{
    if (!Asked(up ? OnBeforeUpLevel : OnBeforeDownLevel, this) || !GetActive() || !(up ? CanUpLevel() : CanDownLevel()))
        return false;
    TKxIDTreeNode* node = selectCurrent();
    if (!(up ? node->UpLevel() : node->DownLevel()))
        return false;
    if (OnGridRowMoved)
        OnGridRowMoved(this, Grid()->Selection().GetCurrent(), 1,
            up ? TKxMoveDirection::zmdUpLevel : TKxMoveDirection::zmdDownLevel);
    return true;
}

bool TKxGridTreeDBA::UpMove()
{
    return move(false);
}

bool TKxGridTreeDBA::DownMove()
{
    return move(true);
}

bool TKxGridTreeDBA::UpLevel()
{
    return level(true);
}

bool TKxGridTreeDBA::DownLevel()
{
    return level(false);
}

// While the tree is locked, RecordChanged does not open a collapsed branch to show the current
// record.
void TKxGridTreeDBA::LockTree()
{
    if (m_idTree)
        m_idTree->Lock();
}

void TKxGridTreeDBA::UnlockTree()
{
    if (m_idTree)
        m_idTree->Unlock();
}

// Counts below the node the tree has selected at the moment; unlike the operations it does not
// first select the grid's current row.
int TKxGridTreeDBA::SelectedNodeDescendantCount() const
{
    const TKxIDTreeNode* node = m_idTree ? m_idTree->GetSelected() : nullptr;
    return node ? node->GetDescendantCount() : 0;
}
