/*
 * Turns one report cell, measured in page pixels, into a cell of a workbook sheet, and sets the
 * row heights of a page on that sheet. FillWorkbookCell finds the grid position from the column
 * and row edges, rewrites the text, and then settles wrapping, font size, number format, borders
 * and alignment through the helpers here. Nothing is kept between calls; the results go into the
 * sheet the caller passes. PlacePageRows also deletes rows, so the number a page keeps is known
 * only from its return value.
 */
#include "printcom/output/WorkbookCells.h"

#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/output/TWorkbook.h"
#include "printcom/template/PrintComUtils.h"

#include <QFontMetricsF>

namespace
{

// Inner margins of a workbook cell for the font fitting.
constexpr TCellPadding kWorkbookPadding { 3, 3, 1, 1 };

int points(double pixels)
{
    return RoundEven(72.0 / kLogicalDpi * pixels);
}

// The positions of a pair of values in the edges, scanning from the start
// and stopping once both are found; a value not found keeps its default.
void edgePair(const QList<int>& edges, int first, int second, int& firstPos, int& secondPos)
{
    bool foundFirst = false, foundSecond = false;
    for (int i = 0; i < edges.size() && !(foundFirst && foundSecond); ++i) {
        if (!foundFirst && edges[i] == first) {
            firstPos = i;
            foundFirst = true;
        }
        if (!foundSecond && edges[i] == second) {
            secondPos = i;
            foundSecond = true;
        }
    }
}

// The workbook's form of a report text; true when it breaks lines.
bool workbookText(QString& text)
{
    bool broke = ReplaceAll(text, QStringLiteral("|"), QStringLiteral("\n"));
    // CR LF pairs are looked for only when no "|" was found, so a text with both keeps its pairs.
    if (!broke)
        broke = ReplaceAll(text, QStringLiteral("\r\n"), QStringLiteral("\n"));
    ReplaceAll(text, QStringLiteral("à"), QStringLiteral("m3"));
    ReplaceAll(text, QStringLiteral("㎡"), QStringLiteral("m2"));
    return broke;
}

QFontMetricsF metricsAt(QPaintDevice* device, const TFontRec& font, int height)
{
    const QFont f = ReportFont(font, height);
    return device ? QFontMetricsF(f, device) : QFontMetricsF(f);
}

// The font size in points at which the text fits the cell: a wrapped text
// on its lines, a figure on one line.
int fittedSize(QPaintDevice* device, const TFontRec& font, const TPixelRect& cell, const QString& text, bool figure)
{
    // The fitting font is bold from weight 600 only, as the canvas draws it.
    const bool narrow = font.Name == QLatin1String("Arial Narrow");
    // The narrow font is fitted at 4/3 of its size, in whole numbers: size 12 starts at 16. The
    // return line takes the steps back to the font's own scale.
    const int start = narrow ? font.Size * 4 / 3 : font.Size;
    // Every line feed starts a line (after workbookText no "|" is left).
    const QString lines = QString(text).replace(QLatin1Char('\n'), QLatin1Char('|'));
    int v = start;
    if (figure) {
        v = FigureFontHeight(start, cell, kWorkbookPadding,
            [&](int height) { return LineAdvance(metricsAt(device, font, height), text); });
    } else {
        // Shrinks one pixel at a time until the cell has room for as many lines as the text wraps
        // into at that size. Both sides must be computed again for each v, since a smaller font
        // changes the capacity and the wrapping. The loop stops at 3 even if the text still does
        // not fit.
        while (v > 3
            && LineCapacity(v, cell, kWorkbookPadding)
                < WrapLines(cell, kWorkbookPadding, true, metricsAt(device, font, v), lines).size())
            --v;
    }
    // For the narrow font, size 12 fitted from 16 down to 13 gives 12 - 3 * 3 / 4.0 = 9.75 pixels,
    // which then become points.
    return narrow ? points(font.Size - (start - v) * 3 / 4.0) : points(v);
}

// Turned text: the alignment code turns with it.
int turnedAlignment(int code)
{
    // Codes 0 to 8 are a 3 by 3 grid, column code % 3 and row code / 3. The new column is 2 - row
    // and the new row is the old column: code 3 (column 0, row 1) becomes 1 (column 1, row 0).
    // Code 9 passes through, as it means centred both ways.
    static const int turned[9] = { 2, 5, 8, 1, 4, 7, 0, 3, 6 };
    return code >= 0 && code <= 8 ? turned[code] : code;
}

void setAlignment(TWorkbookCell& cell, int code)
{
    if (code < 0 || code > 9)
        return;
    // Code 9 needs this branch, since 9 / 3 would give a vertical value of 3. Codes outside 0 to 9
    // leave the cell's alignment as it was.
    if (code == 4 || code == 9) {
        cell.HAlign = 1;
        cell.VAlign = 1;
        return;
    }
    cell.HAlign = code % 3;
    cell.VAlign = code / 3;
}

// A literal of a format code: quoted, a quote inside as an escaped quote.
QString formatLiteral(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Each inner quote closes the literal, adds an escaped quote and opens the literal again: a"b
    // becomes "a"\""b".
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\\\"\"")) + QLatin1Char('"');
}

} // namespace

