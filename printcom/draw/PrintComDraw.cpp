/*
 * Wraps, shrinks and draws the texts and borders of report cells on a QPainter. The draw functions
 * scale the cell to device pixels first; the text ones then settle a font height and place lines
 * by an alignment number. Wrapping sums single characters' advances, which a TTextFaces keeps
 * between calls. DrawTextInRect shrinks until the number of wrapped lines fits, DrawFigureInRect
 * until one line fits the width, and both end in placeLines. Font and pen set by the text
 * functions stay on the painter afterwards, while DrawCellBorders puts the pen back.
 */
#include "printcom/draw/PrintComDraw.h"

#include "printcom/draw/LineBreaks.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/template/PrintComUtils.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

TPixelRect ScaleRect(const TPixelRect& rect, double scale)
{
    // Edges are rounded, not widths, so cells that share an edge still share it when scaled: 0..4
    // and 4..8 at 0.4 become 0..2 and 2..3, unequal in width but without gap or overlap.
    return { RoundEven(rect.Left * scale), RoundEven(rect.Top * scale), RoundEven(rect.Right * scale),
        RoundEven(rect.Bottom * scale) };
}

namespace
{

TCellPadding scalePadding(const TCellPadding& p, double scale)
{
    // The values go in by position: left, right, top, bottom, not in the edge order of TPixelRect.
    return { RoundEven(p.Left * scale), RoundEven(p.Right * scale), RoundEven(p.Top * scale),
        RoundEven(p.Bottom * scale) };
}

// The UTF-16 units the character at i takes. A high surrogate at the very end counts 1, so i plus
// the length never passes the end of the text.
qsizetype unitLength(QStringView text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
}

// Sums the advances over [from, to); from must be the start of a character, not the second half of
// a pair.
template <typename AdvanceOf> double widthOf(QStringView text, qsizetype from, qsizetype to, AdvanceOf& advanceOf)
{
    double width = 0;
    for (qsizetype i = from; i < to; i += unitLength(text, i))
        width += advanceOf(text, i, unitLength(text, i));
    return width;
}

// A last line of one CJK character takes the end of the line before it,
// from that line's last break on, when the two still fit.
template <typename AdvanceOf>
void keepLastCharacterCompany(QStringView part, double maxWidth, AdvanceOf& advanceOf, std::vector<qsizetype>& starts)
{
    // A single line has no line before it to take characters from.
    if (starts.size() < 2)
        return;
    const qsizetype last = starts.back();
    const qsizetype previous = starts[starts.size() - 2];
    const qsizetype length = unitLength(part, last);
    // The last line holds more than one character and is left alone.
    if (last + length != part.size())
        return;
    const char32_t ch
        = length == 2 ? QChar::surrogateToUcs4(part.at(last), part.at(last + 1)) : char32_t(part.at(last).unicode());
    if (!IsCjkCharacter(ch))
        return;
    // Stops above the previous line's start, so that line keeps at least one character. With
    // characters 10 wide and a limit of 40, four ideographs wrap as 3 + 1; the break at 2 gives a
    // tail of 20, and the lines become 2 + 2.
    for (qsizetype at = last - 1; at > previous; --at) {
        // LineBreakAllowed must not be asked about a place inside a surrogate pair.
        if (part.at(at).isLowSurrogate() || !LineBreakAllowed(part, at))
            continue;
        if (widthOf(part, at, part.size(), advanceOf) < maxWidth)
            starts.back() = at;
        // The nearest break decides, whether it fitted or not: an earlier one would only make the
        // last line longer.
        return;
    }
}

// Appends the lines of one part. A line grows while its summed advance
// stays below the width; a character that would reach it ends the line at
// the last place a line may break (LineBreakAllowed), or, in a run wider
// than the cell, before that character. A space never starts a line: it
// stays at the end of the line it follows. Every line takes at least one
// character (a surrogate pair as one).
template <typename AdvanceOf>
void wrapPart(QStringView part, double maxWidth, AdvanceOf&& advanceOf, QStringList& lines)
{
    // The empty part between two "|" still takes up a line.
    if (part.isEmpty()) {
        lines << QString();
        return;
    }
    // The index where each line begins; a line runs to the next start, so the lines together hold
    // the whole part, trailing spaces included.
    std::vector<qsizetype> starts { 0 };
    double lineWidth = 0;
    qsizetype lastBreak = -1;
    double widthBeforeBreak = 0;
    for (qsizetype i = 0; i < part.size();) {
        const qsizetype length = unitLength(part, i);
        const double advance = advanceOf(part, i, length);
        // Noted before the width test, so that a break right before this character can already
        // serve it. The width up to the break is kept to find the width of the tail later without
        // measuring again.
        if (i > starts.back() && LineBreakAllowed(part, i)) {
            lastBreak = i;
            widthBeforeBreak = lineWidth;
        }
        // Runs at most twice for a character: once to move the tail after the last break to a new
        // line, and once more, if a wide character still does not fit behind that tail, to cut
        // right before it. With characters 10 wide and a limit of 55, "ab cdefgh" breaks at 3 when
        // "e" comes, then inside the run before "h": "ab ", "cdefg", "h".
        while (i > starts.back() && lineWidth + advance >= maxWidth && !part.at(i).isSpace()) {
            if (lastBreak > starts.back()) {
                starts.push_back(lastBreak);
                // What remains is the width of the characters from the break up to i, which now
                // open the new line.
                lineWidth -= widthBeforeBreak;
            } else {
                starts.push_back(i);
                lineWidth = 0;
            }
            // The break is used up; the new line has to find its own.
            lastBreak = -1;
        }
        lineWidth += advance;
        i += length;
    }
    keepLastCharacterCompany(part, maxWidth, advanceOf, starts);
    for (size_t k = 0; k < starts.size(); ++k) {
        const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : part.size();
        lines << part.mid(starts[k], end - starts[k]).toString();
    }
}

template <typename AdvanceOf>
QStringList wrapLines(
    const TPixelRect& cell, const TCellPadding& padding, bool split, AdvanceOf&& advanceOf, const QString& text)
{
    // A cell 60 wide with padding 2 and 2 gives 54, and a line must stay below that. A limit of
    // zero or less is no error: each character but a space then starts a line of its own.
    const double maxWidth = cell.width() - padding.Left - padding.Right - 2;
    QStringList lines;
    if (!split || !text.contains(QLatin1Char('|'))) {
        wrapPart(text, maxWidth, advanceOf, lines);
        return lines;
    }
    // The "|" itself is dropped here, and empty parts are kept: "a||b" gives three lines, the
    // middle one empty. Without split it is drawn like other characters.
    for (const QStringView part : QStringView(text).split(QLatin1Char('|')))
        wrapPart(part, maxWidth, advanceOf, lines);
    return lines;
}

double measuredAdvance(const QFontMetricsF& metrics, QStringView text, qsizetype i, qsizetype length)
{
    // A QChar holds one UTF-16 unit, so a surrogate pair has to be measured as a string.
    return length == 1 ? metrics.horizontalAdvance(text.at(i)) : metrics.horizontalAdvance(text.mid(i, 2).toString());
}

} // namespace

