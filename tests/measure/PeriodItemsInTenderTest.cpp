// Certificates, contract bills, period totals, bookmarks and other measured
// items inside a real tender: they open with it, follow its periods and
// stages, and keep everything through a save and a reopen.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndViewColumn.h"
#include "measure/TenderModules.h"
#include "measure/bookmarks/TBillsBookmarkData.h"
#include "measure/bookmarks/TBookmarkModule.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/contract/TMainListData.h"
#include "measure/gathers/TGclGatherModel.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/othermeasure/TOtherMeasureModules.h"
#include "measure/othermeasure/TOtherMeasureOnceData.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TPhaseProperties.h"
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
#include <QSettings>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace
{

// Writes a generated tender file with one period and one audit round, then lets each test open it
// through open(). The accessors below look their module up in the open tender on each call, so
// they need open() first, and a reference kept from before a reopen must not be used after it.
class PeriodItemsInTender : public testing::Test
{
protected:
    PeriodItemsInTender()
    {
        PrepareTenderFolders();
        TenderSpec spec;
        spec.bills = 800;
        spec.seed = 5;
        spec.periods = 1;
        spec.auditRounds = 1;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{ITEMS}"), spec);
        // The modules are installed before a test can call open(), because the accessors fetch
        // their data through them.
        InstallTenderModules();
    }
    ~PeriodItemsInTender() override
    {
        // The tender is destroyed while the modules are still installed; the member's own
        // destruction would come only after UninstallTenderModules().
        tender.reset();
        UninstallTenderModules();
    }

    TProjectData& open()
    {
        // Without this reset the assignment would load the second tender while the first still
        // existed on the same file.
        tender.reset();
        tender = OpenListedTender(QStringLiteral("{ITEMS}"), QStringLiteral("测试标段"));
        return *tender;
    }

    // Certificates are reached through the period's data, unlike the others, which hang on the
    // tender itself. Calling this again after a period switch therefore asks the period then in
    // view.
    TZJJLData& certificates() { return TZJJLModule::Of(tender->PhaseData())->Data(); }
    TDealBillsData& dealBills() { return TDealBillsModule::Of(*tender)->Data(); }
    TMainListData& totals() { return TMainListModule::Of(*tender)->Data(); }
    TOtherMeasurePhaseData& phaseItems() { return TOtherMeasurePhaseModule::Of(*tender)->Data(); }
    TOtherMeasureOnceData& onceItems() { return TOtherMeasureOnceModule::Of(*tender)->Data(); }
    TStageData& stage() { return *TMeasureModule::Of(*tender)->StageData(); }

    // Goes through the view's cell text, as typing does, instead of setting the field. The record
    // must be shown in the view and the column must exist, since the found column is used
    // unchecked.
    static void type(TndDataView& view, TndDataRecord* record, const char* column, const QString& text)
    {
        view.SetCellText(view.IndexOfRecord(record), view.FindColumn(QLatin1String(column))->Index(), text);
    }

    // Every value of the data sets, by data set, record position and field.
    static std::map<QString, QString> state(std::initializer_list<const TndDataSet*> dataSets)
    {
        std::map<QString, QString> values;
        for (const TndDataSet* dataSet : dataSets)
            for (int i = 0; i < dataSet->RecordCount(); ++i)
                for (int f = 0; f < dataSet->FieldCount(); ++f) {
                    const TndValue* value = dataSet->Records(i)->Values(f);
                    // Record 3's CertificateCode gets the key "name 3 CertificateCode", with the
                    // data set's name in front. The position is part of the key, so a changed
                    // record order shows up as a difference. Nulls are written as a word to keep
                    // them apart from empty text.
                    values[QStringLiteral("%1 %2 %3").arg(dataSet->Name()).arg(i).arg(value->FieldName())]
                        = value->IsNull() ? QStringLiteral("null") : value->AsString();
                }
        return values;
    }
    std::map<QString, QString> state()
    {
        return state({ &certificates().nddZJJL(), &certificates().nddZJJLDetail(), &certificates().nddHistory(),
            &dealBills().nddDealBills(), &totals().nddMainDataList(), &phaseItems().nddPhase(),
            &onceItems().nddOnce() });
    }

    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};

} // namespace

