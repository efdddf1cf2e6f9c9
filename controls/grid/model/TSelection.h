#pragma once

// The grid's selection: a current cell inside a selected block. The block
// spans from the current cell to a moving corner, widened by the merged
// areas it touches (not while whole rows or columns are selected). The
// painter shows the block tinted (the current cell keeps its own
// background) inside a frame with a fill handle.
//
// The selection also does what the mouse does to it, in client pixels:
// selecting cells, whole rows (through the fixed columns) and whole columns
// (through the fixed rows), dragging the block by its frame to move or copy
// it, dragging the fill handle to repeat the block downwards or to the
// right, and scrolling while the pointer is held beyond the data area.

#include "controls/grid/model/TColor.h"
#include "controls/grid/model/TGridTypes.h"

#include <optional>

class TKxGridModel;

class TSelection
{
public:
    // Kinds of selection.
    static constexpr int kCells = 0;
    static constexpr int kRows = 1;
    static constexpr int kCols = 2;
    // Auto-scroll directions.
    static constexpr int kScrollLeft = 2;
    static constexpr int kScrollUp = 4;
    static constexpr int kScrollRight = 8;
    static constexpr int kScrollDown = 16;

    explicit TSelection(TKxGridModel& grid);

    // The selected block (exclusive right and bottom).
    const TGridRect& GetBounds() const { return m_bounds; }
    QPoint GetCurrent() const { return m_current; }
    QPoint GetCorner() const { return m_corner; }
    // kCells, kRows or kCols.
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

    // Moves the current cell to a data cell (the head of its merged area
    // unless whole rows or columns are selected). The active cell changes
    // with it; OnCurrentChanging may refuse, which keeps current cell and
    // block and stops mouse selecting. The block collapses to the current
    // cell. False when refused or outside the data area.
    bool SetCurrent(const QPoint& cell);
    // Moves the corner to a data cell; the block follows.
    void Extend(const QPoint& cell);
    // Current cell at the top-left and corner at the bottom-right of an
    // inclusive block (or the other way round when the current cell is its
    // bottom-right).
    void SetBounds(const TGridRect& inclusive);
    // Keyboard movement one cell in a direction (gdAuto: the grid's
    // effective move direction). Moving starts from the block's edge, Right
    // wraps to the next row, hidden rows and columns are stepped over and
    // OnMoveCurrent may change the target; extending moves the corner.
    void MoveCurrent(TGridDir dir, bool extend);
    // Whole rows from one row to another (-1: the current row as the first,
    // the corner's row as the second), clamped to the data rows, without
    // scrolling. SelectCols likewise with columns.
    void SelectRows(int from, int to);
    void SelectCols(int from, int to);
    // The first data cell to the last cell, without scrolling.
    void SelectAll();
    // DeleteText on every cell of the block.
    void DeleteTexts();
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

    // ---- the mouse (TSelectionMouse.cpp); x and y are client pixels
    // 2 over the fill handle, 1 over the frame band, 0 elsewhere.
    int HitTest(int x, int y) const;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // One step of the auto-scroll timer with the pointer where it is now.
    void AutoScrollTick(const QPoint& pointer);
    // Stops selecting, moving and filling and the timer; the grid's mouse
    // returns to rest.
    void CancelMode();
    // Stops mouse selecting only (an editor opens, a cell takes the mouse).
    void StopSelecting() { m_selecting = false; }
    bool IsSelecting() const { return m_selecting; }
    // Selecting, about to move, moving or filling.
    bool IsTracking() const { return m_selecting || m_pendingMove || m_moving || m_filling; }
    bool IsMoving() const { return m_moving; }
    bool IsFilling() const { return m_filling; }
    int ScrollDirections() const { return m_scrollDirs; }
    // The block being dragged (moving or filling) for the outline.
    std::optional<TGridRect> DragOutline() const;

private:
    bool inDataArea(const QPoint& cell) const;
    void updateBounds();
    void invalidate();
    void invalidateOutline();
    // The block's edge in a direction, pushed out by the merged areas that
    // meet the block.
    int pushedEdge(TGridDir dir) const;
    void extendBy(TGridDir dir);
    QPoint movedTarget(TGridDir dir) const;
    // Selecting, moving or filling follows the pointer (no auto-scroll).
    void track(int x, int y);
    void trackMove(const QPoint& cell);
    void trackFill(int x, int y);
    void finishMove(Qt::KeyboardModifiers shift);
    void finishFill();
    int scrollDirections(int x, int y) const;
    // Scrolls one line in the directions; false when none could.
    bool scrollStep(int dirs, QPoint& pointer);

    TKxGridModel& m_grid;
    TGridRect m_bounds { 1, 1, 2, 2 };
    QPoint m_current { 1, 1 };
    QPoint m_corner { 1, 1 };
    bool m_selecting = false;
    int m_kind = kCells;
    bool m_moving = false;
    bool m_pendingMove = false;
    bool m_filling = false;
    QPoint m_pressPos;
    QPoint m_dragCell;
    TGridRect m_dragBlock;
    int m_scrollDirs = 0;
    bool m_alphaBlend = false;
    int m_alphaBlendValue = 180;
    bool m_transparentColor = false;
    TColor m_transparentColorValue = TColors::clNone;
    bool m_focused = false;
    int m_scrollIntoView = 0;
};
