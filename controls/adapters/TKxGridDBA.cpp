/*
 * Ties a grid to a record set: records appear as rows, edited cell text goes back into fields, and
 * records can be inserted, deleted and moved. HookGrid() routes the grid's events to handlers that
 * work from the column's field and, in most cases, then let the form's own event adjust the
 * result. A record's index is its grid row less the fixed rows. Reading text shifts only the
 * link's active record and puts it back, while SetCurrentByRow() moves the record set itself. The
 * serial field, looked up when the set opens, gives the order that Insert(), UpMove() and
 * DownMove() maintain.
 */
#include "controls/adapters/TKxGridDBA.h"

#include "controls/adapters/TKxDBLookupComboBox.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndConvert.h"
#include "dataset/recordset/TRecordField.h"

#include <QPainter>
#include <QScopeGuard>

bool TKxGridColumn::ReadOnly() const
{
    // Either side can forbid editing: a read-only field cannot be opened up by its column.
    return (m_field && m_field->ReadOnly()) || TndGridColumn::ReadOnly();
}

// ---------------------------------------------------------------------------

TDBABookMarkList::TDBABookMarkList(TKxCustomGridDBA& adapter)
    : m_adapter(adapter)
{
    TKXGrid* grid = adapter.Grid();
    if (!adapter.GetActive() || !grid)
        return;
    const TGridRect bounds = grid->Selection().GetBounds();
    // Bottom is exclusive: bounds of 2 to 5 take rows 2, 3 and 4. Rows without a record add no
    // bookmark. The walk moves the record set itself, so afterwards its current record is where
    // the last move ended.
    for (int row = bounds.Top; row < bounds.Bottom; ++row) {
        if (adapter.SetCurrentByRow(row))
            m_bookmarks.push_back(adapter.DataSet()->GetBookmark());
    }
}

bool TDBABookMarkList::GotoIndex(int index)
{
    TRecordSet* dataSet = m_adapter.DataSet();
    // The validity test comes last because it needs an index already known to be in range.
    if (!dataSet || index < 0 || index >= Count() || !dataSet->BookmarkValid(m_bookmarks[size_t(index)]))
        return false;
    dataSet->GotoBookmark(m_bookmarks[size_t(index)]);
    return true;
}

void TDBABookMarkList::ForEach(const std::function<void()>& proc)
{
    if (!m_adapter.GetActive())
        return;
    // Each bookmark is tested just before its turn, so one that has become invalid through an
    // earlier proc call is skipped and the rest still run.
    for (int i = 0; i < Count(); ++i) {
        if (GotoIndex(i))
            proc();
    }
}

// ---------------------------------------------------------------------------

QString TKxCustomGridDBA::BadDataText()
{
    return ndNotANumberText();
}

TKxCustomGridDBA::TKxCustomGridDBA(QObject* parent)
    : TGridDBACore(parent, [](IndGridColumnOwner* owner) -> std::unique_ptr<TndGridColumnList> {
        // The static_casts to TKxGridColumns and TKxGridColumn in this class rely on the column
        // list being made here.
        return std::make_unique<TKxGridColumns>(owner);
    })
{
}

TKxCustomGridDBA::~TKxCustomGridDBA()
{
    MarkDestroying();
    // Detached here and not left to the base destructor: by then virtual calls would no longer
    // reach the overrides of this class.
    SetGrid(nullptr);
    m_link.SetRecordSet(nullptr);
}

void TKxCustomGridDBA::SetDataSet(TRecordSet* dataSet)
{
    m_link.SetRecordSet(dataSet);
}

