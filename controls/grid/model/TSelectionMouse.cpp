// What the mouse does to the selection: selecting cells, rows and columns,
// dragging the block by its frame, dragging the fill handle, and scrolling
// while the pointer is held beyond the data area.
#include "controls/grid/model/TSelection.h"

#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <algorithm>
#include <cstdlib>

namespace
{

int dragThreshold()
{
    return QGuiApplication::styleHints()->startDragDistance();
}

} // namespace

// The handle is tested before the frame band, so it wins where the two overlap at the bottom-right
// corner. The band runs from 2 pixels outside the block's edge to 3 pixels inside it.
int TSelection::HitTest(int x, int y) const
{
    if (m_bounds.IsEmpty())
        return 0;
    const TKxGridGeometry geometry(m_grid);
    // The frame is drawn inside the data area only.
    if (!geometry.GetDataAreaRect().contains(x, y))
        return 0;
    const QRect pixels = geometry.CellRectToClient(m_bounds);
    const int l = pixels.x();
    const int t = pixels.y();
    const int r = RightOf(pixels) + 1;
    const int b = BottomOf(pixels) + 1;
    if (PixelRect(r - 3, b - 3, r + 4, b + 4).contains(x, y))
        return 2;
    const bool inOuter = PixelRect(l - 2, t - 2, r + 2, b + 2).contains(x, y);
    const bool inInner = PixelRect(l + 3, t + 3, r - 3, b - 3).contains(x, y);
    return inOuter && !inInner ? 1 : 0;
}

// The place of the press decides which action begins: filling, a possible move or selecting. The
// flag set here is what MouseMove, AutoScrollTick and MouseUp act on afterwards.
void TSelection::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (m_selecting || m_grid.Editing()) {
        m_selecting = false;
        return;
    }
    const TKxGridGeometry geometry(m_grid);
    if (button == Qt::LeftButton) {
        const int hit = HitTest(x, y);
        if (hit == 2) {
            m_filling = true;
            m_dragBlock = m_bounds;
            m_dragCell = { m_bounds.Right - 1, m_bounds.Bottom - 1 };
            m_pressPos = { x, y };
            invalidateOutline();
            return;
        }
        if (hit == 1) {
            const QPoint cell = geometry.PixelToCell(x, y);
            m_pendingMove = true;
            // The frame band reaches 2 pixels outside the block, so the cell under the pointer may
            // be a neighbour. Clamping keeps the grabbed cell inside: with Right 5, column 5
            // becomes 4.
            m_dragCell = { std::clamp(cell.x(), m_bounds.Left, m_bounds.Right - 1),
                std::clamp(cell.y(), m_bounds.Top, m_bounds.Bottom - 1) };
            m_dragBlock = m_bounds;
            m_pressPos = { x, y };
            return;
        }
    }
    const QPoint cell = geometry.MouseToCellCoord(x, y);
    const bool fixedCol = cell.x() < m_grid.FixedColCount();
    const bool fixedRow = cell.y() < m_grid.FixedRowCount();
    if (button != Qt::LeftButton) {
        // A right or middle click on the selection keeps it.
        const bool onBlock = m_bounds.Contains(cell)
            || (fixedCol && cell.y() >= m_bounds.Top && cell.y() < m_bounds.Bottom)
            || (fixedRow && cell.x() >= m_bounds.Left && cell.x() < m_bounds.Right);
        if (onBlock)
            return;
    }
    const bool extend = shift.testFlag(Qt::ShiftModifier);
    if (fixedCol && fixedRow) {
        SelectAll();
    } else if (fixedCol) {
        // A fixed cell merged over several rows selects them together. Bottom is exclusive: a
        // press on row 3 of an area with Bottom 6 selects rows 3 to 5.
        const TGridRect area = m_grid.GetUnionRect(cell.x(), cell.y());
        if (extend)
            SelectRows(m_current.y(), cell.y());
        else
            SelectRows(cell.y(), area.Bottom - 1);
        m_selecting = button == Qt::LeftButton;
    } else if (fixedRow) {
        const TGridRect area = m_grid.GetUnionRect(cell.x(), cell.y());
        if (extend)
            SelectCols(m_current.x(), cell.x());
        else
            SelectCols(cell.x(), area.Right - 1);
        m_selecting = button == Qt::LeftButton;
    } else {
        // Selecting is switched on before SetCurrent, because a refusal there switches it off
        // again; set afterwards, dragging would go on despite the refusal. The kind comes first
        // too, since merged areas are treated differently for whole rows and columns.
        m_selecting = button == Qt::LeftButton;
        m_kind = kCells;
        if (extend)
            Extend(cell);
        else
            SetCurrent(cell);
    }
}

