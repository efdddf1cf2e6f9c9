// Amounts of the ledger: edits carried up through the ancestors, the whole
// ledger recalculated ("台账计算"), branches recalculated after structural
// changes, and the flags the compile view keeps.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SmallStack.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "tools/TenderGenerator.h"

#include <random>

using Kind = IUserInteraction::Kind;

namespace
{

// Price, the formulas and CalcType are not in this list, so two snapshots that compare equal say
// nothing about those inputs.
const char* const kAmountColumns[]
    = { "OrgTotalPrice", "MisTotalPrice", "OthTotalPrice", "TotalPrice", "Quantity", "OrgQuantity", "DgnPrice" };

// The amounts of every record, by ID.
std::map<int, std::vector<double>> amounts(const LedgerTender& tender)
{
    // Keyed by ID, so a snapshot does not depend on record order and can be compared after nodes
    // have moved. Position i in each vector belongs to kAmountColumns[i], which is how to read a
    // failed comparison.
    std::map<int, std::vector<double>> result;
    const TndDataSet& set = tender.bills->nddBills();
    for (int i = 0; i < set.RecordCount(); ++i) {
        const int id = set.Records(i)->ValueByName(QStringLiteral("ID"))->AsInteger();
        for (const char* column : kAmountColumns)
            result[id].push_back(tender.number(id, column));
    }
    return result;
}

// 1 [1]
//   100 [1-1]   DgnQuantity1 4
//     101 bill
//     102 bill
//     103 [1-1-1]
//       104 bill
//   110 [1-2]
LedgerRows smallLedger()
{
    // A row with the third argument is a work-breakdown item, one with the fourth a bill. No row
    // carries a price or an amount, so each test types or plants its own.
    LedgerRows rows;
    rows.add(1, -1, QStringLiteral("1"), {});
    // The 4 is the divisor of DgnPrice. The 99 is planted on a parent, where no sum of its
    // children would give it, so a calculation that overwrites a parent's quantity shows up.
    rows.add(100, 1, QStringLiteral("1-1"), {}).with("DgnQuantity1", 4.0).with("Quantity", 99.0);
    rows.add(101, 100, {}, QStringLiteral("101-1"));
    rows.add(102, 100, {}, QStringLiteral("101-2"));
    rows.add(103, 100, QStringLiteral("1-1-1"), {});
    rows.add(104, 103, {}, QStringLiteral("102-1"));
    rows.add(110, 1, QStringLiteral("1-2"), {});
    return rows;
}

} // namespace

