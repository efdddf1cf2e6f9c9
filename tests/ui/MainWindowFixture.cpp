/*
 * Fills the tender list with one folder before building the window, and on teardown closes an open
 * popup before destroying the window that may have raised it.
 */
#include "tests/ui/MainWindowFixture.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

MainWindowUiTest::~MainWindowUiTest()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    window.reset();
}

void MainWindowUiTest::showMainWindow(int width, int height)
{
    folder = addFolder(QStringLiteral("京港高速公路"));
    window = std::make_unique<TMainForm>();
    window->resize(width, height);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}
