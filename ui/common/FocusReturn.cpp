#include "ui/common/FocusReturn.h"

#include "ui/common/WindowHelpers.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace
{

// A dialog that takes the keyboard focus when it shows.
bool takesFocus(const QWidget* widget)
{
    return widget->isWindow() && qobject_cast<const QDialog*>(widget)
        && !widget->testAttribute(Qt::WA_ShowWithoutActivating)
        && !widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

} // namespace

FocusReturn::FocusReturn(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

FocusReturn::~FocusReturn()
{
    qApp->removeEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    // Shown and hidden by the program, not minimised and restored.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous() && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (takesFocus(widget)) {
            if (type == QEvent::Show)
                noteShown(widget);
            else
                giveBack(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusReturn::noteShown(QWidget* dialog)
{
    m_before.removeIf([](const auto& entry) { return entry.value().dialog.isNull(); });
    QWidget* window = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    // Shown while no window was active (after an earlier dialog on a
    // display without a window manager): back to the window it belongs to.
    if (!window || window == dialog) {
        QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : MainWindowWidget();
        window = owner != dialog ? owner : nullptr;
        focus = window ? window->focusWidget() : nullptr;
    }
    m_before.insert(dialog, { dialog, window, focus });
}

void FocusReturn::giveBack(QWidget* dialog)
{
    const Before before = m_before.take(dialog);
    QWidget* window = before.window;
    if (!window || window == dialog || !window->isVisible())
        return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != dialog && active != window && active->isVisible())
        return;
    window->activateWindow();
    QWidget* focus = before.focus;
    if (focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}
