// The main road of a tender, headless: a new tender gets its ledger and its
// payment items, period 1 is measured and paid, saved and reopened, submitted
// and audited in round 1, finally approved, and period 2 starts from what
// round 1 accepted. Every stored amount is checked against the payment rules
// worked out here on their own.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPayFinalData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/ZipArchive.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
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

// The contract amounts of the tender.
constexpr double kContractPrice = 1000000; // htj
// Serves both as the amount paid out and as the limit for paying it and for recovering it in
// expectedPayments.
constexpr double kStartedSubsist = 100000; // kgyfk
constexpr double kMaterialSubsist = 50000; // clyfk

// A bill of the ledger: its code, the template item it goes under (the
// chapter's child), unit price and contract quantity.
struct LedgerBill {
    const char* bCode;
    int chapter; // 0 for chapter 100, 1 for chapter 200
    // Zero-based position among the chapter's children in the template, so reordering the template
    // items puts the bill elsewhere.
    int item;
    double price;
    double quantity;
};
// The rounded contract amounts add up to 50000 + 12346 + 507400 + 276750 + 99999 = 946495. This is
// less than kContractPrice, which the payment rules use instead of the sum.
const LedgerBill kLedger[] = {
    { "101-1", 0, 0, 50000, 1 },
    { "102-1", 0, 1, 1234.56, 10 },
    { "203-1", 1, 1, 25.37, 20000 },
    { "204-1-a", 1, 2, 18.45, 15000 },
    { "205-1", 1, 3, 333.33, 300 },
};

// Halves go away from zero, as std::round does: 4938.24 becomes 4938 and 30325.6 becomes 30326.
double roundAmount(double value)
{
    return std::round(value); // the tender keeps whole amounts
}

// What one stage of a period is measured at: quantity per bill code.
using Measurement = QMap<QString, double>;

// The payment items as this test understands them, worked out from the
// completion of the stage (this period and to its end), the completion of
// chapter 100 and each item's amount before the period.
struct PaymentExpectation {
    // Holds the payable amount too, under its own name, so that it is checked like any other row.
    QMap<QString, double> amounts; // by item name
    double result = 0;
};

// Works without the program's formulas, so a change to the default items must be repeated here by
// hand. For the first report, completion 451628 with chapter 100 at 54938 gives an advance of
// 100000, a safety amount of 5494, a recovery of 30326 and a retention of 22581. The result is
// 451628 + 100000 + 5494 - 30326 - 22581 = 504215.
PaymentExpectation expectedPayments(
    double periodCompleted, double endCompleted, double chapter100, const QMap<QString, double>& previous)
{
    // A name missing from the map counts as 0, so an empty map stands for a first period.
    const auto prev = [&](const char* name) { return previous.value(QString::fromUtf8(name)); };
    // Cuts an amount to what is left of its range, where a range of 0 means no limit. With range
    // 100000, an advance of 100000 is paid in full when nothing came before and becomes 0 once
    // 100000 has been paid.
    const auto limit = [](double amount, double range, double before) {
        return range == 0 ? amount : std::min(amount, range - before);
    };
    PaymentExpectation e;
    auto& a = e.amounts;
    a[QStringLiteral("本期完成清单金额")] = roundAmount(periodCompleted);
    a[QStringLiteral("开工预付款")] = limit(roundAmount(kStartedSubsist), kStartedSubsist, prev("开工预付款"));
    a[QStringLiteral("材料预付款")] = limit(0, kMaterialSubsist, prev("材料预付款"));
    // Starts once the accumulated completion reaches 30 % of the contract;
    // before its first amount only the completion above that counts.
    const double threshold = kContractPrice * 0.3;
    // In period 1 the base is 451628 - 300000 = 151628, and twice the advance share of it is
    // 30325.6, rounded to 30326. Once something has been recovered the whole completion of the
    // period counts: 76110 in period 2 gives 15222.
    const double base = prev("扣回开工预付款") == 0 ? endCompleted - threshold : periodCompleted;
    a[QStringLiteral("扣回开工预付款")] = endCompleted >= threshold
        ? limit(roundAmount(base * kStartedSubsist * 2 / kContractPrice), kStartedSubsist, prev("扣回开工预付款"))
        : 0;
    a[QStringLiteral("扣回材料预付款")] = limit(0, kMaterialSubsist, prev("扣回材料预付款"));
    // Five percent of the period, held back until the items reach 30000 in total. The rounding is
    // done before the limit, here and for the recovery above.
    a[QStringLiteral("质量保证金")]
        = limit(roundAmount(periodCompleted * 0.05), kContractPrice * 0.03, prev("质量保证金"));
    a[QStringLiteral("违约金")] = 0;
    a[QStringLiteral("安全生产费")] = roundAmount(chapter100 * 0.1);
    // Payments are added and deductions subtracted from already rounded amounts, so the result is
    // a whole number with no rounding of its own.
    e.result = a[QStringLiteral("本期完成清单金额")] + a[QStringLiteral("开工预付款")] + a[QStringLiteral("材料预付款")]
        + a[QStringLiteral("安全生产费")]
        - (a[QStringLiteral("扣回开工预付款")] + a[QStringLiteral("扣回材料预付款")] + a[QStringLiteral("质量保证金")]
            + a[QStringLiteral("违约金")]);
    a[QStringLiteral("本期应付金额")] = e.result;
    return e;
}

