#include "controls/adapters/TKxGridDBA.h"

#include "controls/adapters/TKxDBLookupComboBox.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "dataset/recordset/TRecordField.h"

#include <QPainter>
#include <QScopeGuard>

bool TKxGridColumn::ReadOnly() const
{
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
    for (int row = bounds.Top; row < bounds.Bottom; ++row) {
        if (adapter.SetCurrentByRow(row))
            m_bookmarks.push_back(adapter.DataSet()->GetBookmark());
    }
}

bool TDBABookMarkList::GotoIndex(int index)
{
    TRecordSet* dataSet = m_adapter.DataSet();
    if (!dataSet || index < 0 || index >= Count() || !dataSet->BookmarkValid(m_bookmarks[size_t(index)]))
        return false;
    dataSet->GotoBookmark(m_bookmarks[size_t(index)]);
    return true;
}

void TDBABookMarkList::ForEach(const std::function<void()>& proc)
{
    if (!m_adapter.GetActive())
        return;
    for (int i = 0; i < Count(); ++i) {
        if (GotoIndex(i))
            proc();
    }
}

// ---------------------------------------------------------------------------

QString TKxCustomGridDBA::BadDataText()
{
    return QStringLiteral("  您输入的数据类型不正确！     ");
}

TKxCustomGridDBA::TKxCustomGridDBA(QObject* parent)
    : QObject(parent)
    , m_columns(std::make_unique<TKxGridColumns>(this))
{
}

TKxCustomGridDBA::~TKxCustomGridDBA()
{
    m_destroying = true;
    m_columns->SetSilent(true);
    SetGrid(nullptr);
    m_link.SetRecordSet(nullptr);
}

void TKxCustomGridDBA::SetDataSet(TRecordSet* dataSet)
{
    m_link.SetRecordSet(dataSet);
}

void TKxCustomGridDBA::SetGrid(TKXGrid* grid)
{
    if (grid == m_grid)
        return;
    if (m_grid)
        detachGrid();
    m_grid = grid;
    if (m_grid)
        attachGrid();
}

void TKxCustomGridDBA::attachGrid()
{
    TKXGrid& grid = *m_grid;
    grid.SetFixedCellClass(&TKxGridDBAFixedCell::Class());
    m_gridGone = connect(&grid, &QObject::destroyed, this, [this] {
        m_grid = nullptr;
        m_lookupComboBox = nullptr;
    });
    grid.SetOptions(grid.Options() | TGridOption::goCellNotMaintainData);
    // The adapter answers the grid's own events; forms use its OnGrid… events.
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
    grid.AddLink(this);
    if (grid.CurrentMoveDir() == TGridDir::gdAuto && !grid.OnMoveCurrent)
        grid.OnMoveCurrent
            = [this](TKxGridModel*, QPoint& newCurrent, TGridDir dir) { GridMoveCurrent(newCurrent, dir); };
    ApplyColumns();
}

void TKxCustomGridDBA::detachGrid()
{
    TKXGrid& grid = *m_grid;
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
    grid.RemoveLink(this);
    if (grid.CurrentMoveDir() == TGridDir::gdAuto)
        grid.OnMoveCurrent = nullptr;
    disconnect(m_gridGone);
    grid.SetOptions(grid.Options() & ~TGridOptions(TGridOption::goCellNotMaintainData));
}

void TKxCustomGridDBA::SetColumnsIncludeFixedCol(bool value)
{
    if (value == m_columnsIncludeFixedCol)
        return;
    m_columnsIncludeFixedCol = value;
    ApplyColumns();
}

void TKxCustomGridDBA::SetExtendRowCount(int value)
{
    m_extendRowCount = value;
    if (m_grid)
        m_grid->SetRowCount(m_grid->FixedRowCount() + m_link.RecordCount() + m_extendRowCount);
}

void TKxCustomGridDBA::SetSerialNoFieldName(const QString& name)
{
    m_serialNoFieldName = name;
    TRecordSet* dataSet = DataSet();
    m_serialField = dataSet && dataSet->Active() && !name.isEmpty() ? dataSet->FindField(name) : nullptr;
}

// ---- queries

