// The road of one period between two program folders, as a contractor and a
// supervisor on two machines walk it: the contractor makes a tender, measures
// period 1 and submits it; the supervisor receives it, cuts one quantity in
// audit round 1, recalculates the payment and replies; the contractor
// receives the reply and measures period 2. Each program run has its own
// folder, tender list and program context, and tenders are opened, saved and
// closed through the open tenders as the window does. After every step the
// tender is closed and reopened, and every default payment item is checked
// against amounts worked out here from the quantities, prices and contract.

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "exchange/ExchangeArchive.h"
#include "exchange/InfoXml.h"
#include "exchange/TReceiveProject.h"
#include "exchange/TReportBase.h"
#include "exchange/TTenderExport.h"
#include "measure/TenderModules.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentValues.h"
#include "measure/payment/TDealPaymentCommands.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/imports/ITenderExchange.h"
#include "project/manager/TProjectManagerData.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProgramContext.h"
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

// The contract: 签约合同价 (htj) and 开工预付款 (kgyfk); no material advance.
constexpr double kContractPrice = 500000;
constexpr double kStartedSubsist = 50000;

struct LedgerBill {
    const char* bCode;
    int chapter; // 0 for chapter 100, 1 for chapter 200
    int item; // the template item of the chapter the bill goes under
    double price;
    double quantity;
};
const LedgerBill kLedger[] = {
    { "101-1", 0, 0, 30000, 1 },
    { "102-1", 0, 1, 1234.56, 10 },
    { "203-1-a", 1, 1, 25.38, 2000 },
    { "203-1-b", 1, 1, 18.45, 3000 },
    { "204-1", 1, 2, 42.7, 1500 },
    { "205-1", 1, 3, 333.33, 300 },
};

// The quantities of one stage by bill code.
using Measurement = QMap<QString, double>;

double roundAmount(double value)
{
    return std::round(value); // the new tender keeps whole amounts
}

double completed(const Measurement& quantities)
{
    double sum = 0;
    for (const LedgerBill& bill : kLedger)
        sum += roundAmount(bill.price * quantities.value(QString::fromLatin1(bill.bCode)));
    return sum;
}

// The default payment items of one stage, from the period's completion, the
// completion to its end and each item's amount before the period.
struct Payments {
    QMap<QString, double> amounts; // by item name
    double payable = 0;
};

Payments expectedPayments(double period, double toEnd, const QMap<QString, double>& before)
{
    const auto prev = [&](const char* name) { return before.value(QString::fromUtf8(name)); };
    const auto limit = [](double amount, double range, double paid) { return std::min(amount, range - paid); };
    Payments e;
    auto& a = e.amounts;
    a[QStringLiteral("本期完成清单金额")] = period;
    a[QStringLiteral("开工预付款")] = limit(kStartedSubsist, kStartedSubsist, prev("开工预付款"));
    a[QStringLiteral("材料预付款")] = 0;
    // Deducted from 30 % of the contract on; the first deduction counts only
    // the completion above that.
    const double threshold = kContractPrice * 0.3;
    const double base = prev("扣回开工预付款") == 0 ? toEnd - threshold : period;
    a[QStringLiteral("扣回开工预付款")] = toEnd >= threshold
        ? limit(roundAmount(base * kStartedSubsist * 2 / kContractPrice), kStartedSubsist, prev("扣回开工预付款"))
        : 0;
    a[QStringLiteral("扣回材料预付款")] = 0;
    a[QStringLiteral("质量保证金")] = limit(roundAmount(period * 0.05), kContractPrice * 0.03, prev("质量保证金"));
    a[QStringLiteral("违约金")] = 0;
    e.payable = a[QStringLiteral("本期完成清单金额")] + a[QStringLiteral("开工预付款")]
        - a[QStringLiteral("扣回开工预付款")] - a[QStringLiteral("质量保证金")];
    a[QStringLiteral("本期应付金额")] = e.payable;
    return e;
}

// A machine's program folder with the shipped data files.
struct ProgramFolder {
    QTemporaryDir home;
    int tenderID = -1;
};

// One run of the program in a folder: its own program context, put back to
// the test's folder afterwards. Tenders still open are freed unsaved, as the
// program does at exit.
class ProgramRun
{
public:
    explicit ProgramRun(const ProgramFolder& folder)
        : m_previous(qgetenv("QUMETRA_HOME"))
    {
        qputenv("QUMETRA_HOME", QFile::encodeName(folder.home.path()));
        if (!QFile::exists(GetBaseDatPath())) {
            PrepareTenderFolders();
            EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls"), GetTemplateXlsPath()));
            EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/DealPayment.txt"), dealPaymentTxtPath()));
        }
        m_context = std::make_unique<TProgramContext>();
    }
    ~ProgramRun()
    {
        m_context.reset();
        qputenv("QUMETRA_HOME", m_previous);
    }

