/*
 * Keeps a grid and a data view in step by converting between grid rows and record positions, which
 * differ by the grid's fixed rows. HookGrid routes the grid's requests here; cell texts come from
 * the view through SourceText. Writing runs through GridSetCellText, which finds or appends the
 * record, and StoreText, which stores the text and closes the record's update bracket. The view
 * calls back through the listener methods, which rebind columns, set the row count or move the
 * current row. The m_pendingPaste fields join the cells of a pasted row into one commit, so
 * GridBeforePasteRow and GridAfterPasteRow must surround those cells.
 */
#include "controls/adapters/TndGridDBA.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/cells/TKxCustomBtnCell.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/cells/TKxProEditCell.h"
#include "controls/grid/model/TSelection.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndViewColumn.h"

#include <QScopeGuard>

namespace
{

bool isFloatType(const TndField* field)
{
    if (!field)
        return false;
    const TndFieldType type = field->DataType();
    return type == TndFieldType::Float || ndIsCurrencyType(type) || type == TndFieldType::FMTBcd;
}

// Why a column refuses a typed character, in the user's words.
QString keyRefusal(const TndField& field, QChar key)
{
    // The field is probed with sample characters instead of by its type. '*' is asked first
    // because a field taking both '*' and digits would also pass the '5' test and get the narrower
    // message.
    if (field.IsProcessChar(QLatin1Char('*')))
        return KeyRefusalText(key, TKeyRefusal::NumberOrFormula);
    if (field.IsProcessChar(QLatin1Char('5')))
        return KeyRefusalText(key, TKeyRefusal::Number);
    return KeyRefusalText(key, TKeyRefusal::Other);
}

const TkxCellClass* classOfEditType(TndGridEditType type)
{
    switch (type) {
    case TndGridEditType::sgeCheckBox:
        return &TKxCheckBoxCell::Class();
    case TndGridEditType::sgeComboBox:
        return &TKxComboCell::Class();
    case TndGridEditType::sgeEllipsisBtn:
        return &TKxEllipsisBtnCell::Class();
    // Breaks out to the final return, which also serves a value outside the enum. Without a
    // default label the compiler can warn when a new edit type is not handled here.
    case TndGridEditType::sgeNormal:
        break;
    }
    return &TKxProEditCell::Class();
}

} // namespace

// The core receives a factory instead of a finished list, because the list needs its owner at
// construction and that owner is the core itself.
TndCustomGridDBA::TndCustomGridDBA(QObject* parent)
    : TGridDBACore(parent, [](IndGridColumnOwner* owner) { return std::make_unique<TndGridColumnList>(owner); })
{
}

TndCustomGridDBA::~TndCustomGridDBA()
{
    MarkDestroying();
    if (m_dataView)
        m_dataView->RemoveListener(this);
    // Cleared before the grid is detached, so that GetActive answers false to anything the
    // detaching calls.
    m_dataView = nullptr;
    // Must happen in this destructor: once it ends, virtual calls no longer reach this class's
    // overrides, UnhookGrid among them. The hooks capture this, so none may outlive the adapter.
    SetGrid(nullptr);
}

