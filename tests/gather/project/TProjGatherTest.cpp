/*
 * Tests the rules of the gather itself on ledgers built in memory. A test fills a FakeTenderSet,
 * whose opener takes the place of opening files, and runs the gather over a list of entries; the
 * finished gather exists only as long as the run, so its callback copies nodes, total row, payment
 * items and properties into plain structures that the checks read afterwards. The cases cover
 * which bills merge, where fixed IDs land, how totals, special types and zones are worked out, and
 * that a failing tender is named and freed.
 */
#include "gather/project/TProjGather.h"
#include "gather/project/TProjGatherDealPay.h"
#include "gather/project/TProjGatherTree.h"
#include "tests/gather/project/FakeGatherTender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace
{

// What a test reads of a finished gather, by gather node ID.
struct GatheredNode {
    // The value -1 marks a node at the top level; the climb to the top node further down stops on
    // it.
    int parentID = -1;
    QString bCode;
    QString name;
    int serialNo = 0;
    double quantity = 0;
    double totalPrice = 0;
    // The recalculated amount, built up from quantity × price at the leaves, beside totalPrice,
    // which is gathered from the tenders' own figures. Tests compare the two where they have to
    // agree.
    double totalPriceRc = 0;
    std::vector<double> tenderTotals; // TotalPrice per ordinary tender
    // One total for each special type: type k stands at index k - 1.
    std::vector<double> specialTotals;
    TProjCalc total;
};
struct Gathered {
    std::map<int, GatheredNode> nodes;
    std::vector<int> createdOrder;
    // Kept apart because the total row is not one of the tree's listed nodes; a sum over nodes
    // does not include it.
    GatheredNode totalRow;
    std::vector<TProjGatherDealPayNode> pays;
    std::vector<TProjGatherProperty> properties;
};

// Copies the values out of a live node, as the node goes away with its run. The same reading
// serves tree nodes and the total row.
GatheredNode read(const TProjGatherTreeNode& node, const TProjGather& run)
{
    GatheredNode out;
    out.parentID = node.GetParentID();
    out.bCode = node.B_Code;
    out.name = node.Name;
    out.serialNo = node.SerialNo;
    const TReCalcData& cell = node.Total.Compile.Cells[TCompileCalc::Total];
    out.quantity = cell.Quantity;
    out.totalPrice = cell.TotalPrice;
    out.totalPriceRc = cell.TotalPrice_Rc;
    out.total = node.Total;
    for (int i = 0; i < run.ProjectCount(); ++i) {
        // A tender without this bill has no calc on the node. It is recorded as 0, so the vector
        // keeps one cell for each tender and its index stays the tender's place in the list.
        const TProjCalc* calc = node.FindProjectCalc(i);
        out.tenderTotals.push_back(calc ? calc->Compile.Cells[TCompileCalc::Total].TotalPrice : 0);
    }
    // Special calcs are numbered from 1, unlike the ordinary tenders above, which are numbered
    // from 0.
    for (int k = 1; k <= run.SpecialCount(); ++k) {
        const TProjCalc* calc = node.FindSpecialCalc(k);
        out.specialTotals.push_back(calc ? calc->Compile.Cells[TCompileCalc::Total].TotalPrice : 0);
    }
    return out;
}

// Has to be called inside the gather's callback, while tree and payment items still exist; what it
// returns are copies.
Gathered capture(TProjGather& run)
{
    Gathered out;
    for (TCacheNode* item : run.Tree().Nodes()) {
        out.nodes[item->ID()] = read(*static_cast<TProjGatherTreeNode*>(item), run);
        out.createdOrder.push_back(item->ID());
    }
    out.totalRow = read(run.Tree().TotalNode(), run);
    for (int i = 0; i < run.DealPays().GetCount(); ++i)
        out.pays.push_back(run.DealPays().GetItem(i));
    out.properties = run.Properties().Items();
    return out;
}

// Runs an ordinary gather from start to end. Without types no special types are given; billsRule
// chooses how bills are matched, 0 by code, name and price, 1 by name and price alone.
Gathered gather(FakeTenderSet& set, const QList<TGatherProjInfo>& tenders, int billsRule = 0,
    std::optional<QStringList> types = std::nullopt)
{
    Gathered out;
    TProjGather run(0, billsRule, [&](TProjGather& done) { out = capture(done); });
    // Has to be set before Run, which opens the tenders through it; entries are then looked up in
    // the fake set by their ID.
    run.Opener = set.opener();
    run.Run(tenders, types);
    return out;
}

// Chapter 200 (fixed ID 2) holding one bill.
FakeTenderData tenderWithBill(int billID, const QString& bCode, const QString& name, double price, double quantity)
{
    // The chapter is given no price, so its amounts can only come from the bill below it. The bill
    // carries its code as B_Code, with the plain code left empty.
    FakeTenderData data;
    data.top = { node(bills(2, QStringLiteral("2"), {}, QStringLiteral("第200章 路基")),
        { node(bills(billID, {}, bCode, name, price, quantity)) }) };
    return data;
}

int countBillsNamed(const Gathered& g, const QString& name)
{
    return int(std::count_if(g.nodes.begin(), g.nodes.end(), [&](const auto& n) { return n.second.name == name; }));
}

TEST(TProjGatherTest, SameBillMergesBelowThePriceToleranceAndSplitsAtIt)
{
    // The tolerance is 0.00001 and excludes its limit: against 1.0, a price of 1.000009 merges,
    // while 1.00001 and, on the lower side, 0.99998 give a second node.
    const struct {
        double otherPrice;
        int nodes;
    } cases[] = { { 1.0, 1 }, { 1.000009, 1 }, { 1.00001, 2 }, { 0.99998, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.otherPrice);
        FakeTenderSet set;
        // The bill IDs 301 and 377 differ on purpose: code, name and price decide the match, not
        // the ID in the ledger.
        set.tenders[11] = tenderWithBill(301, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 1.0, 100);
        set.tenders[12] = tenderWithBill(377, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), c.otherPrice, 40);
        const Gathered g = gather(set, { entry(11, QStringLiteral("一标")), entry(12, QStringLiteral("二标")) });
        EXPECT_EQ(countBillsNamed(g, QStringLiteral("挖土方")), c.nodes);
        if (c.nodes == 1) {
            const auto& bill = *std::find_if(g.nodes.begin(), g.nodes.end(),
                [](const auto& n) { return n.second.name == QStringLiteral("挖土方"); });
            // The quantities add up, 100 + 40, while the first tender's cell keeps its own 100 ×
            // 1.0. The merged bill gets a gather ID from 101 upwards, and its chapter keeps the
            // fixed ID 2.
            EXPECT_DOUBLE_EQ(bill.second.quantity, 140);
            EXPECT_DOUBLE_EQ(bill.second.tenderTotals[0], 100);
            EXPECT_GE(bill.first, 101);
            EXPECT_EQ(bill.second.parentID, 2);
        }
    }
}

