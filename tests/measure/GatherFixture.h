#pragma once

// A small measured ledger for the bills gather, with the signed-contract
// bills and change orders the gather reads beside it:
//
//   1 [1] 第100章至700章
//     10 [1-1] 路基工程                     DrawingCode D-10
//       11 [1-1-1] K1+000~K2+000 (chainage)
//         12 [1-1-1-1] 挖方                 DrawingCode S-1
//           101 bill "101-1" 挖土方 m3 12.5      Quantity 100
//           102 bill "101-2" 挖石方 m3 30         Quantity 10
//         13 [1-1-1-2] 填方
//           103 bill "101-1  " 挖土方 M3 12.5004  Quantity 50 (joins 101)
//           104 bill "101-1" 挖土方 m3 12.502     Quantity 7 (a group of its own)
//       14 [1-1-2] 土方
//         15 [1-1-2-1] 路段A
//           16 [1-1-2-1-1] K5+100 (the item itself a chainage)
//             109 bill "101-1" 挖土方 m3 12.5    Quantity 0, no stage record
//     20 [1-2] 桥梁
//       105 bill "202-1" 钢筋 t 5000 (a parent bill)
//         106 bill "202-1-a" 光圆钢筋 t 4800  Quantity 2
//   108 bill "999-1" 暂列金额 总额 0 at the top level (no item above it)

#include "measure/gathers/IGatherSources.h"
#include "measure/gathers/TGclGatherModel.h"
#include "tests/measure/MeasureFixture.h"

#include <map>

struct FakeDealBills final : IGatherDealBills {
    std::vector<TGatherDealBill> bills;
    std::vector<TGatherDealBill> GatherDealBills() const override { return bills; }
};

struct FakeChangeOrders final : IGatherChangeOrders {
    std::vector<TGatherChangeBill> bills;
    std::map<int, TGatherChangeOrder> orders;
    std::vector<TGatherChangeBill> GatherChangeBills() const override { return bills; }
    std::optional<TGatherChangeOrder> FindGatherChangeOrder(int id) const override
    {
        const auto found = orders.find(id);
        return found == orders.end() ? std::nullopt : std::optional<TGatherChangeOrder>(found->second);
    }
};

// The stage values of a bill that the fixture writes.
struct StageValues {
    double deal = 0, dealTotal = 0, qc = 0, qcTotal = 0;
    double preGather = 0, preGatherTotal = 0;
    double endQc = 0;
};

class GatherLedger
{
public:
    GatherLedger();

    TGatherSource source();
    // Sets a column of a bill's ledger record.
    void setBills(int id, const char* column, const QVariant& value);
    // Writes the bill's stage record (added when missing), rules off.
    void setStage(int id, const StageValues& values);

    MeasureTender tender { RoundingDigits { 3, 2, 2 } };
    FakeDealBills deal;
    FakeChangeOrders changes;
};

// The groups of one gather run, copied out of the callback.
struct GatherResult {
    struct Group {
        TGclNode node; // without its lists
        std::vector<TDetailGclNode> details; // their LeafXmj is gone with the run
        std::vector<int> detailLeafIDs; // -1 for none
        std::vector<TLeafXmjNode> leafItems;
        std::vector<TDetailDealNode> deals;
        std::vector<TDetailBGLNode> changes;
    };
    std::vector<Group> groups;
    std::vector<TLeafXmjNode> leafItems;
    TGatherNode totals;
    int calls = 0;

    const Group* find(const QString& bCode, double price) const;
};

GatherResult runGather(const TGatherSource& source, bool dealDetails, bool changeDetails);