void TndCustomGridDBA::HookGrid(TKXGrid& grid)
{
    grid.SetAdapterGetCellText([this](TKxGridModel*, const QPoint& coord, QString& value, bool display) {
        GridGetCellText(coord, value, display);
    });
    grid.SetAdapterSetCellText(
        [this](TKxGridModel*, const QPoint& coord, QString& value, bool) { GridSetCellText(coord, value); });
    grid.SetAdapterDrawCell(
        [this](QPainter& canvas, const QRect& rect, const QPoint& coord, TKxGridModel*, TKxCustomDrawStage,
            bool& defaultDraw) { GridDrawCell(canvas, rect, coord, defaultDraw); });
    grid.SetAdapterDrawCellText(
        [this](QPainter& canvas, const QRect& rect, const QPoint& coord, TKxGridModel*, const QString& text,
            bool& defaultDraw) { GridDrawCellText(canvas, rect, coord, text, defaultDraw); });
    grid.SetAdapterCanEditAcceptKey([this](QChar& key, bool& accept) { GridCanEditAcceptKey(key, accept); });
    grid.SetAdapterCellCanEdit(
        [this](TKxGridModel*, const QPoint& coord, bool& allow) { GridCellCanEdit(coord, allow); });
    grid.SetAdapterCurrentChanged([this](TKxGridModel*, int col, int row) { GridCurrentChanged(col, row); });
    grid.SetAdapterKeyDown([this](TKxGridModel*, int& key, Qt::KeyboardModifiers shift) { GridKeyDown(key, shift); });
    grid.SetAdapterGetCellEditor(
        [this](TKxGridModel*, const QPoint& coord, QWidget*& control) { GridGetCellEditor(coord, control); });
    grid.SetAdapterEditorLoadCell(
        [this](TKxGridModel*, const QPoint& coord, QWidget* control) { GridEditorLoadCell(coord, control); });
    grid.SetAdapterEditorSaveCell(
        [this](TKxGridModel*, const QPoint& coord, QWidget* control) { GridEditorSaveCell(coord, control); });
    grid.SetAdapterBeforePasteRow([this](TKxGridModel*, int, int row) { GridBeforePasteRow(row); });
    grid.SetAdapterAfterPasteRow([this](TKxGridModel*, int, int row) { GridAfterPasteRow(row); });
    grid.SetAdapterChangeScale([](int, int) {});
    // The direction is read only while hooking. A grid switched to or from gdAuto later keeps its
    // present hook until it is hooked again; UnhookGrid clears the hook in either case.
    if (grid.CurrentMoveDir() == TGridDir::gdAuto)
        grid.SetAdapterMoveCurrent(
            [this](TKxGridModel*, QPoint& newCurrent, TGridDir dir) { GridMoveCurrent(newCurrent, dir); });
}

void TndCustomGridDBA::UnhookGrid(TKXGrid& grid)
{
    grid.SetAdapterGetCellText(nullptr);
    grid.SetAdapterSetCellText(nullptr);
    grid.SetAdapterDrawCell(nullptr);
    grid.SetAdapterDrawCellText(nullptr);
    grid.SetAdapterCanEditAcceptKey(nullptr);
    grid.SetAdapterCellCanEdit(nullptr);
    grid.SetAdapterCurrentChanged(nullptr);
    grid.SetAdapterKeyDown(nullptr);
    grid.SetAdapterGetCellEditor(nullptr);
    grid.SetAdapterEditorLoadCell(nullptr);
    grid.SetAdapterEditorSaveCell(nullptr);
    grid.SetAdapterBeforePasteRow(nullptr);
    grid.SetAdapterAfterPasteRow(nullptr);
    grid.SetAdapterChangeScale(nullptr);
    grid.SetAdapterMoveCurrent(nullptr);
}

// Moves the listener registration from the old view to the new one. An active view goes through
// ActiveChanged, which binds the columns and refreshes; with a closed view or nullptr the columns
// are unbound before the refresh.
void TndCustomGridDBA::SetDataView(TndDataView* view)
{
    if (view == m_dataView)
        return;
    if (m_dataView)
        m_dataView->RemoveListener(this);
    m_dataView = view;
    if (m_dataView)
        m_dataView->AddListener(this);
    if (m_dataView && m_dataView->Active()) {
        ActiveChanged();
        return;
    }
    // The columns must not keep the columns of a view they no longer show.
    for (int i = 0; i < Columns().Count(); ++i)
        BindColumn(*Columns().GetItem(i), false);
    RefreshGrid();
}

// ---- queries

bool TndCustomGridDBA::GetActive() const
{
    return m_dataView && m_dataView->Active();
}

int TndCustomGridDBA::GetRecordCount() const
{
    return GetActive() ? m_dataView->RecordCount() : 0;
}

bool TndCustomGridDBA::ColumnAtGridCol(int gridCol, TndGridColumn*& column) const
{
    column = ColumnAt(gridCol);
    return column != nullptr;
}

