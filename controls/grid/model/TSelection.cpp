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

void TSelection::SetCurrent(const QPoint& cell)
{
    if (cell == m_current || !inDataArea(cell))
        return;
    QPoint target = cell;
    if (m_kind != 1 && m_kind != 2)
        target = m_grid.GetUnionHead(cell.x(), cell.y());
    invalidate();
    if (target != m_current) {
        if (!m_grid.IsUpdating() && m_grid.OnCurrentChanging) {
            bool allow = true;
            m_grid.OnCurrentChanging(&m_grid, target, allow);
            if (!allow)
                return;
        }
        m_current = target;
        if (ScrollIntoView())
            m_grid.MakeCellVisible(m_current);
        m_corner = m_current;
        updateBounds();
        invalidate();
        if (!m_grid.IsUpdating())
            m_grid.DoCurrentChanged(m_current.x(), m_current.y());
        return;
    }
    m_corner = m_current;
    updateBounds();
    invalidate();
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

void TSelection::Clamp()
{
    const TGridRect grid { m_grid.FixedColCount(), m_grid.FixedRowCount(), m_grid.ColCount(), m_grid.RowCount() };
    if (m_bounds.Left >= grid.Left && m_bounds.Top >= grid.Top && m_bounds.Right <= grid.Right
        && m_bounds.Bottom <= grid.Bottom && inDataArea(m_current))
        return;
    invalidate();
    TGridRect block = m_bounds.Intersected(grid);
    block.Left = std::clamp(block.Left, grid.Left, std::max(grid.Left, grid.Right - 1));
    block.Top = std::clamp(block.Top, grid.Top, std::max(grid.Top, grid.Bottom - 1));
    block.Right = std::max(block.Right, block.Left + 1);
    block.Bottom = std::max(block.Bottom, block.Top + 1);
    m_current = { block.Left, block.Top };
    m_corner = { block.Right - 1, block.Bottom - 1 };
    m_bounds = block;
    invalidate();
}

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

void TSelection::updateBounds()
{
    const TGridRect block { std::min(m_current.x(), m_corner.x()), std::min(m_current.y(), m_corner.y()),
        std::max(m_current.x(), m_corner.x()) + 1, std::max(m_current.y(), m_corner.y()) + 1 };
    m_bounds = (m_kind == 1 || m_kind == 2) ? block : m_grid.Unions().Expand(block);
}

void TSelection::invalidate()
{
    // The fill, the frame (which reaches a few pixels beyond the block) and
    // the header cells beside it.
    const TGridRect& b = m_bounds;
    m_grid.InvalidateCells({ b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1 });
    m_grid.InvalidateCells({ 0, b.Top, m_grid.FixedColCount(), b.Bottom });
    m_grid.InvalidateCells({ b.Left, 0, b.Right, m_grid.FixedRowCount() });
}
