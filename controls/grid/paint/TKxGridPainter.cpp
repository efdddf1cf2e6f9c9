/*
 * Draws one clip rectangle of the grid into an image, with client coordinates used throughout.
 * Paint stores the clip's top-left in m_origin and shifts the painter by it, then lets
 * paintBackground fill the ground and paintArea draw the four areas over it. paintArea turns
 * pixels into spans of columns and rows and runs its numbered steps on them, changing the
 * painter's clip from step to step. The selection tint and blend can write straight into the
 * image, past the painter's shift and clip, so they need m_origin and must run inside Paint.
 */
#include "controls/grid/paint/TKxGridPainter.h"

#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <vector>

namespace
{

// The columns or rows an area paints, with their pixel edges.
struct Span {
    // Entry i of Starts and Sizes belongs to line First + i.
    int First = 0;
    std::vector<int> Starts; // pixel of each line's left or top edge
    std::vector<int> Sizes;

    int Count() const { return static_cast<int>(Sizes.size()); }
    // The pixel just past line i, which is also the start of line i + 1 and so the place of the
    // grid line between them.
    int End(int i) const { return Starts[static_cast<std::size_t>(i)] + Sizes[static_cast<std::size_t>(i)]; }
};

// The lines (columns or rows) from origin at base that cover the pixels
// from..to - 1, cut at limit (exclusive).
Span spanOf(const TSizes& sizes, int origin, int base, int from, int to, int limit)
{
    Span span;
    int pixel = from;
    span.First = sizes.IndexAt(origin, pixel, base);
    // Hidden lines (size 0) stay in the span so that First + i keeps naming the right line.
    // Starting at pixel 20 with sizes 50, 0 and 30 and to = 90, the starts are 20, 70, 70 and the
    // ends 70, 70, 100; the loop then stops because 100 is past to.
    for (int line = span.First; line < limit && pixel < to; ++line) {
        const int size = sizes.GetSize(line);
        span.Starts.push_back(pixel);
        span.Sizes.push_back(size);
        pixel += size;
    }
    return span;
}

// The inside of a merged area: its pixels less the left and top edge.
QRect insideOf(const QRect& rect)
{
    // The first pixel column and row of a cell carry its grid lines, while the right and bottom
    // lines lie on the neighbours' first pixels.
    return PixelRect(rect.x() + 1, rect.y() + 1, RightOf(rect), BottomOf(rect));
}

} // namespace

// The grid is held by reference and must outlive the painter; the palette is copied.
TKxGridPainter::TKxGridPainter(TKxGridModel& grid, const QPalette& palette, bool focused)
    : m_grid(grid)
    , m_palette(palette)
    , m_focused(focused)
{
}

QColor TKxGridPainter::color(TColor tcolor) const
{
    return TColors::ToQColor(tcolor, m_palette);
}

void TKxGridPainter::Paint(QImage& image, const QRect& clip)
{
    m_origin = clip.topLeft();
    QPainter painter(&image);
    // From here the painter takes client coordinates. Code that writes to the image directly has
    // to subtract m_origin itself.
    painter.translate(-clip.topLeft());
    painter.setFont(m_grid.Font());
    const TKxGridGeometry geometry(m_grid);

    paintBackground(painter, geometry, clip);
    const QRect data = geometry.GetDataAreaRect();
    if (data.intersects(clip)) {
        paintArea(painter, image, geometry, Area::Data, data, clip);
        painter.setClipping(false);
        const QColor shadow = color(TColors::clBtnShadow);
        painter.fillRect(PixelRect(RightOf(data), data.y(), RightOf(data) + 1, BottomOf(data)), shadow);
        painter.fillRect(PixelRect(data.x(), BottomOf(data), RightOf(data) + 1, BottomOf(data) + 1), shadow);
    }
    // The fixed rows share the data area's horizontal extent and the fixed columns its vertical
    // one, so headers stay in line with the cells when the grid scrolls.
    const int fixedWidth = geometry.FixedWidth();
    const int fixedHeight = geometry.FixedHeight();
    paintArea(painter, image, geometry, Area::FixedRows, PixelRect(data.x(), 0, RightOf(data), fixedHeight), clip);
    paintArea(painter, image, geometry, Area::FixedCols, PixelRect(0, data.y(), fixedWidth, BottomOf(data)), clip);
    paintArea(painter, image, geometry, Area::Corner, PixelRect(0, 0, fixedWidth, fixedHeight), clip);
}