// The result tells only whether the grid column shows an adapter column. It can be true with
// viewColumn null, when that column is not bound, so callers must test the pointer too.
bool TndCustomGridDBA::ViewColumnAtGridCol(int gridCol, TndViewColumn*& viewColumn) const
{
    TndGridColumn* column = nullptr;
    const bool found = ColumnAtGridCol(gridCol, column);
    viewColumn = column ? column->ViewColumn() : nullptr;
    return found;
}

int TndCustomGridDBA::VisibleIndexOfField(const QString& name) const
{
    const TndGridColumnList& columns = Columns();
    if (columns.Count() == 0)
        return -1;
    int visible = 0;
    const int index = columns.IndexOfField(name);
    // Counts the visible columns up to and including the found one. With A visible, B hidden and C
    // visible, C gives 2 - 1 = 1. For an unknown name index is -1, the loop does not run and the
    // result is 0 - 1 = -1.
    for (int i = 0; i <= index; ++i)
        visible += columns.GetItem(i)->Visible() ? 1 : 0;
    return visible - 1;
}

// ---- listener

void TndCustomGridDBA::ClearDataView()
{
    // The pointer can go first because unbinding with bind = false never reads the view.
    m_dataView = nullptr;
    for (int i = 0; i < Columns().Count(); ++i)
        BindColumn(*Columns().GetItem(i), false);
}

void TndCustomGridDBA::ActiveChanged()
{
    if (GetActive()) {
        // Binding comes before the refresh because cell texts are read through each column's view
        // column. The rows are sized last, when their number and texts are settled.
        BindColumns(nullptr);
        RefreshGrid();
        if (Grid())
            Grid()->AutoSizeRows();
        return;
    }
    ShowClosed();
}

void TndCustomGridDBA::RefreshGrid()
{
    // Grid() is used unchecked below, so this early return has to cover the case of no grid.
    if (RefreshWithoutData())
        return;
    {
        TKxGridModel::UpdateGuard update(*Grid());
        // While a cell is being edited, the row count and the current row stay put so the editor
        // keeps its place. Otherwise 2 fixed rows, 10 records and 1 extend row give 13 rows, with
        // row 2 current.
        if (!Grid()->Editing()) {
            Grid()->SetRowCount(Grid()->FixedRowCount() + GetRecordCount() + ExtendRowCount());
            Grid()->SetCurRow(Grid()->FixedRowCount());
        }
    }
    Grid()->InvalidateGrid();
}

void TndCustomGridDBA::RecordChanged(int index)
{
    // Notices inside an update bracket are dropped; EndUpdate makes up for them with a full
    // reload.
    if (!Grid() || IsUpdating())
        return;
    if (!Grid()->Editing())
        Grid()->SetRowCount(Grid()->FixedRowCount() + GetRecordCount() + ExtendRowCount());
    // A negative index means no single record, so the whole grid is repainted. Otherwise record 3
    // under 2 fixed rows repaints grid row 5.
    if (index < 0)
        Grid()->InvalidateGrid();
    else
        Grid()->InvalidateRows(index + Grid()->FixedRowCount(), 1);
}

void TndCustomGridDBA::InvalidateColumn(const QString& fieldName)
{
    if (Grid())
        Grid()->InvalidateCols(VisibleIndexOfField(fieldName) + FirstGridCol(), 1);
}

void TndCustomGridDBA::GotoRecord(int index)
{
    if (!Grid())
        return;
    const int row = index + Grid()->FixedRowCount();
    if (row == Grid()->GetCurRow())
        return;
    // The view is the one asking for this move, so the grid's notices are held back to keep the
    // move from being reported to it again. The guard unlocks on an exception too, and tests
    // Grid() in case the grid was detached meanwhile.
    Grid()->LockNotify();
    const auto unlock = qScopeGuard([this] {
        if (Grid())
            Grid()->UnlockNotify();
    });
    Grid()->SetCurRow(row);
}

