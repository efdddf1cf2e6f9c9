#include "printcom/print/TReportPrinter.h"

#include "platform/UserInteraction.h"
#include "printcom/PrintComUtils.h"
#include "printcom/TPrintCom.h"
#include "printcom/TReportPdf.h"

#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace
{

void turnLikeTemplate(const TPrintCom& report, QPrinter& printer)
{
    const bool landscape = report.Settings.PageHeight < report.Settings.PageWidth;
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// One print job of the pages, each copies times; an error aborts it.
void printJob(TPrintCom& report, QPrinter& printer, const QString& title, const std::vector<int>& pages)
{
    // Template coordinates count from the paper's corner, not from the
    // printable area.
    printer.setFullPage(true);
    printer.setDocName(title);
    TPrintJobScope job(report, GetPrinterScale(&printer));
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    try {
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                printer.newPage();
            report.DrawPage(pages[i], painter);
        }
        painter.end();
    } catch (...) {
        printer.abort();
    }
}

} // namespace

double GetPrinterScale(const QPrinter* printer)
{
    return printer ? printer->resolution() / kLogicalDpi : 1.0;
}

int GetPrinterOffsetX(const QPrinter* printer)
{
    if (!printer)
        return 0;
    const QRect printable = printer->pageLayout().paintRectPixels(printer->resolution());
    return RoundEven(printable.left() / GetPrinterScale(printer));
}

int GetPrinterOffsetY(const QPrinter* printer)
{
    if (!printer)
        return 0;
    const QRect printable = printer->pageLayout().paintRectPixels(printer->resolution());
    return RoundEven(printable.top() / GetPrinterScale(printer));
}

int GetPrinterPageWidth(const TPrintCom& report, QPrinter* printer)
{
    if (!printer)
        return report.Settings.PageWidth;
    turnLikeTemplate(report, *printer);
    return RoundEven(printer->pageLayout().fullRectPixels(printer->resolution()).width() / GetPrinterScale(printer));
}

int GetPrinterPageHeight(const TPrintCom& report, QPrinter* printer)
{
    if (!printer)
        return report.Settings.PageHeight;
    turnLikeTemplate(report, *printer);
    return RoundEven(printer->pageLayout().fullRectPixels(printer->resolution()).height() / GetPrinterScale(printer));
}

bool CheckPrinter(const QPrinter& printer)
{
    // Without a printer Qt falls back to PDF output: that prints only into a
    // file named by the caller.
    if (printer.outputFormat() == QPrinter::PdfFormat ? !printer.outputFileName().isEmpty()
                                                      : !QPrinterInfo::availablePrinters().isEmpty())
        return true;
    ShowWarning(QStringLiteral("请先安装打印机!"));
    return false;
}

void PrintCopies(TPrintCom& report, QPrinter& printer, int copies)
{
    if (!CheckPrinter(printer))
        return;
    for (int copy = 0; copy < copies; ++copy)
        PrintPageRange(report, printer, 1, report.GetPageCount());
}

void PrintPageRange(TPrintCom& report, QPrinter& printer, int fromPage, int toPage)
{
    turnLikeTemplate(report, printer);
    std::vector<int> pages;
    for (int page = fromPage; page <= toPage; ++page)
        pages.push_back(page);
    printJob(report, printer, report.Settings.TemplateName, pages);
}

QString PageJobTitle(const TPrintCom& report, int page)
{
    const auto& titles = report.Lists().Titles;
    const QString number = QStringLiteral("第%1页").arg(page);
    return titles.empty() ? number : titles.front()->Name + QStringLiteral(" : ") + number;
}

void PrintPage(TPrintCom& report, QPrinter& printer, int page, int copies)
{
    if (!CheckPrinter(printer))
        return;
    printJob(report, printer, PageJobTitle(report, page), std::vector<int>(size_t(std::max(0, copies)), page));
}

TPreviewLayout PreviewLayout(int pageWidth, int pageHeight, const QRectF& clip, int rows, int cols)
{
    TPreviewLayout layout;
    if (pageWidth <= 0 || pageHeight <= 0 || rows <= 0 || cols <= 0)
        return layout;
    const double g = clip.width() / cols;
    const double h = clip.height() / rows;
    // Every page fits its cell with 40 pixels to spare in the tighter
    // direction.
    layout.Scale
        = pageWidth / g > pageHeight / h ? (std::round(g) - 40) / pageWidth : (std::round(h) - 40) / pageHeight;
    if (layout.Scale <= 0)
        return layout;
    const double s = layout.Scale;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            layout.Corners.emplace_back(
                c * g / s + RoundEven((g / s - pageWidth) / 2), r * h / s + RoundEven((h / s - pageHeight) / 2));
        }
    }
    return layout;
}

namespace
{

// Page pageNo with its corner at (x, y) unscaled page pixels, drawn at the
// report's scaling; framed pages lie on a white sheet with a shadow.
void drawPageAt(TPrintCom& report, QPainter& painter, int pageNo, double x, double y, bool framed)
{
    painter.save();
    painter.translate(x * report.Scaling(), y * report.Scaling());
    if (framed)
        report.DrawPageSheet(painter, 0, 0);
    report.DrawPage(pageNo, painter);
    painter.restore();
}

// Restores the preview grid and the scaling a preview changes.
class PreviewScope
{
public:
    explicit PreviewScope(TPrintCom& report)
        : m_report(report)
        , m_rows(report.PreviewRows())
        , m_cols(report.PreviewCols())
        , m_scaling(report.Scaling())
    {
    }
    ~PreviewScope()
    {
        m_report.SetPreviewRows(m_rows);
        m_report.SetPreviewCols(m_cols);
        m_report.SetScaling(m_scaling);
    }
    PreviewScope(const PreviewScope&) = delete;
    PreviewScope& operator=(const PreviewScope&) = delete;

private:
    TPrintCom& m_report;
    int m_rows, m_cols;
    double m_scaling;
};

} // namespace

void DrawPreview(
    TPrintCom& report, QPrinter& printer, int page, int pageSet, bool framed, QPainter& painter, const QRectF& clip)
{
    if (!CheckPrinter(printer))
        return;
    PreviewScope scope(report);
    turnLikeTemplate(report, printer);
    painter.fillRect(clip, framed ? QPalette().color(QPalette::Button) : QColor(Qt::white));
    if (page > 0) {
        report.SetPreviewRows(1);
        report.SetPreviewCols(1);
        drawPageAt(report, painter, page, 5, 5, framed);
        return;
    }
    if (pageSet <= 0)
        return;
    const int rows = report.PreviewRows(), cols = report.PreviewCols();
    const TPreviewLayout layout
        = PreviewLayout(report.Settings.PageWidth, report.Settings.PageHeight, clip, rows, cols);
    if (layout.Corners.empty())
        return;
    const double scaling = report.Scaling();
    report.SetScaling(layout.Scale * scaling);
    const int first = (pageSet - 1) * rows * cols + 1;
    painter.save();
    painter.translate(clip.topLeft());
    for (size_t i = 0; i < layout.Corners.size(); ++i) {
        const int pageNo = first + int(i);
        if (pageNo > report.GetPageCount())
            break;
        drawPageAt(report, painter, pageNo, layout.Corners[i].x(), layout.Corners[i].y(), framed);
    }
    painter.restore();
}
