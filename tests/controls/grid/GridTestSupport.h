#pragma once

// A grid shown in a window of its own with the focus, and synthetic keys and
// mouse messages sent to it the way a user makes them: keys to whatever has
// the focus (the grid, or its open editor), the mouse to the viewport in
// its pixels.

#include "controls/grid/TKXGrid.h"
#include "controls/grid/editors/TKxCellMaskEdit.h"
#include "controls/grid/editors/TKxEditor.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "tests/controls/grid/GridPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

class ShownGrid
{
public:
    // A grid of cols x rows cells (fixed ones included) in a window of the
    // given client size, shown, active and focused.
    ShownGrid(int cols, int rows, QSize size = QSize(520, 320), QWidget* window = nullptr)
        : m_ownWindow(window ? nullptr : std::make_unique<QWidget>())
        , m_window(window ? window : m_ownWindow.get())
        , grid(new TKXGrid(m_window))
    {
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        grid->setFont(QFont(QStringLiteral("宋体"), 9));
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        m_window->resize(size);
        if (window)
            return;
        show();
    }

    // Shows the window, activates it and focuses the grid.
    void show()
    {
        m_window->move(40, 40);
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window));
        grid->setFocus();
        QApplication::processEvents();
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
    TKxCellMaskEdit* editor() const { return grid->DefaultMaskEdit(); }
    QString editorText() const { return editor()->Text(); }
    TKxEditor* host() const { return grid->EditorHost(); }
    QPoint current() const { return grid->Selection().GetCurrent(); }
    TGridRect bounds() const { return grid->Selection().GetBounds(); }
    QString text(int col, int row) const { return grid->Cells(col, row)->GetText(); }
    void setText(int col, int row, const QString& value) { grid->Cells(col, row)->SetText(value); }

    // A key pressed and released where the focus is.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
    {
        QWidget* target = focus() ? focus() : grid;
        QString typed = text;
        if (typed.isEmpty() && key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde
            && !modifiers.testFlag(Qt::ControlModifier))
            typed = QString(QChar(key)).toLower();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, typed);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, typed);
        QCoreApplication::sendEvent(focus() ? focus() : grid, &release);
        QApplication::processEvents();
    }
    // Characters typed one at a time where the focus is (any script).
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = focus() ? focus() : grid;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(focus() ? focus() : grid, &release);
        }
        QApplication::processEvents();
    }

    // Client pixels of a cell (its merged area) and of its middle.
    QRect cellRect(int col, int row) const
    {
        return TKxGridGeometry(*grid).CellRectToClient(grid->GetUnionRect(col, row));
    }
    QPoint centre(int col, int row) const { return cellRect(col, row).center(); }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = grid->viewport();
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QCoreApplication::sendEvent(viewport, &event);
        QApplication::processEvents();
    }
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void moveTo(QPoint at, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseMove, at, Qt::NoButton, buttons, modifiers);
    }
    void release(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(at, button, modifiers);
        release(at, button, modifiers);
    }
    void doubleClick(QPoint at)
    {
        click(at);
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        release(at);
    }
    // Press at one pixel, move over the others, release at the last.
    void drag(QPoint from, std::initializer_list<QPoint> path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(from, Qt::LeftButton, modifiers);
        QPoint last = from;
        for (const QPoint& at : path) {
            moveTo(at, Qt::LeftButton, modifiers);
            last = at;
        }
        release(last, Qt::LeftButton, modifiers);
    }

    QWidget* window() const { return m_window; }

private:
    std::unique_ptr<QWidget> m_ownWindow;
    QWidget* m_window;

public:
    TKXGrid* grid;
};