void TKxGridPainter::paintBackground(QPainter& painter, const TKxGridGeometry& geometry, const QRect& clip)
{
    const QRect data = geometry.GetDataAreaRect();
    const QColor gridColor = color(m_grid.Color());
    painter.fillRect(data.intersected(clip), gridColor);
    const QRect cells = PixelRect(0, 0, RightOf(data), BottomOf(data));
    // With equal colours the end of the cells would not show, so the ground outside them becomes a
    // darker shade of the grid colour.
    QColor outside = color(m_grid.BgColor());
    if (m_grid.BgColor() == m_grid.Color())
        outside = TColors::Darken(gridColor, 96);
    // The fixed areas count as cells and get no fill here; in the classic style paintArea fills
    // them.
    const QRegion rest = QRegion(clip).subtracted(QRegion(cells));
    for (const QRect& part : rest)
        painter.fillRect(part, outside);
    const QColor shadow = color(TColors::clBtnShadow);
    painter.fillRect(PixelRect(RightOf(cells), 0, RightOf(cells) + 1, BottomOf(cells) + 1), shadow);
    painter.fillRect(PixelRect(0, BottomOf(cells), RightOf(cells) + 1, BottomOf(cells) + 1), shadow);
}

void TKxGridPainter::paintArea(QPainter& painter, QImage& image, const TKxGridGeometry& geometry, Area area,
    const QRect& areaRect, const QRect& clip)
{
    const QRect paintRect = areaRect.intersected(clip);
    if (paintRect.isEmpty())
        return;
    const bool data = area == Area::Data;
    const bool fixedCols = area == Area::Corner || area == Area::FixedCols;
    const bool fixedRows = area == Area::Corner || area == Area::FixedRows;

    // 1. The columns and rows the rectangle touches.
    const Span cols
        = spanOf(m_grid.ColWidths(), fixedCols ? 0 : m_grid.LeftCol(), fixedCols ? 0 : geometry.FixedWidth(),
            paintRect.x(), RightOf(paintRect), fixedCols ? m_grid.FixedColCount() : m_grid.ColCount());
    const Span rows
        = spanOf(m_grid.RowHeights(), fixedRows ? 0 : m_grid.TopRow(), fixedRows ? 0 : geometry.FixedHeight(),
            paintRect.y(), BottomOf(paintRect), fixedRows ? m_grid.FixedRowCount() : m_grid.RowCount());
    // The calls to Starts.front() below need at least one column and one row.
    if (cols.Count() == 0 || rows.Count() == 0)
        return;
    // Right and bottom are one past the last line, as in the pixel rectangles.
    const TGridRect range { cols.First, rows.First, cols.First + cols.Count(), rows.First + rows.Count() };
    const QRect extended = PixelRect(cols.Starts.front(), rows.Starts.front(), RightOf(paintRect), BottomOf(paintRect));

    // 2. The merged areas in that range.
    const std::vector<TGridRect> merged = m_grid.Unions().Intersecting(range);
    // Runs parallel to merged: the same index means the same block. The rectangles are whole
    // blocks and may reach beyond paintRect, so the drawing below relies on the clip.
    std::vector<QRect> mergedPixels;
    mergedPixels.reserve(merged.size());
    for (const TGridRect& block : merged)
        mergedPixels.push_back(geometry.CellRectToClient(block));

    painter.setClipRect(paintRect);
    // 3. Classic fixed areas take the button face.
    if (!data && m_grid.CellStyle() == TKxCellStyle::gcsClassic)
        painter.fillRect(paintRect, color(TColors::clBtnFace));

    // 4. Cell colours: merged areas once, then the cells of another colour
    // than the grid's.
    if (data) {
        // Cells of this colour need no fill, since paintBackground has already laid it over the
        // data area.
        const TColor gridColor = m_grid.Color();
        // A block whose head has its own colour is cut out once filled, so the cells it covers
        // cannot paint their colours over it.
        QRegion outsideMerged(paintRect);
        for (std::size_t i = 0; i < merged.size(); ++i) {
            const TColor head = m_grid.GetCellColor(merged[i].Left, merged[i].Top);
            if (head != gridColor) {
                painter.fillRect(mergedPixels[i], color(head));
                outsideMerged -= mergedPixels[i];
            }
        }
        // The clip is already paintRect, so it is replaced only when a block was really cut out.
        if (outsideMerged.rectCount() != 1 || outsideMerged.boundingRect() != paintRect)
            painter.setClipRegion(outsideMerged);
        for (int r = 0; r < rows.Count(); ++r) {
            if (rows.Sizes[static_cast<std::size_t>(r)] == 0)
                continue;
            for (int c = 0; c < cols.Count(); ++c) {
                if (cols.Sizes[static_cast<std::size_t>(c)] == 0)
                    continue;
                const TColor cellColor = m_grid.GetCellColor(cols.First + c, rows.First + r);
                if (cellColor != gridColor) {
                    painter.fillRect(PixelRect(cols.Starts[static_cast<std::size_t>(c)],
                                         rows.Starts[static_cast<std::size_t>(r)], cols.End(c), rows.End(r)),
                        color(cellColor));
                }
            }
        }
        // The merged blocks come back into the clip here, as the tint has to reach them too.
        painter.setClipRect(paintRect);
        // 5. The selection tints the backgrounds before lines and text.
        if (!m_grid.Selection().IsBlended())
            paintSelectionFill(painter, image, geometry, paintRect);
    }

    // 6. No grid line crosses a merged area; its outline stays.
    if (!merged.empty()) {
        // Only the insides are cut out, so the left and top edge of a block still take their
        // lines.
        QRegion lines(paintRect);
        for (const QRect& rect : mergedPixels)
            lines -= insideOf(rect);
        painter.setClipRegion(lines);
    }

    // 7. Grid lines: horizontal, then vertical. Hidden rows and columns draw
    // theirs on the same pixel again.
    const QColor lineColor = color(data ? TColors::clSilver : TColors::clBtnShadow);
    const int left = extended.x();
    const int right = RightOf(paintRect);
    const int top = extended.y();
    const int bottom = BottomOf(paintRect);
    auto horizontal = [&](int y) {
        if (y <= bottom)
            painter.fillRect(PixelRect(left, y, right, y + 1), lineColor);
    };
    auto vertical = [&](int x) {
        if (x <= right)
            painter.fillRect(PixelRect(x, top, x + 1, bottom), lineColor);
    };
    // A first row at pixel 0 gets no line above it, as that is the outer edge of the grid; the
    // first column is treated alike.
    if (rows.Starts.front() != 0)
        horizontal(rows.Starts.front());
    for (int r = 0; r < rows.Count(); ++r)
        horizontal(rows.End(r));
    if (cols.Starts.front() != 0)
        vertical(cols.Starts.front());
    for (int c = 0; c < cols.Count(); ++c)
        vertical(cols.End(c));

    // 8. Contents: merged heads first, each drawn once, then every visible
    // cell outside them.
    painter.setClipRect(paintRect);
    painter.setPen(color(TColors::clWindowText));
    // Shrinks by each merged head once it is drawn, so later heads and cells are clipped away from
    // it.
    QRegion free(paintRect);
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const QRect inside = insideOf(mergedPixels[i]);
        // The head is the block's top-left cell, even when that cell itself is scrolled out of
        // view; it paints into the inside of the whole block.
        const QPoint coord(merged[i].Left, merged[i].Top);
        // A false result at cdPrePaint leaves out the cell's own content, but cdPostPaint is still
        // sent.
        if (m_grid.DoDrawCell(painter, inside, coord, TKxCustomDrawStage::cdPrePaint)) {
            if (TkxCell* head = m_grid.GetCell(coord.x(), coord.y()))
                head->PaintContent(painter, inside, coord);
        }
        m_grid.DoDrawCell(painter, inside, coord, TKxCustomDrawStage::cdPostPaint);
        free -= inside;
        painter.setClipRegion(free);
    }
    for (int r = 0; r < rows.Count(); ++r) {
        if (rows.Sizes[static_cast<std::size_t>(r)] == 0)
            continue;
        const int row = rows.First + r;
        for (int c = 0; c < cols.Count(); ++c) {
            if (cols.Sizes[static_cast<std::size_t>(c)] == 0)
                continue;
            const int col = cols.First + c;
            // The head has already painted for the cells its block covers.
            if (std::any_of(
                    merged.begin(), merged.end(), [col, row](const TGridRect& b) { return b.Contains(col, row); }))
                continue;
            // One pixel is left for the grid line at the left and top: a column from 70 with size
            // 30 gives the pixels 71 to 99.
            const QRect rect = PixelRect(cols.Starts[static_cast<std::size_t>(c)] + 1,
                rows.Starts[static_cast<std::size_t>(r)] + 1, cols.End(c), rows.End(r));
            const QPoint coord(col, row);
            if (m_grid.DoDrawCell(painter, rect, coord, TKxCustomDrawStage::cdPrePaint)) {
                if (TkxCell* cell = m_grid.GetCell(col, row))
                    cell->PaintContent(painter, rect, coord);
            }
            m_grid.DoDrawCell(painter, rect, coord, TKxCustomDrawStage::cdPostPaint);
        }
    }

    // 9. The blended selection goes over the text; the frame over all.
    if (data) {
        // Drops the clip that kept drawing out of the merged heads; the frame has to cross them.
        painter.setClipRect(paintRect);
        // This writes to the image itself and so must come after the text it tints and before the
        // frame, which would otherwise be blended as well.
        if (m_grid.Selection().IsBlended())
            blendSelection(image, geometry, paintRect, clip);
        paintSelectionFrame(painter, geometry, paintRect);
        paintDragOutline(painter, geometry, paintRect);
    }
    painter.setClipping(false);
}

