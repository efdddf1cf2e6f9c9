/*
 * Tests the merging of sub tenders into the ledger of a main tender, and the checks that run on
 * the merged tree. The fixture loads the base ledger into a shared cache; a test then gathers one
 * or two sub tenders into it, calculates the totals and reads the nodes back by ID or by code and
 * name. The order matters: the base comes first, because sub tender items are matched against it,
 * and the totals are calculated after the last gather. The two tests at the end cover the finding
 * texts and the text comparison without a cache.
 */
#include "gather/subcontract/TstgErrorChecker.h"
#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgSubTenderFileGather.h"
#include "gather/subcontract/TstgSumBaseFileLoader.h"
#include "project/tender/TProjectData.h"
#include "tests/gather/subcontract/StgLedgers.h"

#include <QStringList>

namespace
{

// GoogleTest builds a new fixture for each test, so every test starts from a cache that holds only
// the base ledger, and a merge in one test can't reach another. Sub tenders are added to the cache
// only when a test calls gather().
class TstgMerge : public StgFixture
{
protected:
    TstgMerge()
    {
        baseID = AddTender(QStringLiteral("总包"), BaseLedger());
        subID = AddTender(QStringLiteral("分包一"), SubLedger(), SubMeasures());
        TstgSumBaseFileLoader(cache.Tree(), ExportBase(baseID)).Load();
    }

    void gather(int id)
    {
        // Declared before merge, so the opened tender is destroyed after it and the measure tree
        // taken from the tender stays valid during the gather.
        const auto tender = OpenListed(id);
        TstgSubTenderFileGather merge(cache);
        merge.GatherTender(id, tender->Name(), TstgSubTenderSource::MeasureTreeOf(*tender));
    }

    TstgGatherTreeNode* node(int id) const
    {
        // Base nodes keep the IDs of their ledger, so tests can name them by number. An unknown ID
        // gives nullptr, which child() and childCodes() dereference unchecked: pass them only
        // parents that exist.
        for (TCacheNode* item : cache.Tree().Nodes()) {
            if (item->ID() == id)
                return static_cast<TstgGatherTreeNode*>(item);
        }
        return nullptr;
    }

    // The last node under parent with that B_Code (Code when B_Code is
    // empty) and name.
    TstgGatherTreeNode* child(int parentID, const QString& code, const QString& name) const
    {
        // Keeping the last match matters where a new node stands beside a base node with the same
        // code and name. Under 104 both base bill 106 and the new gravel bill are "204-2";
        // stopping at the first match could return 106.
        TstgGatherTreeNode* found = nullptr;
        for (TCacheNode* item : node(parentID)->Children()) {
            auto* c = static_cast<TstgGatherTreeNode*>(item);
            if ((c->B_Code == code || (c->B_Code.isEmpty() && c->Code == code)) && c->Name == name)
                found = c;
        }
        return found;
    }

    QStringList childCodes(int parentID) const
    {
        QStringList codes;
        for (TCacheNode* item : node(parentID)->Children()) {
            auto* c = static_cast<TstgGatherTreeNode*>(item);
            // Bills are listed by B_Code and work items by Code, so one list can show the sibling
            // order of both kinds.
            codes << (c->IsBills() ? c->B_Code : c->Code);
        }
        return codes;
    }