// Types the components of three bills one at a time and checks each level. An edit has to pass on
// the difference it makes: were the full amount passed on, the later edits of 101 would count its
// first 25 again in 100 and 1.
TEST(CompileCalc, EditsCarryEachAmountChangeUpOnce)
{
    ScriptedInteraction ui;
    LedgerTender tender(RoundingDigits { 3, 2, 2 });
    tender.open(smallLedger());
    tender.type(101, "Price", QStringLiteral("2.5"));
    tender.type(101, "OrgQuantity", QStringLiteral("10"));
    tender.type(101, "MisQuantity", QStringLiteral("-2"));
    tender.type(104, "Price", QStringLiteral("3"));
    tender.type(104, "OthQuantity", QStringLiteral("1.5"));
    tender.type(102, "OrgTotalPrice", QStringLiteral("100.004"));
    ASSERT_TRUE(ui.texts(Kind::Error).isEmpty());

    struct Case {
        int id;
        double org, mis, oth, total, quantity;
    };
    // Bill 101 has 2.5 × 10 = 25 and 2.5 × -2 = -5, total 20, quantity 10 - 2 = 8. The 100.004
    // typed into 102 is rounded to two decimals, 100. Item 103 passes on the 4.5 of 104 (3 × 1.5),
    // so 100 gets 25 + 100 = 125 and 125 - 5 + 4.5 = 124.5.
    const Case cases[] = {
        { 101, 25, -5, 0, 20, 8 },
        { 102, 100, 0, 0, 100, 0 },
        { 104, 0, 0, 4.5, 4.5, 1.5 },
        { 103, 0, 0, 4.5, 4.5, 0 },
        { 100, 125, -5, 4.5, 124.5, 99 }, // a parent's own quantity is no sum
        { 1, 125, -5, 4.5, 124.5, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(tender.number(c.id, "OrgTotalPrice"), c.org);
        EXPECT_DOUBLE_EQ(tender.number(c.id, "MisTotalPrice"), c.mis);
        EXPECT_DOUBLE_EQ(tender.number(c.id, "OthTotalPrice"), c.oth);
        EXPECT_DOUBLE_EQ(tender.number(c.id, "TotalPrice"), c.total);
        EXPECT_DOUBLE_EQ(tender.number(c.id, "Quantity"), c.quantity);
    }
    // The quotient is 31.125, and the half is rounded up at two decimals.
    EXPECT_DOUBLE_EQ(tender.number(100, "DgnPrice"), 31.13); // 124.5 / 4
    // Without a design quantity there is nothing to divide by, and the cell stays null rather than
    // 0.
    EXPECT_TRUE(tender.variant(1, "DgnPrice").isNull());

    // A new price reprices every component of the bill.
    tender.type(101, "Price", QStringLiteral("3"));
    // 3 × 10 - 3 × 2 = 24, which is 4 more than before; the top goes from 124.5 to 128.5 by the
    // same 4.
    EXPECT_DOUBLE_EQ(tender.number(101, "TotalPrice"), 24);
    EXPECT_DOUBLE_EQ(tender.number(1, "TotalPrice"), 128.5);
}

// Compares two ways to the same figures: thousands of differences carried up by single edits, and
// one calculation from the inputs. The expected values come from the edits themselves, so the test
// holds for whatever numbers the generator draws.
TEST(CompileCalc, RecalculatingTheWholeLedgerEqualsTheEditsThatBuiltIt)
{
    ScriptedInteraction ui;
    TenderSpec spec;
    spec.bills = 600;
    spec.seed = 11;
    const GeneratedTender generated = generateLedger(spec);
    LedgerRows rows;
    // These point into generated.bills, which therefore has to stay alive and unchanged until the
    // end of the test.
    std::vector<const GeneratedBill*> leaves;
    for (const GeneratedBill& bill : generated.bills) {
        rows.add(bill.id, bill.parentId, bill.code, bill.bCode, bill.name);
        if (bill.isLeaf)
            leaves.push_back(&bill);
    }
    // Guards against a generated ledger with too few leaves to exercise the mix of edits below.
    ASSERT_GT(leaves.size(), 100u);
    LedgerTender tender(RoundingDigits { 3, 2, 2 });
    tender.open(rows);

    // Every leaf gets its values typed, in random order, some twice; a few
    // take typed amounts and formulas.
    std::mt19937 rng(5);
    // The order of the vector is fixed from here on: the second round of edits relies on it to
    // know which leaf took which kind of edit.
    std::shuffle(leaves.begin(), leaves.end(), rng);
    // The range starts below zero, so some amounts are negative and sums also shrink.
    std::uniform_real_distribution<double> quantity(-20, 500);
    const auto number = [](double x) { return QString::number(x, 'f', 4); };
    int n = 0;
    for (const GeneratedBill* leaf : leaves) {
        // The case depends on the position in the shuffled vector. Positions 0, 5, 10 and so on
        // take typed amounts; the other cases type price and quantity in opposite orders, as
        // either may come first.
        switch (n++ % 5) {
        case 0:
            tender.type(leaf->id, "OrgTotalPrice", number(leaf->totalPrice + 0.0049));
            // Seldom a whole amount: an ID of 10 gives 10/7 = 1.428…, stored as 1.43.
            tender.type(leaf->id, "MisTotalPrice", QStringLiteral("%1/7").arg(leaf->id));
            break;
        case 1:
            tender.type(leaf->id, "OrgQuantity", QStringLiteral("%1*1.5").arg(leaf->quantity));
            tender.type(leaf->id, "Price", number(leaf->price + 0.005));
            break;
        default:
            tender.type(leaf->id, "Price", number(leaf->price));
            tender.type(leaf->id, "OrgQuantity", number(leaf->quantity));
            tender.type(leaf->id, "MisQuantity", number(quantity(rng)));
            tender.type(leaf->id, "OthQuantity", number(quantity(rng) / 3));
            break;
        }
    }
    for (size_t i = 7; i < leaves.size(); i += 7) {
        // Here i is the same position that chose the case above, so multiples of 5 are the leaves
        // with typed amounts, for example 35.
        if (i % 5 == 0)
            continue; // typed amounts take no quantities
        // The condition groups as (price > 0 && i is odd). Position 7 gets a new price if it had
        // one, position 14 a new OthQuantity.
        tender.type(leaves[i]->id, leaves[i]->price > 0 && i % 2 ? "Price" : "OthQuantity", number(quantity(rng)));
    }
    // Refused edits would leave cells empty on both sides of the comparison, and it would pass
    // while testing little.
    ASSERT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();

    const auto byEdits = amounts(tender);
    double leafSum = 0;
    for (const GeneratedBill* leaf : leaves)
        leafSum += tender.number(leaf->id, "TotalPrice");
    // Saving clears the pending changes, so that HasChanges below speaks of CalculateAll alone.
    tender.bills->Save();

    tender.compile->CalculateAll();
    // The comparison is exact. Differences added up over many edits must leave no floating-point
    // residue against a sum made in one go.
    EXPECT_EQ(amounts(tender), byEdits);
    // A recalculation that finds every figure right must not leave the ledger marked as changed.
    EXPECT_FALSE(tender.bills->nddBills().HasChanges());
    double topSum = 0;
    for (const TndIDTreeNode* top : tender.compile->Tree().Root()->Children())
        topSum += tender.number(top->ID(), "TotalPrice");
    // The tolerance is for this test's own two sums, which add unrounded doubles in different
    // orders.
    EXPECT_NEAR(topSum, leafSum, 1e-3);
}

TEST(CompileCalc, ADeepChainIsCalculatedAndEditedOnASmallStack)
{
    // 10,000 levels, as a tender from outside may carry them: node n is the
    // only child of n - 1, and the last one is a bill of 2 x 3.5. A walk
    // that recursed per level would overflow the small stack.
    constexpr int kLevels = 10000;
    // One row goes in through the fixture and the rest by SQL straight into the table, with no
    // amounts stored.
    LedgerTender tender(RoundingDigits { 3, 2, 2 });
    tender.open(LedgerRows().add(1, -1, QStringLiteral("1"), {}));
    // The recursion yields 2 to kLevels, which with row 1 makes kLevels nodes. Each is an only
    // child, hence -1 as its next sibling.
    tender.db.execute(QStringLiteral("WITH RECURSIVE chain(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM chain WHERE n < "
                                     "?) INSERT INTO Bills (ID, ParentID, NextSiblingID, Code, Name) SELECT n, n - 1, "
                                     "-1, '1-' || n, '' FROM chain"),
        { kLevels });
    tender.db.execute(QStringLiteral("UPDATE Bills SET Code = NULL, B_Code = '203-1', Price = 2, OrgQuantity = 3.5 "
                                     "WHERE ID = ?"),
        { kLevels });
    // The rows were written behind the open tender, so it has to read the table again before its
    // tree has them.
    tender.reopen();
    ASSERT_EQ(tender.compile->Tree().GetCount(), kLevels);

    RunOnSmallStack([&] { tender.compile->CalculateAll(); });
    // Bottom, middle and top: a walk that stopped partway would leave the upper ones without the
    // 7.
    for (const int id : { kLevels, kLevels / 2, 1 }) {
        EXPECT_DOUBLE_EQ(tender.number(id, "OrgTotalPrice"), 7) << id;
        EXPECT_DOUBLE_EQ(tender.number(id, "TotalPrice"), 7) << id;
    }

    // The edit climbs from the last node through 9,999 ancestors, adding 2 × 4 - 7 = 1 to each.
    RunOnSmallStack([&] { tender.type(kLevels, "OrgQuantity", QStringLiteral("4")); });
    for (const int id : { kLevels, kLevels / 2, 1 })
        EXPECT_DOUBLE_EQ(tender.number(id, "TotalPrice"), 8) << id;

    // The branch recalculation after a structural change walks the chain too.
    tender.set(kLevels, "OrgQuantity", 5);
    // Starts at the top and has to bring the new 2 × 5 = 10 up from the deepest node.
    RunOnSmallStack([&] { tender.compile->RecalculateNode(1); });
    EXPECT_DOUBLE_EQ(tender.number(1, "TotalPrice"), 10);
}

TEST(CompileCalc, CalculateAllKeepsTypedAmountsAndParentQuantities)
{
    LedgerTender tender;
    LedgerRows rows = smallLedger();
    // Stored values that disagree with their inputs.
    rows.set(101, "Price", 2.0).set(101, "OrgQuantity", 3.0).set(101, "OrgTotalPrice", 999.0).set(101, "CalcType", 0);
    // Same price and quantity as 101, but CalcType 1 marks the amount as typed: the 50 stands,
    // where 101 is reset from 999 to 2 × 3 = 6.
    rows.set(102, "Price", 2.0).set(102, "OrgQuantity", 3.0).set(102, "OrgTotalPrice", 50.0).set(102, "CalcType", 1);
    rows.set(104, "MisTotalPrice", 7.0);
    rows.set(1, "TotalPrice", 1.0);
    tender.open(rows);
    tender.compile->CalculateAll();
    EXPECT_EQ(tender.number(101, "OrgTotalPrice"), 6);
    EXPECT_EQ(tender.number(102, "OrgTotalPrice"), 50);
    // The quantity is still summed from its components even though the amount ignores it.
    EXPECT_EQ(tender.number(102, "Quantity"), 3);
    EXPECT_EQ(tender.number(104, "MisTotalPrice"), 0); // CalcType 0: price × quantity
    EXPECT_EQ(tender.number(100, "Quantity"), 99);
    // 6 + 50, with nothing from 103; divided by the design quantity 4 this gives the DgnPrice of
    // 14 below.
    EXPECT_EQ(tender.number(100, "OrgTotalPrice"), 56);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 56);
    EXPECT_EQ(tender.number(100, "DgnPrice"), 14);
}

