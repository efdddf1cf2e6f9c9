#pragma once

#include "dataset/TndMemoryTable.h"

#include <QList>

class TtpPegNode;

// The chainage items of a range (nddPeg) and the bills below them
// (nddGclBills); the bills view shows those of the current item only.
class TtpPeg_GclData
{
public:
    TtpPeg_GclData();

    TndDataSet& nddPeg() const { return m_peg.DataSet(); }
    TndDataView& ndvPeg() const { return m_peg.View(); }
    TndDataSet& nddGclBills() const { return m_gclBills.DataSet(); }
    TndDataView& ndvGclBills() const { return m_gclBills.View(); }

    // One item row per chainage item in list order and one bills row per
    // bill below it; the item view goes to its first row.
    void Fill(const QList<TtpPegNode*>& pegs);

private:
    void refilterBills();

    TndMemoryTable m_peg;
    TndMemoryTable m_gclBills;
    bool m_filling = false;
};
