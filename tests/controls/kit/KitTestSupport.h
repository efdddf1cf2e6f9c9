#pragma once

#include <QImage>
#include <QWidget>
#include <QtTest/QTest>

// Shows a top-level widget at a place on the screen and waits until it can
// take input; the kit's tests drive widgets with synthetic events.
inline bool showActive(QWidget& widget, QPoint at = QPoint(40, 40))
{
    widget.move(at);
    widget.show();
    widget.activateWindow();
    return QTest::qWaitForWindowActive(&widget);
}

// What a widget draws now (its paint code runs synchronously).
inline QImage picture(QWidget& widget)
{
    return widget.grab().toImage();
}
