/*
 * Creates the shared grid edit actions and registers each with the updater, which from then on
 * reruns its enabling rule. The struct only holds plain pointers to them and deletes nothing
 * itself.
 */
#include "controls/kit/actions/GridEditActions.h"

#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/actions/TKxGridAction.h"

namespace
{

template <typename Action> Action* make(QObject* parent, ActionUpdater& updater, const char* name)
{
    auto* action = new Action(parent);
    action->setObjectName(QString::fromLatin1(name));
    action->setProperty("category", QStringLiteral("KxGridDBA"));
    // AddAction evaluates the action's state at once, so the name and category are set before it.
    updater.AddAction(action);
    return action;
}

} // namespace

// Members are initialised in their declaration order, which is therefore also the order in which
// the updater runs their rules.
GridEditActions::GridEditActions(QObject* parent, ActionUpdater& updater)
    : KxDbaInsert(make<TKxDbaInsert>(parent, updater, "KxDbaInsert"))
    , KxDbaDelete(make<TKxDbaDelete>(parent, updater, "KxDbaDelete"))
    , KxDbaUpMove(make<TKxDbaUpMove>(parent, updater, "KxDbaUpMove"))
    , KxDbaDownMove(make<TKxDbaDownMove>(parent, updater, "KxDbaDownMove"))
    , KxTreeDbaUpLevel(make<TKxTreeDbaUpLevel>(parent, updater, "KxTreeDbaUpLevel"))
    , KxTreeDbaDownLevel(make<TKxTreeDbaDownLevel>(parent, updater, "KxTreeDbaDownLevel"))
    , KxGridCopy(make<TKxGridCopy>(parent, updater, "KxGridCopy"))
    , KxGridPaste(make<TKxGridPaste>(parent, updater, "KxGridPaste"))
    , KxGridCut(make<TKxGridCut>(parent, updater, "KxGridCut"))
    , KxGridRemapedPaste(make<TKxGridRemapedPaste>(parent, updater, "KxGridRemapedPaste"))
{
}

QList<QAction*> GridEditActions::All() const
{
    // Lists the clipboard commands first, unlike the order of creation.
    return { KxGridCopy, KxGridCut, KxGridPaste, KxGridRemapedPaste, KxDbaInsert, KxDbaDelete, KxDbaUpMove,
        KxDbaDownMove, KxTreeDbaUpLevel, KxTreeDbaDownLevel };
}
