#pragma once

#include <QWidget>

class TKXGrid;
class TndGridDBA;
class TtpPeg_GclData;
class TtpPegGclGatherData;

// Chainage items over their bills (the inside or the crossing items of a
// range).
class TtpPeg_GclFrame : public QWidget
{
public:
    explicit TtpPeg_GclFrame(QWidget* parent = nullptr);
    // Shows the tables (none: empty grids).
    void SetData(TtpPeg_GclData* data);

    TKXGrid& PegGrid() const { return *m_zgPeg; }
    TKXGrid& BillsGrid() const { return *m_zgGclBills; }

private:
    TKXGrid* m_zgPeg;
    TndGridDBA* m_pegAdapter;
    TKXGrid* m_zgGclBills;
    TndGridDBA* m_billsAdapter;
};

// The merged bills of a range over the chainage items they came from.
class TtpPegGclGatherFrame : public QWidget
{
public:
    explicit TtpPegGclGatherFrame(QWidget* parent = nullptr);
    void SetData(TtpPegGclGatherData* data);

    TKXGrid& GatherGrid() const { return *m_zgGclGather; }
    TKXGrid& RelaGrid() const { return *m_zgGclRela; }

private:
    TKXGrid* m_zgGclGather;
    TndGridDBA* m_gatherAdapter;
    TKXGrid* m_zgGclRela;
    TndGridDBA* m_relaAdapter;
};