// Starts from stored sums that already agree (6 + 50 = 56). Adding the children's amounts again on
// a parent edit would turn 56 into 112.
TEST(CompileCalc, AParentEditNeverCountsLoadedChildrenTwice)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    LedgerRows rows = smallLedger();
    rows.set(101, "Price", 2.0).set(101, "OrgQuantity", 3.0).set(101, "OrgTotalPrice", 6.0).set(101, "TotalPrice", 6.0);
    rows.set(102, "OrgTotalPrice", 50.0).set(102, "TotalPrice", 50.0).set(102, "CalcType", 1);
    // The price of 8 is the stray one: a parent's amount comes from its children, not from its
    // price.
    rows.set(100, "Price", 8.0).set(100, "OrgTotalPrice", 56.0).set(100, "TotalPrice", 56.0);
    rows.set(1, "OrgTotalPrice", 56.0).set(1, "TotalPrice", 56.0);
    tender.open(rows);

    // A stray price on a parent may be cleared: its children are repriced
    // and pass on only what changed, which is nothing.
    tender.type(100, "Price", QString());
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_EQ(tender.number(100, "Price"), 0);
    EXPECT_EQ(tender.number(100, "OrgTotalPrice"), 56);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 56);

    // Clearing a parent's amounts is no edit.
    for (const char* column : { "OrgTotalPrice", "TotalPrice" }) {
        tender.type(1, column, QString());
        EXPECT_EQ(tender.number(1, column), 56);
    }
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// Takes one ledger through a delete, two demotions and a promotion. The steps build on each other,
// so a changed step shifts the expected sums of those after it.
TEST(CompileCalc, StructuralChangesRecalculateTheTouchedParents)
{
    LedgerTender tender(RoundingDigits { 3, 2, 2 });
    tender.open(smallLedger());
    tender.type(101, "Price", QStringLiteral("2"));
    tender.type(101, "OrgQuantity", QStringLiteral("3"));
    tender.type(102, "OrgTotalPrice", QStringLiteral("50"));
    tender.type(104, "Price", QStringLiteral("1"));
    tender.type(104, "OrgQuantity", QStringLiteral("7"));
    // 6 from 101, 50 from 102 and 7 from 104.
    ASSERT_EQ(tender.number(1, "TotalPrice"), 63);
    TCompileBillsIDTree& tree = tender.compile->Tree();

    // Deleting a bill takes its amount out of every ancestor.
    ASSERT_TRUE(tree.DeleteNode(tree.FindNode(102)));
    EXPECT_EQ(tender.number(100, "OrgTotalPrice"), 13);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 13);

    // Demoting 110 under 103 moves nothing of value.
    ASSERT_TRUE(tree.FindNode(110)->DownLevel());
    // The first step put 110 under 100, the second puts it under 103, next to 104. That makes it
    // the later sibling which 104 takes along as a child when promoted.
    ASSERT_TRUE(tree.FindNode(110)->DownLevel());
    EXPECT_EQ(tree.FindNode(110)->Parent()->ID(), 103);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 13);
    // Promoting 104 makes it the parent of 110: it drops its own price and
    // quantity, and its amount leaves 103 and every ancestor.
    ASSERT_TRUE(tree.FindNode(104)->UpLevel());
    EXPECT_EQ(tree.FindNode(104)->Parent()->ID(), 100);
    EXPECT_EQ(tree.FindNode(110)->Parent()->ID(), 104);
    EXPECT_EQ(tender.number(104, "Price"), 0);
    EXPECT_EQ(tender.number(103, "TotalPrice"), 0);
    // Only 101 still has an amount: the 7 of 104 went with its price and quantity, as its new
    // child 110 has none.
    EXPECT_EQ(tender.number(100, "OrgTotalPrice"), 6);
    EXPECT_EQ(tender.number(1, "TotalPrice"), 6);
    const auto afterMoves = amounts(tender);
    tender.compile->CalculateAll();
    // The sums left by the structural changes must already be what a full calculation gives.
    EXPECT_EQ(amounts(tender), afterMoves);

    // RecalculateNode of an unknown ID does nothing.
    tender.compile->RecalculateNode(9999);
    EXPECT_EQ(amounts(tender), afterMoves);
}

