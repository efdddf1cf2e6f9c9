// The ledger's batch replacement and its check-and-clear.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"

#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsBatchReplace.h"
#include "measure/ledger/TBillsCheckAndClear.h"
#include "project/records/TBillsIDTree.h"

namespace
{

// The standard ledger with three bills of 203-1 under item 110: two in the
// same unit (one spelt in capitals), one in another unit.
LedgerRows ledgerWithSameBills()
{
    // Only 130 has a quantity, so it alone brings a total: 10 * 2 = 20. 131 and 132 have just a
    // price and add nothing to item 110, whose sums are set by hand to match.
    LedgerRows rows = standardLedger();
    rows.add(130, 110, {}, QStringLiteral("203-1"), QStringLiteral("挖土方"))
        .with("Units", QStringLiteral("m3"))
        .with("Price", 10.0)
        .with("OrgQuantity", 2.0)
        .with("OrgTotalPrice", 20.0)
        .with("Quantity", 2.0)
        .with("TotalPrice", 20.0);
    rows.add(131, 110, {}, QStringLiteral("203-1"), QStringLiteral("挖土方"))
        .with("Units", QStringLiteral("M3"))
        .with("Price", 10.0);
    rows.add(132, 110, {}, QStringLiteral("203-1"), QStringLiteral("挖土方"))
        .with("Units", QStringLiteral("m2"))
        .with("Price", 10.0);
    rows.set(110, "OrgTotalPrice", 20.0).set(110, "TotalPrice", 20.0);
    return rows;
}

// The price is a text here, while the ledger holds the number 10.0. Units match regardless of
// capitals, so this covers 130 (m3) and 131 (M3) but not 132 (m2).
const TBillsIdentity kOriginal { QStringLiteral("203-1"), QStringLiteral("挖土方"), QStringLiteral("m3"),
    QStringLiteral("10") };

} // namespace

TEST(BatchReplace, ReplacesEveryRecordOfTheSameBillAndRecalculatesOnANewPrice)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(ledgerWithSameBills());
    const TBillsIdentity replacement { QStringLiteral("203-1-a"), QStringLiteral("挖土方（新）"), QStringLiteral("m3"),
        QStringLiteral("12") };
    EXPECT_EQ(ApplyBatchReplace(*tender.compile, kOriginal, replacement), 2);
    // Both records take over the new values in full, including the unit: the M3 of 131 becomes m3.
    for (const int id : { 130, 131 }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(tender.text(id, "B_Code"), QStringLiteral("203-1-a"));
        EXPECT_EQ(tender.text(id, "Name"), QStringLiteral("挖土方（新）"));
        EXPECT_EQ(tender.text(id, "Units"), QStringLiteral("m3"));
        EXPECT_EQ(tender.number(id, "Price"), 12.0);
    }
    EXPECT_EQ(tender.text(132, "B_Code"), QStringLiteral("203-1"));
    EXPECT_EQ(tender.number(132, "Price"), 10.0);
    // Recalculated up to the chapter.
    EXPECT_EQ(tender.number(130, "OrgTotalPrice"), 24.0);
    EXPECT_EQ(tender.number(110, "TotalPrice"), 24.0);
}

TEST(BatchReplace, WithoutANewPriceTheLedgerIsNotRecalculated)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    LedgerRows rows = ledgerWithSameBills();
    rows.set(110, "TotalPrice", 777.0); // a stale sum a recalculation would mend
    tender.open(rows);
    // Only the name differs; the price text is the same "10" as in the original. The replacement
    // still counts both records, but the sum of 777 stays as it was.
    const TBillsIdentity replacement { QStringLiteral("203-1"), QStringLiteral("挖方"), QStringLiteral("m3"),
        QStringLiteral("10") };
    EXPECT_EQ(ApplyBatchReplace(*tender.compile, kOriginal, replacement), 2);
    EXPECT_EQ(tender.text(131, "Name"), QStringLiteral("挖方"));
    EXPECT_EQ(tender.number(110, "TotalPrice"), 777.0);
}

TEST(CheckAndClear, ListsLeavesMeetingEveryTickedCriterion)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(ledgerWithSameBills());
    TBillsCheckAndClear check(*tender.compile);
    const auto ids = [](const std::vector<TBillsCheckAndClear::TNodeData>& found) {
        std::vector<int> result;
        for (const auto& data : found)
            result.push_back(data.id);
        return result;
    };
    // With no criterion ticked the search lists nothing, not every leaf.
    EXPECT_TRUE(check.Search({}).empty());
    // 单位为空 and 数量为0: 104 is measured, 101 has a quantity, 130..132 a unit.
    const std::vector<int> found = ids(check.Search({ true, false, true }));
    // A leaf must meet both ticked criteria. 103 is listed although its LockedInfo is set, and 110
    // is not, since the added bills make it a parent. The IDs come in ledger order.
    EXPECT_EQ(found, (std::vector<int> { 102, 103, 105, 120 }));
    // The second criterion alone picks the leaves without a price: 102 has only a typed total,
    // while 103 and 104 drop out with prices of 5 and 3.
    EXPECT_EQ(ids(check.Search({ false, true, false })), (std::vector<int> { 102, 105, 120 }));

    // Deleting the chosen ones: measured ones stay.
    EXPECT_EQ(check.Delete({ 102, 104, 999 }), (std::vector<int> { 102 }));
    EXPECT_EQ(tender.compile->Tree().FindNode(102), nullptr);
    EXPECT_NE(tender.compile->Tree().FindNode(104), nullptr);
    EXPECT_TRUE(check.Delete({}).empty());
}