int TSelection::scrollDirections(int x, int y) const
{
    const QRect data = TKxGridGeometry(m_grid).GetDataAreaRect();
    const QSize client = m_grid.ClientSize();
    int dirs = 0;
    if (y >= client.height())
        dirs |= kScrollDown;
    // While whole columns are selected the pointer rests on the fixed rows, above the data area,
    // and that must not scroll up. The fixed columns are handled likewise for whole rows.
    if (y < data.y() && m_kind != kCols)
        dirs |= kScrollUp;
    if (x >= client.width())
        dirs |= kScrollRight;
    if (x < data.x() && m_kind != kRows)
        dirs |= kScrollLeft;
    return dirs;
}

void TSelection::MouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!m_selecting && !m_pendingMove && !m_moving && !m_filling)
        return;
    const int dirs = scrollDirections(x, y);
    // Beyond the edge the timer takes over and AutoScrollTick does the tracking. A running timer
    // is not restarted, since that would replace the interval the last tick chose by distance.
    if (dirs != 0) {
        m_scrollDirs = dirs;
        if (!m_grid.AutoScrollActive())
            m_grid.StartAutoScroll(30);
        return;
    }
    m_scrollDirs = 0;
    m_grid.StopAutoScroll();
    track(x, y);
}

void TSelection::track(int x, int y)
{
    const TKxGridGeometry geometry(m_grid);
    if (m_selecting) {
        const QPoint cell = geometry.PixelToCell(x, y);
        // For whole rows the corner stays in the last column and just its row follows the pointer,
        // so the block keeps its full width.
        if (m_kind == kRows)
            Extend({ m_grid.ColCount() - 1, cell.y() });
        else if (m_kind == kCols)
            Extend({ cell.x(), m_grid.RowCount() - 1 });
        else
            Extend(cell);
    } else if (m_pendingMove) {
        // The distance must be exceeded on one axis: with a threshold of 10, 10 pixels do nothing
        // and 11 start the move.
        if (std::abs(x - m_pressPos.x()) > dragThreshold() || std::abs(y - m_pressPos.y()) > dragThreshold()) {
            m_pendingMove = false;
            m_moving = true;
            invalidateOutline();
            trackMove(geometry.PixelToCell(x, y));
        }
    } else if (m_moving) {
        trackMove(geometry.PixelToCell(x, y));
    } else if (m_filling) {
        trackFill(x, y);
    }
}

// Columns and rows are checked separately, so a block stopped sideways can still go up or down. A
// step that does not fit is dropped, not shortened: with 10 columns, a block with Left 2 and Right
// 4 grabbed at column 2 reaches Left 8 for column 8, but a jump straight to column 9 would need
// Right 11 and leaves it in place.
void TSelection::trackMove(const QPoint& cell)
{
    const int dx = cell.x() - m_dragCell.x();
    const int dy = cell.y() - m_dragCell.y();
    TGridRect moved = m_dragBlock;
    // The block moves only while it stays within the data columns (rows).
    if (dx != 0 && moved.Left + dx >= m_grid.FixedColCount() && moved.Right + dx <= m_grid.ColCount()) {
        moved.Left += dx;
        moved.Right += dx;
        m_dragCell.rx() += dx;
    }
    if (dy != 0 && moved.Top + dy >= m_grid.FixedRowCount() && moved.Bottom + dy <= m_grid.RowCount()) {
        moved.Top += dy;
        moved.Bottom += dy;
        m_dragCell.ry() += dy;
    }
    if (moved == m_dragBlock)
        return;
    // The outline is taken from m_dragBlock, so it is invalidated once at the old place and again
    // at the new.
    invalidateOutline();
    m_dragBlock = moved;
    invalidateOutline();
}

