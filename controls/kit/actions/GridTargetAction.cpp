#include "controls/kit/actions/GridTargetAction.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/IGridEditTarget.h"

#include <QApplication>
#include <QWidget>

IGridEditTarget* FocusedGridTarget()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* target = dynamic_cast<IGridEditTarget*>(widget))
            return target->IsEditing() ? nullptr : target;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

GridTargetAction::GridTargetAction(const QString& caption, QObject* parent)
    : QAction(caption, parent)
{
    connect(this, &QAction::triggered, this, [this] { ExecuteAction(); });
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
