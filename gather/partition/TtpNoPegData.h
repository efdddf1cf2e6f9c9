#pragma once

#include "dataset/TndMemoryTable.h"

#include <memory>

class TndIDTree;
class TtpGatherTree;

// The gathered rows that lie in no chainage, as a tree (nddNoPegBills with
// its ID tree); amounts and quantities of 0 show as empty cells.
class TtpNoPegData
{
public:
    TtpNoPegData();
    ~TtpNoPegData();

    TndDataSet& nddNoPegBills() const { return m_bills.DataSet(); }
    TndDataView& ndvNoPegBills() const { return m_bills.View(); }
    TndIDTree& Tree() const { return *m_tree; }

    // One row per node of the tree, then the ID tree rebuilt.
    void Fill(const TtpGatherTree& noPegTree);

private:
    TndMemoryTable m_bills;
    std::unique_ptr<TndIDTree> m_tree;
};
