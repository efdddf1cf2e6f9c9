/*
 * Loads or paints the start picture, shows it in a frameless window on top and animates the
 * window's opacity. The fades and the hold are blocking loops on the calling thread that process
 * events without user input, so the caller goes on only when they are over. ShowWelcomeSplash
 * returns with the form still visible; one global pointer keeps it until CloseWelcomeSplash fades
 * it out and deletes it.
 */
#include "ui/main/TWelcomeForm.h"

#include "project/util/AppPaths.h"
#include "ui/common/ProductInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QThread>

namespace
{

// A QPointer turns null when its widget is destroyed, so closing the splash after that does
// nothing instead of using a freed form.
QPointer<TWelcomeForm> g_splash;

constexpr int kFadeInLimitMs = 1500;
constexpr int kFadeOutLimitMs = 700;

// Waits without taking user input; paints still happen.
void holdFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // This returns as soon as no events are left, often well before its 10 ms are up; the
        // sleep below keeps the loop from spinning in that case.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(10);
    }
}

void drawRoad(QPainter& painter, const QSize& size)
{
    // The main points are shares of the size, and the layers are painted from back to front. At
    // 583 x 280 the horizon lies at y = 134.4 and the road vanishes around x = 384.8.
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal horizon = h * 0.48;
    // Sky and fields.
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(36, 92, 168));
    sky.setColorAt(1, QColor(150, 196, 236));
    painter.fillRect(QRectF(0, 0, w, horizon), sky);
    QLinearGradient fields(0, horizon, 0, h);
    fields.setColorAt(0, QColor(118, 168, 88));
    fields.setColorAt(1, QColor(64, 118, 52));
    painter.fillRect(QRectF(0, horizon, w, h - horizon), fields);
    // Hills on the horizon.
    QPainterPath hills;
    hills.moveTo(0, horizon);
    hills.cubicTo(w * 0.15, horizon - 50, w * 0.3, horizon - 20, w * 0.42, horizon - 38);
    hills.cubicTo(w * 0.55, horizon - 60, w * 0.75, horizon - 10, w, horizon - 42);
    hills.lineTo(w, horizon);
    hills.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(82, 128, 96));
    painter.drawPath(hills);
    // The road narrowing to the horizon, its shoulders and centre line.
    const qreal vanish = w * 0.66;
    QPainterPath road;
    road.moveTo(w * 0.38, h);
    road.lineTo(vanish - 6, horizon);
    road.lineTo(vanish + 6, horizon);
    road.lineTo(w * 0.98, h);
    road.closeSubpath();
    painter.setBrush(QColor(72, 72, 80));
    painter.drawPath(road);
    painter.setPen(QPen(QColor(235, 235, 235), 3));
    // The edge lines stay inside the road: 0.02 of the width in from its corners at the bottom and
    // 1 px in at the horizon.
    painter.drawLine(QPointF(w * 0.40, h), QPointF(vanish - 5, horizon + 1));
    painter.drawLine(QPointF(w * 0.96, h), QPointF(vanish + 5, horizon + 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 206, 60));
    for (int i = 0; i < 8; ++i) {
        // Dashes that shrink with the distance.
        const qreal t0 = 1.0 - i / 8.0;
        // t is 0 at the horizon and 1 at the lower edge. The dash for i = 0 runs from 1.0 to 0.94
        // and is 9 px wide at its near end; the one for i = 7 runs from 0.125 to 0.065 and is 2 px
        // wide there.
        const qreal t1 = t0 - 0.06;
        const qreal x0 = vanish + (w * 0.68 - vanish) * t0;
        const qreal x1 = vanish + (w * 0.68 - vanish) * t1;
        const qreal y0 = horizon + (h - horizon) * t0;
        const qreal y1 = horizon + (h - horizon) * t1;
        const qreal half0 = 4 * t0 + 0.5;
        const qreal half1 = 4 * t1 + 0.5;
        QPolygonF dash(
            { QPointF(x0 - half0, y0), QPointF(x1 - half1, y1), QPointF(x1 + half1, y1), QPointF(x0 + half0, y0) });
        painter.drawPolygon(dash);
    }
}

} // namespace