int TndCustomGridDBA::GetCurRecordIndex()
{
    if (!GetActive() || !Grid())
        return -1;
    // The result is not limited to existing records: on an empty row below the data it is
    // RecordCount or more, and on a header row it is negative. Callers must check the range.
    return Grid()->GetCurRow() - Grid()->FixedRowCount();
}

void TndCustomGridDBA::SetCurRecordIndex(int index)
{
    if (Grid())
        Grid()->SetCurRow(index + Grid()->FixedRowCount());
}

bool TndCustomGridDBA::SetCurrentByRow(int row)
{
    if (!GetActive())
        return false;
    const int fixed = Grid() ? Grid()->FixedRowCount() : 0;
    TndDataRecord* record = m_dataView->Records(row - fixed);
    return record && m_dataView->GotoRecord(record);
}

void TndCustomGridDBA::BeginUpdate()
{
    OpenUpdate();
}

void TndCustomGridDBA::EndUpdate()
{
    // The bracket is closed before the reload, because RecordChanged ignores notices as long as
    // IsUpdating holds.
    CloseUpdate();
    if (GetActive())
        ActiveChanged();
}

// ---- the data view's answers to the core

void TndCustomGridDBA::BindColumn(TndGridColumn& column, bool bind)
{
    // Binding needs a view, as m_dataView is used unchecked; unbinding works without one.
    column.SetViewColumn(bind ? m_dataView->FindColumn(column.FieldName()) : nullptr);
}

void TndCustomGridDBA::AddDefaultColumns()
{
    for (int i = 0; i < m_dataView->ColumnCount(); ++i) {
        TndViewColumn* viewColumn = m_dataView->GetColumn(i);
        TndGridColumn* column = AddDefaultColumn(viewColumn->FieldName());
        column->SetFieldName(viewColumn->FieldName());
        // Set after the field name, since a name change makes the column bind again by name. This
        // way the column ends on exactly the view column it was made from.
        column->SetViewColumn(viewColumn);
    }
}

void TndCustomGridDBA::SetColumnCellClass(TKXGrid& grid, int gridCol, const TndGridColumn& column)
{
    grid.SetColCellClass(gridCol, classOfEditType(column.EditType()));
}

QString TndCustomGridDBA::SourceText(const TndGridColumn& column, int row, bool displayText)
{
    const TndViewColumn* viewColumn = column.ViewColumn();
    if (!viewColumn)
        return QString();
    return displayText ? m_dataView->GetDisplayText(row, viewColumn->Index())
                       : m_dataView->GetEditText(row, viewColumn->Index());
}

TGridKeyJudge TndCustomGridDBA::KeyJudgeOf(const TndGridColumn& column) const
{
    const TndViewColumn* viewColumn = column.ViewColumn();
    const TndField* field = viewColumn ? viewColumn->Field() : nullptr;
    const TndField* result = viewColumn ? viewColumn->LookupResult() : nullptr;
    // A lookup column judges by the field it shows.
    const TndField* judge = field ? field : result;
    // An unbound column, or one with neither field nor lookup result, accepts every key and so
    // needs no refusal text.
    if (!judge)
        return { false, [](QChar) { return true; }, nullptr };
    // The lambdas keep the bare field pointer, so the judge may be used only as long as that field
    // exists.
    return { isFloatType(judge), [judge](QChar key) { return judge->IsProcessChar(key); },
        [judge](QChar key) { return keyRefusal(*judge, key); } };
}

bool TndCustomGridDBA::ColumnShowsFigures(const TndGridColumn& column) const
{
    const TndViewColumn* viewColumn = column.ViewColumn();
    const TndField* field = viewColumn ? viewColumn->Field() : nullptr;
    // A lookup column shows the field it looks up.
    const TndField* shown = field ? field : (viewColumn ? viewColumn->LookupResult() : nullptr);
    // A non-null shown implies a non-null viewColumn, so the test of shown also guards the call to
    // DisplayFormat.
    return shown && FieldShowsFigures(shown->DataType(), viewColumn->DisplayFormat());
}

// ---- hooks

void TndCustomGridDBA::GridGetCellText(const QPoint& coord, QString& value, bool displayText)
{
    value = CellText(coord, displayText);
}

