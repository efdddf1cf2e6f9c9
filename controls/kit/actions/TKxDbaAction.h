#pragma once

#include "controls/kit/actions/GridTargetAction.h"

#include <functional>

class IGridDBAAction;
class QObject;
class IGridTreeDBAAction;

// The record commands of a grid: they reach the grid's data through the
// first attached component that offers IGridDBAAction, and are enabled while
// that adapter's data is active and its Can… test allows.
class TKxDbaAction : public GridTargetAction
{
public:
    using GridTargetAction::GridTargetAction;

    // The adapter a command works on, as the interfaces it offers.
    struct Adapter {
        QObject* component = nullptr;
        IGridDBAAction* dba = nullptr;
        IGridTreeDBAAction* tree = nullptr;
    };
    // The first attached component with the interface the command needs.
    virtual Adapter FindAdapter(IGridEditTarget& target) const;

    bool HandlesTarget(IGridEditTarget& target) const override;
    void UpdateTarget(IGridEditTarget& target) override;

    // Asked before the delete command deletes; after it, in every case.
    std::function<void(TKxDbaAction* sender, IGridEditTarget& target, bool& allow)> OnBeforeDelete;
    std::function<void(TKxDbaAction* sender, IGridEditTarget& target)> OnAfterDelete;

protected:
    // The member's own Can… test.
    virtual bool Allowed(const Adapter& adapter) const = 0;
};

// The one delete of a grid's selected rows, whichever way the user asks for
// it: "删除" of the tool bar, a menu or a pop-up, and Ctrl+Delete in the
// grid. The adapter (a component attached to the grid that offers
// IGridDBAAction) asks its question first when it has one (once, over the
// whole selection); an adapter with a question that cannot delete now asks
// nothing and says why instead (TellCannotDelete). Then a data-set adapter
// deletes the selected records one at a time (skipping records that have
// gone meanwhile) and renumbers its serial numbers, the grid's current row
// put back, and any other adapter deletes the selection itself. afterDelete
// runs once the question let the delete go ahead, also when it fails. False
// when the question kept the rows or the adapter could not delete.
bool DeleteSelectedRows(QObject* adapter, IGridEditTarget& grid, const std::function<void()>& afterDelete = {});

// "插入"
class TKxDbaInsert : public TKxDbaAction
{
public:
    explicit TKxDbaInsert(QObject* parent = nullptr);
    void ExecuteTarget(IGridEditTarget& target) override;

protected:
    bool Allowed(const Adapter& adapter) const override;
};

// "删除": the before-delete event may veto, then DeleteSelectedRows with the
// after-delete event.
class TKxDbaDelete : public TKxDbaAction
{
public:
    explicit TKxDbaDelete(QObject* parent = nullptr);
    void ExecuteTarget(IGridEditTarget& target) override;

protected:
    bool Allowed(const Adapter& adapter) const override;
};

// "上移"
class TKxDbaUpMove : public TKxDbaAction
{
public:
    explicit TKxDbaUpMove(QObject* parent = nullptr);
    void ExecuteTarget(IGridEditTarget& target) override;

protected:
    bool Allowed(const Adapter& adapter) const override;
};

// "下移"
class TKxDbaDownMove : public TKxDbaAction
{
public:
    explicit TKxDbaDownMove(QObject* parent = nullptr);
    void ExecuteTarget(IGridEditTarget& target) override;

protected:
    bool Allowed(const Adapter& adapter) const override;
};

// The level commands: they need an attached component that offers
// IGridTreeDBAAction (and IGridDBAAction for its active state).
class TKxTreeDbaAction : public TKxDbaAction
{
public:
    using TKxDbaAction::TKxDbaAction;
    Adapter FindAdapter(IGridEditTarget& target) const override;

protected:
    // Promotes (up) or demotes the selected rows. A tree adapter over a data
    // set moves one node at a time with its tree locked, skipping the
    // descendants of each moved node, which move with it; the selection of
    // whole rows is restored afterwards.
    void RunLevel(IGridEditTarget& target, bool up);
};

// "升级"
class TKxTreeDbaUpLevel : public TKxTreeDbaAction
{
public:
    explicit TKxTreeDbaUpLevel(QObject* parent = nullptr);
    void ExecuteTarget(IGridEditTarget& target) override;

protected:
    bool Allowed(const Adapter& adapter) const override;
};

// "降级"
class TKxTreeDbaDownLevel : public TKxTreeDbaAction
{
public:
    explicit TKxTreeDbaDownLevel(QObject* parent = nullptr);
    void ExecuteTarget(IGridEditTarget& target) override;

protected:
    bool Allowed(const Adapter& adapter) const override;
};
