// A quantity change measured in an open tender draws on its change orders:
// the picker's choice moves the change bills' used quantities, which go
// through a save and a reopen with the measured quantity.

#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/TenderModules.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/gathers/TGclGatherModel.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/measure/MeasureFixture.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

// Runs each test on a generated tender file opened with the real modules. The helpers below look
// their data up through tender at every call, so they stay valid after open() has replaced it;
// pointers and references that a test took earlier do not.
class ChangeOrdersInTender : public testing::Test
{
protected:
    ChangeOrdersInTender()
    {
        // The folders must exist before the tender file is written, and the modules must be
        // installed before a test opens the tender. The fixed seed gives every run the same
        // specification.
        PrepareTenderFolders();
        TenderSpec spec;
        spec.bills = 300;
        spec.seed = 5;
        spec.periods = 1;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{BG}"), spec);
        InstallTenderModules();
    }
    ~ChangeOrdersInTender() override
    {
        // The tender goes while its modules are still installed. Left to the member's own
        // destruction, it would outlive the uninstall, since members are destroyed after this
        // body.
        tender.reset();
        UninstallTenderModules();
    }

    void open()
    {
        // Closes the current tender before opening the file again. The assignment alone would open
        // the second one while the first still held the file.
        tender.reset();
        tender = OpenListedTender(QStringLiteral("{BG}"), QStringLiteral("变更标段"));
    }

    // These four need an open tender: call open() first.
    TBillsMeasureData& measure() { return *TMeasureModule::Of(*tender)->MeasureData(); }
    TBGLData& changes() { return TBGLModule::Of(*tender)->Data(); }
    TBillsRecord* bills(int id) { return TLedgerModules::Of(*tender)->BillsData().FindRecord(id); }
    TStageRecord* stageRecord(int id) { return TMeasureModule::Of(*tender)->StageData()->FindRecord(id); }

    // A bill of quantities without children, measured nowhere yet.
    int leafBill()
    {
        const TMeasureBillsIDTree& tree = measure().Tree();
        // Searches from the end of the tree and takes the first bill that fits. Having no stage
        // record means it is unmeasured, and a price above 0 keeps the later price comparison from
        // passing on an unfilled 0. The result is -1 when no bill fits, which the tests rule out
        // before using the ID.
        for (int i = tree.GetCount() - 1; i >= 0; --i) {
            const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
            const TBillsRecord* record = node->GetBillsRecord();
            if (!node->GetHasChildren() && record && !record->B_Code()->AsString().isEmpty()
                && record->Price()->AsFloat() > 0 && !node->StageRecord())
                return node->ID();
        }
        return -1;
    }

    void type(int id, const QString& column, const QString& text)
    {
        // Enters the text through the grid view, as a user would, so the handling of a quantity
        // change runs, including the picker. The bill and the column must exist, because neither
        // lookup is checked.
        TndDataView& view = measure().ndvBillsMeasure();
        view.SetCellText(view.IndexOfRecord(bills(id)), view.FindColumn(column)->Index(), text);
    }

    // Reads the current row of the change bills, so a test has to Locate the bill first. The row
    // stays current for later calls until the data set is moved or the tender is reopened.
    double usedQuantity() { return changes().cdsBGBills().FieldByName(QStringLiteral("UsedQuantity")).AsFloat(); }

    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};