// The caller must have the record in an open update bracket: success closes one level with
// EndUpdate, while failure leaves the cleanup to failed and rethrows.
void TndCustomGridDBA::StoreText(TndDataRecord* record, int position, TndViewColumn* viewColumn, const QString& value,
    const std::function<void()>& failed)
{
    // Fetched before storing, because the store can lead to the record's deletion and its data set
    // could then no longer be asked from it.
    TndDataSet* dataSet = record->DataSet();
    try {
        m_dataView->SetCellText(position, viewColumn->Index(), value);
    } catch (...) {
        // The failed callback ends the edit, so the paste state is dropped first; otherwise
        // GridAfterPasteRow would call EndUpdate for a bracket that is gone.
        if (record == m_pendingPasteRecord) {
            m_pendingPasteBegun = false;
            m_pendingPasteRecord = nullptr;
        }
        failed();
        throw;
    }
    // A record deleted meanwhile is left alone.
    if (dataSet && dataSet->IndexOfRecord(record) >= 0)
        record->EndUpdate();
}

// Rows within the record count edit that record and need aoAllowEdit. Rows below start a new
// record and need both aoAllowInsert and aoAutoInsert. An empty text is stored in an existing
// record but never creates one.
void TndCustomGridDBA::GridSetCellText(const QPoint& coord, QString& value)
{
    TndGridColumn* column = nullptr;
    if (!GetActive() || !Grid() || coord.y() < Grid()->FixedRowCount() || !ColumnAtGridCol(coord.x(), column))
        return;
    const int row = coord.y() - Grid()->FixedRowCount();
    // A text typed into the current cell (not a paste) takes the current
    // row along when it moves its record in the view's order.
    const bool typedIntoCurrent = coord.y() == Grid()->GetCurRow() && m_pendingPasteIndex < 0;
    TndViewColumn* viewColumn = column->ViewColumn();
    TndDataRecord* record = nullptr;
    if (row < m_dataView->RecordCount()) {
        if (!HasOption(TndGridDBAOption::aoAllowEdit))
            return;
        record = m_dataView->Records(row);
        record->BeginUpdate();
    } else {
        // An empty text starts no record: empty records are junk.
        if (!viewColumn || viewColumn->IsLookup() || !HasOption(TndGridDBAOption::aoAllowInsert)
            || !HasOption(TndGridDBAOption::aoAutoInsert) || value.isEmpty())
            return;
        // Given to the view before AddRecord, so that the typed value is known while the record is
        // being made.
        m_dataView->SetNewRecordValues(column->FieldName(), value);
        record = m_dataView->AddRecord(true);
        if (!record)
            return;
        // The view is asked for the position because its order may place the record elsewhere than
        // the row typed into.
        const int position = m_dataView->IndexOfRecord(record);
        m_dataView->GotoRecord(record);
        Grid()->SetCurRow(position + Grid()->FixedRowCount());
        // Moving the grid's row need not have made the record current in the view, so this is
        // checked and set directly.
        if (m_dataView->Current() != record)
            m_dataView->SetCurrentIndex(position);
    }
    // Only the existing-record branch gets here without a view column, as the other one returns.
    // The EndUpdate therefore matches the BeginUpdate made there.
    if (!viewColumn) {
        record->EndUpdate();
        return;
    }
    // The first stored cell of a pasted row opens one extra bracket, which GridAfterPasteRow
    // closes. For three cells of an existing record that makes 1 + 3 BeginUpdate calls against 3
    // EndUpdate calls in StoreText, so the record stays open until the row is done. Outside a
    // paste the index is -1, which no data row equals.
    if (row == m_pendingPasteIndex && !m_pendingPasteBegun) {
        record->BeginUpdate();
        m_pendingPasteBegun = true;
        m_pendingPasteRecord = record;
    }
    StoreText(record, m_dataView->IndexOfRecord(record), viewColumn, value, [record] { record->Cancel(); });
    if (typedIntoCurrent)
        FollowRecord(record);
}