namespace
{

// Works by side effect: the font stays set on the painter, and reading it back gives the font as
// resolved for the device.
QFont painterFont(QPainter* painter, const QFont& font)
{
    if (!painter)
        return font;
    painter->setFont(font);
    return painter->font();
}

} // namespace

// The members are initialised in the order of their declaration, and each needs the one before:
// the resolved font, then its metrics, then ascent and descent. Reordering them in the struct
// would read unset values.
TTextFaces::Face::Face(const QFont& font, QPainter* painter)
    : Font(font)
    , PainterFont(painterFont(painter, font))
    , Metrics(PainterFont)
    , Ascent(Metrics.ascent())
    , Descent(Metrics.descent())
{
}

double TTextFaces::Face::Advance(QStringView text, qsizetype i, qsizetype length)
{
    // The key is the whole code point, so a surrogate pair has one entry and cannot clash with a
    // single unit.
    const char32_t key
        = length == 1 ? char32_t(text.at(i).unicode()) : QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    const auto found = m_advances.constFind(key);
    if (found != m_advances.constEnd())
        return found.value();
    const double advance = measuredAdvance(Metrics, text, i, length);
    m_advances.insert(key, advance);
    return advance;
}

// Finds or makes a face. Colour is not compared, as it goes into the pen, nor is the record's
// Size, as pixelHeight stands in its place.
TTextFaces::Face& TTextFaces::Get(const TFontRec& font, int pixelHeight)
{
    for (Entry& entry : m_entries) {
        if (entry.Height == pixelHeight && entry.Weight == font.Weight && entry.Italic == font.Italic
            && entry.Underline == font.Underline && entry.StrikeOut == font.StrikeOut && entry.Name == font.Name)
            return *entry.Value;
    }
    // The face lives behind a unique_ptr, so references handed out earlier stay valid when the
    // vector grows. Making one changes the painter's font, which is why useFace checks it before
    // drawing.
    m_entries.push_back({ font.Name, font.Weight, font.Italic, font.Underline, font.StrikeOut, pixelHeight,
        std::make_unique<Face>(ReportFont(font, pixelHeight), m_painter) });
    return *m_entries.back().Value;
}