    static TProjectManagerData& list() { return GetProjectManagerData(); }
    static TTenderListRow row(int id) { return list().GetRow(id).value_or(TTenderListRow()); }

    // Opens the listed tender as a double click in the list does.
    static TProjectData& open(int id)
    {
        return GetOpenProjectManager().OpenProject(TProjectManagerData::OpenRecord(row(id)));
    }
    // Saves and closes the tender as "关闭项目" does.
    static void saveAndClose(TProjectData& tender)
    {
        tender.SaveProject();
        TOpenProjectManager& open = GetOpenProjectManager();
        open.CloseProject(open.IndexOfProject(tender.ID()));
    }

private:
    QByteArray m_previous;
    std::unique_ptr<TProgramContext> m_context;
};

TLedgerModules& ledger(TProjectData& tender)
{
    return *TLedgerModules::Of(tender);
}
TDealPaymentData& items(TProjectData& tender)
{
    return tender.FindModule<TDealPaymentModule>()->Data();
}
TPhasePayData& pay(TProjectData& tender)
{
    return *tender.PhaseData().FindModule<TPhasePayModule>()->Data();
}

int billID(TProjectData& tender, const QString& bCode)
{
    for (const TndDataRecord* bill : ledger(tender).BillsData().nddBills().GetRecordList())
        if (textOf(*bill, QStringLiteral("B_Code")) == bCode)
            return intOf(*bill, QStringLiteral("ID"));
    ADD_FAILURE() << "no bill " << bCode.toStdString();
    return -1;
}

void typeLedger(TProjectData& tender, int id, const char* field, const QString& text)
{
    TndDataView& view = ledger(tender).CompileData().ndvBillsCompile();
    const int row = view.IndexOfRecord(ledger(tender).BillsData().FindRecord(id));
    view.SetCellText(row, view.FindColumn(QString::fromLatin1(field))->Index(), text);
}

void fillLedger(TProjectData& tender)
{
    TCompileBillsIDTree& tree = ledger(tender).CompileData().Tree();
    for (const LedgerBill& bill : kLedger) {
        const int item = tree.FindNode(1)->GetChild(bill.chapter)->GetChild(bill.item)->ID();
        const int id = tree.Add(item, -1)->ID();
        typeLedger(tender, id, "B_Code", QString::fromLatin1(bill.bCode));
        typeLedger(tender, id, "Name", QStringLiteral("清单") + QString::fromLatin1(bill.bCode));
        typeLedger(tender, id, "Price", QString::number(bill.price, 'f', 2));
        typeLedger(tender, id, "OrgQuantity", QString::number(bill.quantity));
    }
}

void measureQuantities(TProjectData& tender, const Measurement& quantities)
{
    TndDataView& view = TMeasureModule::Of(tender)->MeasureData()->ndvBillsMeasure();
    const int column = view.FindColumn(QStringLiteral("CurDealQuantity"))->Index();
    for (auto it = quantities.begin(); it != quantities.end(); ++it) {
        const int row = view.IndexOfRecord(ledger(tender).BillsData().FindRecord(billID(tender, it.key())));
        view.SetCellText(row, column, QString::number(it.value()));
    }
}

// "计算本期合同支付" as the payment pane runs it.
void calculatePayment(TProjectData& tender)
{
    EXPECT_TRUE(TDealPaymentCommands(*tender.FindModule<TDealPaymentModule>()).CalculatePhasePay());
}

// Starts the next period as the period picker's "新增一期" does.
void addPeriod(TProjectData& tender)
{
    tender.AddPhase();
    tender.SwitchPhase(tender.PhaseCount());
    tender.InitNewPhaseData();
}

// Checks the viewed stage's payment rows and the items' accumulated amounts;
// returns the amounts to the end of the stage.
QMap<QString, double> expectPayments(
    TProjectData& tender, const Payments& expected, const QMap<QString, double>& before)
{
    const int s = tender.PhaseData().StageIndex();
    QMap<QString, double> ends;
    for (auto it = expected.amounts.begin(); it != expected.amounts.end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const TndDataRecord* item = items(tender).FindByName(it.key());
        EXPECT_NE(item, nullptr);
        const TndDataRecord* row = item ? pay(tender).FindRecord(intOf(*item, QStringLiteral("ID"))) : nullptr;
        EXPECT_NE(row, nullptr) << "the period has no row of the item";
        if (!row)
            continue;
        const double pre = before.value(it.key());
        EXPECT_EQ(floatOf(*row, TPhasePayData::PreTotalPriceField(s)), pre);
        EXPECT_EQ(floatOf(*row, TPhasePayData::TotalPriceField(s)), it.value());
        EXPECT_EQ(floatOf(*row, TPhasePayData::EndTotalPriceField(s)), pre + it.value());
        EXPECT_EQ(floatOf(*item, QStringLiteral("TotalPrice")), pre + it.value());
        ends[it.key()] = pre + it.value();
    }
    EXPECT_EQ(pay(tender).GetPayTotal(1), expected.payable);
    return ends;
}

