// A measured change recalculates only the payment items that read a moved
// total. After random edits the period's payment must be exactly what a full
// calculation makes of it: every amount, end amount and accumulated amount to
// the bit, and the same failing formulas.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace PaymentValues;
namespace itemColumns = DealPaymentColumns;

namespace
{

class PaymentDependents : public testing::Test
{
protected:
    PaymentDependents()
    {
        PrepareTenderFolders();
        TenderSpec spec;
        spec.bills = 1500;
        spec.seed = 21;
        spec.periods = 1;
        spec.auditRounds = 0;
        spec.paymentItems = 24;
        spec.chapterFormulas = 4;
        spec.contractPrice = 5e7;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{GEN}"), spec);
        InstallTenderModules();
        tender = OpenListedTender(QStringLiteral("{GEN}"), QStringLiteral("测试标段"));
    }
    ~PaymentDependents() override
    {
        tender.reset();
        UninstallTenderModules();
    }

    TPhasePayData& pay() { return *tender->PhaseData().FindModule<TPhasePayModule>()->Data(); }
    TDealPaymentData& items() { return tender->FindModule<TDealPaymentModule>()->Data(); }
    TBillsData& bills() { return TLedgerModules::Of(*tender)->BillsData(); }
    TndDataView& view() { return TMeasureModule::Of(*tender)->MeasureData()->ndvBillsMeasure(); }
    int stage() { return tender->PhaseData().StageIndex(); }

    TndDataRecord& itemNo(int id) { return *items().FindRecord(id); }
    TndDataRecord& rowOf(int id) { return *pay().FindRecord(id); }
    void setFormula(int id, const QString& formula)
    {
        valueOf(rowOf(id), PhasePayColumns::stageColumn(PhasePayColumns::kFormula, stage())).SetAsString(formula);
    }

    // The leaf bills with a price, and those of chapter 100.
    QList<int> pricedLeaves(bool chapter100Only)
    {
        QList<int> ids;
        for (const TndDataRecord* bill : bills().nddBills().GetRecordList()) {
            const QString bCode = textOf(*bill, QStringLiteral("B_Code"));
            if (!boolOf(*bill, QStringLiteral("IsLeaf")) || bCode.isEmpty()
                || floatOf(*bill, QStringLiteral("Price")) == 0)
                continue;
            if (!chapter100Only || bCode.startsWith(QLatin1Char('1')))
                ids << intOf(*bill, QStringLiteral("ID"));
        }
        return ids;
    }

    // How often the bill counts in the ledger's completion: nodes 1 + 2 + 3
    // + 7 + 15 - 16 + 34 + 9 of the bill and its ancestors.
    int countedInCompletion(int billsID)
    {
        int counted = 0;
        for (const TndDataRecord* bill = bills().FindRecord(billsID); bill;
             bill = bills().FindRecord(intOf(*bill, QStringLiteral("ParentID")))) {
            const int id = intOf(*bill, QStringLiteral("ID"));
            counted += id == 16 ? -1 : QList<int> { 1, 2, 3, 7, 15, 34, 9 }.contains(id) ? 1 : 0;
        }
        return counted;
    }

    void typeQuantity(int billsID, const QString& text)
    {
        const int row = view().IndexOfRecord(bills().FindRecord(billsID));
        view().SetCellText(row, view().FindColumn(QStringLiteral("CurDealQuantity"))->Index(), text);
    }

