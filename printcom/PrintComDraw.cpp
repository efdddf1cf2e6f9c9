/*
 * Draws the texts and borders of report cells with a QPainter. The text routines share one path:
 * scale the cell and padding to whole pixels, set a font through useFont, measure with the
 * painter's current font, then place the text by its em box and turn that into a baseline. Metrics
 * are read back from the painter, so useFont has to run before each measurement and again after
 * each change of height. The text routines leave their font, pen and background changes on the
 * painter, apart from what DrawVerticalText changes after its save; DrawCellBorders restores
 * everything.
 */
#include "printcom/PrintComDraw.h"

#include "printcom/PrintComUtils.h"
#include "printcom/ReportFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Each edge is rounded on its own, not the width, so cells that share an edge still share it after
// scaling. Two cells with edges 0, 11 and 22 at scale 1.3 get 0, 14 and 29, so equal cells may
// differ by a pixel.
TPixelRect ScaleRect(const TPixelRect& rect, double scale)
{
    return { RoundEven(rect.Left * scale), RoundEven(rect.Top * scale), RoundEven(rect.Right * scale),
        RoundEven(rect.Bottom * scale) };
}

namespace
{

TCellPadding scalePadding(const TCellPadding& p, double scale)
{
    return { RoundEven(p.Left * scale), RoundEven(p.Right * scale), RoundEven(p.Top * scale),
        RoundEven(p.Bottom * scale) };
}

// Appends the lines of one part: characters (a surrogate pair as one) are
// added while the line's summed advance stays below the width.
void wrapPart(QStringView part, double maxWidth, const QFontMetricsF& metrics, QStringList& lines)
{
    // The loop below would also end in one empty line here; an empty part has to keep its place in
    // the line count.
    if (part.isEmpty()) {
        lines << QString();
        return;
    }
    qsizetype lineStart = 0;
    double lineWidth = 0;
    for (qsizetype i = 0; i < part.size();) {
        // A high surrogate at the very end has no partner and counts as one unit, which keeps
        // mid() and the index inside the part.
        const qsizetype length = part.at(i).isHighSurrogate() && i + 1 < part.size() ? 2 : 1;
        const double advance = length == 1 ? metrics.horizontalAdvance(part.at(i))
                                           : metrics.horizontalAdvance(part.mid(i, 2).toString());
        // The first test gives each line at least one character, so the loop advances even when
        // maxWidth is zero or negative. With a width of 100 and advances of 25, the fourth
        // character would reach 100 and starts a new line.
        if (i > lineStart && lineWidth + advance >= maxWidth) {
            lines << part.mid(lineStart, i - lineStart).toString();
            lineStart = i;
            lineWidth = 0;
        }
        lineWidth += advance;
        i += length;
    }
    lines << part.mid(lineStart).toString();
}

} // namespace

QStringList WrapLines(
    const TPixelRect& cell, const TCellPadding& padding, bool split, const QFontMetricsF& metrics, const QString& text)
{
    // Can go negative in a narrow cell; wrapPart then puts one character on each line.
    const double maxWidth = cell.width() - padding.Left - padding.Right - 2;
    QStringList lines;
    if (!split) {
        wrapPart(text, maxWidth, metrics, lines);
        return lines;
    }
    // Empty parts are kept: "a||b" gives three lines, the middle one empty.
    for (const QStringView part : QStringView(text).split(QLatin1Char('|')))
        wrapPart(part, maxWidth, metrics, lines);
    return lines;
}

int LineCapacity(int fontHeight, const TPixelRect& cell, const TCellPadding& padding)
{
    // A height of 50 with padding 2 and 2 and a font of 12 gives 46 / 14 = 3 lines. Padding larger
    // than the cell still gives 1.
    return std::max(1, (cell.height() - padding.Top - padding.Bottom) / (fontHeight + 2));
}

