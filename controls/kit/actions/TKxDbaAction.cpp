/*
 * Turns the insert, delete, move and level commands into calls on an adapter found among the
 * grid's links. FindAdapter is the hinge: enabling and running a command both look the adapter up
 * afresh, so nothing about it is kept between calls, and the tree actions override it to search by
 * another interface. Insert and the row moves pass straight through. Delete and the level moves
 * over a data set walk a bookmark list instead, with scope guards that put the grid's rows back
 * however the walk ends.
 */
#include "controls/kit/actions/TKxDbaAction.h"

#include "controls/kit/actions/IGridDBAAction.h"
#include "controls/kit/actions/IGridEditTarget.h"

#include <QObject>
#include <QScopeGuard>

TKxDbaAction::Adapter TKxDbaAction::FindAdapter(IGridEditTarget& target) const
{
    // Links are tried in the order they attached and the first match wins. The cast crosses from
    // QObject to the interface and yields null for a null link, which is then passed over. tree
    // stays null for an adapter without levels.
    for (int i = 0; i < target.LinkCount(); ++i) {
        QObject* link = target.GetLink(i);
        if (auto* dba = dynamic_cast<IGridDBAAction*>(link))
            return { link, dba, dynamic_cast<IGridTreeDBAAction*>(link) };
    }
    return {};
}

bool TKxDbaAction::HandlesTarget(IGridEditTarget& target) const
{
    return FindAdapter(target).component != nullptr;
}

void TKxDbaAction::UpdateTarget(IGridEditTarget& target)
{
    const Adapter adapter = FindAdapter(target);
    // The order of the tests matters: Allowed uses the adapter's pointers unchecked, so dba must
    // be known to be set first. A tree adapter that does not offer IGridDBAAction therefore leaves
    // its commands disabled.
    setEnabled(adapter.dba && adapter.dba->GetActive() && Allowed(adapter));
}

// ---------------------------------------------------------------------------

TKxDbaInsert::TKxDbaInsert(QObject* parent)
    : TKxDbaAction(QStringLiteral("插入"), parent)
{
}

bool TKxDbaInsert::Allowed(const Adapter& adapter) const
{
    return adapter.dba->CanInsert();
}

void TKxDbaInsert::ExecuteTarget(IGridEditTarget& target)
{
    if (const Adapter adapter = FindAdapter(target); adapter.dba)
        adapter.dba->Insert();
}

TKxDbaDelete::TKxDbaDelete(QObject* parent)
    : TKxDbaAction(QStringLiteral("删除"), parent)
{
}

bool TKxDbaDelete::Allowed(const Adapter& adapter) const
{
    return adapter.dba->CanDelete();
}

void TKxDbaDelete::ExecuteTarget(IGridEditTarget& target)
{
    const Adapter adapter = FindAdapter(target);
    if (!adapter.dba)
        return;
    if (OnBeforeDelete) {
        bool allow = true;
        OnBeforeDelete(this, target, allow);
        if (!allow)
            return;
    }
    // The after event goes in as a callback because only DeleteSelectedRows knows whether the
    // adapter's question let the delete go ahead; a refusal skips the event.
    DeleteSelectedRows(adapter.component, target, [&] {
        if (OnAfterDelete)
            OnAfterDelete(this, target);
    });
}

bool DeleteSelectedRows(QObject* component, IGridEditTarget& grid, const std::function<void()>& afterDelete)
{
    auto* dba = dynamic_cast<IGridDBAAction*>(component);
    if (!dba)
        return false;
    if (auto* question = dynamic_cast<IGridDeleteQuestion*>(component)) {
        // A grid that cannot delete now asks nothing: it says why.
        if (!dba->GetActive() || !dba->CanDelete()) {
            question->TellCannotDelete();
            return false;
        }
        if (!question->AskDelete())
            return false;
    }
    // Guards run in reverse order of declaration: over a data set the current row is put back
    // first and afterDelete runs last, also when a delete throws.
    const auto after = qScopeGuard([&] {
        if (afterDelete)
            afterDelete();
    });
    auto* dataSet = dynamic_cast<IGridDataSetDBA*>(component);
    if (!dataSet) {
        // An adapter over a data view deletes the whole selection itself.
        dba->Delete();
        return true;
    }
    // Read before CreateBookMarkList, since making the list moves the current record.
    const int row = grid.GetCurRow();
    const auto restoreRow = qScopeGuard([&] { grid.SetCurRow(row); });
    const std::unique_ptr<IDBABookMarkList> marks = dataSet->CreateBookMarkList();
    // The marks stand for records, not row positions, so they outlast the deletes before them.
    // With three marks and the second record already gone, the first and third are deleted.
    for (int i = 0; i < marks->Count(); ++i) {
        if (marks->GotoIndex(i))
            dba->Delete();
    }
    dataSet->RenumberSerialNo();
    return true;
}