    TstgGatherCacheData cache;
    int baseID = 0;
    int subID = 0;
};

TEST_F(TstgMerge, TheBaseFileGivesItsLedgerWithItsOwnIDs)
{
    const TstgGatherTree& tree = cache.Tree();
    ASSERT_EQ(tree.Nodes().GetCount(), 12);
    EXPECT_EQ(tree.NodeAt(0)->ID(), 1);
    EXPECT_EQ(tree.FindFixedNode(1), tree.NodeAt(0));
    // Nodes created by a merge take their IDs from here, so an ID of 111 or more marks a node that
    // the base file did not supply.
    EXPECT_EQ(tree.NextID(), 111);
    EXPECT_TRUE(node(101)->HasOnlyBillsChildren);
    EXPECT_FALSE(node(100)->HasOnlyBillsChildren);
    EXPECT_TRUE(node(106)->IsSumBase);
    // Base bill 106 is a parent, which is why the gravel leaf in the next test has to become a
    // node of its own.
    EXPECT_FALSE(node(106)->IsLeaf);
    EXPECT_TRUE(node(107)->IsLeaf);
    EXPECT_EQ(node(105)->Units, QStringLiteral("m3"));
}

TEST_F(TstgMerge, MatchingItemsMergeAndOnlyLeavesContribute)
{
    gather(subID);
    // StageData holds the summed values and is read only after this call; SubTenderStages holds
    // the separate contributions.
    cache.Tree().CalculateTotals();
    // 1-2-3-1 below the lowest base item 1-2-3 is absorbed: its bill merges
    // into the base bill 203-1-a, with its row in the sub tender (5th node).
    const TstgGatherTreeNode* earth = node(102);
    ASSERT_EQ(earth->SubTenderStages.Items().size(), 1u);
    const TstgSubTenderStageData& entry = *earth->SubTenderStages.Items()[0];
    EXPECT_EQ(entry.TenderID, subID);
    ASSERT_EQ(entry.Details.size(), 1u);
    EXPECT_EQ(entry.Details[0].SerialNo, 5);
    EXPECT_DOUBLE_EQ(earth->StageData.DealQuantity, 10);
    EXPECT_EQ(earth->StageData.QcBGLCode, QStringLiteral("BG-1"));
    // Blanks around the sub tender's number and the letter case of its unit
    // do not prevent the match.
    EXPECT_DOUBLE_EQ(node(105)->StageData.DealQuantity, 7);
    EXPECT_EQ(node(105)->StageData.QcBGLNum, QStringLiteral("1;1"));
    // Work items that merged keep no contribution of their own.
    for (int id : { 1, 100, 101, 104 }) {
        EXPECT_TRUE(node(id)->SubTenderStages.Items().empty()) << id;
        EXPECT_FALSE(node(id)->IsSubTender) << id;
    }
    // A new bill goes in code order: 203-1 before 203-1-a.
    EXPECT_EQ(childCodes(101), QStringList({ "203-1", "203-1-a", "203-1-b" }));
    const TstgGatherTreeNode* dig = child(101, "203-1", "挖方");
    ASSERT_NE(dig, nullptr);
    EXPECT_TRUE(dig->IsSubTender);
    EXPECT_GE(dig->ID(), 111);
    EXPECT_DOUBLE_EQ(dig->StageData.DealQuantity, 5);
    // A leaf does not merge into a base parent bill of the same values.
    const TstgGatherTreeNode* gravel = child(104, "204-2", "碎石垫层");
    ASSERT_NE(gravel, nullptr);
    EXPECT_NE(gravel->ID(), 106);
    EXPECT_TRUE(gravel->IsSubTender);
    EXPECT_TRUE(gravel->IsLeaf);
}

TEST_F(TstgMerge, TwoSubTendersGiveTwoEntriesWhoseSumIsTheTotal)
{
    // The same ledger again, but with 4.5 measured on row 203. That row merges into node 102, so
    // its total becomes 10 + 4.5 = 14.5.
    const int second = AddTender(QStringLiteral("分包二"), SubLedger(), { { 203, 4.5 } });
    gather(subID);
    gather(second);
    cache.Tree().CalculateTotals();
    const TstgGatherTreeNode* earth = node(102);
    ASSERT_EQ(earth->SubTenderStages.Items().size(), 2u);
    // Entries stand in the order of gathering, so index 1 belongs to the second tender.
    EXPECT_EQ(earth->SubTenderStages.Items()[1]->TenderID, second);
    EXPECT_DOUBLE_EQ(earth->StageData.DealQuantity, 14.5);
    ASSERT_EQ(cache.SubTenders().size(), 2u);
    EXPECT_EQ(cache.SubTenders()[1].Name, QStringLiteral("分包二"));
    // The second tender's new items merge into the nodes the first created.
    EXPECT_EQ(child(101, "203-1", "挖方")->SubTenderStages.Items().size(), 2u);
}

TEST_F(TstgMerge, TheChecksClassifyTheTopOfEveryNewSubtree)
{
    gather(subID);
    cache.Tree().CalculateTotals();
    TstgErrorChecker().Check(cache);
    struct Expected {
        int parent;
        const char* code;
        const char* name;
        int type;
        int leaves;
    };
    // The order of the rows is part of the test, as findings are compared by index. Those under
    // 101 and 104 come first with types 11 to 14, then those under 100 and last the one under 1,
    // with types 1 to 3.
    const Expected expected[] = {
        { 101, "203-1", "挖方", 13, 1 },
        { 104, "204-1-a", "浆砌片石A", 14, 1 },
        { 104, "204-3", "盲沟", 11, 1 },
        { 104, "204-1", "浆砌块石", 12, 1 },
        { 104, "204-2", "碎石垫层", 13, 1 },
        { 100, "999-1", "临时便道", 3, 1 },
        { 100, "1-2-4", "排水工程二", 2, 1 },
        { 1, "1-3-9", "面层", 1, 1 },
    };
    // An ASSERT, because the loop indexes ErrorInfos by the size of the expected table and must
    // not run past its end.
    ASSERT_EQ(cache.ErrorInfos().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.code);
        const TstgErrorInfo& info = cache.ErrorInfos()[i];
        // child() gives nullptr when the merge made no such node, so this line also fails if the
        // node is missing from the tree.
        EXPECT_EQ(info.Node, child(e.parent, QString::fromUtf8(e.code), QString::fromUtf8(e.name)));
        EXPECT_EQ(info.ErrorType, e.type);
        EXPECT_EQ(ErrorTypeText(info.ErrorType).isEmpty(), false);
        ASSERT_EQ(int(info.Leaves.size()), e.leaves);
    }
    // A new work item's finding lists the leaf below it, not itself.
    const TstgErrorInfo& drains = cache.ErrorInfos()[6];
    EXPECT_EQ(drains.Leaves[0]->B_Code, QStringLiteral("205-1"));
    // A new leaf is its own leaf.
    EXPECT_EQ(cache.ErrorInfos()[0].Leaves[0], cache.ErrorInfos()[0].Node);
}