TEST(CompileCalc, LockFlagsFollowTheLedgerLock)
{
    LedgerTender tender;
    LedgerRows rows = smallLedger();
    for (const int id : { 100, 101, 103, 104 })
        rows.set(id, "LockedLevel", true);
    rows.set(102, "LockedInfo", false);
    tender.open(rows);

    tender.compile->FixLockFlags();
    for (const int id : { 100, 101, 103, 104 })
        EXPECT_TRUE(tender.variant(id, "LockedInfo").toBool()) << id;
    // The lock is set row by row: 102 stays open although its parent 100 is locked, and 1 although
    // its child is.
    EXPECT_FALSE(tender.variant(102, "LockedInfo").toBool());
    EXPECT_FALSE(tender.variant(1, "LockedInfo").toBool());

    // Unlocking a node unlocks what a period locked below it.
    tender.type(100, "LockedInfo", QStringLiteral("False"));
    // Unlocking does reach down the branch, including 104 two levels below.
    for (const int id : { 100, 101, 103, 104 })
        EXPECT_FALSE(tender.variant(id, "LockedInfo").toBool()) << id;
}

TEST(CompileCalc, BillsAddedAfterMeasurementBeganAreChangeBills)
{
    struct Case {
        int phaseCount;
        bool unlocked;
        bool changeBill;
    };
    // Both conditions matter: without a period, or with the tender unlocked, an added bill is an
    // ordinary one.
    for (const Case c : { Case { 0, false, false }, Case { 1, false, true }, Case { 2, true, false } }) {
        SCOPED_TRACE(c.phaseCount);
        LedgerTender tender;
        tender.owner.phaseCount = c.phaseCount;
        tender.owner.unlocked = c.unlocked;
        tender.open(smallLedger());
        const int id = tender.compile->Tree().Add(110, -1)->ID();
        EXPECT_EQ(tender.variant(id, "IsMeasureAdd").toBool(), c.changeBill);
    }
}

