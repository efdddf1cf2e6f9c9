/*
 * Gathers bill rows into one tree and checks the merging of equal rows, the order of siblings and
 * the copy without chainage items. Rows go in through GatherRow under a parent node, null meaning
 * the top level, and the node it returns serves as the parent of later rows. The copy test also
 * lists some of these nodes in a peg list and runs Finish over the tree before CopyNoPegRows reads
 * it.
 */
#include "gather/partition/TtpPegList.h"

#include <gtest/gtest.h>

namespace
{

TtpGatherRow bill(const QString& bCode, double price, double quantity, const QString& units = QStringLiteral("m3"))
{
    TtpGatherRow row;
    row.B_Code = bCode;
    row.Name = QStringLiteral("挖土方");
    row.Units = units;
    row.Price = price;
    row.Quantity = quantity;
    row.TotalPrice = price * quantity;
    return row;
}

QStringList childCodes(const TCacheNode* parent)
{
    QStringList codes;
    for (TCacheNode* child : parent->Children())
        codes.append(static_cast<TtpGatherTreeNode*>(child)->B_Code);
    return codes;
}

TEST(TtpGatherTreeTest, SameItemOfTwoTendersMergesWithinAPriceTolerance)
{
    // The second price is 0.0005 or 0.002 away from the first price of 10: the near one merges,
    // the far one gets a node of its own.
    const struct {
        double secondPrice;
        int nodes;
    } cases[] = { { 10.0005, 1 }, { 10.002, 2 } };
    for (const auto& c : cases) {
        TtpGatherTree tree;
        TtpGatherTreeNode* first = tree.GatherRow(nullptr, bill(QStringLiteral("203-1-a"), 10, 2));
        // Code and units differ from the first row in letter case as well, so in the merging case
        // both have to be compared without regard to case.
        TtpGatherTreeNode* second
            = tree.GatherRow(nullptr, bill(QStringLiteral("203-1-A"), c.secondPrice, 3, QStringLiteral("M3")));
        EXPECT_EQ(tree.Root()->Children().GetCount(), c.nodes) << c.secondPrice;
        if (c.nodes == 1) {
            EXPECT_EQ(second, first);
            EXPECT_DOUBLE_EQ(first->Quantity, 5);
            // The rows' own amounts are added: 20 + 30.0015 = 50.0015. Quantity times the kept
            // price would give 50.
            EXPECT_DOUBLE_EQ(first->TotalPrice, 20 + 3 * c.secondPrice);
            EXPECT_EQ(first->Price, 10); // the first price stays
        }
    }
}

TEST(TtpGatherTreeTest, NewRowsGoInCodeOrderAndRowsWithoutCodesLast)
{
    TtpGatherTree tree;
    TtpGatherTreeNode* item = tree.GatherRow(nullptr, { QStringLiteral("1-2"), {}, QStringLiteral("路基"), {} });
    tree.GatherRow(nullptr, { QStringLiteral("1-10"), {}, QStringLiteral("路面"), {} });
    tree.GatherRow(nullptr, { QStringLiteral("1-1"), {}, QStringLiteral("总则"), {} });
    // Added against the expected order. Compared as plain text, 203-10 would come before 203-2, so
    // the numbers between the dashes have to count as numbers.
    for (const char* code : { "203-10", "203-2", "203-1" })
        tree.GatherRow(item, bill(QString::fromLatin1(code), 1, 1));
    TtpGatherRow note = bill({}, 0, 0);
    tree.GatherRow(item, note);

    QStringList top;
    for (TCacheNode* child : tree.Root()->Children())
        top.append(static_cast<TtpGatherTreeNode*>(child)->Code);
    EXPECT_EQ(top, QStringList({ "1-1", "1-2", "1-10" }));
    EXPECT_EQ(childCodes(item), QStringList({ "203-1", "203-2", "203-10", "" }));
}

TEST(TtpGatherTreeTest, NoPegCopyDropsItemsLyingInChainagesAndResums)
{
    TtpGatherTree tree;
    TtpPegList pegs;
    TtpGatherTreeNode* road = tree.GatherRow(nullptr, { QStringLiteral("1-2"), {}, QStringLiteral("路基"), {} });
    TtpGatherTreeNode* section = tree.GatherRow(road, { QStringLiteral("1-2-1"), {}, QStringLiteral("土方"), {} });
    TtpGatherTreeNode* k1 = tree.GatherRow(section, { {}, {}, QStringLiteral("K1+000~K2+000段"), {} });
    k1->TotalPrice = 40;
    tree.GatherRow(k1, bill(QStringLiteral("203-1"), 10, 4));
    pegs.AddPeg(k1);
    TtpGatherTreeNode* bridge = tree.GatherRow(road, { QStringLiteral("1-2-2"), {}, QStringLiteral("桥涵"), {} });
    TtpGatherTreeNode* k3 = tree.GatherRow(bridge, { {}, {}, QStringLiteral("K3+000涵洞"), {} });
    tree.GatherRow(k3, bill(QStringLiteral("401-1"), 5, 2));
    pegs.AddPeg(k3);
    tree.GatherRow(bridge, bill(QStringLiteral("102-1"), 7, 1));
    // 57 is 40 of K1+000~K2+000, 10 of the culvert and 7 of the loose bill; the bridge item's 17
    // is the last two. In the copy both must come down to 7, so a total carried over unchanged
    // would fail.
    road->TotalPrice = 57;
    bridge->TotalPrice = 17;
    pegs.Finish(tree);

    TtpGatherTree noPeg;
    noPeg.CopyNoPegRows(tree);
    ASSERT_EQ(noPeg.Root()->Children().GetCount(), 1);
    auto* roadCopy = static_cast<TtpGatherTreeNode*>(noPeg.Root()->GetFirstChild());
    EXPECT_EQ(roadCopy->ID(), 1);
    EXPECT_EQ(roadCopy->Name, QStringLiteral("路基"));
    ASSERT_EQ(roadCopy->Children().GetCount(), 1); // 土方 lies wholly in K1+000~K2+000
    TtpGatherTreeNode* bridgeCopy = roadCopy->ChildNode(0);
    EXPECT_EQ(bridgeCopy->Name, QStringLiteral("桥涵"));
    // The culvert K3+000 goes together with its bill 401-1; the bridge item stays because 102-1
    // lies outside any chainage.
    EXPECT_EQ(childCodes(bridgeCopy), QStringList({ "102-1" }));
    EXPECT_DOUBLE_EQ(bridgeCopy->TotalPrice, 7);
    EXPECT_DOUBLE_EQ(roadCopy->TotalPrice, 7);
}

} // namespace