void TndCustomGridDBA::FollowRecord(const TndDataRecord* record)
{
    // A view kept in the order of a column the user types (materials by
    // their codes) re-sorts the record at once: the current row stays on it,
    // so that the next key goes to the record just edited, not to the one
    // that took its place.
    const int position = m_dataView->IndexOfRecord(record);
    // The position is negative when the view no longer holds the record, for instance after the
    // store removed it; the current row then stays where it is.
    if (position < 0 || !Grid())
        return;
    const int row = position + Grid()->FixedRowCount();
    if (Grid()->GetCurRow() == row && m_dataView->Current() == record)
        return;
    m_dataView->GotoRecord(record);
    // Tested again because the view's GotoRecord may already have moved the grid through the
    // listener.
    if (Grid()->GetCurRow() != row)
        Grid()->SetCurRow(row);
}

void TndCustomGridDBA::GridBeforePasteRow(int row)
{
    // Kept as a record position, the form GridSetCellText compares with: grid row 7 under 2 fixed
    // rows gives 5.
    m_pendingPasteIndex = row - (Grid() ? Grid()->FixedRowCount() : 0);
    m_pendingPasteBegun = false;
    m_pendingPasteRecord = nullptr;
}

void TndCustomGridDBA::GridAfterPasteRow(int)
{
    // The row's record commits once, after all its cells.
    TndDataRecord* record = m_pendingPasteBegun ? m_pendingPasteRecord : nullptr;
    m_pendingPasteIndex = -1;
    m_pendingPasteBegun = false;
    m_pendingPasteRecord = nullptr;
    if (record && record->DataSet() && record->DataSet()->IndexOfRecord(record) >= 0)
        record->EndUpdate();
}

void TndCustomGridDBA::GridCellCanEdit(const QPoint& coord, bool& allow)
{
    TndGridColumn* column = nullptr;
    // The order of the tests matters: ColumnAtGridCol fills column, and only its success allows
    // ReadOnly to be asked.
    allow = HasOption(TndGridDBAOption::aoAllowEdit) && ColumnAtGridCol(coord.x(), column) && !column->ReadOnly();
}

void TndCustomGridDBA::GridDrawCell(QPainter&, const QRect&, const QPoint& coord, bool& defaultDraw)
{
    if (!GetActive() || !Grid())
        return;
    // Suppresses the default drawing of data cells below the last record. With 2 fixed rows and 5
    // records, rows 2 to 6 are drawn and row 7 only in its fixed columns. Header rows give a
    // negative difference and are drawn.
    defaultDraw = coord.y() - Grid()->FixedRowCount() < GetRecordCount() || coord.x() < Grid()->FixedColCount();
}

void TndCustomGridDBA::GridKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    RunRecordKey(key, shift);
}

// This hook and the two editor hooks after it do nothing here and leave control as passed; a
// derived adapter can override them.
void TndCustomGridDBA::GridGetCellEditor(const QPoint&, QWidget*&)
{
}
void TndCustomGridDBA::GridEditorLoadCell(const QPoint&, QWidget*)
{
}
void TndCustomGridDBA::GridEditorSaveCell(const QPoint&, QWidget*)
{
}

// ---- record operations

bool TndCustomGridDBA::CanInsert()
{
    return HasOption(TndGridDBAOption::aoAllowInsert) && GetActive();
}

bool TndCustomGridDBA::CanDelete()
{
    return GetActive() && HasOption(TndGridDBAOption::aoAllowDelete) && m_dataView->RecordCount() > 0;
}

bool TndCustomGridDBA::CanUpMove()
{
    return HasOption(TndGridDBAOption::aoAllowUpMove) && GetActive() && GetCurRecordIndex() > 0;
}

bool TndCustomGridDBA::CanDownMove()
{
    // With 5 records the last position is 4, so a current index of 4 or beyond, on the empty rows,
    // cannot move down.
    return HasOption(TndGridDBAOption::aoAllowDownMove) && GetActive() && m_dataView->RecordCount() > 0
        && GetCurRecordIndex() < m_dataView->RecordCount() - 1;
}