// Fills the certificates, contract bills and other items, saves, and compares a snapshot of the
// data sets with one taken after a reopen.
TEST_F(PeriodItemsInTender, EverythingComesBackAfterASaveAndAReopen)
{
    open();
    ASSERT_TRUE(certificates().IsOpen());
    ASSERT_TRUE(dealBills().IsOpen());
    ASSERT_TRUE(totals().IsOpen());
    ASSERT_TRUE(TBookmarkModule::Of(*tender)->Data()->IsOpen());
    // The generated stage holds its bills only: the sums come with "全部计算".
    tender->RecalculateAll();

    certificates().BuildGathered();
    // Also guards the edit of record 3 below.
    ASSERT_GT(certificates().nddZJJL().RecordCount(), 10);
    type(certificates().ndvZJJL(), certificates().nddZJJL().Records(3), "CertificateCode", QStringLiteral("JG-4"));

    for (const char* code : { "101-1", "102-1" }) {
        TndDataRecord* bill = dealBills().ndvDealBills().AddRecord();
        type(dealBills().ndvDealBills(), bill, "B_Code", QLatin1String(code));
        // The snapshots compare the value held after typing with the value read back, so rounding
        // on entry would not matter here, but a loss in storage would.
        type(dealBills().ndvDealBills(), bill, "Quantity", QStringLiteral("12.34567"));
    }

    TndDataView& periodView = phaseItems().ndvPhase();
    TndDataRecord* item = periodView.AddRecord();
    type(periodView, item, "Code", QStringLiteral("QT-1"));
    type(periodView, item, "CurTotalPrice", QStringLiteral("500"));
    TndDataView& onceView = onceItems().ndvOnce();
    TndDataRecord* once = onceView.AddRecord();
    type(onceView, once, "Name", QStringLiteral("征地补偿"));
    type(onceView, once, "TotalPrice", QStringLiteral("800"));
    // An edit that was refused with a message would otherwise leave its row unfilled, and the
    // comparison could still pass.
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty());

    tender->SaveProject();
    // The save wrote the period's totals from its latest stage.
    const TndDataRecord* row = totals().GetPhaseRecord(1);
    EXPECT_DOUBLE_EQ(row->ValueByName(QStringLiteral("GatherTotalPrice"))->AsFloat(),
        stage().GetBillsTotal(StagePeriod::Current, MeasureKind::Gather));
    EXPECT_DOUBLE_EQ(row->ValueByName(QStringLiteral("EndDealTotalPrice"))->AsFloat(),
        stage().GetBillsTotal(StagePeriod::End, MeasureKind::Deal));
    // Rules out that the check of the gathered total above held merely because both sides were 0.
    EXPECT_NE(row->ValueByName(QStringLiteral("GatherTotalPrice"))->AsFloat(), 0);
    // Taken after the save, because the save itself writes the period's totals into one of the
    // compared data sets.
    const std::map<QString, QString> before = state();

    open();
    const std::map<QString, QString> after = state();
    // The loop below walks the old keys only, so extra records or fields after the reopen are
    // caught by the size.
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [key, value] : before) {
        const auto it = after.find(key);
        ASSERT_NE(it, after.end()) << key.toStdString();
        EXPECT_EQ(it->second, value) << key.toStdString();
    }
    EXPECT_EQ(tender->PhaseData().Properties().GetZjjlVersion(), 2);
    // Only the current amount was typed; with nothing from earlier periods the end total is 0 +
    // 500.
    EXPECT_EQ(phaseItems().nddPhase().Records(0)->ValueByName(QStringLiteral("EndTotalPrice"))->AsFloat(), 500);
    // Reads the table itself, past the data sets: two rows with the amount 500 are expected among
    // stages 1 and -1, so saving the amount just once would fail.
    EXPECT_EQ(tender->GetConnection()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM OMPhaseDetail WHERE PhaseID = 1 AND "
                                         "StageID IN (1, -1) AND CurTotalPrice = 500"))
                  ->toInt(),
        2);
}

// The same record pointer is read after each switch, so the test also relies on a stage switch
// changing the amounts in place and keeping the records.
TEST_F(PeriodItemsInTender, OtherItemsFollowTheViewedStage)
{
    open();
    TndDataView& view = phaseItems().ndvPhase();
    TndDataRecord* item = view.AddRecord();
    type(view, item, "Code", QStringLiteral("QT-1"));
    type(view, item, "CurTotalPrice", QStringLiteral("300"));
    // Leaving the stage saves its amounts; the report stage has none.
    tender->SwitchStage(0);
    EXPECT_EQ(item->ValueByName(QStringLiteral("CurTotalPrice"))->AsFloat(), 0);
    tender->SwitchStage(1);
    EXPECT_EQ(item->ValueByName(QStringLiteral("CurTotalPrice"))->AsFloat(), 300);
    EXPECT_EQ(item->ValueByName(QStringLiteral("EndTotalPrice"))->AsFloat(), 300);
}

