// The material price adjustment on the road of a tender: a new tender from
// the template with three materials on its bills, period 1 measured, the
// adjustment reaching node 54 (材料价差调整), the bills total, the ledger and
// the period payment; saved and reopened; a new period starting with the
// adjustment before it. Every figure is worked out here by hand.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/materials/TDetailGLData.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TDetailGLRecord.h"
#include "project/records/TProjectGLRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace PaymentValues;
using Kind = IUserInteraction::Kind;

namespace
{

// Runs a tender made from the template through measured periods and compares the price adjustment
// with hand-worked figures wherever it lands. The fixture packs a fresh tender, and its helpers
// type bills, materials and quantities through the grids' views, so the modules' own recalculation
// produces the results. One check then reads node 54, its parent, the bills total, the ledger and
// the payment together, after edits, full recalculations and reopenings. A period has to be added,
// switched to and initialised before quantities are typed. The second test covers a tender without
// materials, where node 54 holds a typed amount.
constexpr int kMaterialNode = 54;
constexpr int kPriceAdjustmentNode = 7; // 价格调整, node 54's parent

// The bills: code, the template item they go under (the chapter's child),
// unit price and contract quantity.
struct LedgerBill {
    const char* bCode;
    // Zero-based child positions: chapter counts below node 1 and item counts below that chapter,
    // so { 1, 2 } is the third child of the second chapter. A change to the template's order moves
    // the bills elsewhere.
    int chapter;
    int item;
    double price;
    double quantity;
};
// The tests measure no more than these contract quantities: 1 of 1, 12000 of 20000, 5000 of 15000
// and 100 of 300.
const LedgerBill kLedger[] = {
    { "101-1", 0, 0, 50000, 1 },
    { "203-1", 1, 1, 25.37, 20000 },
    { "204-1-a", 1, 2, 18.45, 15000 },
    { "205-1", 1, 3, 333.33, 300 },
};

// The materials: base price, risk range in per cent, information price.
//   钢筋 4000, 5 %, 4500: difference 500, range 200, valid 300
//   水泥 400, 5 %, 370: difference -30, range 20, valid -10
//   沥青 5000, 5 %, 5100: difference 100 inside the range, valid 0
struct Material {
    // Texts rather than numbers, because they are typed into grid cells and parsed there.
    const char* code;
    const char* name;
    const char* basePrice;
    const char* riskRange;
    const char* infoPrice;
};
// One material rises beyond its risk range, one falls beyond it and one stays inside, so a
// positive, a negative and a zero valid difference meet in one total.
const Material kMaterials[] = {
    { "1", "钢筋", "4000", "5", "4500" },
    { "2", "水泥", "400", "5", "370" },
    { "3", "沥青", "5000", "5", "5100" },
};

// Material per unit of a bill: bill, material code, quantity.
struct Use {
    const char* bCode;
    // Also used as the record ID in FindRecord and compared with GLID, so the materials' codes
    // must agree with the IDs their rows receive, 1 to 3 in the order of kMaterials.
    int material;
    double quantity;
};
// 204-1-a takes two materials, and material 1 is shared by two bills, so sums per bill and sums
// per material differ. 101-1 takes none: measuring it raises the bills total but not the
// adjustment.
const Use kUses[] = {
    { "203-1", 2, 0.01 },
    { "204-1-a", 1, 0.002 },
    { "204-1-a", 3, 0.05 },
    { "205-1", 1, 0.1 },
};

// Holds one tender at a time, on a project file that outlives the object, so that closing and
// opening again reads back what was saved.
class PriceMarginRoad : public testing::Test
{
protected:
    // Puts the base database, the ledger template and the payment text where the application looks
    // for them, then zips a folder holding Main.dat into the project file that open() uses. No
    // tender is opened here; the tests do that themselves.
    PriceMarginRoad()
    {
        QDir().mkpath(GetDataPath());
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // be used in a constructor. A failed copy is reported and the setup goes on.
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath()));
        // The folder is deleted at the end of the constructor, so it has to be zipped before then;
        // the archive is what remains.
        QTemporaryDir folder;
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), folder.filePath(QStringLiteral("Main.dat"))));
        QDir().mkpath(GetProjectsPath());
        zipFolder(folder.path(), GetProjectsPath() + QStringLiteral("{MARGIN}"));
        InstallTenderModules();
    }
    ~PriceMarginRoad() override
    {
        // The tender goes before the modules are uninstalled. Left to the member's own
        // destruction, it would outlive them, because members are destroyed after this body has
        // run.
        tender.reset();
        UninstallTenderModules();
    }

    void open()
    {
        // Closes the old tender first. With the assignment alone, the new one would be opened from
        // the same file while the old one was still alive.
        tender.reset();
        tender = OpenListedTender(QStringLiteral("{MARGIN}"), QStringLiteral("调差标段"));
    }
    void saveAndReopen()
    {
        tender->SaveProject();
        open();
    }

    // These accessors look their module up at each call, because a reopening replaces the tender
    // with its modules. A reference kept from before saveAndReopen() would dangle.
    TLedgerModules& ledger() { return *TLedgerModules::Of(*tender); }
    TMaterialModule& materialModule() { return *TMaterialModule::Of(*tender); }
    TProjectGLData& materials() { return materialModule().ProjectGL(); }
    TStageData& stage() { return *tender->PhaseData().FindModule<TStageModule>()->Data(); }
    TPhasePayData& pay() { return *tender->PhaseData().FindModule<TPhasePayModule>()->Data(); }
    TBillsMeasureData& measure() { return *TMeasureModule::Of(*tender)->MeasureData(); }
    TDealPaymentData& items() { return tender->FindModule<TDealPaymentModule>()->Data(); }

    int billID(const char* bCode)
    {
        // Takes the first bill with that code. An unknown code marks the test failed without
        // stopping it, and the caller goes on with -1.
        for (const TndDataRecord* bill : ledger().BillsData().nddBills().GetRecordList())
            if (textOf(*bill, QStringLiteral("B_Code")) == QLatin1String(bCode))
                return intOf(*bill, QStringLiteral("ID"));
        ADD_FAILURE() << "no bill " << bCode;
        return -1;
    }

    void fillLedger()
    {
        TCompileBillsIDTree& tree = ledger().CompileData().Tree();
        TndDataView& view = ledger().CompileData().ndvBillsCompile();
        for (const LedgerBill& bill : kLedger) {
            // Node 1 is the root of the bills used here. The new bill's ID is kept rather than its
            // row number, since later edits find the record by ID.
            const int item = tree.FindNode(1)->GetChild(bill.chapter)->GetChild(bill.item)->ID();
            const int id = tree.Add(item, -1)->ID();
            const auto type = [&](const char* field, const QString& text) {
                // The row is looked up again for each cell, so the helper does not depend on the
                // record keeping its position between edits.
                const int row = view.IndexOfRecord(ledger().BillsData().FindRecord(id));
                view.SetCellText(row, view.FindColumn(QString::fromLatin1(field))->Index(), text);
            };
            type("B_Code", QString::fromLatin1(bill.bCode));
            type("Name", QStringLiteral("清单") + QString::fromLatin1(bill.bCode));
            type("Price", QString::number(bill.price, 'f', 2));
            // QString::number writes six significant digits by default: 20000 stays "20000", but
            // 1000000 would become "1e+06". The price above is written with two fixed decimals
            // instead.
            type("OrgQuantity", QString::number(bill.quantity));
        }
    }

    // Types the materials into the material grid and attaches them to the
    // bills.
    void addMaterials()
    {
        TndDataView& view = materials().ndvProjectGL();
        for (const Material& m : kMaterials) {
            // The row is kept as a record and its index is found at each cell, as in fillLedger().
            TndDataRecord* row = view.AddRecord();
            const auto type = [&](const char* column, const char* text) {
                view.SetCellText(
                    view.IndexOfRecord(row), view.FindColumn(QLatin1String(column))->Index(), QString::fromUtf8(text));
            };
            type("Code", m.code);
            type("Name", m.name);
            type("BasePrice", m.basePrice);
            type("RiskRange", m.riskRange);
            type("InfoPrice", m.infoPrice);
        }
        TDetailGLData& rows = materialModule().DetailGL();
        for (const Use& use : kUses) {
            const int bills = billID(use.bCode);
            // Attaches one material per pass. On the second pass for 204-1-a the bill has rows for
            // materials 1 and 3, so the loop below matches by GLID: material 3 gets 0.05 and
            // material 1 keeps its 0.002.
            rows.AddMaterials(bills, { materials().FindRecord(use.material) });
            for (TDetailGLRecord* row : rows.GetBillsMaterials(bills))
                if (integerOf(row->GLID()) == use.material)
                    row->Quantity()->SetAsFloat(use.quantity);
        }
    }

    // Types into the measuring grid's current contract quantity, so the amounts, margins and node
    // 54 follow as they do for an edit. The value is the period's whole quantity, not an addition
    // to it.
    void measureQuantity(const char* bCode, double quantity)
    {
        TndDataView& view = measure().ndvBillsMeasure();
        const int row = view.IndexOfRecord(ledger().BillsData().FindRecord(billID(bCode)));
        view.SetCellText(row, view.FindColumn(QStringLiteral("CurDealQuantity"))->Index(), QString::number(quantity));
    }

    double stageValue(int id, const char* column)
    {
        // A bill without a stage record counts as 0, so an expected 0 also passes when the record
        // is absent.
        const TndDataRecord* record = stage().FindRecord(id);
        return record ? floatOf(*record, QString::fromLatin1(column)) : 0.0;
    }
    double ledgerValue(int id, const char* column)
    {
        // The ID must exist in the ledger: the record is used without a null check, unlike in
        // stageValue().
        return floatOf(*ledger().BillsData().FindRecord(id), QString::fromLatin1(column));
    }
    double completionPayment()
    {
        // Two steps: the payment item is found by its name, then its ID finds the period's payment
        // row. The column read there depends on the stage being viewed. A missing item is
        // reported, while a missing row gives 0.
        const TndDataRecord* item = items().FindByName(QStringLiteral("本期完成清单金额"));
        EXPECT_NE(item, nullptr);
        const TndDataRecord* row = item ? pay().FindRecord(intOf(*item, QStringLiteral("ID"))) : nullptr;
        return row ? floatOf(*row, TPhasePayData::TotalPriceField(tender->PhaseData().StageIndex())) : 0.0;
    }

    // Node 54, its parent, the bills total, the ledger and the payment carry
    // the adjustment on top of the measured bills.
    void expectAdjustmentEverywhere(double measured, double adjustment, double before)
    {
        // The comparisons are exact. That works because the expected amounts are whole numbers,
        // which a double holds and adds without error.
        EXPECT_EQ(stageValue(kMaterialNode, "DealTotalPrice"), adjustment);
        EXPECT_EQ(stageValue(kMaterialNode, "GatherTotalPrice"), adjustment);
        // Cumulative figures include the earlier periods' adjustment, current ones do not. In
        // period 2, with 3800 before and 5000 now, the end figure is 8800 while the current one
        // stays 5000.
        EXPECT_EQ(stageValue(kMaterialNode, "EndGatherTotalPrice"), before + adjustment);
        EXPECT_EQ(stageValue(kPriceAdjustmentNode, "GatherTotalPrice"), adjustment);
        EXPECT_EQ(stage().GetNode54Value(StagePeriod::Current, MeasureKind::Gather), adjustment);
        EXPECT_EQ(stage().GetBillsTotal(StagePeriod::Current, MeasureKind::Gather), measured + adjustment);
        EXPECT_EQ(ledgerValue(kMaterialNode, "AddGatherTotalPrice"), before + adjustment);
        // The payment takes the current adjustment with the measured bills, without the part from
        // earlier periods.
        EXPECT_EQ(completionPayment(), measured + adjustment);
    }

    // Collects messages across reopenings, so the checks for errors cover the steps since the test
    // began.
    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};

