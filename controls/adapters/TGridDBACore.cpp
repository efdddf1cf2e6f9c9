/*
 * Ties a grid to a source of records: the visible columns, in list order, become grid columns, and
 * the records follow below the fixed rows. Attaching a grid hooks it and runs ApplyColumns, which
 * lays widths, alignments, header merges and cell classes on it; changes to the columns run it
 * again. Painting and key handling go the other way, from a grid coordinate through ColumnAt to a
 * column and its source text. The grid may be absent or the source closed at many of these points,
 * so the methods test m_grid and GetActive before relying on either.
 */
#include "controls/adapters/TGridDBACore.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "controls/kit/actions/TKxDbaAction.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScopeGuard>

// Number types count as figures whatever their format, while Boolean and DateTime do not even with
// one. Any other type counts only when it has a display format: a text field with "0.00" gives
// true, the same field without a format gives false.
bool FieldShowsFigures(TndFieldType type, const QString& displayFormat)
{
    switch (type) {
    case TndFieldType::Smallint:
    case TndFieldType::Integer:
    case TndFieldType::Word:
    case TndFieldType::Float:
    case TndFieldType::Currency:
    case TndFieldType::BCD:
    case TndFieldType::FMTBcd:
        return true;
    case TndFieldType::Boolean:
    case TndFieldType::DateTime:
        return false;
    default:
        return !displayFormat.isEmpty();
    }
}

const TkxCellClass& TndGridDBAFixedCell::Class()
{
    static const TkxCellClass cellClass(
        "TndGridDBAFixedCell", &TKxProFixedCell::Class(), &TkxCellClass::Make<TndGridDBAFixedCell>);
    return cellClass;
}

// Cells in the header rows never count as blank, even without text; fixed cells beside the data
// rows keep the inherited test.
bool TndGridDBAFixedCell::IsBlank() const
{
    const TKxGridModel* grid = GetGrid();
    if (grid && GetRow() < grid->FixedRowCount())
        return false;
    return TKxProFixedCell::IsBlank();
}

