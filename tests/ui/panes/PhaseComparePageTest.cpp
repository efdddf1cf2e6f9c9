// The audit comparison page over a generated tender: a quantity and an amount
// column per stage of the viewed period, the bills whose stages disagree in
// red, and the level commands.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/compare/TCompareModules.h"
#include "measure/compare/TPhaseCompareData.h"
#include "measure/compare/TStageCompareData.h"
#include "project/tender/TPhaseData.h"
#include "tests/support/Shots.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/ledger/BillsRowColors.h"
#include "ui/pages/TPhaseCompareFrame.h"

#include <functional>

namespace
{

// Tests call build() first, as the accessors below dereference the tender and the frame it makes.
// They then write figures into the stage comparison's records and look for the effect in the grid,
// so no further calculation of the tender is involved.
class PhaseComparePage : public PaneTest
{
protected:
    // Opens the comparison of the viewed period as the work area does when
    // the page is entered.
    void build(int rounds = 2)
    {
        open(2, rounds);
        // The work-breakdown items carry their sums once calculated.
        tender->RecalculateAll();
        // The recalculated sums are saved before either comparison is opened, and the frame comes
        // last, over data that is already open.
        tender->PhaseData().Save();
        stageCompare().Open();
        data().Open();
        frame = std::make_unique<TPhaseCompareFrame>(*tender, data());
        showPane(*frame, 1000, 520);
    }
    ~PhaseComparePage() override { frame.reset(); }

    TPhaseCompareData& data() const { return TPhaseCompareModule::Of(*tender)->Data(); }
    TStageCompareData& stageCompare() const { return tender->PhaseData().FindModule<TStageCompareModule>()->Data(); }
    TndIDTree& tree() const { return *data().Tree(); }
    TKXGrid& grid() const { return frame->Grid(); }
    // Based on the node's place in the flat tree below the heading rows: with two of them, node 0
    // is in row 2. A folded node is given a row too, which the test of the level commands relies
    // on.
    int rowOf(const TndIDTreeNode* node) const { return grid().FixedRowCount() + node->FlatIndex(); }
    TColor colorOf(const TndIDTreeNode* node) const
    {
        // The Name cell stands for the whole row; the other cells are not looked at.
        return grid().GetCellColor(colOf(frame->Adapter(), "Name"), rowOf(node));
    }
    // The comparison row of a bill, to set its figures.
    TndDataRecord* figuresOf(const TndIDTreeNode* node) const
    {
        // Null when the node has no comparison row. comparedBills() and comparedItem() use that as
        // their filter, so the nodes they return can be passed to setFigures(), which does not
        // check.
        return stageCompare().nddStageCompare().FindKey(QStringLiteral("idxID"), node->ID());
    }
    void setFigures(const TndIDTreeNode* node, std::initializer_list<double> quantities, double price)
    {
        TndDataRecord* row = figuresOf(node);
        // The position in the list is the stage number. { 12.5, 12.5, 12 } at price 8 writes
        // Quantity0 = 12.5 and TotalPrice0 = 100, up to Quantity2 = 12 and TotalPrice2 = 96.
        // Stages beyond the list keep their figures.
        int stage = 0;
        for (double quantity : quantities) {
            row->ValueByName(QStringLiteral("Quantity%1").arg(stage))->SetAsFloat(quantity);
            row->ValueByName(QStringLiteral("TotalPrice%1").arg(stage))->SetAsFloat(quantity * price);
            ++stage;
        }
        grid().InvalidateGrid();
    }
    // Leaf bills that have a comparison row, and a work-breakdown item
    // (with children) that has one.
    std::vector<TndIDTreeNode*> comparedBills() const
    {
        std::vector<TndIDTreeNode*> bills;
        for (int i = 0; i < tree().GetCount(); ++i) {
            TndIDTreeNode* node = tree().GetItem(i);
            if (!node->GetHasChildren() && !field(node->GetRecord(), "B_Code").isEmpty() && figuresOf(node))
                bills.push_back(node);
        }
        return bills;
    }
    TndIDTreeNode* comparedItem() const
    {
        for (int i = 0; i < tree().GetCount(); ++i) {
            TndIDTreeNode* node = tree().GetItem(i);
            // Items of the top level are left out. The result is null if no item below them has
            // both children and a comparison row.
            if (node->GetHasChildren() && node->GetLevel() > 0 && figuresOf(node))
                return node;
        }
        return nullptr;
    }

