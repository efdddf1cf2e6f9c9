#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

// Gives the keyboard focus back where it was when a dialog closes: a message
// box, a file picker, the list of bills an import left out or any other
// dialog. The window that was active when the dialog showed is activated
// again and the widget that had the focus gets it back. Window managers
// often do this themselves; on a display without one nobody does, and the
// main window's shortcuts stay dead until the user clicks into it. Nothing
// is done when another window has become active meanwhile.
class FocusReturn : public QObject
{
public:
    // Watches every dialog of the application while it lives.
    explicit FocusReturn(QObject* parent = nullptr);
    ~FocusReturn() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Before {
        QPointer<QWidget> dialog;
        QPointer<QWidget> window;
        QPointer<QWidget> focus;
    };
    void noteShown(QWidget* dialog);
    void giveBack(QWidget* dialog);

    QHash<const QWidget*, Before> m_before;
};