// Period 1 ends at 0 + 300. That end becomes period 2's previous total, its current amount starts
// at 0, and its end is 300 + 0.
TEST_F(PeriodItemsInTender, ANewPeriodStartsTheItemsFromThePreviousEnd)
{
    open();
    TndDataView& view = phaseItems().ndvPhase();
    TndDataRecord* item = view.AddRecord();
    type(view, item, "Code", QStringLiteral("QT-1"));
    type(view, item, "CurTotalPrice", QStringLiteral("300"));
    tender->SaveProject();
    tender->AddPhase();
    // Period 2 exists only after AddPhase(), and its data is initialised once it is the period in
    // view.
    tender->SwitchPhase(2);
    tender->InitNewPhaseData();
    EXPECT_EQ(item->ValueByName(QStringLiteral("PreTotalPrice"))->AsFloat(), 300);
    EXPECT_EQ(item->ValueByName(QStringLiteral("CurTotalPrice"))->AsFloat(), 0);
    EXPECT_EQ(item->ValueByName(QStringLiteral("EndTotalPrice"))->AsFloat(), 300);
    // A new period's certificates start empty.
    EXPECT_TRUE(certificates().IsOpen());
    EXPECT_EQ(certificates().nddZJJL().RecordCount(), 0);
}

// Checks that the search for a certificate works from the certified node, from below it and from
// above it, and that it follows a rebuild on another basis.
TEST_F(PeriodItemsInTender, TheMeasurementFindsTheCertificateOfABill)
{
    open();
    TBillsMeasureData& measure = *TMeasureModule::Of(*tender)->MeasureData();
    certificates().BuildByXmj();
    ASSERT_GT(certificates().nddZJJL().RecordCount(), 0);
    const int itemID = certificates().nddZJJL().Records(0)->ValueByName(QStringLiteral("BillsID"))->AsInteger();
    TndIDTreeNode* item = measure.Tree().FindNode(itemID);
    ASSERT_NE(item, nullptr);
    // The search from below needs a descendant that is not the item itself.
    ASSERT_TRUE(item->GetHasChildren());
    // The item itself, from a bill below it, and from its parent going down.
    EXPECT_EQ(measure.FindZJJLNode(item), item);
    EXPECT_EQ(measure.FindZJJLNode(item->GetLastDescendant()), item);
    EXPECT_EQ(measure.FindZJJLNode(item->Parent()), item);
    // Built by bill, the bills have their own.
    certificates().BuildByGcl();
    // The bill is looked up again from the first record, because itemID belongs to the
    // certificates of the earlier build.
    TndIDTreeNode* bill = measure.Tree().FindNode(
        certificates().nddZJJL().Records(0)->ValueByName(QStringLiteral("BillsID"))->AsInteger());
    EXPECT_EQ(measure.FindZJJLNode(bill), bill);
}

// Adds a contract bill under a code of its own and expects the gather to return one group for it,
// with the typed quantity and a single contract detail.
TEST_F(PeriodItemsInTender, TheBillsGatherReadsTheSignedContractBills)
{
    open();
    TndDataView& view = dealBills().ndvDealBills();
    TndDataRecord* bill = view.AddRecord();
    type(view, bill, "B_Code", QStringLiteral("999-1"));
    type(view, bill, "Name", QStringLiteral("签约清单"));
    type(view, bill, "Price", QStringLiteral("10"));
    type(view, bill, "Quantity", QStringLiteral("3.5"));
    type(view, bill, "TotalPrice", QStringLiteral("35"));

    TGclGatherModel model(*tender);
    model.DealDetails = true;
    const TGclNode* found = nullptr;
    double quantity = 0;
    int details = 0;
    // The figures are copied inside the callback. Afterwards the node pointer is only compared
    // with null, so the test does not depend on the nodes outliving Execute().
    model.OnGathered
        = [&](const std::vector<TGclNode*>& groups, const std::vector<TLeafXmjNode*>&, const TGatherNode&) {
              for (const TGclNode* group : groups)
                  if (group->B_Code == QStringLiteral("999-1")) {
                      found = group;
                      quantity = group->DealQuantity;
                      details = group->GetDetailDealCount();
                  }
          };
    // The detail option and the callback have to be set by now, since the gather reports its
    // result through the callback.
    model.Execute();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(details, 1);
    EXPECT_DOUBLE_EQ(quantity, 3.5);
}

