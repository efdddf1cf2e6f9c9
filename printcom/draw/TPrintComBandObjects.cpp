// The band objects of a page: vertical column strips, titles, table heads and
// foots, column heads and foots, page numbers, shapes and bill objects.
#include "printcom/draw/PageDrawState.h"
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace
{

void moved(TPixelRect& r, int dy)
{
    r.Top += dy;
    r.Bottom += dy;
}

Qt::PenStyle shapePen(int style)
{
    // The index is the template's pen style. A value outside 0..6 falls back to a solid line
    // instead of reading past the table.
    static const Qt::PenStyle styles[]
        = { Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine };
    return style >= 0 && style <= 6 ? styles[style] : Qt::SolidLine;
}

Qt::BrushStyle shapeBrush(int style)
{
    static const Qt::BrushStyle styles[] = { Qt::SolidPattern, Qt::NoBrush, Qt::HorPattern, Qt::VerPattern,
        Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern };
    return style >= 0 && style <= 7 ? styles[style] : Qt::SolidPattern;
}

} // namespace

TPixelRect TPrintCom::snakedColumn(const TPixelRect& rect, const TPixelRect& band, int k) const
{
    const int n = std::max(1, Settings.ColumnsPerPage);
    // Squeezes an x of the full band into strip k of n equal strips: the strip's start plus the
    // offset within the band divided by n. In a band starting at 0 and 600 wide, with n = 3 and k
    // = 1, x = 150 becomes 200 + 50 = 250.
    auto edge = [&](int x) { return band.Left + RoundEven(double(band.width()) * k / n + double(x - band.Left) / n); };
    return { edge(rect.Left), rect.Top, edge(rect.Right), rect.Bottom };
}

void TPrintCom::applyFrame(TBorderRec& border, bool left, bool right, bool top, bool bottom) const
{
    if (!ExportFrame)
        return;
    // The order must match the side indexes of TBorderRec, because the loop uses the same index
    // for both. A side that is not asked for keeps the cell's own width, colour and style.
    const bool sides[4] = { left, right, top, bottom };
    for (int side = 0; side < 4; ++side) {
        if (!sides[side])
            continue;
        border.Width[side] = FrameBorder.Width[side];
        border.Color[side] = FrameBorder.Color[side];
        border.Style[side] = FrameBorder.Style[side];
    }
}

void TPrintCom::applySnakeRule(TBorderRec& border, int k) const
{
    const int n = Settings.ColumnsPerPage;
    if (n <= 1)
        return;
    // Only a column that already has a vertical line wider than 0.2 gets the rule; a borderless
    // head stays borderless. The widths are read after applyFrame has run, so a frame side counts
    // as well.
    const bool vertical = border.Width[TBorderRec::Left] > 0.2 || border.Width[TBorderRec::Right] > 0.2;
    if (!vertical)
        return;
    // Draws the rule between neighbouring copies and leaves the outer sides as they are. With n =
    // 3, copy 0 gets a right side, copy 1 both sides and copy 2 a left side, so the outer left and
    // right keep what applyFrame set.
    if (k < n - 1) {
        border.Width[TBorderRec::Right] = 0.5;
        if (k > 0)
            border.Width[TBorderRec::Left] = 0.5;
    } else {
        border.Width[TBorderRec::Left] = 0.5;
    }
}

void TPrintCom::drawVerticalColumns(TPageDrawState& s) const
{
    for (const auto& strip : m_lists.VerticalColumns) {
        for (const auto& item : strip->HeadItems)
            drawHead(s, *item, 0);
    }
    // The group ends after the last strip, so the head items of all strips belong to one group.
    endGroup(s);
}

void TPrintCom::drawTitles(TPageDrawState& s) const
{
    for (const auto& title : m_lists.Titles) {
        // The page's text is drawn, never stored: the title stays as the template has it.
        const QString text = PageValueText(s, title->Content, title->Field, title->Param, TShowInfoRec());
        TShowInfoRec show;
        emitCell(s, title->Rect, text, title->Font, title->Align, show, TBorderRec());
    }
    endGroup(s);
}

void TPrintCom::drawHead(TPageDrawState& s, const THeadRec& head, int dy) const
{
    bool figure = false;
    // PageValueText reports through figure whether the value is a formatted figure; the flag goes
    // to emitCell unchanged, although the head's own prefix and suffix are added to the text
    // below.
    const QString value = PageValueText(s, head.DefaultValue, head.Field, head.Param, head.ShowInfo, &figure);
    const QString text = head.Prefix + value + head.Suffix;
    const TShowInfoRec& show = head.ShowInfo;
    // The bare value is tested first, then the number is parsed again from the whole text, with
    // the head's affixes joined to those of ShowInfo. A head prefix "Sum " and a show prefix "¥"
    // around 1,234.50 give the value 1234.5 with the prefix "Sum ¥", so a workbook can still write
    // the cell as printed.
    const TCellNumber number = PageValueNumber(value, head.Field, head.Param, show).Valid
        ? PrintedNumber(text, head.Prefix + show.Prefix, show.Suffix + head.Suffix, show.ThousandSep)
        : TCellNumber();
    // The head is const and shared by the pages, so the font handed to the display hook is a copy;
    // a change there affects this cell alone.
    TFontRec font = head.Font;
    raiseContentDisplay(font, text, head.Field, head.Param, head.ShowInfo, s);
    TPixelRect rect = s.Place.rectOf(head);
    moved(rect, dy);
    emitCell(s, rect, text, font, head.Align, head.ShowInfo, TBorderRec(), number, figure);
}