QString ExcelNumberFormat(const TCellNumber& number)
{
    QString digits = number.Grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (number.Decimals > 0)
        digits += QLatin1Char('.') + QString(number.Decimals, QLatin1Char('0'));
    if (number.Prefix.isEmpty() && number.Suffix.isEmpty())
        return digits;
    const QString prefix = formatLiteral(number.Prefix);
    const QString suffix = formatLiteral(number.Suffix);
    // With grouping, two decimals and the prefix ¥ this gives "¥"#,##0.00;"¥"-#,##0.00, so -1234.5
    // shows as ¥-1,234.50.
    return prefix + digits + suffix + QLatin1Char(';') + prefix + QLatin1Char('-') + digits + suffix;
}

void SetWorkbookBorder(TWorkbookCell& cell, int side, double width)
{
    if (width <= 0.2)
        cell.Borders[side] = TWorkbookCell::NoLine;
    else if (width <= 1)
        cell.Borders[side] = TWorkbookCell::Thin;
    else if (width <= 2)
        cell.Borders[side] = TWorkbookCell::Medium;
    else
        cell.Borders[side] = TWorkbookCell::Thick;
}

void FindEdgeIndexes(const QList<int>& edges, int& leftPos, int& rightPos, int left, int right)
{
    // With edges 0, 50, 120, left 50 and right 120 both results are 2. A left edge that comes
    // after the right one is not reached.
    for (int i = 0; i < edges.size(); ++i) {
        if (edges[i] == left)
            leftPos = i + 1;
        if (edges[i] == right) {
            rightPos = i;
            return;
        }
    }
}

void FillWorkbookCell(QPaintDevice* device, const TPixelRect& rect, TWorkbookSheet& sheet, int rowOffset, int alignCode,
    const TBorderRec& borders, const TShowInfoRec& show, const TFontRec& font, const QString& text,
    const QList<int>& columnEdges, const QList<int>& rowEdges, const TCellNumber& number, bool figure)
{
    // These defaults stand for edges that are not in the lists: such a cell lands in the first
    // column or row of the page.
    int c1 = 0, c2 = 1, r1 = 0, r2 = 1;
    edgePair(columnEdges, rect.Left, rect.Right, c1, c2);
    edgePair(rowEdges, rect.Top, rect.Bottom, r1, r2);
    QString value = text;
    const bool lineBreaks = workbookText(value);
    figure = figure && !lineBreaks;

    TWorkbookCell& cell = sheet.Cell(rowOffset + r1, c1);
    cell.Filled = true;
    // A missing right or bottom edge can leave c2 or r2 below the start, so each span is raised to
    // at least 1.
    if (c2 - c1 > 1 || r2 - r1 > 1) {
        cell.ColSpan = std::max(1, c2 - c1);
        cell.RowSpan = std::max(1, r2 - r1);
    }
    // Wrap and Shrink exclude each other. A text that asks for neither is wrapped.
    cell.Wrap = !figure && (lineBreaks || show.WrapText || !show.Shrink);
    cell.Shrink = !cell.Wrap;
    cell.FontName = font.Name;
    // Text that only shrinks keeps its full font size, because the cell's Shrink flag does the
    // fitting; wrapped text and figures get their size computed here.
    cell.FontSize = cell.Wrap || figure ? fittedSize(device, font, rect, value, figure) : points(font.Size);
    cell.Text = value;
    // Compared with the text as passed in, not with value, which workbookText may have changed.
    cell.IsNumber = number.Valid && number.Text == text;
    cell.Number = cell.IsNumber ? number.Value : 0;
    cell.NumberFormat = cell.IsNumber ? ExcelNumberFormat(number) : QString();
    cell.Bold = font.Weight > 400;
    cell.Italic = font.Italic == 1;
    cell.Underline = font.Underline == 1;
    cell.StrikeOut = font.StrikeOut == 1;
    for (int side = 0; side < 4; ++side)
        SetWorkbookBorder(cell, side, borders.Width[side]);
    int code = alignCode;
    if (font.Angle != 0) {
        cell.Rotation = 166;
        code = turnedAlignment(code);
    }
    setAlignment(cell, code);
}

int PlacePageRows(TWorkbookSheet& sheet, int rowOffset, QList<int> rowEdges, int contentBottom)
{
    for (int i = 0; i + 1 < rowEdges.size(); ++i)
        sheet.Row(rowOffset + i).Height = rowEdges[i + 1] - rowEdges[i];
    if (!rowEdges.isEmpty())
        sheet.Row(rowOffset + int(rowEdges.size()) - 1).Height = 0;
    // Heights are set before this loop, while index i still names both edge and row. Deleting from
    // the end keeps the lower indexes right. With edges 0, 20, 50, 90 and contentBottom 50 only
    // the row of edge 90 goes, and 3 is returned; an edge exactly at contentBottom stays.
    for (int i = int(rowEdges.size()) - 1; i >= 0; --i) {
        if (rowEdges[i] > contentBottom) {
            rowEdges.removeAt(i);
            sheet.DeleteRow(rowOffset + i);
        }
    }
    return int(rowEdges.size());
}