// Keeps one tender open and offers its modules' data through short accessors, along with helpers
// that type into the grids as a user would. The accessors dereference what they find, so a tender
// must be open for each of them and a period must be current for pay() and stage().
class TenderRoad : public testing::Test
{
protected:
    TenderRoad()
    {
        QDir().mkpath(GetDataPath());
        // The copies fail if the target exists, so each test needs a program folder without these
        // files.
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath()));
        // Only a staging place for the archive; it is deleted when the constructor ends.
        QTemporaryDir folder;
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), folder.filePath(QStringLiteral("Main.dat"))));
        QDir().mkpath(GetProjectsPath());
        zipFolder(folder.path(), GetProjectsPath() + QStringLiteral("{ROAD}"));
        InstallTenderModules();
    }
    ~TenderRoad() override { UninstallTenderModules(); }

    void open()
    {
        // Closes the old tender first, since the assignment alone would open the file a second
        // time while it was still in use.
        tender.reset();
        tender = OpenListedTender(QStringLiteral("{ROAD}"), QStringLiteral("一标段"));
    }
    // Ends the life of each record, view and module reference taken before it. Callers look them
    // up again by code or name afterwards.
    void saveAndReopen()
    {
        tender->SaveProject();
        open();
    }

    TLedgerModules& ledger() { return *TLedgerModules::Of(*tender); }
    TDealPaymentData& items() { return tender->FindModule<TDealPaymentModule>()->Data(); }
    TPhasePayData& pay() { return *tender->PhaseData().FindModule<TPhasePayModule>()->Data(); }
    TStageData& stage() { return *tender->PhaseData().FindModule<TStageModule>()->Data(); }
    TBillsMeasureData& measure() { return *TMeasureModule::Of(*tender)->MeasureData(); }

    // Searches the ledger by code on each call, so it follows a changed code and works after a
    // reopen. It returns an int and so cannot use a fatal assertion; a missing code is reported
    // and the caller goes on with -1.
    int billID(const QString& bCode)
    {
        for (const TndDataRecord* bill : ledger().BillsData().nddBills().GetRecordList())
            if (textOf(*bill, QStringLiteral("B_Code")) == bCode)
                return intOf(*bill, QStringLiteral("ID"));
        ADD_FAILURE() << "no bill " << bCode.toStdString();
        return -1;
    }

    // Goes through the grid's text entry and not the record, so that the view's own handling of an
    // edit is part of the test.
    void typeLedger(int id, const char* field, const QString& text)
    {
        TndDataView& view = ledger().CompileData().ndvBillsCompile();
        const int row = view.IndexOfRecord(ledger().BillsData().FindRecord(id));
        view.SetCellText(row, view.FindColumn(QString::fromLatin1(field))->Index(), text);
    }

    // Must run before the first period, because a new period locks the ledger. Each bill becomes a
    // new node under a template item, and its ID links the tree node to the record that is typed
    // into.
    void fillLedger()
    {
        TCompileBillsIDTree& tree = ledger().CompileData().Tree();
        for (const LedgerBill& bill : kLedger) {
            const int item = tree.FindNode(1)->GetChild(bill.chapter)->GetChild(bill.item)->ID();
            const int id = tree.Add(item, -1)->ID();
            typeLedger(id, "B_Code", QString::fromLatin1(bill.bCode));
            typeLedger(id, "Name", QStringLiteral("清单") + QString::fromLatin1(bill.bCode));
            typeLedger(id, "Price", QString::number(bill.price, 'f', 2));
            // Without a format, QString::number keeps six significant digits. That is enough for
            // 20000, but a quantity such as 1234567 would be typed as 1.23457e+06.
            typeLedger(id, "OrgQuantity", QString::number(bill.quantity));
        }
    }

    // Adds an item that is not among the defaults, to bring a formula on chapter 100 into the
    // test. The assertion leaves only this method, not the test that called it.
    void addSafetyItem()
    {
        TndDataView& view = items().ndvDealPayment();
        view.SetNewRecordValues(QStringLiteral("Name"), QStringLiteral("安全生产费"));
        TndDataRecord* item = view.AddRecord(true);
        ASSERT_NE(item, nullptr);
        valueOf(*item, QStringLiteral("Name")).SetAsString(QStringLiteral("安全生产费"));
        valueOf(*item, QStringLiteral("CalcType")).SetAsInteger(0);
        // Has to agree with the ten percent of chapter 100 in expectedPayments.
        valueOf(*item, QStringLiteral("Formula")).SetAsString(QStringLiteral("ybbqwc*0.1"));
        // Closes the record's update once name, type and formula are all set, so they take effect
        // together.
        item->EndUpdate();
    }

    // Types the quantities of a stage into the measurement grid.
    void measureQuantities(const Measurement& quantities)
    {
        TndDataView& view = measure().ndvBillsMeasure();
        const int column = view.FindColumn(QStringLiteral("CurDealQuantity"))->Index();
        // Touches only the bills named; the others keep their quantities. The audit round relies
        // on this to correct a single bill.
        for (auto it = quantities.begin(); it != quantities.end(); ++it) {
            const int row = view.IndexOfRecord(ledger().BillsData().FindRecord(billID(it.key())));
            view.SetCellText(row, column, QString::number(it.value()));
        }
    }

    // The completion of a measurement, and of chapter 100, from the ledger's
    // prices.
    static double completed(const Measurement& quantities, bool chapter100Only = false)
    {
        // Rounds each bill before adding, as the ledger's amounts are whole: 4 x 1234.56 = 4938.24
        // counts as 4938. Rounding only the sum could differ by a few units. Bills without a
        // quantity add 0.
        double sum = 0;
        for (const LedgerBill& bill : kLedger) {
            if (chapter100Only && bill.chapter != 0)
                continue;
            sum += roundAmount(std::round(bill.price * 100) / 100 * quantities.value(QString::fromLatin1(bill.bCode)));
        }
        return sum;
    }

    // A missing item fails the test but still returns -1, so the caller's lookup runs with an ID
    // that is not an item's.
    int itemID(const QString& name)
    {
        const TndDataRecord* item = items().FindByName(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item ? intOf(*item, QStringLiteral("ID")) : -1;
    }

    // Checks the viewed stage's payment rows and the items' accumulated
    // amounts against the expectation; returns the end amounts.
    QMap<QString, double> expectPayments(const PaymentExpectation& expected, const QMap<QString, double>& previous)
    {
        // Stage 0 is the contractor's report and 1 the first audit round; the field names below
        // are built from it, so the stage wanted must be the one in view.
        const int s = tender->PhaseData().StageIndex();
        QMap<QString, double> ends;
        for (auto it = expected.amounts.begin(); it != expected.amounts.end(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            const TndDataRecord* row = pay().FindRecord(itemID(it.key()));
            EXPECT_NE(row, nullptr);
            // The method returns a value, which rules out a fatal assertion, so a missing row is
            // skipped by hand and also stays out of the end amounts.
            if (!row)
                continue;
            const double before = previous.value(it.key());
            // Exact comparison is sound because the amounts are whole numbers, which a double
            // holds without error at this size.
            EXPECT_EQ(floatOf(*row, TPhasePayData::PreTotalPriceField(s)), before);
            EXPECT_EQ(floatOf(*row, TPhasePayData::TotalPriceField(s)), it.value());
            EXPECT_EQ(floatOf(*row, TPhasePayData::EndTotalPriceField(s)), before + it.value());
            EXPECT_EQ(
                floatOf(*items().FindRecord(itemID(it.key())), QStringLiteral("TotalPrice")), before + it.value());
            // The returned map has the same keys as the previous amounts, so the end of one period
            // can be passed straight in as the start of the next.
            ends[it.key()] = before + it.value();
        }
        EXPECT_EQ(pay().GetPayTotal(1), expected.result);
        return ends;
    }

    // Everything that is stored of the payment and the measurement, for a
    // comparison before and after a save.
    QStringList snapshot()
    {
        QStringList lines;
        for (const TndDataRecord* item : items().nddDealPayment().GetRecordList())
            lines << QStringLiteral("item %1 %2 %3")
                         .arg(textOf(*item, QStringLiteral("Name")), textOf(*item, QStringLiteral("TotalPrice")),
                             textOf(*item, QStringLiteral("Formula")));
        for (const TndDataRecord* row : pay().nddPhasePay().GetRecordList()) {
            QString line = QStringLiteral("pay %1").arg(textOf(*row, QStringLiteral("ID")));
            // Runs up to and including the audit count, because stage 0 exists besides the audit
            // rounds: with one round a row lists two groups of four values.
            for (int s = 0; s <= tender->PhaseData().GetAuditCount(); ++s)
                line += QStringLiteral(" %1/%2/%3/%4")
                            .arg(textOf(*row, TPhasePayData::PreTotalPriceField(s)),
                                textOf(*row, TPhasePayData::TotalPriceField(s)),
                                textOf(*row, TPhasePayData::EndTotalPriceField(s)),
                                textOf(*row, TPhasePayData::FormulaField(s)));
            lines << line;
        }
        for (const TndDataRecord* record : stage().nddStage().GetRecordList())
            lines << QStringLiteral("stage %1 %2 %3 %4")
                         .arg(textOf(*record, QStringLiteral("BillsID")),
                             textOf(*record, QStringLiteral("DealQuantity")),
                             textOf(*record, QStringLiteral("GatherTotalPrice")),
                             textOf(*record, QStringLiteral("EndGatherTotalPrice")));
        // Makes the comparison independent of record order, which may change when the tables are
        // loaded again.
        lines.sort();
        return lines;
    }

    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};

} // namespace