// Override cursors need a GUI application, so under a plain QCoreApplication, or none, this does
// nothing. They also stack, so m_on records whether the destructor owes a matching restore.
TGridWaitCursor::TGridWaitCursor()
    : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (m_on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TGridWaitCursor::~TGridWaitCursor()
{
    if (m_on)
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------

TGridDBACore::TGridDBACore(QObject* parent, ColumnsFactory makeColumns)
    : QObject(parent)
    , m_columns(makeColumns(this))
{
}

// The bindings detach their grid themselves while their hooks still exist.
TGridDBACore::~TGridDBACore() = default;

// From here on ColumnsChanged no longer lays out the grid, so columns torn down during destruction
// cannot start a layout on a half-destroyed object.
void TGridDBACore::MarkDestroying()
{
    m_destroying = true;
    m_columns->SetSilent(true);
}

void TGridDBACore::SetGrid(TKXGrid* grid)
{
    if (grid == m_grid)
        return;
    // The old grid is detached while m_grid still points to it, because detachGrid works through
    // that pointer.
    if (m_grid)
        detachGrid();
    m_grid = grid;
    if (m_grid)
        attachGrid();
}

void TGridDBACore::attachGrid()
{
    TKXGrid& grid = *m_grid;
    grid.SetFixedCellClass(&TndGridDBAFixedCell::Class());
    // QObject emits destroyed from its base destructor, when the grid's own part is already gone.
    // So the pointer is only dropped here and detachGrid is not run.
    m_gridGone = connect(&grid, &QObject::destroyed, this, [this] {
        m_grid = nullptr;
        GridGone();
    });
    grid.SetOptions(grid.Options() | TGridOption::goCellNotMaintainData);
    HookGrid(grid);
    // Texts are measured in the fonts they are drawn with.
    grid.SetAdapterCellFont([this](TKxGridModel*, const QPoint& coord, QFont& font) {
        if (const TndGridColumn* column = ColumnAt(coord.x()))
            font = coord.y() < m_grid->FixedRowCount() ? column->Title().Font() : column->Font();
    });
    grid.AddLink(this);
    ApplyColumns();
}

void TGridDBACore::detachGrid()
{
    TKXGrid& grid = *m_grid;
    UnhookGrid(grid);
    grid.SetAdapterCellFont({});
    grid.RemoveLink(this);
    // Without this, destroying the old grid later would clear m_grid although it may point to a
    // new grid by then.
    disconnect(m_gridGone);
    grid.SetOptions(grid.Options() & ~TGridOptions(TGridOption::goCellNotMaintainData));
}

void TGridDBACore::SetColumnsIncludeFixedCol(bool value)
{
    if (value == m_columnsIncludeFixedCol)
        return;
    m_columnsIncludeFixedCol = value;
    ApplyColumns();
}

void TGridDBACore::SetExtendRowCount(int value)
{
    m_extendRowCount = value;
    // The extra rows count on top of the records: 1 fixed row, 2 extra and 10 records make 13
    // rows.
    if (m_grid)
        m_grid->SetRowCount(m_grid->FixedRowCount() + m_extendRowCount + SourceRecordCount());
}

// ---- columns

int TGridDBACore::VisibleColumnCount() const
{
    int n = 0;
    for (int i = 0; i < m_columns->Count(); ++i)
        n += m_columns->GetItem(i)->Visible() ? 1 : 0;
    return n;
}

int TGridDBACore::FirstGridCol() const
{
    return m_columnsIncludeFixedCol || !m_grid ? 0 : m_grid->FixedColCount();
}

// Counts down over visible columns only. With one fixed column and columns A, hidden B and C, grid
// column 2 starts at position 1: A lowers it to 0, B is skipped without counting, and C is
// returned. Grid column 0 gives -1 and so no column.
TndGridColumn* TGridDBACore::ColumnAt(int gridCol) const
{
    int position = gridCol - FirstGridCol();
    if (position < 0)
        return nullptr;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TndGridColumn* candidate = m_columns->GetItem(i);
        if (candidate->Visible() && position-- == 0)
            return candidate;
    }
    return nullptr;
}

void TGridDBACore::ColumnsChanged()
{
    if (!m_destroying)
        ApplyColumns();
}

void TGridDBACore::ColumnFieldChanged(TndGridColumn* column)
{
    BindColumns(column);
}

// A null column means all of them. Default columns are made only when the list is empty, so
// columns set up beforehand are kept.
void TGridDBACore::BindColumns(TndGridColumn* column)
{
    if (!GetActive())
        return;
    if (m_columns->Count() == 0)
        CreateDefaultColumns();
    if (column) {
        BindColumn(*column, true);
        column->Changed();
        return;
    }
    for (int i = 0; i < m_columns->Count(); ++i)
        BindColumn(*m_columns->GetItem(i), true);
    m_columns->Changed();
}

void TGridDBACore::CreateDefaultColumns()
{
    m_columns->BeginUpdate();
    // The guard ends the update on every way out, and only after the auto-created mark below is
    // set.
    const auto end = qScopeGuard([this] { m_columns->EndUpdate(); });
    AddDefaultColumns();
    m_columns->SetAutoCreated(m_columns->Count() > 0);
}

TndGridColumn* TGridDBACore::AddDefaultColumn(const QString& caption)
{
    TndGridColumn* column = m_columns->Add();
    column->Title().SetCaptionQuietly(caption);
    column->Title().SetAlignment(Qt::AlignHCenter);
    return column;
}

void TGridDBACore::UnbindColumns()
{
    // Auto-created columns go first, so only columns that outlive the source are left to unbind.
    ClearDefaultColumns();
    for (int i = 0; i < m_columns->Count(); ++i)
        BindColumn(*m_columns->GetItem(i), false);
    m_columns->Changed();
}

void TGridDBACore::ClearDefaultColumns()
{
    if (!m_columns->AutoCreated())
        return;
    m_columns->Clear();
    // ApplyColumns leaves the column count alone when no column is visible, so the grid is brought
    // back to 5 by 5 here.
    if (m_grid) {
        m_grid->SetColCount(1);
        m_grid->SetColCount(5);
        m_grid->SetRowCount(5);
    }
    m_columns->SetAutoCreated(false);
}

bool TGridDBACore::HoldsFigures(const TndGridColumn& column) const
{
    return column.FitsFigures() || ColumnShowsFigures(column);
}

bool TGridDBACore::KeepsColumnClass(int) const
{
    return false;
}

void TGridDBACore::ApplyColumns()
{
    if (!m_grid)
        return;
    TKXGrid& grid = *m_grid;
    TKxGridModel::UpdateGuard update(grid);
    // Merges from the previous layout are undone before the titles set new ones below; otherwise a
    // caption that no longer spans would keep its old area.
    grid.Unmerge({ 0, 0, grid.ColCount(), grid.FixedRowCount() });
    const int n = VisibleColumnCount();
    if (n == 0)
        return;
    const int first = FirstGridCol();
    grid.SetColCount(n + first);
    PrepareColumnCells(grid);
    // Every grid column is reset, fixed ones included, since a column that showed figures may now
    // hold another field.
    for (int col = 0; col < grid.ColCount(); ++col)
        grid.SetColFitsFigures(col, false);
    int c = first;
    for (int i = 0; i < m_columns->Count(); ++i) {
        const TndGridColumn& column = *m_columns->GetItem(i);
        // Hidden columns do not advance c, which keeps this numbering in step with ColumnAt.
        if (!column.Visible())
            continue;
        const TndGridColumnTitle& title = column.Title();
        grid.SetColWidths(c, column.Width());
        grid.SetColFitsFigures(c, HoldsFigures(column));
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
            SetColumnCellClass(grid, c, column);
        ++c;
    }
}

void TGridDBACore::ShowClosed()
{
    UnbindColumns();
    if (!m_grid)
        return;
    TKxGridModel::UpdateGuard update(*m_grid);
    m_grid->SetRowCount(m_grid->FixedRowCount() + m_extendRowCount);
    m_grid->ClearCells();
}

// Returns true when the caller has nothing left to do: no grid, an update under way, or a closed
// source, for which only the fixed and extra rows remain. False means the records still have to be
// shown.
bool TGridDBACore::RefreshWithoutData()
{
    if (!m_grid || IsUpdating())
        return true;
    if (GetActive())
        return false;
    m_grid->SetRowCount(m_grid->FixedRowCount() + m_extendRowCount);
    return true;
}

// ---- texts and drawing

QString TGridDBACore::HeaderText(const QPoint& coord) const
{
    const TndGridColumn* column = ColumnAt(coord.x());
    return column ? column->Title().CaptionPart(coord.y()) : QString();
}

QString TGridDBACore::CellText(const QPoint& coord, bool displayText)
{
    const TndGridColumn* column = m_grid ? ColumnAt(coord.x()) : nullptr;
    if (!column)
        return QString();
    // With 2 fixed rows, grid row 5 is record 3. Extra rows past the last record give an empty
    // text.
    const int row = coord.y() - m_grid->FixedRowCount();
    if (row < 0)
        return column->Title().CaptionPart(coord.y());
    if (!GetActive() || row >= SourceRecordCount())
        return QString();
    return SourceText(*column, row, displayText);
}

bool TGridDBACore::DrawHeaderText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text)
{
    const TndGridColumn* column = ColumnAt(coord.x());
    if (!column)
        return false;
    const TndGridColumnTitle& title = column->Title();
    const QFont saved = canvas.font();
    canvas.setFont(title.Font());
    const QRect inner = rect.adjusted(title.LeftMargin(), 0, -title.RightMargin(), 0);
    const TkxCell* cell = m_grid->FindCell(coord.x(), coord.y());
    // A cell's own alignment wins over the title's; the title's serves where the grid holds no
    // cell object.
    const Qt::Alignment alignment = cell ? cell->GetAlignment() : title.Alignment();
    DrawGridCellText(canvas, inner, 2, true, alignment, text, 2);
    canvas.setFont(saved);
    return true;
}