TKxDbaUpMove::TKxDbaUpMove(QObject* parent)
    : TKxDbaAction(QStringLiteral("上移"), parent)
{
}

bool TKxDbaUpMove::Allowed(const Adapter& adapter) const
{
    return adapter.dba->CanUpMove();
}

void TKxDbaUpMove::ExecuteTarget(IGridEditTarget& target)
{
    if (const Adapter adapter = FindAdapter(target); adapter.dba)
        adapter.dba->UpMove();
}

TKxDbaDownMove::TKxDbaDownMove(QObject* parent)
    : TKxDbaAction(QStringLiteral("下移"), parent)
{
}

bool TKxDbaDownMove::Allowed(const Adapter& adapter) const
{
    return adapter.dba->CanDownMove();
}

void TKxDbaDownMove::ExecuteTarget(IGridEditTarget& target)
{
    if (const Adapter adapter = FindAdapter(target); adapter.dba)
        adapter.dba->DownMove();
}

// ---------------------------------------------------------------------------

TKxDbaAction::Adapter TKxTreeDbaAction::FindAdapter(IGridEditTarget& target) const
{
    // Searches by the tree interface, so a plain adapter attached earlier is passed over.
    for (int i = 0; i < target.LinkCount(); ++i) {
        QObject* link = target.GetLink(i);
        if (auto* tree = dynamic_cast<IGridTreeDBAAction*>(link))
            return { link, dynamic_cast<IGridDBAAction*>(link), tree };
    }
    return {};
}

void TKxTreeDbaAction::RunLevel(IGridEditTarget& target, bool up)
{
    const Adapter adapter = FindAdapter(target);
    if (!adapter.tree)
        return;
    const auto move = [&] { return up ? adapter.tree->UpLevel() : adapter.tree->DownLevel(); };
    auto* dataSet = dynamic_cast<IGridDataSetDBA*>(adapter.component);
    auto* dataSetTree = dynamic_cast<IGridDataSetTreeDBA*>(adapter.component);
    if (!dataSet || !dataSetTree) {
        // A tree adapter over an ID tree moves the selected block itself.
        move();
        return;
    }
    const int current = target.GetCurRow();
    const int anchor = target.SelectionAnchorRow();
    const auto reselect = qScopeGuard([&] { target.SelectRows(current, anchor); });
    // Locked before the walk because each GotoIndex makes another record current, and an unlocked
    // adapter would expand its collapsed parent. The unlock guard is declared after reselect, so
    // the tree is unlocked again before the rows are selected.
    dataSetTree->LockTree();
    const auto unlock = qScopeGuard([&] { dataSetTree->UnlockTree(); });
    const std::unique_ptr<IDBABookMarkList> marks = dataSet->CreateBookMarkList();
    // The index advances by whole subtrees: a node at 0 with two descendants sends it to 3, a leaf
    // moves it on by one. This relies on the list running top to bottom. The step is the same when
    // the adapter refuses the move.
    for (int i = 0; i < marks->Count();) {
        if (!marks->GotoIndex(i)) {
            ++i;
            continue;
        }
        // The descendants move with their node: skip their rows.
        const int descendants = dataSetTree->SelectedNodeDescendantCount();
        move();
        i += descendants + 1;
    }
}

TKxTreeDbaUpLevel::TKxTreeDbaUpLevel(QObject* parent)
    : TKxTreeDbaAction(QStringLiteral("升级"), parent)
{
}

bool TKxTreeDbaUpLevel::Allowed(const Adapter& adapter) const
{
    // tree is set by now: UpdateTarget has checked dba, and the tree FindAdapter fills dba only
    // together with tree.
    return adapter.tree->CanUpLevel();
}

void TKxTreeDbaUpLevel::ExecuteTarget(IGridEditTarget& target)
{
    RunLevel(target, true);
}

TKxTreeDbaDownLevel::TKxTreeDbaDownLevel(QObject* parent)
    : TKxTreeDbaAction(QStringLiteral("降级"), parent)
{
}

bool TKxTreeDbaDownLevel::Allowed(const Adapter& adapter) const
{
    return adapter.tree->CanDownLevel();
}

void TKxTreeDbaDownLevel::ExecuteTarget(IGridEditTarget& target)
{
    RunLevel(target, false);
}
