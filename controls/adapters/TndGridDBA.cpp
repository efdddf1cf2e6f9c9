#include "controls/adapters/TndGridDBA.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/cells/TKxCustomBtnCell.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/cells/TKxProEditCell.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndViewColumn.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScopeGuard>

namespace
{

// The hourglass for the length of a scope, when there is a screen.
class WaitCursor
{
public:
    WaitCursor()
        : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on;
};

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
    const QString typed = QStringLiteral("“%1”").arg(key);
    if (field.IsProcessChar(QLatin1Char('*')))
        return QStringLiteral("不能输入%1：此列只能输入数字或计算式（如 12.5*3+2）。").arg(typed);
    if (field.IsProcessChar(QLatin1Char('5')))
        return QStringLiteral("不能输入%1：此列只能输入数字。").arg(typed);
    return QStringLiteral("此列不能输入%1。").arg(typed);
}

} // namespace

const TkxCellClass& TndGridDBAFixedCell::Class()
{
    static const TkxCellClass cellClass(
        "TndGridDBAFixedCell", &TKxProFixedCell::Class(), &TkxCellClass::Make<TndGridDBAFixedCell>);
    return cellClass;
}

bool TndGridDBAFixedCell::IsBlank() const
{
    const TKxGridModel* grid = GetGrid();
    if (grid && GetRow() < grid->FixedRowCount())
        return false;
    return TKxProFixedCell::IsBlank();
}

// ---------------------------------------------------------------------------

TndCustomGridDBA::TndCustomGridDBA(QObject* parent)
    : QObject(parent)
    , m_columns(std::make_unique<TndGridColumnList>(this))
{
}

TndCustomGridDBA::~TndCustomGridDBA()
{
    m_destroying = true;
    m_columns->SetSilent(true);
    if (m_dataView)
        m_dataView->RemoveListener(this);
    m_dataView = nullptr;
    SetGrid(nullptr);
}

void TndCustomGridDBA::SetGrid(TKXGrid* grid)
{
    if (grid == m_grid)
        return;
    if (m_grid)
        detachGrid();
    m_grid = grid;
    if (m_grid)
        attachGrid();
}

void TndCustomGridDBA::attachGrid()
{
    TKXGrid& grid = *m_grid;
    grid.SetFixedCellClass(&TndGridDBAFixedCell::Class());
    m_gridGone = connect(&grid, &QObject::destroyed, this, [this] { m_grid = nullptr; });
    grid.SetOptions(grid.Options() | TGridOption::goCellNotMaintainData);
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
    if (grid.CurrentMoveDir() == TGridDir::gdAuto)
        grid.SetAdapterMoveCurrent(
            [this](TKxGridModel*, QPoint& newCurrent, TGridDir dir) { GridMoveCurrent(newCurrent, dir); });
    grid.AddLink(this);
    ApplyColumns();
}

void TndCustomGridDBA::detachGrid()
{
    TKXGrid& grid = *m_grid;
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
    grid.RemoveLink(this);
    disconnect(m_gridGone);
    grid.SetOptions(grid.Options() & ~TGridOptions(TGridOption::goCellNotMaintainData));
}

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
    for (int i = 0; i < m_columns->Count(); ++i)
        m_columns->GetItem(i)->SetViewColumn(nullptr);
    RefreshGrid();
}

void TndCustomGridDBA::SetColumnsIncludeFixedCol(bool value)
{
    if (value == m_columnsIncludeFixedCol)
        return;
    m_columnsIncludeFixedCol = value;
    ApplyColumns();
}

void TndCustomGridDBA::SetExtendRowCount(int value)
{
    m_extendRowCount = value;
    if (m_grid)
        m_grid->SetRowCount(m_grid->FixedRowCount() + m_extendRowCount + GetRecordCount());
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

int TndCustomGridDBA::VisibleColumnCount() const
{
    int n = 0;
    for (int i = 0; i < m_columns->Count(); ++i)
        n += m_columns->GetItem(i)->Visible() ? 1 : 0;
    return n;
}

int TndCustomGridDBA::FirstGridCol() const
{
    return m_columnsIncludeFixedCol || !m_grid ? 0 : m_grid->FixedColCount();
}

bool TndCustomGridDBA::ColumnAtGridCol(int gridCol, TndGridColumn*& column) const
{
    column = nullptr;
    int position = gridCol - FirstGridCol();
    if (position < 0)
        return false;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TndGridColumn* candidate = m_columns->GetItem(i);
        if (!candidate->Visible())
            continue;
        if (position-- == 0) {
            column = candidate;
            return true;
        }
    }
    return false;
}