// The adapter answers the grid's own events; forms use its OnGrid… events.
void TKxCustomGridDBA::HookGrid(TKXGrid& grid)
{
    grid.OnGetCellText = [this](TKxGridModel* sender, const QPoint& coord, QString& value, bool display) {
        GridGetCellText(sender, coord, value, display);
    };
    grid.OnSetCellText = [this](TKxGridModel* sender, const QPoint& coord, QString& value, bool) {
        GridSetCellText(sender, coord, value);
    };
    grid.OnDrawCell = [this](QPainter&, const QRect&, const QPoint& coord, TKxGridModel*, TKxCustomDrawStage,
                          bool& defaultDraw) { GridDrawCell(coord, defaultDraw); };
    grid.SetAdapterDrawCellText(
        [this](QPainter& canvas, const QRect& rect, const QPoint& coord, TKxGridModel*, const QString& text,
            bool& defaultDraw) { GridDrawCellText(canvas, rect, coord, text, defaultDraw); });
    grid.SetAdapterCanEditAcceptKey([this](QChar& key, bool& accept) { GridCanEditAcceptKey(key, accept); });
    grid.OnCellCanEdit
        = [this](TKxGridModel* sender, const QPoint& coord, bool& allow) { GridCellCanEdit(sender, coord, allow); };
    grid.OnCurrentChanged = [this](TKxGridModel*, int col, int row) { GridCurrentChanged(col, row); };
    grid.OnKeyDown
        = [this](TKxGridModel* sender, int& key, Qt::KeyboardModifiers shift) { GridKeyDown(sender, key, shift); };
    grid.OnGetCellEditor = [this](TKxGridModel* sender, const QPoint& coord, QWidget*& control) {
        GridGetCellEditor(sender, coord, control);
    };
    grid.OnEditorLoadCell = [this](TKxGridModel* sender, const QPoint& coord, QWidget* control) {
        GridEditorLoadCell(sender, coord, control);
    };
    grid.OnEditorSaveCell = [this](TKxGridModel* sender, const QPoint& coord, QWidget* control) {
        GridEditorSaveCell(sender, coord, control);
    };
    // The move handler is taken only for automatic direction and when none is set, so a handler
    // the form installed earlier stays in place.
    if (grid.CurrentMoveDir() == TGridDir::gdAuto && !grid.OnMoveCurrent)
        grid.OnMoveCurrent
            = [this](TKxGridModel*, QPoint& newCurrent, TGridDir dir) { GridMoveCurrent(newCurrent, dir); };
}

void TKxCustomGridDBA::UnhookGrid(TKXGrid& grid)
{
    // The handlers capture this adapter, so a grid that lives on must not keep them.
    grid.OnGetCellText = nullptr;
    grid.OnSetCellText = nullptr;
    grid.OnDrawCell = nullptr;
    grid.SetAdapterDrawCellText(nullptr);
    grid.SetAdapterCanEditAcceptKey(nullptr);
    grid.OnCellCanEdit = nullptr;
    grid.OnCurrentChanged = nullptr;
    grid.OnKeyDown = nullptr;
    grid.OnGetCellEditor = nullptr;
    grid.OnEditorLoadCell = nullptr;
    grid.OnEditorSaveCell = nullptr;
    if (grid.CurrentMoveDir() == TGridDir::gdAuto)
        grid.OnMoveCurrent = nullptr;
}

void TKxCustomGridDBA::SetSerialNoFieldName(const QString& name)
{
    // The name is kept even while the record set is closed; ActiveChanged() passes it in again to
    // find the field once the set opens.
    m_serialNoFieldName = name;
    TRecordSet* dataSet = DataSet();
    m_serialField = dataSet && dataSet->Active() && !name.isEmpty() ? dataSet->FindField(name) : nullptr;
}

// ---- queries

bool TKxCustomGridDBA::MoveToRecord(int index, int& previous)
{
    if (!GetActive() || index < 0 || index >= RecordCount())
        return false;
    // previous is written only when true is returned; the caller uses it to move the link back.
    // index counts records, without the fixed rows.
    previous = m_link.ActiveRecord();
    m_link.SetActiveRecord(index);
    return true;
}

bool TKxCustomGridDBA::ColumnAtGridCol(int gridCol, TKxGridColumn*& column) const
{
    column = Grid() ? static_cast<TKxGridColumn*>(ColumnAt(gridCol)) : nullptr;
    return column != nullptr;
}

bool TKxCustomGridDBA::FieldAtGridCol(int gridCol, TRecordField*& field) const
{
    TKxGridColumn* column = nullptr;
    // Also null for a column that exists but has no field bound to it.
    field = ColumnAtGridCol(gridCol, column) ? column->Field() : nullptr;
    return field != nullptr;
}

int TKxCustomGridDBA::GridColOfColumn(int index) const
{
    const TKxGridColumns& columns = static_cast<const TKxGridColumns&>(ColumnList());
    const TKxGridColumn* column = columns.GetItem(index);
    // A hidden column has no place in the grid, so callers must expect -1.
    if (!column || !column->Visible())
        return -1;
    int position = 0;
    // Only visible columns before this one count. With visible, hidden, visible and a first grid
    // column of 1, index 2 gives position 1 and so grid column 2.
    for (int i = 0; i < index; ++i)
        position += columns.GetItem(i)->Visible() ? 1 : 0;
    return position + FirstGridCol();
}

