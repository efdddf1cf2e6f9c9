#include "controls/FontSetup.h"
#include "tests/support/Shots.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>

// A Chinese caption in the font the windows ask for must be drawn with real
// glyphs: two different characters give two different pictures, where a
// missing font draws the same box for both.
TEST(FontSetup, ChineseDrawsRealGlyphs)
{
    QFont font(QStringLiteral("宋体"), 12);
    const QFontMetrics metrics(font);
    EXPECT_TRUE(metrics.inFont(QChar(0x4E2D))) << QFontInfo(font).family().toStdString();

    auto draw = [&](const QString& text) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        return image;
    };
    EXPECT_NE(draw(QStringLiteral("中")), draw(QStringLiteral("国")));

    QLabel label(QStringLiteral("计量支付 标段"));
    label.setFont(font);
    label.resize(160, 30);
    EXPECT_FALSE(saveShot(label, QStringLiteral("controls_font_setup")).isEmpty());
}
