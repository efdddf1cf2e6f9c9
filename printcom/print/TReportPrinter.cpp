/*
 * Prints report pages through a QPrinter and draws them as a preview on any painter. PrintCopies,
 * PrintPageRange and PrintPage build a list of page numbers and hand it to printJob, which sets
 * the paper, draws page after page and shows failures to the user. DrawPreview shows either one
 * page or a grid of pages placed by PreviewLayout, and PreviewScope puts the report's changed
 * settings back afterwards. Both ways first give the printer the template's paper and orientation,
 * and that setting stays on the printer.
 */
#include "printcom/print/TReportPrinter.h"

#include "platform/UserInteraction.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace
{

void turnLikeTemplate(const TPrintCom& report, QPrinter& printer)
{
    // The template's width and height alone decide; a square page counts as portrait.
    const bool landscape = report.Settings.PageHeight < report.Settings.PageWidth;
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// The template's paper and orientation on the printer: its pages are laid
// out for them, whatever the printer was left with.
void setUpLikeTemplate(const TPrintCom& report, QPrinter& printer)
{
    const QPageLayout layout = ReportPageLayout(report.Settings);
    // Without a valid size from the template the printer keeps its own paper, and only the
    // orientation is set.
    if (layout.pageSize().isValid())
        printer.setPageSize(layout.pageSize());
    turnLikeTemplate(report, printer);
}

QString errorText(const std::exception& e)
{
    // The program's own errors carry a message meant for the user; other exceptions give only
    // what(), read in the local encoding.
    if (const auto* own = dynamic_cast<const EQmError*>(&e))
        return own->userMessage();
    return QString::fromLocal8Bit(e.what());
}

// One print job of the pages on paper set up like the template; a failure
// aborts the job and is told as "打印失败：…".
void printJob(TPrintCom& report, QPrinter& printer, const QString& title, const std::vector<int>& pages)
{
    // Paper, orientation, full page mode and job name are all set before painter.begin, since Qt
    // wants them settled when the job starts.
    setUpLikeTemplate(report, printer);
    // Template coordinates count from the paper's corner, not from the
    // printable area.
    printer.setFullPage(true);
    printer.setDocName(title);
    // Declared before the painter, so on each way out the painter is destroyed first and this
    // scope after it.
    TPrintJobScope job(report, GetPrinterScale(&printer));
    QPainter painter;
    if (!painter.begin(&printer)) {
        ShowError(QStringLiteral("打印失败：打印机无法开始打印作业，请检查打印机。"));
        return;
    }
    QString failure;
    try {
        for (size_t i = 0; i < pages.size(); ++i) {
            // A new page is begun only between pages; one before the first or after the last would
            // put out a blank sheet.
            if (i > 0 && !printer.newPage())
                throw EPrintComError(QStringLiteral("打印机无法换页。"));
            report.DrawPage(pages[i], painter);
        }
        // The job counts as done only when end() succeeds. If it returns false, control runs on to
        // the abort below, as it does after an exception.
        if (painter.end())
            return;
        failure = QStringLiteral("打印作业未能完成。");
    } catch (const std::exception& e) {
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("未知错误。");
    }
    // Each kind of failure meets here, so exceptions from drawing end as a message and do not
    // reach the caller.
    printer.abort();
    ShowError(QStringLiteral("打印失败：") + failure);
}

} // namespace

double GetPrinterScale(const QPrinter* printer)
{
    // Device pixels per logical pixel; without a printer, logical pixels are used as they are.
    return printer ? printer->resolution() / kLogicalDpi : 1.0;
}

int GetPrinterOffsetX(const QPrinter* printer)
{
    if (!printer)
        return 0;
    // The rectangle is in device pixels, and dividing by the scale gives logical ones. In full
    // page mode, which printJob switches on, Qt's paint rectangle is the whole sheet and the
    // offset is 0.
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
    // Asking for the width also turns the printer, and it stays turned. Without this the width and
    // height would come out swapped when the printer's orientation differs from the template's.
    // The paper size is left alone.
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
    // The warning is shown here, so callers just return on false.
    ShowWarning(QStringLiteral("请先安装打印机!"));
    return false;
}

void PrintCopies(TPrintCom& report, QPrinter& printer, int copies)
{
    if (!CheckPrinter(printer))
        return;
    // Each copy is a print job of its own: 3 copies make 3 jobs, each with all pages in order. A
    // failed job shows its message and the next copy is still tried.
    for (int copy = 0; copy < copies; ++copy)
        PrintPageRange(report, printer, 1, report.GetPageCount());
}

void PrintPageRange(TPrintCom& report, QPrinter& printer, int fromPage, int toPage)
{
    // Both ends are included, and pages count from 1. CheckPrinter is not called here, so a direct
    // caller has to do that first.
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
    // Copies of a single page are one job with the page repeated: page 5 with 3 copies gives 5, 5,
    // 5. A negative count is raised to 0 before the conversion to size_t, which would make it
    // huge.
    printJob(report, printer, PageJobTitle(report, page), std::vector<int>(size_t(std::max(0, copies)), page));
}

TPreviewLayout PreviewLayout(int pageWidth, int pageHeight, const QRectF& clip, int rows, int cols)
{
    TPreviewLayout layout;
    if (pageWidth <= 0 || pageHeight <= 0 || rows <= 0 || cols <= 0)
        return layout;
    // Width and height of one grid cell in the clip's pixels.
    const double g = clip.width() / cols;
    const double h = clip.height() / rows;
    // Every page fits its cell with 40 pixels to spare in the tighter
    // direction.
    layout.Scale
        = pageWidth / g > pageHeight / h ? (std::round(g) - 40) / pageWidth : (std::round(h) - 40) / pageHeight;
    // A cell of about 40 pixels or less leaves no room for a page. Corners then stays empty, which
    // DrawPreview takes as nothing to draw.
    if (layout.Scale <= 0)
        return layout;
    const double s = layout.Scale;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Corners are in unscaled page pixels, hence the division by s. A page of 800 by 1000
            // in a clip of 1000 by 600 with 1 row and 2 columns has cells of 500 by 600; the
            // height is tighter, so the scale is 560 / 1000 = 0.56. The first corner is at (46,
            // 36), half the spare room on each side.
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
    // The painter works in scaled pixels, so the corner is scaled here and the page is then drawn
    // at (0, 0). Save and restore keep the shifts of several pages from adding up.
    painter.translate(x * report.Scaling(), y * report.Scaling());
    if (framed)
        report.DrawPageSheet(painter, 0, 0);
    report.DrawPage(pageNo, painter, 0, 0, report.GetPageCount() > 0 ? TDrawMode::Canvas : TDrawMode::Layout);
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
    // Runs on each way out of DrawPreview, early returns and exceptions included, so the report
    // does not keep the preview's scaling.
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
    setUpLikeTemplate(report, printer);
    // Painted before the checks below, so the area is cleared even when there is no page to show.
    painter.fillRect(clip, framed ? QPalette().color(QPalette::Button) : QColor(Qt::white));
    if (page <= 0 && pageSet <= 0)
        return;
    // A page number wins over a page set. The single page is drawn at the report's own scaling,
    // not fitted to the clip.
    if (page > 0 || report.GetPageCount() == 0) {
        // A report without data shows its template's layout.
        report.SetPreviewRows(1);
        report.SetPreviewCols(1);
        drawPageAt(report, painter, std::max(1, page), 5, 5, framed);
        return;
    }
    const int rows = report.PreviewRows(), cols = report.PreviewCols();
    const TPreviewLayout layout
        = PreviewLayout(report.Settings.PageWidth, report.Settings.PageHeight, clip, rows, cols);
    if (layout.Corners.empty())
        return;
    const double scaling = report.Scaling();
    // The fitted scale multiplies the report's scaling, and drawPageAt reads the product back
    // through Scaling() when it places the corners.
    report.SetScaling(layout.Scale * scaling);
    // Sets count from 1: with 2 rows and 3 columns, set 2 starts at page 7.
    const int first = (pageSet - 1) * rows * cols + 1;
    painter.save();
    // PreviewLayout counts its corners from (0, 0), so the clip's own position is added here.
    painter.translate(clip.topLeft());
    for (size_t i = 0; i < layout.Corners.size(); ++i) {
        const int pageNo = first + int(i);
        // The last set may be only partly filled; its remaining places show the background.
        if (pageNo > report.GetPageCount())
            break;
        drawPageAt(report, painter, pageNo, layout.Corners[i].x(), layout.Corners[i].y(), framed);
    }
    painter.restore();
}
