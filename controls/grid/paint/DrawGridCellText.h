#pragma once

// The text drawing every cell class shares.

#include <QString>
#include <Qt>

class QFontMetrics;
class QPainter;
class QRect;

// Draws text in rect (right and bottom exclusive) inset by leftMargin and
// topMargin at the left and top and by 2 pixels at the right, clipped to it.
// Without wrap the text is one line, centred vertically; with wrap it breaks
// at words, and the wrapped block is centred vertically in the full rect.
// A number too wide for the cell is never drawn cut: a cell of figures shows
// "#" marks instead (the hint of the grid gives the whole value); a cell of
// text, such as a code of twelve digits, shows it whole in a font made a
// pixel smaller at a time until it fits, as the forms print it.
enum class TGridCellTextKind { Figures, Text };
void DrawGridCellText(QPainter& canvas, const QRect& rect, int leftMargin, bool wrap, Qt::Alignment alignment,
    const QString& text, int topMargin, TGridCellTextKind kind = TGridCellTextKind::Figures);

// Whether a cell text is a number as grids show them: "205750350",
// "-1,234.50", "12.5%", "(300)", "1.5e+15". Codes such as "1-2-3" are not.
bool IsNumericCellText(const QString& text);

// What a cell of that text width shows for text: the text itself, or for a
// number that does not fit, as many "#" as fit (at least one).
QString FitGridCellText(const QFontMetrics& metrics, int width, const QString& text);

// The width of a cell's text area (rect less the margins DrawGridCellText
// keeps).
int GridCellTextWidth(const QRect& rect, int leftMargin);

// The column width whose cells show a text of that width whole: the text
// area of a cell (GridCellTextWidth) lies inside the column's grid line.
int GridColWidthForText(int textWidth);
