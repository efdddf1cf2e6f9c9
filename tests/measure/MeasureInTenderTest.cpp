// The measurement inside a real tender: it opens with the tender on the
// latest round of the last period, follows the viewed stage, carries edits
// through a save and a reopen, and a save recalculates totals that disagree.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace
{

// Compared for equality with the progress text. If the program's wording changes, this has to
// follow, or a test that expects no hint would pass without checking anything.
const QString kRecalculationHint = QStringLiteral("检查到有需要计算的清单，请稍候...");

// Each test gets a fixture object of its own, hence a freshly written tender file. The constructor
// writes the file and installs the modules but opens nothing; a test calls open() first, since the
// helpers work on the open tender.
class MeasureInTender : public testing::Test
{
protected:
    MeasureInTender()
    {
        PrepareTenderFolders();
        TenderSpec spec;
        spec.bills = 1500;
        spec.seed = 9;
        spec.periods = 1;
        // Two audit rounds give three stages to switch between: 0 is the contractor's report in
        // the table Refer, and 2 is the latest, in Audit2.
        spec.auditRounds = 2;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{GEN}"), spec);
        InstallTenderModules();
    }
    ~MeasureInTender() override
    {
        // The tender has to go while the modules are still installed; as a member it would
        // otherwise be destroyed after this body.
        tender.reset();
        UninstallTenderModules();
    }

    TProjectData& open()
    {
        // Ends the old tender before the file is opened again. References to its records, views
        // and trees are invalid from here on.
        tender.reset();
        tender = OpenListedTender(QStringLiteral("{GEN}"), QStringLiteral("测试标段"));
        return *tender;
    }

    TMeasureModule& module() { return *TMeasureModule::Of(*tender); }
    TBillsMeasureData& measure() { return *module().MeasureData(); }
    TStageData& stage() { return *module().StageData(); }
    TBillsRecord* bills(int id) { return TLedgerModules::Of(*tender)->BillsData().FindRecord(id); }

    void type(int id, const char* column, const QString& text)
    {
        TndDataView& view = measure().ndvBillsMeasure();
        view.SetCellText(view.IndexOfRecord(bills(id)), view.FindColumn(QLatin1String(column))->Index(), text);
    }
    QString display(int id, const char* column)
    {
        TndDataView& view = measure().ndvBillsMeasure();
        return view.GetDisplayText(view.IndexOfRecord(bills(id)), view.FindColumn(QLatin1String(column))->Index());
    }

    // Every value of the ledger and of the viewed stage, by key.
    std::map<QString, QString> state()
    {
        // Keys are made of data set name, record key and field name, such as "nddBills 12 Price",
        // so a failing comparison names the exact value. NULL is written as "null" and stays
        // distinct from an empty text.
        std::map<QString, QString> values;
        const auto take = [&](const TndDataSet& dataSet, const char* key) {
            for (int i = 0; i < dataSet.RecordCount(); ++i) {
                const TndDataRecord* record = dataSet.Records(i);
                const QString prefix = QStringLiteral("%1 %2 ")
                                           .arg(dataSet.Name())
                                           .arg(record->ValueByName(QLatin1String(key))->AsInteger());
                for (int f = 0; f < dataSet.FieldCount(); ++f) {
                    const TndValue* value = record->Values(f);
                    values[prefix + value->FieldName()] = value->IsNull() ? QStringLiteral("null") : value->AsString();
                }
            }
        };
        take(TLedgerModules::Of(*tender)->BillsData().nddBills(), "ID");
        take(stage().nddStage(), "BillsID");
        return values;
    }

    int deepestLeaf()
    {
        const TMeasureBillsIDTree& tree = measure().Tree();
        const TndIDTreeNode* deepest = nullptr;
        for (int i = 0; i < tree.GetCount(); ++i) {
            const TndIDTreeNode* node = tree.GetItem(i);
            // Only a strictly deeper leaf replaces the one found, so the first in tree order wins.
            // The tree must hold at least one leaf, as the result is dereferenced.
            if (!node->GetHasChildren() && (!deepest || node->GetLevel() > deepest->GetLevel()))
                deepest = node;
        }
        return deepest->ID();
    }

    bool hintShown() const
    {
        for (const ScriptedInteraction::Progress& step : ui.progress())
            if (step.what == QLatin1String("show") && step.text == kRecalculationHint)
                return true;
        return false;
    }
    // The progress window was closed after it was shown.
    bool hintClosed() const
    {
        bool shown = false;
        for (const ScriptedInteraction::Progress& step : ui.progress()) {
            // Once the hint has been shown the flag stays set, so a close counts only after it;
            // the close of an earlier window is passed over.
            shown = shown || (step.what == QLatin1String("show") && step.text == kRecalculationHint);
            if (shown && step.what == QLatin1String("close"))
                return true;
        }
        return false;
    }

    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};

TEST_F(MeasureInTender, OpensOnTheLatestRoundAndFollowsTheViewedStage)
{
    open();
    ASSERT_TRUE(module().StageData());
    EXPECT_EQ(stage().TableName(), QStringLiteral("Audit2"));
    // A bill measured in every stage shows each stage's own quantity.
    int measured = -1;
    for (int i = 0; i < stage().nddStage().RecordCount() && measured < 0; ++i) {
        const auto* record = static_cast<const TStageRecord*>(stage().nddStage().Records(i));
        // A quantity above 1 makes sure that the comparisons below work on a real figure and not
        // on an empty cell.
        if (record->DealQuantity()->AsFloat() > 1)
            measured = record->BillsID()->AsInteger();
    }
    ASSERT_GE(measured, 0);
    const double latest = stage().FindRecord(measured)->DealQuantity()->AsFloat();
    // Fifteen significant digits print a stored decimal without its binary tail, so 0.1 reads 0.1,
    // as the cell is expected to show it.
    EXPECT_EQ(display(measured, "CurDealQuantity"), QString::number(latest, 'g', 15));
    EXPECT_EQ(measure().Tree().FindNode(measured) != nullptr, true);

    tender->SwitchStage(0);
    EXPECT_EQ(stage().TableName(), QStringLiteral("Refer"));
    EXPECT_TRUE(tender->IsMeasureReadOnly());
    const TStageRecord* refer = stage().FindRecord(measured);
    // The bill was picked from the latest round and need not have a record in stage 0, so these
    // checks run only if it has one.
    if (refer) {
        EXPECT_EQ(display(measured, "CurDealQuantity"), QString::number(refer->DealQuantity()->AsFloat(), 'g', 15));
        // The tree node has to point to the record of the stage now viewed; a pointer kept from
        // the stage left behind would show the wrong figures.
        EXPECT_EQ(static_cast<TMeasureBillsIDTreeNode*>(measure().Tree().FindNode(measured))->StageRecord(), refer);
    }
    // Back on the latest round, the quantity read at the start shows again and writing is allowed.
    tender->SwitchStage(2);
    EXPECT_EQ(display(measured, "CurDealQuantity"), QString::number(latest, 'g', 15));
    EXPECT_FALSE(tender->IsMeasureReadOnly());
}

TEST_F(MeasureInTender, AMeasuredQuantityGoesThroughASaveAndAReopen)
{
    open();
    // Brings all totals into agreement first, so that a recalculation hint at the save could only
    // come from the edit below.
    tender->RecalculateAll();
    const int leaf = deepestLeaf();
    // The cell takes an expression and stores its result: (2 + 3) x 1.5 = 7.5.
    type(leaf, "CurDealQuantity", QStringLiteral("(2+3)*1.5"));
    ASSERT_EQ(stage().FindRecord(leaf)->DealQuantity()->AsFloat(), 7.5);
    // The ledger's running quantity has to follow the edit at once, and it equals the stage's own
    // end quantity.
    ASSERT_EQ(bills(leaf)->AddDealQuantity()->AsFloat(), stage().FindRecord(leaf)->EndDealQuantity()->AsFloat());

    tender->SaveProject();
    EXPECT_FALSE(hintShown()) << "the edits kept every total";
    // The save itself brings the ledger's derived columns up to date first.
    const std::map<QString, QString> before = state();
    open();

    const std::map<QString, QString> after = state();
    // Equal sizes together with every old key being found mean that the reopened state has no
    // extra value either.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [key, value] : before) {
        const auto it = after.find(key);
        // A fatal check, because the next line dereferences the iterator.
        ASSERT_NE(it, after.end()) << key.toStdString();
        EXPECT_EQ(it->second, value) << key.toStdString();
    }
    EXPECT_EQ(display(leaf, "CurDealQuantity"), QStringLiteral("7.5"));
}