bool TndCustomGridDBA::ViewColumnAtGridCol(int gridCol, TndViewColumn*& viewColumn) const
{
    TndGridColumn* column = nullptr;
    const bool found = ColumnAtGridCol(gridCol, column);
    viewColumn = column ? column->ViewColumn() : nullptr;
    return found;
}

int TndCustomGridDBA::VisibleIndexOfField(const QString& name) const
{
    if (m_columns->Count() == 0)
        return -1;
    int visible = 0;
    const int index = m_columns->IndexOfField(name);
    for (int i = 0; i <= index; ++i)
        visible += m_columns->GetItem(i)->Visible() ? 1 : 0;
    return visible - 1;
}

// ---- listener

void TndCustomGridDBA::ClearDataView()
{
    m_dataView = nullptr;
    for (int i = 0; i < m_columns->Count(); ++i)
        m_columns->GetItem(i)->SetViewColumn(nullptr);
}

void TndCustomGridDBA::ActiveChanged()
{
    if (GetActive()) {
        BindColumns(nullptr);
        RefreshGrid();
        if (m_grid)
            m_grid->AutoSizeRows();
        return;
    }
    UnbindColumns();
    if (!m_grid)
        return;
    TKxGridModel::UpdateGuard update(*m_grid);
    m_grid->SetRowCount(m_grid->FixedRowCount() + m_extendRowCount);
    m_grid->ClearCells();
}

void TndCustomGridDBA::RefreshGrid()
{
    if (!m_grid || IsUpdating())
        return;
    if (!GetActive()) {
        m_grid->SetRowCount(m_grid->FixedRowCount() + m_extendRowCount);
        return;
    }
    {
        TKxGridModel::UpdateGuard update(*m_grid);
        if (!m_grid->Editing()) {
            m_grid->SetRowCount(m_grid->FixedRowCount() + GetRecordCount() + m_extendRowCount);
            m_grid->SetCurRow(m_grid->FixedRowCount());
        }
    }
    m_grid->InvalidateGrid();
}

void TndCustomGridDBA::RecordChanged(int index)
{
    if (!m_grid || IsUpdating())
        return;
    if (!m_grid->Editing())
        m_grid->SetRowCount(m_grid->FixedRowCount() + GetRecordCount() + m_extendRowCount);
    if (index < 0)
        m_grid->InvalidateGrid();
    else
        m_grid->InvalidateRows(index + m_grid->FixedRowCount(), 1);
}

void TndCustomGridDBA::InvalidateColumn(const QString& fieldName)
{
    if (m_grid)
        m_grid->InvalidateCols(VisibleIndexOfField(fieldName) + FirstGridCol(), 1);
}

void TndCustomGridDBA::GotoRecord(int index)
{
    if (!m_grid)
        return;
    const int row = index + m_grid->FixedRowCount();
    if (row == m_grid->GetCurRow())
        return;
    m_grid->LockNotify();
    const auto unlock = qScopeGuard([this] {
        if (m_grid)
            m_grid->UnlockNotify();
    });
    m_grid->SetCurRow(row);
}

int TndCustomGridDBA::GetCurRecordIndex()
{
    if (!GetActive() || !m_grid)
        return -1;
    return m_grid->GetCurRow() - m_grid->FixedRowCount();
}

void TndCustomGridDBA::SetCurRecordIndex(int index)
{
    if (m_grid)
        m_grid->SetCurRow(index + m_grid->FixedRowCount());
}

bool TndCustomGridDBA::SetCurrentByRow(int row)
{
    if (!GetActive())
        return false;
    const int fixed = m_grid ? m_grid->FixedRowCount() : 0;
    TndDataRecord* record = m_dataView->Records(row - fixed);
    return record && m_dataView->GotoRecord(record);
}

void TndCustomGridDBA::BeginUpdate()
{
    ++m_updateCount;
}

void TndCustomGridDBA::EndUpdate()
{
    m_updateCount = m_updateCount > 0 ? m_updateCount - 1 : 0;
    if (GetActive())
        ActiveChanged();
}

// ---- columns

void TndCustomGridDBA::ColumnsChanged()
{
    if (!m_destroying)
        ApplyColumns();
}

