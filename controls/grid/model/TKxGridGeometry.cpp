/*
 * Converts between cells and client pixels at the grid's present scroll position. Fixed columns
 * and rows are laid out from pixel 0; the others start at m_fixedWidth and m_fixedHeight with
 * LeftCol and TopRow. The constructor copies the fixed extents and the client size, while sizes
 * and scroll position are read from the grid at each call, so an object does not follow a later
 * change of the client or the fixed area.
 */
#include "controls/grid/model/TKxGridGeometry.h"

#include "controls/grid/model/TKxGridModel.h"

#include <algorithm>
#include <climits>

namespace
{

// Pixel sums of far rows can pass what a QRect holds; they are cut to a
// range no client reaches.
int toPixel(qint64 value)
{
    // A quarter of the int range lets PixelRect subtract two cut values of opposite sign without
    // overflow.
    constexpr qint64 kLimit = INT_MAX / 4;
    return static_cast<int>(std::clamp<qint64>(value, -kLimit, kLimit));
}

} // namespace

TKxGridGeometry::TKxGridGeometry(const TKxGridModel& grid)
    : m_grid(grid)
    , m_fixedWidth(toPixel(grid.ColWidths().SumRange(0, grid.FixedColCount())))
    , m_fixedHeight(toPixel(grid.RowHeights().SumRange(0, grid.FixedRowCount())))
    , m_clientWidth(grid.ClientSize().width())
    , m_clientHeight(grid.ClientSize().height())
{
}

int TKxGridGeometry::GetColLeft(int col) const
{
    if (col < m_grid.FixedColCount())
        return toPixel(m_grid.ColWidths().SumRange(0, col));
    return toPixel(m_fixedWidth + m_grid.ColWidths().SumRange(m_grid.LeftCol(), col));
}

int TKxGridGeometry::GetRowTop(int row) const
{
    if (row < m_grid.FixedRowCount())
        return toPixel(m_grid.RowHeights().SumRange(0, row));
    return toPixel(m_fixedHeight + m_grid.RowHeights().SumRange(m_grid.TopRow(), row));
}

QRect TKxGridGeometry::GetDataAreaRect() const
{
    // The std::max keeps the range from running backwards when LeftCol lies past the last column;
    // the sum is then empty and the area has no width.
    const qint64 right
        = m_fixedWidth + m_grid.ColWidths().SumRange(m_grid.LeftCol(), std::max(m_grid.LeftCol(), m_grid.ColCount()));
    const qint64 bottom
        = m_fixedHeight + m_grid.RowHeights().SumRange(m_grid.TopRow(), std::max(m_grid.TopRow(), m_grid.RowCount()));
    return PixelRect(m_fixedWidth, m_fixedHeight, toPixel(std::min<qint64>(right, m_clientWidth)),
        toPixel(std::min<qint64>(bottom, m_clientHeight)));
}

QRect TKxGridGeometry::CellRectToClient(const TGridRect& block) const
{
    // The block's left edge alone picks the origin for both its left and right, and its top does
    // so for the rows. With a fixed width of 30, LeftCol 5 and columns 50 wide, the block of
    // column 6 runs from 30 + 50 = 80 to 130.
    const bool fixedCol = block.Left < m_grid.FixedColCount();
    const bool fixedRow = block.Top < m_grid.FixedRowCount();
    const int originCol = fixedCol ? 0 : m_grid.LeftCol();
    const int originRow = fixedRow ? 0 : m_grid.TopRow();
    const int offsetX = fixedCol ? 0 : m_fixedWidth;
    const int offsetY = fixedRow ? 0 : m_fixedHeight;
    const TSizes& widths = m_grid.ColWidths();
    const TSizes& heights = m_grid.RowHeights();
    return PixelRect(toPixel(offsetX + widths.SumRange(originCol, block.Left)),
        toPixel(offsetY + heights.SumRange(originRow, block.Top)),
        toPixel(offsetX + widths.SumRange(originCol, block.Right)),
        toPixel(offsetY + heights.SumRange(originRow, block.Bottom)));
}

