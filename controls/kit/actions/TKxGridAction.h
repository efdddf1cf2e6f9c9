#pragma once

#include "controls/kit/actions/GridTargetAction.h"

// The clipboard commands of a grid: they act on the selection block of the
// fixed grid, else of the focused grid.
class TKxGridAction : public GridTargetAction
{
public:
    using GridTargetAction::GridTargetAction;
    bool HandlesTarget(IGridEditTarget& target) const override;
};

// "复制": enabled whenever a grid is the target.
class TKxGridCopy : public TKxGridAction
{
public:
    explicit TKxGridCopy(QObject* parent = nullptr);
    void UpdateTarget(IGridEditTarget& target) override;
    void ExecuteTarget(IGridEditTarget& target) override;
};

// "剪切": enabled whenever a grid whose cells take text is the target; over
// one whose cells take none it would only copy.
class TKxGridCut : public TKxGridAction
{
public:
    explicit TKxGridCut(QObject* parent = nullptr);
    void UpdateTarget(IGridEditTarget& target) override;
    void ExecuteTarget(IGridEditTarget& target) override;
};

// "粘贴": enabled while the clipboard holds data of any format and the grid
// takes a paste.
class TKxGridPaste : public TKxGridAction
{
public:
    explicit TKxGridPaste(QObject* parent = nullptr);
    void UpdateTarget(IGridEditTarget& target) override;
    void ExecuteTarget(IGridEditTarget& target) override;
};

// "竖向粘贴": the transposed paste (rows become columns), enabled like paste.
class TKxGridRemapedPaste : public TKxGridAction
{
public:
    explicit TKxGridRemapedPaste(QObject* parent = nullptr);
    void UpdateTarget(IGridEditTarget& target) override;
    void ExecuteTarget(IGridEditTarget& target) override;
};

// The clipboard holds data of some format.
bool ClipboardHasData();
