#pragma once

#include <QImage>
#include <QKeyEvent>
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

// Types text into a widget one character at a time (QTest's key clicks take
// Latin-1 only).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}
