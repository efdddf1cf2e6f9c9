/*
 * Adapts a paginated engine report to IReportRenderer by passing the calls on to the TPrintCom it
 * owns.
 */
#include "ui/cloud/TPrintComRenderer.h"

#include "platform/QmError.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/template/TPrintCom.h"

#include <QPainter>

TPrintComRenderer::TPrintComRenderer(std::unique_ptr<TPrintCom> report)
    : m_report(std::move(report))
{
}

// Defined here, where TPrintCom is a complete type, as the unique_ptr needs it to delete the
// report.
TPrintComRenderer::~TPrintComRenderer() = default;

int TPrintComRenderer::PageCount() const
{
    return m_report->GetPageCount();
}

QSize TPrintComRenderer::PageSizePixels() const
{
    return { m_report->Settings.PageWidth, m_report->Settings.PageHeight };
}

void TPrintComRenderer::DrawPage(int page, QPainter& painter)
{
    m_report->DrawPage(page, painter);
}

// Only sets the flag; a page already drawn changes when the caller draws it again.
void TPrintComRenderer::SetFillZero(bool on)
{
    m_report->Settings.PadDecimals = on;
}

void TPrintComRenderer::WritePdf(const QString& fileName)
{
    // Pages count from 1, so the range 1 to PageCount() covers the whole report.
    if (!SaveReportPdf(*m_report, fileName, 1, PageCount()))
        throw EQmError(QStringLiteral("报表没有可输出的页面，无法生成 PDF 文件。"));
}