void TKxCustomGridDBA::RenumberSerialNo()
{
    TRecordSet* dataSet = DataSet();
    if (!m_serialField || !GetActive())
        return;
    dataSet->First();
    for (int i = 1; !dataSet->Eof(); ++i) {
        // Only records whose number differs are posted: 1, 3, 4 leaves the first alone and turns
        // the others into 2 and 3. The record set ends up behind its last record, as the old
        // position is not restored.
        if (m_serialField->AsInteger() != i) {
            dataSet->Edit();
            m_serialField->SetAsInteger(i);
            dataSet->Post();
        }
        dataSet->Next();
    }
}

std::unique_ptr<IDBABookMarkList> TKxCustomGridDBA::CreateBookMarkList()
{
    return std::make_unique<TDBABookMarkList>(*this);
}

// ---- the link's notices

void TKxCustomGridDBA::ActiveChanged()
{
    if (GetActive()) {
        // Columns and serial field are bound before the refresh, since the cells read their text
        // through them.
        BindColumns(nullptr);
        SetSerialNoFieldName(m_serialNoFieldName);
        RefreshGrid();
        if (Grid())
            Grid()->AutoSizeRows();
        return;
    }
    // The pointer belongs to the set that was just closed; dropping it also turns off the moves
    // and the renumbering.
    m_serialField = nullptr;
    ShowClosed();
}

void TKxCustomGridDBA::RefreshGrid()
{
    // Grid() and DataSet() are used unchecked from here on, so this call must have answered true
    // whenever one of them is missing.
    if (RefreshWithoutData())
        return;
    {
        // The guard's block ends before InvalidateGrid(), so the repaint is asked for after the
        // update is closed.
        TKxGridModel::UpdateGuard update(*Grid());
        m_link.SetBufferCount(DataSet()->RecordCount());
        // While a cell is being edited, the row count and current row stay as they are, so the
        // editor keeps its place.
        if (!Grid()->Editing()) {
            // One fixed row, 20 records and one extra row make 22 rows.
            Grid()->SetRowCount(Grid()->FixedRowCount() + m_link.BufferCount() + ExtendRowCount());
            // The grid follows the record only in browse state; an active record of -1 is taken as
            // the first.
            if (DataSet()->State() == TRecordSetState::Browse)
                Grid()->SetCurRow(std::max(m_link.ActiveRecord(), 0) + Grid()->FixedRowCount());
        }
    }
    Grid()->InvalidateGrid();
}

void TKxCustomGridDBA::RecordChanged(TRecordField*)
{
    // Only the row of the active record is repainted, and nothing during an update.
    if (Grid() && !IsUpdating())
        Grid()->InvalidateRows(Grid()->FixedRowCount() + m_link.ActiveRecord(), 1);
}

bool TKxCustomGridDBA::SetCurrentByRow(int row)
{
    if (!GetActive() || DataSet()->IsEmpty())
        return false;
    // The move is relative: with one fixed row and active record 3, row 6 is record 5, a distance
    // of 2.
    const int distance = row - (Grid() ? Grid()->FixedRowCount() : 0) - m_link.ActiveRecord();
    // A move that stops short, as for the blank row behind the last record, gives false.
    // GridSetCellText() takes that as the sign to append.
    return DataSet()->MoveBy(distance) == distance;
}

void TKxCustomGridDBA::BeginUpdate(bool clearBuffer)
{
    OpenUpdate();
    if (clearBuffer)
        m_link.SetBufferCount(0);
}

void TKxCustomGridDBA::EndUpdate()
{
    CloseUpdate();
    // After BeginUpdate(true) the buffer count is 0, so a set with records is refreshed here;
    // otherwise only a changed record count leads to a refresh.
    if (GetActive() && DataSet()->RecordCount() != m_link.BufferCount()) {
        m_link.SetBufferCount(DataSet()->RecordCount());
        RefreshGrid();
    }
}

// ---- columns