TEST_F(MeasureInTender, ASaveRecalculatesTotalsThatDisagreeWithTheirBills)
{
    open();
    tender->RecalculateAll();
    const int chapter = measure().Tree().Root()->GetChild(1)->ID();
    // The recalculated total serves as the reference that the save has to restore exactly.
    const double right = stage().FindRecord(chapter)->GatherTotalPrice()->AsFloat();
    {
        // Writes a wrong total straight into the parent's record, 100 above what its bills add up
        // to. The block closes the update bracket before the module is asked whether it needs a
        // recalculation.
        TStageData::UpdateGuard bracket(stage());
        stage().FindRecord(chapter)->GatherTotalPrice()->SetAsFloat(right + 100);
    }
    ASSERT_TRUE(module().NeedsRecalculation());

    tender->SaveProject();
    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(hintClosed());
    // The reopen proves that the corrected total was written to the file and did not merely change
    // in memory.
    open();
    EXPECT_EQ(stage().FindRecord(chapter)->GatherTotalPrice()->AsFloat(), right);
    EXPECT_FALSE(module().NeedsRecalculation());
}

TEST_F(MeasureInTender, DeletingABillTakesItsStageRecordAlong)
{
    open();
    // An unmeasured leaf with an empty record of the round.
    const TMeasureBillsIDTree& tree = measure().Tree();
    int leaf = -1;
    for (int i = 0; i < tree.GetCount() && leaf < 0; ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        // The leaf must have no record yet, so that the one added below is known to be empty.
        if (!node->GetHasChildren() && !node->StageRecord() && node->GetLevel() > 1)
            leaf = node->ID();
    }
    ASSERT_GE(leaf, 0);
    stage().LocateOrAddRecord(leaf);
    // The record was added behind the tree's back, so the nodes are linked again before the bill
    // is deleted.
    measure().LinkStageRecords();
    TCompileBillsIDTree& compile = TLedgerModules::Of(*tender)->CompileData().Tree();
    // The bill is deleted in the ledger's compile tree, while the checks look at the stage and at
    // the measurement tree: both have to follow without being told by the test.
    ASSERT_TRUE(compile.DeleteNode(compile.FindNode(leaf)));
    EXPECT_EQ(stage().FindRecord(leaf), nullptr);
    EXPECT_EQ(measure().Tree().FindNode(leaf), nullptr);
}

