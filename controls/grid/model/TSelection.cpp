/*
 * Keeps the grid's selected block and moves it for clicks, keys and whole-row, whole-column or
 * select-all commands. The state is a current cell, which stays put while a block is extended, and
 * an opposite corner; the bounds, with exclusive right and bottom, are derived from the two.
 * SetCurrent collapses the block to one place and Extend moves the corner, and the keyboard and
 * Select methods are built on this pair. Changes that alter the picture repaint the old bounds
 * first and the new ones afterwards.
 */
#include "controls/grid/model/TSelection.h"

#include "controls/grid/model/TKxGridModel.h"

#include <algorithm>

TSelection::TSelection(TKxGridModel& grid)
    : m_grid(grid)
{
}

void TSelection::SetAlphaBlend(bool value)
{
    m_alphaBlend = value;
    invalidate();
}

void TSelection::SetAlphaBlendValue(int value)
{
    m_alphaBlendValue = std::clamp(value, 0, 255);
    invalidate();
}

void TSelection::SetTransparentColor(bool value)
{
    m_transparentColor = value;
    invalidate();
}

void TSelection::SetTransparentColorValue(TColor value)
{
    m_transparentColorValue = value;
    invalidate();
}

// Copies the look alone; the current cell, corner, bounds and kind of this selection stay.
void TSelection::Assign(const TSelection& source)
{
    m_alphaBlend = source.m_alphaBlend;
    m_alphaBlendValue = source.m_alphaBlendValue;
    m_transparentColor = source.m_transparentColor;
    m_transparentColorValue = source.m_transparentColorValue;
    invalidate();
}

bool TSelection::inDataArea(const QPoint& cell) const
{
    return cell.x() >= m_grid.FixedColCount() && cell.x() < m_grid.ColCount() && cell.y() >= m_grid.FixedRowCount()
        && cell.y() < m_grid.RowCount();
}

// Returns false when the cell is outside the data area or the change is refused. Asking for the
// current cell itself returns true and leaves an extended block as it is.
bool TSelection::SetCurrent(const QPoint& cell)
{
    if (!inDataArea(cell))
        return false;
    if (cell == m_current)
        return true;
    QPoint target = cell;
    // In cell mode a merged area is represented by its head: with a head at (2, 3), a click on (3,
    // 4) makes (2, 3) current. Whole rows and columns keep the exact cell.
    if (m_kind == kCells)
        target = m_grid.GetUnionHead(cell.x(), cell.y());
    // Another cell of the current merged area was hit: the block collapses to it, with no events
    // since the current cell is the same.
    if (target == m_current) {
        invalidate();
        m_corner = m_current;
        updateBounds();
        invalidate();
        return true;
    }
    // No cell is active while the current cell changes.
    m_grid.ActivateCell(nullptr);
    if (!m_grid.IsUpdating() && m_grid.OnCurrentChanging) {
        bool allow = true;
        m_grid.OnCurrentChanging(&m_grid, target, allow);
        // On refusal the old cell becomes active again, because it was deactivated before the
        // question was asked.
        if (!allow) {
            m_selecting = false;
            m_grid.ActivateCell(m_grid.GetCellAt(m_current));
            return false;
        }
    }
    invalidate();
    m_current = target;
    m_grid.ActivateCell(m_grid.GetCellAt(m_current));
    if (ScrollIntoView())
        m_grid.MakeCellVisible(m_current);
    m_corner = m_current;
    updateBounds();
    invalidate();
    // The event comes last, when current cell, corner and bounds agree, so a handler reads a
    // finished state.
    if (!m_grid.IsUpdating())
        m_grid.DoCurrentChanged(m_current.x(), m_current.y());
    return true;
}

void TSelection::Extend(const QPoint& cell)
{
    if (!inDataArea(cell) || cell == m_corner)
        return;
    invalidate();
    m_corner = cell;
    if (ScrollIntoView() && m_corner != m_current)
        m_grid.MakeCellVisible(m_corner);
    updateBounds();
    invalidate();
}

// Takes an inclusive rectangle, unlike m_bounds. The current cell stays if it is the bottom-right
// one, otherwise it becomes the top-left. No event is raised and no cell activated, which is left
// to the caller.
void TSelection::SetBounds(const TGridRect& inclusive)
{
    const QPoint topLeft(inclusive.Left, inclusive.Top);
    const QPoint bottomRight(inclusive.Right, inclusive.Bottom);
    invalidate();
    if (m_current == bottomRight) {
        m_current = bottomRight;
        m_corner = topLeft;
    } else {
        m_current = topLeft;
        m_corner = bottomRight;
    }
    updateBounds();
    invalidate();
}

