#pragma once

// What the bills gather reads of the signed-contract bills and of the change
// orders. The modules that keep them implement these interfaces beside their
// tender-module interface; the gather finds them among the tender's modules.

#include <QString>
#include <optional>
#include <vector>

// A bill of the signed contract (签约清单).
struct TGatherDealBill {
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;
};

class IGatherDealBills
{
public:
    virtual ~IGatherDealBills() = default;
    // Every bill of the signed contract, in stored order.
    virtual std::vector<TGatherDealBill> GatherDealBills() const = 0;
};

// A bill of a change order (变更清单); BGID is the ID of its change order.
struct TGatherChangeBill {
    int ID = 0;
    int BGID = 0;
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;
};

// A change order (变更令) as the gather lists it beside its bills.
struct TGatherChangeOrder {
    int ID = 0;
    QString Code;
    QString Name;
    QString ApprovalCode;
    QString DrawingCode;
};

class IGatherChangeOrders
{
public:
    virtual ~IGatherChangeOrders() = default;
    // Every change-order bill, in the order the change-order module keeps them.
    virtual std::vector<TGatherChangeBill> GatherChangeBills() const = 0;
    // The change order of that ID; nullopt when there is none.
    virtual std::optional<TGatherChangeOrder> FindGatherChangeOrder(int id) const = 0;
};