// ---- rounds that take no writes ------------------------------------------------

// Every value of the viewed stage, by bill and field.
std::map<QString, QString> stageValues(TStageData& stage)
{
    // Keys hold the bill and the field, such as "12 DealQuantity", without a data set name. Two
    // calls for the same stage can therefore be compared as a whole.
    std::map<QString, QString> values;
    const TndDataSet& records = stage.nddStage();
    for (int i = 0; i < records.RecordCount(); ++i) {
        const TndDataRecord* record = records.Records(i);
        for (int f = 0; f < records.FieldCount(); ++f) {
            const TndValue* value = record->Values(f);
            values[QStringLiteral("%1 %2")
                       .arg(record->ValueByName(QStringLiteral("BillsID"))->AsInteger())
                       .arg(value->FieldName())]
                = value->IsNull() ? QStringLiteral("null") : value->AsString();
        }
    }
    return values;
}

TEST_F(MeasureInTender, AWriteIntoAnEarlierRoundIsRefusedAndTheReportedFiguresStay)
{
    open();
    tender->SwitchStage(0);
    ASSERT_TRUE(tender->IsMeasureReadOnly());
    // Taken before the first attempt to write; all later comparisons go back to this copy.
    const std::map<QString, QString> reported = stageValues(stage());
    // A measured leaf of the contractor's report, and one without a record.
    int measured = -1;
    int unmeasured = -1;
    const TMeasureBillsIDTree& tree = measure().Tree();
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        if (node->GetHasChildren())
            continue;
        // The quantity must be above zero, so that a wrongly accepted 999 or a recalculated amount
        // would show as a difference.
        if (measured < 0 && node->StageRecord() && node->StageRecord()->DealQuantity()->AsFloat() > 0)
            measured = node->ID();
        if (unmeasured < 0 && !node->StageRecord())
            unmeasured = node->ID();
    }
    ASSERT_GE(measured, 0);
    ASSERT_GE(unmeasured, 0);

    // The grid, a paste cell by cell, the first input on an unmeasured bill.
    ui.clear();
    type(measured, "CurDealQuantity", QStringLiteral("999"));
    type(unmeasured, "CurDealQuantity", QStringLiteral("5"));
    // Typing into the view ends in an error message and does not throw; the direct calls below
    // reach the data without the view and get the exception.
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Error),
        (QStringList { TStageData::ReadOnlyMessage(), TStageData::ReadOnlyMessage() }));
    // The data side itself, whatever asks: a value, a bulk import, a record.
    TStageRecord* record = stage().FindRecord(measured);
    EXPECT_THROW(record->DealQuantity()->SetAsFloat(999), EReadOnlyStage);
    EXPECT_THROW(record->DealTotalPrice()->SetAsFloat(999), EReadOnlyStage);
    // Opening the bracket is refused already, so a bulk import stops before its first value.
    EXPECT_THROW(stage().BeginUpdate(), EReadOnlyStage);
    EXPECT_THROW(stage().LocateOrAddRecord(unmeasured), EReadOnlyStage);
    // "全部计算" and a changed unit price leave the round as it was reported.
    tender->RecalculateAll();
    // The ledger itself still takes the new price; what must not move is the amount in the round.
    // A quantity of 4 at a price going from 10 to 11 would otherwise turn 40 into 44.
    bills(measured)->Price()->SetAsFloat(bills(measured)->Price()->AsFloat() + 1);
    stage().RecalculateForPriceChange(measured);
    EXPECT_EQ(stageValues(stage()), reported);

    // Switching rounds saves the round left behind; the save and a reopen
    // find the contractor's figures as reported.
    tender->SwitchStage(2);
    tender->SaveProject();
    open();
    // A reopened tender stands on its latest round, so the earlier one has to be chosen again
    // before the comparison.
    tender->SwitchStage(0);
    EXPECT_EQ(stageValues(stage()), reported);
}

