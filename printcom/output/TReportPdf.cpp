/*
 * Draws report pages through a QPainter onto a QPdfWriter and puts the finished file in place
 * under its final name. SaveReportPdf checks the range, has drawPages write a side file, and
 * renames that only when drawing succeeded. TPrintJobScope holds the report in its printing state
 * while the pages are drawn.
 */
#include "printcom/output/TReportPdf.h"

#include "platform/DurableFile.h"
#include "platform/FileNames.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

namespace
{

// Fine enough for print; the report is drawn at this resolution.
constexpr int kPdfDpi = 600;

bool drawPages(TPrintCom& report, const QString& path, int fromPage, int toPage)
{
    QPdfWriter writer(path);
    writer.setResolution(kPdfDpi);
    writer.setTitle(report.Settings.TemplateName);
    writer.setCreator(QStringLiteral("qumetra"));
    writer.setPageLayout(ReportPageLayout(report.Settings));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    TPrintJobScope job(report, kPdfDpi / kLogicalDpi);
    for (int page = fromPage; page <= toPage; ++page) {
        // The writer already has its first page when painting begins, so a new one is asked for
        // only between pages.
        if (page > fromPage)
            writer.newPage();
        report.DrawPage(page, painter);
    }
    return painter.end();
}

} // namespace

QPageLayout ReportPageLayout(const TTemplateSettings& s)
{
    const bool landscape = s.PageWidthCm > s.PageHeightCm;
    // The size is given upright and the orientation turns it: 29.7 by 21 cm becomes 210 by 297 mm,
    // Landscape.
    const double shortSide = std::min(s.PageWidthCm, s.PageHeightCm) * 10;
    const double longSide = std::max(s.PageWidthCm, s.PageHeightCm) * 10;
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Millimeter, {}, QPageSize::ExactMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
        QPageLayout::Millimeter);
}

TPrintJobScope::TPrintJobScope(TPrintCom& report, double deviceScale)
    : m_report(report)
    , m_scaling(report.Scaling())
    , m_printing(report.Printing)
{
    // The initialisers have already taken the old values; scaling 1.5 with deviceScale 2 becomes 3
    // here.
    m_report.Printing = true;
    m_report.SetScaling(m_scaling * deviceScale);
}

TPrintJobScope::~TPrintJobScope()
{
    m_report.SetScaling(m_scaling);
    m_report.Printing = m_printing;
}

bool SaveReportPdf(TPrintCom& report, const QString& fileName, int fromPage, int toPage)
{
    if (fromPage <= 0 || fromPage > toPage || toPage > report.GetPageCount())
        return false;
    const QString aside = ClaimedSideFileName(fileName);
    bool written = false;
    try {
        written = drawPages(report, aside, fromPage, toPage);
    } catch (...) {
        // drawPages has unwound by now, so its writer is gone before the side file is removed.
        QFile::remove(aside);
        throw;
    }
    // Tested in this order so that fileName is replaced only by a written, non-empty file.
    if (written && QFileInfo(aside).size() > 0 && SyncAndRename(aside, fileName) == 0)
        return true;
    QFile::remove(aside);
    throw EPrintComError(QStringLiteral("无法写入PDF文件“%1”。").arg(fileName));
}
