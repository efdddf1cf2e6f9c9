/*
 * Keeps actions and sub-menus enabled or disabled to match the current state by running a list of
 * rules. Focus changes, clipboard changes and opening menus call UpdateNow directly, while input
 * events seen by the application-wide filter go through a 50 ms timer. Menus are handled after the
 * rules, because their state is derived from the actions the rules have just set.
 */
#include "controls/kit/actions/ActionUpdater.h"

#include "controls/kit/actions/GridTargetAction.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMenu>
#include <QtDebug>
#include <exception>
#include <utility>

namespace
{

// Enables each sub-menu exactly when one of its commands shown (in its own
// sub-menus too) is on; answers whether one of the menu's is.
bool enableSubMenus(QMenu& menu)
{
    bool anyOn = false;
    for (QAction* item : menu.actions()) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        if (QMenu* sub = item->menu()) {
            // Recursing before the || means that later sub-menus are still updated once anyOn is
            // true.
            const bool on = enableSubMenus(*sub);
            item->setEnabled(on);
            anyOn = anyOn || on;
        } else {
            anyOn = anyOn || item->isEnabled();
        }
    }
    return anyOn;
}

} // namespace

ActionUpdater::ActionUpdater(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &ActionUpdater::UpdateNow);
    connect(qApp, &QApplication::focusChanged, this, &ActionUpdater::UpdateNow);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ActionUpdater::UpdateNow);
    qApp->installEventFilter(this);
}

ActionUpdater::~ActionUpdater()
{
    qApp->removeEventFilter(this);
}

void ActionUpdater::AddRule(QObject* owner, std::function<void()> rule)
{
    m_rules.append({ owner, std::move(rule) });
}

void ActionUpdater::AddAction(GridTargetAction* action)
{
    // The raw pointer is usable because the action is also the rule's owner, and rules with a dead
    // owner are skipped.
    AddRule(action, [action] { action->UpdateAction(); });
    action->UpdateAction();
}

void ActionUpdater::WatchMenu(QMenu* menu)
{
    m_menus.append(menu);
    connect(menu, &QMenu::aboutToShow, this, &ActionUpdater::UpdateNow);
}

void ActionUpdater::UpdateNow()
{
    m_timer.stop();
    ++m_updates;
    m_rules.removeIf([](const Rule& rule) { return rule.owner.isNull(); });
    // Iterating over a copy lets a rule add further rules; the owner is checked again because an
    // earlier rule may have deleted it.
    const QList<Rule> rules = m_rules;
    for (const Rule& rule : rules) {
        if (rule.owner.isNull())
            continue;
        // A failing rule must not stop the others nor show a box on every
        // focus change; it leaves its action as it was.
        try {
            rule.rule();
        } catch (const std::exception& error) {
            qWarning("action enabling rule failed: %s", error.what());
        }
    }
    m_menus.removeIf([](const QPointer<QMenu>& menu) { return menu.isNull(); });
    for (const QPointer<QMenu>& menu : std::as_const(m_menus))
        enableSubMenus(*menu);
}

void ActionUpdater::ScheduleUpdate()
{
    // A running timer is not restarted, so releases at 0 and 30 ms give one run at about 50 ms and
    // steady input cannot postpone it.
    if (!m_timer.isActive())
        m_timer.start();
}

bool ActionUpdater::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        ScheduleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