bool TKxCustomGridDBA::MoveToRecord(int index, int& previous)
{
    if (!GetActive() || index < 0 || index >= RecordCount())
        return false;
    previous = m_link.ActiveRecord();
    m_link.SetActiveRecord(index);
    return true;
}

int TKxCustomGridDBA::FirstGridCol() const
{
    return m_columnsIncludeFixedCol || !m_grid ? 0 : m_grid->FixedColCount();
}

bool TKxCustomGridDBA::ColumnAtGridCol(int gridCol, TKxGridColumn*& column) const
{
    column = nullptr;
    if (!m_grid)
        return false;
    int position = gridCol - FirstGridCol();
    if (position < 0)
        return false;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TKxGridColumn* candidate = m_columns->GetItem(i);
        if (candidate->Visible() && position-- == 0) {
            column = candidate;
            return true;
        }
    }
    return false;
}

bool TKxCustomGridDBA::FieldAtGridCol(int gridCol, TRecordField*& field) const
{
    TKxGridColumn* column = nullptr;
    field = ColumnAtGridCol(gridCol, column) ? column->Field() : nullptr;
    return field != nullptr;
}

int TKxCustomGridDBA::GridColOfColumn(int index) const
{
    const TKxGridColumn* column = m_columns->GetItem(index);
    if (!column || !column->Visible())
        return -1;
    int position = 0;
    for (int i = 0; i < index; ++i)
        position += m_columns->GetItem(i)->Visible() ? 1 : 0;
    return position + FirstGridCol();
}

void TKxCustomGridDBA::RenumberSerialNo()
{
    TRecordSet* dataSet = DataSet();
    if (!m_serialField || !GetActive())
        return;
    dataSet->First();
    for (int i = 1; !dataSet->Eof(); ++i) {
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
        BindColumns(nullptr);
        SetSerialNoFieldName(m_serialNoFieldName);
        RefreshGrid();
        if (m_grid)
            m_grid->AutoSizeRows();
        return;
    }
    m_serialField = nullptr;
    UnbindColumns();
    if (!m_grid)
        return;
    TKxGridModel::UpdateGuard update(*m_grid);
    m_grid->SetRowCount(m_grid->FixedRowCount() + m_extendRowCount);
    m_grid->ClearCells();
}

void TKxCustomGridDBA::RefreshGrid()
{
    if (!m_grid || IsUpdating())
        return;
    if (!GetActive()) {
        m_grid->SetRowCount(m_grid->FixedRowCount() + m_extendRowCount);
        return;
    }
    {
        TKxGridModel::UpdateGuard update(*m_grid);
        m_link.SetBufferCount(DataSet()->RecordCount());
        if (!m_grid->Editing()) {
            m_grid->SetRowCount(m_grid->FixedRowCount() + m_link.BufferCount() + m_extendRowCount);
            if (DataSet()->State() == TRecordSetState::Browse)
                m_grid->SetCurRow(std::max(m_link.ActiveRecord(), 0) + m_grid->FixedRowCount());
        }
    }
    m_grid->InvalidateGrid();
}

void TKxCustomGridDBA::RecordChanged(TRecordField*)
{
    if (m_grid && !IsUpdating())
        m_grid->InvalidateRows(m_grid->FixedRowCount() + m_link.ActiveRecord(), 1);
}

bool TKxCustomGridDBA::SetCurrentByRow(int row)
{
    if (!GetActive() || DataSet()->IsEmpty())
        return false;
    const int distance = row - (m_grid ? m_grid->FixedRowCount() : 0) - m_link.ActiveRecord();
    return DataSet()->MoveBy(distance) == distance;
}

void TKxCustomGridDBA::BeginUpdate(bool clearBuffer)
{
    ++m_updateCount;
    if (clearBuffer)
        m_link.SetBufferCount(0);
}

void TKxCustomGridDBA::EndUpdate()
{
    m_updateCount = m_updateCount > 0 ? m_updateCount - 1 : 0;
    if (GetActive() && DataSet()->RecordCount() != m_link.BufferCount()) {
        m_link.SetBufferCount(DataSet()->RecordCount());
        RefreshGrid();
    }
}

// ---- columns