QStringList WrapLines(
    const TPixelRect& cell, const TCellPadding& padding, bool split, const QFontMetricsF& metrics, const QString& text)
{
    return wrapLines(
        cell, padding, split,
        [&](QStringView part, qsizetype i, qsizetype length) { return measuredAdvance(metrics, part, i, length); },
        text);
}

QStringList WrapLines(
    const TPixelRect& cell, const TCellPadding& padding, bool split, TTextFaces::Face& face, const QString& text)
{
    return wrapLines(
        cell, padding, split,
        [&](QStringView part, qsizetype i, qsizetype length) { return face.Advance(part, i, length); }, text);
}

double LineAdvance(const QFontMetricsF& metrics, QStringView text)
{
    // Needs a name: widthOf takes the callable by non-const reference, which a temporary cannot
    // bind to.
    auto advanceOf
        = [&](QStringView part, qsizetype i, qsizetype length) { return measuredAdvance(metrics, part, i, length); };
    return widthOf(text, 0, text.size(), advanceOf);
}

double LineAdvance(TTextFaces::Face& face, QStringView text)
{
    auto advanceOf = [&](QStringView part, qsizetype i, qsizetype length) { return face.Advance(part, i, length); };
    return widthOf(text, 0, text.size(), advanceOf);
}

int FigureFontHeight(
    int height, const TPixelRect& cell, const TCellPadding& padding, const std::function<double(int)>& widthAt)
{
    // WrapLines ends a line where its width would reach this.
    const double maxWidth = cell.width() - padding.Left - padding.Right - 2;
    int h = std::max(1, height);
    // For a limit of 54 and a text five times as wide as the font is high, 12 gives 60 and 11
    // gives 55, both too wide; 10 gives 50 and is taken. At 1 the search ends even if the text is
    // still too wide.
    while (h > 1 && widthAt(h) >= maxWidth)
        --h;
    return h;
}

int LineCapacity(int fontHeight, const TPixelRect& cell, const TCellPadding& padding)
{
    // A height of 40 with padding 2 and 2 holds 36 / 12 = 3 lines of height 10. Padding larger
    // than the cell still yields 1.
    return std::max(1, (cell.height() - padding.Top - padding.Bottom) / (fontHeight + 2));
}