TEST(TstgErrorTypeText, EveryTypeHasItsText)
{
    EXPECT_EQ(ErrorTypeText(1), QStringLiteral("新增"));
    EXPECT_EQ(ErrorTypeText(2), QStringLiteral("存在同号不同名（单位）"));
    EXPECT_EQ(ErrorTypeText(3), QStringLiteral("父项项目节，层次少于总包"));
    EXPECT_EQ(ErrorTypeText(11), QStringLiteral("新增"));
    EXPECT_EQ(ErrorTypeText(12), QStringLiteral("存在同号不同名（单位）"));
    EXPECT_EQ(ErrorTypeText(13), QStringLiteral("工程量清单，层次多于总包"));
    EXPECT_EQ(ErrorTypeText(14), QStringLiteral("工程量清单，层次少于总包"));
    // A number without a text gives an empty string. Types 1 and 11 share one text, as do 2 and
    // 12, so the text alone does not identify the type.
    EXPECT_EQ(ErrorTypeText(4), QString());
}

TEST(TstgTexts, TrimAndAsciiCase)
{
    // The space after \x01 is trimmed too, and it also ends the hex escape, which would otherwise
    // take in any hex digit that follows.
    EXPECT_EQ(TrimBlanksAndControls(QStringLiteral("\t 203-1\x01 ")), QStringLiteral("203-1"));
    EXPECT_TRUE(SameTextIgnoringAsciiCase(QStringLiteral("M3"), QStringLiteral("m3")));
    // These are full-width letters. Unicode case folding would make them equal; folding only A to
    // Z keeps them apart.
    EXPECT_FALSE(SameTextIgnoringAsciiCase(QStringLiteral("Ｍ3"), QStringLiteral("ｍ3")));
}

} // namespace