TEST_F(MeasureInTender, AFinallyApprovedPeriodTakesNoMoreMeasurement)
{
    open();
    const int leaf = deepestLeaf();
    // The same cell first accepts a value, which shows that the refusal further down comes from
    // the lock and not from the bill.
    type(leaf, "CurDealQuantity", QStringLiteral("2"));
    ASSERT_EQ(stage().FindRecord(leaf)->DealQuantity()->AsFloat(), 2);
    // Locks the period without leaving the round: the stage viewed stays the latest one and yet
    // becomes read-only.
    tender->LockForSubmit();
    ASSERT_TRUE(tender->IsMeasureReadOnly());
    ui.clear();
    type(leaf, "CurDealQuantity", QStringLiteral("3"));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Error), QStringList { TStageData::ReadOnlyMessage() });
    EXPECT_THROW(stage().FindRecord(leaf)->DealQuantity()->SetAsFloat(3), EReadOnlyStage);
    EXPECT_EQ(stage().FindRecord(leaf)->DealQuantity()->AsFloat(), 2);
}

// The figures of a stage: its values by bill and field but a bookmark's.
std::map<QString, QString> figuresOf(std::map<QString, QString> values)
{
    // The map is taken by value, so the caller's copy keeps its bookmarks. The leading space in
    // each suffix matches the whole field name: "12 HasBookMark" goes, "12 DealQuantity" stays.
    std::erase_if(values, [](const auto& value) {
        return value.first.endsWith(QLatin1String(" HasBookMark")) || value.first.endsWith(QLatin1String(" MarkMemo"));
    });
    return values;
}

