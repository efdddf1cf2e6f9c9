#pragma once

// The grid's selection: a current cell inside a selected block. The block
// spans from the current cell to a moving corner, widened by the merged
// areas it touches. The painter shows the block tinted (the current cell
// keeps its own background) inside a frame with a fill handle.

#include "controls/grid/model/TColor.h"
#include "controls/grid/model/TGridTypes.h"

class TKxGridModel;

class TSelection
{
public:
    explicit TSelection(TKxGridModel& grid);

    // The selected block (exclusive right and bottom).
    const TGridRect& GetBounds() const { return m_bounds; }
    QPoint GetCurrent() const { return m_current; }
    QPoint GetCorner() const { return m_corner; }
    // 0 cells, 1 whole rows, 2 whole columns.
    int SelectionKind() const { return m_kind; }
    void SetSelectionKind(int kind) { m_kind = kind; }
    int RowSpan() const { return m_bounds.Height(); }
    int ColSpan() const { return m_bounds.Width(); }

    // Blending of the fill: AlphaBlend moves each selected pixel toward the
    // fill colour by AlphaBlendValue / 255 after the text was drawn;
    // TransparentColor blends toward TransparentColorValue instead.
    bool AlphaBlend() const { return m_alphaBlend; }
    void SetAlphaBlend(bool value);
    int AlphaBlendValue() const { return m_alphaBlendValue; }
    void SetAlphaBlendValue(int value);
    bool TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(bool value);
    TColor TransparentColorValue() const { return m_transparentColorValue; }
    void SetTransparentColorValue(TColor value);
    bool IsBlended() const { return m_alphaBlend || m_transparentColor; }
    // Copies the four blending properties.
    void Assign(const TSelection& source);

    // Moves the current cell to a data cell (the head of its merged area);
    // OnCurrentChanging may refuse. The block collapses to it.
    void SetCurrent(const QPoint& cell);
    // Moves the corner to a data cell; the block follows.
    void Extend(const QPoint& cell);
    // Current cell at the top-left and corner at the bottom-right of an
    // inclusive block (or the other way round when the current cell is its
    // bottom-right).
    void SetBounds(const TGridRect& inclusive);
    // Cuts a block that reaches beyond the grid back into it.
    void Clamp();
    // Moves the current cell, corner and block by (dx, dy) without any
    // notification (the fixed counts changed).
    void Offset(int dx, int dy);

    bool Focused() const { return m_focused; }
    void SetFocused(bool focused);
    bool ScrollIntoView() const { return m_scrollIntoView == 0; }
    void DisableScrollIntoView() { ++m_scrollIntoView; }
    void EnableScrollIntoView() { m_scrollIntoView = m_scrollIntoView > 0 ? m_scrollIntoView - 1 : 0; }

private:
    bool inDataArea(const QPoint& cell) const;
    void updateBounds();
    void invalidate();

    TKxGridModel& m_grid;
    TGridRect m_bounds { 1, 1, 2, 2 };
    QPoint m_current { 1, 1 };
    QPoint m_corner { 1, 1 };
    int m_kind = 0;
    bool m_alphaBlend = false;
    int m_alphaBlendValue = 180;
    bool m_transparentColor = false;
    TColor m_transparentColorValue = TColors::clNone;
    bool m_focused = false;
    int m_scrollIntoView = 0;
};
