// The cache trees of the report modules and of the bills-list import: level
// codes, computed values and totals of report rows, the code order of their
// children, bills lists nested by code, and the per-period rows.

#include "project/cache/TReportCacheTree.h"
#include "project/cache/TAllPhaseCacheTree.h"
#include "project/cache/TGclCacheTree.h"
#include "project/cache/TSpecPhaseCacheTree.h"
#include "tests/support/QtPrinters.h"

#include <QStringList>
#include <gtest/gtest.h>

// The number of segments decides which level field is filled: two give XiangCode as a Chinese
// numeral, three MuCode, four JieCode. From the fifth segment on the rest goes to XimuCode in one
// piece, so 1-2-3-4-5-6 gives 5-6. A single segment fills none.
TEST(TReportCacheNode, SetCodeFillsTheLevelOfItsSegmentCount)
{
    struct Case {
        const char* code;
        const char* xiang;
        const char* mu;
        const char* jie;
        const char* ximu;
    };
    const Case cases[] = {
        { "1", "", "", "", "" },
        { "1-2", "二", "", "", "" },
        { "1-12", "十二", "", "", "" },
        { "1-x", "", "", "", "" }, // not a number: 0, which is written as nothing
        { "1-2-3", "", "3", "", "" },
        { "1-2-3-4", "", "", "4", "" },
        { "1-2-3-4-5-6", "", "", "", "5-6" },
        { "1 2", "二", "", "", "" }, // blanks separate segments too
        { "", "", "", "", "" },
    };
    TReportCacheTree tree(0);
    TReportCacheNode* node = tree.AddNode(nullptr, nullptr);
    // Fills JieCode beforehand. The first case has one segment and expects every level empty, so
    // SetCode must clear what an earlier code left. The node is reused for all cases, which checks
    // the same at each change of level.
    node->SetCode(QStringLiteral("1-2-3-4"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        node->SetCode(QString::fromUtf8(c.code));
        EXPECT_EQ(node->Code, QString::fromUtf8(c.code));
        EXPECT_EQ(node->XiangCode, QString::fromUtf8(c.xiang));
        EXPECT_EQ(node->MuCode, QString::fromUtf8(c.mu));
        EXPECT_EQ(node->JieCode, QString::fromUtf8(c.jie));
        EXPECT_EQ(node->XimuCode, QString::fromUtf8(c.ximu));
    }
}

TEST(TReportCacheNode, ComputedValuesAreZeroWithoutADivisor)
{
    TReportCacheTree tree(3);
    TReportCacheNode& node = *tree.AddNode(nullptr, nullptr);
    // A new node has zero quantities and a zero total price, which are the divisors here. The
    // result must be a plain 0, as a division would give NaN.
    EXPECT_EQ(node.GetDgnPrice(), 0);
    EXPECT_EQ(node.GetDifferPercent(), 0);
    EXPECT_EQ(node.GetFinalDgnPrice(), 0);
    node.TotalPrice = 200;
    node.AddDealTotalPrice = 150;
    node.AddQcTotalPrice = 40;
    node.AddPcTotalPrice = 20;
    node.DgnQuantity1 = 8;
    node.DealDgnQuantity1 = 5;
    node.CDgnQuantity1 = 2;
    // The gathered total is 150 + 40 + 20 = 210. Against a total price of 200 that is 10 more, or
    // 5 percent. The unit price is 200 / 8 = 25, and the final one divides the gathered total by
    // deal and change quantity together: 210 / (5 + 2) = 30.
    EXPECT_EQ(node.GetGatheredTotal(), 210);
    EXPECT_DOUBLE_EQ(node.GetDifferPercent(), 5);
    EXPECT_DOUBLE_EQ(node.GetDgnPrice(), 25);
    EXPECT_DOUBLE_EQ(node.GetFinalDgnPrice(), 30);
    // Three values for the three slots the tree was made with; their sum is the price over all
    // periods.
    node.SlotTotalPrice = { 1.5, 2, 3 };
    EXPECT_DOUBLE_EQ(node.GetPhaseTotalPrice(), 6.5);
}

TEST(TReportCacheTree, TotalSumsTheTopLevelSlotBySlot)
{
    TReportCacheTree tree(2);
    // The total is a node of its own with the fixed ID -2. It is not one of the top-level rows, so
    // it never adds itself in.
    EXPECT_EQ(tree.TotalNode().ID(), -2);
    EXPECT_EQ(tree.SlotNames.size(), 2);
    TReportCacheNode* a = tree.AddNode(nullptr, nullptr);
    TReportCacheNode* b = tree.AddNode(nullptr, nullptr);
    TReportCacheNode* child = tree.AddNode(a, nullptr);
    // All three nodes get the same values, so a total that wrongly took in the child would be 300
    // instead of 200.
    for (TReportCacheNode* node : { a, b, child }) {
        EXPECT_EQ(node->SlotCount(), 2);
        node->TotalPrice = 100;
        node->AddDealTotalPrice = 10;
        node->PASTotalPrice = 1;
        node->ABTotalPrice = 2;
        node->SlotTotalPrice = { 3, 4 };
    }
    tree.CalculateTotal();
    const TReportCacheNode& total = tree.TotalNode();
    // Calculating resets the values but must leave the ID in place.
    EXPECT_EQ(total.ID(), -2);
    EXPECT_EQ(total.TotalPrice, 200); // the child is counted in its parent
    EXPECT_EQ(total.AddDealTotalPrice, 20);
    EXPECT_EQ(total.PASTotalPrice, 2);
    EXPECT_EQ(total.ABTotalPrice, 4);
    // Each slot is added up separately: 3 + 3 and 4 + 4.
    EXPECT_EQ(total.SlotTotalPrice, std::vector<double>({ 6, 8 }));
    // Calculated again, the total starts afresh.
    tree.CalculateTotal();
    EXPECT_EQ(tree.TotalNode().TotalPrice, 200);
}

TEST(TReportCacheTree, NextSiblingKeepsChildrenInCodeOrder)
{
    TReportCacheTree tree(0);
    const auto add = [&](TCacheNode* parent, const char* code, const char* bCode) {
        const QString c = QString::fromLatin1(code);
        const QString b = QString::fromLatin1(bCode);
        // The place is looked up first, from the codes of the children already there, and the
        // codes are set right after the node is made. Both steps matter: a child still without its
        // codes would mislead the lookup for the next one.
        TReportCacheNode* node = tree.AddNode(parent, tree.FindNextSibling(parent, c, b));
        node->SetCode(c);
        node->B_Code = b;
        return node;
    };
    TReportCacheNode* chapter = add(nullptr, "1", "");
    // The order of adding is mixed on purpose. Compared as text, 1-10 would come before 1-2, and
    // 1003-1 before 103-1.
    add(chapter, "1-10", "");
    add(chapter, "1-2", "");
    add(chapter, "", "203-1");
    add(chapter, "", "103-1");
    add(chapter, "1-9", "");
    add(chapter, "", "1003-1");
    QStringList order;
    for (TCacheNode* child : chapter->Children()) {
        const auto* node = static_cast<TReportCacheNode*>(child);
        order << (node->Code.isEmpty() ? node->B_Code : node->Code);
    }
    // Work items before bills; numbers by value.
    EXPECT_EQ(order, QStringList({ "1-2", "1-9", "1-10", "103-1", "203-1", "1003-1" }));
    // With neither code there is nothing to sort by. The null result means no following sibling,
    // so the new node goes to the end.
    EXPECT_EQ(tree.FindNextSibling(chapter, QString(), QString()), nullptr);

    EXPECT_EQ(tree.FindChildByCode(chapter, QStringLiteral("1-9"), QString())->Code, QStringLiteral("1-9"));
    // Both codes have to agree: the node 1-9 has an empty B_Code, so asking for x finds nothing.
    EXPECT_EQ(tree.FindChildByCode(chapter, QStringLiteral("1-9"), QStringLiteral("x")), nullptr);
    static_cast<TReportCacheNode*>(chapter->GetFirstChild())->Name = QStringLiteral("Subgrade");
    // Names are compared without regard to case, while the codes must still fit, as the last
    // lookup with b shows.
    EXPECT_EQ(tree.FindChildByName(chapter, QStringLiteral("SUBGRADE")), chapter->GetFirstChild());
    EXPECT_EQ(tree.FindChildByCodeName(chapter, QStringLiteral("1-2"), QStringLiteral("subgrade"), QString()),
        chapter->GetFirstChild());
    EXPECT_EQ(tree.FindChildByCodeName(chapter, QStringLiteral("1-2"), QStringLiteral("subgrade"), QStringLiteral("b")),
        nullptr);
}

TEST(TSpecPhaseCacheTree, SharesTheLookupsOfTheReportTree)
{
    TSpecPhaseCacheTree tree;
    TSpecPhaseCacheNode* b = tree.AddNode(nullptr, nullptr);
    b->Code = QStringLiteral("1-3");
    // A null parent stands for the top level. The lookup returns b, since 1-2 sorts before 1-3,
    // and the new node is put in front of it.
    TSpecPhaseCacheNode* a = tree.AddNode(nullptr, tree.FindNextSibling(nullptr, QStringLiteral("1-2"), QString()));
    a->Code = QStringLiteral("1-2");
    a->Name = QStringLiteral("Bridge");
    EXPECT_EQ(tree.Root()->GetFirstChild(), a);
    // IDs follow the order of creation, not the position: this node is first in the tree but was
    // made second.
    EXPECT_EQ(a->ID(), 2);
    EXPECT_EQ(tree.FindChildByCode(nullptr, QStringLiteral("1-3"), QString()), b);
    EXPECT_EQ(tree.FindChildByName(nullptr, QStringLiteral("bridge")), a);
    EXPECT_EQ(tree.FindChildByCodeName(nullptr, QStringLiteral("1-2"), QStringLiteral("BRIDGE"), QString()), a);
}

TEST(TGclCacheTree, ItemsNestByCodeUnderChapterGroups)
{
    TGclCacheTree tree;
    // AddGclNode chooses the parent from its arguments and the rows already present. The fields of
    // the row are filled afterwards, and they have to be set before the next call, which compares
    // its code with the B_Code of earlier rows.
    const auto add = [&](const char* code, const char* name) {
        TGclCacheNode* node = tree.AddGclNode(QString::fromLatin1(code), QString::fromUtf8(name));
        node->B_Code = QString::fromLatin1(code);
        node->Name = QString::fromUtf8(name);
        return node;
    };
    TGclCacheNode* loose = add("", "开办费");
    EXPECT_EQ(loose->Parent(), tree.Root()); // no group yet
    // The name of this row, a total over the chapters, is what makes it the group. The row before
    // it has no code either but does not become one.
    TGclCacheNode* group = add("", "第100章至700章清单合计");
    EXPECT_EQ(tree.ChapterGroup(), group);
    // A row without code ends the walk and takes the coded rows below it.
    TGclCacheNode* h203 = add("203", "挖方");
    EXPECT_EQ(h203->Parent(), group);
    TGclCacheNode* h2031 = add("203-1", "挖土方");
    EXPECT_EQ(h2031->Parent(), h203);
    // The search climbs from the last row to the first one whose code, followed by a dash, begins
    // the new code: 203-1-a fits 203-1.
    TGclCacheNode* h2031a = add("203-1-a", "挖土方(1)");
    EXPECT_EQ(h2031a->Parent(), h2031);
    // The climb starts at 203-1-a, passes 203-1, which does not fit, and stops at 203.
    EXPECT_EQ(add("203-2", "挖石方")->Parent(), h203);
    // 2031 shares the digits but not the segment.
    EXPECT_EQ(add("2031", "其他")->Parent(), group);
    TGclCacheNode* fee = add("", "暂列金额");
    EXPECT_EQ(fee->Parent(), group);
    EXPECT_EQ(tree.LastNode(), fee);
    // After a row without code, a coded row goes under it.
    EXPECT_EQ(add("999", "x")->Parent(), fee);
    // Deleting the group takes its subtree along, and the tree must forget its pointer to the
    // group too.
    tree.DeleteNode(group);
    EXPECT_EQ(tree.ChapterGroup(), nullptr);

    // Without any row without code the walk reaches the top level.
    TGclCacheTree plain;
    TGclCacheNode* first = plain.AddGclNode(QStringLiteral("101"), QString());
    first->B_Code = QStringLiteral("101");
    TGclCacheNode* sub = plain.AddGclNode(QStringLiteral("101-1"), QString());
    sub->B_Code = QStringLiteral("101-1");
    EXPECT_EQ(sub->Parent(), first);
    // 102 fits neither 101-1 nor 101, and with no uncoded row to stop at, the climb ends at the
    // root.
    EXPECT_EQ(plain.AddGclNode(QStringLiteral("102"), QString())->Parent(), plain.Root());
}

TEST(TAllPhaseCacheTree, PeriodValuesAreSizedByTheTendersPeriods)
{
    TAllPhaseCacheTree tree(60);
    TAllPhaseCacheNode* parent = tree.AddNodeWithID(7, nullptr, nullptr);
    TAllPhaseCacheNode* node = tree.AddNodeWithID(120, parent, nullptr);
    EXPECT_EQ(node->PhaseCount(), 60);
    // Periods are addressed by their number, so 60 is the last valid one in a tree made for 60.
    node->SetPhaseGatherQuantity(60, 1.5); // beyond the old limit of 50 periods
    node->SetPhaseGatherTotalPrice(55, 300);
    node->SetPhaseGatherQuantity(61, 9); // outside: ignored
    EXPECT_EQ(node->PhaseGatherQuantity(60), 1.5);
    EXPECT_EQ(node->PhaseGatherTotalPrice(55), 300);
    // Reading outside the range gives 0, and for 61 this also shows that the 9 written above was
    // dropped.
    EXPECT_EQ(node->PhaseGatherQuantity(61), 0);
    EXPECT_EQ(node->PhaseGatherQuantity(-1), 0);

    EXPECT_EQ(tree.FindNodeByID(120), node);
    EXPECT_EQ(tree.FindNodeByID(5), nullptr);
    // With two nodes of one ID the first made is found, the other once the
    // first is gone.
    TAllPhaseCacheNode* twin = tree.AddNodeWithID(120, nullptr, nullptr);
    EXPECT_EQ(tree.FindNodeByID(120), node);
    tree.DeleteNode(parent);
    // Deleting the parent removes its child as well. The lookup must drop both IDs' old entries
    // and then offer the twin; an entry kept for the deleted child would be a dangling pointer.
    EXPECT_EQ(tree.FindNodeByID(120), twin);
    EXPECT_EQ(tree.FindNodeByID(7), nullptr);
    tree.Clear();
    EXPECT_EQ(tree.FindNodeByID(120), nullptr);
}