    std::unique_ptr<TPhaseCompareFrame> frame;
};

} // namespace

TEST_F(PhaseComparePage, EachStageHasAQuantityAndAnAmountColumn)
{
    build();
    EXPECT_EQ(frame->StageCount(), 3);
    // The 6 is three stages of two columns, the quantity followed by the amount.
    EXPECT_EQ(grid().ColCount(), 1 + TPhaseCompareFrame::kDesignedColumns + 6);
    EXPECT_EQ(text(grid(), colOf(frame->Adapter(), "Code"), 0), QStringLiteral("项目节编号"));
    const char* const stages[] = { "原报", "1 审", "2 审" };
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        const int col = colOf(frame->Adapter(), qPrintable(QStringLiteral("Quantity%1").arg(stage)));
        // Quantities are in columns 5, 7 and 9, and the amounts right after them in 6, 8 and 10.
        EXPECT_EQ(col, 5 + 2 * stage);
        EXPECT_EQ(text(grid(), col, 0), QString::fromUtf8(stages[stage]));
        EXPECT_EQ(text(grid(), col, 1), QStringLiteral("数量"));
        EXPECT_EQ(text(grid(), col + 1, 1), QStringLiteral("金额"));
    }
    const std::vector<TndIDTreeNode*> bills = comparedBills();
    ASSERT_FALSE(bills.empty());
    setFigures(bills[0], { 12.5, 12.5, 12 }, 8);
    EXPECT_EQ(text(grid(), 5, rowOf(bills[0])), QStringLiteral("12.5"));
    // Column 10 is the amount of the last stage: 12 x 8 = 96.
    EXPECT_EQ(text(grid(), 10, rowOf(bills[0])), QStringLiteral("96"));
    for (const char* field : { "Code", "Name", "Quantity0", "TotalPrice2" })
        EXPECT_FALSE(canEdit(grid(), colOf(frame->Adapter(), field), rowOf(bills[0]))) << field;
    // The stage columns are replaced, never added twice.
    frame->SetStageCount(2);
    frame->SetStageCount(3);
    // Going down to two stages and back to three has to end at the same column count as before;
    // columns left over from the first layout would raise it.
    EXPECT_EQ(grid().ColCount(), 1 + TPhaseCompareFrame::kDesignedColumns + 6);
    EXPECT_EQ(text(grid(), 9, 0), QStringLiteral("2 审"));
    saveShot(*frame, QStringLiteral("page_phase_compare"));
}