TEST_F(ChangeOrdersInTender, AQuantityChangeDrawsOnItsChangeOrderThroughASaveAndAReopen)
{
    open();
    const int leaf = leafBill();
    ASSERT_GT(leaf, 0);
    const QString bCode = bills(leaf)->B_Code()->AsString();
    const double price = bills(leaf)->Price()->AsFloat();

    // An order with a bill of the leaf's code: the ledger gives its price.
    changes().AddBGL(QStringLiteral("BG-1"));
    TRecordSet& orderBills = changes().cdsBGBillsView();
    orderBills.Append();
    orderBills.FieldByName(QStringLiteral("B_Code")).SetAsString(bCode);
    orderBills.FieldByName(QStringLiteral("Quantity")).SetText(QStringLiteral("100"));
    orderBills.Post();
    // The price was never entered here; it was filled in from the ledger bill with the same
    // B_Code.
    ASSERT_DOUBLE_EQ(orderBills.FieldByName(QStringLiteral("Price")).AsFloat(), price);

    ScriptedChangeOrderPicker picker;
    // The answer has to be ready before the quantity is typed, because typing is what calls the
    // picker.
    picker.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-1"), QStringLiteral("30") });
    type(leaf, QStringLiteral("CurQcQuantity"), QStringLiteral("30"));
    EXPECT_EQ(stageRecord(leaf)->QcBGLCode()->AsString(), QStringLiteral("BG-1"));
    EXPECT_EQ(stageRecord(leaf)->QcBGLNum()->AsString(), QStringLiteral("30"));
    // Puts the cursor on the bill that usedQuantity() reads.
    ASSERT_TRUE(changes().cdsBGBills().Locate(QStringLiteral("B_Code"), bCode));
    EXPECT_DOUBLE_EQ(usedQuantity(), 30);
    // 30 of the 100 ordered are used, so the rate is about 30 percent. The limits leave room for
    // rounding.
    const double rate = changes()
                            .cdsBGL()
                            .Lookup(QStringLiteral("Code"), QStringLiteral("BG-1"), QStringLiteral("ExecutionRate"))
                            .toDouble();
    EXPECT_GT(rate, 29.9);
    EXPECT_LT(rate, 30.1);

    tender->SaveProject();
    open();
    // Reopening made new data sets, so the cursor has to be placed again; the records below are
    // also fetched anew.
    ASSERT_TRUE(changes().cdsBGBills().Locate(QStringLiteral("B_Code"), bCode));
    EXPECT_DOUBLE_EQ(usedQuantity(), 30);
    EXPECT_DOUBLE_EQ(stageRecord(leaf)->QcQuantity()->AsFloat(), 30);
    // After the reopen the order's code also stands in the ledger bill, not just in the stage
    // record.
    EXPECT_EQ(bills(leaf)->AddQcBGLCode()->AsString(), QStringLiteral("BG-1"));

    // A new quantity moves the drawn quantity; a cancelled picker keeps it.
    ScriptedChangeOrderPicker again;
    again.answer(ScriptedChangeOrderPicker::Choice { QStringLiteral("BG-1"), QStringLiteral("45") });
    type(leaf, QStringLiteral("CurQcQuantity"), QStringLiteral("45"));
    // The request shows what is already drawn, 30 from BG-1, along with the new quantity 45.
    EXPECT_EQ(again.calls(), QStringList { QStringLiteral("30: BG-1|30 -> 45") });
    ASSERT_TRUE(changes().cdsBGBills().Locate(QStringLiteral("B_Code"), bCode));
    // The new choice replaces the old one: the 30 are given back and 45 drawn, so 45 are used and
    // not 75.
    EXPECT_DOUBLE_EQ(usedQuantity(), 45);
    // An empty answer stands for a cancelled picker. The typed 50 is then dropped altogether: both
    // the order's used quantity and the measured quantity stay at 45.
    again.answer(std::nullopt);
    type(leaf, QStringLiteral("CurQcQuantity"), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(usedQuantity(), 45);
    EXPECT_DOUBLE_EQ(stageRecord(leaf)->QcQuantity()->AsFloat(), 45);

    // 0 gives everything back without asking; the order may then go.
    type(leaf, QStringLiteral("CurQcQuantity"), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(usedQuantity(), 0);
    // The two calls are those for 45 and for the cancelled 50; typing 0 added none.
    EXPECT_EQ(again.calls().size(), 2);
    ASSERT_TRUE(changes().cdsBGLView().Locate(QStringLiteral("Code"), QStringLiteral("BG-1")));
    changes().cdsBGLView().Delete();
    // Deleting the order removes its bills with it. BG-1 was the only order, so no change bill
    // remains.
    EXPECT_EQ(changes().cdsBGBills().RecordCount(), 0);
}

// Nothing is measured and no picker is needed here: a change bill reaches a group through its
// B_Code alone, even when none of its quantity is used.
TEST_F(ChangeOrdersInTender, TheBillsGatherListsTheChangeOrderBillsOfItsGroups)
{
    open();
    const int leaf = leafBill();
    ASSERT_GT(leaf, 0);
    const QString bCode = bills(leaf)->B_Code()->AsString();
    changes().AddBGL(QStringLiteral("BG-7"));
    TRecordSet& orders = changes().cdsBGLView();
    // Edits the order that AddBGL has just added, which is still the current row.
    orders.Edit();
    orders.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("路基加宽"));
    orders.FieldByName(QStringLiteral("ApprovalCode")).SetAsString(QStringLiteral("批-12"));
    orders.Post();
    TRecordSet& orderBills = changes().cdsBGBillsView();
    orderBills.Append();
    orderBills.FieldByName(QStringLiteral("B_Code")).SetAsString(bCode);
    orderBills.FieldByName(QStringLiteral("Quantity")).SetText(QStringLiteral("12"));
    orderBills.Post();

    TGclGatherModel gather(*tender);
    // The option and the callback must both be set before Execute(), which delivers its results
    // through the callback.
    gather.ChangeDetails = true;
    std::vector<TDetailBGLNode> details;
    // Copies the details by value, so they can be checked after Execute() has returned, without
    // relying on the lifetime of the group nodes. Every group with the code is searched, so a
    // detail listed under two groups would show up twice.
    gather.OnGathered
        = [&](const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>&, const TGatherNode&) {
              for (const TGclNode* group : groups) {
                  if (group->B_Code == bCode) {
                      for (int i = 0; i < group->GetDetailBGLCount(); ++i)
                          details.push_back(group->GetDetailBGL(i));
                  }
              }
          };
    gather.Execute();
    // Exactly one detail proves that the change bill is listed once, and it guards the indexing
    // below.
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].Code, QStringLiteral("BG-7"));
    EXPECT_EQ(details[0].Name, QStringLiteral("路基加宽"));
    EXPECT_EQ(details[0].ApprovalCode, QStringLiteral("批-12"));
    EXPECT_DOUBLE_EQ(details[0].Quantity, 12);
}

} // namespace