namespace
{

bool isCentredColumn(int alignment)
{
    return alignment == 1 || alignment == 4 || alignment == 7;
}

// The baseline of a line in a box of the font's pixel height h: the face's
// ascent share of its ascent plus descent, so that its em box fills the line
// box. CJK faces report an ascent larger than the em; a baseline at that
// ascent would sit the text low in its cell.
double baselineInBox(const QFontMetricsF& metrics, double h)
{
    const double extent = metrics.ascent() + metrics.descent();
    // An ascent of 24 and a descent of 6 in a box of 20 put the baseline at 20 * 24 / 30 = 16. The
    // test avoids dividing by zero for a face that reports no extent.
    return extent > 0 ? h * metrics.ascent() / extent : metrics.ascent();
}

void useFont(QPainter& painter, const TFontRec& font, int height)
{
    painter.setFont(ReportFont(font, height));
    painter.setPen(ReportColor(font.Color));
}

} // namespace

TDrawnText DrawTextInRect(QPainter& painter, const QString& text, const TPixelRect& cell, const TFontRec& font,
    const TCellPadding& padding, double scale, bool split, bool spread, int alignment)
{
    TDrawnText drawn;
    const TPixelRect r = ScaleRect(cell, scale);
    if (r.width() <= 0 || r.height() <= 0)
        return drawn;
    // Must precede the column and row arithmetic below, which takes alignment % 3 as the column
    // and alignment / 3 as the row.
    if (alignment < 0 || alignment > 8)
        alignment = 4;
    const TCellPadding pad = scalePadding(padding, scale);
    int h = std::max(1, RoundEven(font.Size * scale));
    useFont(painter, font, h);
    int maxLines = LineCapacity(h, r, pad);
    QStringList lines = WrapLines(r, pad, split, QFontMetricsF(painter.font()), text);
    // A smaller font changes both how many lines fit and where the text breaks, so both are worked
    // out again at each step. A font that starts at 4 or less is not shrunk.
    while (lines.size() > maxLines && h - 1 >= 4) {
        --h;
        useFont(painter, font, h);
        maxLines = LineCapacity(h, r, pad);
        lines = WrapLines(r, pad, split, QFontMetricsF(painter.font()), text);
    }
    // Lines that still do not fit at the smallest height are dropped, from the drawing and from
    // the returned list.
    const int count = std::min<int>(maxLines, int(lines.size()));
    lines = lines.mid(0, count);
    const int cellHeight = r.height();
    // One and a half font heights, with the half cut to whole pixels: 13 gives 19.
    double pitch = h + std::trunc(h / 2.0);
    if (spread && count > 0) {
        // Spreading is skipped for a few lines in a wide cell, where they would end up far apart:
        // more than two lines to spare, a width above 500 unscaled pixels and a column that is not
        // centred.
        const bool roomy = maxLines - count > 2 && r.width() > 500 * scale && !isCentredColumn(alignment);
        if (!roomy)
            pitch = double(cellHeight) / count;
    }
    // LineCapacity reckons only h + 2 per line, less than the normal pitch, so lines that passed
    // it can still overrun. Three lines of 12 need 54 at pitch 18; in a cell of 48 the pitch
    // becomes 16.
    if (count > 0 && count * pitch > cellHeight)
        pitch = double(cellHeight) / count;

    const QFontMetricsF metrics(painter.font());
    painter.setBackgroundMode(Qt::TransparentMode);
    for (int i = 0; i < count; ++i) {
        const QString& line = lines.at(i);
        const double width = metrics.horizontalAdvance(line);
        double x = r.Left + pad.Left;
        if (alignment % 3 == 1)
            x = r.Left + std::trunc((r.width() - width) / 2);
        else if (alignment % 3 == 2)
            x = r.Right - width - pad.Right;
        // Here y is the top of the line's em box. The middle and bottom rows place the box inside
        // the line's own band of pitch height: one spread line of 12 in a cell of 40 has a band of
        // 40 and starts 14 down.
        int y = r.Top + RoundEven(i * pitch + pad.Top);
        if (alignment / 3 == 1)
            y = r.Top + RoundEven(i * pitch + (pitch - h) / 2);
        else if (alignment / 3 == 2)
            y = r.Top + RoundEven(i * pitch + pitch - pad.Bottom - h);
        painter.drawText(QPointF(x, y + baselineInBox(metrics, h)), line);
    }
    // The height is in scaled pixels. A cell without area returned earlier with zeros and no
    // lines.
    drawn.FontHeight = h;
    drawn.MaxLines = maxLines;
    drawn.Lines = lines;
    return drawn;
}

