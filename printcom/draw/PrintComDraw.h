#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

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

// The fonts of one drawing run (a page, a chart): for each font record and
// pixel height the font, its metrics and the characters' advances, made once
// and measured once. With a painter, a face measures the font as the painter
// resolves it for its device (a PDF writer's font differs from the screen's),
// making a face sets its font on the painter. A face gives the same advances
// as its metrics would.
class TTextFaces
{
public:
    explicit TTextFaces(QPainter* painter = nullptr)
        : m_painter(painter)
    {
    }

    struct Face {
        Face(const QFont& font, QPainter* painter);
        QFont Font; // as asked
        QFont PainterFont; // as the painter holds it (without a painter: as asked)
        QFontMetricsF Metrics;
        double Ascent = 0;
        double Descent = 0;
        // The advance of the character (or surrogate pair) at i of length 1 or 2.
        double Advance(QStringView text, qsizetype i, qsizetype length);

    private:
        QHash<char32_t, double> m_advances;
    };

    // The face of a font record at a pixel height (ReportFont).
    Face& Get(const TFontRec& font, int pixelHeight);

private:
    struct Entry {
        QString Name;
        int Weight = 0;
        int Italic = 0;
        int Underline = 0;
        int StrikeOut = 0;
        int Height = 0;
        std::unique_ptr<Face> Value;
    };
    QPainter* m_painter = nullptr;
    std::vector<Entry> m_entries;
};

// WrapLines measured with a run's face.
QStringList WrapLines(
    const TPixelRect& cell, const TCellPadding& padding, bool split, TTextFaces::Face& face, const QString& text);

// The width of a text on one line as WrapLines measures it: the sum of its
// characters' advances.
double LineAdvance(const QFontMetricsF& metrics, QStringView text);
double LineAdvance(TTextFaces::Face& face, QStringView text);

// The font height of a figure (the text of a number the report formatted):
// a figure is never wrapped nor cut, but drawn on one line at the largest
// height from `height` down (not below 1) at which WrapLines keeps it on one
// line of the cell. widthAt gives its LineAdvance at a height. The one rule
// of preview, print, PDF and the workbooks.
int FigureFontHeight(
    int height, const TPixelRect& cell, const TCellPadding& padding, const std::function<double(int)>& widthAt);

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

// The same, with the fonts of the drawing run.
TDrawnText DrawTextInRect(QPainter& painter, TTextFaces& faces, const QString& text, const TPixelRect& cell,
    const TFontRec& font, const TCellPadding& padding, double scale, bool split, bool spread, int alignment);

// Draws a figure on one line at its FigureFontHeight, placed as
// DrawTextInRect places a line of the same height.
TDrawnText DrawFigureInRect(QPainter& painter, TTextFaces& faces, const QString& text, const TPixelRect& cell,
    const TFontRec& font, const TCellPadding& padding, double scale, bool spread, int alignment);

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