void TKxCustomGridDBA::ColumnVisibilityChanged(TndGridColumn* column, bool visible)
{
    // The per-column cell classes travel with their columns.
    if (!Grid())
        return;
    const int index = Columns().IndexOf(column);
    if (!visible) {
        // GridColOfColumn() gives -1 for a hidden column, so the class is removed only if the
        // column still counts as visible at this point.
        const int gridCol = GridColOfColumn(index);
        if (gridCol >= 0)
            Grid()->DeleteColClass(gridCol);
        return;
    }
    // The class goes in where the next visible column to the right now stands. With A in grid
    // column 1 and C in 2, showing B between them inserts at 2, provided B is not yet counted as
    // visible.
    for (int i = index + 1; i < Columns().Count(); ++i) {
        if (Columns().GetItem(i)->Visible()) {
            Grid()->InsertColClass(GridColOfColumn(i));
            return;
        }
    }
    // Nothing visible to the right: the place is just behind the nearest visible column to the
    // left.
    for (int i = index - 1; i >= 0; --i) {
        if (Columns().GetItem(i)->Visible()) {
            Grid()->InsertColClass(GridColOfColumn(i) + 1);
            return;
        }
    }
    // No other column is visible, so this one becomes the first.
    Grid()->InsertColClass(FirstGridCol());
}

// ---- the record set's answers to the core

void TKxCustomGridDBA::BindColumn(TndGridColumn& column, bool bind)
{
    static_cast<TKxGridColumn&>(column).SetField(bind ? DataSet()->FindField(column.FieldName()) : nullptr);
}

void TKxCustomGridDBA::AddDefaultColumns()
{
    TRecordSet* dataSet = DataSet();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TRecordField* field = dataSet->Fields(i);
        if (!field->Visible())
            continue;
        auto* column = static_cast<TKxGridColumn*>(AddDefaultColumn(field->DisplayName()));
        Columns().SetLoading(true);
        column->SetFieldName(field->FieldName());
        Columns().SetLoading(false);
        // The field is already at hand, so it is attached directly and not looked up by the name
        // just set.
        column->SetField(field);
    }
}

// The cells of a record set's columns are made again for their classes.
void TKxCustomGridDBA::PrepareColumnCells(TKXGrid& grid)
{
    grid.RecreateCells({ 0, 0, grid.ColCount(), grid.RowCount() });
}

void TKxCustomGridDBA::SetColumnCellClass(TKXGrid& grid, int gridCol, const TndGridColumn& gridColumn)
{
    const auto& column = static_cast<const TKxGridColumn&>(gridColumn);
    const TRecordField* field = column.Field();
    if (!field)
        return;
    // A read-only lookup column gets no combo cell and so no drop-down editor.
    if (field->FieldKind() == TFieldKind::Lookup && !column.ReadOnly()) {
        grid.SetColCellClass(gridCol, &TKxComboCell::Class());
        // One combo box serves all lookup columns; GridEditorLoadCell() points it to the field of
        // the cell being opened. As a child of the grid it is deleted with it.
        if (!m_lookupComboBox) {
            m_lookupComboBox = new TKxDBLookupComboBox(&grid);
            m_lookupComboBox->setVisible(false);
            m_lookupComboBox->SetDropDownRows(13);
            m_lookupComboBox->SetDataSource(DataSet());
        }
    } else if (field->DataType() == TndFieldType::Boolean) {
        grid.SetColCellClass(gridCol, &TKxCheckBoxCell::Class());
    }
}

QString TKxCustomGridDBA::SourceText(const TndGridColumn& column, int row, bool displayText)
{
    TRecordField* field = static_cast<const TKxGridColumn&>(column).Field();
    return field ? FieldText(field, row, displayText) : QString();
}

TGridKeyJudge TKxCustomGridDBA::KeyJudgeOf(const TndGridColumn& column) const
{
    const TRecordField* field = static_cast<const TKxGridColumn&>(column).Field();
    // A column without a field refuses every key and has no refusal text to give.
    if (!field)
        return { false, [](QChar) { return false; }, nullptr };
    const TndFieldType type = field->DataType();
    const bool decimal = type == TndFieldType::Float || ndIsCurrencyType(type) || type == TndFieldType::FMTBcd;
    const bool number = decimal || ndIsIntegerType(type);
    // The returned functions hold the bare field pointer, so they must not be called once the
    // field is gone.
    return { decimal, [field](QChar key) { return field->IsValidChar(key); },
        [number](QChar key) { return KeyRefusalText(key, number ? TKeyRefusal::Number : TKeyRefusal::Other); } };
}

