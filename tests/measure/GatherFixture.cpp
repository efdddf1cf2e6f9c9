/*
 * Builds a small measured tender for the gather tests and collects what a gather run hands out.
 * The constructor turns a table of rows into the stored ledger, opens the tender, and then fills
 * in texts and stage values through the open records. The source it gives out points into the
 * fixture, which therefore has to outlive each run made with it. A run copies the nodes inside the
 * callback, so that tests can look at them after the model is gone.
 */
#include "tests/measure/GatherFixture.h"

#include "dataset/TndValue.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"

#include <gtest/gtest.h>

namespace
{

struct LedgerRow {
    int id;
    int parent;
    const char* code;
    const char* bCode;
    const char* name;
    const char* units;
    double price;
    double quantity;
    const char* drawing;
};

// Parents stand before their children and siblings in their final order, because the links are
// made from the order of the rows. The codes, units and prices of 101, 103 and 104 differ slightly
// on purpose: 12.5004 joins 12.5 but 12.502 doesn't, although both are 12.50 at two digits.
const LedgerRow kLedger[] = {
    { 1, -1, "1", "", "第100章至700章", "", 0, 0, "" },
    { 10, 1, "1-1", "", "路基工程", "", 0, 0, "D-10" },
    { 11, 10, "1-1-1", "", "K1+000~K2+000", "", 0, 0, "" },
    { 12, 11, "1-1-1-1", "", "挖方", "", 0, 0, "S-1" },
    { 101, 12, "", "101-1", "挖土方", "m3", 12.5, 100, "" },
    { 102, 12, "", "101-2", "挖石方", "m3", 30, 10, "" },
    { 13, 11, "1-1-1-2", "", "填方", "", 0, 0, "" },
    { 103, 13, "", "101-1  ", "挖土方", "M3", 12.5004, 50, "" },
    { 104, 13, "", "101-1", "挖土方", "m3", 12.502, 7, "" },
    { 14, 10, "1-1-2", "", "土方", "", 0, 0, "" },
    { 15, 14, "1-1-2-1", "", "路段A", "", 0, 0, "" },
    { 16, 15, "1-1-2-1-1", "", "K5+100", "", 0, 0, "" },
    { 109, 16, "", "101-1", "挖土方", "m3", 12.5, 0, "" },
    { 20, 1, "1-2", "", "桥梁", "", 0, 0, "" },
    { 105, 20, "", "202-1", "钢筋", "t", 5000, 0, "" },
    { 106, 105, "", "202-1-a", "光圆钢筋", "t", 4800, 2, "" },
    { 108, -1, "", "999-1", "暂列金额", "总额", 0, 0, "" },
};

} // namespace

GatherLedger::GatherLedger()
{
    std::vector<BillRow> rows;
    for (const LedgerRow& row : kLedger) {
        BillRow bill;
        bill.id = row.id;
        bill.parent = row.parent;
        bill.code = QString::fromUtf8(row.code);
        bill.bCode = QString::fromUtf8(row.bCode);
        bill.price = row.price;
        bill.quantity = row.quantity;
        // The same digits as the tender's own in the header; keep the two alike. Row 103 gives
        // 12.5004 * 50 = 625.02.
        bill.totalPrice = RoundTotalPrice(RoundingDigits { 3, 2, 2 }, row.price * row.quantity);
        // The row follows the sibling added last under the same parent.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (it->parent == row.parent) {
                it->next = row.id;
                break;
            }
        }
        // Added only after the search, or the row would find itself and become its own next
        // sibling.
        rows.push_back(bill);
    }
    tender.writeLedger(rows, 1);
    tender.open();
    // These texts are set on the records, so the tender has to be open by now.
    for (const LedgerRow& row : kLedger) {
        setBills(row.id, "Name", QString::fromUtf8(row.name));
        setBills(row.id, "Units", QString::fromUtf8(row.units));
        setBills(row.id, "DrawingCode", QString::fromUtf8(row.drawing));
    }
    // For 101 the period has 10 + 2 = 12 and 125 + 25 = 150; with 20 and 250 from before, the end
    // values are 32 and 400.
    setStage(101, { 10, 125, 2, 25, 20, 250, 2 });
    setStage(102, { 1, 30, 0, 0, 0, 0, 0 });
    setStage(103, { 5, 62.5, 0, 0, 0, 0, 0 });
    // A stage record full of zeros, unlike 109, which has no record at all.
    setStage(104, { 0, 0, 0, 0, 0, 0, 0 });
    setStage(106, { 1, 4800, 0, 0, 0, 0, 0 });
}

