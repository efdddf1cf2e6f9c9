/*
 * Finds owners for dialogs, moves frames between parents, ties pool buttons to actions, counts
 * repaint locks and wraps text to pixels. The main window pointer and the repaint counts are
 * shared state; the other helpers work on what they are given.
 */
#include "ui/common/WindowHelpers.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLayout>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace
{

// Turns null by itself when the window is destroyed, so MainWindowWidget returns no dangling
// pointer.
QPointer<QWidget> g_mainWindow;

// The binding of one pool button: a child of the button, so a new binding
// (or the button's end) removes the old one with its connections.
class BarButtonBinding : public QObject
{
public:
    // copy() runs once here because `changed` reports only later changes. Looks flow from action
    // to button, triggers from button to action; when the action dies, the binding deletes itself.
    BarButtonBinding(QAction* action, QAction* button)
        : QObject(button)
        , m_action(action)
        , m_button(button)
    {
        setObjectName(QStringLiteral("BarButtonBinding"));
        copy();
        connect(action, &QAction::changed, this, &BarButtonBinding::copy);
        connect(button, &QAction::triggered, this, [this] {
            if (m_action && m_action->isEnabled())
                m_action->trigger();
        });
        connect(action, &QObject::destroyed, this, &QObject::deleteLater);
    }

private:
    void copy()
    {
        if (!m_action)
            return;
        m_button->setText(m_action->text());
        m_button->setIcon(m_action->icon());
        m_button->setToolTip(m_action->toolTip());
        m_button->setStatusTip(m_action->statusTip());
        m_button->setEnabled(m_action->isEnabled());
        m_button->setVisible(m_action->isVisible());
    }

    QPointer<QAction> m_action;
    QAction* m_button;
};

QHash<QWidget*, int>& redrawCounts()
{
    static QHash<QWidget*, int> counts;
    return counts;
}

} // namespace

QWidget* MainWindowWidget()
{
    return g_mainWindow;
}

void SetMainWindowWidget(QWidget* window)
{
    g_mainWindow = window;
}

QWidget* GetDialogOwner(QWidget* owner)
{
    if (owner)
        return owner;
    // A modal dialog comes first, so that a box opened from it gets it as owner.
    if (QWidget* active = QApplication::activeModalWidget())
        return active;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return g_mainWindow;
}

void DockFrame(QWidget* frame, QWidget* parent, TAlign align)
{
    if (!frame)
        return;
    if (QWidget* old = frame->parentWidget(); old && old->layout())
        old->layout()->removeWidget(frame);
    frame->setParent(parent);
    if (!parent) {
        frame->hide();
        return;
    }
    // A widget refuses a second layout, so one that is not a box is deleted before the vertical
    // box is made.
    QBoxLayout* layout = qobject_cast<QBoxLayout*>(parent->layout());
    if (!layout) {
        delete parent->layout();
        layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    switch (align) {
    case TAlign::alClient:
        layout->addWidget(frame, 1);
        break;
    // Top and left go to the start of the box, ahead of frames docked earlier; bottom and right go
    // to the end.
    case TAlign::alTop:
    case TAlign::alLeft:
        layout->insertWidget(0, frame, 0);
        break;
    case TAlign::alBottom:
    case TAlign::alRight:
        layout->addWidget(frame, 0);
        break;
    case TAlign::alNone:
        break;
    }
    // setParent hides a widget, so it must be shown again.
    frame->show();
}

void BindBarButtonAction(QAction* action, QAction* item)
{
    if (!item)
        return;
    for (QObject* child : item->children()) {
        if (child->objectName() == QLatin1String("BarButtonBinding"))
            delete child;
    }
    if (action)
        new BarButtonBinding(action, item);
}

void DisableRedraw(QWidget* window)
{
    if (!window)
        return;
    // Only the step from 0 to 1 switches painting off: after two calls, the first EnableRedraw
    // lowers 2 to 1 and the second switches it on.
    if (redrawCounts()[window]++ == 0)
        window->setUpdatesEnabled(false);
}

void EnableRedraw(QWidget* window)
{
    if (!window)
        return;
    // find() rather than [], so that a call without a matching DisableRedraw adds no entry.
    auto it = redrawCounts().find(window);
    if (it == redrawCounts().end())
        return;
    if (--it.value() <= 0) {
        redrawCounts().erase(it);
        window->setUpdatesEnabled(true);
        window->update();
    }
}

QString WrapTextToWidth(const QString& text, int width)
{
    if (text.trimmed().isEmpty())
        return {};
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, QApplication::font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // createLine() gives an invalid line once the paragraph is used up; the width must be set
        // before the line's length is read.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(qMax(1, width));
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    return lines.join(QStringLiteral("\n\r"));
}

QString EllipsizeText(const QString& text, int width)
{
    if (text.trimmed().isEmpty())
        return {};
    // For a width of 210 the text is wrapped at 200; a line break inside the text also makes a
    // second line.
    const QStringList lines = WrapTextToWidth(text, width - 10).split(QStringLiteral("\n\r"));
    if (lines.size() <= 1)
        return text;
    return lines.first() + QStringLiteral("...");
}
