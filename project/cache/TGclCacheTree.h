#pragma once

#include "project/cache/TCacheTree.h"

#include <QString>

// A row of a bills list read from a workbook: a bill item or a chapter group.
class TGclCacheNode : public TCacheNode
{
public:
    using TCacheNode::TCacheNode;

    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
};

// The tree of a bills list whose items are nested by their codes ("203-1"
// under "203", "203-1-a" under "203-1") and grouped under chapter rows
// without code ("第100章至700章清单合计").
class TGclCacheTree : public TCacheTree
{
public:
    // A new node for a row with that code and name, which becomes LastNode;
    // the caller fills its fields (the walk of the next row reads B_Code).
    // With a code: under the nearest node from LastNode up whose code
    // followed by "-" begins the code, a node without code ending the walk
    // as the parent; at the top level when the walk reaches the root. Without
    // a code: a name holding "第100章至" starts a new top-level group, which
    // becomes ChapterGroup; any other goes last under ChapterGroup (top level
    // when there is none).
    TGclCacheNode* AddGclNode(const QString& code, const QString& name);

    TGclCacheNode* ChapterGroup() const { return m_chapterGroup; }
    TGclCacheNode* LastNode() const { return m_lastNode; }

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;
    void NodeFreeing(TCacheNode* node) override;
    void Clearing() override;

private:
    TCacheNode* parentForCode(const QString& code) const;

    TGclCacheNode* m_chapterGroup = nullptr;
    TGclCacheNode* m_lastNode = nullptr;
};