QRegion TKxGridPainter::selectionFillRegion(const TKxGridGeometry& geometry, const QRect& areaRect) const
{
    const TSelection& selection = m_grid.Selection();
    const TGridRect& block = selection.GetBounds();
    if (block.IsEmpty())
        return {};
    const QRect pixels = geometry.CellRectToClient(block);
    // Keeps one pixel clear of the frame. For a block from 20 to 120 (exclusive) the fill covers
    // 23 to 117, while the frame takes 19 to 21 and 119 to 121. A block too small for these insets
    // gives an empty region.
    const QRect fill = PixelRect(pixels.x() + 3, pixels.y() + 3, RightOf(pixels) - 2, BottomOf(pixels) - 2);
    const QPoint current = selection.GetCurrent();
    // The current cell, with the area it is merged into, stays untinted so that it stands out in
    // the selection.
    const QRect currentPixels = geometry.CellRectToClient(m_grid.GetUnionRect(current.x(), current.y()));
    return QRegion(fill.intersected(areaRect)).subtracted(QRegion(currentPixels));
}

void TKxGridPainter::paintSelectionFill(
    QPainter& painter, QImage& image, const TKxGridGeometry& geometry, const QRect& areaRect)
{
    const QRegion region = selectionFillRegion(geometry, areaRect);
    if (region.isEmpty())
        return;
    const QColor tint = TColors::Lighten(color(m_grid.SelectColor()), 65);
    // The direct way below needs one 32-bit pixel per client point. Other images get the same
    // bitwise AND through the painter, whose mode is put back afterwards.
    if (image.devicePixelRatio() != 1.0 || image.format() != QImage::Format_RGB32) {
        const QPainter::CompositionMode mode = painter.compositionMode();
        painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        for (const QRect& part : region)
            painter.fillRect(part, tint);
        painter.setCompositionMode(mode);
        return;
    }
    // Only the bits set in both the pixel and the tint stay: written straight
    // into the pixels, which a selection of a whole screen makes worth it.
    const QRgb mask = tint.rgb();
    // Direct writes have no clip to hold them, so the parts are cut to the image's own area in
    // client coordinates.
    const QRect bounds = QRect(m_origin, image.size());
    for (const QRect& part : region) {
        const QRect rect = part.intersected(bounds);
        for (int y = rect.y(); y < BottomOf(rect); ++y) {
            // Shifted back by the origin so that line[x] can be indexed with the client x.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y - m_origin.y())) - m_origin.x();
            for (int x = rect.x(); x < RightOf(rect); ++x)
                line[x] &= mask;
        }
    }
}

