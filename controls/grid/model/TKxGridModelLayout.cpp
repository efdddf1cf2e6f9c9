// The grid model's counts, sizes, hidden rows, insertion and deletion of rows
// and columns, scrolling and the stream of cell contents.
#include "controls/grid/model/TKxGridModel.h"

#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/paint/DrawGridCellText.h"

#include <QDataStream>
#include <QFontMetrics>
#include <QIODevice>
#include <algorithm>
#include <climits>

namespace
{

// Keeps the cells' pixels out of sight of the painter for the bulk of a
// change and repaints once.
constexpr int kWholeClient = INT_MAX / 4;

} // namespace

// ---- counts

void TKxGridModel::SetColCount(int value)
{
    if (value < 0 || value == m_colCount)
        return;
    // The editor is closed while the old count still holds, since its column may be among those
    // about to go.
    CloseEditor(true);
    const int old = m_colCount;
    if (value < old) {
        // Shrinking drops cells and merged areas from column value on: when 10 columns become 7,
        // each stored row gets ShiftItems(7, -3) and the unions lose columns 7 to 9.
        m_cells->ForAll([value, old](int, TSList::Item row) {
            reinterpret_cast<TKxGridRow*>(row)->ShiftItems(value, value - old);
            return 0;
        });
        m_unions.DeleteCols(value, old - value);
    }
    m_colCount = value;
    m_colWidths.SetCount(value);
    // Selection, active cell and top-left position are brought back inside the new count before
    // the repaint. SetTopLeft with the present values does nothing unless clamping moves them.
    m_selection->Clamp();
    SyncActiveCell();
    SetTopLeft(m_leftCol, m_topRow);
    ScrollBarsChanged();
    // Repainting starts one column before the first changed one, at 6 when 10 columns become 7.
    // kWholeClient serves as a count larger than a client can show; a quarter of INT_MAX leaves
    // room to add a start index without overflow.
    InvalidateCols(std::max(std::min(old, value) - 1, 0), kWholeClient);
}

// Follows the steps of SetColCount, but m_cells is indexed by row, so one ShiftItems drops whole
// rows. The heights and the stashed heights of hidden rows are resized together because both are
// looked up by the same row index.
void TKxGridModel::SetRowCount(int value)
{
    if (value < 0 || value == m_rowCount)
        return;
    CloseEditor(true);
    const int old = m_rowCount;
    if (value < old) {
        m_cells->ShiftItems(value, value - old);
        m_unions.DeleteRows(value, old - value);
    }
    m_rowCount = value;
    m_rowHeights.SetCount(value);
    m_hiddenHeights.SetCount(value);
    m_selection->Clamp();
    SyncActiveCell();
    SetTopLeft(m_leftCol, m_topRow);
    ScrollBarsChanged();
    InvalidateRows(std::max(std::min(old, value) - 1, 0), kWholeClient);
}

// Sets the count and the width list but leaves cells, unions, selection and repaint to the caller.
// Callers run shiftCols first, so that widths move with their columns before the list takes its
// new length.
void TKxGridModel::setColCountRaw(int value)
{
    m_colCount = value;
    m_colWidths.SetCount(value);
}

void TKxGridModel::setRowCountRaw(int value)
{
    m_rowCount = value;
    m_rowHeights.SetCount(value);
    m_hiddenHeights.SetCount(value);
}

// Moves cells, heights, stashed heights and merged areas in step. A positive delta opens that many
// rows at index, a negative one removes -delta rows from there; leaving one list out would pair
// rows with another row's data. m_rowCount is left to the caller.
void TKxGridModel::shiftRows(int index, int delta)
{
    m_cells->ShiftItems(index, delta);
    m_rowHeights.ShiftItems(index, delta);
    m_hiddenHeights.ShiftItems(index, delta);
    if (delta > 0)
        m_unions.InsertRows(index, delta);
    else
        m_unions.DeleteRows(index, -delta);
}

// Cells are stored by row, so a column shift walks the stored rows and shifts the items of each,
// whereas widths and unions shift once.
void TKxGridModel::shiftCols(int index, int delta)
{
    m_cells->ForAll([index, delta](int, TSList::Item row) {
        reinterpret_cast<TKxGridRow*>(row)->ShiftItems(index, delta);
        return 0;
    });
    m_colWidths.ShiftItems(index, delta);
    if (delta > 0)
        m_unions.InsertCols(index, delta);
    else
        m_unions.DeleteCols(index, -delta);
}