void DrawVerticalText(QPainter& painter, const QString& text, const TPixelRect& cell, const TFontRec& font,
    const TCellPadding& padding, double scale, int alignment)
{
    const TPixelRect r = ScaleRect(cell, scale);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const TCellPadding pad = scalePadding(padding, scale);
    const int h = std::max(1, RoundEven(font.Size * scale));
    useFont(painter, font, h);
    const QFontMetricsF metrics(painter.font());
    const double length = metrics.horizontalAdvance(text);
    // x is the right edge of the text column, because after the quarter turn the line box extends
    // from x to the left by h. With edges 0 and 40 and a height of 12, x is 26 and the text covers
    // 14 to 26.
    double x = r.Right - RoundEven((r.width() - h) / 2.0); // the middle column (3, 5, and 1, 4, 7, 9)
    if (alignment == 0 || alignment == 2)
        x = r.Right - pad.Right;
    else if (alignment == 6 || alignment == 8)
        x = r.Left + h + pad.Left;
    double y = r.Top + (r.height() - length) / 2; // centred (1, 4, 7, 9)
    if (alignment == 0 || alignment == 3 || alignment == 6)
        y = r.Top + pad.Top;
    else if (alignment == 2 || alignment == 5 || alignment == 8)
        y = r.Bottom - length - pad.Bottom;
    // Keeps the shift and rotation below from reaching later drawing.
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    // The shift comes first so that the rotation turns about (x, y); in the other order the offset
    // would be applied along the turned axes.
    painter.translate(x, y);
    painter.rotate(90); // the glyphs' tops face right, the text reads downward
    painter.drawText(QPointF(0, baselineInBox(metrics, h)), text);
    painter.restore();
}

void DrawLineText(QPainter& painter, const QString& text, const TPixelRect& cell, const TFontRec& font,
    const TCellPadding& padding, double scale)
{
    const TPixelRect r = ScaleRect(cell, scale);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const TCellPadding pad = scalePadding(padding, scale);
    int h = std::max(1, RoundEven(font.Size * scale));
    useFont(painter, font, h);
    // Stops at 4 even if the text is still too wide; being set from the right edge, it then runs
    // out past the left one.
    while (h > 4 && pad.Left + QFontMetricsF(painter.font()).horizontalAdvance(text) + pad.Right >= r.width()) {
        --h;
        useFont(painter, font, h);
    }
    const QFontMetricsF metrics(painter.font());
    const double x = r.Right - metrics.horizontalAdvance(text) - pad.Right;
    const double y = r.Bottom - pad.Bottom - h;
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(QPointF(x, y + baselineInBox(metrics, h)), text);
}

namespace
{

Qt::PenStyle penStyle(int style)
{
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    // NoPen draws nothing, so a side with this style stays invisible whatever its width.
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

} // namespace

void DrawCellBorders(QPainter& painter, const TPixelRect& cell, const TBorderRec& border, double scale)
{
    const TPixelRect r = ScaleRect(cell, scale);
    // The order left, right, top, bottom must match the index order of the border's Width, Color
    // and Style arrays.
    const QLine sides[4] = { QLine(r.Left, r.Top, r.Left, r.Bottom), QLine(r.Right, r.Top, r.Right, r.Bottom),
        QLine(r.Left, r.Top, r.Right, r.Top), QLine(r.Left, r.Bottom, r.Right, r.Bottom) };
    painter.save();
    for (int side = 0; side < 4; ++side) {
        // Compared before scaling, so whether a side is drawn does not depend on the zoom.
        if (border.Width[side] <= 0.2)
            continue;
        QPen pen(ReportColor(border.Color[side]));
        // At least one pixel, since a thin side such as 0.3 would round to 0, which Qt treats as a
        // cosmetic pen.
        pen.setWidth(std::max(1, RoundEven(border.Width[side] * scale)));
        pen.setStyle(penStyle(border.Style[side]));
        painter.setPen(pen);
        painter.drawLine(sides[side]);
    }
    painter.restore();
}