void TGridDBACore::DrawDataText(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text,
    const TndGridColumn& column, int boldState)
{
    const QFont saved = canvas.font();
    QFont font = column.Font();
    // The order decides who wins: the column's font first, then the grid's per-cell changes, then
    // boldState, where -1 leaves the weight alone, 0 removes bold and 1 sets it.
    m_grid->DoCellGetFont(coord.x(), coord.y(), font);
    if (boldState >= 0)
        font.setBold(boldState > 0);
    canvas.setFont(font);
    const TkxCell* cell = m_grid->FindCell(coord.x(), coord.y());
    const Qt::Alignment alignment = cell ? cell->GetAlignment() : column.Alignment();
    const bool wrap = WrapsDataText() && m_grid->HasOption(TGridOption::goWarpText);
    // A code of digits in a column of text is no figure: never "#" marks.
    const TGridCellTextKind kind = HoldsFigures(column) ? TGridCellTextKind::Figures : TGridCellTextKind::Text;
    DrawGridCellText(canvas, rect, 2, wrap, alignment, text, 2, kind);
    canvas.setFont(saved);
}

void TGridDBACore::GridDrawCellText(
    QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw)
{
    if (!m_grid)
        return;
    if (coord.y() < m_grid->FixedRowCount()) {
        // defaultDraw is cleared only once the text is drawn here, so a header cell without a
        // column is left to the grid's own drawing.
        if (DrawHeaderText(canvas, rect, coord, text))
            defaultDraw = false;
        return;
    }
    const TndGridColumn* column = ColumnAt(coord.x());
    if (!column || (!GetActive() && !DrawsDataWhileClosed()))
        return;
    DrawDataText(canvas, rect, coord, text, *column, -1);
    defaultDraw = false;
}