// A bookmark changes no figure of a round: in a round of the last period
// that takes no measurement (an earlier round, the period submitted) it is
// set, annotated and cleared, on a bill that holds a record and on one that
// gets a record of no figure for it; the reported figures stay, and the
// bookmarks come back after a save and a reopen. An earlier period is never
// saved again: there a bookmark is refused as any other write.
TEST_F(MeasureInTender, ABookmarkChangesInAReadOnlyRoundOfTheLastPeriodOnly)
{
    open();
    tender->SwitchStage(0);
    ASSERT_TRUE(tender->IsMeasureReadOnly());
    const std::map<QString, QString> reported = stageValues(stage());
    int measured = -1;
    // Two bills without a record are needed: the first gets a bookmark in the earlier round, the
    // second proves that an ordinary record is refused and is bookmarked later in the submitted
    // period.
    QList<int> unmeasured;
    const TMeasureBillsIDTree& tree = measure().Tree();
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        if (node->GetHasChildren())
            continue;
        if (measured < 0 && node->StageRecord())
            measured = node->ID();
        if (unmeasured.size() < 2 && !node->StageRecord())
            unmeasured << node->ID();
    }
    ASSERT_GE(measured, 0);
    ASSERT_EQ(unmeasured.size(), 2);

    // Adds a record where LocateOrAddRecord throws, since a bookmark on an unmeasured bill needs a
    // record to hold it.
    TStageRecord* added = stage().BookmarkRecord(unmeasured[0]);
    ASSERT_NE(added, nullptr);
    added->HasBookMark()->SetAsBoolean(true);
    added->MarkMemo()->SetAsString(QStringLiteral("复核"));
    TStageRecord* held = stage().BookmarkRecord(measured);
    // For a bill that already has a record, the same object has to come back and not a second one.
    ASSERT_EQ(held, stage().FindRecord(measured));
    held->HasBookMark()->SetAsBoolean(true);
    held->MarkMemo()->SetAsString(QStringLiteral("待删"));
    // Emptying the memo and clearing the mark are writes as well and have to pass in the read-only
    // round just like setting them.
    held->MarkMemo()->SetAsString(QString());
    held->HasBookMark()->SetAsBoolean(false);
    // Every other write stays refused.
    EXPECT_THROW(held->DealQuantity()->SetAsFloat(999), EReadOnlyStage);
    EXPECT_THROW(stage().LocateOrAddRecord(unmeasured[1]), EReadOnlyStage);
    std::map<QString, QString> expected = figuresOf(stageValues(stage()));
    for (const auto& [key, value] : expected) {
        // The space after the number keeps bill 12 from matching the keys of bill 123. ID and
        // BillsID are left out because they identify the record and are not zero; any other field
        // must be null, empty or 0.
        if (key.startsWith(QString::number(unmeasured[0]) + QLatin1Char(' '))
            && !key.endsWith(QLatin1String(" BillsID")) && key != QStringLiteral("%1 ID").arg(unmeasured[0]))
            EXPECT_TRUE(value == QLatin1String("null") || value.isEmpty() || value.toDouble() == 0)
                << key.toStdString();
    }
    // Without the added bill, what remains must match the reported figures; bookmark fields have
    // been dropped on both sides.
    std::erase_if(expected,
        [&](const auto& value) { return value.first.startsWith(QString::number(unmeasured[0]) + QLatin1Char(' ')); });
    EXPECT_EQ(expected, figuresOf(reported));

    // Switching rounds saves the round left behind.
    tender->SwitchStage(2);
    tender->SaveProject();
    open();
    tender->SwitchStage(0);
    // Fatal, because the next checks read through this record; it also shows that a record made
    // just for a bookmark is saved.
    ASSERT_NE(stage().FindRecord(unmeasured[0]), nullptr);
    EXPECT_TRUE(stage().FindRecord(unmeasured[0])->HasBookMark()->AsBoolean());
    EXPECT_EQ(stage().FindRecord(unmeasured[0])->MarkMemo()->AsString(), QStringLiteral("复核"));
    // The bookmark set and cleared again on the measured bill must not come back from the file.
    EXPECT_FALSE(stage().FindRecord(measured)->HasBookMark()->AsBoolean());

    // The latest round once the period is submitted.
    tender->SwitchStage(2);
    tender->LockForSubmit();
    ASSERT_TRUE(tender->IsMeasureReadOnly());
    TStageRecord* submitted = stage().BookmarkRecord(unmeasured[1]);
    ASSERT_NE(submitted, nullptr);
    submitted->HasBookMark()->SetAsBoolean(true);
    EXPECT_TRUE(stage().FindRecord(unmeasured[1])->HasBookMark()->AsBoolean());

    // An earlier period.
    tender.reset();
    TenderSpec spec;
    spec.bills = 300;
    spec.seed = 9;
    // With two periods, the first is an earlier one once the tender is open, which the single
    // period of the fixture cannot offer.
    spec.periods = 2;
    writeTenderFile(GetProjectsPath() + QStringLiteral("{GEN}"), spec);
    open();
    tender->SwitchPhase(1);
    ASSERT_TRUE(tender->IsHistoryPhase());
    const std::map<QString, QString> history = stageValues(stage());
    const TMeasureBillsIDTreeNode* kept = nullptr;
    const TMeasureBillsIDTreeNode* without = nullptr;
    // Asks for the tree anew at each use, since the reference held above belonged to the tender
    // that was destroyed.
    for (int i = 0; i < measure().Tree().GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(measure().Tree().GetItem(i));
        if (!node->GetHasChildren() && node->StageRecord() && !kept)
            kept = node;
        if (!node->GetHasChildren() && !node->StageRecord() && !without)
            without = node;
    }
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(without, nullptr);
    // Without a record the request for one is refused; with a record the request is not needed,
    // and the refusal comes from the two setters below.
    EXPECT_THROW(stage().BookmarkRecord(without->ID()), EReadOnlyStage);
    EXPECT_THROW(kept->StageRecord()->HasBookMark()->SetAsBoolean(true), EReadOnlyStage);
    EXPECT_THROW(kept->StageRecord()->MarkMemo()->SetAsString(QStringLiteral("复核")), EReadOnlyStage);
    EXPECT_EQ(stageValues(stage()), history);
}