void TndCustomGridDBA::ColumnFieldChanged(TndGridColumn* column)
{
    BindColumns(column);
}

void TndCustomGridDBA::BindColumns(TndGridColumn* column)
{
    if (!GetActive())
        return;
    if (m_columns->Count() == 0)
        CreateDefaultColumns();
    if (column) {
        column->SetViewColumn(m_dataView->FindColumn(column->FieldName()));
        column->Changed();
        return;
    }
    for (int i = 0; i < m_columns->Count(); ++i) {
        TndGridColumn* c = m_columns->GetItem(i);
        c->SetViewColumn(m_dataView->FindColumn(c->FieldName()));
    }
    m_columns->Changed();
}

void TndCustomGridDBA::CreateDefaultColumns()
{
    m_columns->BeginUpdate();
    const auto end = qScopeGuard([this] { m_columns->EndUpdate(); });
    for (int i = 0; i < m_dataView->ColumnCount(); ++i) {
        TndViewColumn* viewColumn = m_dataView->GetColumn(i);
        TndGridColumn* column = m_columns->Add();
        column->Title().SetCaptionQuietly(viewColumn->FieldName());
        column->Title().SetAlignment(Qt::AlignHCenter);
        column->SetFieldName(viewColumn->FieldName());
        column->SetViewColumn(viewColumn);
    }
    m_columns->SetAutoCreated(m_columns->Count() > 0);
}

void TndCustomGridDBA::UnbindColumns()
{
    ClearDefaultColumns();
    for (int i = 0; i < m_columns->Count(); ++i)
        m_columns->GetItem(i)->SetViewColumn(nullptr);
    m_columns->Changed();
}

void TndCustomGridDBA::ClearDefaultColumns()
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

const TkxCellClass* TndCustomGridDBA::classOfEditType(TndGridEditType type) const
{
    switch (type) {
    case TndGridEditType::sgeCheckBox:
        return &TKxCheckBoxCell::Class();
    case TndGridEditType::sgeComboBox:
        return &TKxComboCell::Class();
    case TndGridEditType::sgeEllipsisBtn:
        return &TKxEllipsisBtnCell::Class();
    case TndGridEditType::sgeNormal:
        break;
    }
    return &TKxProEditCell::Class();
}

bool TndCustomGridDBA::KeepsColumnClass(int) const
{
    return false;
}

void TndCustomGridDBA::ApplyColumns()
{
    if (!m_grid)
        return;
    TKXGrid& grid = *m_grid;
    TKxGridModel::UpdateGuard update(grid);
    grid.Unmerge({ 0, 0, grid.ColCount(), grid.FixedRowCount() });
    const int n = VisibleColumnCount();
    if (n == 0)
        return;
    const int first = FirstGridCol();
    grid.SetColCount(n + first);
    int c = first;
    for (int i = 0; i < m_columns->Count(); ++i) {
        const TndGridColumn& column = *m_columns->GetItem(i);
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
        if (!KeepsColumnClass(c))
            grid.SetColCellClass(c, classOfEditType(column.EditType()));
        ++c;
    }
}

// ---- hooks

QString TndCustomGridDBA::HeaderText(const QPoint& coord) const
{
    TndGridColumn* column = nullptr;
    if (!ColumnAtGridCol(coord.x(), column))
        return QString();
    return column->Title().CaptionPart(coord.y());
}

void TndCustomGridDBA::GridGetCellText(const QPoint& coord, QString& value, bool displayText)
{
    TndGridColumn* column = nullptr;
    if (!m_grid || !ColumnAtGridCol(coord.x(), column)) {
        value.clear();
        return;
    }
    if (coord.y() < m_grid->FixedRowCount()) {
        value = column->Title().CaptionPart(coord.y());
        return;
    }
    const int row = coord.y() - m_grid->FixedRowCount();
    TndViewColumn* viewColumn = column->ViewColumn();
    if (!GetActive() || row >= m_dataView->RecordCount() || !viewColumn) {
        value.clear();
        return;
    }
    value = displayText ? m_dataView->GetDisplayText(row, viewColumn->Index())
                        : m_dataView->GetEditText(row, viewColumn->Index());
}

