#pragma once

#include "exchange/cloud/TSignOnlineUpload.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

class QPainter;

// What the signing window needs of a report laid out by the report engine:
// its pages drawn one at a time and the whole report written as a PDF.
class IReportRenderer
{
public:
    virtual ~IReportRenderer() = default;
    virtual int PageCount() const = 0;
    // The page in pixels at 96 dpi.
    virtual QSize PageSizePixels() const = 0;
    // Draws page (from 1) at the page's pixel size.
    virtual void DrawPage(int page, QPainter& painter) = 0;
    virtual void WritePdf(const QString& fileName) = 0;
    // The engine's switch that fills decimals with zeros.
    virtual void SetFillZero(bool on) = 0;
};

// The page drawn on a white image of the page's size.
QImage RenderPageImage(IReportRenderer& renderer, int page);
// The page without a margin of width / 200 pixels left and right and
// height / 200 top and bottom (each rounded).
QImage CropPageMargins(const QImage& page);
// The page's size in millimetres from its pixels at 96 dpi.
QSizeF PageSizeMillimetres(const QSize& pixels);

// The uploads' view of a rendered report: pages as JPEG files of quality 100
// without their outer margins, and the report as a PDF.
class TRenderedReportPages : public ISignReportPages
{
public:
    explicit TRenderedReportPages(IReportRenderer& renderer)
        : m_renderer(renderer)
    {
    }
    int PageCount() const override { return m_renderer.PageCount(); }
    QSizeF PageSizeMM() const override { return PageSizeMillimetres(m_renderer.PageSizePixels()); }
    // Raises EQmError when the file cannot be written.
    void RenderPageToJpeg(int page, const QString& fileName) override;
    void ExportAllPages(const QString& pdfFileName) override { m_renderer.WritePdf(pdfFileName); }

private:
    IReportRenderer& m_renderer;
};
