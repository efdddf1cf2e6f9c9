/*
 * Turns a press on a row or column border into a drag that resizes the item. HitTest finds the
 * border, Begin stores the item, its size and the pointer's distance from the border, Move sets
 * the size from the pointer, and End applies the grid-wide rules. Whether a drag is running is not
 * stored here but read from the grid's mouse mode, so Move and End do nothing unless that mode is
 * a sizing one.
 */
#include "controls/grid/model/TKxGridSizing.h"

#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"

#include <algorithm>

namespace
{

constexpr int kGrip = 4;

// The item whose far edge lies within kGrip pixels after the pointer, or
// whose near edge lies within kGrip pixels before it (then the item before
// it is sized).
struct Border {
    int Index = -1;
    int Offset = 0;
};

// IndexAt turns left from the pointer's pixel into the near edge of the item found. For item 2
// from 100 to 180, pixel 177 gives item 2 with offset 3, and pixel 102 gives item 1 with offset
// -2. The far edge is tested first, so an item narrower than kGrip yields itself.
Border borderAt(const TSizes& sizes, int start, int base, int pixel, int count)
{
    int left = pixel;
    const int index = sizes.IndexAt(start, left, base);
    if (index < 0 || index > count)
        return {};
    if (index == count) // just past the last item: its far edge
        return pixel < left + kGrip && index > 0 ? Border { index - 1, left - pixel } : Border {};
    const int right = left + sizes.GetSize(index);
    if (pixel >= right - kGrip)
        return { index, right - pixel };
    if (pixel < left + kGrip && index > 0)
        return { index - 1, left - pixel };
    return {};
}

} // namespace

TKxGridSizing::TKxGridSizing(TKxGridModel& grid)
    : m_grid(grid)
{
}

TKxGridSizing::Hit TKxGridSizing::HitTest(int x, int y) const
{
    if (x <= 0 || y <= 0)
        return {};
    const TKxGridGeometry geometry(m_grid);
    const int fixedWidth = geometry.FixedWidth();
    const int fixedHeight = geometry.FixedHeight();
    if (y < fixedHeight && m_grid.HasOption(TGridOption::goColSizing)) {
        // Up to kGrip pixels past the fixed columns the walk starts at column 0, so the last fixed
        // column's border can still be caught from its far side. Beyond that it starts at the
        // scrolled LeftCol, placed at fixedWidth.
        const bool scrolled = x > fixedWidth + kGrip;
        const Border border = borderAt(
            m_grid.ColWidths(), scrolled ? m_grid.LeftCol() : 0, scrolled ? fixedWidth : 0, x, m_grid.ColCount());
        if (border.Index >= 0)
            return { TGridMouseMode::ColSizing, border.Index, border.Offset };
    }
    // Where fixed rows and columns meet, both tests apply and a column border wins, since it was
    // tried first.
    if (x < fixedWidth && m_grid.HasOption(TGridOption::goRowSizing)) {
        const bool scrolled = y > fixedHeight + kGrip;
        const Border border = borderAt(
            m_grid.RowHeights(), scrolled ? m_grid.TopRow() : 0, scrolled ? fixedHeight : 0, y, m_grid.RowCount());
        if (border.Index >= 0)
            return { TGridMouseMode::RowSizing, border.Index, border.Offset };
    }
    return {};
}

bool TKxGridSizing::Begin(int x, int y)
{
    const Hit hit = HitTest(x, y);
    if (hit.Mode == TGridMouseMode::None)
        return false;
    m_grid.SetMouseMode(hit.Mode);
    m_index = hit.Index;
    m_offset = hit.Offset;
    // End needs the size at the press to undo a drag to 0 and to tell whether the height changed.
    m_sizeAtPress
        = hit.Mode == TGridMouseMode::RowSizing ? m_grid.GetRowHeights(m_index) : m_grid.GetColWidths(m_index);
    return true;
}

