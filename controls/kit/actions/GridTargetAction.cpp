#include "controls/kit/actions/GridTargetAction.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/IGridEditTarget.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

namespace
{

// The grid that holds the focus widget, walking up within its window; none
// outside a grid.
IGridEditTarget* gridHolding(QWidget* focus)
{
    for (QWidget* widget = focus; widget; widget = widget->parentWidget()) {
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

private:
    QPointer<QWidget> m_widget;
    IGridEditTarget* m_grid = nullptr;
};

LastGrid& lastGrid()
{
    // Parented to the application, so it goes with it.
    static QPointer<LastGrid> memory;
    if (!memory) {
        memory = new LastGrid;
        memory->setParent(qApp);
    }
    return *memory;
}

} // namespace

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

void GridTargetAction::SetGrid(IGridEditTarget* grid)
{
    m_grid = grid;
    m_gridWidget = grid ? grid->EditTargetWidget() : nullptr;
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
