#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QMenu;
class GridTargetAction;

// Qt has no idle-time action update: this re-runs the registered enabling
// rules when the focus moves, when the clipboard changes, when a watched
// menu is about to show, and once after input settles (a short single-shot
// timer coalesces key and mouse releases). Rules must be cheap. After the
// rules, a sub-menu of a watched menu whose every command is off is off
// itself: it would open onto nothing to choose.
class ActionUpdater : public QObject
{
public:
    explicit ActionUpdater(QObject* parent = nullptr);
    ~ActionUpdater() override;

    // A rule kept while its owner lives.
    void AddRule(QObject* owner, std::function<void()> rule);
    void AddAction(GridTargetAction* action);
    void WatchMenu(QMenu* menu);

    // Runs every rule now.
    void UpdateNow();
    // Runs them once after the coalescing interval.
    void ScheduleUpdate();
    int CoalesceInterval() const { return m_timer.interval(); }
    // How many times the rules ran (for the tests of the triggers).
    int UpdateCount() const { return m_updates; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Rule {
        QPointer<QObject> owner;
        std::function<void()> rule;
    };
    QList<Rule> m_rules;
    QList<QPointer<QMenu>> m_menus;
    QTimer m_timer;
    int m_updates = 0;
};