void TKxCustomGridDBA::ColumnsChanged()
{
    if (!m_destroying)
        ApplyColumns();
}

void TKxCustomGridDBA::ColumnFieldChanged(TndGridColumn* column)
{
    BindColumns(static_cast<TKxGridColumn*>(column));
}

void TKxCustomGridDBA::ColumnVisibilityChanged(TndGridColumn* column, bool visible)
{
    // The per-column cell classes travel with their columns.
    if (!m_grid)
        return;
    const int index = m_columns->IndexOf(column);
    if (!visible) {
        const int gridCol = GridColOfColumn(index);
        if (gridCol >= 0)
            m_grid->DeleteColClass(gridCol);
        return;
    }
    for (int i = index + 1; i < m_columns->Count(); ++i) {
        if (m_columns->GetItem(i)->Visible()) {
            m_grid->InsertColClass(GridColOfColumn(i));
            return;
        }
    }
    for (int i = index - 1; i >= 0; --i) {
        if (m_columns->GetItem(i)->Visible()) {
            m_grid->InsertColClass(GridColOfColumn(i) + 1);
            return;
        }
    }
    m_grid->InsertColClass(FirstGridCol());
}

void TKxCustomGridDBA::BindColumns(TKxGridColumn* column)
{
    TRecordSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active())
        return;
    if (m_columns->Count() == 0)
        CreateDefaultColumns();
    if (column) {
        column->SetField(dataSet->FindField(column->FieldName()));
        column->Changed();
        return;
    }
    for (int i = 0; i < m_columns->Count(); ++i) {
        TKxGridColumn* c = m_columns->GetItem(i);
        c->SetField(dataSet->FindField(c->FieldName()));
    }
    m_columns->Changed();
}

void TKxCustomGridDBA::CreateDefaultColumns()
{
    TRecordSet* dataSet = DataSet();
    m_columns->BeginUpdate();
    const auto end = qScopeGuard([this] { m_columns->EndUpdate(); });
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TRecordField* field = dataSet->Fields(i);
        if (!field->Visible())
            continue;
        TKxGridColumn* column = m_columns->Add();
        column->Title().SetCaptionQuietly(field->DisplayName());
        column->Title().SetAlignment(Qt::AlignHCenter);
        m_columns->SetLoading(true);
        column->SetFieldName(field->FieldName());
        m_columns->SetLoading(false);
        column->SetField(field);
    }
    m_columns->SetAutoCreated(m_columns->Count() > 0);
}

void TKxCustomGridDBA::UnbindColumns()
{
    ClearDefaultColumns();
    for (int i = 0; i < m_columns->Count(); ++i)
        m_columns->GetItem(i)->SetField(nullptr);
    m_columns->Changed();
}

void TKxCustomGridDBA::ClearDefaultColumns()
{
    if (!m_columns->AutoCreated())
        return;
    m_columns->Clear();
    if (m_grid) {
        m_grid->SetColCount(1);
        m_grid->SetColCount(5);
        m_grid->SetRowCount(5);
    }
    m_columns->SetAutoCreated(false);
}

void TKxCustomGridDBA::ApplyColumns()
{
    if (!m_grid)
        return;
    TKXGrid& grid = *m_grid;
    TKxGridModel::UpdateGuard update(grid);
    grid.Unmerge({ 0, 0, grid.ColCount(), grid.FixedRowCount() });
    int n = 0;
    for (int i = 0; i < m_columns->Count(); ++i)
        n += m_columns->GetItem(i)->Visible() ? 1 : 0;
    if (n == 0)
        return;
    const int first = FirstGridCol();
    grid.SetColCount(n + first);
    grid.RecreateCells({ 0, 0, grid.ColCount(), grid.RowCount() });
    int c = first;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TKxGridColumn& column = *m_columns->GetItem(i);
        if (!column.Visible())
            continue;
        const TndGridColumnTitle& title = column.Title();
        grid.SetColWidths(c, column.Width());
        if (grid.FixedRowCount() > 0)
            grid.GetCell(c, 0)->SetHeight(title.CaptionAcrossRows());
        grid.SetColTextAlign(c, TCellTextAligns::AlignmentToCode(column.Alignment()));
        const int titleAlign = TCellTextAligns::AlignmentToCode(title.Alignment());
        for (int r = 0; r < grid.FixedRowCount(); ++r) {
            TkxCell* cell = grid.GetCell(c, r);
            if (title.AcrossCols(r) > 0)
                cell->SetWidth(title.AcrossCols(r));
            cell->SetFont(title.Font());
            cell->SetTextAlign(titleAlign);
        }
        const TRecordField* field = column.Field();
        if (field && !KeepsColumnClass(c)) {
            if (field->FieldKind() == TFieldKind::Lookup && !column.ReadOnly()) {
                grid.SetColCellClass(c, &TKxComboCell::Class());
                if (!m_lookupComboBox) {
                    m_lookupComboBox = new TKxDBLookupComboBox(&grid);
                    m_lookupComboBox->setVisible(false);
                    m_lookupComboBox->SetDropDownRows(13);
                    m_lookupComboBox->SetDataSource(DataSet());
                }
            } else if (field->DataType() == TndFieldType::Boolean) {
                grid.SetColCellClass(c, &TKxCheckBoxCell::Class());
            }
        }
        ++c;
    }
}