bool TKxCustomGridDBA::ColumnShowsFigures(const TndGridColumn& column) const
{
    const TRecordField* field = static_cast<const TKxGridColumn&>(column).Field();
    return field && FieldShowsFigures(field->DataType(), field->DisplayFormat());
}

// ---- handlers of the grid's events

QString TKxCustomGridDBA::FieldText(TRecordField* field, int row, bool displayText)
{
    const int previous = m_link.ActiveRecord();
    m_link.SetActiveRecord(row);
    // The guard puts the active record back even if reading the field throws; otherwise a repaint
    // would leave the link on the last cell read.
    const auto restore = qScopeGuard([this, previous] { m_link.SetActiveRecord(previous); });
    // For a blob displayText makes no difference: the plain string is returned either way.
    if (field->IsBlob())
        return field->AsString();
    return displayText ? field->DisplayText() : field->EditText();
}

void TKxCustomGridDBA::GridGetCellText(TKxGridModel*, const QPoint& coord, QString& value, bool displayText)
{
    value = CellText(coord, displayText);
    // The form's event runs last and can replace the text.
    if (OnGridGetCellText)
        OnGridGetCellText(Grid(), coord, value);
}

void TKxCustomGridDBA::GridSetCellText(TKxGridModel* sender, const QPoint& coord, QString& value)
{
    (void)sender;
    // The form's event runs first here, so a value it changes is the one written to the field.
    if (OnGridSetCellText)
        OnGridSetCellText(Grid(), coord, value);
    TRecordField* field = nullptr;
    // Fixed rows and columns without a field hold no record data to write.
    if (!Grid() || coord.y() < Grid()->FixedRowCount() || !GetActive() || !FieldAtGridCol(coord.x(), field))
        return;
    TRecordSet& dataSet = *DataSet();
    // A row with a record is edited, a row behind the records may start a new one. With one fixed
    // row and five records, rows 1 to 5 are edited and row 6 appends.
    if (SetCurrentByRow(coord.y())) {
        if (HasOption(TKxGridDBAOption::aoAllowEdit))
            dataSet.Edit();
    } else if (HasOption(TKxGridDBAOption::aoAllowInsert) && HasOption(TKxGridDBAOption::aoAutoInsert)
        && !value.isEmpty()) {
        // An empty text starts no record: empty records are junk.
        dataSet.Append();
    }
    // When the options allowed neither edit nor append, the text is dropped without an error.
    if (dataSet.State() != TRecordSetState::Edit && dataSet.State() != TRecordSetState::Insert)
        return;
    try {
        field->SetText(value);
        dataSet.Post();
    } catch (const EDatabaseError&) {
        // Cancelled before throwing, so the record does not stay open with a refused value. The
        // database error is replaced by one general message; other exceptions pass unchanged.
        dataSet.Cancel();
        throw EKxGridDBA(BadDataText());
    } catch (...) {
        dataSet.Cancel();
        throw;
    }
}

void TKxCustomGridDBA::GridDrawCell(const QPoint& coord, bool& defaultDraw)
{
    // With one fixed row and five records, row 5 is drawn (4 < 5) and row 6 is not. Header rows
    // give a negative index and are drawn, as are fixed columns in blank rows.
    if (Grid())
        defaultDraw = coord.y() - Grid()->FixedRowCount() < m_link.BufferCount() || coord.x() < Grid()->FixedColCount();
}

void TKxCustomGridDBA::GridCellCanEdit(TKxGridModel*, const QPoint& coord, bool& allow)
{
    TKxGridColumn* column = nullptr;
    allow = HasOption(TKxGridDBAOption::aoAllowEdit) && ColumnAtGridCol(coord.x(), column) && !column->ReadOnly();
    // The form can overrule the answer in either direction.
    if (OnGridCellCanEdit)
        OnGridCellCanEdit(Grid(), coord, allow);
}

void TKxCustomGridDBA::GridKeyDown(TKxGridModel* sender, int& key, Qt::KeyboardModifiers shift)
{
    RunRecordKey(key, shift);
    if (OnGridKeyDown)
        OnGridKeyDown(sender, key, shift);
}

