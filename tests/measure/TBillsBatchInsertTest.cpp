// Batch insert of work-breakdown items with their bills: codes, placing and
// the bills each position gets.

#include "tests/measure/LedgerFixture.h"
#include "tests/support/QtPrinters.h"

#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsBatchInsert.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

using Insert = TBillsBatchInsert;

namespace
{

// Runs TBillsBatchInsert against a standard ledger opened through LedgerTender. The code helpers
// are tested as plain static calls; the other tests select a tree node by ID, hand positions and
// bills to Check or Apply, and read the result back from the tree's records and calculated
// figures. The tree's selection is the shared state: it decides where items go and which base code
// they get, and the insert object reads it at each call, so the ledger must be open and the node
// selected before BaseCode, Check or Apply.
QString field(const TndIDTreeNode* node, const char* name)
{
    return node->GetRecord()->ValueByName(QString::fromLatin1(name))->AsString();
}

// The tree selects by flat index, so the ID is first resolved to its node. The node is
// dereferenced unchecked: the ID must exist in the opened ledger.
void select(LedgerTender& tender, int id)
{
    TCompileBillsIDTree& tree = tender.compile->Tree();
    tree.SetSelectedIndex(tree.FindNode(id)->FlatIndex());
}

// Column order matters: the n-th quantity of a position belongs to the n-th bill here. The prices
// 12.5, 1 and 8 give the amounts expected below.
const std::vector<Insert::Bill> kBills = {
    { QStringLiteral("203-1"), QStringLiteral("挖土方"), QStringLiteral("m3"), 12.5, QStringLiteral("S-1") },
    { {}, QStringLiteral("无编号"), QStringLiteral("m"), 1, {} },
    { QStringLiteral("204-1"), QStringLiteral("填方"), QStringLiteral("m3"), 8, {} },
};

} // namespace

TEST(BatchInsert, CodesFollowTheGridRowFromTheBeginNumber)
{
    struct Case {
        const char* base;
        int row;
        const char* beginCode;
        const char* code;
    };
    // The last number is begin number + row - 1, so begin 3 on row 4 gives 6, and begin 0 on row 3
    // gives 2. An empty base still leaves its hyphen, hence "-2".
    const Case cases[] = {
        { "1-1", 1, "3", "1-1-3" },
        { "1-1", 2, "3", "1-1-4" },
        { "1-1", 4, "3", "1-1-6" },
        { "1-1", 1, "1-1", "1-1-1" }, // "1-1" numbers from 1
        { "1-1", 3, "0", "1-1-2" },
        { "", 2, "1", "-2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Insert::MakePositionCode(
                      QString::fromUtf8(c.base), c.row, Insert::BeginNumber(QString::fromUtf8(c.beginCode))),
            QString::fromUtf8(c.code));
    }
    // A begin code is one or more whole numbers joined by hyphens. Zero is accepted; an empty
    // text, a trailing hyphen, letters and a decimal point are not.
    for (const char* good : { "1", "1-1", "2-3-10", "0" })
        EXPECT_TRUE(Insert::IsValidBeginCode(QString::fromUtf8(good))) << good;
    for (const char* bad : { "", "a", "1-", "1-a", "1.5" })
        EXPECT_FALSE(Insert::IsValidBeginCode(QString::fromUtf8(bad))) << bad;
}

