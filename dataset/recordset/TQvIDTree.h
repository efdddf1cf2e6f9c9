#pragma once

#include "dataset/recordset/TKxIDTree.h"

// Raised by the plain in-memory trees.
QM_DECLARE_ERROR(EQvTree, EQmError);

// A node of a plain tree, with a number of the caller's own (the report
// formulas keep the 1-based number of the source row; 0 for none).
class TQvIDTreeNode : public TKxIDTreeNode
{
public:
    explicit TQvIDTreeNode(TKxIDTree* tree)
        : TKxIDTreeNode(tree)
    {
    }

    int Data = 0;
};

// The same tree as TKxIDTree, filled by the caller instead of from a record
// set: InternalAddNode for every source row, a parent's row before the rows
// of its children, then read through GetCount, GetItem and the nodes. A
// node is shown before it enters the display order; nothing is written back.
class TQvIDTree : public TKxIDTree
{
public:
    TQvIDTree() = default;

    TQvIDTreeNode* GetItem(int index) const { return static_cast<TQvIDTreeNode*>(TKxIDTree::GetItem(index)); }
    TQvIDTreeNode* FindNode(int id) const { return static_cast<TQvIDTreeNode*>(TKxIDTree::FindNode(id)); }
    TQvIDTreeNode* InternalAddNode(int id, int parentID, int nextSiblingID)
    {
        return static_cast<TQvIDTreeNode*>(TKxIDTree::InternalAddNode(id, parentID, nextSiblingID));
    }

protected:
    std::unique_ptr<TKxIDTreeNode> CreateNode() override { return std::make_unique<TQvIDTreeNode>(this); }
    [[noreturn]] void Raise(const QString& message) const override;
    bool VisibleBeforeFlat() const override { return true; }
};
