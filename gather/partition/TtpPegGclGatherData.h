#pragma once

#include "dataset/TndMemoryTable.h"

class TtpGatherGclList;

// The bills of a range's inside chainage items merged by bill
// (nddGclGather) and, for each, the items it came from (nddGclRela); the
// relation view shows those of the current merged bill only.
class TtpPegGclGatherData
{
public:
    TtpPegGclGatherData();

    TndDataSet& nddGclGather() const { return m_gather.DataSet(); }
    TndDataView& ndvGclGather() const { return m_gather.View(); }
    TndDataSet& nddGclRela() const { return m_rela.DataSet(); }
    TndDataView& ndvGclRela() const { return m_rela.View(); }

    void Fill(const TtpGatherGclList& gcls);

private:
    TndMemoryTable m_gather;
    TndMemoryTable m_rela;
    bool m_filling = false;
};