void TKxGridModel::SetFixedColCount(int value)
{
    if (value < 0 || value == m_fixedColCount)
        return;
    CloseEditor(true);
    // While loading, value marks existing columns as fixed: nothing is shifted and m_colCount
    // stays. Later a change adds or removes real columns, and the data columns keep their contents
    // and move by delta.
    if (IsLoading()) {
        m_fixedColCount = value;
        m_leftCol = value;
        m_selection->SetBounds({ value, m_fixedRowCount, value, m_fixedRowCount });
        for (int col = 0; col < value; ++col)
            m_colWidths.SetSize(col, m_defaultFixedColWidth);
        ScrollBarsChanged();
        InvalidateGrid();
        return;
    }
    const int delta = value - m_fixedColCount;
    // Going from 1 to 3 fixed columns opens two at index 1, both at the fixed default width, and
    // 10 columns become 12. Going from 3 to 1 removes columns 0 and 1, so the old column 2 is the
    // one that stays fixed.
    if (delta > 0) {
        shiftCols(m_fixedColCount, delta);
        for (int col = m_fixedColCount; col < value; ++col)
            m_colWidths.SetSize(col, m_defaultFixedColWidth);
    } else {
        shiftCols(0, delta);
    }
    setColCountRaw(m_colCount + delta);
    m_fixedColCount = value;
    // Both counts must be set by now, because clampLeft and Clamp read them. Offsetting the
    // selection by delta keeps it on the same data cells, and Clamp then deals with a block that
    // no longer fits.
    m_leftCol = clampLeft(m_leftCol + delta);
    m_selection->Offset(delta, 0);
    m_selection->Clamp();
    SyncActiveCell();
    ScrollBarsChanged();
    InvalidateGrid();
}

// Same split between loading and later changes as in SetFixedColCount. New fixed rows go in after
// the existing ones, while a reduction takes rows from the top.
void TKxGridModel::SetFixedRowCount(int value)
{
    if (value < 0 || value == m_fixedRowCount)
        return;
    CloseEditor(true);
    if (IsLoading()) {
        m_fixedRowCount = value;
        m_topRow = value;
        m_selection->SetBounds({ m_fixedColCount, value, m_fixedColCount, value });
        for (int row = 0; row < value; ++row)
            m_rowHeights.SetSize(row, m_defaultFixedRowHeight);
        ScrollBarsChanged();
        InvalidateGrid();
        return;
    }
    const int delta = value - m_fixedRowCount;
    if (delta > 0) {
        shiftRows(m_fixedRowCount, delta);
        for (int row = m_fixedRowCount; row < value; ++row)
            m_rowHeights.SetSize(row, m_defaultFixedRowHeight);
    } else {
        shiftRows(0, delta);
    }
    m_fixedRowCount = value;
    setRowCountRaw(m_rowCount + delta);
    m_topRow = clampTop(m_topRow + delta);
    m_selection->Offset(0, delta);
    m_selection->Clamp();
    SyncActiveCell();
    ScrollBarsChanged();
    InvalidateGrid();
}

// ---- sizes

void TKxGridModel::SetColWidths(int col, int width)
{
    if (col < 0)
        return;
    width = std::max(width, 0);
    const int old = GetColWidths(col);
    if (old == width)
        return;
    m_colWidths.SetSize(col, width);
    // During an update the repaint and the editor's move are skipped, but OnColWidthChange below
    // still fires for a changed width.
    if (!IsUpdating()) {
        ColWidthChanged(col, old);
        InvalidateUnionsAt(true, col);
        ScrollBarsChanged();
        if (m_activeCell) {
            const TGridRect block = m_activeCell->GetCellRect();
            // Right is exclusive: an active cell merged over columns 2 to 4 has its editor updated
            // when column 2, 3 or 4 changes.
            if (col >= block.Left && col < block.Right)
                m_activeCell->UpdateEditor();
        }
    }
    if (OnColWidthChange)
        OnColWidthChange(this, col, width);
}

// ---- figure columns

void TKxGridModel::SetColFitsFigures(int col, bool fits)
{
    if (col < 0)
        return;
    // The flags grow on demand. A column past the end counts as false, so clearing it needs no
    // entry, and setting column 5 in an empty list makes six entries.
    if (std::size_t(col) >= m_figureCols.size()) {
        if (!fits)
            return;
        m_figureCols.resize(std::size_t(col) + 1, false);
    }
    m_figureCols[std::size_t(col)] = fits;
}

bool TKxGridModel::ColFitsFigures(int col) const
{
    return col >= 0 && std::size_t(col) < m_figureCols.size() && m_figureCols[std::size_t(col)];
}

