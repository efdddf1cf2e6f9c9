/*
 * Paints a grid's header cells and works out their captions. PaintContent drives the work: it asks
 * IsSelectedHeader whether to highlight, fills the background with GradientFill or a flat colour,
 * draws what HeaderText returns, and last inverts the header for certain selections. The fixed
 * counts, the selection and the numbering are read from the grid model at each call, so nothing is
 * cached here; a cell without a grid paints nothing.
 */
#include "controls/grid/cells/TKxProFixedCell.h"

#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "controls/grid/paint/TKxGridCursors.h"

#include <QPainter>
#include <cmath>

namespace
{

// a * b / c rounded to the nearest integer.
int mulDiv(int a, int b, int c)
{
    // The product is formed in double, so it cannot overflow int; c must not be 0.
    return static_cast<int>(std::lround(double(a) * b / c));
}

} // namespace

void GradientFill(QPainter& canvas, const QRect& rect, int r1, int r2, int g1, int g2, int b1, int b2)
{
    const int height = rect.height();
    for (int band = 0; band < 256; ++band) {
        // Both edges come from the same formula, so a band ends exactly where the next begins. At
        // height 20, bands 0 to 5 round to empty strips and are skipped, while band 6 paints the
        // first pixel row (6 * 20 / 256 rounds to 0, 7 * 20 / 256 to 1).
        const int top = rect.y() + mulDiv(band, height, 256);
        const int bottom = rect.y() + mulDiv(band + 1, height, 256);
        if (bottom <= top)
            continue;
        // Dividing by 255, not 256, lets band 255 reach the second colour exactly: from 253 to 217
        // it gives 253 - 36 = 217.
        const QColor color(
            r1 + mulDiv(band, r2 - r1, 255), g1 + mulDiv(band, g2 - g1, 255), b1 + mulDiv(band, b2 - b1, 255));
        canvas.fillRect(PixelRect(rect.x(), top, RightOf(rect), bottom), color);
    }
}

const TkxCellClass& TKxProFixedCell::Class()
{
    static const TkxCellClass cellClass("TKxProFixedCell", &TkxCell::Class(), &TkxCellClass::Make<TKxProFixedCell>);
    return cellClass;
}

int TKxProFixedCell::GetCursor() const
{
    return kWhiteCrossCursor;
}

bool TKxProFixedCell::IsSelectedHeader() const
{
    const TKxGridModel* grid = GetGrid();
    if (!grid)
        return false;
    const TGridRect span = GetCellRect();
    const TGridRect& selected = grid->Selection().GetBounds();
    // Bottom and Right are exclusive, so this is an overlap test of two ranges. A merged header
    // over rows 3 and 4 (Top 3, Bottom 5) matches a selection with Top 4, but not one with Bottom
    // 3.
    if (GetCol() == grid->FixedColCount() - 1 && span.Top < selected.Bottom && selected.Top < span.Bottom)
        return true;
    return GetRow() == grid->FixedRowCount() - 1 && span.Left < selected.Right && selected.Left < span.Right;
}

QString TKxProFixedCell::HeaderText() const
{
    const QString text = GetDisplayText();
    const TKxGridModel* grid = GetGrid();
    if (!text.isEmpty() || !grid)
        return text;
    const int col = GetCol();
    const int row = GetRow();
    // With 1 fixed column and a first number of 1, column 3 shows 3 - 1 + 1 = 3.
    if (row == grid->FixedRowCount() - 1 && col >= grid->FixedColCount()
        && grid->HasOption(TGridOption::goFixedRowShowNo))
        return QString::number(col - grid->FixedColCount() + grid->FixedRowFirstNo());
    if (col == grid->RowNumberCol())
        return grid->RowNumberText(row);
    return text;
}

void TKxProFixedCell::PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord)
{
    TKxGridModel* grid = GetGrid();
    if (!grid)
        return;
    // The outer headers cover the grid's border line.
    QRect r = rect;
    if (coord.y() == 0)
        r.setTop(r.top() - 1);
    if (coord.x() == 0)
        r.setLeft(r.left() - 1);
    const bool classic = grid->CellStyle() == TKxCellStyle::gcsClassic;
    const bool selected = IsSelectedHeader();
    if (!selected) {
        // An unselected classic header gets no fill here; whatever was painted before stays
        // visible.
        if (!classic)
            GradientFill(canvas, r, 253, 217, 251, 225, 250, 238);
    } else {
        if (classic)
            canvas.fillRect(r, TColors::Lighten(QColor(240, 150, 0), 55));
        else
            GradientFill(canvas, r, 241, 244, 241, 167, 237, 39);
        const QColor edge(10, 36, 106);
        canvas.fillRect(PixelRect(RightOf(r) - 1, r.y(), RightOf(r), BottomOf(r)), edge);
        canvas.fillRect(PixelRect(r.x(), BottomOf(r) - 1, RightOf(r), BottomOf(r)), edge);
    }

    const QString text = HeaderText();
    if (!text.isEmpty()) {
        const QFont saved = canvas.font();
        if (!ParentFont())
            canvas.setFont(Font());
        // The grid's own text drawing goes first; the standard drawing follows only when that
        // returns true. Both get rect, not the widened r, so the outer headers' text does not
        // shift.
        if (grid->DoDrawCellText(canvas, rect, coord, text))
            DrawGridCellText(canvas, rect, 2, true, GetAlignment(), text, 2);
        if (!ParentFont())
            canvas.setFont(saved);
    }

    if (!selected)
        return;
    const TSelection& selection = grid->Selection();
    const TGridRect& block = selection.GetBounds();
    // True when the block reaches from the first scrolling cell, or before it, through the last
    // column and row; Right and Bottom are exclusive, hence the comparison with the counts.
    const bool everything = block.Left <= grid->FixedColCount() && block.Top <= grid->FixedRowCount()
        && block.Right >= grid->ColCount() && block.Bottom >= grid->RowCount();
    const QPainter::CompositionMode mode = canvas.compositionMode();
    // This mode inverts the pixels already there and ignores the brush colour, so it must come
    // after the background and the text. The old mode is put back below because the canvas belongs
    // to the caller.
    canvas.setCompositionMode(QPainter::RasterOp_NotDestination);
    // The row header leaves out its last pixel column and the column header its last pixel row,
    // which keeps that dark edge uninverted.
    if (coord.x() == grid->FixedColCount() - 1 && (selection.SelectionKind() == 1 || everything))
        canvas.fillRect(PixelRect(r.x(), r.y(), RightOf(r) - 1, BottomOf(r) + 1), Qt::black);
    else if (coord.y() == grid->FixedRowCount() - 1 && (selection.SelectionKind() == 2 || everything))
        canvas.fillRect(PixelRect(r.x(), r.y(), RightOf(r) + 1, BottomOf(r) - 1), Qt::black);
    canvas.setCompositionMode(mode);
}