    // Every amount of the period's rows and every item's accumulated amount,
    // exactly, with the failing formulas.
    QStringList state()
    {
        QStringList lines;
        const int s = stage();
        for (const TndDataRecord* row : pay().nddPhasePay().GetRecordList()) {
            QString line = QString::number(intOf(*row, itemColumns::kID));
            for (const QString& stem :
                { PhasePayColumns::kTotalPrice, PhasePayColumns::kEndTotalPrice, PhasePayColumns::kPreTotalPrice })
                line += QLatin1Char(' ')
                    + QString::number(floatOf(*row, PhasePayColumns::stageColumn(stem, s)), 'g', 17);
            lines << line;
        }
        for (const TndDataRecord* it : items().nddDealPayment().GetRecordList())
            lines << QStringLiteral("item %1 %2")
                         .arg(intOf(*it, itemColumns::kID))
                         .arg(QString::number(floatOf(*it, itemColumns::kTotalPrice), 'g', 17));
        lines << pay().LastFailures();
        return lines;
    }

    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};

TEST_F(PaymentDependents, RandomEditsGiveWhatAFullCalculationGives)
{
    const QList<int> leaves = pricedLeaves(false);
    const QList<int> chapter100 = pricedLeaves(true);
    ASSERT_GE(leaves.size(), 20);
    ASSERT_FALSE(chapter100.isEmpty());
    // The lever: the dearest bill counted once in the ledger's completion,
    // swung between 0 and a quantity that moves the completion far more than
    // all other edits together, across the thresholds and the plan set
    // between the two.
    int lever = -1;
    for (int id : leaves)
        if (countedInCompletion(id) == 1
            && (lever < 0
                || floatOf(*bills().FindRecord(id), QStringLiteral("Price"))
                    > floatOf(*bills().FindRecord(lever), QStringLiteral("Price"))))
            lever = id;
    ASSERT_GT(lever, 0);
    const double price = floatOf(*bills().FindRecord(lever), QStringLiteral("Price"));
    typeQuantity(lever, QStringLiteral("0"));
    const double completed = bills().GetBillsTotal(BillsAmount::AddGather);
    const QString swing = QStringLiteral("100000");

    // Items that read each kind of total: the generated ones read the
    // completion (bqwc) or chapter 100 (ybbqwc); some read only the contract
    // amounts, or nothing but a threshold or a plan on the ledger; one is
    // stopped, one is counted nowhere, one fails.
    setFormula(2, QStringLiteral("htj*2%"));
    setFormula(3, QStringLiteral("kgyfk/10+clyfk/20"));
    setFormula(5, QStringLiteral("1000"));
    valueOf(itemNo(5), itemColumns::kStartedPrice).SetAsFloat(completed + price * 50000);
    setFormula(6, QStringLiteral("500"));
    valueOf(itemNo(6), itemColumns::kRangePrice).SetAsFloat(20000);
    valueOf(itemNo(6), itemColumns::kPlanType).SetAsInteger(2);
    valueOf(itemNo(6), itemColumns::kPlanSubType).SetAsInteger(TDealPaymentData::kPlanCompleted);
    valueOf(itemNo(6), itemColumns::kPlanDeadline).SetAsFloat(completed + price * 40000);
    setFormula(7, QStringLiteral("bqwc*5%"));
    valueOf(itemNo(7), itemColumns::kStartedPrice).SetAsFloat(completed + price * 60000);
    valueOf(itemNo(7), itemColumns::kRangePrice).SetAsFloat(30000);
    valueOf(rowOf(9), PhasePayColumns::kStopCalc).SetAsBoolean(true);
    valueOf(itemNo(10), itemColumns::kCalcType).SetAsInteger(TDealPaymentData::kCalcOutside);
    setFormula(11, QStringLiteral("ybbqwc/(ybbqwc-ybbqwc)"));
    setFormula(13, QStringLiteral("(bqwc-ybbqwc)^2/1000000%"));
    pay().CalculateAll();
    const int items = pay().LastCalculatedItems();
    ASSERT_GT(items, 15);

    QRandomGenerator random(12);
    int fewer = 0;
    int compared = 0;
    int started = 0;
    for (int edit = 1; edit <= 150; ++edit) {
        const int choice = int(random.bounded(10));
        const int bill = choice < 3 ? lever
            : choice < 5            ? chapter100[qsizetype(random.bounded(quint32(chapter100.size())))]
                                    : leaves[qsizetype(random.bounded(quint32(leaves.size())))];
        const int quantity = int(random.bounded(4));
        QString text = choice == 9 ? QStringLiteral("%1*2+0.5").arg(quantity) : QString::number(quantity);
        if (bill == lever)
            text = random.bounded(2) ? swing : QStringLiteral("0");
        SCOPED_TRACE(QStringLiteral("edit %1: bill %2 := %3").arg(edit).arg(bill).arg(text).toStdString());
        typeQuantity(bill, text);
        fewer += pay().LastCalculatedItems() < items;
        // After every edit at first, later after several: the full
        // calculation must find nothing to change.
        if (edit <= 40 || edit % 5 == 0) {
            const QStringList dependent = state();
            started += floatOf(rowOf(5), PhasePayColumns::stageColumn(PhasePayColumns::kTotalPrice, stage())) != 0;
            pay().CalculateAll();
            ASSERT_EQ(state(), dependent);
            ++compared;
        }
    }
    EXPECT_GT(started, 5) << "the threshold was crossed";
    EXPECT_LT(started, compared) << "and crossed back";
    EXPECT_GT(fewer, 20) << "edits outside chapter 100 recalculate fewer items";
    EXPECT_FALSE(pay().LastFailures().isEmpty()) << "the failing formula stays reported";
}

// Items that read only the contract amounts are left alone by measured
// changes, unless their rows or items changed since: then the next measured
// change calculates every item.
TEST_F(PaymentDependents, ChangedRowsOrItemsMakeTheNextCalculationFull)
{
    const QString amount = PhasePayColumns::stageColumn(PhasePayColumns::kTotalPrice, stage());
    setFormula(2, QStringLiteral("htj*2%"));
    setFormula(3, QStringLiteral("kgyfk/10"));
    pay().CalculateAll();
    const int items = pay().LastCalculatedItems();
    EXPECT_EQ(floatOf(rowOf(2), amount), 1e6);
    EXPECT_EQ(floatOf(rowOf(3), amount), 5e5);
    const int bill = pricedLeaves(false).value(3);
    typeQuantity(bill, QStringLiteral("5"));
    EXPECT_GT(pay().LastCalculatedItems(), 0);
    EXPECT_LT(pay().LastCalculatedItems(), items);
    // The same quantity as a formula moves no total.
    typeQuantity(bill, QStringLiteral("2+3"));
    EXPECT_EQ(pay().LastCalculatedItems(), 0);

    // A formula typed into a row, and a threshold set on an item, which no
    // measured total reaches.
    setFormula(2, QStringLiteral("htj*3%"));
    valueOf(itemNo(3), itemColumns::kStartedPrice).SetAsFloat(1e12);
    typeQuantity(bill, QStringLiteral("6"));
    EXPECT_EQ(floatOf(rowOf(2), amount), 1.5e6);
    EXPECT_EQ(floatOf(rowOf(3), amount), 0) << "the start is out of reach";
    const QStringList dependent = state();
    pay().CalculateAll();
    EXPECT_EQ(state(), dependent);
    EXPECT_EQ(pay().LastCalculatedItems(), items);
}

} // namespace