namespace
{

// An alignment is row * 3 + column, with columns left, centre, right and rows top, middle, bottom;
// 5 is the middle row at the right.
bool isCentredColumn(int alignment)
{
    return alignment == 1 || alignment == 4 || alignment == 7;
}

// The baseline of a line in a box of the font's pixel height h: the face's
// ascent share of its ascent plus descent, so that its em box fills the line
// box. CJK faces report an ascent larger than the em; a baseline at that
// ascent would sit the text low in its cell.
double baselineInBox(double ascent, double descent, double h)
{
    // Ascent 12 and descent 4 in a box of 12 put the baseline at 9. A font reporting no extent
    // falls back to its ascent instead of dividing by zero.
    const double extent = ascent + descent;
    return extent > 0 ? h * ascent / extent : ascent;
}

double baselineInBox(const QFontMetricsF& metrics, double h)
{
    return baselineInBox(metrics.ascent(), metrics.descent(), h);
}

void useFont(QPainter& painter, const TFontRec& font, int height)
{
    painter.setFont(ReportFont(font, height));
    painter.setPen(ReportColor(font.Color));
}

// Sets the face's font unless the painter has it already: setting a font
// resolves it anew for the device.
void useFace(QPainter& painter, const TTextFaces::Face& face)
{
    // Compared with the resolved font, since that is what the painter reports; the font as asked
    // could differ from it each time and be set again for nothing.
    if (!(painter.font() == face.PainterFont))
        painter.setFont(face.Font);
}

// Draws the lines of a cell at font height h, at most maxLines of them,
// placed by the alignment; spread shares the cell's height among them.
TDrawnText placeLines(QPainter& painter, TTextFaces::Face& face, const TFontRec& font, QStringList lines,
    const TPixelRect& r, const TCellPadding& pad, double scale, int h, int maxLines, bool spread, int alignment)
{
    TDrawnText drawn;
    useFace(painter, face);
    painter.setPen(ReportColor(font.Color));
    // Lines beyond maxLines are dropped, both from the drawing and from the returned Lines.
    const int count = std::min<int>(maxLines, int(lines.size()));
    if (count < lines.size())
        lines = lines.mid(0, count);
    const int cellHeight = r.height();
    // One and a half font heights, the half cut to whole pixels: 16 for a height of 11.
    double pitch = h + std::trunc(h / 2.0);
    if (spread && count > 0) {
        // Spread is passed over when few lines stand in a large cell: more than two line places
        // free, wider than 500 unscaled pixels, and not centred. There the lines keep their normal
        // pitch.
        const bool roomy = maxLines - count > 2 && r.width() > 500 * scale && !isCentredColumn(alignment);
        if (!roomy)
            pitch = double(cellHeight) / count;
    }
    // LineCapacity counts h + 2 per line but the normal pitch is larger, so lines that fit by
    // count can overrun the cell. Three lines of height 10 need 45; in a cell of 40 they close up
    // to 13.33 each.
    if (count > 0 && count * pitch > cellHeight)
        pitch = double(cellHeight) / count;

    const QFontMetricsF& metrics = face.Metrics;
    const double baseline = baselineInBox(face.Ascent, face.Descent, h);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (int i = 0; i < count; ++i) {
        const QString& line = lines.at(i);
        double x = r.Left + pad.Left;
        if (alignment % 3 == 1)
            x = r.Left + std::trunc((r.width() - metrics.horizontalAdvance(line)) / 2);
        else if (alignment % 3 == 2)
            x = r.Right - metrics.horizontalAdvance(line) - pad.Right;
        // The row places a line inside its own slot of one pitch, not inside the cell. Two spread
        // lines of height 10 in a cell of 40 have slots of 20, and the middle row puts their tops
        // at 5 and 25.
        int y = r.Top + RoundEven(i * pitch + pad.Top);
        if (alignment / 3 == 1)
            y = r.Top + RoundEven(i * pitch + (pitch - h) / 2);
        else if (alignment / 3 == 2)
            y = r.Top + RoundEven(i * pitch + pitch - pad.Bottom - h);
        // drawText takes the baseline, while y is the top of the line's box.
        painter.drawText(QPointF(x, y + baseline), line);
    }
    drawn.FontHeight = h;
    drawn.MaxLines = maxLines;
    drawn.Lines = lines;
    return drawn;
}

} // namespace