TEST(TProjGatherTest, RuleOneMergesBillsOfOtherCodesByNameAndPrice)
{
    for (int rule : { 0, 1 }) {
        SCOPED_TRACE(rule);
        FakeTenderSet set;
        set.tenders[1] = tenderWithBill(301, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 12.5, 100);
        // Only the last letter of the code differs from the first tender's bill; name and price
        // are equal, so the rule alone decides between one node and two.
        set.tenders[2] = tenderWithBill(302, QStringLiteral("203-1-b"), QStringLiteral("挖土方"), 12.5, 40);
        const Gathered g = gather(set, { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")) }, rule);
        EXPECT_EQ(countBillsNamed(g, QStringLiteral("挖土方")), rule == 1 ? 1 : 2);
    }
}

TEST(TProjGatherTest, FixedIdLandsOnOneNodeWhereverItStandsAndIdHundredIsAnOrdinaryBill)
{
    FakeTenderSet set;
    FakeTenderData first;
    first.top = { node(bills(2, QStringLiteral("2"), {}, QStringLiteral("第200章")),
        { node(bills(50, {}, QStringLiteral("204-1"), QStringLiteral("固定项"), 10, 1)),
            node(bills(100, {}, QStringLiteral("204-2"), QStringLiteral("百号"), 5, 1)) }) };
    FakeTenderData second;
    // The same fixed ID 50 stands here under another chapter, with another code and name. The node
    // stays where the first tender put it, under chapter 2, and takes in the quantity: 1 + 2 = 3.
    second.top = { node(bills(3, QStringLiteral("3"), {}, QStringLiteral("第300章")),
        { node(bills(50, {}, QStringLiteral("304-9"), QStringLiteral("别处"), 10, 2)),
            node(bills(100, {}, QStringLiteral("304-2"), QStringLiteral("百号"), 5, 1)) }) };
    set.tenders[1] = first;
    set.tenders[2] = second;
    const Gathered g = gather(set, { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")) });

    ASSERT_TRUE(g.nodes.count(50));
    EXPECT_EQ(g.nodes.at(50).parentID, 2);
    EXPECT_DOUBLE_EQ(g.nodes.at(50).quantity, 3);
    // An ordinary bill does not keep its ledger ID: 100 is not a fixed node, and no gather node
    // may carry that number, as new IDs start at 101.
    EXPECT_EQ(g.nodes.count(100), 0u);
    // Two bills of ID 100 under other chapters and codes stay two bills.
    EXPECT_EQ(countBillsNamed(g, QStringLiteral("百号")), 2);
    for (const auto& [id, n] : g.nodes)
        EXPECT_TRUE(id < 100 || id >= 101) << id;
    EXPECT_EQ(g.totalRow.tenderTotals.size(), 2u);
}

TEST(TProjGatherTest, TheSameBillOfTwoTendersIsOneRowWhateverItsOrdinaryID)
{
    // IDs 1 to 99 are the fixed nodes; 100 is the first ordinary bill.
    const std::pair<int, int> ids[] = { { 100, 100 }, { 100, 377 }, { 150, 230 } };
    // The pairs cover 100 in both tenders, 100 in one of them, and two other ordinary IDs. In each
    // case the bill has to become one row with a new ID.
    for (const auto& [firstID, secondID] : ids) {
        SCOPED_TRACE(testing::Message() << firstID << " / " << secondID);
        FakeTenderSet set;
        for (const auto& [tender, id] : { std::pair(1, firstID), std::pair(2, secondID) }) {
            FakeTenderData data;
            data.top = { node(bills(1, QStringLiteral("1"), {}, QStringLiteral("第100章 总则")),
                { node(bills(id, {}, QStringLiteral("101-1-a"), QStringLiteral("保险费"), 1234567.89, 1)) }) };
            set.tenders[tender] = data;
        }
        const Gathered g = gather(set, { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")) });
        ASSERT_EQ(countBillsNamed(g, QStringLiteral("保险费")), 1);
        const auto& [id, bill] = *std::find_if(
            g.nodes.begin(), g.nodes.end(), [](const auto& n) { return n.second.name == QStringLiteral("保险费"); });
        EXPECT_GE(id, 101);
        EXPECT_EQ(bill.parentID, 1);
        EXPECT_DOUBLE_EQ(bill.quantity, 2);
        // Two tenders with quantity 1 at the same price give quantity 2 and 2 469 135.78, while
        // each tender's cell keeps its single amount.
        EXPECT_DOUBLE_EQ(bill.totalPrice, 2 * 1234567.89);
        EXPECT_EQ(bill.tenderTotals, (std::vector<double> { 1234567.89, 1234567.89 }));
    }
}

TEST(TProjGatherTest, TotalRowAddsTheChaptersAndSubtractsNodeSixteen)
{
    // Each fixed node has its own power of ten, apart from node 20 with 5e8, so a term that is
    // missing, doubled or has the wrong sign shows in its own digit of the result.
    FakeTenderSet set;
    FakeTenderData data;
    // Fixed nodes with amounts 1 .. 9 000 000 000 so every term shows.
    const std::pair<int, double> fixed[] = { { 1, 1 }, { 2, 10 }, { 3, 100 }, { 7, 1000 }, { 15, 10000 },
        { 16, 100000 }, { 34, 1000000 }, { 9, 10000000 }, { 20, 5e8 } };
    for (const auto& [id, amount] : fixed)
        data.top.push_back(node(bills(id, QString::number(id), {}, QStringLiteral("节点%1").arg(id), 1, amount)));
    set.tenders[1] = data;
    const Gathered g = gather(set, { entry(1, QStringLiteral("一标")) });

    // Gives 10 911 111. Node 16 is taken off, and node 20 does not enter the total row, although
    // it stands at the top level like the others.
    const double expected = 1 + 10 + 100 + 1000 + 10000 - 100000 + 1000000 + 10000000;
    EXPECT_DOUBLE_EQ(g.totalRow.totalPrice, expected);
    EXPECT_DOUBLE_EQ(g.totalRow.totalPriceRc, expected);
    EXPECT_DOUBLE_EQ(g.totalRow.tenderTotals[0], expected);
    // Quantities of different items have no common unit, so the total row carries amounts only.
    EXPECT_DOUBLE_EQ(g.totalRow.quantity, 0);
}

// A ledger of the template's items in one tender: each item a leaf with
// this amount (price × 1), or, with sub-items, holding their sums.
FakeTenderData templateItems(const std::vector<std::pair<int, double>>& ownAmounts,
    const std::vector<std::tuple<int, const char*, double>>& subItems)
{
    const auto item = [](int id, const char* code, const char* name, double price) {
        // A price of 0 also gets quantity 0, which makes the item truly empty and not a bill of
        // one unit at no cost.
        return bills(id, QString::fromUtf8(code), {}, QString::fromUtf8(name), price, price != 0 ? 1 : 0);
    };
    const std::tuple<int, const char*, const char*> items[] = { { 1, "1", "第100章至700章清单合计" },
        { 15, "10", "奖励" }, { 9, "9", "索赔" }, { 16, "11", "发包人索赔（扣减）" } };
    FakeTenderData data;
    for (const auto& [id, code, name] : items) {
        double own = 0;
        // An item that ownAmounts does not list keeps 0; if it is listed twice, the last amount
        // counts.
        for (const auto& [ownID, amount] : ownAmounts)
            own = ownID == id ? amount : own;
        std::vector<FakeBills> children;
        double sum = 0;
        for (const auto& [parent, bCode, amount] : subItems) {
            if (parent != id)
                continue;
            // IDs are 200 + 10 × item + position: item 9 starts at 290, item 15 at 350, item 16 at
            // 360. They stay distinct as long as an item has no more than ten sub-items.
            children.push_back(node(bills(int(200 + children.size() + 10 * id), {}, QString::fromUtf8(bCode),
                QString::fromUtf8(bCode), amount, 1)));
            sum += amount;
        }
        // An item with sub-items has no price or quantity of its own, even if ownAmounts lists
        // one. The next line gives it the sum of its sub-items, as a ledger would hold it.
        TGatherBillsRow row = item(id, code, name, children.empty() ? own : 0);
        row.Compile[TCompileCalc::Total].TotalPrice += sum;
        data.top.push_back(node(row, children));
    }
    return data;
}

// Users price an item of the template on its own in one tender and split it
// into sub-items in another (索赔 and 发包人索赔（扣减） here), in either order:
// the figures of the tender that prices it on its own stand on a node of
// their own, first under the item and named as it, so that the item is the
// sum of its nodes, and each tender's leaves (those under 16 taken off) add
// up to its cell of the total row, its ledger's total. An item a tender
// leaves empty (奖励 in the second) takes no such node.
TEST(TProjGatherTest, ItemPricedOnItsOwnInOneTenderAndSplitInAnotherKeepsBothOnLeaves)
{
    // 一标: 1 000 of bills, a claim of 2 500 on its own, a reward sub-item
    // of 5 000, an employer's claim sub-item of 8 000; 二标: the same bills,
    // a claim sub-item of 1 500, an employer's claim of 6 000 on its own.
    const FakeTenderData first
        = templateItems({ { 9, 2500 } }, { { 1, "101-1", 1000 }, { 15, "JL-1", 5000 }, { 16, "KK-1", 8000 } });
    const FakeTenderData second = templateItems({ { 16, 6000 } }, { { 1, "101-1", 1000 }, { 9, "SP-1", 1500 } });
    // The ledger totals of the two tenders, with item 16 taken off: 500 for the first and -3 500
    // for the second.
    const double ledgers[] = { 1000 + 5000 - 8000 + 2500, 1000 - 6000 + 1500 };
    // The order matters to the gather: in one run the item is a leaf before the sub-items arrive,
    // in the other it already has children when the amount of its own comes. Both must end alike.
    for (const bool firstComesFirst : { true, false }) {
        SCOPED_TRACE(firstComesFirst);
        FakeTenderSet set;
        set.tenders[1] = firstComesFirst ? first : second;
        set.tenders[2] = firstComesFirst ? second : first;
        const Gathered g = gather(set, { entry(1, QStringLiteral("甲")), entry(2, QStringLiteral("乙")) });
        const int a = firstComesFirst ? 0 : 1; // the cell of 一标
        const int b = 1 - a;
        const auto childrenOf = [&](int id) {
            std::vector<int> children;
            for (const auto& [child, n] : g.nodes)
                if (n.parentID == id)
                    children.push_back(child);
            // The map is ordered by ID, and IDs do not tell the place in the tree. Sorting by
            // serial number makes children[0] the node shown first under the item.
            std::sort(children.begin(), children.end(),
                [&](int x, int y) { return g.nodes.at(x).serialNo < g.nodes.at(y).serialNo; });
            return children;
        };
        const struct {
            int item;
            int pricedIn; // the cell of the tender pricing it on its own
            double own;
            // Item 9 ends as 2 500 on its own plus 1 500 for SP-1, item 16 as 6 000 plus 8 000 for
            // KK-1. In each, the amount of its own and the sub-item come from different tenders.
            const char* subItem;
        } cases[] = { { 9, a, 2500, "SP-1" }, { 16, b, 6000, "KK-1" } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.item);
            const std::vector<int> children = childrenOf(c.item);
            ASSERT_EQ(children.size(), 2u);
            const GatheredNode& own = g.nodes.at(children[0]);
            EXPECT_GE(children[0], 101);
            EXPECT_EQ(own.name, g.nodes.at(c.item).name);
            EXPECT_DOUBLE_EQ(own.tenderTotals[size_t(c.pricedIn)], c.own);
            // The tender that split the item has nothing on this node; its amount stands on the
            // sub-item.
            EXPECT_DOUBLE_EQ(own.tenderTotals[size_t(1 - c.pricedIn)], 0);
            EXPECT_DOUBLE_EQ(own.totalPriceRc, c.own);
            EXPECT_EQ(g.nodes.at(children[1]).bCode, QString::fromUtf8(c.subItem));
            const GatheredNode& item = g.nodes.at(c.item);
            // The item has to be the sum of its two nodes. Had the amount stayed on the item
            // alone, its leaves would fall short of it by that much.
            EXPECT_DOUBLE_EQ(item.totalPrice, own.totalPrice + g.nodes.at(children[1]).totalPrice);
            EXPECT_DOUBLE_EQ(item.totalPriceRc, item.totalPrice);
        }
        // Item 15 has JL-1 from one tender and is empty in the other; an empty amount must not
        // produce a second node.
        EXPECT_EQ(childrenOf(15).size(), 1u) << "no node of its own for an item left empty";
        // Each tender's leaves, the employer's claims taken off, are its
        // ledger's total, as its cell of the total row is.
        for (const int cell : { a, b }) {
            SCOPED_TRACE(cell);
            double leaves = 0;
            for (const auto& [id, n] : g.nodes) {
                // Parents are skipped, since their amounts are already in their leaves.
                if (!childrenOf(id).empty())
                    continue;
                // Climbs to the top item because the sign depends on it: a leaf under 16 is taken
                // off. For the first tender this gives 1 000 + 2 500 + 5 000 - 8 000 = 500.
                int top = id;
                while (g.nodes.at(top).parentID != -1)
                    top = g.nodes.at(top).parentID;
                leaves += (top == 16 ? -1 : 1) * n.tenderTotals[size_t(cell)];
            }
            const double ledger = ledgers[cell == a ? 0 : 1];
            EXPECT_DOUBLE_EQ(leaves, ledger);
            EXPECT_DOUBLE_EQ(g.totalRow.tenderTotals[size_t(cell)], ledger);
        }
        EXPECT_DOUBLE_EQ(g.totalRow.totalPriceRc, ledgers[0] + ledgers[1]);
    }
}

TEST(TProjGatherTest, TreeIsNumberedInPreOrderAndRecalculatedFromTheLeaves)
{
    FakeTenderSet set;
    FakeTenderData data;
    // The second chapter sorts before the first one created: it is numbered too.
    data.top = { node(bills(3, QStringLiteral("3"), {}, QStringLiteral("第300章")),
                     { node(bills(301, {}, QStringLiteral("301-1"), QStringLiteral("甲"), 2.5, 4)),
                         node(bills(302, {}, QStringLiteral("301-2"), QStringLiteral("乙"), 3, 10)) }),
        node(bills(2, QStringLiteral("2"), {}, QStringLiteral("第200章")),
            { node(bills(201, {}, QStringLiteral("201-1"), QStringLiteral("丙"), 1, 7)) }) };
    set.tenders[1] = data;
    const Gathered g = gather(set, { entry(1, QStringLiteral("一标")) });

    // Sorted, the tree reads chapter 2, its bill, chapter 3, so the serial numbers are 1, 2 and 3,
    // although chapter 3 was created first.
    EXPECT_EQ(g.nodes.at(2).serialNo, 1);
    EXPECT_EQ(g.nodes.at(3).serialNo, 3);
    // The chapters came without amounts, so these are recalculated from the bills: 10 + 30 = 40
    // for chapter 3, and 7 for chapter 2.
    EXPECT_DOUBLE_EQ(g.nodes.at(3).totalPriceRc, 2.5 * 4 + 3 * 10);
    EXPECT_DOUBLE_EQ(g.nodes.at(2).totalPriceRc, 7);
}

TEST(TProjGatherTest, SpecialTenderFillsOnlyItsTypeAndOutOfRangeTypesAreLeftOut)
{
    FakeTenderSet set;
    set.tenders[1] = tenderWithBill(301, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 10, 1);
    set.tenders[2] = tenderWithBill(301, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 10, 5);
    set.tenders[3] = tenderWithBill(301, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 10, 9);
    // Two types are named, so type 2 is the last valid one and type 3 of the third tender lies
    // beyond the list.
    const Gathered g = gather(set,
        { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("设计"), 2), entry(3, QStringLiteral("多余"), 3) },
        0, QStringList { QStringLiteral("概算"), QStringLiteral("设计") });

    const auto& bill = *std::find_if(
        g.nodes.begin(), g.nodes.end(), [](const auto& n) { return n.second.name == QStringLiteral("挖土方"); });
    // The special tender's 5 × 10 appears only in the cell of type 2; the node's own total stays
    // at the ordinary tender's 10.
    EXPECT_DOUBLE_EQ(bill.second.totalPrice, 10);
    EXPECT_EQ(bill.second.specialTotals, (std::vector<double> { 0, 50 }));
    // The tender with type 3 is not even opened: it is left out before the opener is called.
    EXPECT_EQ(set.counters.opened, 2);
}

TEST(TProjGatherTest, PaymentItemsMergeByTypeOrByNameAndSign)
{
    FakeTenderSet set;
    FakeTenderData a;
    a.payItems = { { 1, QStringLiteral("本期完成计量"), 0, false, 100 },
        { 2, QStringLiteral("扣回预付款"), 0, true, 5 }, { 3, QStringLiteral("实付金额"), 1, false, 95 } };
    // The payment figures lie in different periods, 1 here and 2 in the other tender, and both
    // have to reach the gather. They are given in the order current, previous, end: 7 + 20 = 27.
    a.openPeriod = 1;
    a.periods[1].pay[3] = { 7, 20, 27 };
    FakeTenderData b;
    b.payItems = { { 4, QStringLiteral("本期完成计量"), 0, false, 200 },
        { 5, QStringLiteral("扣回预付款"), 0, false, 6 }, { 6, QStringLiteral("本期应付"), 1, false, 190 } };
    b.openPeriod = 2;
    b.periods[2].pay[6] = { 1, 2, 3 };
    set.tenders[1] = a;
    set.tenders[2] = b;
    const Gathered g = gather(set, { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")) });

    // Six items become four. The first pair shares its name and sign, 扣回预付款 splits because its
    // sign differs, and the two items of type 1 merge although their names differ.
    ASSERT_EQ(g.pays.size(), 4u);
    EXPECT_DOUBLE_EQ(g.pays[0].Total.Add, 300);
    EXPECT_TRUE(g.pays[1].IsMinus);
    EXPECT_FALSE(g.pays[3].IsMinus);
    // A merged item keeps the name that the first tender gave it. Its amounts add up across the
    // tenders: 95 + 190 = 285, and 27 + 3 = 30 at the end of the period.
    EXPECT_EQ(g.pays[2].Name, QStringLiteral("实付金额"));
    EXPECT_DOUBLE_EQ(g.pays[2].Total.Add, 285);
    EXPECT_DOUBLE_EQ(g.pays[2].Total.End, 30);
    EXPECT_DOUBLE_EQ(g.pays[2].ProjectCalcs[1].Cur, 1);
    // The gather numbers its payment items itself; in its own tender this one has the ID 5.
    EXPECT_EQ(g.pays[3].ID, 4);
}

TEST(TProjGatherTest, PropertiesAreSummedOverTheOrdinaryTenders)
{
    FakeTenderSet set;
    set.tenders[1].properties = { { QStringLiteral("ContractPrice"), 1000.5 } };
    set.tenders[2].properties = { { QStringLiteral("ContractPrice"), 2000 }, { QStringLiteral("StartedSubsist"), 7 } };
    const Gathered g = gather(set, { entry(1, QStringLiteral("一标")), entry(2, QStringLiteral("二标")) });
    // Three properties come out although the tenders name only two. One that neither tender has is
    // still listed, with the value 0, and sums are kept as text.
    ASSERT_EQ(g.properties.size(), 3u);
    EXPECT_EQ(g.properties[0].Name, QStringLiteral("ContractPrice"));
    EXPECT_EQ(g.properties[0].Value, QStringLiteral("3000.5"));
    EXPECT_EQ(g.properties[1].Value, QStringLiteral("0"));
    EXPECT_EQ(g.properties[2].Value, QStringLiteral("7"));
}

TEST(TProjGatherTest, TenderThatFailsStopsTheRunWithItsNameAndIsFreed)
{
    FakeTenderSet set;
    set.tenders[1] = tenderWithBill(301, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 10, 1);
    // The entry promises two periods, but the fake holds no data for them, so this tender opens
    // and then fails while its end period is read.
    set.tenders[3].phaseCount = 2; // its period 2 is missing
    bool gathered = false;
    TZoneProjGather zone(0, 0, [&](TProjGather&) { gathered = true; });
    zone.Opener = set.opener();
    try {
        zone.Run({ entry(1, QStringLiteral("一标")), entry(3, QStringLiteral("三标")) }, 0, 2);
        FAIL() << "no error";
    } catch (const EProjGatherError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("三标"))) << error.userMessage().toStdString();
    }
    EXPECT_FALSE(gathered);
    // The first tender was read without trouble and the second failed after being opened; both
    // must have been released when the error arrives.
    EXPECT_EQ(set.counters.opened, set.counters.freed);

    TProjGather run(0, 0, [&](TProjGather&) { gathered = true; });
    run.Opener = set.opener();
    try {
        // The set has no tender 9, so here the opener itself fails. The message has to carry both
        // the tender's name and the opener's reason.
        run.Run({ entry(1, QStringLiteral("一标")), entry(9, QStringLiteral("坏标段")) }, std::nullopt);
        FAIL() << "no error";
    } catch (const EProjGatherError& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("坏标段")));
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("标段文件已损坏")));
    }
    EXPECT_FALSE(gathered);
    // The counters belong to the set and run on over both gathers, so this covers the earlier run
    // as well.
    EXPECT_EQ(set.counters.opened, set.counters.freed);
}