void TKxGridPainter::blendSelection(
    QImage& image, const TKxGridGeometry& geometry, const QRect& areaRect, const QRect& clip)
{
    const TSelection& selection = m_grid.Selection();
    const QColor target = selection.TransparentColor() ? color(selection.TransparentColorValue())
                                                       : TColors::Lighten(color(m_grid.SelectColor()), 65);
    const int alpha = selection.AlphaBlendValue();
    // Cutting to clip keeps scanLine and the pixel index inside the image.
    const QRegion region = selectionFillRegion(geometry, areaRect).intersected(QRegion(clip));
    // Alpha is the share of the old pixel: 255 leaves it as it was, 0 gives the target. With old
    // 0, target 200 and alpha 64 the result is 200 - 50 = 150. Blending twice would tint further,
    // so a pixel may be visited once per paint; the rectangles of a QRegion do not overlap.
    auto blend = [alpha](int old, int to) { return to + (old - to) * alpha / 255; };
    for (const QRect& part : region) {
        for (int y = part.y(); y < BottomOf(part); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y - m_origin.y()));
            for (int x = part.x(); x < RightOf(part); ++x) {
                QRgb& pixel = line[x - m_origin.x()];
                pixel = qRgb(blend(qRed(pixel), target.red()), blend(qGreen(pixel), target.green()),
                    blend(qBlue(pixel), target.blue()));
            }
        }
    }
}