void TndCustomGridDBA::StoreText(TndDataRecord* record, int position, TndViewColumn* viewColumn, const QString& value,
    const std::function<void()>& failed)
{
    TndDataSet* dataSet = record->DataSet();
    try {
        m_dataView->SetCellText(position, viewColumn->Index(), value);
    } catch (...) {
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

void TndCustomGridDBA::GridSetCellText(const QPoint& coord, QString& value)
{
    TndGridColumn* column = nullptr;
    if (!GetActive() || !m_grid || coord.y() < m_grid->FixedRowCount() || !ColumnAtGridCol(coord.x(), column))
        return;
    const int row = coord.y() - m_grid->FixedRowCount();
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
        m_dataView->SetNewRecordValues(column->FieldName(), value);
        record = m_dataView->AddRecord(true);
        if (!record)
            return;
        const int position = m_dataView->IndexOfRecord(record);
        m_dataView->GotoRecord(record);
        m_grid->SetCurRow(position + m_grid->FixedRowCount());
        if (m_dataView->Current() != record)
            m_dataView->SetCurrentIndex(position);
    }
    if (!viewColumn) {
        record->EndUpdate();
        return;
    }
    if (row == m_pendingPasteIndex && !m_pendingPasteBegun) {
        record->BeginUpdate();
        m_pendingPasteBegun = true;
        m_pendingPasteRecord = record;
    }
    StoreText(record, m_dataView->IndexOfRecord(record), viewColumn, value, [record] { record->Cancel(); });
}

void TndCustomGridDBA::GridBeforePasteRow(int row)
{
    m_pendingPasteIndex = row - (m_grid ? m_grid->FixedRowCount() : 0);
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

void TndCustomGridDBA::GridCanEditAcceptKey(QChar& key, bool& accept)
{
    accept = false;
    TndGridColumn* column = nullptr;
    if (!m_grid || !ColumnAtGridCol(m_grid->GetCurCol(), column))
        return;
    const TndViewColumn* viewColumn = column->ViewColumn();
    const TndField* field = viewColumn ? viewColumn->Field() : nullptr;
    const TndField* result = viewColumn ? viewColumn->LookupResult() : nullptr;
    // The full stops of a Chinese input method stand for the decimal point.
    const bool fullStop = key == QChar(0x3002) || key == QChar(0xFF0E);
    if (fullStop && (field ? isFloatType(field) : isFloatType(result)))
        key = QLatin1Char('.');
    if (field)
        accept = field->IsProcessChar(key);
    else if (result)
        accept = result->IsProcessChar(key);
    else
        accept = true;
    if (!accept)
        m_grid->SetKeyRefusal(keyRefusal(field ? *field : *result, key));
}

void TndCustomGridDBA::GridCellCanEdit(const QPoint& coord, bool& allow)
{
    TndGridColumn* column = nullptr;
    allow = HasOption(TndGridDBAOption::aoAllowEdit) && ColumnAtGridCol(coord.x(), column) && !column->ReadOnly();
}

void TndCustomGridDBA::GridDrawCell(QPainter&, const QRect&, const QPoint& coord, bool& defaultDraw)
{
    if (!GetActive() || !m_grid)
        return;
    defaultDraw = coord.y() - m_grid->FixedRowCount() < GetRecordCount() || coord.x() < m_grid->FixedColCount();
}

bool TndCustomGridDBA::DrawHeaderText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text)
{
    TndGridColumn* column = nullptr;
    if (!ColumnAtGridCol(coord.x(), column))
        return false;
    const TndGridColumnTitle& title = column->Title();
    const QFont saved = canvas.font();
    canvas.setFont(title.Font());
    const QRect inner = rect.adjusted(title.LeftMargin(), 0, -title.RightMargin(), 0);
    const TkxCell* cell = m_grid->FindCell(coord.x(), coord.y());
    const Qt::Alignment alignment = cell ? cell->GetAlignment() : title.Alignment();
    DrawGridCellText(canvas, inner, 2, true, alignment, text, 2);
    canvas.setFont(saved);
    return true;
}

void TndCustomGridDBA::DrawDataText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text,
    const TndGridColumn& column, int boldState)
{
    const QFont saved = canvas.font();
    QFont font = column.Font();
    m_grid->DoCellGetFont(coord.x(), coord.y(), font);
    if (boldState >= 0)
        font.setBold(boldState > 0);
    canvas.setFont(font);
    const TkxCell* cell = m_grid->FindCell(coord.x(), coord.y());
    const Qt::Alignment alignment = cell ? cell->GetAlignment() : column.Alignment();
    DrawGridCellText(canvas, rect, 2, false, alignment, text, 2);
    canvas.setFont(saved);
}