TEST_F(PhaseComparePage, BillsWhoseStagesDisagreeAreRed)
{
    build();
    const std::vector<TndIDTreeNode*> bills = comparedBills();
    ASSERT_GE(bills.size(), 2u);
    TndIDTreeNode* item = comparedItem();
    ASSERT_NE(item, nullptr);
    struct Case {
        const char* what;
        std::initializer_list<double> quantities;
        double price;
        bool red;
    };
    // A cut at either audit has to show, whether or not the last two stages agree. In the fourth
    // case 10.00001 against 10 makes 1000.001 against 1000, a difference too small to be seen in
    // the grid, so the row must stay unmarked.
    const Case cases[] = {
        { "the last audit cuts", { 10, 10, 9.5 }, 100, true },
        { "the first audit cuts", { 10, 9.5, 9.5 }, 100, true },
        { "all agree", { 10, 10, 10 }, 100, false },
        { "beyond the shown digits", { 10, 10, 10.00001 }, 100, false },
        { "amounts alone differ", { 10, 10, 10 }, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setFigures(bills[0], c.quantities, c.price);
        // A second bill with equal stages is the control: it has to stay unmarked while the first
        // one changes, which shows that the colour is decided row by row.
        setFigures(bills[1], { 3, 3, 3 }, 7);
        EXPECT_EQ(colorOf(bills[0]) == billscolors::kOverRange, c.red);
        EXPECT_NE(colorOf(bills[1]), billscolors::kOverRange);
        if (c.red && QByteArray(c.what) == "the last audit cuts")
            saveShot(*frame, QStringLiteral("page_phase_compare_red"));
    }
    // An amount that differs as shown marks the bill even with equal
    // quantities.
    TndDataRecord* row = figuresOf(bills[1]);
    // The loop left this bill at 3 x 7 = 21 in each stage, so 20 makes the last amount differ
    // while the quantities stay equal.
    row->ValueByName(QStringLiteral("TotalPrice2"))->SetAsFloat(20);
    grid().InvalidateGrid();
    EXPECT_EQ(colorOf(bills[1]), billscolors::kOverRange);
    // A work-breakdown item is never marked, whatever its sums.
    setFigures(item, { 100, 90, 80 }, 1);
    EXPECT_NE(colorOf(item), billscolors::kOverRange);
}

TEST_F(PhaseComparePage, APeriodWithoutAuditsHasTheReportAloneAndNoRedRow)
{
    build(0);
    EXPECT_EQ(frame->StageCount(), 1);
    // With the original report as the single stage there are two stage columns, 5 and 6, after the
    // five that come before them.
    EXPECT_EQ(grid().ColCount(), 7);
    EXPECT_EQ(text(grid(), 5, 0), QStringLiteral("原报"));
    for (int i = 0; i < tree().GetCount(); ++i) {
        const TndIDTreeNode* node = tree().GetItem(i);
        // The whole tree is walked, and the assertion stops at the first red row with its ID
        // instead of reporting one failure per row.
        ASSERT_NE(colorOf(node), billscolors::kOverRange) << node->ID();
    }
}

TEST_F(PhaseComparePage, TheLevelCommandsFoldTheTreeAndKeepTheColours)
{
    build();
    frame->ExpandToLevel(0);
    for (int i = 0; i < tree().GetCount(); ++i) {
        const TndIDTreeNode* node = tree().GetItem(i);
        EXPECT_EQ(node->Visible(), node->GetLevel() == 0) << node->ID();
    }
    // The colour callback has to survive the folding; if a level command dropped it, rows would
    // lose their red without any other sign.
    EXPECT_TRUE(grid().OnCellGetColor);
    EXPECT_FALSE(grid().IsRowVisible(rowOf(comparedBills().front())));
    saveShot(*frame, QStringLiteral("page_phase_compare_level1"));

    // Only what has amounts opens.
    frame->ExpandChanged();
    // Looks at the node itself and then down through its children, stopping at the first amount
    // found. It is a std::function because a lambda held in an auto variable could not call itself
    // by name.
    const std::function<bool(const TndIDTreeNode*)> branchHasAmounts = [&](const TndIDTreeNode* node) {
        if (stageCompare().HasAmounts(node->ID()))
            return true;
        for (const TndIDTreeNode* child : node->Children()) {
            if (branchHasAmounts(child))
                return true;
        }
        return false;
    };
    int opened = 0;
    int folded = 0;
    for (int i = 0; i < tree().GetCount(); ++i) {
        const TndIDTreeNode* node = tree().GetItem(i);
        // Top nodes and leaves are left out, so the checks below concern inner nodes, which can be
        // folded and have a parent.
        if (!node->Parent() || !node->GetHasChildren())
            continue;
        SCOPED_TRACE(node->ID());
        // An inner node with amounts of its own must be open, and one with none anywhere in its
        // branch must be folded. A node that has amounts only further down is not judged, just
        // counted.
        if (stageCompare().HasAmounts(node->ID())) {
            EXPECT_TRUE(node->Expanded());
        }
        if (!branchHasAmounts(node)) {
            EXPECT_FALSE(node->Expanded());
        }
        (node->Expanded() ? opened : folded)++;
    }
    // Both counts must be above zero; otherwise a command that opened or folded everything might
    // go unnoticed on a tender lacking one of the two kinds of node.
    EXPECT_GT(opened, 0);
    EXPECT_GT(folded, 0);
    EXPECT_TRUE(grid().OnCellGetColor);
}
