// The progress window as the screen shows it while a long command runs. On a
// real X display a window is painted only once the window system has mapped
// it and its expose is handled, and the command keeps the one thread busy:
// these tests grab the screen itself (what the X server holds), never what
// the widget would paint offscreen. They run under xvfb-run on the xcb
// platform and are skipped elsewhere.
#include "platform/UserInteraction.h"
#include "tests/support/Shots.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/dialogs/TProgressHintForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

const QColor kFormBackground(207, 223, 249);
const QColor kGaugeDone(255, 180, 102);
const QColor kMainColour(40, 140, 60);
const QColor kPickerColour(30, 60, 200);

struct CloseAfter {
    ~CloseAfter() { TProgressHintForm::Close(); }
};

bool onXDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// What the screen shows in a rectangle of it now.
QImage screenArea(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int pixelsOf(const QImage& image, const QColor& colour, const QRect& part = {})
{
    const QRect area = part.isNull() ? image.rect() : part & image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Dark pixels: the strokes of a caption.
int darkPixels(const QImage& image, const QRect& part)
{
    int count = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            count += qGray(image.pixel(x, y)) < 110;
    return count;
}

// A top-level window filled with one colour, shown and painted on the screen.
std::unique_ptr<QWidget> colouredWindow(const QColor& colour, const QRect& geometry)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->setAutoFillBackground(true);
    QPalette colours = window->palette();
    colours.setColor(QPalette::Window, colour);
    window->setPalette(colours);
    window->setGeometry(geometry);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QElapsedTimer clock;
    clock.start();
    while (pixelsOf(screenArea(geometry), colour) < geometry.width() * geometry.height() && clock.elapsed() < 3000)
        QTest::qWait(20);
    return window;
}

// The command's work: the one thread busy, no event loop between its steps.
void busyFor(int ms)
{
    QThread::msleep(ulong(ms));
}

} // namespace

// An import with a gauge: from its first step the window shows its caption,
// its background and the part of the gauge done, and the main window under
// a picker that closed just before the work repaints itself.
TEST(ProgressHintOnScreen, AnImportsWindowShowsItsCaptionAndGaugeFromTheFirstStep)
{
    if (!onXDisplay())
        GTEST_SKIP() << "needs an X display: runs under xvfb-run";
    CloseAfter close;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect mainArea(screen.center() - QPoint(450, 300), QSize(900, 600));
    const std::unique_ptr<QWidget> main = colouredWindow(kMainColour, mainArea);
    const QRect pickerArea(mainArea.topLeft() + QPoint(20, 20), QSize(240, 160));
    std::unique_ptr<QWidget> picker = colouredWindow(kPickerColour, pickerArea);
    ASSERT_EQ(pixelsOf(screenArea(pickerArea), kPickerColour), pickerArea.width() * pickerArea.height());
    picker->hide(); // the file is chosen: the command starts at once

    TWindowInteraction window;
    UserInteractionScope seam(window);
    ShowProgressHint(QStringLiteral("正在导入签约合同清单"), 100, QString(), 0);
    TProgressHintForm* form = TProgressHintForm::Current();
    ASSERT_NE(form, nullptr);
    busyFor(150);
    UpdateProgressPro(QStringLiteral("正在导入签约合同清单：第 1 行"), 40, 2, 2);
    busyFor(150);

    const QRect formArea = form->frameGeometry();
    const QImage shown = screenArea(formArea);
    const QImage underPicker = screenArea(pickerArea);
    saveShot(screenArea(formArea.adjusted(-40, -40, 40, 40)), QStringLiteral("progress-window-on-screen"));
    const int area = formArea.width() * formArea.height();
    EXPECT_GT(pixelsOf(shown, kFormBackground), area / 2) << "the window's own background, not what was under it";
    EXPECT_GT(darkPixels(shown, QRect(13, 6, 300, 16)), 30) << "the caption";
    // 40 of 100: two fifths of the 513 x 11 gauge, less its frame.
    EXPECT_GT(pixelsOf(shown, kGaugeDone, QRect(13, 24, 513, 11)), 150 * 9);
    EXPECT_LT(pixelsOf(shown, kGaugeDone, QRect(13, 24, 513, 11)), 260 * 11);
    EXPECT_EQ(pixelsOf(underPicker, kMainColour), pickerArea.width() * pickerArea.height())
        << "the main window repaints where the picker was";
}

// Receiving a file shows a caption-only window and no step at all until the
// work is done: the window is painted before the work starts.
TEST(ProgressHintOnScreen, ACaptionOnlyWindowIsPaintedBeforeTheWorkStarts)
{
    if (!onXDisplay())
        GTEST_SKIP() << "needs an X display: runs under xvfb-run";
    CloseAfter close;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::unique_ptr<QWidget> main
        = colouredWindow(kMainColour, QRect(screen.center() - QPoint(450, 300), QSize(900, 600)));

    TWindowInteraction window;
    UserInteractionScope seam(window);
    ShowProgressHint(QStringLiteral("正在接收项目并升级数据"), 0, QString(), 0);
    TProgressHintForm* form = TProgressHintForm::Current();
    ASSERT_NE(form, nullptr);
    busyFor(300);

    const QRect formArea = form->frameGeometry();
    const QImage shown = screenArea(formArea);
    saveShot(shown, QStringLiteral("progress-window-caption-on-screen"));
    EXPECT_EQ(formArea.height(), 48);
    EXPECT_GT(pixelsOf(shown, kFormBackground), formArea.width() * formArea.height() / 2);
    EXPECT_GT(darkPixels(shown, QRect(13, 6, 300, 16)), 30) << "the caption";
    EXPECT_GT(darkPixels(shown, QRect(13, 48 - 22, 300, 16)), 30) << "正在处理数据，请稍候...";
}