TEST_F(TenderRoad, TwoPeriodsWithAnAuditRound)
{
    // A new tender: the template ledger and the default items, filled in.
    open();
    ASSERT_TRUE(tender->IsNewFile());
    // The ledger, the contract amounts and the extra item are all in place before a period exists.
    // The limits are calculated after the three properties they depend on.
    fillLedger();
    tender->Properties().SetContractPrice(kContractPrice);
    tender->Properties().SetStartedSubsist(kStartedSubsist);
    tender->Properties().SetMaterialSubsist(kMaterialSubsist);
    items().CalculateLimits();
    addSafetyItem();
    EXPECT_EQ(floatOf(*items().FindRecord(itemID(QStringLiteral("扣回开工预付款"))), QStringLiteral("StartedPrice")),
        kContractPrice * 0.3);

    // Period 1, the contractor's report.
    tender->AddPhase();
    tender->SwitchPhase(1);
    tender->InitNewPhaseData();
    EXPECT_TRUE(boolOf(*ledger().BillsData().FindRecord(billID(QStringLiteral("203-1"))), QStringLiteral("LockedInfo")))
        << "a new period locks the ledger";
    const Measurement report { { QStringLiteral("101-1"), 1 }, { QStringLiteral("102-1"), 4 },
        { QStringLiteral("203-1"), 12000 }, { QStringLiteral("204-1-a"), 5000 } };
    // Gives 50000 + 4938 + 304440 + 92250 = 451628, of which 54938 belongs to chapter 100.
    measureQuantities(report);
    // The stage's current total and the ledger's accumulated total must agree here, as no earlier
    // period adds to the second.
    EXPECT_EQ(stage().GetBillsTotal(StagePeriod::Current, MeasureKind::Gather), completed(report));
    EXPECT_EQ(stage().GetChapterGatherTotal(1), completed(report, true));
    EXPECT_EQ(ledger().BillsData().GetBillsTotal(BillsAmount::AddGather), completed(report));
    // In a first period the completion to the end equals that of the period, and nothing was paid
    // before.
    const PaymentExpectation reported
        = expectedPayments(completed(report), completed(report), completed(report, true), {});
    // Guards the choice of quantities: below 300000 completed, the recovery would be 0 and its
    // formula would go untested.
    EXPECT_GT(reported.amounts[QStringLiteral("扣回开工预付款")], 0) << "the test reaches the start threshold";
    expectPayments(reported, {});
    // The explicit calculation finds the same.
    pay().CalculateAll();
    expectPayments(reported, {});

    const QStringList reportedState = snapshot();
    saveAndReopen();
    EXPECT_EQ(snapshot(), reportedState);
    expectPayments(reported, {});

    // The submission is received: the ledger and the items lock, audit
    // round 1 begins from the report and the auditor corrects one quantity.
    tender->LockForReply();
    tender->AddAuditToOpenPhases();
    // Selects the same period again so that the view moves to the round just added, as the next
    // assertion confirms.
    tender->SwitchPhase(1);
    ASSERT_EQ(tender->PhaseData().StageIndex(), 1);
    EXPECT_TRUE(boolOf(*items().FindRecord(itemID(QStringLiteral("开工预付款"))), QStringLiteral("Locked")));
    expectPayments(reported, {}); // the round starts as a copy of the report
    Measurement audited = report;
    // The expectation needs the full set of quantities, while only the corrected one is typed. The
    // other three must therefore have come over from the report.
    audited[QStringLiteral("203-1")] = 11000;
    measureQuantities({ { QStringLiteral("203-1"), 11000 } });
    const PaymentExpectation accepted
        = expectedPayments(completed(audited), completed(audited), completed(audited, true), {});
    // With 11000 instead of 12000 the completion falls to 426258, the recovery to 25252 and the
    // retention to 21313. These accepted amounts are what period 2 must start from.
    const QMap<QString, double> endOfPeriod1 = expectPayments(accepted, {});

    // The reply approves period 1 finally.
    tender->LockForSubmit();
    const QStringList acceptedState = snapshot();
    saveAndReopen();
    EXPECT_EQ(snapshot(), acceptedState);
    EXPECT_TRUE(tender->IsPhaseApproved());
    const TDealPayFinalData& finals = tender->FindModule<TDealPayFinalModule>()->Data();
    // Final records are found by period and item, and must carry both the end amount and the
    // amount of the period as accepted, not as reported.
    for (auto it = endOfPeriod1.begin(); it != endOfPeriod1.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const TndDataRecord* final = finals.FindRecord(1, itemID(it.key()));
        ASSERT_NE(final, nullptr);
        EXPECT_EQ(floatOf(*final, QStringLiteral("EndTotalPrice")), it.value());
        EXPECT_EQ(floatOf(*final, QStringLiteral("TotalPrice")), accepted.amounts[it.key()]);
    }

    // Period 2 starts from what round 1 accepted.
    tender->AddPhase();
    tender->SwitchPhase(2);
    tender->InitNewPhaseData();
    // A new period begins again with its own report, whatever round the period before it ended in.
    ASSERT_EQ(tender->PhaseData().StageIndex(), 0);
    const int excavation = billID(QStringLiteral("203-1"));
    // 11000 is the audited quantity; 12000 here would mean that the report had been carried over.
    EXPECT_EQ(floatOf(*stage().FindRecord(excavation), QStringLiteral("PreDealQuantity")), 11000);
    EXPECT_EQ(
        floatOf(*stage().FindRecord(excavation), QStringLiteral("PreGatherTotalPrice")), roundAmount(25.37 * 11000));
    // Checked before anything is measured. The completion to date is still above the threshold,
    // but as recovery has already begun, only this period's 0 counts and nothing more is deducted.
    expectPayments(expectedPayments(0, completed(audited), 0, endOfPeriod1), endOfPeriod1);

    const Measurement second { { QStringLiteral("203-1"), 3000 } };
    measureQuantities(second);
    // 3000 x 25.37 = 76110 is the period and 426258 + 76110 = 502368 the completion to its end.
    // The chapter 100 amount is 0 because only 203-1 is measured.
    const PaymentExpectation period2
        = expectedPayments(completed(second), completed(audited) + completed(second), 0, endOfPeriod1);
    expectPayments(period2, endOfPeriod1);
    EXPECT_EQ(ledger().BillsData().GetBillsTotal(BillsAmount::AddGather), completed(audited) + completed(second));

    const QStringList period2State = snapshot();
    saveAndReopen();
    EXPECT_EQ(tender->PhaseIndex(), 2);
    EXPECT_EQ(snapshot(), period2State);
    expectPayments(period2, endOfPeriod1);
    // Looks at the whole run, so an edit refused at any step above fails the test here with its
    // message.
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.texts(Kind::Warning).isEmpty()) << ui.texts(Kind::Warning).join(QLatin1Char('\n')).toStdString();
}