TEST(BatchInsert, ChildItemsWithTheirBills)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    select(tender, 110);
    Insert insert(*tender.compile);
    // In Child mode the base is the selected node's own code; node 110 carries 1-2.
    EXPECT_EQ(insert.BaseCode(Insert::Mode::Child), QStringLiteral("1-2"));

    // Rows 1, 2 and 4; row 3 is empty. Row 2 has no quantities.
    const std::vector<Insert::Position> positions = {
        { 1, QStringLiteral("K0+100"), QStringLiteral("T-1"), { 10.0, 5.0, std::nullopt } },
        { 2, QStringLiteral("K0+200"), {}, { std::nullopt, std::nullopt, std::nullopt } },
        { 3, {}, {}, { 1.0, 1.0, 1.0 } },
        { 4, QStringLiteral("K0+400"), {}, { 2.00049, std::nullopt, 3.0 } },
    };
    // Codes follow each position's row, not its place in the vector: with begin 3, rows 1, 2 and 4
    // give 3, 4 and 6, so the skipped row leaves a gap at 5. Apply passes over row 3 for want of a
    // name even though it has quantities; Check is what reports such a row.
    const std::vector<TndIDTreeNode*> items = insert.Apply(Insert::Mode::Child, QStringLiteral("3"), positions, kBills);
    // Fatal on purpose, because the items are indexed below.
    ASSERT_EQ(items.size(), 3u);
    const TndIDTreeNode* parent = tender.compile->Tree().FindNode(110);
    ASSERT_EQ(parent->GetChildCount(), 3);
    QStringList codes;
    for (const TndIDTreeNode* item : parent->Children())
        codes << field(item, "Code");
    EXPECT_EQ(codes, (QStringList { QStringLiteral("1-2-3"), QStringLiteral("1-2-4"), QStringLiteral("1-2-6") }));
    EXPECT_EQ(field(items[0], "DrawingCode"), QStringLiteral("T-1"));

    // An empty cell gives no bill; an item without quantities stays an
    // item. A bill without 编号 is a priced leaf without code.
    ASSERT_EQ(items[0]->GetChildCount(), 2);
    EXPECT_EQ(items[1]->GetChildCount(), 0);
    ASSERT_EQ(items[2]->GetChildCount(), 2);
    const TndIDTreeNode* bill = items[0]->GetChild(0);
    EXPECT_EQ(field(bill, "B_Code"), QStringLiteral("203-1"));
    EXPECT_EQ(field(bill, "Units"), QStringLiteral("m3"));
    EXPECT_EQ(field(bill, "DrawingCode"), QStringLiteral("S-1"));
    EXPECT_EQ(tender.number(bill->ID(), "OrgQuantity"), 10.0);
    const TndIDTreeNode* uncoded = items[0]->GetChild(1);
    EXPECT_EQ(field(uncoded, "B_Code"), QString());
    EXPECT_EQ(field(uncoded, "Code"), QString());
    EXPECT_EQ(field(uncoded, "Name"), QStringLiteral("无编号"));
    EXPECT_EQ(field(uncoded, "Units"), QStringLiteral("m"));
    // Price 1 times quantity 5: a bill without a code is priced like any other.
    EXPECT_EQ(tender.number(uncoded->ID(), "OrgTotalPrice"), 5.0);
    // Recalculated: amounts of the bills reach the item and its ancestors.
    EXPECT_EQ(tender.number(bill->ID(), "OrgTotalPrice"), 125.0);
    EXPECT_EQ(tender.number(items[0]->ID(), "OrgTotalPrice"), 125.0 + 5.0);
    // 2.00049 is stored rounded to the tender's quantity digits, as 2.0, which gives 2.0 × 12.5 =
    // 25. The other bill of this item is the third column, 3.0 × 8 = 24, as the second cell is
    // empty.
    EXPECT_EQ(tender.number(items[2]->GetChild(0)->ID(), "OrgQuantity"), 2.0);
    EXPECT_EQ(tender.number(items[2]->ID(), "OrgTotalPrice"), 25.0 + 24.0);
    // The selected node sums both priced items: 130 from the first and 49 from the last.
    EXPECT_EQ(tender.number(110, "OrgTotalPrice"), 130.0 + 49.0);
}

// Whatever the grids hold is inserted or refused before anything is: a
// quantity without a position's name or in the column of a bill with
// neither 编号 nor name would be lost, and figures or sums the tender's
// digits cannot hold the ledger would refuse.
TEST(BatchInsert, WhatCannotBeInsertedIsToldBeforeAnything)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    select(tender, 110);
    const Insert insert(*tender.compile);
    // The third bill has a price but neither code nor name, so its column may hold no quantity.
    // The price of 1e12 in the fourth lets small quantities reach the limit on amounts.
    const std::vector<Insert::Bill> bills = {
        { QStringLiteral("203-1"), QStringLiteral("挖土方"), QStringLiteral("m3"), 12.5, {} },
        { {}, QStringLiteral("无编号"), QStringLiteral("m"), 1, {} },
        { {}, {}, {}, 20, {} },
        { QStringLiteral("204-1"), QStringLiteral("填方"), QStringLiteral("m3"), 1e12, {} },
    };
    struct Case {
        const char* what;
        std::vector<Insert::Position> positions;
        const char* message; // empty: all can be inserted
    };
    const std::optional<double> none;
    // Messages count columns from 1, so the third quantity is reported as 清单3, and a fifth one,
    // past the end of the four bills, as 清单5. A quantity list shorter than the bills is fine. For
    // the limits, 2000 × 1e12 = 2e15 is already too large for one bill, while 600 × 1e12 = 6e14
    // passes by itself and only the sum of two, 1.2e15, is refused at the parent item.
    const Case cases[] = {
        { "a bill with 编号 and one with a name only", { { 1, QStringLiteral("K0+100"), {}, { 10.0, 5.0 } } }, "" },
        { "quantities without a position's name",
            { { 1, QStringLiteral("K0+100"), {}, { 1.0 } }, { 3, {}, {}, { none, 5.0 } } },
            "部位数量复核表第3行填有数量，但没有部位名称，无法插入。" },
        { "a quantity in the column of a bill with neither 编号 nor name",
            { { 1, QStringLiteral("K0+100"), {}, { 1.0, none, 2.0 } } },
            "部位“K0+100”的“清单3”列填有数量，但清单3没有编号和名称，无法插入。" },
        { "a quantity in a column without a bill",
            { { 1, QStringLiteral("K0+100"), {}, { 1.0, none, none, none, 2.0 } } },
            "部位“K0+100”的“清单5”列填有数量，但清单5没有编号和名称，无法插入。" },
        { "an amount beyond the digits", { { 2, QStringLiteral("K0+200"), {}, { none, none, none, 2000.0 } } },
            "部位“K0+200”的清单“204-1 填方”（清单4）：金额超出允许范围" },
        { "an item's sum beyond the digits",
            { { 1, QStringLiteral("K0+100"), {}, { none, none, none, 600.0 } },
                { 2, QStringLiteral("K0+200"), {}, { none, none, none, 600.0 } } },
            "项目节“1-2 节点110”的金额合计将为1200000000000000。金额超出允许范围" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = insert.Check(Insert::Mode::Child, c.positions, bills);
        // Every string starts with the empty one, so the accepted case needs an exact comparison;
        // startsWith would let any message pass.
        if (*c.message == 0)
            EXPECT_EQ(message, QString());
        else
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
    }
}