TEST(CompileCalc, GatherTicksAskBeforeUntickingRelatives)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(smallLedger());
    std::vector<int> refused;
    // The callback gets the node's flat index, not its ID, hence the FlatIndex comparison below.
    tender.compile->OnGatherTickRefused = [&](int flat) { refused.push_back(flat); };
    const auto ticked = [&](int id) { return tender.variant(id, "IsGatherZJJL").toBool(); };

    // Measured and locked: not editable at all.
    tender.owner.phaseCount = 1;
    tender.type(103, "IsGatherZJJL", QStringLiteral("True"));
    EXPECT_EQ(ui.texts(Kind::Warning),
        QStringList { QStringLiteral("开始计量后，计量汇总列不可编辑，如需修改，请先解锁。") });
    EXPECT_FALSE(ticked(103));
    EXPECT_EQ(refused, std::vector<int> { tender.compile->Tree().FindNode(103)->FlatIndex() });
    tender.owner.unlocked = true;

    // Ticked descendants: in each branch the first ticked node is cleared.
    tender.set(103, "IsGatherZJJL", true);
    // Set directly, because typing a tick on 104 below the ticked 103 would bring up the question
    // about ticked parents.
    tender.set(104, "IsGatherZJJL", true);
    tender.set(101, "IsGatherZJJL", true);
    // One answer for each of the two attempts below: the first is declined and changes nothing,
    // the second goes through.
    ui.answerQuestions({ false, true });
    tender.type(1, "IsGatherZJJL", QStringLiteral("True"));
    EXPECT_FALSE(ticked(1));
    tender.type(1, "IsGatherZJJL", QStringLiteral("True"));
    EXPECT_EQ(ui.texts(Kind::Question), QStringList(2, QStringLiteral("子项已勾选，继续将取消子项勾选。")));
    EXPECT_TRUE(ticked(1));
    EXPECT_FALSE(ticked(103));
    EXPECT_FALSE(ticked(101));
    EXPECT_TRUE(ticked(104)); // below a ticked node, not visited

    // A ticked ancestor is cleared once the user agrees.
    ui.clear();
    ui.answerQuestions({ true });
    tender.type(110, "IsGatherZJJL", QStringLiteral("True"));
    EXPECT_EQ(ui.texts(Kind::Question), QStringList { QStringLiteral("父项已勾选，继续将取消父项勾选。") });
    EXPECT_TRUE(ticked(110));
    EXPECT_FALSE(ticked(1));
    // One entry from the locked attempt and one from the declined question; the ticks the user
    // agreed to add none.
    EXPECT_EQ(refused.size(), 2u); // the cancelled question above
}

TEST(CompileCalc, CurrentRecordChangesAreReported)
{
    LedgerTender tender;
    tender.open(smallLedger());
    std::vector<int> seen;
    tender.compile->SetOnCurrentBillsChanged(
        [&](TBillsRecord* record) { seen.push_back(record ? record->ID()->AsInteger() : -1); });
    tender.compile->ndvBillsCompile().SetCurrentIndex(tender.rowOf(104));
    tender.compile->ndvBillsCompile().SetCurrentIndex(tender.rowOf(110));
    // Earlier reports are allowed, so only the last two are checked. The assertion must stop the
    // test here, as size() - 2 would wrap around on a shorter list.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], 104);
    EXPECT_EQ(seen.back(), 110);
}