void TKxGridPainter::paintSelectionFrame(QPainter& painter, const TKxGridGeometry& geometry, const QRect& areaRect)
{
    const TGridRect& block = m_grid.Selection().GetBounds();
    if (block.IsEmpty())
        return;
    const QRect pixels = geometry.CellRectToClient(block);
    // A 3-pixel band from 1 pixel outside to 2 inside the outline (whose
    // right and bottom are taken one pixel further), and a 5 x 5 fill handle
    // on the bottom-right corner, cut free from the band by a 1-pixel gap.
    const int l = pixels.x();
    const int t = pixels.y();
    const int r = RightOf(pixels);
    const int b = BottomOf(pixels);
    QRegion band
        = QRegion(PixelRect(l - 1, t - 1, r + 2, b + 2)).subtracted(QRegion(PixelRect(l + 2, t + 2, r - 1, b - 1)));
    const QRect handle = PixelRect(r - 2, b - 2, r + 3, b + 3);
    // The order matters: the handle grown by one pixel is cut out first to make the gap, then the
    // handle itself is put back.
    band = band.subtracted(QRegion(handle.adjusted(-1, -1, 1, 1))).united(QRegion(handle));
    // Keeps the frame of a partly scrolled selection off the fixed rows and columns.
    band = band.intersected(QRegion(areaRect));
    if (band.isEmpty())
        return;
    const QPainter::CompositionMode mode = painter.compositionMode();
    // Inverting a pixel twice would restore it, so the band is built as one region, whose
    // rectangles do not overlap, rather than filled side by side.
    if (m_focused)
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // The inverting mode ignores the source colour, so black has no effect there; the grey is
    // really painted.
    const QColor frame = m_focused ? QColor(Qt::black) : color(TColors::clMedGray);
    for (const QRect& part : band)
        painter.fillRect(part, frame);
    painter.setCompositionMode(mode);
}

void TKxGridPainter::paintDragOutline(QPainter& painter, const TKxGridGeometry& geometry, const QRect& areaRect)
{
    // Empty when no block is being dragged.
    const std::optional<TGridRect> block = m_grid.Selection().DragOutline();
    if (!block || block->IsEmpty())
        return;
    // A 3-pixel band where the dragged block would land, every other pixel
    // inverted.
    const QRect pixels = geometry.CellRectToClient(*block);
    // Unlike the selection frame, right and bottom are not moved a pixel further: for a block from
    // 20 to 120 the band takes 19 to 21 and 118 to 120.
    const QRegion band = QRegion(pixels.adjusted(-1, -1, 1, 1))
                             .subtracted(QRegion(pixels.adjusted(2, 2, -2, -2)))
                             .intersected(QRegion(areaRect));
    const QPainter::CompositionMode mode = painter.compositionMode();
    // XOR with white flips all the colour bits of a pixel, so the outline shows on light and dark
    // cells alike.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setBrushOrigin(0, 0);
    for (const QRect& part : band)
        painter.fillRect(part, QBrush(Qt::white, Qt::Dense4Pattern));
    painter.setCompositionMode(mode);
}