TGatherSource GatherLedger::source()
{
    TGatherSource source;
    source.tree = &tender.measure->Tree();
    source.decimal = &tender.owner.decimal;
    source.dealBills = &deal;
    source.changeOrders = &changes;
    return source;
}

void GatherLedger::setBills(int id, const char* column, const QVariant& value)
{
    TBillsRecord* record = tender.bills(id);
    // A failed ASSERT leaves only this function, before the null record is used; the calling test
    // runs on.
    ASSERT_TRUE(record) << id;
    record->ValueByName(QLatin1String(column))->SetAsVariant(value);
}

void GatherLedger::setStage(int id, const StageValues& v)
{
    {
        // With the rules off, nothing derives the sums, so each gather and end figure is written
        // out below. The inner block restores the rules before the records are linked.
        TStageData::UpdateGuard rulesOff(*tender.stage);
        TStageRecord* record = tender.stage->FindOrAddRecord(id);
        ASSERT_TRUE(record) << id;
        const double gather = v.deal + v.qc;
        const double gatherTotal = v.dealTotal + v.qcTotal;
        record->DealQuantity()->SetAsFloat(v.deal);
        record->DealTotalPrice()->SetAsFloat(v.dealTotal);
        record->QcQuantity()->SetAsFloat(v.qc);
        record->QcTotalPrice()->SetAsFloat(v.qcTotal);
        record->GatherQuantity()->SetAsFloat(gather);
        record->GatherTotalPrice()->SetAsFloat(gatherTotal);
        // The earlier periods are taken to hold no change quantities, so their deal figures equal
        // their gather figures.
        record->PreDealQuantity()->SetAsFloat(v.preGather);
        record->PreDealTotalPrice()->SetAsFloat(v.preGatherTotal);
        record->PreGatherQuantity()->SetAsFloat(v.preGather);
        record->PreGatherTotalPrice()->SetAsFloat(v.preGatherTotal);
        record->EndDealQuantity()->SetAsFloat(v.preGather + v.deal);
        record->EndDealTotalPrice()->SetAsFloat(v.preGatherTotal + v.dealTotal);
        record->EndQcQuantity()->SetAsFloat(v.endQc);
        record->EndQcTotalPrice()->SetAsFloat(v.qcTotal);
        record->EndGatherQuantity()->SetAsFloat(v.preGather + gather);
        record->EndGatherTotalPrice()->SetAsFloat(v.preGatherTotal + gatherTotal);
    }
    // Linked again after each call, as FindOrAddRecord may have added a record.
    tender.measure->LinkStageRecords();
}

const GatherResult::Group* GatherResult::find(const QString& bCode, double price) const
{
    // Prices are compared exactly, so a test must pass the very value the group holds. The pointer
    // is into groups and lives no longer than this result.
    for (const Group& group : groups) {
        if (group.node.B_Code == bCode && group.node.Price == price)
            return &group;
    }
    return nullptr;
}

GatherResult runGather(const TGatherSource& source, bool dealDetails, bool changeDetails)
{
    GatherResult result;
    TGclGatherModel model(source);
    model.DealDetails = dealDetails;
    model.ChangeDetails = changeDetails;
    model.OnGathered = [&](const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>& leafItems,
                           const TGatherNode& totals) {
        // Lets a test see how often the callback ran, even when it brought no groups.
        ++result.calls;
        for (const TGclNode* node : groups) {
            GatherResult::Group& group = result.groups.emplace_back();
            group.node = *node;
            // The copied node still has the run's lists; they are emptied here and their contents
            // copied one by one below.
            group.node.DetailGcl.clear();
            group.node.DetailDeal.clear();
            group.node.DetailBGL.clear();
            group.node.LeafXmj.clear();
            for (int i = 0; i < node->GetDetailGclCount(); ++i) {
                const TDetailGclNode& detail = node->GetDetailGcl(i);
                group.details.push_back(detail);
                // The ID is noted now, because the copied detail's LeafXmj pointer is of no use
                // after the run.
                group.detailLeafIDs.push_back(detail.LeafXmj ? detail.LeafXmj->ID : -1);
            }
            for (const TLeafXmjNode* item : node->LeafXmj)
                group.leafItems.push_back(*item);
            for (int i = 0; i < node->GetDetailDealCount(); ++i)
                group.deals.push_back(node->GetDetailDeal(i));
            for (int i = 0; i < node->GetDetailBGLCount(); ++i)
                group.changes.push_back(node->GetDetailBGL(i));
        }
        for (const TLeafXmjNode* item : leafItems)
            result.leafItems.push_back(*item);
        result.totals = totals;
    };
    model.Execute();
    return result;
}