void TKxCustomGridDBA::GridGetCellEditor(TKxGridModel* sender, const QPoint& coord, QWidget*& control)
{
    const TkxCell* cell = Grid() ? Grid()->FindCell(coord.x(), coord.y()) : nullptr;
    if (cell && cell->ClassType().InheritsFrom(TKxComboCell::Class()) && m_lookupComboBox)
        control = m_lookupComboBox;
    // The form may put another widget in place of the shared combo box.
    if (OnGridGetCellEditor)
        OnGridGetCellEditor(sender, coord, control);
}

void TKxCustomGridDBA::GridEditorLoadCell(TKxGridModel* sender, const QPoint& coord, QWidget* control)
{
    const TkxCell* cell = Grid() ? Grid()->FindCell(coord.x(), coord.y()) : nullptr;
    auto* combo = dynamic_cast<TKxDBLookupComboBox*>(control);
    TKxGridColumn* column = nullptr;
    // The form may have supplied a different editor; then the cast gives null and no field is set.
    if (cell && cell->ClassType().InheritsFrom(TKxComboCell::Class()) && combo && ColumnAtGridCol(coord.x(), column))
        combo->SetDataField(column->FieldName());
    if (OnGridEditorLoadCell)
        OnGridEditorLoadCell(sender, coord, control);
}

void TKxCustomGridDBA::GridEditorSaveCell(TKxGridModel* sender, const QPoint& coord, QWidget* control)
{
    // The lookup combo box stores its value itself.
    if (OnGridEditorSaveCell)
        OnGridEditorSaveCell(sender, coord, control);
}

// ---- record operations

bool TKxCustomGridDBA::CanInsert()
{
    return HasOption(TKxGridDBAOption::aoAllowInsert) && GetActive();
}

bool TKxCustomGridDBA::CanDelete()
{
    return HasOption(TKxGridDBAOption::aoAllowDelete) && GetActive() && DataSet()->CanModify() && !DataSet()->IsEmpty();
}

// A move swaps the serial numbers of two records: without a serial column
// there is nothing to move by.
bool TKxCustomGridDBA::CanUpMove()
{
    // RecNo() counts from 1, so the first record cannot move up.
    return m_serialField && HasOption(TKxGridDBAOption::aoAllowUpMove) && GetActive() && DataSet()->RecNo() > 1;
}

bool TKxCustomGridDBA::CanDownMove()
{
    return m_serialField && HasOption(TKxGridDBAOption::aoAllowDownMove) && GetActive() && DataSet()->RecordCount() > 0
        && DataSet()->RecNo() < DataSet()->RecordCount();
}

bool TKxCustomGridDBA::Delete()
{
    if (!CanDelete())
        return false;
    DataSet()->Delete();
    return true;
}

// Adds a record at the grid's current row. Without a serial field InsertRecord() does it alone.
// With one, the new record goes to the end, before the first record or between two, and the
// serials behind it are moved on to make room. False means only that inserting is not allowed now;
// errors from posting pass through.
bool TKxCustomGridDBA::Insert()
{
    if (!CanInsert())
        return false;
    TRecordSet& dataSet = *DataSet();
    const int fixed = Grid() ? Grid()->FixedRowCount() : 0;
    const int row = Grid() ? Grid()->GetCurRow() : ActiveRecordIndex() + fixed;
    // With one fixed row and five records, row 6 gives 6 > 5 and is below the records; row 5 gives
    // 5 and is not.
    const bool below = row - fixed + 1 > RecordCount();
    SetCurrentByRow(row);
    TRecordField* serial = m_serialField;
    if (!serial) {
        dataSet.InsertRecord();
    } else if (below || dataSet.IsEmpty()) {
        int next = 1;
        if (dataSet.RecordCount() > 0) {
            // The last record is taken to carry the highest serial; an empty set starts at 1.
            dataSet.Last();
            next = serial->AsInteger() + 1;
        }
        dataSet.Append();
        serial->SetAsInteger(next);
        dataSet.Post();
        dataSet.Last();
    } else {
        std::vector<TRecordBookmark> marks;
        // Bookmarks are gathered before any serial changes, because a post can reorder the set and
        // a plain walk would then skip or repeat records.
        const auto collectFromHere = [&] {
            for (; !dataSet.Eof(); dataSet.Next())
                marks.push_back(dataSet.GetBookmark());
        };
        // The step back shows whether there is a record before this one: Bof() means the current
        // one was the first.
        dataSet.Prior();
        if (dataSet.Bof()) {
            // Before the first record: every record moves one on.
            dataSet.First();
            collectFromHere();
            // Runs from the last record to the first so that no two share a serial on the way: 1,
            // 2, 3 becomes 1, 2, 4, then 1, 3, 4, then 2, 3, 4, which leaves 1 free.
            for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
                dataSet.GotoBookmark(*it);
                dataSet.Edit();
                serial->SetAsInteger(serial->AsInteger() + 1);
                dataSet.Post();
            }
            dataSet.First();
            dataSet.Insert();
            serial->SetAsInteger(1);
            dataSet.Post();
            dataSet.First();
        } else {
            // Behind the record before: the new one and every one after it
            // are numbered on from its serial, closing gaps.
            // The new record takes its serial at once: an ordered record
            // set does not show a row whose serial is empty.
            const int previous = serial->AsInteger();
            // Steps forward again to the record the insert was asked for, so it is the first one
            // collected.
            dataSet.Next();
            collectFromHere();
            dataSet.Insert();
            serial->SetAsInteger(previous + 1);
            dataSet.Post();
            // The renumbering moves the record set away, so the new record is marked to come back
            // to.
            const TRecordBookmark made = dataSet.GetBookmark();
            for (int i = static_cast<int>(marks.size()) - 1; i >= 0; --i) {
                dataSet.GotoBookmark(marks[size_t(i)]);
                dataSet.Edit();
                // Inserting before 5 in 1, 2, 5: previous is 2, the new record gets 3, and
                // marks[0] gets 2 + 2 + 0 = 4.
                serial->SetAsInteger(previous + 2 + i);
                dataSet.Post();
            }
            dataSet.GotoBookmark(made);
        }
    }
    if (Grid())
        Grid()->SetCurRow(ActiveRecordIndex() + fixed);
    return true;
}

