#pragma once

// Paints a grid model into an off-screen image of the update rectangle:
// the background, then the data area, the fixed rows, the fixed columns and
// the corner. Each area is drawn in this order: cell colours (merged areas
// once), the selection tint, grid lines (none inside a merged area), merged
// heads, cells, the blended selection, the selection frame with its fill
// handle. Only the cells that the update rectangle touches are asked to
// paint.
//
// The painter reads the model and its selection; the only thing it changes
// is that cells are made when first painted.

#include "controls/grid/model/TColor.h"

#include <QColor>
#include <QPalette>
#include <QRect>

class QImage;
class QPainter;
class QRegion;
class TKxGridGeometry;
class TKxGridModel;

class TKxGridPainter
{
public:
    // System colours come from the palette; focused decides how the
    // selection frame is drawn (inverted with the focus, grey without).
    TKxGridPainter(TKxGridModel& grid, const QPalette& palette, bool focused);

    // Paints the client rectangle clip into image, whose pixel (0, 0) is
    // clip's top-left; image must be at least clip's size, 32-bit RGB.
    void Paint(QImage& image, const QRect& clip);

private:
    enum class Area { Corner, FixedRows, FixedCols, Data };

    QColor color(TColor tcolor) const;
    void paintBackground(QPainter& painter, const TKxGridGeometry& geometry, const QRect& clip);
    void paintArea(QPainter& painter, QImage& image, const TKxGridGeometry& geometry, Area area, const QRect& areaRect,
        const QRect& clip);
    void paintSelectionFill(QPainter& painter, QImage& image, const TKxGridGeometry& geometry, const QRect& areaRect);
    void blendSelection(QImage& image, const TKxGridGeometry& geometry, const QRect& areaRect, const QRect& clip);
    void paintSelectionFrame(QPainter& painter, const TKxGridGeometry& geometry, const QRect& areaRect);
    // The outline of a block being dragged by its frame or fill handle.
    void paintDragOutline(QPainter& painter, const TKxGridGeometry& geometry, const QRect& areaRect);
    QRegion selectionFillRegion(const TKxGridGeometry& geometry, const QRect& areaRect) const;

    TKxGridModel& m_grid;
    QPalette m_palette;
    bool m_focused;
    QPoint m_origin; // the client point at image pixel (0, 0)
};