TEST_F(PriceMarginRoad, TheAdjustmentReachesNode54TheBillsTotalAndThePayment)
{
    open();
    fillLedger();
    tender->AddPhase();
    tender->SwitchPhase(1);
    tender->InitNewPhaseData();
    addMaterials();
    // Read before anything is measured: the valid differences depend on the material's prices and
    // range alone.
    EXPECT_EQ(floatOf(*materials().FindRecord(1), QStringLiteral("ValidDeltaPrice")), 300);
    EXPECT_EQ(floatOf(*materials().FindRecord(2), QStringLiteral("ValidDeltaPrice")), -10);
    EXPECT_EQ(floatOf(*materials().FindRecord(3), QStringLiteral("ValidDeltaPrice")), 0);

    // Each measured quantity moves its bill's margin, its materials and
    // node 54 at once.
    measureQuantity("101-1", 1);
    measureQuantity("203-1", 12000);
    EXPECT_EQ(stageValue(billID("203-1"), "PM_TotalPrice"), -1200); // 12000 x 0.01 x -10
    EXPECT_EQ(stageValue(kMaterialNode, "DealTotalPrice"), -1200);
    measureQuantity("204-1-a", 5000);
    EXPECT_EQ(stageValue(billID("204-1-a"), "PM_TotalPrice"), 3000); // 5000 x (0.002 x 300 + 0.05 x 0)
    EXPECT_EQ(floatOf(*materials().FindRecord(1), QStringLiteral("PM_Quantity")), 10); // 205-1 not measured
    EXPECT_EQ(floatOf(*materials().FindRecord(2), QStringLiteral("PM_Quantity")), 120);
    // The quantity is gathered even where the valid difference is zero: 5000 x 0.05 = 250, which
    // adds nothing to the total below.
    EXPECT_EQ(floatOf(*materials().FindRecord(3), QStringLiteral("PM_Quantity")), 250);
    EXPECT_EQ(materials().GetPriceMarginTotal(), 1800); // 10 x 300 + 120 x -10 + 0
    // Each bill's amount is rounded before adding, which also removes floating-point noise from
    // the products: 50000 + 304440 + 92250 = 446690. The adjustment brings the bills total to
    // 448490.
    const double measured = 50000 + std::round(25.37 * 12000) + std::round(18.45 * 5000);
    expectAdjustmentEverywhere(measured, 1800, 0);
    EXPECT_EQ(ledgerValue(billID("203-1"), "PM_AddTotalPrice"), -1200);

    // "价差计算" and "全部计算" find the same.
    materials().CalculatePriceMargin();
    expectAdjustmentEverywhere(measured, 1800, 0);
    tender->RecalculateAll();
    expectAdjustmentEverywhere(measured, 1800, 0);

    // A new information price moves the bills' margins and node 54.
    TndDataView& view = materials().ndvProjectGL();
    // The difference becomes 700, less the range of 200, so 500 is valid. Material 1 now gives 10
    // x 500 and material 2 still gives -1200.
    view.SetCellText(view.IndexOfRecord(materials().FindRecord(1)),
        view.FindColumn(QStringLiteral("InfoPrice"))->Index(), QStringLiteral("4700"));
    EXPECT_EQ(stageValue(billID("204-1-a"), "PM_TotalPrice"), 5000); // 5000 x 0.002 x 500
    expectAdjustmentEverywhere(measured, 3800, 0); // 10 x 500 - 1200

    saveAndReopen();
    EXPECT_EQ(materials().GetPriceMarginTotal(), 3800);
    expectAdjustmentEverywhere(measured, 3800, 0);
    // The period's totals (价格调整 and the completion) were written at the save.
    const std::optional<QVariant> jctz
        = tender->GetConnection().scalar(QStringLiteral("SELECT JCTZ FROM MainDataList WHERE PhaseID = ?"), { 1 });
    const std::optional<QVariant> gathered = tender->GetConnection().scalar(
        QStringLiteral("SELECT GatherTotalPrice FROM MainDataList WHERE PhaseID = ?"), { 1 });
    // An absent row or value reads as 0, so it fails the comparison instead of reading an empty
    // optional.
    EXPECT_EQ(jctz.value_or(QVariant()).toDouble(), 3800);
    EXPECT_EQ(gathered.value_or(QVariant()).toDouble(), measured + 3800);
    EXPECT_EQ(ledgerValue(billID("204-1-a"), "PM_AddTotalPrice"), 5000);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();

    // The period is approved; the next one carries the adjustment before it.
    tender->SaveMainData();
    tender->LockForSubmit();
    tender->AddPhase();
    tender->SwitchPhase(2);
    tender->InitNewPhaseData();
    // The 3800 combines 5000 from 204-1-a and -1200 from 203-1. The checks below follow it by
    // bill, by material and in the gathered adjustment row.
    EXPECT_EQ(stageValue(kMaterialNode, "PreDealTotalPrice"), 3800);
    EXPECT_EQ(stageValue(billID("204-1-a"), "PM_PreTotalPrice"), 5000);
    EXPECT_EQ(floatOf(*materials().FindRecord(1), QStringLiteral("PM_PreTotalPrice")), 5000);
    EXPECT_EQ(
        floatOf(*materials().nddGather().Records(TProjectGLData::kGatherAdjustment), QStringLiteral("PreTotalPrice")),
        3800);
    // Nothing is measured yet in period 2, so the current figures and the payment are 0 while the
    // cumulative ones stay at 3800.
    expectAdjustmentEverywhere(0, 0, 3800);

    // The expected 5000 also requires the changed information price of 4700 to carry into the new
    // period; with 4500 the bill would give 3000. Measured 33333 and adjustment 5000 make 38333.
    measureQuantity("205-1", 100);
    EXPECT_EQ(stageValue(billID("205-1"), "PM_TotalPrice"), 5000); // 100 x 0.1 x 500
    expectAdjustmentEverywhere(std::round(333.33 * 100), 5000, 3800);
    saveAndReopen();
    EXPECT_EQ(tender->PhaseIndex(), 2);
    expectAdjustmentEverywhere(std::round(333.33 * 100), 5000, 3800);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();
}

TEST_F(PriceMarginRoad, ATenderWithoutMaterialsKeepsWhatWasMeasuredIntoNode54)
{
    open();
    fillLedger();
    tender->AddPhase();
    tender->SwitchPhase(1);
    tender->InitNewPhaseData();
    TndDataView& view = measure().ndvBillsMeasure();
    const int row = view.IndexOfRecord(ledger().BillsData().FindRecord(kMaterialNode));
    // Types an amount straight into node 54, with no quantity and no material behind it.
    view.SetCellText(row, view.FindColumn(QStringLiteral("CurDealTotalPrice"))->Index(), QStringLiteral("777"));
    // Fatal, because the checks after the recalculation mean nothing unless the typed amount
    // arrived first.
    ASSERT_EQ(stageValue(kMaterialNode, "DealTotalPrice"), 777);
    // With no materials the margin is zero, but writing that zero to node 54 would wipe out the
    // 777. Both calculations have to leave it alone.
    materials().CalculatePriceMargin();
    tender->RecalculateAll();
    EXPECT_EQ(stageValue(kMaterialNode, "DealTotalPrice"), 777);
    EXPECT_EQ(stage().GetBillsTotal(StagePeriod::Current, MeasureKind::Gather), 777);
}

} // namespace