void TPrintCom::drawHeads(TPageDrawState& s, const std::vector<std::unique_ptr<THeadRec>>& heads, int dy) const
{
    for (const auto& head : heads)
        drawHead(s, *head, dy);
    endGroup(s);
}

void TPrintCom::drawColumn(TPageDrawState& s, const TColumnRec& column, const TPixelRect& band, int dy, bool foot) const
{
    // ExcelOutput matters in the export modes only; on a canvas or in the layout the column is
    // still drawn.
    if (s.exporting() && !column.ExcelOutput)
        return;
    // A divided column is drawn once per snaking column, each copy squeezed into its own strip by
    // snakedColumn. Otherwise n is 1 and the column keeps its placed rectangle.
    const int n = column.Divided && Settings.ColumnsPerPage > 1 ? Settings.ColumnsPerPage : 1;
    for (int k = 0; k < n; ++k) {
        const TPixelRect own = s.Place.rectOf(column);
        TPixelRect rect = n > 1 ? snakedColumn(own, band, k) : own;
        moved(rect, dy);
        TBorderRec border = column.Border;
        if (s.exporting()) {
            // Layers count from 1. A cell with TopLayer 2 and LayerSpan 2 covers layers 2 and 3,
            // so it reaches the bottom of a foot with LayerCount 3.
            const bool lastLayer
                = column.Pos.TopLayer + column.Pos.LayerSpan - 1 >= s.Place.Bands.ColumnFoot.LayerCount;
            // Only the outermost copies touch the frame: the left side needs k = 0 and the right
            // side k = n - 1. The top side belongs to the first layer of the heads and the bottom
            // side to the last layer of the foots.
            applyFrame(border, column.Pos.LeftPercent == 0 && k == 0, column.Pos.RightPercent == 100 && k == n - 1,
                !foot && column.Pos.TopLayer == 1, foot && lastLayer);
            // Must follow applyFrame, since it looks at the widths set there and then overwrites
            // the inner sides.
            if (!foot && n > 1)
                applySnakeRule(border, k);
        }
        emitCell(s, rect, column.Content, column.Font, column.Align, TShowInfoRec(), border);
    }
}

void TPrintCom::drawColumns(
    TPageDrawState& s, const std::vector<std::unique_ptr<TColumnRec>>& columns, const TBand& band, int dy) const
{
    // The foot is recognised by its address, not its contents. Callers must pass the band inside
    // s.Place.Bands itself; a copy would be framed as a column head.
    const bool foot = &band == &s.Place.Bands.ColumnFoot;
    for (const auto& column : columns)
        drawColumn(s, *column, band.Rect, dy, foot);
    endGroup(s);
}

void TPrintCom::drawPageNumbers(TPageDrawState& s) const
{
    for (const auto& number : m_lists.PageNos) {
        if (!number->Visible)
            continue;
        const TTemplateBands& bands = s.Place.Bands;
        TPixelRect rect = s.Place.rectOf(*number);
        // The two flags are independent, and a number with both set moves by the sum of all three
        // shifts.
        if (number->MovesWithTotals)
            moved(rect, bands.GrandTotalShift + bands.BillTotalShift);
        if (number->MovesWithFlow)
            moved(rect, bands.Flow.FlowShift);
        QString text;
        // Type 0 prints the page total and type 1 the current page, both offset by StartPage: with
        // StartPage 0, PageCount 5 and AskedPage 2 they show 5 and 2. Any other type leaves the
        // text empty but still emits the cell.
        if (number->PageNoType == 0)
            text = QStringLiteral("%1 %2 %3")
                       .arg(number->Prefix)
                       .arg(number->StartPage + m_plan.PageCount)
                       .arg(number->Suffix);
        else if (number->PageNoType == 1)
            text = QStringLiteral("%1 %2 %3")
                       .arg(number->Prefix)
                       .arg(number->StartPage + s.AskedPage)
                       .arg(number->Suffix);
        emitCell(s, rect, text, number->Font, number->Align, TShowInfoRec(), TBorderRec());
    }
    endGroup(s);
}

void TPrintCom::drawRedCross(QPainter& painter, const TPixelRect& rect) const
{
    // The rectangle is scaled here, so callers pass page pixels that are not yet scaled. The
    // painter is saved and restored to keep the thick red pen from reaching later drawing.
    const TPixelRect r = ScaleRect(rect, Scaling());
    painter.save();
    painter.setPen(QPen(Qt::red, 3));
    painter.drawLine(r.Left, r.Top, r.Right, r.Bottom);
    painter.drawLine(r.Right, r.Top, r.Left, r.Bottom);
    painter.restore();
}