// Exchanges the serial of the current record with that of its neighbour below or above. The
// callers must have made sure that the record set and the serial field are there, as both are used
// unchecked.
bool TKxCustomGridDBA::swapSerials(bool down)
{
    TRecordSet& dataSet = *DataSet();
    TRecordField& serial = *m_serialField;
    const TKxMoveDirection direction = down ? TKxMoveDirection::zmdDown : TKxMoveDirection::zmdUp;
    const auto currentCell = [this] { return Grid() ? Grid()->Selection().GetCurrent() : QPoint(); };
    if (OnBeforeGridRowMove)
        OnBeforeGridRowMove(this, currentCell(), 1, direction);
    // Marks the record being moved, since the step to the neighbour and its post both shift the
    // position.
    const TRecordBookmark mark = dataSet.GetBookmark();
    try {
        const int a = serial.AsInteger();
        down ? dataSet.Next() : dataSet.Prior();
        int b = a;
        // With a = 3 and a neighbour of 4, the neighbour is posted as 3 and b becomes 4 for the
        // moved record. Without a neighbour b stays equal to a and nothing is written.
        if (!(down ? dataSet.Eof() : dataSet.Bof())) {
            b = serial.AsInteger();
            dataSet.Edit();
            serial.SetAsInteger(a);
            dataSet.Post();
        }
        dataSet.GotoBookmark(mark);
        if (a != b) {
            dataSet.Edit();
            serial.SetAsInteger(b);
            dataSet.Post();
        }
    } catch (...) {
        // A move that failed after its first post leaves no edit open, in
        // either direction.
        if (dataSet.State() == TRecordSetState::Edit || dataSet.State() == TRecordSetState::Insert)
            dataSet.Cancel();
        // Rethrown, so OnGridRowMoved is not raised for a failed move.
        throw;
    }
    if (OnGridRowMoved)
        OnGridRowMoved(this, currentCell(), 1, direction);
    return true;
}

bool TKxCustomGridDBA::UpMove()
{
    // These tests are what lets swapSerials() use the record set and serial field without checks.
    // A single record has nothing to swap with.
    if (!m_serialField || !GetActive() || DataSet()->RecordCount() <= 1 || !CanUpMove())
        return false;
    return swapSerials(false);
}

bool TKxCustomGridDBA::DownMove()
{
    // RecNo() equals RecordCount() on the last record, so CanDownMove() refuses it: of five
    // records, the fifth stays.
    if (!m_serialField || !GetActive() || DataSet()->RecordCount() <= 1 || !CanDownMove())
        return false;
    return swapSerials(true);
}
