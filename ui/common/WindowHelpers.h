#pragma once

#include "controls/kit/PopupMenuKey.h"

#include <QString>
#include <Qt>

class QAction;
class QWidget;

// Small helpers the windows share.

// The window a dialog or message box belongs to: the given one, else the
// active window, else the main window; nullptr when none exists.
QWidget* GetDialogOwner(QWidget* owner = nullptr);
// The program's main window once it has registered itself (nullptr before
// and after).
QWidget* MainWindowWidget();
void SetMainWindowWidget(QWidget* window);

// How a frame fills its new parent.
enum class TAlign { alNone, alClient, alTop, alBottom, alLeft, alRight };
// Takes the frame off its old parent and puts it on the new one, laid out by
// the alignment (alClient fills the parent). Nothing for no frame.
void DockFrame(QWidget* frame, QWidget* parent, TAlign align);

// Binds a frame's action to a bar button of the main window's pool: the
// button takes the action's caption, picture, hint, enabled state and
// visibility (and follows them) and runs the action when it is triggered. A
// later binding of the same button replaces this one. Nothing for no button.
void BindBarButtonAction(QAction* action, QAction* item);

// Switch a window's repainting off and on; the counts nest.
void DisableRedraw(QWidget* window);
void EnableRedraw(QWidget* window);
class RedrawGuard
{
public:
    explicit RedrawGuard(QWidget* window)
        : m_window(window)
    {
        DisableRedraw(m_window);
    }
    ~RedrawGuard() { EnableRedraw(m_window); }
    RedrawGuard(const RedrawGuard&) = delete;
    RedrawGuard& operator=(const RedrawGuard&) = delete;

private:
    QWidget* m_window;
};

// The text wrapped at word boundaries (CJK text between any two characters)
// to a width in pixels of the application's font, as a memo of that width
// shows it: empty for a blank text, else the lines joined by LF CR.
QString WrapTextToWidth(const QString& text, int width);
// The text when it fits on one line of width - 10 pixels; else its first
// wrapped line followed by "...". Empty for a blank text.
QString EllipsizeText(const QString& text, int width);
