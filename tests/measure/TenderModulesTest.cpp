/*
 * Exercises the tender modules for ledger and payment inside a real tender file, with a scripted
 * user in place of dialogs. The fixture lays out a program folder and packs the empty template
 * into a project archive; each test opens that archive, works on the module data and in several
 * cases saves and reopens it to see what was stored. The modules are installed before a tender is
 * opened, because the accessors look them up in it. Tests that read payment rows begin a period
 * first, since those rows belong to the period and not to the tender.
 */
#include "measure/TenderModules.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPayFinalData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TenderListSummary.h"
#include "project/util/AppPaths.h"
#include "project/util/DealPaymentText.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace PaymentValues;
using Kind = IUserInteraction::Kind;

namespace
{

const QString kShippedItems = QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt");

// A program folder with the shipped files, and a new tender made from the
// empty template, as the tender list makes one.
class PaymentInTender : public testing::Test
{
protected:
    PaymentInTender()
    {
        // QFile::copy neither creates folders nor overwrites a file, so the folder comes first and
        // each test needs a program folder without these files. The checks are EXPECT because a
        // gtest ASSERT returns from its function, which a constructor does not allow.
        QDir().mkpath(GetDataPath());
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
        EXPECT_TRUE(QFile::copy(kShippedItems, dealPaymentTxtPath()));
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
        // Deletes itself when the constructor ends, so the archive has to be written before that.
        QTemporaryDir folder;
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), folder.filePath(QStringLiteral("Main.dat"))));
        QDir().mkpath(GetProjectsPath());
        zipFolder(folder.path(), GetProjectsPath() + QStringLiteral("{PAY}"));
        InstallTenderModules();
    }
    ~PaymentInTender() override { UninstallTenderModules(); }

    TProjectData& open()
    {
        // Destroys the old tender before the file is opened again; the assignment alone would open
        // the new one while the old one was still alive. Records and references taken from the old
        // tender must not be used afterwards.
        tender.reset();
        tender = OpenListedTender(QStringLiteral("{PAY}"), QStringLiteral("一标段"));
        return *tender;
    }
    TDealPaymentData& items() { return tender->FindModule<TDealPaymentModule>()->Data(); }
    // Looks the data up in the current period on each call and gives null if the period has no
    // such module, so tests assert on it before the first use.
    TPhasePayData* pay()
    {
        TPhasePayModule* module = tender->PhaseData().FindModule<TPhasePayModule>();
        return module ? module->Data() : nullptr;
    }
    // Periods are numbered from 1, so right after AddPhase the count is the number of the new one.
    // The switch has to come before the initialisation, which takes no period number.
    void beginPeriod()
    {
        tender->AddPhase();
        tender->SwitchPhase(tender->PhaseCount());
        tender->InitNewPhaseData();
    }

    ScriptedInteraction ui;
    std::unique_ptr<TProjectData> tender;
};

} // namespace

TEST_F(PaymentInTender, ANewTenderGetsTheDefaultItemsOnce)
{
    open();
    // Counted from the shipped file itself, so a change to the default items needs no change here.
    // The same count after the reopen shows that the defaults are not added a second time.
    const int defaults = int(readDealPaymentFile(kShippedItems).size());
    EXPECT_EQ(items().nddDealPayment().RecordCount(), defaults);
    EXPECT_EQ(items().ndvDealPayment().RecordCount(), defaults);
    tender->SaveProject();
    open();
    EXPECT_FALSE(tender->IsNewFile());
    EXPECT_EQ(items().nddDealPayment().RecordCount(), defaults);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(PaymentInTender, AmountColumnsShowThePaymentDigits)
{
    open();
    TProjProperties& properties = tender->Properties();
    properties.DecimalManager().DealPayDecimal().TotalPrice().SetDigits(2);
    properties.SetDealPayAloneDigit(true);
    // Fetched once and kept through both property changes: the formats must change on the existing
    // columns, without reopening the tender.
    TndDataView& view = items().ndvDealPayment();
    for (const char* column : { "CurTotalPrice", "EndTotalPrice", "TotalPrice", "RangePrice" }) {
        SCOPED_TRACE(column);
        EXPECT_EQ(view.FindColumn(QString::fromLatin1(column))->DisplayFormat(), QStringLiteral("0.##"));
    }
    properties.SetDealPayAloneDigit(false); // the tender's amount digits again: none
    EXPECT_EQ(view.FindColumn(QStringLiteral("CurTotalPrice"))->DisplayFormat(), QStringLiteral("0"));
}

TEST_F(PaymentInTender, WithoutTheDefaultsFileANewTenderStillOpens)
{
    // The fixture has already copied the file, so it is removed before the tender is opened, which
    // is when the defaults are read.
    QFile::remove(dealPaymentTxtPath());
    open();
    EXPECT_EQ(items().nddDealPayment().RecordCount(), 0);
    // Has to stop the test on failure, because the next line reads element 0.
    ASSERT_EQ(ui.texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Warning)[0].contains(QStringLiteral("DealPayment.txt")));
}