void TSelection::trackFill(int x, int y)
{
    const TKxGridGeometry geometry(m_grid);
    const QRect block = geometry.CellRectToClient(m_bounds);
    if (x < block.x() || y < block.y())
        return;
    // A cell counts from its middle on.
    QPoint cell = geometry.PixelToCell(x, y);
    // A column 40 pixels wide that starts at 100 counts from pixel 120; at 119 the column before
    // it is used.
    if (x < geometry.GetColLeft(cell.x()) + m_grid.GetColWidths(cell.x()) / 2)
        cell.rx() -= 1;
    if (y < geometry.GetRowTop(cell.y()) + m_grid.GetRowHeights(cell.y()) / 2)
        cell.ry() -= 1;
    TGridRect target = m_bounds;
    const bool inColumns = cell.x() >= m_bounds.Left && cell.x() < m_bounds.Right;
    // The block grows in one direction at a time. Within its own columns that is down; elsewhere
    // the larger distance from its top-left pixel decides, and a tie goes right.
    if (inColumns || x - block.x() < y - block.y())
        target.Bottom = std::max(m_bounds.Bottom, std::min(cell.y(), m_grid.RowCount() - 1) + 1);
    else
        target.Right = std::max(m_bounds.Right, std::min(cell.x(), m_grid.ColCount() - 1) + 1);
    if (target == m_dragBlock)
        return;
    invalidateOutline();
    m_dragBlock = target;
    invalidateOutline();
}

void TSelection::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int, int)
{
    if (button != Qt::LeftButton)
        return;
    m_selecting = false;
    m_scrollDirs = 0;
    m_grid.StopAutoScroll();
    if (m_pendingMove) {
        m_pendingMove = false;
    } else if (m_moving) {
        finishMove(shift);
    } else if (m_filling) {
        finishFill();
    }
}

void TSelection::finishMove(Qt::KeyboardModifiers shift)
{
    m_moving = false;
    // With m_moving already false, DragOutline returns nothing, so this repaint removes the
    // outline.
    invalidateOutline();
    const TGridRect source = m_bounds;
    const TGridRect target = m_dragBlock;
    if (target == source)
        return;
    const bool done
        = shift.testFlag(Qt::ControlModifier) ? m_grid.CopyBlockTo(source, target) : m_grid.MoveBlockTo(source, target);
    // A block that did not go keeps the selection where it is.
    if (!done)
        return;
    // The selection follows to the target as a cell block, even if whole rows or columns were
    // dragged. The corner is inclusive: Right 5 puts it in column 4.
    m_kind = kCells;
    SetCurrent({ target.Left, target.Top });
    Extend({ target.Right - 1, target.Bottom - 1 });
}

void TSelection::finishFill()
{
    m_filling = false;
    invalidateOutline();
    const TGridRect target = m_dragBlock;
    if (!m_grid.FillBlockTo(m_bounds, target))
        return;
    m_kind = kCells;
    SetCurrent({ target.Left, target.Top });
    Extend({ target.Right - 1, target.Bottom - 1 });
    m_grid.InvalidateGrid();
}