QFont TKxGridModel::CellTextFont(int col, int row)
{
    // The font is settled in three steps, each able to override the one before: the cell's own or
    // the grid's font, then the adapter's callback, then DoCellGetFont.
    const TkxCell* cell = FindCell(col, row);
    QFont font = cell ? cell->Font() : Font();
    if (m_adapterCellFont)
        m_adapterCellFont(this, { col, row }, font);
    DoCellGetFont(col, row, font);
    return font;
}

int TKxGridModel::CellTextWidth(int col, int row, const QString& text)
{
    QFont font = CellTextFont(col, row);
    int width = QFontMetrics(font).horizontalAdvance(text);
    // Numeric text is measured in bold as well and the larger width wins, so the result fits the
    // figure in both weights.
    if (IsNumericCellText(text)) {
        font.setBold(true);
        width = std::max(width, QFontMetrics(font).horizontalAdvance(text));
    }
    return width;
}

QString TKxGridModel::RowNumberText(int row) const
{
    if (!HasOption(TGridOption::goFixedColShowNo) || row < FixedRowCount())
        return QString();
    // With 2 fixed rows and a first number of 1, row 2 shows 1 and row 5 shows 4.
    return QString::number(row - FixedRowCount() + FixedColFirstNo());
}

int TKxGridModel::RowNumberCol() const
{
    // The last fixed column carries the numbers. -1 stands for no such column, and fitFigureColumn
    // turns it away by its col < 0 test.
    return HasOption(TGridOption::goFixedColShowNo) && FixedColCount() > 0 ? FixedColCount() - 1 : -1;
}

bool TKxGridModel::HasFigureColumns() const
{
    return RowNumberCol() >= 0 || std::any_of(m_figureCols.begin(), m_figureCols.end(), [](bool fits) { return fits; });
}

bool TKxGridModel::FitFigureColumns()
{
    if (!HasFigureColumns())
        return false;
    const int lastRow = TKxGridGeometry(*this).GetLastVisibleCoord(false, false).y();
    // Measuring covers just the data rows from the top row to the last visible one, so a column
    // may need fitting again after scrolling.
    const int firstRow = std::max(TopRow(), FixedRowCount());
    bool widened = fitFigureColumn(RowNumberCol(), firstRow, lastRow);
    for (int col = FixedColCount(); col < std::min(ColCount(), int(m_figureCols.size())); ++col)
        if (m_figureCols[std::size_t(col)])
            widened = fitFigureColumn(col, firstRow, lastRow) || widened;
    return widened;
}

bool TKxGridModel::fitFigureColumn(int col, int firstRow, int lastRow)
{
    // A hidden column stays hidden.
    if (col < 0 || col >= ColCount() || GetColWidths(col) == 0)
        return false;
    const bool rowNumbers = col == RowNumberCol();
    int widest = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        // A cell merged across columns is passed over, because its text has more than this
        // column's width to use.
        if (!IsRowVisible(row) || GetUnionRect(col, row).Width() > 1)
            continue;
        QString text = GetDisplayTextAt(col, row);
        // A row-number cell without a text of its own shows its number.
        if (text.isEmpty() && rowNumbers)
            text = RowNumberText(row);
        if (IsNumericCellText(text))
            widest = std::max(widest, CellTextWidth(col, row, text));
    }
    const int needed = GridColWidthForText(widest);
    // The column can grow here but not shrink. Without a figure in the rows, widest stays 0 and
    // the width is left alone.
    if (widest == 0 || needed <= GetColWidths(col))
        return false;
    SetColWidths(col, needed);
    return true;
}

void TKxGridModel::SetRowHeights(int row, int height)
{
    if (row < 0)
        return;
    height = std::max(height, 0);
    const int old = GetRowHeights(row);
    if (old == height)
        return;
    m_rowHeights.SetSize(row, height);
    if (!IsUpdating()) {
        RowHeightChanged(row, old);
        InvalidateUnionsAt(false, row);
        ScrollBarsChanged();
        if (m_activeCell) {
            const TGridRect block = m_activeCell->GetCellRect();
            if (row >= block.Top && row < block.Bottom)
                m_activeCell->UpdateEditor();
        }
    }
    if (OnRowHeightChange)
        OnRowHeightChange(this, row, height);
}

