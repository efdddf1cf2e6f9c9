#pragma once

#include "dataset/TndMemoryTable.h"

#include <QString>
#include <memory>
#include <vector>

// A tender picked for the partition.
struct TtpSelectTenderNode {
    int ID = -1; // in the tender list
    int TreeIndex = -1; // the node's position in the tender-list tree (flat order)
    QString Name;
    QString FileName; // under "我的项目"
    double DealTotalPrice = 0;
    int NodeCount = 0; // ledger rows, set by the gather
};
using TtpSelectTenderList = std::vector<std::unique_ptr<TtpSelectTenderNode>>;

// The tenders of the last gather (nddTenders).
class TtpSelectTenderData
{
public:
    TtpSelectTenderData();

    TndDataSet& nddTenders() const { return m_tenders.DataSet(); }
    TndDataView& ndvTenders() const { return m_tenders.View(); }

    void Fill(const TtpSelectTenderList& tenders);

private:
    TndMemoryTable m_tenders;
};