bool TSelection::scrollStep(int dirs, QPoint& pointer)
{
    bool scrolled = false;
    const int oldTop = m_grid.TopRow();
    const int oldLeft = m_grid.LeftCol();
    if (dirs & kScrollDown) {
        const QPoint last = TKxGridGeometry(m_grid).GetLastVisibleCoord(true, true);
        // Scrolling ends once the last row is in view. NthVisible with 1 steps over hidden rows.
        if (last.y() < m_grid.RowCount() - 1)
            m_grid.SetTopRow(m_grid.RowHeights().NthVisible(oldTop, 1));
    } else if (dirs & kScrollUp) {
        const int previous = m_grid.RowHeights().PrevVisible(oldTop - 1);
        if (previous >= m_grid.FixedRowCount())
            m_grid.SetTopRow(previous);
    }
    if (dirs & kScrollRight) {
        const QPoint last = TKxGridGeometry(m_grid).GetLastVisibleCoord(true, true);
        if (last.x() < m_grid.ColCount() - 1)
            m_grid.SetLeftCol(oldLeft + 1);
    } else if (dirs & kScrollLeft) {
        if (oldLeft > m_grid.FixedColCount())
            m_grid.SetLeftCol(oldLeft - 1);
    }
    scrolled = m_grid.TopRow() != oldTop || m_grid.LeftCol() != oldLeft;
    // The action goes on at the last row or column shown in that direction.
    const TKxGridGeometry geometry(m_grid);
    // This is read after scrolling, since the last visible cell may have changed. A last row at
    // 280 with height 20 puts the pointer at 299, its bottom pixel.
    const QPoint last = geometry.GetLastVisibleCoord(true, true);
    if (dirs & kScrollDown)
        pointer.ry() = geometry.GetRowTop(last.y()) + m_grid.GetRowHeights(last.y()) - 1;
    else if (dirs & kScrollUp)
        pointer.ry() = geometry.FixedHeight() + 1;
    if (dirs & kScrollRight)
        pointer.rx() = geometry.GetColLeft(last.x()) + m_grid.GetColWidths(last.x()) - 1;
    else if (dirs & kScrollLeft)
        pointer.rx() = geometry.FixedWidth() + 1;
    return scrolled;
}

void TSelection::AutoScrollTick(const QPoint& pointer)
{
    if (!m_selecting && !m_pendingMove && !m_moving && !m_filling) {
        m_scrollDirs = 0;
        m_grid.StopAutoScroll();
        return;
    }
    const int dirs = scrollDirections(pointer.x(), pointer.y());
    if (dirs == 0) {
        m_scrollDirs = 0;
        m_grid.StopAutoScroll();
        track(pointer.x(), pointer.y());
        return;
    }
    m_scrollDirs = dirs;
    QPoint at = pointer;
    // When nothing could scroll the timer stops; a later MouseMove beyond the edge starts it
    // again.
    if (!scrollStep(dirs, at)) {
        m_grid.StopAutoScroll();
        return;
    }
    m_grid.RepaintNow();
    track(at.x(), at.y());
    // Faster the further the pointer is beyond the edge: 500 down to 10 ms.
    const QRect data = TKxGridGeometry(m_grid).GetDataAreaRect();
    const QSize client = m_grid.ClientSize();
    int distance = 0;
    if (dirs & kScrollDown)
        distance = std::max(distance, pointer.y() - client.height());
    if (dirs & kScrollUp)
        distance = std::max(distance, data.y() - pointer.y());
    if (dirs & kScrollRight)
        distance = std::max(distance, pointer.x() - client.width());
    if (dirs & kScrollLeft)
        distance = std::max(distance, data.x() - pointer.x());
    // The largest distance counts: 0 gives 500 ms, 20 gives 300, and from 49 on it stays at 10, so
    // the interval cannot reach zero.
    m_grid.StartAutoScroll(500 - std::min(distance, 49) * 10);
}

// The action is dropped without being finished: a dragged block is not applied, and repainting the
// grid removes its outline.
void TSelection::CancelMode()
{
    m_selecting = false;
    m_pendingMove = false;
    m_moving = false;
    m_filling = false;
    m_scrollDirs = 0;
    m_grid.StopAutoScroll();
    m_grid.EndMouseMode();
    m_grid.InvalidateGrid();
}

std::optional<TGridRect> TSelection::DragOutline() const
{
    if (m_moving || m_filling)
        return m_dragBlock;
    return std::nullopt;
}

void TSelection::invalidateOutline()
{
    const TGridRect& b = m_dragBlock;
    m_grid.InvalidateCells({ b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1 });
}