void TKxGridModel::SetColWidthRange(int first, int count, int width)
{
    UpdateGuard update(*this);
    // A negative first cuts the range instead of moving it: first -2 with count 5 sets columns 0
    // to 2.
    for (int col = std::max(first, 0); col < first + count; ++col)
        SetColWidths(col, width);
}

void TKxGridModel::SetRowHeightRange(int first, int count, int height)
{
    UpdateGuard update(*this);
    for (int row = std::max(first, 0); row < first + count; ++row)
        SetRowHeights(row, height);
}

void TKxGridModel::SetDefaultColWidth(int value)
{
    if (value <= 0 || value == m_colWidths.Default())
        return;
    m_colWidths.SetDefault(value);
    // Fixed columns have a default of their own, so it is applied to them again here; a fixed
    // column sized separately goes back to it as well.
    for (int col = 0; col < m_fixedColCount; ++col)
        m_colWidths.SetSize(col, m_defaultFixedColWidth);
    if (m_activeCell)
        m_activeCell->UpdateEditor();
    ScrollBarsChanged();
    InvalidateGrid();
}

void TKxGridModel::SetDefaultRowHeight(int value)
{
    if (value <= 0 || value == m_rowHeights.Default())
        return;
    m_rowHeights.SetDefault(value);
    // The stash shares the default because SetRowVisible puts a shown row's entry back to it.
    m_hiddenHeights.SetDefault(value);
    for (int row = 0; row < m_fixedRowCount; ++row)
        m_rowHeights.SetSize(row, m_defaultFixedRowHeight);
    if (m_activeCell)
        m_activeCell->UpdateEditor();
    ScrollBarsChanged();
    InvalidateGrid();
}

void TKxGridModel::SetDefaultFixedColWidth(int value)
{
    // Zero is accepted, unlike in SetDefaultColWidth, and an equal value is not skipped: setting
    // it again resets fixed columns that were sized separately.
    if (value < 0)
        return;
    m_defaultFixedColWidth = value;
    for (int col = 0; col < m_fixedColCount; ++col)
        m_colWidths.SetSize(col, value);
    ScrollBarsChanged();
    InvalidateGrid();
}

void TKxGridModel::SetDefaultFixedRowHeight(int value)
{
    if (value < 0)
        return;
    m_defaultFixedRowHeight = value;
    for (int row = 0; row < m_fixedRowCount; ++row)
        m_rowHeights.SetSize(row, value);
    ScrollBarsChanged();
    InvalidateGrid();
}

// ---- hidden rows

void TKxGridModel::SetRowVisible(int row, bool visible)
{
    // Leaving when the state already matches protects the stash: hiding a hidden row again would
    // store its height of 0 and lose the real one.
    if (row < 0 || row >= m_rowCount || IsRowVisible(row) == visible)
        return;
    // A hidden row has height 0 in m_rowHeights while its former height waits in m_hiddenHeights.
    // A row 30 high stores 30 and becomes 0; showing it reads 30 back and returns the stash entry
    // to the default.
    if (visible) {
        const int height = m_hiddenHeights.GetSize(row);
        m_hiddenHeights.SetSize(row, m_hiddenHeights.Default());
        m_rowHeights.SetSize(row, height);
    } else {
        m_hiddenHeights.SetSize(row, GetRowHeights(row));
        m_rowHeights.SetSize(row, 0);
    }
    if (IsUpdating())
        return;
    ScrollBarsChanged();
    InvalidateRows(row, kWholeClient);
}

void TKxGridModel::SetRowsVisible(int first, const std::vector<bool>& flags)
{
    first = std::clamp(first, 0, m_rowCount);
    {
        // The guard has its own block so that it ends before the scroll bars and the grid are
        // refreshed once for the whole batch. flags[i] belongs to row first + i, and flags past
        // the last row are ignored.
        UpdateGuard update(*this);
        for (std::size_t i = 0; i < flags.size() && first + static_cast<int>(i) < m_rowCount; ++i)
            SetRowVisible(first + static_cast<int>(i), flags[i]);
    }
    m_selection->Clamp();
    ScrollBarsChanged();
    InvalidateGrid();
}