void TPrintCom::drawShapes(TPageDrawState& s) const
{
    // Shapes go straight to the painter and not through emitCell, so the modes that collect or
    // export cells get none. The check also comes before s.Painter is dereferenced.
    if (s.Mode != TDrawMode::Canvas)
        return;
    QPainter& painter = *s.Painter;
    for (const auto& shape : m_lists.Shapes) {
        const TPixelRect r = ScaleRect(s.Place.rectOf(*shape), Scaling());
        if (shape->ShapeType == 0) {
            // The picture gets the shape and not r, because drawShapePicture fits it in unscaled
            // pixels and scales afterwards.
            drawShapePicture(s, *shape);
            continue;
        }
        painter.save();
        QPen pen(ReportColor(shape->PenColor));
        // A thin line at a small scale may round to width 0, as 1 at scale 0.3 does. Qt draws such
        // a pen one pixel wide, so the line stays visible.
        pen.setWidth(std::max(0, RoundEven(shape->PenWidth * Scaling())));
        pen.setStyle(shapePen(shape->PenStyle));
        painter.setPen(pen);
        painter.setBrush(QBrush(ReportColor(shape->BrushColor), shapeBrush(shape->BrushStyle)));
        // Type 1 is the diagonal from top left to bottom right, and type 2 a closed four-cornered
        // polygon that the brush fills. Other types draw nothing.
        if (shape->ShapeType == 1)
            painter.drawLine(r.Left, r.Top, r.Right, r.Bottom);
        else if (shape->ShapeType == 2)
            painter.drawPolygon(QPolygon({ QPoint(r.Left, r.Top), QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom),
                QPoint(r.Left, r.Bottom) }));
        painter.restore();
    }
}

void TPrintCom::drawShapePicture(TPageDrawState& s, const TPicRec& shape) const
{
    QPainter& painter = *s.Painter;
    const TPixelRect cell = s.Place.rectOf(shape);
    QImage image;
    // A missing file and one that cannot be decoded are handled alike: a warning through warnOnce
    // and a red cross over the cell, after which the rest of the page is still drawn.
    if (!QFileInfo::exists(shape.Shape)) {
        warnOnce(s, QStringLiteral("找不到图片文件“%1”。").arg(shape.Shape), QStringLiteral("文件有误"));
        drawRedCross(painter, cell);
        return;
    }
    if (!image.load(shape.Shape)) {
        warnOnce(s, QStringLiteral("请检测文件是否正确!"), QStringLiteral("文件有误"));
        drawRedCross(painter, cell);
        return;
    }
    // The smaller ratio wins, so the whole picture fits without distortion. A 400 x 400 image in a
    // 200 x 100 cell gives min(0.5, 0.25) = 0.25 and is drawn at 100 x 100. The lower bound of 1
    // avoids a division by zero.
    const double scale = std::min(
        double(cell.width()) / std::max(1, image.width()), double(cell.height()) / std::max(1, image.height()));
    const TPixelRect fitted
        = PlaceInRect(4, cell, { 0, 0, RoundEven(image.width() * scale), RoundEven(image.height() * scale) });
    const TPixelRect r = ScaleRect(fitted, Scaling());
    painter.drawImage(QRect(r.Left, r.Top, r.width(), r.height()), image);
}

void TPrintCom::drawBillObjects(TPageDrawState& s) const
{
    const TTemplateBands& bands = s.Place.Bands;
    const int footTop = bands.ColumnFoot.Rect.Top;
    for (const auto& object : m_lists.BillObjects) {
        // An object tied to a column follows that column's placed rectangle; a free one uses its
        // own.
        TPixelRect rect = object->Column ? s.Place.rectOf(*object->Column) : object->Rect;
        // The bottom edge decides, so an object that straddles the top of the column foot moves as
        // a whole. With footTop at 500, a bottom of 480 stays put while one of 520 moves by all
        // three shifts.
        if (rect.Bottom >= footTop)
            moved(rect, bands.Flow.FlowShift + bands.GrandTotalShift + bands.BillTotalShift);
        const TFieldRec* field = object->Field;
        if (field && field->DataType == ValueType::Blob) {
            // A blob without values emits nothing, not even an empty bordered cell. In both cases
            // the text path below is skipped.
            if (field->ValueCount > 0)
                emitPicture(s, rect, PageValueText(s, {}, field, nullptr, TShowInfoRec()), object->Align,
                    object->Border, false);
            continue;
        }
        bool figure = false;
        const QString text = PageValueText(s, {}, field, nullptr, object->ShowInfo, &figure);
        TFontRec font = object->Font;
        raiseContentDisplay(font, text, field, nullptr, object->ShowInfo, s);
        TBorderRec border = object->Border;
        // The bottom side is passed as false: objects here take the left, right and top of the
        // frame but leave the bottom to their own border.
        if (s.exporting())
            applyFrame(border, object->Pos.LeftPercent == 0, object->Pos.RightPercent == 100, object->Pos.TopLayer == 1,
                false);
        emitCell(s, rect, text, font, object->Align, object->ShowInfo, border,
            PageValueNumber(text, field, nullptr, object->ShowInfo), figure);
    }
    endGroup(s);
}
