#pragma once

// The header cell of the fixed rows and columns: a shaded background, an
// orange highlight beside the selected rows and columns, and the row and
// column numbers where the caption is empty.

#include "controls/grid/model/TkxCell.h"

class TKxProFixedCell : public TkxCell
{
public:
    using TkxCell::TkxCell;

    static const TkxCellClass& Class();
    const TkxCellClass& ClassType() const override { return Class(); }

    // The white-cross cursor.
    int GetCursor() const override;
    void PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord) override;

    // The text shown: the display text, or the row or column number.
    QString HeaderText() const;
    // Beside the selected rows (last fixed column) or above the selected
    // columns (last fixed row).
    bool IsSelectedHeader() const;
};

// Shades a rectangle from top to bottom in 256 bands, from (r1, g1, b1) to
// (r2, g2, b2).
void GradientFill(QPainter& canvas, const QRect& rect, int r1, int r2, int g1, int g2, int b1, int b2);