TEST_F(TenderRoad, TheChapterTotalFollowsEveryChangeOfItsBills)
{
    open();
    fillLedger();
    tender->AddPhase();
    tender->SwitchPhase(1);
    tender->InitNewPhaseData();
    TStageModule& module = *tender->PhaseData().FindModule<TStageModule>();
    // Compares the module's chapter total, which reuses its choice of counted bills, with the one
    // the stage data gives. A choice that had gone stale would show as a difference.
    const auto expectSame = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(module.GetChapterGatherTotal(1), stage().GetChapterGatherTotal(1));
        EXPECT_EQ(module.GetChapterGatherTotal(2), stage().GetChapterGatherTotal(2));
    };

    measureQuantities({ { QStringLiteral("101-1"), 1 }, { QStringLiteral("203-1"), 100 } });
    expectSame("first measurements");
    EXPECT_EQ(module.GetChapterGatherTotal(1), 50000);
    // Remembered to tell a reused choice from a new one: the number must stay the same when only
    // amounts change.
    const int chosen = module.ChapterMembersChosen();
    measureQuantities({ { QStringLiteral("101-1"), 0.5 }, { QStringLiteral("203-1"), 200 } });
    expectSame("measured amounts changed");
    EXPECT_EQ(module.GetChapterGatherTotal(1), 25000);
    EXPECT_EQ(module.ChapterMembersChosen(), chosen) << "changed amounts keep the counted bills";

    measureQuantities({ { QStringLiteral("102-1"), 2 } });
    expectSame("a bill measured for the first time");
    // 25000 + 2469 = 27469; the bill had no measurement before, so the earlier choice may not have
    // counted it.
    EXPECT_EQ(module.GetChapterGatherTotal(1), 25000 + roundAmount(1234.56 * 2));

    // A bill moved into chapter 100 by its code.
    TndDataRecord& excavation = *ledger().BillsData().FindRecord(billID(QStringLiteral("203-1")));
    // Only the code changes, not the place in the tree. The bill's 5074 then counts for chapter
    // 100 and lifts the total to 32543.
    valueOf(excavation, QStringLiteral("B_Code")).SetAsString(QStringLiteral("109-1"));
    expectSame("a code changed");
    EXPECT_EQ(module.GetChapterGatherTotal(1), 25000 + roundAmount(1234.56 * 2) + roundAmount(25.37 * 200));

    // Changes closed in an update bracket, as a grid makes them: one that
    // leaves the code and the tree alone keeps the counted bills, a code
    // changed inside one moves the bill back.
    const int chosenBeforeBrackets = module.ChapterMembersChosen();
    {
        // The guard closes the update at the end of its block, so the totals are compared after
        // the brace and not inside it.
        TndDataRecord::UpdateGuard bracket(excavation);
        valueOf(excavation, QStringLiteral("Name")).SetAsString(QStringLiteral("挖方(改)"));
    }
    expectSame("a name changed in a bracket");
    EXPECT_EQ(module.ChapterMembersChosen(), chosenBeforeBrackets) << "a bracket without a code change keeps them";
    {
        TndDataRecord::UpdateGuard bracket(excavation);
        valueOf(excavation, QStringLiteral("Name")).SetAsString(QStringLiteral("挖方"));
        // Follows a harmless name change in the same bracket, so the code change must be noticed
        // even when it is not the only one. The total returns to 27469.
        valueOf(excavation, QStringLiteral("B_Code")).SetAsString(QStringLiteral("203-1"));
    }
    expectSame("a code changed in a bracket");
    EXPECT_EQ(module.GetChapterGatherTotal(1), 25000 + roundAmount(1234.56 * 2));

    // Stage records reloaded with the stage.
    tender->SwitchStage(0);
    expectSame("the stage reloaded");
}
