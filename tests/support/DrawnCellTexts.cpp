/*
 * Paints one grid cell onto a recording device to learn its texts, or measures the width its text
 * may take. Both start from contentRect, so a drawn width can be compared with the width
 * available.
 */
#include "tests/support/DrawnCellTexts.h"

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/paint/DrawGridCellText.h"

#include <QPainter>

namespace
{

// The rectangle the grid paints a cell's content in: inside its grid lines.
QRect contentRect(TKXGrid& grid, int col, int row)
{
    const QRect block = TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row));
    return PixelRect(block.x() + 1, block.y() + 1, RightOf(block), BottomOf(block));
}

} // namespace

QList<TDrawnCellText> DrawnCellTexts(TKXGrid& grid, int col, int row)
{
    const QRect rect = contentRect(grid, col, row);
    TTextRecordingDevice device(RightOf(rect) + 1, BottomOf(rect) + 1);
    {
        // The inner scope ends the painter before the device's record is read.
        QPainter painter(&device);
        painter.setFont(grid.Font());
        const QPoint coord(col, row);
        // When custom drawing returns false the cell's own content is skipped, and only the texts
        // drawn so far are returned.
        if (grid.DoDrawCell(painter, rect, coord, TKxCustomDrawStage::cdPrePaint))
            grid.GetCell(col, row)->PaintContent(painter, rect, coord);
    }
    return device.drawn();
}

int CellTextAreaWidth(TKXGrid& grid, int col, int row)
{
    return GridCellTextWidth(contentRect(grid, col, row), 2);
}
