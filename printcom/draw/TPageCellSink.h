#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QList>
#include <QString>

// How TPrintCom::DrawPage renders a page. The values are the mode codes the
// report window and the exports pass around.
enum class TDrawMode : int {
    Canvas = 0, // a page of a paginated report on a painter, scaled and offset
    Grid = 1, // collect the x and y edges of every cell of the page
    Workbook = 2, // every cell handed to a sink over the page's cell grid
    Layout = 4, // the template's layout without data (no pages): dotted frames
    OutputData = 9, // every cell handed to a sink as output data
};

// The number a cell shows when its text is a figure the report formatted
// from a number (an amount, a quantity, a sum): the number as printed, that
// is rounded to the decimals shown, and how it is written. A workbook keeps
// such a cell as a number in that format, so that it sums; a cell whose
// text is no such figure has none.
struct TCellNumber {
    bool Valid = false;
    double Value = 0;
    int Decimals = 0; // digits after the decimal point as printed
    bool Grouped = false; // thousands separated by ","
    QString Prefix;
    QString Suffix;
    QString Text; // the text the number was printed as
};

// The number of a figure as the report printed it: text is prefix, the
// number with its decimals (thousands grouped by separator, which must be
// empty or ","), then suffix. Not valid when the text is not exactly that
// figure, when the separator is another, or when the number cannot be
// written back with the same digits (too many of them).
TCellNumber PrintedNumber(const QString& text, const QString& prefix, const QString& suffix, const QString& separator);

// One cell of a page as the export modes hand it on: the rectangle in pixels
// of the unscaled page (no page offset, no scale), the text as drawn (after
// OnReplaceString in the output-data mode), and the records of the object
// that placed it. In the export modes the border already holds the report
// frame's sides (ExportFrame) and the rule of snaking columns.
struct TPageCell {
    TPixelRect Rect;
    QString Text;
    TFontRec Font;
    int Align = 4; // 0..8 top-left to bottom-right, 9 the whole cell
    TShowInfoRec ShowInfo;
    TBorderRec Border;
    // A picture cell (a field of type 11): the file shown, fitted into Rect
    // keeping its aspect ratio; Text is then empty.
    QString PictureFile;
    // Set when Text is exactly the figure of a number.
    TCellNumber Number;
    // Text is a figure the report formatted (a number field, even one held
    // as text, a sum) or a code of one unbroken run: one line, shrunk to fit
    // its cell, never wrapped.
    bool Figure = false;
};

// The worksheet page set-up of a page in the workbook mode.
struct TWorkbookPageSetup {
    bool Landscape = false;
    // Margins in centimetres, at least 0.1, as the five-decimal texts the
    // workbook writes.
    QString MarginLeft;
    QString MarginRight;
    QString MarginTop;
    QString MarginBottom;
    int PaperCode = 9; // 8 A3, 11 A5, 9 otherwise
};

// Where the workbook and output-data modes of DrawPage send a page's cells.
// The workbook export and the output data implement it; DrawPage itself
// writes no workbook.
class TPageCellSink
{
public:
    virtual ~TPageCellSink() = default;

    // Workbook mode only, before the first cell of a page: the page's
    // distinct column edges (x, ascending) and row edges (y, ascending) in
    // page pixels, as CollectPageGrid gives them, and the page set-up. A
    // cell spans the columns between the edges its Rect touches.
    virtual void BeginPage(
        int pageNo, const QList<int>& colEdges, const QList<int>& rowEdges, const TWorkbookPageSetup& setup)
    {
        (void)pageNo;
        (void)colEdges;
        (void)rowEdges;
        (void)setup;
    }

    // Every text or picture cell of the page, in drawing order.
    virtual void AddCell(const TPageCell& cell) = 0;

    // After the last cell: pageIndex is pageNo - 1, heightLeft the height
    // below the page's lowest cell down to the bottom of the printable
    // rectangle (pixels).
    virtual void EndPage(int pageIndex, int heightLeft)
    {
        (void)pageIndex;
        (void)heightLeft;
    }
};