// The tender list's figures of the tender after a period.
struct ListFigures {
    double period; // the period's completion
    double before; // the completion before the period
    double payable;
    int phaseCount;
    int auditStatus;
};

double ledgerTotal()
{
    double sum = 0;
    for (const LedgerBill& bill : kLedger)
        sum += roundAmount(bill.price * bill.quantity);
    return sum;
}

void expectListRow(const TTenderListRow& row, const ListFigures& expected)
{
    EXPECT_EQ(row.DealTotalPrice, ledgerTotal());
    EXPECT_EQ(row.PhaseTotalPrice, expected.period);
    EXPECT_EQ(row.PreTotalPrice, expected.before);
    EXPECT_EQ(row.EndTotalPrice, expected.before + expected.period);
    EXPECT_EQ(row.PhasePay, expected.payable);
    EXPECT_EQ(row.PhaseCount, expected.phaseCount);
    EXPECT_EQ(row.AuditStatus, expected.auditStatus);
}

TInfoXmlValues infoOf(const QString& exchangeFile)
{
    QTemporaryDir folder;
    UnpackExchangeFile(exchangeFile, folder.path());
    return ReadInfoXml(folder.filePath(kInfoXmlName));
}

class TwoFolderRoad : public testing::Test
{
protected:
    TwoFolderRoad()
    {
        InstallTenderModules();
        InstallTenderExport();
        InstallReportExchange();
    }
    ~TwoFolderRoad() override
    {
        installTenderExchange(nullptr);
        TProjectManagerData::SetTenderExporter({});
        UninstallTenderModules();
    }

    // One whole road from a new tender to period 2, in fresh folders.
    void walkTheRoad();

    ScriptedInteraction ui;
    QTemporaryDir exchange; // where the files travel between the machines
};

