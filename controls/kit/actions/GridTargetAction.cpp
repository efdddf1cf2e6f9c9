#include "controls/kit/actions/GridTargetAction.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/IGridEditTarget.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QWidget>

namespace
{

// The grids whose destructor has begun, each until its QObject part says it
// is going (~QWidget says so before it deletes the grid's children, and a
// child holding the focus may then move it once more).
QSet<const QObject*>& withdrawnGrids()
{
    static QSet<const QObject*> grids;
    return grids;
}

// The actions fixed on a grid.
QSet<GridTargetAction*>& fixedActions()
{
    static QSet<GridTargetAction*> actions;
    return actions;
}

// The grid that holds the focus widget, walking up within its window; none
// outside a grid, and none in a grid that has withdrawn.
IGridEditTarget* gridHolding(QWidget* focus)
{
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (IGridEditTarget::IsWithdrawn(widget))
            return nullptr;
        if (auto* target = dynamic_cast<IGridEditTarget*>(widget))
            return target;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

// A menu, the menu bar or a tool bar: what a user goes through to reach a
// command, not a place one works in.
bool isCommandBar(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget)
            || qobject_cast<const QToolBar*>(widget))
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

// The grid the user last worked in. Opening the menu bar by keyboard (Alt and
// a letter, or Escape out of a menu) puts the focus in the menu bar, and a
// tool bar may hold it too: the commands reached there still act on that
// grid. Focus moving anywhere else outside a grid forgets it.
class LastGrid : public QObject
{
public:
    LastGrid()
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Note(now); });
    }

    void Note(QWidget* focus)
    {
        if (!focus || isCommandBar(focus))
            return;
        IGridEditTarget* grid = gridHolding(focus);
        m_grid = grid;
        m_widget = grid ? grid->EditTargetWidget() : nullptr;
    }

    IGridEditTarget* Grid() const { return m_widget && m_widget->isVisible() ? m_grid : nullptr; }

    void Forget(const IGridEditTarget* grid)
    {
        if (grid == m_grid) {
            m_grid = nullptr;
            m_widget = nullptr;
        }
    }

private:
    QPointer<QWidget> m_widget;
    IGridEditTarget* m_grid = nullptr;
};

QPointer<LastGrid>& lastGridPointer()
{
    static QPointer<LastGrid> memory;
    return memory;
}

LastGrid& lastGrid()
{
    // Parented to the application, so it goes with it.
    QPointer<LastGrid>& memory = lastGridPointer();
    if (!memory) {
        memory = new LastGrid;
        memory->setParent(qApp);
    }
    return *memory;
}

} // namespace

bool IGridEditTarget::IsWithdrawn(const QObject* widget)
{
    return widget && withdrawnGrids().contains(widget);
}

void IGridEditTarget::WithdrawEditTarget()
{
    QWidget* widget = EditTargetWidget();
    if (withdrawnGrids().contains(widget))
        return;
    withdrawnGrids().insert(widget);
    QObject::connect(widget, &QObject::destroyed, [widget] { withdrawnGrids().remove(widget); });
    if (LastGrid* memory = lastGridPointer())
        memory->Forget(this);
    const QList<GridTargetAction*> actions = fixedActions().values();
    for (GridTargetAction* action : actions) {
        if (action->Grid() == this)
            action->SetGrid(nullptr);
    }
}

IGridEditTarget* FocusedGridTarget()
{
    QWidget* focus = QApplication::focusWidget();
    LastGrid& memory = lastGrid();
    memory.Note(focus);
    IGridEditTarget* target = focus && !isCommandBar(focus) ? gridHolding(focus) : memory.Grid();
    return target && !target->IsEditing() ? target : nullptr;
}

GridTargetAction::GridTargetAction(const QString& caption, QObject* parent)
    : QAction(caption, parent)
{
    connect(this, &QAction::triggered, this, [this] { ExecuteAction(); });
    // The memory of the last grid starts with the first action.
    lastGrid();
}

GridTargetAction::~GridTargetAction()
{
    fixedActions().remove(this);
}

void GridTargetAction::SetGrid(IGridEditTarget* grid)
{
    m_grid = grid;
    m_gridWidget = grid ? grid->EditTargetWidget() : nullptr;
    if (grid)
        fixedActions().insert(this);
    else
        fixedActions().remove(this);
}

IGridEditTarget* GridTargetAction::Grid() const
{
    return m_gridWidget ? m_grid : nullptr;
}

IGridEditTarget* GridTargetAction::Target() const
{
    IGridEditTarget* target = Grid();
    if (!target)
        target = FocusedGridTarget();
    return target && HandlesTarget(*target) ? target : nullptr;
}

void GridTargetAction::UpdateAction()
{
    if (IGridEditTarget* target = Target())
        UpdateTarget(*target);
    else
        setEnabled(false);
}

bool GridTargetAction::ExecuteAction()
{
    IGridEditTarget* target = Target();
    if (!target)
        return false;
    return runGuarded([&] { ExecuteTarget(*target); });
}