TGridMouseMode TKxGridSizing::Mode() const
{
    // Mouse modes other than the two sizing ones are reported as None, so another drag in the grid
    // is not taken for sizing.
    const TGridMouseMode mode = m_grid.MouseMode();
    return mode == TGridMouseMode::RowSizing || mode == TGridMouseMode::ColSizing ? mode : TGridMouseMode::None;
}

bool TKxGridSizing::Active() const
{
    return Mode() != TGridMouseMode::None;
}

void TKxGridSizing::Move(int x, int y)
{
    if (!Active())
        return;
    const bool rows = Mode() == TGridMouseMode::RowSizing;
    const TKxGridGeometry geometry(m_grid);
    const int start = rows ? geometry.GetRowTop(m_index) : geometry.GetColLeft(m_index);
    const int size = rows ? m_grid.GetRowHeights(m_index) : m_grid.GetColWidths(m_index);
    const int pointer = rows ? y : x;
    const int edge = rows ? m_grid.ClientSize().height() : m_grid.ClientSize().width();
    // Nothing while the pointer is beyond the edge of an item that already
    // reaches it; a hidden item is not grown from before its start.
    if (pointer > edge && start + size >= edge)
        return;
    if (size == 0 && pointer + m_offset < start)
        return;
    // Adding the offset keeps the border from jumping at the press: with start 100, offset 3 and a
    // press at 177 the size stays 80, and moving to 190 makes it 93. A client edge at 250 limits
    // it to 150.
    const int wanted = std::clamp(pointer + m_offset - start, 0, std::max(edge - start, 0));
    if (rows)
        m_grid.SetRowHeights(m_index, wanted);
    else
        m_grid.SetColWidths(m_index, wanted);
}

void TKxGridSizing::End()
{
    const TGridMouseMode mode = Mode();
    if (mode == TGridMouseMode::None)
        return;
    // The mode is cleared before the rules run, so the early returns below also leave the drag
    // ended.
    m_grid.SetMouseMode(TGridMouseMode::None);
    const TSelection& selection = m_grid.Selection();
    const TGridRect& block = selection.GetBounds();
    if (mode == TGridMouseMode::RowSizing) {
        // A fixed row keeps the height it was dragged to and takes no part in the rules for data
        // rows.
        if (m_index < m_grid.FixedRowCount())
            return;
        const int height = m_grid.GetRowHeights(m_index);
        if (!m_grid.HasOption(TGridOption::goUnequalRowHeight)) {
            // Rows are all of one height: a drag to 0 is undone, any other
            // height becomes the default.
            if (height == 0)
                m_grid.SetRowHeights(m_index, m_sizeAtPress);
            else if (height != m_sizeAtPress)
                m_grid.SetDefaultRowHeight(height);
        } else if (selection.SelectionKind() == TSelection::kRows) {
            m_grid.SetRowHeightRange(block.Top, block.Height(), height);
        }
        return;
    }
    // Columns have no common-size rule: unless whole columns are selected, the width set by Move
    // stands for the dragged column alone.
    if (selection.SelectionKind() == TSelection::kCols)
        m_grid.SetColWidthRange(block.Left, block.Width(), m_grid.GetColWidths(m_index));
}

QString TKxGridSizing::HintText(double dpi) const
{
    const bool rows = Mode() == TGridMouseMode::RowSizing;
    const int size = rows ? m_grid.GetRowHeights(m_index) : m_grid.GetColWidths(m_index);
    // 19 pixels at 96 dpi are 19 * 25.4 / 96 = 5.03 mm; a dpi of 0 or less gives 0.00 instead of a
    // division. The text must be fetched before End, as without a sizing mode it takes the column
    // form.
    const double millimetres = dpi > 0 ? size * 25.4 / dpi : 0.0;
    return (rows ? QStringLiteral(" 高度: ") : QStringLiteral(" 宽度: ")) + QString::number(millimetres, 'f', 2)
        + QStringLiteral("毫米  (") + QString::number(size) + QStringLiteral(" 像数) ");
}
