#pragma once

#include "printcom/PrintComTypes.h"

#include <QString>
#include <QStringList>

class QFontMetricsF;
class QPainter;

// Drawing routines of report cells over a QPainter. Coordinates are pixels of
// the unscaled page; they are multiplied by the scale and rounded before
// use. A cell with no width or height draws nothing.

// The lines of a text broken greedily to the cell's inner width (less 2
// pixels): a line grows while its width stays below it, and takes at least
// one character. With split, the parts between "|" start new lines; an
// empty part gives an empty line. Linear in the text's length: widths are
// summed from the characters' advances, never re-measured per prefix.
QStringList WrapLines(
    const TPixelRect& cell, const TCellPadding& padding, bool split, const QFontMetricsF& metrics, const QString& text);

// The lines of font height h that fit in the cell: (height less padding)
// div (h + 2), at least 1.
int LineCapacity(int fontHeight, const TPixelRect& cell, const TCellPadding& padding);

// What DrawTextInRect drew: the font height it ended with and the lines.
struct TDrawnText {
    int FontHeight = 0;
    int MaxLines = 0;
    QStringList Lines; // at most MaxLines
};

// Draws a text wrapped in a cell, shrinking the font by a pixel at a time
// (not below 4) until its lines fit; spread shares the cell's height among
// the lines. alignment 0..8 as the template words give them (9 draws as 4).
TDrawnText DrawTextInRect(QPainter& painter, const QString& text, const TPixelRect& cell, const TFontRec& font,
    const TCellPadding& padding, double scale, bool split, bool spread, int alignment);

// One line turned a quarter clockwise (reading downward), placed by the
// alignment's column and row (1, 4, 7 and 9 centre it).
void DrawVerticalText(QPainter& painter, const QString& text, const TPixelRect& cell, const TFontRec& font,
    const TCellPadding& padding, double scale, int alignment);

// One line shrunk until it fits the cell's width, at the bottom right (the
// watermark).
void DrawLineText(QPainter& painter, const QString& text, const TPixelRect& cell, const TFontRec& font,
    const TCellPadding& padding, double scale);

// Each side whose width is above 0.2 as one line of its width, colour and
// pen style.
void DrawCellBorders(QPainter& painter, const TPixelRect& cell, const TBorderRec& border, double scale);

// The cell multiplied by the scale and rounded.
TPixelRect ScaleRect(const TPixelRect& rect, double scale);
