#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;
class QPrinter;
class TPrintCom;

// Printing and previewing the pages of a paginated report through Qt's
// print support. Geometry is in pixels of the unscaled page at the report's
// resolution (96 per inch); printing scales it to the printer's.

// The printer's horizontal resolution over the report's; 1 without a
// printer.
double GetPrinterScale(const QPrinter* printer);
// The printer's unprintable left and top margins in page pixels; 0 without
// a printer.
int GetPrinterOffsetX(const QPrinter* printer);
int GetPrinterOffsetY(const QPrinter* printer);
// The printer's paper in page pixels after turning it to the template's
// orientation; the template's page size without a printer.
int GetPrinterPageWidth(const TPrintCom& report, QPrinter* printer);
int GetPrinterPageHeight(const TPrintCom& report, QPrinter* printer);

// True when the printer can print: an installed printer, or a printer that
// writes a PDF file it was given. Otherwise tells the user "请先安装打印机!".
bool CheckPrinter(const QPrinter& printer);

// Every print job sets the printer's paper and orientation from the
// template before its first page; an error aborts the job and tells the
// user "打印失败：" with the reason.

// The whole report copies times, each copy a job of its own.
void PrintCopies(TPrintCom& report, QPrinter& printer, int copies);
// Pages fromPage to toPage as one job titled with the template's name.
void PrintPageRange(TPrintCom& report, QPrinter& printer, int fromPage, int toPage);
// One page copies times as one job titled "<first title> : 第n页" (or
// "第n页" without a title object).
void PrintPage(TPrintCom& report, QPrinter& printer, int page, int copies);
// The title of the job of PrintPage.
QString PageJobTitle(const TPrintCom& report, int page);

// Where a page set of the preview puts its pages: the scale and the corner
// of each page (row by row) in unscaled page pixels.
struct TPreviewLayout {
    double Scale = 1;
    std::vector<QPointF> Corners;
};
TPreviewLayout PreviewLayout(int pageWidth, int pageHeight, const QRectF& clip, int rows, int cols);

// Draws a preview into clip: page > 0 that page alone at (5, 5) in the
// current scaling; otherwise page set pageSet (from 1) of PreviewRows ×
// PreviewCols pages, each centred in its cell. framed draws the pages as
// white sheets with shadows on the button face colour; otherwise the
// background is white. A report without pages (no data) shows its
// template's layout in place of its first page. Needs a printer that can
// print (CheckPrinter).
void DrawPreview(
    TPrintCom& report, QPrinter& printer, int page, int pageSet, bool framed, QPainter& painter, const QRectF& clip);