// Works out the expected certificates independently from the measurement tree, then compares them
// with what BuildGathered() stored.
TEST_F(PeriodItemsInTender, TicksSpreadInTheMeasurementDecideTheGatheredCertificates)
{
    {
        // The inner block destroys the settings object before the tender opens; QSettings writes
        // pending changes to its file at that point.
        QSettings options(GetExePath() + QStringLiteral("ZazuveDor.ini"), QSettings::IniFormat);
        options.setValue(QStringLiteral("Options/GatherZJJLSelect"), 2);
    }
    open();
    tender->RecalculateAll();
    TBillsMeasureData& measure = *TMeasureModule::Of(*tender)->MeasureData();
    const TndIDTree& tree = measure.Tree();
    // The cast is unchecked and relies on the measurement tree holding bills nodes with a record.
    const auto ticked = [](const TndIDTreeNode* node) {
        return static_cast<const TBillsIDTreeNode*>(node)->GetBillsRecord()->IsGatherZJJL()->AsBoolean();
    };
    // Starting with no ticks proves that the ticks found later come from the single edit below.
    for (int i = 0; i < tree.GetCount(); ++i)
        ASSERT_FALSE(ticked(tree.GetItem(i)));

    // Ticking one chapter ticks every chapter (siblings under the option 2).
    const std::vector<TndIDTreeNode*> chapters = tree.Root()->Children();
    // With one chapter there would be no sibling for the tick to spread to.
    ASSERT_GT(chapters.size(), 1u);
    type(measure.ndvBillsMeasure(), chapters.back()->GetRecord(), "IsGatherZJJL", QStringLiteral("True"));
    for (const TndIDTreeNode* chapter : chapters)
        EXPECT_TRUE(ticked(chapter)) << chapter->ID();

    // Every measured bill lands in the one certificate of its chapter and
    // its code, name, unit and price.
    using Key = std::tuple<int, QString, QString, QString, double>;
    std::map<Key, std::vector<int>> expected;
    for (int i = 0; i < tree.GetCount(); ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        const TStageRecord* record = node->StageRecord();
        // Parents and bills without a stage record are left out, as are bills with neither
        // quantity nor amount. A bill with an amount but zero quantity still counts.
        if (node->GetHasChildren() || !record
            || (record->GatherQuantity()->AsFloat() == 0 && record->GatherTotalPrice()->AsFloat() == 0))
            continue;
        const TndIDTreeNode* chapter = node;
        // Climbs to the node without a parent, which is the chapter; a bill that has no parent is
        // its own chapter.
        while (chapter->Parent())
            chapter = chapter->Parent();
        const TBillsRecord* bills = node->GetBillsRecord();
        // Bills are added in tree order, and that order matters in the comparison with the built
        // lists.
        expected[{ chapter->ID(), bills->B_Code()->AsString(), bills->Name()->AsString(), bills->Units()->AsString(),
                     bills->Price()->AsFloat() }]
            .push_back(node->ID());
    }
    // Keeps the comparison from passing on an empty or nearly empty result.
    ASSERT_GT(expected.size(), 10u);

    certificates().BuildGathered();
    std::map<Key, std::vector<int>> built;
    const TndDataSet& zjjl = certificates().nddZJJL();
    const TndDataSet& detail = certificates().nddZJJLDetail();
    // Links the two data sets: a detail row carries its certificate's ID, and the map turns that
    // ID into the key used for the expected side.
    std::map<int, Key> keyOfID;
    for (int i = 0; i < zjjl.RecordCount(); ++i) {
        const TndDataRecord* row = zjjl.Records(i);
        const auto field = [row](const char* name) { return row->ValueByName(QLatin1String(name)); };
        // GatherBillsID is compared with the chapter's ID, so it must name the top node and not
        // the bill.
        keyOfID[field("ID")->AsInteger()] = { field("GatherBillsID")->AsInteger(), field("B_Code")->AsString(),
            field("Name")->AsString(), field("Units")->AsString(), field("Price")->AsFloat() };
    }
    for (int i = 0; i < detail.RecordCount(); ++i) {
        const TndDataRecord* row = detail.Records(i);
        // Checked before the lookup, because operator[] would silently add an empty key for an
        // unknown ID and upset the count below.
        ASSERT_TRUE(keyOfID.contains(row->ValueByName(QStringLiteral("ID"))->AsInteger()));
        built[keyOfID[row->ValueByName(QStringLiteral("ID"))->AsInteger()]].push_back(
            row->ValueByName(QStringLiteral("BillsID"))->AsInteger());
    }
    // Needed beside the map comparison, since built comes from detail rows alone. Two certificates
    // with the same key, holding bills 7 and 9, would merge there into one list of both, and a
    // certificate without details would not appear at all; the count shows either case.
    EXPECT_EQ(keyOfID.size(), expected.size());
    // Compares the lists element by element, so the details of a certificate must also come in
    // tree order.
    EXPECT_EQ(built, expected);
    // The measurement finds each measured bill's certificate.
    for (const auto& [key, members] : expected)
        for (int id : members)
            ASSERT_EQ(measure.FindZJJLNode(tree.FindNode(id)), tree.FindNode(id)) << id;
}