bool TndCustomGridDBA::Insert()
{
    if (!CanInsert())
        return false;
    int position = Grid() ? Grid()->GetCurRow() - Grid()->FixedRowCount() : m_dataView->RecordCount();
    // A current row in the header or beyond the position just after the last record falls back to
    // appending, as does an adapter without a grid.
    if (position < 0 || position > m_dataView->RecordCount())
        position = m_dataView->RecordCount();
    return m_dataView->InsertRecord(position, false) != nullptr;
}

// Needs a grid, which the callers check first. Bottom of the bounds is exclusive: Top 3 and Bottom
// 6 under 1 fixed row give positions 2 to 4. The positions may lie outside the records, so each
// caller limits or rejects them.
void TndCustomGridDBA::SelectedPositions(int& top, int& bottom) const
{
    const TGridRect bounds = Grid()->Selection().GetBounds();
    top = bounds.Top - Grid()->FixedRowCount();
    bottom = bounds.Bottom - 1 - Grid()->FixedRowCount();
}

void TndCustomGridDBA::ShiftSelection(int firstRow, int rowCount)
{
    const TGridRect bounds = Grid()->Selection().GetBounds();
    Grid()->LockNotify();
    const auto unlock = qScopeGuard([this] { Grid()->UnlockNotify(); });
    // GetBounds has exclusive right and bottom edges while SetBounds is given inclusive ones,
    // hence the - 1 on both. A first row of 2 with 3 rows selects rows 2 to 4.
    Grid()->Selection().SetBounds({ bounds.Left, firstRow, bounds.Right - 1, firstRow + rowCount - 1 });
}

bool TndCustomGridDBA::Delete()
{
    TGridWaitCursor wait;
    if (!CanDelete() || !Grid())
        return false;
    int top = 0;
    int bottom = 0;
    SelectedPositions(top, bottom);
    // Collected first, so that deleting does not shift the rows still to read.
    std::vector<TndDataRecord*> records;
    for (int i = std::max(top, 0); i <= bottom; ++i) {
        if (TndDataRecord* record = m_dataView->Records(i))
            records.push_back(record);
    }
    for (TndDataRecord* record : records) {
        // Looked up again for each record, since an earlier deletion may have taken this one
        // along.
        if (m_dataView->IndexOfRecord(record) >= 0)
            m_dataView->DeleteRecord(record);
    }
    return true;
}

bool TndCustomGridDBA::UpMove()
{
    if (!GetActive() || !m_dataView->Index() || !CanUpMove() || !Grid())
        return false;
    int top = 0;
    int bottom = 0;
    SelectedPositions(top, bottom);
    // The selection may reach into the empty rows. With 3 records and only position 3 selected,
    // bottom becomes 2, top exceeds it and nothing moves.
    bottom = std::min(bottom, m_dataView->RecordCount() - 1);
    if (top <= 0 || top > bottom)
        return false;
    // Going from the top down carries the record above the block to below it. With A B C D and B,
    // C selected, the exchanges give B A C D, then B C A D.
    for (int i = top; i <= bottom; ++i)
        m_dataView->ExchangeRecords(i, i - 1);
    const TGridRect bounds = Grid()->Selection().GetBounds();
    ShiftSelection(bounds.Top - 1, bounds.Height());
    return true;
}

bool TndCustomGridDBA::DownMove()
{
    if (!GetActive() || !m_dataView->Index() || !CanDownMove() || !Grid())
        return false;
    int top = 0;
    int bottom = 0;
    SelectedPositions(top, bottom);
    if (bottom >= m_dataView->RecordCount() - 1 || top < 0)
        return false;
    // Must run from the bottom up, so that the record below the block passes through it. With A B
    // C D and B, C selected, the exchanges give A B D C, then A D B C; starting at the top would
    // carry B past C.
    for (int i = bottom; i >= top; --i)
        m_dataView->ExchangeRecords(i, i + 1);
    const TGridRect bounds = Grid()->Selection().GetBounds();
    ShiftSelection(bounds.Top + 1, bounds.Height());
    return true;
}
