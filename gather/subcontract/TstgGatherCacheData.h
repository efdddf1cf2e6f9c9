#pragma once

#include "gather/subcontract/TstgGatherTree.h"

#include <QString>
#include <memory>
#include <vector>

// A tender gathered as a sub tender: its tender-list ID and name.
struct TstgGatherSubTender {
    int ID = 0;
    QString Name;
};

// One finding of the checks: a node only the sub tenders have, why it did
// not fit the base file, and the leaves below it (the node itself when it
// has no children), in tree order.
struct TstgErrorInfo {
    TstgGatherTreeNode* Node = nullptr;
    int ErrorType = 0;
    std::vector<TstgGatherTreeNode*> Leaves;
};

// The whole sub-contract gather in memory: the tree, the sub tenders in the
// order they were gathered, and the findings of the checks.
class TstgGatherCacheData
{
public:
    TstgGatherTree& Tree() { return m_tree; }
    const TstgGatherTree& Tree() const { return m_tree; }
    const std::vector<TstgGatherSubTender>& SubTenders() const { return m_subTenders; }
    const std::vector<TstgErrorInfo>& ErrorInfos() const { return m_errorInfos; }

    // The entry of that tender, appended when there is none.
    const TstgGatherSubTender& GetOrAddSubTender(int id, const QString& name);
    // Appends leaf to the finding of node, created with errorType when node
    // has none yet (a later call keeps the first type).
    void AddError(TstgGatherTreeNode* node, TstgGatherTreeNode* leaf, int errorType);

private:
    TstgGatherTree m_tree;
    std::vector<TstgGatherSubTender> m_subTenders;
    std::vector<TstgErrorInfo> m_errorInfos;
};