TEST_F(PaymentInTender, PeriodsCarryTheItemsAndTheirFinalAmounts)
{
    open();
    tender->Properties().SetContractPrice(1000000);
    tender->Properties().SetStartedSubsist(100000);
    // The limits depend on the two amounts just set, so they are recalculated before the first
    // period uses them.
    items().CalculateLimits();
    beginPeriod();
    ASSERT_NE(pay(), nullptr);
    EXPECT_EQ(pay()->nddPhasePay().RecordCount(), items().nddDealPayment().RecordCount());
    // The current-amount column shows the period's amounts now.
    const TndViewColumn* current = items().ndvDealPayment().FindColumn(QStringLiteral("CurTotalPrice"));
    EXPECT_EQ(current->LookupDataSet(), &pay()->nddPhasePay());
    EXPECT_EQ(current->LookupResultField(), QStringLiteral("TotalPrice0"));

    // The commencement advance is paid in full in the first period.
    const TndDataRecord* advance = items().FindByName(QStringLiteral("开工预付款"));
    ASSERT_NE(advance, nullptr);
    // Kept as a number because the record dies with the tender at the reopen below, while the ID
    // is stored and finds the item again.
    const int advanceID = intOf(*advance, QStringLiteral("ID"));
    EXPECT_DOUBLE_EQ(floatOf(*pay()->FindRecord(advanceID), QStringLiteral("TotalPrice0")), 100000);
    EXPECT_DOUBLE_EQ(floatOf(*advance, QStringLiteral("TotalPrice")), 100000);

    tender->SaveProject();
    open();
    ASSERT_EQ(tender->PhaseIndex(), 1);
    ASSERT_NE(pay(), nullptr);
    const TDealPayFinalData& finals = tender->FindModule<TDealPayFinalModule>()->Data();
    const TndDataRecord* final = finals.FindRecord(1, advanceID);
    ASSERT_NE(final, nullptr) << "the last period's final amounts are written when the tender is saved";
    EXPECT_DOUBLE_EQ(floatOf(*final, QStringLiteral("TotalPrice")), 100000);
    EXPECT_DOUBLE_EQ(floatOf(*final, QStringLiteral("EndTotalPrice")), 100000);

    // Period 2 starts from the end amounts: the advance is paid, nothing more.
    beginPeriod();
    // The end amount of period 1 becomes the amount before period 2: 100000 + 0 keeps the item's
    // total at 100000.
    EXPECT_DOUBLE_EQ(floatOf(*pay()->FindRecord(advanceID), QStringLiteral("PreTotalPrice0")), 100000);
    EXPECT_DOUBLE_EQ(floatOf(*pay()->FindRecord(advanceID), QStringLiteral("TotalPrice0")), 0);
    EXPECT_DOUBLE_EQ(floatOf(*items().FindRecord(advanceID), QStringLiteral("TotalPrice")), 100000);
}

TEST_F(PaymentInTender, LocksReachTheItemsHeld)
{
    open();
    beginPeriod();
    tender->LockForSubmit();
    const int id = intOf(*items().nddDealPayment().Records(0), QStringLiteral("ID"));
    EXPECT_TRUE(boolOf(*items().FindRecord(id), QStringLiteral("Locked")));
    TndDataView& view = items().ndvDealPayment();
    view.SetCellText(view.IndexOfRecord(items().FindRecord(id)), view.FindColumn(QStringLiteral("Name"))->Index(),
        QStringLiteral("改名"));
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("该项已被锁定，不可修改！") });
    // Saving writes the same flags the statements wrote.
    tender->SaveProject();
    // Read from the database and not from the records in memory; the count equals the number of
    // items only if each one was stored as locked.
    EXPECT_EQ(
        tender->GetConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM DealPayment WHERE Locked = 1"))->toInt(),
        items().nddDealPayment().RecordCount());
}

TEST_F(PaymentInTender, TheTenderListSummaryTakesTheLedgersContractTotal)
{
    open();
    TBillsData& bills = TLedgerModules::Of(*tender)->BillsData();
    bills.FindRecord(1)->ValueByName(QStringLiteral("TotalPrice"))->SetAsFloat(1250000);
    bills.FindRecord(2)->ValueByName(QStringLiteral("TotalPrice"))->SetAsFloat(3400);
    const double total = bills.GetBillsTotal(BillsAmount::TotalPrice);
    // The two amounts give 1250000 + 3400 = 1253400. The check is a lower bound, so other bills of
    // the template may add to the total.
    ASSERT_GE(total, 1253400);
    const TTenderListSummary summary = tender->GetListSummary();
    EXPECT_DOUBLE_EQ(summary.DealTotalPrice, total);
    EXPECT_DOUBLE_EQ(summary.Deal_BGLTotalPrice, total) << "no change orders yet";
}