TEST(BatchInsert, FollowingItemsLandInRowOrderAfterTheSelectedNode)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    select(tender, 100);
    Insert insert(*tender.compile);
    // In After mode the new items become siblings of the selected node, so the base is the
    // parent's code: 1, not the 1-1 of node 100.
    EXPECT_EQ(insert.BaseCode(Insert::Mode::After), QStringLiteral("1"));
    const std::vector<Insert::Position> positions = {
        { 1, QStringLiteral("甲"), {}, {} },
        { 2, QStringLiteral("乙"), {}, {} },
    };
    // No bills and no quantities: plain items are inserted.
    insert.Apply(Insert::Mode::After, QStringLiteral("5"), positions, {});
    QStringList names;
    for (const TndIDTreeNode* child : tender.compile->Tree().FindNode(1)->Children())
        names << field(child, "Name") + QLatin1Char(':') + field(child, "Code");
    // Both items sit between 100 and 110 in row order; putting each directly behind the selected
    // node would reverse them. Node 110 keeps its code 1-2, so existing siblings are not
    // renumbered.
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("节点100:1-1"), QStringLiteral("甲:1-5"), QStringLiteral("乙:1-6"),
            QStringLiteral("节点110:1-2") }));
}

TEST(BatchInsert, NothingWithoutASelectedNodeThatHasAParent)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    const int count = tender.compile->Tree().GetCount();
    const std::vector<Insert::Position> positions = { { 1, QStringLiteral("甲"), {}, {} } };
    Insert insert(*tender.compile);
    // Index -1 clears the selection. The insert object already exists, so this also shows that it
    // looks at the selection when called, not when built.
    tender.compile->Tree().SetSelectedIndex(-1);
    EXPECT_TRUE(insert.Apply(Insert::Mode::Child, QStringLiteral("1"), positions, {}).empty());
    // Node 1 has no parent, so nothing can follow it as a sibling: the base code is empty and
    // Apply returns no items.
    select(tender, 1);
    EXPECT_EQ(insert.BaseCode(Insert::Mode::After), QString());
    EXPECT_TRUE(insert.Apply(Insert::Mode::After, QStringLiteral("1"), positions, {}).empty());
    // Compared with the count taken before both attempts, so neither may leave a node behind.
    EXPECT_EQ(tender.compile->Tree().GetCount(), count);
}

TEST(BatchInsert, UnderAChapterTheBillsStayUnderTheirItem)
{
    ScriptedInteraction ui;
    LedgerTender tender;
    tender.open(standardLedger());
    select(tender, 7);
    const std::vector<Insert::Position> positions = { { 1, QStringLiteral("甲"), {}, { 1.0 } } };
    const std::vector<TndIDTreeNode*> items
        = Insert(*tender.compile).Apply(Insert::Mode::Child, QStringLiteral("1"), positions, kBills);
    ASSERT_EQ(items.size(), 1u);
    // With a chapter selected, new nodes go into the chapter, which could put the bill beside its
    // item. The item must be a child of chapter 7 and the bill a child of the item.
    EXPECT_EQ(items[0]->Parent(), tender.compile->Tree().FindNode(7));
    EXPECT_EQ(items[0]->GetChildCount(), 1);
}