// ---- handlers of the grid's events

QString TKxCustomGridDBA::FieldText(TRecordField* field, int row, bool displayText)
{
    const int previous = m_link.ActiveRecord();
    m_link.SetActiveRecord(row);
    const auto restore = qScopeGuard([this, previous] { m_link.SetActiveRecord(previous); });
    if (field->IsBlob())
        return field->AsString();
    return displayText ? field->DisplayText() : field->EditText();
}

void TKxCustomGridDBA::GridGetCellText(TKxGridModel*, const QPoint& coord, QString& value, bool displayText)
{
    TKxGridColumn* column = nullptr;
    value.clear();
    if (m_grid && ColumnAtGridCol(coord.x(), column)) {
        const int row = coord.y() - m_grid->FixedRowCount();
        if (row < 0)
            value = column->Title().CaptionPart(coord.y());
        else if (GetActive() && row < RecordCount() && column->Field())
            value = FieldText(column->Field(), row, displayText);
    }
    if (OnGridGetCellText)
        OnGridGetCellText(m_grid, coord, value);
}

void TKxCustomGridDBA::GridSetCellText(TKxGridModel* sender, const QPoint& coord, QString& value)
{
    (void)sender;
    if (OnGridSetCellText)
        OnGridSetCellText(m_grid, coord, value);
    TRecordField* field = nullptr;
    if (!m_grid || coord.y() < m_grid->FixedRowCount() || !GetActive() || !FieldAtGridCol(coord.x(), field))
        return;
    TRecordSet& dataSet = *DataSet();
    if (SetCurrentByRow(coord.y())) {
        if (HasOption(TKxGridDBAOption::aoAllowEdit))
            dataSet.Edit();
    } else if (HasOption(TKxGridDBAOption::aoAllowInsert) && HasOption(TKxGridDBAOption::aoAutoInsert)
        && !value.isEmpty()) {
        // An empty text starts no record: empty records are junk.
        dataSet.Append();
    }
    if (dataSet.State() != TRecordSetState::Edit && dataSet.State() != TRecordSetState::Insert)
        return;
    try {
        field->SetText(value);
        dataSet.Post();
    } catch (const EDatabaseError&) {
        dataSet.Cancel();
        throw EKxGridDBA(BadDataText());
    } catch (...) {
        dataSet.Cancel();
        throw;
    }
}

void TKxCustomGridDBA::GridDrawCell(const QPoint& coord, bool& defaultDraw)
{
    if (m_grid)
        defaultDraw = coord.y() - m_grid->FixedRowCount() < m_link.BufferCount() || coord.x() < m_grid->FixedColCount();
}

bool TKxCustomGridDBA::DrawHeaderText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text)
{
    TKxGridColumn* column = nullptr;
    if (!ColumnAtGridCol(coord.x(), column))
        return false;
    const TndGridColumnTitle& title = column->Title();
    const QFont saved = canvas.font();
    canvas.setFont(title.Font());
    const TkxCell* cell = m_grid->FindCell(coord.x(), coord.y());
    DrawGridCellText(canvas, rect.adjusted(title.LeftMargin(), 0, -title.RightMargin(), 0), 2, true,
        cell ? cell->GetAlignment() : title.Alignment(), text, 2);
    canvas.setFont(saved);
    return true;
}