// Pulls the block back after the counts changed. With 10 columns left, a block over columns 8 to
// 11 becomes 8 to 9. If the current cell or part of the block was outside, the current cell moves
// to the block's top-left; no event is sent.
void TSelection::Clamp()
{
    const TGridRect grid { m_grid.FixedColCount(), m_grid.FixedRowCount(), m_grid.ColCount(), m_grid.RowCount() };
    if (m_bounds.Left >= grid.Left && m_bounds.Top >= grid.Top && m_bounds.Right <= grid.Right
        && m_bounds.Bottom <= grid.Bottom && inDataArea(m_current))
        return;
    invalidate();
    TGridRect block = m_bounds.Intersected(grid);
    // The max calls keep the limits in order when there are no data cells and leave the block at
    // least one cell in size.
    block.Left = std::clamp(block.Left, grid.Left, std::max(grid.Left, grid.Right - 1));
    block.Top = std::clamp(block.Top, grid.Top, std::max(grid.Top, grid.Bottom - 1));
    block.Right = std::max(block.Right, block.Left + 1);
    block.Bottom = std::max(block.Bottom, block.Top + 1);
    m_current = { block.Left, block.Top };
    m_corner = { block.Right - 1, block.Bottom - 1 };
    m_bounds = block;
    invalidate();
}

// Moves the block along with shifted cells, without range check or repaint; the fixed-count
// setters call Clamp and repaint the grid afterwards.
void TSelection::Offset(int dx, int dy)
{
    m_current += QPoint(dx, dy);
    m_corner += QPoint(dx, dy);
    m_bounds = { m_bounds.Left + dx, m_bounds.Top + dy, m_bounds.Right + dx, m_bounds.Bottom + dy };
}

void TSelection::SetFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    invalidate();
}

// ---- keyboard movement

int TSelection::pushedEdge(TGridDir dir) const
{
    // Gives the first row or column beyond the block, merged areas included. For columns 2 to 4
    // that is 1 on the left and 5 on the right, where the exclusive Right already is the answer.
    const TGridRect r = m_grid.Unions().Expand(m_bounds);
    switch (dir) {
    case TGridDir::gdLeft:
        return r.Left - 1;
    case TGridDir::gdRight:
        return r.Right;
    case TGridDir::gdUp:
        return r.Top - 1;
    default:
        return r.Bottom;
    }
}

void TSelection::extendBy(TGridDir dir)
{
    // The corner moves one cell beyond the block's edge when it lies on
    // that side of the current cell (or on it); on the other side the block
    // shrinks back by the corner's cell (its merged area).
    QPoint corner = m_corner;
    const TGridRect own = m_grid.GetUnionRect(m_corner.x(), m_corner.y());
    switch (dir) {
    case TGridDir::gdLeft:
        corner.rx() = m_corner.x() <= m_current.x() ? pushedEdge(dir) : std::max(own.Left - 1, m_current.x());
        break;
    case TGridDir::gdRight:
        // With the current cell in column 5, a corner in column 7 moves out to 8, while one in
        // column 3 moves back to 4. The min stops a wide merged corner from passing the current
        // cell.
        corner.rx() = m_corner.x() >= m_current.x() ? pushedEdge(dir) : std::min(own.Right, m_current.x());
        break;
    case TGridDir::gdUp:
        corner.ry() = m_corner.y() <= m_current.y() ? pushedEdge(dir) : std::max(own.Top - 1, m_current.y());
        break;
    case TGridDir::gdDown:
    case TGridDir::gdAuto:
        corner.ry()
            = m_corner.y() >= m_current.y() ? pushedEdge(TGridDir::gdDown) : std::min(own.Bottom, m_current.y());
        break;
    default:
        return;
    }
    // A corner pushed outside the data area is dropped by Extend, so the block stays as it was at
    // the grid's edge.
    Extend(corner);
}

QPoint TSelection::movedTarget(TGridDir dir) const
{
    QPoint target = m_current;
    bool wrapped = false;
    switch (dir) {
    case TGridDir::gdLeft:
        // The step starts from the block's edge, not the current cell: with columns 2 to 4
        // selected, left leads to 1 and right to 5.
        target.rx() = m_bounds.Left - 1;
        break;
    case TGridDir::gdRight:
        target.rx() = m_bounds.Right;
        if (target.x() >= m_grid.ColCount()) {
            // Right from the last column goes to the first data column of the row below the
            // current merged area. wrapped then lets the loop for downward moves skip hidden rows
            // there.
            target = { m_grid.FixedColCount(), m_grid.GetUnionRect(m_current.x(), m_current.y()).Bottom };
            wrapped = true;
        }
        break;
    case TGridDir::gdUp:
        target.ry() = m_bounds.Top - 1;
        break;
    case TGridDir::gdDown:
    case TGridDir::gdAuto:
        target.ry() = m_bounds.Bottom;
        break;
    default:
        return target;
    }
    // Hidden rows and columns are stepped over in the direction.
    const bool down = dir == TGridDir::gdDown || dir == TGridDir::gdAuto || wrapped;
    while (down && target.y() < m_grid.RowCount() && m_grid.GetRowHeights(target.y()) == 0)
        target.ry() += 1;
    while (dir == TGridDir::gdUp && target.y() >= m_grid.FixedRowCount() && m_grid.GetRowHeights(target.y()) == 0)
        target.ry() -= 1;
    while (dir == TGridDir::gdLeft && target.x() >= m_grid.FixedColCount() && m_grid.GetColWidths(target.x()) == 0)
        target.rx() -= 1;
    while (dir == TGridDir::gdRight && target.x() < m_grid.ColCount() && m_grid.GetColWidths(target.x()) == 0)
        target.rx() += 1;
    // The target may lie outside the data area when no visible cell is left that way; SetCurrent
    // rejects it.
    return target;
}

