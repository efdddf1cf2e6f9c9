#pragma once

#include <QAction>
#include <QPointer>

class IGridEditTarget;

// The grid that has the keyboard focus: the first grid found walking up from
// the focus widget, none while one of its cells is being edited. While a
// menu, the menu bar or a tool bar holds the focus (or no widget does), the
// grid the focus was last in, as long as it is shown.
IGridEditTarget* FocusedGridTarget();

// The common part of the grid edit actions: they work on a fixed grid when
// one is set, else on whichever grid has the focus. With no target that the
// action handles, it is disabled. An ActionUpdater runs UpdateAction on
// focus, clipboard and menu changes.
class GridTargetAction : public QAction
{
public:
    GridTargetAction(const QString& caption, QObject* parent);
    ~GridTargetAction() override;

    // A fixed grid (its widget must implement IGridEditTarget); cleared when
    // the grid withdraws, at the start of its destructor.
    void SetGrid(IGridEditTarget* grid);
    IGridEditTarget* Grid() const;

    // The fixed grid, else the focused grid; none when the action does not
    // handle it.
    IGridEditTarget* Target() const;

    virtual bool HandlesTarget(IGridEditTarget& target) const = 0;
    // Sets Enabled for a handled target.
    virtual void UpdateTarget(IGridEditTarget& target) = 0;
    // Runs the command on a handled target; the main window's batch insert
    // calls it on the ledger grid directly.
    virtual void ExecuteTarget(IGridEditTarget& target) = 0;

    // Re-runs the enabling rule.
    void UpdateAction();
    // What a trigger runs: the command on the current target, failures shown
    // to the user. Returns whether a target ran it without failure.
    bool ExecuteAction();

private:
    QPointer<QWidget> m_gridWidget;
    IGridEditTarget* m_grid = nullptr;
};