void TKxCustomGridDBA::DrawDataText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text,
    const TndGridColumn& column, int boldState)
{
    const QFont saved = canvas.font();
    QFont font = column.Font();
    m_grid->DoCellGetFont(coord.x(), coord.y(), font);
    if (boldState >= 0)
        font.setBold(boldState > 0);
    canvas.setFont(font);
    const TkxCell* cell = m_grid->FindCell(coord.x(), coord.y());
    DrawGridCellText(canvas, rect, 2, m_grid->HasOption(TGridOption::goWarpText),
        cell ? cell->GetAlignment() : column.Alignment(), text, 2);
    canvas.setFont(saved);
}

void TKxCustomGridDBA::GridDrawCellText(
    QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw)
{
    if (!m_grid)
        return;
    if (coord.y() < m_grid->FixedRowCount()) {
        if (DrawHeaderText(canvas, rect, coord, text))
            defaultDraw = false;
        return;
    }
    TKxGridColumn* column = nullptr;
    if (!ColumnAtGridCol(coord.x(), column))
        return;
    DrawDataText(canvas, rect, coord, text, *column, -1);
    defaultDraw = false;
}

void TKxCustomGridDBA::GridCanEditAcceptKey(QChar& key, bool& accept)
{
    accept = false;
    TRecordField* field = nullptr;
    if (!m_grid || !FieldAtGridCol(m_grid->GetCurCol(), field))
        return;
    const TndFieldType type = field->DataType();
    const bool fullStop = key == QChar(0x3002) || key == QChar(0xFF0E);
    if (fullStop && (type == TndFieldType::Float || ndIsCurrencyType(type) || type == TndFieldType::FMTBcd))
        key = QLatin1Char('.');
    accept = field->IsValidChar(key);
}

void TKxCustomGridDBA::GridCellCanEdit(TKxGridModel*, const QPoint& coord, bool& allow)
{
    TKxGridColumn* column = nullptr;
    allow = HasOption(TKxGridDBAOption::aoAllowEdit) && ColumnAtGridCol(coord.x(), column) && !column->ReadOnly();
    if (OnGridCellCanEdit)
        OnGridCellCanEdit(m_grid, coord, allow);
}

void TKxCustomGridDBA::GridKeyDown(TKxGridModel* sender, int& key, Qt::KeyboardModifiers shift)
{
    if (shift.testFlag(Qt::ControlModifier) && GetActive()) {
        switch (key) {
        case Qt::Key_Up:
            UpMove();
            key = 0;
            break;
        case Qt::Key_Down:
            DownMove();
            key = 0;
            break;
        case Qt::Key_Insert:
            Insert();
            key = 0;
            break;
        case Qt::Key_Delete:
            Delete();
            key = 0;
            break;
        default:
            break;
        }
    }
    if (OnGridKeyDown)
        OnGridKeyDown(sender, key, shift);
}

void TKxCustomGridDBA::GridCurrentChanged(int, int row)
{
    SetCurrentByRow(row);
    if (m_grid && m_grid->GetCurRow() != row) {
        TKxGridModel::UpdateGuard update(*m_grid);
        m_grid->SetCurRow(row);
    }
}

void TKxCustomGridDBA::GridMoveCurrent(QPoint& newCurrent, TGridDir dir)
{
    if (GetActive() && m_grid && dir == TGridDir::gdAuto && m_grid->CurrentMoveDir() == TGridDir::gdAuto)
        newCurrent.setY(ActiveRecordIndex() + m_grid->FixedRowCount());
}

void TKxCustomGridDBA::GridGetCellEditor(TKxGridModel* sender, const QPoint& coord, QWidget*& control)
{
    const TkxCell* cell = m_grid ? m_grid->FindCell(coord.x(), coord.y()) : nullptr;
    if (cell && cell->ClassType().InheritsFrom(TKxComboCell::Class()) && m_lookupComboBox)
        control = m_lookupComboBox;
    if (OnGridGetCellEditor)
        OnGridGetCellEditor(sender, coord, control);
}

