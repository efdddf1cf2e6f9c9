#pragma once

// What the project gather reads of one tender: its measurement bills tree
// with the ledger figures, the stage values of a period by bills ID, its
// payment items with their period amounts, three properties, and the change
// orders and properties that go into the gather database beside the tree.
// The program reads a TProjectData (TProjGatherTender); tests give their own.

#include "gather/project/TCalcData.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

struct TGatherCell {
    double Quantity = 0;
    double TotalPrice = 0;
};

// Deal, Qc, Gather of one period kind.
using TGatherMeasured = std::array<TGatherCell, TMeasureCalc::Count>;

// A stage record's Cur, Pre and End values.
struct TGatherStageValues {
    TGatherMeasured Cur {};
    TGatherMeasured Pre {};
    TGatherMeasured End {};
};

// One node of the tender's measurement bills tree.
struct TGatherBillsRow {
    int ID = 0;
    QString Code;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    QString XiangCode;
    QString MuCode;
    QString JieCode;
    QString XimuCode;
    QString IndexCode;
    std::array<TGatherCell, TCompileCalc::Count> Compile {}; // Org, Mis, Oth, Quantity/TotalPrice
    TGatherMeasured Add {}; // the ledger's accumulated columns
    std::array<double, TProjCalc::DesignCount> Design {};
    // Whether the item has no items under it in its tender's tree.
    bool IsLeaf = true;
};

// A payment item, in display order.
struct TGatherPayItem {
    int ID = 0;
    QString Name;
    int CalcType = 0;
    bool IsMinus = false;
    double TotalPrice = 0;
};

// A payment row's amounts at the audit round the gather reads.
struct TGatherPayValues {
    double Cur = 0;
    double Pre = 0;
    double End = 0;
};

// One period database of a tender.
class IGatherPeriod
{
public:
    virtual ~IGatherPeriod() = default;
    virtual std::optional<TGatherStageValues> StageValues(int billsID) const = 0;
    virtual std::optional<TGatherPayValues> PayValues(int itemID) const = 0;
};

// Rows the gather database takes as they are: the tender's change orders
// (BGL) and properties (ProjProperties).
struct TGatherChangeOrderRow {
    int ID = 0;
    QString Code;
    QString Name;
    double TotalPrice = 0;
    QString Pos_Reason;
    QString Direction;
    QString DrawingCode;
    QString ApprovalCode;
    QString BGLType;
};
struct TGatherPropertyRow {
    int ID = 0;
    QString Name;
    QString PropValue;
};
struct TGatherTenderExtras {
    std::vector<TGatherChangeOrderRow> ChangeOrders;
    std::vector<TGatherPropertyRow> Properties;
};

class IProjGatherTender
{
public:
    virtual ~IProjGatherTender() = default;

    // Walks the measurement bills tree depth-first in pre-order; visit gets
    // each node and what visit answered for its parent (parent for the top
    // level) and answers what its children get.
    using BillsVisit = std::function<void*(const TGatherBillsRow& row, void* parent)>;
    virtual void WalkBills(const BillsVisit& visit, void* parent) = 0;
    // The payment items in display order.
    virtual std::vector<TGatherPayItem> PayItems() = 0;
    // The period the tender has open, at its viewed audit round; nullptr
    // when no period is connected.
    virtual const IGatherPeriod* OpenPeriod() = 0;
    // Period n at its latest audit round, payment amounts read in the
    // columns of the open period's viewed round; the open period itself when
    // n is its number; nullptr for n below 1. The tender keeps each period
    // it opens until it is freed.
    virtual const IGatherPeriod* Period(int n) = 0;
    virtual int PhaseCount() const = 0;
    // The number of the period OpenPeriod reads; 0 when none is connected.
    virtual int OpenPeriodIndex() const { return PhaseCount(); }
    // A property read as a number, 0 when missing or not a number.
    virtual double ReadProperty(const QString& name) = 0;
    virtual TGatherTenderExtras Extras() = 0;
};