void TSelection::MoveCurrent(TGridDir dir, bool extend)
{
    const TGridDir resolved = dir == TGridDir::gdAuto ? m_grid.GetCurrentMoveDir() : dir;
    if (extend) {
        extendBy(resolved);
        return;
    }
    if (resolved == TGridDir::gdNone)
        return;
    QPoint target = movedTarget(resolved);
    m_grid.DoMoveCurrent(target, dir);
    if (target == m_current)
        return;
    // A move by the keyboard selects cells again.
    const int kind = m_kind;
    // The kind has to change before SetCurrent, which uses it to look up merged heads and to form
    // the bounds. A refused move puts the old kind back.
    m_kind = kCells;
    if (!SetCurrent(target))
        m_kind = kind;
}

void TSelection::SelectRows(int from, int to)
{
    const int first = m_grid.FixedRowCount();
    const int last = m_grid.RowCount() - 1;
    if (last < first || m_grid.ColCount() <= m_grid.FixedColCount())
        return;
    // A negative from stands for the current row and a negative to for the corner's row. from may
    // be greater than to, since updateBounds sorts them.
    from = std::clamp(from < 0 ? m_current.y() : from, first, last);
    to = std::clamp(to < 0 ? m_corner.y() : to, first, last);
    // Scrolling is off because the corner goes to the last column, and following it would shift
    // the view sideways.
    DisableScrollIntoView();
    const int kind = m_kind;
    m_kind = kRows;
    if (SetCurrent({ m_grid.FixedColCount(), from }))
        Extend({ m_grid.ColCount() - 1, to });
    else
        m_kind = kind;
    // Needed when current cell and corner already matched: both calls then return early, yet the
    // bounds still have to be formed for the new kind.
    updateBounds();
    invalidate();
    EnableScrollIntoView();
}

void TSelection::SelectCols(int from, int to)
{
    const int first = m_grid.FixedColCount();
    const int last = m_grid.ColCount() - 1;
    if (last < first || m_grid.RowCount() <= m_grid.FixedRowCount())
        return;
    from = std::clamp(from < 0 ? m_current.x() : from, first, last);
    to = std::clamp(to < 0 ? m_corner.x() : to, first, last);
    DisableScrollIntoView();
    const int kind = m_kind;
    // Set before SetCurrent so that a merged area in the first data row doesn't pull the current
    // cell to a head in another column.
    m_kind = kCols;
    if (SetCurrent({ from, m_grid.FixedRowCount() }))
        Extend({ to, m_grid.RowCount() - 1 });
    else
        m_kind = kind;
    updateBounds();
    invalidate();
    EnableScrollIntoView();
}

void TSelection::SelectAll()
{
    DisableScrollIntoView();
    m_kind = kCells;
    if (SetCurrent({ m_grid.FixedColCount(), m_grid.FixedRowCount() }))
        Extend({ m_grid.ColCount() - 1, m_grid.RowCount() - 1 });
    EnableScrollIntoView();
}

void TSelection::DeleteTexts()
{
    m_grid.DeleteTexts(m_bounds);
}

void TSelection::updateBounds()
{
    // Current (4, 6) and corner (2, 3) give left 2, top 3, right 5, bottom 7. In cell mode the
    // block grows to take in whole merged areas; rows and columns keep their exact extent.
    const TGridRect block { std::min(m_current.x(), m_corner.x()), std::min(m_current.y(), m_corner.y()),
        std::max(m_current.x(), m_corner.x()) + 1, std::max(m_current.y(), m_corner.y()) + 1 };
    m_bounds = m_kind == kCells ? m_grid.Unions().Expand(block) : block;
}

void TSelection::invalidate()
{
    // The fill, the frame (which reaches a few pixels beyond the block) and
    // the header cells beside it.
    const TGridRect& b = m_bounds;
    // This reads the present m_bounds, so it must run before a change to clear the old block and
    // again after it to draw the new one.
    m_grid.InvalidateCells({ b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1 });
    m_grid.InvalidateCells({ 0, b.Top, m_grid.FixedColCount(), b.Bottom });
    m_grid.InvalidateCells({ b.Left, 0, b.Right, m_grid.FixedRowCount() });
}