void TKxGridModel::AutoSizeRow(int row, bool fromDefault)
{
    if (row < 0 || row >= m_rowCount)
        return;
    int height = fromDefault ? DefaultRowHeight() : GetRowHeights(row);
    const TGridOptions fit
        = TGridOptions(TGridOption::goUnequalRowHeight) | TGridOption::goAutoRowHeight | TGridOption::goWarpText;
    // Text is measured when the three options are set together; the start is then the default
    // height, whatever fromDefault says. Otherwise the row goes to the default height or, with
    // fromDefault false, stays as it is.
    if ((m_options & fit) == fit) {
        height = DefaultRowHeight();
        const QFontMetrics metrics(m_font);
        for (int col = m_fixedColCount; col < m_colCount; ++col) {
            const QString text = GetDisplayTextAt(col, row);
            // Two pixels come off the width for wrapping and two are added to the height: text
            // wrapping to 34 pixels asks for a row of 36. Columns too narrow to leave a pixel for
            // text, hidden ones among them, are skipped.
            const int width = GetColWidths(col) - 2;
            if (text.isEmpty() || width <= 0)
                continue;
            const QRect bounds
                = metrics.boundingRect(QRect(0, 0, width, kWholeClient), Qt::TextWordWrap | Qt::TextExpandTabs, text);
            height = std::max(height, bounds.height() + 2);
        }
    }
    // A hidden row must be left out, since giving it a height would show it.
    if (IsRowVisible(row) && height != GetRowHeights(row))
        SetRowHeights(row, height);
}

void TKxGridModel::AutoSizeRows()
{
    UpdateGuard update(*this);
    for (int row = m_fixedRowCount; row < m_rowCount; ++row)
        AutoSizeRow(row, true);
}

// ---- inserting and deleting

void TKxGridModel::DoInsertRows(int index, int count)
{
    // index may equal m_rowCount, which appends; DoInsertCols accepts existing column indexes
    // alone.
    if (index < 0 || index > m_rowCount || count <= 0)
        return;
    shiftRows(index, count);
    setRowCountRaw(m_rowCount + count);
    // m_insertedRowsVisible works for one insertion: when false, the new rows get height 0, and
    // the flag then returns to true. A rejected call leaves before this point and keeps it for the
    // next insertion.
    if (!m_insertedRowsVisible) {
        for (int row = index; row < index + count; ++row)
            m_rowHeights.SetSize(row, 0);
    }
    m_insertedRowsVisible = true;
    SyncActiveCell();
    if (IsUpdating())
        return;
    ScrollBarsChanged();
    InvalidateRows(index, kWholeClient);
}

void TKxGridModel::DoInsertCols(int index, int count)
{
    if (index < 0 || index >= m_colCount || count <= 0)
        return;
    shiftCols(index, count);
    setColCountRaw(m_colCount + count);
    SyncActiveCell();
    if (IsUpdating())
        return;
    ScrollBarsChanged();
    InvalidateCols(index, kWholeClient);
}

void TKxGridModel::DoDeleteRows(int index, int count)
{
    if (index < 0 || index >= m_rowCount || count <= 0)
        return;
    // A count reaching past the end is cut: 5 rows from index 8 of 10 become 2.
    count = std::min(count, m_rowCount - index);
    const TGridRect& selected = m_selection->GetBounds();
    // This has to be worked out before the rows go, because selected refers to the live bounds and
    // Clamp may change them. Bottom is exclusive: a block with Top 3 and Bottom 5 is crossed by
    // deleting row 4, not row 5.
    const bool crossed = selected.Top < index + count && index < selected.Bottom;
    shiftRows(index, -count);
    setRowCountRaw(m_rowCount - count);
    m_selection->Clamp();
    SyncActiveCell();
    SetTopLeft(m_leftCol, m_topRow);
    // The current coordinates may be unchanged, yet another row's contents can now lie under them,
    // so the change is reported.
    if (crossed && !IsUpdating())
        DoCurrentChanged(GetCurCol(), GetCurRow());
    if (IsUpdating())
        return;
    ScrollBarsChanged();
    InvalidateRows(index, kWholeClient);
}

void TKxGridModel::DoDeleteCols(int index, int count)
{
    if (index < 0 || index >= m_colCount || count <= 0)
        return;
    count = std::min(count, m_colCount - index);
    shiftCols(index, -count);
    setColCountRaw(m_colCount - count);
    m_selection->Clamp();
    SyncActiveCell();
    SetTopLeft(m_leftCol, m_topRow);
    if (IsUpdating())
        return;
    ScrollBarsChanged();
    InvalidateCols(index, kWholeClient);
}

// ---- scrolling

int TKxGridModel::clampLeft(int col) const
{
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. With 2 fixed columns and no others the result is 2, equal to m_colCount, so
    // callers can't take it for an existing column.
    return std::clamp(col, m_fixedColCount, std::max(m_fixedColCount, m_colCount - 1));
}

int TKxGridModel::clampTop(int row) const
{
    return std::clamp(row, m_fixedRowCount, std::max(m_fixedRowCount, m_rowCount - 1));
}