QPixmap TWelcomeForm::BuiltInPicture()
{
    const QSize size(583, 280);
    // A new QPixmap has undefined content; the sky and the fields painted by drawRoad cover all of
    // it.
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawRoad(painter, size);
    // The program's name over the sky.
    QFont title(QStringLiteral("黑体"));
    title.setPixelSize(40);
    title.setBold(true);
    painter.setFont(title);
    // A translucent black copy goes first, 2 px right and down, as the shadow of the white title.
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(QRect(32, 34, 520, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Qumetra"));
    painter.setPen(Qt::white);
    painter.drawText(QRect(30, 32, 520, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Qumetra"));
    QFont subtitle(QStringLiteral("宋体"));
    subtitle.setPixelSize(22);
    painter.setFont(subtitle);
    painter.drawText(QRect(32, 84, 520, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("公路工程计量支付系统"));
    QFont small(QStringLiteral("宋体"));
    small.setPixelSize(12);
    painter.setFont(small);
    painter.drawText(
        QRect(32, 246, 300, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("版本 %1").arg(product::Version()));
    return picture;
}

QPixmap TWelcomeForm::LoadPicture()
{
    // The file name is appended without a separator, so the path has to end with one.
    const QString file = GetExePath() + QStringLiteral("Welcome.jpg");
    if (QFileInfo::exists(file)) {
        QImageReader reader(file);
        const QImage image = reader.read();
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return BuiltInPicture();
}

TWelcomeForm::TWelcomeForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_imgWelcome(new QLabel(this))
{
    const QPixmap picture = LoadPicture();
    m_imgWelcome->setPixmap(picture);
    m_imgWelcome->setGeometry(QRect(QPoint(0, 0), picture.size()));
    setFixedSize(picture.size());
    // Starting transparent keeps show() in FadeIn from flashing the whole picture before the first
    // step.
    setWindowOpacity(0.0);
}

void TWelcomeForm::SetAlpha(int alpha)
{
    // Out-of-range values are bounded before they are stored and reported. An alpha of 51 gives an
    // opacity of 0.2.
    m_alpha = qBound(0, alpha, 255);
    setWindowOpacity(m_alpha / 255.0);
    if (OnAlpha)
        OnAlpha(m_alpha);
    repaint();
}

void TWelcomeForm::FadeIn(int holdMs)
{
    const QRect area = screen()->availableGeometry();
    move(area.center() - rect().center());
    show();
    QElapsedTimer clock;
    clock.start();
    // The steps count on the loop, not on the clock: the limit only cuts the
    // fade short on a slow machine.
    for (int v = 0; v <= 255; ++v) {
        // Multiples of 5 from 0 to 255 give 52 steps.
        if (v % 5 == 0) {
            SetAlpha(v);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (clock.elapsed() > kFadeInLimitMs)
            break;
    }
    // A fade cut short by the limit ends below 255, so the end value is set here. A complete fade
    // therefore reports 255 twice to OnAlpha.
    SetAlpha(255);
    holdFor(holdMs);
    raise();
    activateWindow();
}

void TWelcomeForm::FadeOut()
{
    QElapsedTimer clock;
    clock.start();
    for (int v = 255; v >= 0; --v) {
        // 255 is no multiple of 10, so the fade starts at 250 and reaches 0 in 26 steps.
        if (v % 10 == 0) {
            SetAlpha(v);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        if (clock.elapsed() > kFadeOutLimitMs)
            break;
    }
    SetAlpha(0);
}

void ShowWelcomeSplash()
{
    // The form has no parent and g_splash is the only pointer to it, so an earlier splash has to
    // be freed before the pointer is overwritten.
    CloseWelcomeSplash();
    g_splash = new TWelcomeForm;
    g_splash->FadeIn();
}

void CloseWelcomeSplash()
{
    if (!g_splash)
        return;
    g_splash->FadeOut();
    delete g_splash.data();
    g_splash = nullptr;
}
