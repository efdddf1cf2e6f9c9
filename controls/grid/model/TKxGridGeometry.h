#pragma once

// Where the cells of a grid model lie on its client area, and which cell a
// pixel falls in. The client has four areas: the corner (fixed rows of the
// fixed columns), the fixed rows above the data, the fixed columns beside
// it, and the data area, which scrolls from (LeftCol, TopRow).
//
// A plain value over the model and its client size: make one where it is
// needed; every look-up is logarithmic in the number of rows.

#include "controls/grid/model/TGridTypes.h"

#include <QPoint>
#include <QRect>

class TKxGridModel;

class TKxGridGeometry
{
public:
    explicit TKxGridGeometry(const TKxGridModel& grid);

    // The sum of the widths of the fixed columns, the heights of the fixed
    // rows.
    int FixedWidth() const { return m_fixedWidth; }
    int FixedHeight() const { return m_fixedHeight; }
    // The client x of a column's left edge (negative for data columns
    // scrolled out to the left); GetRowTop likewise.
    int GetColLeft(int col) const;
    int GetRowTop(int row) const;
    // From the fixed width and height to the end of the last column and row,
    // cut to the client.
    QRect GetDataAreaRect() const;
    // The pixels of a block, measured from the origin of the area its
    // top-left cell lies in.
    QRect CellRectToClient(const TGridRect& block) const;
    // The last column (row) shown; a partly shown one counts unless
    // excluded.
    QPoint GetLastVisibleCoord(bool excludePartialCol, bool excludePartialRow) const;
    // The cell a client pixel falls in (also beyond the counts).
    QPoint PixelToCell(int x, int y) const;
    // The same, moved to the head of a merged area.
    QPoint MouseToCellCoord(int x, int y) const;

    // A scroll bar as the grid keeps it: Min..Max is the whole range (the
    // vertical one counts visible data rows only), Page what the client
    // shows fully, Position where the scroll position is in that range.
    struct ScrollInfo {
        int Min = 0;
        int Max = 0;
        int Page = 0;
        int Position = 0;
    };
    ScrollInfo VerticalScrollInfo() const;
    ScrollInfo HorizontalScrollInfo() const;
    // The data row at a vertical scroll position: walks from the first data
    // row counting visible rows only.
    int RowAtScrollPosition(int position) const;

    // The TopRow that shows row fully at the bottom edge when it lies below
    // the client: the smallest row at or after the current TopRow (and not
    // past row) from which it fits.
    int TopRowToShow(int row) const;

private:
    const TKxGridModel& m_grid;
    int m_fixedWidth;
    int m_fixedHeight;
    int m_clientWidth;
    int m_clientHeight;
};
