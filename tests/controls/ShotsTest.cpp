// Pictures of widgets are taken once Qt has laid them out.
#include "tests/support/Shots.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

QWidget* redBlock(QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setAutoFillBackground(true);
    QPalette colours = block->palette();
    colours.setColor(QPalette::Window, Qt::red);
    block->setPalette(colours);
    block->setMinimumSize(200, 100);
    return block;
}

} // namespace

// A widget put into a shown window's layout is shown and placed by the next
// layout pass; a picture taken at once missed it.
TEST(Shots, AWidgetAddedToAShownLayoutIsInThePicture)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("表头")));
    window.resize(300, 200);
    window.show();
    layout->addWidget(redBlock(&window), 1);
    const QString file = saveShot(window, QStringLiteral("shots-added-widget"));
    ASSERT_FALSE(file.isEmpty());
    const QImage picture(file);
    ASSERT_EQ(picture.size(), window.size() * window.devicePixelRatio());
    const QPoint bottomMiddle(picture.width() / 2, picture.height() - 20);
    EXPECT_EQ(picture.pixelColor(bottomMiddle), QColor(Qt::red));
}

// A window resized while shown: its scroll area's bars follow the new size.
TEST(Shots, AResizedScrollAreaShowsNoStrayScrollBar)
{
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(redBlock(nullptr));
    area.widget()->setMinimumSize(400, 300);
    area.resize(200, 150);
    area.show();
    area.resize(600, 500);
    const QString file = saveShot(area, QStringLiteral("shots-resized-scroll-area"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
    const QImage picture(file);
    // Where the bar stood, the content shows.
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 8), QColor(Qt::red));
}
