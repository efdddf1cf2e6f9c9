/*
 * Draws report pages into images, trims their margins and saves them as JPEG files for the upload.
 */
#include "ui/cloud/ReportPageJpeg.h"

#include "platform/QmError.h"

#include <QPainter>
#include <cmath>

QImage RenderPageImage(IReportRenderer& renderer, int page)
{
    QImage image(renderer.PageSizePixels(), QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill, whatever the page leaves undrawn would
    // show garbage.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.DrawPage(page, painter);
    return image;
}

// A page of 794 x 1123 pixels loses 4 at each side and 6 at top and bottom, leaving 786 x 1111.
QImage CropPageMargins(const QImage& page)
{
    const int c = int(std::lround(page.width() / 200.0));
    const int b = int(std::lround(page.height() / 200.0));
    return page.copy(c, b, page.width() - 2 * c, page.height() - 2 * b);
}

// 794 x 1123 pixels give about 210 x 297 mm.
QSizeF PageSizeMillimetres(const QSize& pixels)
{
    return { pixels.width() * 25.4 / 96.0, pixels.height() * 25.4 / 96.0 };
}

void TRenderedReportPages::RenderPageToJpeg(int page, const QString& fileName)
{
    const QImage cropped = CropPageMargins(RenderPageImage(m_renderer, page));
    if (!cropped.save(fileName, "JPG", 100))
        throw EQmError(QStringLiteral("无法保存报表页面图片：%1").arg(fileName));
}
