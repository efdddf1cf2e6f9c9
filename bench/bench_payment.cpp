// The period payment on a tender of 50,000 bills with 50 payment items (10 of
// them on the completion of chapter 100), opened with every module as the
// program opens it:
//   payment.calc_all: one CalculateAll against one GetChapterGatherTotal
//     over the viewed stage (the total the chapter formulas read);
//   measure.edit_with_payment: one measured quantity typed into the
//     measurement grid, with the stage rules and the payment recalculation it
//     starts, against the full recalculation of the stage (CalculateXmjTotals).
#include "bench/BenchReport.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPayFormula.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <string>

using namespace PaymentValues;

namespace
{

// Every item's amount of the viewed stage, in stored order.
std::vector<double> stageAmounts(TPhasePayData& pay, int stage)
{
    // Main compares two of these lists with ==, so both the order of the rows and the exact values
    // count.
    std::vector<double> amounts;
    for (const TndDataRecord* row : pay.nddPhasePay().GetRecordList())
        amounts.push_back(floatOf(*row, TPhasePayData::TotalPriceField(stage)));
    return amounts;
}

// The amounts CalculateAll should give, each formula evaluated on its own
// with its totals read afresh (no shared totals).
int differingAmounts(TDealPaymentData& items, TPhasePayData& pay, TPayFormula& alone, int stage)
{
    // Evaluates each formula through the separate TPayFormula and puts the result through the same
    // start and limit rules, then counts the stored amounts that differ. It expects CalculateAll
    // to have run on the current data.
    int differing = 0;
    for (const TndDataRecord* row : pay.nddPhasePay().GetRecordList()) {
        const int id = intOf(*row, QStringLiteral("ID"));
        const TndDataRecord* item = items.FindRecord(id);
        const QString formula = textOf(*row, TPhasePayData::FormulaField(stage));
        // Rows without a matching item, with a CalcType other than 0 or without a formula have no
        // amount that a formula could confirm, so they are not compared.
        if (!item || intOf(*item, QStringLiteral("CalcType")) != 0 || formula.isEmpty())
            continue;
        // The item's StartedPrice is passed only while nothing was paid before. With a previous
        // total of 0 the formula gets StartedPrice, with 1000 it gets 0.
        const double previous = floatOf(*row, TPhasePayData::PreTotalPriceField(stage));
        const double amount
            = alone.Calculate(formula, previous != 0 ? 0 : floatOf(*item, QStringLiteral("StartedPrice")));
        // An item whose start isn't reached is expected to be 0 whatever its formula gives.
        // Otherwise the amount goes through LimitAmount together with the previous total.
        const double expected = items.IsStartReached(id) ? items.LimitAmount(id, amount, previous) : 0;
        // The comparison is exact, and each mismatch adds one to the count.
        differing += expected != floatOf(*row, TPhasePayData::TotalPriceField(stage));
    }
    return differing;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // The home folder is pointed at a temporary directory before a path is asked for or a tender
    // is opened, so this must stay ahead of both.
    qputenv("QUMETRA_HOME", home.path().toLocal8Bit());

    TenderSpec spec;
    spec.bills = 50'000;
    spec.seed = 5;
    spec.periods = 1;
    spec.measuredShare = 0.3;
    spec.paymentItems = 50;
    spec.chapterFormulas = 10;
    spec.contractPrice = 5e8;
    writeTenderFile(GetProjectsPath() + QStringLiteral("bench.tnd"), spec);

    // The modules are installed before the tender is created and opened, because the FindModule
    // lookups below depend on them.
    InstallTenderModules();
    TProjectData tender;
    TTenderListRecord record;
    record.ID = 1;
    record.Name = QStringLiteral("bench");
    // This has to match the name of the file written above.
    record.FileName = QStringLiteral("bench.tnd");
    tender.Open(record);

    TStageData& stage = *tender.PhaseData().FindModule<TStageModule>()->Data();
    TPhasePayData& pay = *tender.PhaseData().FindModule<TPhasePayModule>()->Data();
    TDealPaymentModule& payment = *tender.FindModule<TDealPaymentModule>();
    TDealPaymentData& items = payment.Data();
    // The index of the viewed stage selects the stage's columns in the payment rows, through
    // TotalPriceField and its like.
    const int s = tender.PhaseData().StageIndex();

    // ---- payment.calc_all
    volatile double sink = 0;
    // An untimed run that settles the amounts. They are kept to check that the repeated
    // calculations below arrive at exactly the same values.
    pay.CalculateAll();
    const std::vector<double> first = stageAmounts(pay, s);
    const double ours = bestSeconds([&] { pay.CalculateAll(); }, 5);
    // The result goes into a volatile variable, so the compiler can't drop the call as having no
    // effect.
    const double base = bestSeconds([&] { sink = sink + stage.GetChapterGatherTotal(1); }, 5);
    // The same with the bills of chapter 100 chosen afresh for every
    // calculation (a reload of the stage forgets them).
    double cold = 1e9;
    for (int i = 0; i < 5; ++i) {
        // An update bracket with no change inside is enough to make the stage reload. It stands
        // before the timer starts, so the cost of the reload itself isn't counted.
        stage.nddStage().BeginUpdate();
        stage.nddStage().EndUpdate();
        QElapsedTimer timer;
        timer.start();
        pay.CalculateAll();
        cold = std::min(cold, timer.nsecsElapsed() / 1e9);
    }
    TPayFormula alone(payment, &payment.DealPayDecimal());
    // Checked after the timed runs, against the amounts they left behind. A mismatch shows up in
    // the note and doesn't change the exit code.
    const int differing = differingAmounts(items, pay, alone, s);
    reportBench("payment.calc_all", ours, base);
    noteBench("payment.calc_all",
        std::to_string(items.nddDealPayment().RecordCount()) + " items, " + std::to_string(spec.chapterFormulas)
            + " on chapter 100, " + std::to_string(stage.nddStage().RecordCount()) + " stage records; "
            + std::to_string(differing) + " amounts differ from formulas evaluated alone; repeated calculations "
            + (stageAmounts(pay, s) == first ? "agree" : "DIFFER") + "; goal ratio <= 0.1");
    // The ratio falls back to 0 when the base time is zero, which avoids a division by zero.
    noteBench("payment.calc_all",
        "with chapter 100's bills chosen afresh for each calculation: " + std::to_string(cold) + " s, ratio "
            + std::to_string(base > 0 ? cold / base : 0));

    // ---- measure.edit_with_payment
    TBillsMeasureData& measure = *TMeasureModule::Of(tender)->MeasureData();
    TndDataView& view = measure.ndvBillsMeasure();
    int leaf = -1;
    // The loop doesn't stop at the first match, so the last suitable leaf in stored order is
    // taken. It needs a price other than zero, or a typed quantity would change no amount and the
    // payment would have nothing to follow.
    for (const TndDataRecord* bill : TLedgerModules::Of(tender)->BillsData().nddBills().GetRecordList()) {
        if (boolOf(*bill, QStringLiteral("IsLeaf")) && !textOf(*bill, QStringLiteral("B_Code")).isEmpty()
            && floatOf(*bill, QStringLiteral("Price")) != 0)
            leaf = intOf(*bill, QStringLiteral("ID"));
    }
    const int row = view.IndexOfRecord(TLedgerModules::Of(tender)->BillsData().FindRecord(leaf));
    const int column = view.FindColumn(QStringLiteral("CurDealQuantity"))->Index();
    int typed = 0;
    // A full calculation comes right before the count is read, so the note can set the items
    // calculated after an edit against the number for a complete run.
    pay.CalculateAll();
    const int calculatedInFull = pay.LastCalculatedItems();
    // Read before the first edit, as the later check for whether the payment followed compares
    // against it.
    const double resultBefore = pay.GetPayTotal(1);
    const TStageModule& stageModule = *tender.PhaseData().FindModule<TStageModule>();
    // The counter runs on from the work above, so its value here is subtracted to get the choices
    // made during the edits alone.
    const int chosenBefore = stageModule.ChapterMembersChosen();
    // Profiling mode types 40,000 quantities and ends without a report.
    if (qEnvironmentVariableIsSet("PROFILE_EDIT")) {
        for (int i = 0; i < 40000; ++i)
            view.SetCellText(row, column, QString::number(++typed * 7));
        return 0;
    }
    // The typed values are 7, 14, 21 and so on. Each differs from the one before, so no edit can
    // be passed over as unchanged.
    const double edit = bestSeconds([&] { view.SetCellText(row, column, QString::number(++typed * 7)); }, 200);
    const int chosenDuring = stageModule.ChapterMembersChosen() - chosenBefore;
    const bool paymentFollowed = pay.GetPayTotal(1) != resultBefore;
    // The base is timed after the edits, on the same tender with the last typed quantity in place.
    const double recalc = bestSeconds([&] { stage.CalculateXmjTotals(); }, 5);
    reportBench("measure.edit_with_payment", edit, recalc);
    noteBench("measure.edit_with_payment",
        std::string("one quantity typed into bill ") + std::to_string(leaf) + "; the payment result "
            + (paymentFollowed ? "followed the edit" : "DID NOT follow the edit") + ", chapter 100's bills chosen "
            + std::to_string(chosenDuring) + " times in " + std::to_string(typed) + " edits, "
            + std::to_string(pay.LastCalculatedItems()) + " of " + std::to_string(calculatedInFull)
            + " payment items calculated by the last"
            + "; base is measure.recalc_all (CalculateXmjTotals); goal ratio <= 0.005");
    // The module's own total, maintained across the edits, is compared exactly with one that the
    // stage data computes now. This shows whether the upkeep lost or doubled a change.
    const bool sameTotal = stageModule.GetChapterGatherTotal(1) == stage.GetChapterGatherTotal(1);
    noteBench("measure.edit_with_payment",
        std::string("chapter 100's total as kept ") + (sameTotal ? "equals" : "DIFFERS FROM")
            + " the total computed afresh after the edits");
    // Undoes InstallTenderModules once the last use of the modules in this function is over.
    UninstallTenderModules();
    return 0;
}