void TndCustomGridDBA::GridDrawCellText(
    QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw)
{
    if (!m_grid)
        return;
    if (coord.y() < m_grid->FixedRowCount()) {
        if (DrawHeaderText(canvas, rect, coord, text))
            defaultDraw = false;
        return;
    }
    TndGridColumn* column = nullptr;
    if (!GetActive() || !ColumnAtGridCol(coord.x(), column))
        return;
    DrawDataText(canvas, rect, coord, text, *column, -1);
    defaultDraw = false;
}

void TndCustomGridDBA::GridKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    if (!GetActive() || !shift.testFlag(Qt::ControlModifier))
        return;
    switch (key) {
    case Qt::Key_Up:
        UpMove();
        break;
    case Qt::Key_Down:
        DownMove();
        break;
    case Qt::Key_Insert:
        Insert();
        break;
    case Qt::Key_Delete:
        Delete();
        break;
    default:
        return;
    }
    key = 0;
}

void TndCustomGridDBA::GridCurrentChanged(int, int row)
{
    SetCurrentByRow(row);
    if (m_grid && m_grid->GetCurRow() != row) {
        TKxGridModel::UpdateGuard update(*m_grid);
        m_grid->SetCurRow(row);
    }
}

void TndCustomGridDBA::GridMoveCurrent(QPoint& newCurrent, TGridDir dir)
{
    if (GetActive() && m_grid && dir == TGridDir::gdAuto && m_grid->CurrentMoveDir() == TGridDir::gdAuto)
        newCurrent.setY(GetCurRecordIndex() + m_grid->FixedRowCount());
}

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
    return HasOption(TndGridDBAOption::aoAllowDownMove) && GetActive() && m_dataView->RecordCount() > 0
        && GetCurRecordIndex() < m_dataView->RecordCount() - 1;
}

bool TndCustomGridDBA::Insert()
{
    if (!CanInsert())
        return false;
    int position = m_grid ? m_grid->GetCurRow() - m_grid->FixedRowCount() : m_dataView->RecordCount();
    if (position < 0 || position > m_dataView->RecordCount())
        position = m_dataView->RecordCount();
    return m_dataView->InsertRecord(position, false) != nullptr;
}

void TndCustomGridDBA::SelectedPositions(int& top, int& bottom) const
{
    const TGridRect bounds = m_grid->Selection().GetBounds();
    top = bounds.Top - m_grid->FixedRowCount();
    bottom = bounds.Bottom - 1 - m_grid->FixedRowCount();
}

void TndCustomGridDBA::ShiftSelection(int firstRow, int rowCount)
{
    const TGridRect bounds = m_grid->Selection().GetBounds();
    m_grid->LockNotify();
    const auto unlock = qScopeGuard([this] { m_grid->UnlockNotify(); });
    m_grid->Selection().SetBounds({ bounds.Left, firstRow, bounds.Right - 1, firstRow + rowCount - 1 });
}

bool TndCustomGridDBA::Delete()
{
    WaitCursor wait;
    if (!CanDelete() || !m_grid)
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
        if (m_dataView->IndexOfRecord(record) >= 0)
            m_dataView->DeleteRecord(record);
    }
    return true;
}

bool TndCustomGridDBA::UpMove()
{
    if (!GetActive() || !m_dataView->Index() || !CanUpMove() || !m_grid)
        return false;
    int top = 0;
    int bottom = 0;
    SelectedPositions(top, bottom);
    bottom = std::min(bottom, m_dataView->RecordCount() - 1);
    if (top <= 0 || top > bottom)
        return false;
    for (int i = top; i <= bottom; ++i)
        m_dataView->ExchangeRecords(i, i - 1);
    const TGridRect bounds = m_grid->Selection().GetBounds();
    ShiftSelection(bounds.Top - 1, bounds.Height());
    return true;
}

bool TndCustomGridDBA::DownMove()
{
    if (!GetActive() || !m_dataView->Index() || !CanDownMove() || !m_grid)
        return false;
    int top = 0;
    int bottom = 0;
    SelectedPositions(top, bottom);
    if (bottom >= m_dataView->RecordCount() - 1 || top < 0)
        return false;
    for (int i = bottom; i >= top; --i)
        m_dataView->ExchangeRecords(i, i + 1);
    const TGridRect bounds = m_grid->Selection().GetBounds();
    ShiftSelection(bounds.Top + 1, bounds.Height());
    return true;
}