void TKxGridModel::SetTopLeft(int col, int row)
{
    const int left = clampLeft(col);
    int top = clampTop(row);
    // A hidden row can't be the top row, so the search goes on in the direction of scrolling.
    // Going down ends at the last row if no visible one follows; going up stops at the first data
    // row. The count is tested first because clampTop can return m_rowCount.
    if (top != m_topRow && top < m_rowCount && !IsRowVisible(top)) {
        if (top > m_topRow) {
            const int next = m_rowHeights.NthVisible(top, 0);
            top = next < m_rowCount ? next : m_rowCount - 1;
        } else {
            const int previous = m_rowHeights.PrevVisible(top);
            top = previous >= m_fixedRowCount ? previous : m_fixedRowCount;
        }
    }
    if (left == m_leftCol && top == m_topRow)
        return;
    const int oldLeft = m_leftCol;
    const int oldTop = m_topRow;
    // Both fields are stored before TopLeftChanged, which gets the old position to compare with.
    m_leftCol = left;
    m_topRow = top;
    TopLeftChanged(oldLeft, oldTop);
}

void TKxGridModel::SetClientSize(const QSize& size)
{
    if (size == m_clientSize)
        return;
    m_clientSize = size;
    ScrollBarsChanged();
}

void TKxGridModel::MakeCellVisible(const QPoint& coord)
{
    const TKxGridGeometry geometry(*this);
    int left = m_leftCol;
    const int col = coord.x();
    if (col >= m_fixedColCount && col < m_colCount) {
        if (col < left) {
            left = col;
        } else {
            // A partly shown column counts as visible: it only has to begin
            // inside the client.
            while (left < m_colCount - 1 && left < col
                && geometry.FixedWidth() + m_colWidths.SumRange(left, col) >= m_clientSize.width())
                ++left;
        }
    }
    int top = m_topRow;
    const int row = coord.y();
    if (row >= m_fixedRowCount && row < m_rowCount) {
        // Unlike a column, a row has to fit whole: the sum runs to row + 1 and so includes the
        // row's own height. A coordinate in the fixed area leaves its axis unscrolled.
        if (row < top)
            top = row;
        else if (geometry.FixedHeight() + m_rowHeights.SumRange(top, row + 1) > m_clientSize.height())
            top = geometry.TopRowToShow(row);
    }
    SetTopLeft(left, top);
}

// ---- streams

void TKxGridModel::WriteCells(QDataStream& stream)
{
    // A cell that was never made writes nothing, except a merged head; so
    // the heads are made and the existing cells of the grid are written.
    for (int i = 0; i < m_unions.Count(); ++i)
        GetCell(m_unions.Item(i).HeadCol(), m_unions.Item(i).HeadRow());
    // These are the bytes of an empty string, used below to recognize cells that have nothing to
    // store.
    QByteArray nothing;
    {
        QDataStream empty(&nothing, QIODevice::WriteOnly);
        empty << QString();
    }
    m_cells->ForAll([&](int row, TSList::Item item) {
        if (row >= m_rowCount)
            return 1;
        reinterpret_cast<const TKxGridRow*>(item)->ForAll([&](int col, TSList::Item cell) {
            if (col >= m_colCount)
                return 1;
            QByteArray data;
            {
                QDataStream writer(&data, QIODevice::WriteOnly);
                reinterpret_cast<const TkxCell*>(cell)->WriteData(writer);
            }
            if (data != nothing) {
                // A record is the column, the row and the cell's bytes. writeRawData adds no
                // length, so ReadData must consume exactly what WriteData produced or the next
                // record is misread.
                stream << qint32(col) << qint32(row);
                stream.writeRawData(data.constData(), static_cast<int>(data.size()));
            }
            return 0;
        });
        return 0;
    });
    // A negative column ends the list, which lets ReadCells stop without a count and leave the
    // rest of the stream to its caller.
    stream << qint32(-1);
}

void TKxGridModel::ReadCells(QDataStream& stream)
{
    for (;;) {
        qint32 col = -1;
        stream >> col;
        // The status is tested too, because a failed read leaves 0 in the variable, which would
        // pass for a real column. Cells read before the failure stay in the grid.
        if (col < 0 || stream.status() != QDataStream::Ok)
            return;
        qint32 row = -1;
        stream >> row;
        if (row < 0 || stream.status() != QDataStream::Ok)
            return;
        GetCell(col, row)->ReadData(stream);
    }
}