// ---- keys and the current row

void TGridDBACore::GridCanEditAcceptKey(QChar& key, bool& accept)
{
    // Refused unless a column's judge accepts it, so a cell without a column takes no keys.
    accept = false;
    const TndGridColumn* column = m_grid ? ColumnAt(m_grid->GetCurCol()) : nullptr;
    if (!column)
        return;
    const TGridKeyJudge judge = KeyJudgeOf(*column);
    // The full stops of a Chinese input method stand for the decimal point.
    const bool fullStop = key == QChar(0x3002) || key == QChar(0xFF0E);
    // The key is replaced before it is judged, and through the reference the grid receives the
    // point too. Columns that take no decimals judge the full stop as typed.
    if (fullStop && judge.decimal)
        key = QLatin1Char('.');
    accept = judge.accepts(key);
    if (!accept && judge.refusal)
        m_grid->SetKeyRefusal(judge.refusal(key));
}

// Handles Ctrl with Up, Down, Insert or Delete while the source is open. A handled key is set to 0
// and reported with true; any other keeps its value and gives false.
bool TGridDBACore::RunRecordKey(int& key, Qt::KeyboardModifiers shift)
{
    if (!GetActive() || !shift.testFlag(Qt::ControlModifier))
        return false;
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
        // The same delete as the tool bar's and the menus': every selected row.
        if (m_grid)
            DeleteSelectedRows(this, *m_grid);
        break;
    default:
        return false;
    }
    key = 0;
    return true;
}

void TGridDBACore::GridCurrentChanged(int, int row)
{
    SetCurrentByRow(row);
    // Moving the source can leave the grid on another row than the one asked for, so the grid is
    // set back to it.
    if (m_grid && m_grid->GetCurRow() != row) {
        TKxGridModel::UpdateGuard update(*m_grid);
        m_grid->SetCurRow(row);
    }
}

void TGridDBACore::GridMoveCurrent(QPoint& newCurrent, TGridDir dir)
{
    // Only automatic moves are redirected, to the row of the source's current record: index 4
    // under 1 fixed row gives grid row 5. The column stays as proposed.
    if (GetActive() && m_grid && dir == TGridDir::gdAuto && m_grid->CurrentMoveDir() == TGridDir::gdAuto)
        newCurrent.setY(SourceCurrentIndex() + m_grid->FixedRowCount());
}
