#pragma once

#include "printcom/draw/TPageCellSink.h"
#include "printcom/template/PrintComTypes.h"

#include <QList>
#include <QString>

class QPaintDevice;
class TWorkbookSheet;
struct TWorkbookCell;

// One report cell into the workbook cell at its top-left grid position: the
// grid column c lies between column edges c and c + 1, the grid row r
// between row edges r and r + 1, and the cell's row is rowOffset + r on the
// sheet. The text's "|" (or, without one, its CR LF pairs) become line
// feeds; a cell over several grid columns or rows spans them; wrapped text
// gets the largest font whose lines fit the cell (device sizes them,
// nullptr the screen); sizes go from pixels to points. A text that is the
// figure of number becomes a number cell in that figure's format. A figure
// (TPageCell::Figure) is never wrapped: it keeps one line, in the font the
// page draws it with (FigureFontHeight), and shrinks to fit.
void FillWorkbookCell(QPaintDevice* device, const TPixelRect& cell, TWorkbookSheet& sheet, int rowOffset, int alignCode,
    const TBorderRec& borders, const TShowInfoRec& show, const TFontRec& font, const QString& text,
    const QList<int>& columnEdges, const QList<int>& rowEdges, const TCellNumber& number = {}, bool figure = false);

// The spreadsheet's format code that shows a number as the report printed
// it: its decimals, "," between thousands when grouped, the prefix and
// suffix as quoted literals (with them a second section writes the minus
// sign after the prefix, as the report does).
QString ExcelNumberFormat(const TCellNumber& number);

// One side (TBorderRec::Side) of a workbook cell by the report line width:
// none up to 0.2, thin up to 1, medium up to 2, thick above.
void SetWorkbookBorder(TWorkbookCell& cell, int side, double width);

// Scans the ascending edges from the start: at an edge equal to left,
// leftPos := its position + 1; at an edge equal to right, rightPos := its
// position and the scan stops. A value not met leaves its output alone.
void FindEdgeIndexes(const QList<int>& edges, int& leftPos, int& rightPos, int left, int right);

// The rows of one page on a sheet that holds all pages, its rows from
// rowOffset on: row rowOffset + i gets the height between row edges i and
// i + 1, the row of the last edge the height 0; then every edge below the
// page's content (contentBottom) goes, last first, with its row. Returns
// the number of rows the page keeps.
int PlacePageRows(TWorkbookSheet& sheet, int rowOffset, QList<int> rowEdges, int contentBottom);