TDrawnText DrawTextInRect(QPainter& painter, const QString& text, const TPixelRect& cell, const TFontRec& font,
    const TCellPadding& padding, double scale, bool split, bool spread, int alignment)
{
    // These faces last for this one call; a caller drawing many cells saves the measuring by
    // passing its own to the other overload.
    TTextFaces faces(&painter);
    return DrawTextInRect(painter, faces, text, cell, font, padding, scale, split, spread, alignment);
}

TDrawnText DrawTextInRect(QPainter& painter, TTextFaces& faces, const QString& text, const TPixelRect& cell,
    const TFontRec& font, const TCellPadding& padding, double scale, bool split, bool spread, int alignment)
{
    const TPixelRect r = ScaleRect(cell, scale);
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    if (alignment < 0 || alignment > 8)
        alignment = 4;
    const TCellPadding pad = scalePadding(padding, scale);
    int h = std::max(1, RoundEven(font.Size * scale));
    TTextFaces::Face* face = &faces.Get(font, h);
    int maxLines = LineCapacity(h, r, pad);
    QStringList lines = WrapLines(r, pad, split, *face, text);
    // A smaller font gains twice: narrower characters may need fewer lines, and the cell holds
    // more of them. Three lines in an unpadded cell of 40 shrink from 18 (room for 2) to 11 (40 /
    // 13 = 3) if they stay three. A font that starts at 4 or below is not shrunk, and placeLines
    // cuts what is still too much.
    while (lines.size() > maxLines && h - 1 >= 4) {
        --h;
        face = &faces.Get(font, h);
        maxLines = LineCapacity(h, r, pad);
        lines = WrapLines(r, pad, split, *face, text);
    }
    return placeLines(painter, *face, font, lines, r, pad, scale, h, maxLines, spread, alignment);
}

TDrawnText DrawFigureInRect(QPainter& painter, TTextFaces& faces, const QString& text, const TPixelRect& cell,
    const TFontRec& font, const TCellPadding& padding, double scale, bool spread, int alignment)
{
    const TPixelRect r = ScaleRect(cell, scale);
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    if (alignment < 0 || alignment > 8)
        alignment = 4;
    const TCellPadding pad = scalePadding(padding, scale);
    // Measured through the shared faces, so heights tried for one figure are ready for the next.
    // The floor here is 1, not the 4 of wrapped text.
    const int h = FigureFontHeight(std::max(1, RoundEven(font.Size * scale)), r, pad,
        [&](int height) { return LineAdvance(faces.Get(font, height), text); });
    return placeLines(
        painter, faces.Get(font, h), font, { text }, r, pad, scale, h, LineCapacity(h, r, pad), spread, alignment);
}