void TKxCustomGridDBA::GridEditorLoadCell(TKxGridModel* sender, const QPoint& coord, QWidget* control)
{
    const TkxCell* cell = m_grid ? m_grid->FindCell(coord.x(), coord.y()) : nullptr;
    auto* combo = dynamic_cast<TKxDBLookupComboBox*>(control);
    TKxGridColumn* column = nullptr;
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

bool TKxCustomGridDBA::CanUpMove()
{
    return HasOption(TKxGridDBAOption::aoAllowUpMove) && GetActive() && DataSet()->RecNo() > 1;
}

bool TKxCustomGridDBA::CanDownMove()
{
    return HasOption(TKxGridDBAOption::aoAllowDownMove) && GetActive() && DataSet()->RecordCount() > 0
        && DataSet()->RecNo() < DataSet()->RecordCount();
}

bool TKxCustomGridDBA::Delete()
{
    if (!CanDelete())
        return false;
    DataSet()->Delete();
    return true;
}

bool TKxCustomGridDBA::Insert()
{
    if (!CanInsert())
        return false;
    TRecordSet& dataSet = *DataSet();
    const int fixed = m_grid ? m_grid->FixedRowCount() : 0;
    const int row = m_grid ? m_grid->GetCurRow() : ActiveRecordIndex() + fixed;
    const bool below = row - fixed + 1 > RecordCount();
    SetCurrentByRow(row);
    TRecordField* serial = m_serialField;
    if (!serial) {
        dataSet.InsertRecord();
    } else if (below || dataSet.IsEmpty()) {
        int next = 1;
        if (dataSet.RecordCount() > 0) {
            dataSet.Last();
            next = serial->AsInteger() + 1;
        }
        dataSet.Append();
        serial->SetAsInteger(next);
        dataSet.Post();
        dataSet.Last();
    } else {
        std::vector<TRecordBookmark> marks;
        const auto collectFromHere = [&] {
            for (; !dataSet.Eof(); dataSet.Next())
                marks.push_back(dataSet.GetBookmark());
        };
        dataSet.Prior();
        if (dataSet.Bof()) {
            // Before the first record: every record moves one on.
            dataSet.First();
            collectFromHere();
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
            dataSet.Next();
            collectFromHere();
            dataSet.Insert();
            serial->SetAsInteger(previous + 1);
            dataSet.Post();
            const TRecordBookmark made = dataSet.GetBookmark();
            for (int i = static_cast<int>(marks.size()) - 1; i >= 0; --i) {
                dataSet.GotoBookmark(marks[size_t(i)]);
                dataSet.Edit();
                serial->SetAsInteger(previous + 2 + i);
                dataSet.Post();
            }
            dataSet.GotoBookmark(made);
        }
    }
    if (m_grid)
        m_grid->SetCurRow(ActiveRecordIndex() + fixed);
    return true;
}

bool TKxCustomGridDBA::swapSerials(bool down)
{
    TRecordSet& dataSet = *DataSet();
    TRecordField& serial = *m_serialField;
    const TKxMoveDirection direction = down ? TKxMoveDirection::zmdDown : TKxMoveDirection::zmdUp;
    const auto currentCell = [this] { return m_grid ? m_grid->Selection().GetCurrent() : QPoint(); };
    if (OnBeforeGridRowMove)
        OnBeforeGridRowMove(this, currentCell(), 1, direction);
    const TRecordBookmark mark = dataSet.GetBookmark();
    try {
        const int a = serial.AsInteger();
        down ? dataSet.Next() : dataSet.Prior();
        int b = a;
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
        throw;
    }
    if (OnGridRowMoved)
        OnGridRowMoved(this, currentCell(), 1, direction);
    return true;
}

bool TKxCustomGridDBA::UpMove()
{
    if (!m_serialField || !GetActive() || DataSet()->RecordCount() <= 1 || !CanUpMove())
        return false;
    return swapSerials(false);
}

bool TKxCustomGridDBA::DownMove()
{
    if (!m_serialField || !GetActive() || DataSet()->RecordCount() <= 1 || !CanDownMove())
        return false;
    return swapSerials(true);
}
