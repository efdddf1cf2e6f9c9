#pragma once

#include <memory>

// The record operations an adapter between a grid and its data offers to the
// grid edit actions. The actions find it among the grid's attached
// components and enable themselves by GetActive and the Can… tests.
class IGridDBAAction
{
public:
    virtual ~IGridDBAAction() = default;

    // The adapter's data set or data view is assigned and open.
    virtual bool GetActive() const = 0;
    virtual bool CanInsert() = 0;
    virtual bool CanDelete() = 0;
    virtual bool CanUpMove() = 0;
    virtual bool CanDownMove() = 0;
    // Each returns whether it did something.
    virtual bool Insert() = 0;
    virtual bool Delete() = 0;
    virtual bool UpMove() = 0;
    virtual bool DownMove() = 0;
};

// An adapter whose rows carry work the user typed asks before a delete takes
// them: once per delete command (the tool bar's or a menu's "删除",
// Ctrl+Delete), over the rows of the grid's selection, before any row goes.
// False keeps every row. While the adapter cannot delete at all (its data
// closed, deletes switched off, nothing to delete) it is not asked: it says
// why instead, if it has something to say.
class IGridDeleteQuestion
{
public:
    virtual ~IGridDeleteQuestion() = default;
    virtual bool AskDelete() = 0;
    virtual void TellCannotDelete() = 0;
};

// The level operations of a tree adapter: promote or demote the rows of the
// grid's selection one level; each first asks the adapter's before-event and
// its Can… test.
class IGridTreeDBAAction
{
public:
    virtual ~IGridTreeDBAAction() = default;

    virtual bool CanUpLevel() = 0;
    virtual bool CanDownLevel() = 0;
    virtual bool UpLevel() = 0;
    virtual bool DownLevel() = 0;
};

// The rows of a grid's selection as bookmarks of the adapter's data set, top
// to bottom, collected when the list is made.
class IDBABookMarkList
{
public:
    virtual ~IDBABookMarkList() = default;

    virtual int Count() const = 0;
    // Positions the data set on entry index while that record still exists;
    // false when it has gone.
    virtual bool GotoIndex(int index) = 0;
};

// An adapter over a data set whose records are reached one at a time by
// bookmarks: its Delete removes the current record only, so the delete
// action walks the selection, and rows keep a serial number.
class IGridDataSetDBA
{
public:
    virtual ~IGridDataSetDBA() = default;

    // The bookmarks of the grid's selected rows (empty when inactive or
    // without a grid). Making the list moves the current record.
    virtual std::unique_ptr<IDBABookMarkList> CreateBookMarkList() = 0;
    // Writes 1, 2, 3, ... into the serial-number field where it differs.
    virtual void RenumberSerialNo() = 0;
};

// The tree adapter over a data set: its level operations act on the current
// record's node, so the level actions walk the selection with the tree
// locked and skip the descendants of each moved node.
class IGridDataSetTreeDBA
{
public:
    virtual ~IGridDataSetTreeDBA() = default;

    // While locked the adapter does not expand the collapsed parent of the
    // record that becomes current.
    virtual void LockTree() = 0;
    virtual void UnlockTree() = 0;
    // The number of descendants of the tree's selected node (0 without children).
    virtual int SelectedNodeDescendantCount() const = 0;
};