// ---- number formats ------------------------------------------------------------

TEST_F(MeasureInTender, TheNumberColumnsShowTheTendersDigits)
{
    open();
    // Quantities with three decimals, unit prices with two, amounts whole.
    const int leaf = deepestLeaf();
    {
        // The bracket covers the raw writes to the stage record, so the figures chosen for
        // rounding go in together.
        TStageData::UpdateGuard bracket(stage());
        TStageRecord* record = stage().LocateOrAddRecord(leaf);
        record->EndDealQuantity()->SetAsFloat(1.23456);
        record->EndGatherTotalPrice()->SetAsFloat(1234.56);
    }
    // The leaf may have received its record just now, and the view's stage columns need the node
    // linked to it.
    measure().LinkStageRecords();
    bills(leaf)->Price()->SetAsFloat(10.5678);
    bills(leaf)->AddGatherQuantity()->SetAsFloat(7.00049);
    TndDataView& view = measure().ndvBillsMeasure();
    // The row is looked up after the writes and serves all the cells read below.
    const int row = view.IndexOfRecord(bills(leaf));
    const auto shown = [&](const char* column, bool edit) {
        const int col = view.FindColumn(QLatin1String(column))->Index();
        return edit ? view.GetEditText(row, col) : view.GetDisplayText(row, col);
    };
    // Display and edit text have to agree, so both go through the same checks; the trace names the
    // pass that failed.
    for (const bool edit : { false, true }) {
        SCOPED_TRACE(edit ? "edit" : "display");
        // Three decimals turn 1.23456 into 1.235, whole amounts turn 1234.56 into 1235, and two
        // decimals turn 10.5678 into 10.57.
        EXPECT_EQ(shown("EndDealQuantity", edit), QStringLiteral("1.235"));
        EXPECT_EQ(shown("EndGatherTotalPrice", edit), QStringLiteral("1235"));
        EXPECT_EQ(shown("Price", edit), QStringLiteral("10.57"));
        // 7.00049 rounds to 7.000 at three decimals, and the trailing zeros are not shown.
        EXPECT_EQ(shown("AddGatherQuantity", edit), QStringLiteral("7"));
    }
}

} // namespace