QPoint TKxGridGeometry::GetLastVisibleCoord(bool excludePartialCol, bool excludePartialRow) const
{
    int x = m_clientWidth;
    int col = m_grid.ColWidths().IndexAt(m_grid.LeftCol(), x, m_fixedWidth);
    // IndexAt takes x by reference; if it equals the client width afterwards, the column found
    // starts at the first pixel outside and does not count. One step back serves both cases. With
    // LeftCol 5, no fixed columns and widths of 50, a client of 120 gives column 7, or 6 without
    // the partial one; a client of 100 gives 6 either way.
    if (excludePartialCol || x == m_clientWidth)
        --col;
    int y = m_clientHeight;
    int row = m_grid.RowHeights().IndexAt(m_grid.TopRow(), y, m_fixedHeight);
    if (excludePartialRow || y == m_clientHeight)
        --row;
    return { std::min(col, m_grid.ColCount() - 1), std::min(row, m_grid.RowCount() - 1) };
}

QPoint TKxGridGeometry::PixelToCell(int x, int y) const
{
    // IndexAt may rewrite its pixel argument, so it works on a copy while x stays intact for the
    // comparison.
    int px = x;
    const int col = x < m_fixedWidth ? m_grid.ColWidths().IndexAt(0, px, 0)
                                     : m_grid.ColWidths().IndexAt(m_grid.LeftCol(), px, m_fixedWidth);
    int py = y;
    const int row = y < m_fixedHeight ? m_grid.RowHeights().IndexAt(0, py, 0)
                                      : m_grid.RowHeights().IndexAt(m_grid.TopRow(), py, m_fixedHeight);
    return { col, row };
}

QPoint TKxGridGeometry::MouseToCellCoord(int x, int y) const
{
    const QPoint cell = PixelToCell(x, y);
    return m_grid.GetUnionHead(cell.x(), cell.y());
}

TKxGridGeometry::ScrollInfo TKxGridGeometry::VerticalScrollInfo() const
{
    ScrollInfo info;
    if (m_grid.OptionsEx().testFlag(TGridOptionEx::goxHideVertScrollBar))
        return info;
    const TSizes& heights = m_grid.RowHeights();
    const int first = m_grid.FixedRowCount();
    const int lastFull = GetLastVisibleCoord(true, true).y();
    // Positions count visible rows after the fixed ones, so hidden rows take up no scroll range.
    // With one fixed row, 11 rows in all and none hidden, Max is 9 and TopRow 4 has position 3;
    // RowAtScrollPosition turns 3 back into row 4.
    info.Page = heights.VisibleCount(m_grid.TopRow(), lastFull + 1);
    info.Max = std::max(heights.VisibleCount(first, m_grid.RowCount()) - 1, 0);
    info.Position = heights.VisibleCount(first, m_grid.TopRow());
    return info;
}

TKxGridGeometry::ScrollInfo TKxGridGeometry::HorizontalScrollInfo() const
{
    ScrollInfo info;
    if (m_grid.OptionsEx().testFlag(TGridOptionEx::goxHideHorzScrollBar))
        return info;
    const int lastFull = GetLastVisibleCoord(true, true).x();
    // Unlike the vertical bar, this one works in plain column indexes, hidden columns included.
    // The page is held at 0 when not even LeftCol fits whole.
    info.Page = std::max(lastFull - m_grid.LeftCol() + 1, 0);
    info.Min = m_grid.FixedColCount();
    info.Max = std::max(m_grid.ColCount() - 1, info.Min);
    info.Position = m_grid.LeftCol();
    return info;
}

int TKxGridGeometry::RowAtScrollPosition(int position) const
{
    const int row = m_grid.RowHeights().NthVisible(m_grid.FixedRowCount(), std::max(position, 0));
    // The inner std::max makes the first row after the fixed ones the answer when the grid has no
    // other rows.
    return std::min(row, std::max(m_grid.RowCount() - 1, m_grid.FixedRowCount()));
}

int TKxGridGeometry::TopRowToShow(int row) const
{
    const TSizes& heights = m_grid.RowHeights();
    const qint64 room = m_clientHeight - m_fixedHeight;
    // The smallest top t with sum(t .. row) <= room.
    const qint64 bottom = heights.SumRange(0, row + 1);
    // For rows 20 high, no fixed rows, a client height of 100 and row 9, bottom is 200 and the sum
    // sought is 100, which gives top row 5: rows 5 to 9 fill the room exactly.
    const int top = heights.FirstIndexWithSumAtLeast(bottom - room);
    // The lower bound means the view is never moved up here: a row above TopRow answers TopRow.
    // The upper bound puts a row taller than the room at the top, and its std::max keeps the two
    // bounds in order for std::clamp.
    return std::clamp(top, m_grid.TopRow(), std::max(row, m_grid.TopRow()));
}