// Edits a measured quantity after the certificates are built and checks that the stored
// certificates stay the same while the sum read through them moves.
TEST_F(PeriodItemsInTender, AMeasuredChangeLeavesTheCertificatesAsBuiltAndTheirSumsFollow)
{
    open();
    tender->RecalculateAll();
    TBillsMeasureData& measure = *TMeasureModule::Of(*tender)->MeasureData();
    certificates().BuildByGcl();
    ASSERT_GT(certificates().nddZJJL().RecordCount(), 0);

    // A measured bill taken by quantity at a price: its certificate counts it alone.
    const TMeasureBillsIDTreeNode* bill = nullptr;
    // Stops at the first bill that fits, so the later steps work on a single leaf.
    for (int i = 0; i < measure.Tree().GetCount() && !bill; ++i) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(measure.Tree().GetItem(i));
        const TStageRecord* record = node->StageRecord();
        const TBillsRecord* bills = node->GetBillsRecord();
        if (!node->GetHasChildren() && record && record->GatherQuantity()->AsFloat() != 0
            && record->DealFlag()->AsInteger() == 0 && bills->CalcType()->AsInteger() == 0
            && bills->Price()->AsFloat() != 0)
            bill = node;
    }
    ASSERT_NE(bill, nullptr);
    const TndDataRecord* certificate = certificates().FindByBills(bill->ID());
    ASSERT_NE(certificate, nullptr);
    const double before = certificates().SumStageField(certificate, QStringLiteral("GatherQuantity"));
    // Exact equality is possible because this certificate covers one bill, so nothing is added up.
    EXPECT_EQ(before, bill->StageRecord()->GatherQuantity()->AsFloat());
    // Covers the three certificate data sets alone, as the edit is meant to change the stage.
    const std::map<QString, QString> built
        = state({ &certificates().nddZJJL(), &certificates().nddZJJLDetail(), &certificates().nddHistory() });

    const double deal = bill->StageRecord()->DealQuantity()->AsFloat();
    // Typing into the view's CurDealQuantity column must reach the stage record's DealQuantity: a
    // quantity of 10 becomes 11.5.
    type(measure.ndvBillsMeasure(), bill->GetRecord(), "CurDealQuantity", QString::number(deal + 1.5));
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty());
    ASSERT_EQ(bill->StageRecord()->DealQuantity()->AsFloat(), deal + 1.5);

    EXPECT_EQ(
        state({ &certificates().nddZJJL(), &certificates().nddZJJLDetail(), &certificates().nddHistory() }), built);
    // Compares pointers: the record itself must have survived, not been replaced by an equal one.
    EXPECT_EQ(certificates().FindByBills(bill->ID()), certificate);
    EXPECT_EQ(measure.FindZJJLNode(measure.Tree().FindNode(bill->ID())), bill);
    // The stored rows are unchanged, yet the sum rises, so it has to come from the stage's present
    // figures. The contract quantity is part of the gathered one, hence the same 1.5.
    EXPECT_DOUBLE_EQ(certificates().SumStageField(certificate, QStringLiteral("GatherQuantity")), before + 1.5);
}
