#include "ui/cloud/TPrintComRenderer.h"

#include "platform/QmError.h"
#include "printcom/TPrintCom.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

TPrintComRenderer::TPrintComRenderer(std::unique_ptr<TPrintCom> report)
    : m_report(std::move(report))
{
}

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

void TPrintComRenderer::SetFillZero(bool on)
{
    m_report->Settings.PadDecimals = on;
}

void TPrintComRenderer::WritePdf(const QString& fileName)
{
    const TTemplateSettings& settings = m_report->Settings;
    {
        QPdfWriter writer(fileName);
        writer.setCreator(QStringLiteral("qumetra"));
        writer.setPageSize(
            QPageSize(QSizeF(settings.PageWidthCm * 10, settings.PageHeightCm * 10), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Page pixels are at 96 dpi: the writer draws them at that scale.
        writer.setResolution(96);
        QPainter painter;
        if (!painter.begin(&writer))
            throw EQmError(QStringLiteral("无法写入 PDF 文件：%1").arg(fileName));
        for (int page = 1; page <= PageCount(); ++page) {
            if (page > 1)
                writer.newPage();
            m_report->DrawPage(page, painter);
        }
        painter.end();
    }
    if (QFile(fileName).size() == 0)
        throw EQmError(QStringLiteral("无法写入 PDF 文件：%1").arg(fileName));
}