void DrawVerticalText(QPainter& painter, const QString& text, const TPixelRect& cell, const TFontRec& font,
    const TCellPadding& padding, double scale, int alignment)
{
    const TPixelRect r = ScaleRect(cell, scale);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const TCellPadding pad = scalePadding(padding, scale);
    const int h = std::max(1, RoundEven(font.Size * scale));
    // Must come before the metrics, which are taken from the painter's font. It also stands
    // outside the save below, so font and pen remain changed.
    useFont(painter, font, h);
    const QFontMetricsF metrics(painter.font());
    const double length = metrics.horizontalAdvance(text);
    // x is the right edge of the turned line, whose thickness is h: in a cell 40 wide a line of 10
    // starts 15 in from the right and reaches to 25.
    double x = r.Right - RoundEven((r.width() - h) / 2.0); // the middle column (3, 5, and 1, 4, 7, 9)
    if (alignment == 0 || alignment == 2)
        x = r.Right - pad.Right;
    else if (alignment == 6 || alignment == 8)
        x = r.Left + h + pad.Left;
    // The text is neither wrapped nor shrunk, so one longer than the cell runs out equally at both
    // ends when centred.
    double y = r.Top + (r.height() - length) / 2; // centred (1, 4, 7, 9)
    if (alignment == 0 || alignment == 3 || alignment == 6)
        y = r.Top + pad.Top;
    else if (alignment == 2 || alignment == 5 || alignment == 8)
        y = r.Bottom - length - pad.Bottom;
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    // Moving first makes (x, y) the point the rotation turns about.
    painter.translate(x, y);
    painter.rotate(90); // the glyphs' tops face right, the text reads downward
    // In the turned system y grows to the left, so the baseline lies that far left of the box's
    // right edge.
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
    // The metrics are read anew on each pass because useFont has just changed the font. At 4 the
    // shrinking ends, and a text still too wide runs out past the left edge, as x is reckoned from
    // the right.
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
    // These numbers are not those of Qt::PenStyle, where 1 is a solid line, so a cast would not
    // do. Numbers not listed, 0 among them, draw solid.
    switch (style) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

} // namespace

namespace
{

// On a raster device drawn at whole-pixel offsets, unscaled, without
// antialiasing, at full opacity, a solid line of one pixel along an axis
// covers exactly the pixels of the rectangle between its ends (both ends
// included): filling that rectangle gives the same pixels without the line
// stroker. Other devices (a PDF) keep their lines.
bool linesAsRects(QPainter& painter)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    // Up to TxTranslate there is neither scaling nor rotation; an offset such as 10.5 fails the
    // whole-pixel test.
    const QTransform& transform = painter.worldTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::trunc(transform.dx())
        && transform.dy() == std::trunc(transform.dy()) && !painter.testRenderHint(QPainter::Antialiasing)
        && painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

void DrawCellBorders(QPainter& painter, const TPixelRect& cell, const TBorderRec& border, double scale)
{
    const TPixelRect r = ScaleRect(cell, scale);
    // The order left, right, top, bottom is the index into the border's Width, Color and Style.
    const QLine sides[4] = { QLine(r.Left, r.Top, r.Left, r.Bottom), QLine(r.Right, r.Top, r.Right, r.Bottom),
        QLine(r.Left, r.Top, r.Right, r.Top), QLine(r.Left, r.Bottom, r.Right, r.Bottom) };
    int fillable = -1; // asked once, for the first side drawn
    std::optional<QPen> saved; // only the pen changes: it is put back, not the painter's whole state
    for (int side = 0; side < 4; ++side) {
        if (border.Width[side] <= 0.2)
            continue;
        const QColor color = ReportColor(border.Color[side]);
        // At least 1, since rounding a thin line at a small scale could give 0, which Qt takes as
        // a cosmetic pen.
        const int width = std::max(1, RoundEven(border.Width[side] * scale));
        const Qt::PenStyle style = penStyle(border.Style[side]);
        if (width == 1 && style == Qt::SolidLine) {
            if (fillable < 0)
                fillable = linesAsRects(painter) ? 1 : 0;
            if (fillable == 1) {
                const QLine& line = sides[side];
                // A QRect made from two points includes both, so a side from (5, 0) to (5, 20)
                // fills 1 by 21 pixels, the end pixel too. The corners are sorted because a
                // rectangle needs its top left first.
                painter.fillRect(QRect(QPoint(std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2())),
                                     QPoint(std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2()))),
                    color);
                continue;
            }
        }
        // Taken at the first side that needs a pen; a border made of filled rectangles alone never
        // touches it.
        if (!saved)
            saved = painter.pen();
        QPen pen(color);
        pen.setWidth(width);
        pen.setStyle(style);
        painter.setPen(pen);
        painter.drawLine(sides[side]);
    }
    if (saved)
        painter.setPen(*saved);
}