// Fills only the Deal cells, each as quantity and amount. The factor 10 is the price of the bill
// in the zone test, so that amount and recalculated amount agree.
TGatherStageValues stage(double curDeal, double preDeal, double endDeal)
{
    TGatherStageValues v;
    v.Cur[TMeasureCalc::Deal] = { curDeal, curDeal * 10 };
    v.Pre[TMeasureCalc::Deal] = { preDeal, preDeal * 10 };
    v.End[TMeasureCalc::Deal] = { endDeal, endDeal * 10 };
    return v;
}

// The zone is the end value of the end period less the previous value of the begin period; without
// a begin period nothing is taken off.
TEST(TProjGatherTest, ZoneIsMeasuredFromTheBeginPeriodToTheEndPeriod)
{
    const struct {
        int begin;
        int end;
        double zoneQuantity;
    } cases[] = {
        { 0, 3, 9 }, // no begin period: Zone = End of period 3
        { 2, 3, 9 - 3 }, // End(3) - Pre(2)
        { 2, 2, 6 - 3 }, // one period serves both ends
        { 2, 7, 9 - 3 }, // beyond the tender's periods: its last one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << ".." << c.end);
        FakeTenderSet set;
        FakeTenderData data = tenderWithBill(301, QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 10, 9);
        data.phaseCount = 3;
        // The periods follow on from each other: period 2 goes from 3 to 6 and period 3 from 6 to
        // 9. Period 1 is left undefined, as no case begins or ends there.
        data.periods[2].stage[301] = stage(3, 3, 6);
        data.periods[3].stage[301] = stage(3, 6, 9);
        set.tenders[1] = data;
        Gathered g;
        // Built by hand because the gather() helper makes an ordinary gather, which takes special
        // types where this one takes a begin and an end period.
        TZoneProjGather run(0, 0, [&](TProjGather& done) { g = capture(done); });
        run.Opener = set.opener();
        run.Run({ entry(1, QStringLiteral("一标")) }, c.begin, c.end);
        const auto& bill = *std::find_if(
            g.nodes.begin(), g.nodes.end(), [](const auto& n) { return n.second.name == QStringLiteral("挖土方"); });
        const TReCalcData& zone = bill.second.total.Measure[TProjCalc::Zone].Cells[TMeasureCalc::Deal];
        EXPECT_DOUBLE_EQ(zone.Quantity, c.zoneQuantity);
        EXPECT_DOUBLE_EQ(zone.TotalPrice, c.zoneQuantity * 10);
        EXPECT_DOUBLE_EQ(zone.TotalPrice_Rc, c.zoneQuantity * 10); // quantity × price at the leaf
        // Follows the gather's own limit for the End check: 2..7 ends at period 3 with 9, while
        // 2..2 ends at period 2 with 6.
        const int endPeriod = std::min(c.end, 3);
        EXPECT_DOUBLE_EQ(
            bill.second.total.Measure[TProjCalc::End].Cells[TMeasureCalc::Deal].Quantity, endPeriod == 3 ? 9 : 6);
    }
}

} // namespace