void TwoFolderRoad::walkTheRoad()
{
    ProgramFolder contractor;
    ProgramFolder supervisor;
    const QString submission = exchange.filePath(QStringLiteral("一标段-第1期-原报.rmf"));
    const QString reply = exchange.filePath(QStringLiteral("一标段-第1期-1审.arf"));

    const Measurement report { { QStringLiteral("101-1"), 1 }, { QStringLiteral("102-1"), 4 },
        { QStringLiteral("203-1-a"), 400 }, { QStringLiteral("203-1-b"), 1000 }, { QStringLiteral("204-1"), 800 } };
    Measurement audited = report;
    audited[QStringLiteral("203-1-a")] = 350;
    const Measurement second { { QStringLiteral("203-1-a"), 100 }, { QStringLiteral("204-1"), 400 },
        { QStringLiteral("205-1"), 120 } };
    const Payments reported = expectedPayments(completed(report), completed(report), {});
    const Payments accepted = expectedPayments(completed(audited), completed(audited), {});
    ASSERT_NE(completed(report), completed(audited));

    // The contractor: a new tender, its ledger and contract, period 1.
    {
        SCOPED_TRACE("contractor, period 1");
        ProgramRun run(contractor);
        TndIDTreeNode* folder = run.list().AddFolder(QStringLiteral("施工单位"), nullptr);
        contractor.tenderID = run.list().AddTender(QStringLiteral("一标段"), folder)->ID();
        TProjectData& tender = run.open(contractor.tenderID);
        ASSERT_TRUE(tender.IsNewFile());
        fillLedger(tender);
        tender.Properties().SetContractPrice(kContractPrice);
        tender.Properties().SetStartedSubsist(kStartedSubsist);
        items(tender).CalculateLimits();
        addPeriod(tender);
        measureQuantities(tender, report);
        calculatePayment(tender);
        expectPayments(tender, reported, {});
        run.saveAndClose(tender);
        expectListRow(run.row(contractor.tenderID), { completed(report), 0, reported.payable, 1, 0 });

        TProjectData& reopened = run.open(contractor.tenderID);
        ASSERT_EQ(reopened.PhaseCount(), 1);
        expectPayments(reopened, reported, {});
        reopened.SaveProject();
        ASSERT_TRUE(reopened.SubmitProject(submission));
        run.saveAndClose(reopened);
    }
    const TInfoXmlValues submitted = infoOf(submission);
    EXPECT_EQ(submitted.PhaseTotalPrice, completed(report));
    EXPECT_EQ(submitted.PhasePay, reported.payable);

    // The supervisor receives it as audit round 1, cuts one quantity and
    // recalculates.
    {
        SCOPED_TRACE("supervisor, audit round 1");
        ProgramRun run(supervisor);
        TndIDTreeNode* folder = run.list().AddFolder(QStringLiteral("监理单位"), nullptr);
        TReceiveProject receive(folder);
        run.list().BeginNewRecord();
        TndIDTreeNode* received = receive.Execute(submission);
        run.list().Save();
        ASSERT_NE(received, nullptr) << ReceiveResultMessage(receive.Result()).toStdString();
        supervisor.tenderID = received->ID();
        expectListRow(run.row(supervisor.tenderID), { completed(report), 0, reported.payable, 1, 1 });

        TProjectData& tender = run.open(supervisor.tenderID);
        ASSERT_EQ(tender.GetCurrentStage(), 1);
        expectPayments(tender, reported, {}); // the round starts from the report
        measureQuantities(tender, { { QStringLiteral("203-1-a"), 350 } });
        calculatePayment(tender);
        expectPayments(tender, accepted, {});
        run.saveAndClose(tender);
        expectListRow(run.row(supervisor.tenderID), { completed(audited), 0, accepted.payable, 1, 1 });

        TProjectData& reopened = run.open(supervisor.tenderID);
        ASSERT_EQ(reopened.GetCurrentStage(), 1);
        expectPayments(reopened, accepted, {});
        reopened.SaveProject();
        ASSERT_TRUE(reopened.ReplyProject(reply));
        run.saveAndClose(reopened);
    }
    const TInfoXmlValues replied = infoOf(reply);
    EXPECT_EQ(replied.PhaseTotalPrice, completed(audited));
    EXPECT_EQ(replied.PhasePay, accepted.payable);
    EXPECT_EQ(replied.EndTotalPrice, completed(audited));
    EXPECT_EQ(replied.AuditStatus, -1);

    // The contractor receives the reply over the tender; a later run finds
    // what the receipt left.
    {
        SCOPED_TRACE("contractor, the reply");
        ProgramRun run(contractor);
        TndIDTreeNode* listed = run.list().Tree().FindNode(contractor.tenderID);
        ASSERT_NE(listed, nullptr);
        TReceiveProject receive(listed);
        run.list().BeginNewRecord();
        EXPECT_EQ(receive.Execute(reply), listed) << ReceiveResultMessage(receive.Result()).toStdString();
        run.list().Save();
        expectListRow(run.row(contractor.tenderID), { completed(audited), 0, accepted.payable, 1, -1 });
    }
    QMap<QString, double> endOfPeriod1;
    const Payments period2
        = expectedPayments(completed(second), completed(audited) + completed(second), accepted.amounts);
    EXPECT_GT(period2.amounts[QStringLiteral("扣回开工预付款")], 0) << "the road reaches the deduction";
    {
        SCOPED_TRACE("contractor, period 2");
        ProgramRun run(contractor);
        expectListRow(run.row(contractor.tenderID), { completed(audited), 0, accepted.payable, 1, -1 });
        TProjectData& tender = run.open(contractor.tenderID);
        ASSERT_EQ(tender.PhaseCount(), 1);
        ASSERT_EQ(tender.GetCurrentStage(), 1);
        endOfPeriod1 = expectPayments(tender, accepted, {});
        addPeriod(tender);
        ASSERT_EQ(tender.PhaseIndex(), 2);
        expectPayments(tender, expectedPayments(0, completed(audited), endOfPeriod1), endOfPeriod1);
        measureQuantities(tender, second);
        calculatePayment(tender);
        expectPayments(tender, period2, endOfPeriod1);
        run.saveAndClose(tender);
        expectListRow(run.row(contractor.tenderID), { completed(second), completed(audited), period2.payable, 2, 0 });

        TProjectData& reopened = run.open(contractor.tenderID);
        ASSERT_EQ(reopened.PhaseIndex(), 2);
        expectPayments(reopened, period2, endOfPeriod1);
        run.saveAndClose(reopened);
    }
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui.texts(Kind::Warning).isEmpty()) << ui.texts(Kind::Warning).join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST_F(TwoFolderRoad, EveryPaymentItemFollowsItsMeasurementFromSubmissionToTheNextPeriod)
{
    for (int road = 1; road <= 3; ++road) {
        SCOPED_TRACE(testing::Message() << "road " << road);
        walkTheRoad();
        if (HasFatalFailure() || HasFailure())
            break;
    }
}
