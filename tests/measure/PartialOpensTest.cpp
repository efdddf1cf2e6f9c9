// The partial opens of a tender file load exactly the parts their callers
// need, on the period asked for, and their saves write back only what they
// opened and name.

#include "dataset/TndValue.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "platform/QmError.h"
#include "platform/ZipArchive.h"
#include "project/properties/TPhaseProperties.h"
#include "project/properties/TProjProperties.h"
#include "project/properties/TPropertyInquiry.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/tender/TStaffData.h"
#include "tests/measure/PartialTenderFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>

namespace
{

// What a tender has open after a partial open.
struct Opened {
    // Each default means "not open", so an expected value names just the parts that must be open.
    bool ledger = false;
    bool measure = false;
    bool payment = false;
    bool changes = false;
    int period = 0; // the connected period, 0 for none
    // Closed is -1 because 0 is a real stage: OpenStageFromFile -1/0 expects stage 0.
    int stage = -1; // the viewed stage's index when its measurement is open
    bool staff = false;

    // Comparing every member makes a part opened in excess fail a case just as a missing one does.
    bool operator==(const Opened&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Opened.
void PrintTo(const Opened& o, std::ostream* os)
{
    *os << "{ledger " << o.ledger << ", measure " << o.measure << ", payment " << o.payment << ", changes " << o.changes
        << ", period " << o.period << ", stage " << o.stage << ", staff " << o.staff << "}";
}

// Asks each module of the tender whether its data is open and loads nothing itself, so it can be
// called straight after the open under test.
Opened openedOf(TProjectData& tender)
{
    Opened o;
    o.ledger = TLedgerModules::Of(tender)->BillsData().IsOpen();
    o.measure = TMeasureModule::Of(tender)->MeasureData()->IsOpen();
    o.payment = tender.FindModule<TDealPaymentModule>()->Data().IsOpen();
    o.changes = TBGLModule::Of(tender)->Data().IsOpen();
    // The index counts only while a period is connected; without one the result is 0, whatever
    // PhaseIndex returns.
    o.period = tender.PhaseData().IsConnected() ? tender.PhaseIndex() : 0;
    const TStageModule* stage = tender.PhaseData().FindModule<TStageModule>();
    // The tests run left to right, so Data() is asked only of a module that was found and IsOpen()
    // only of data that exists. A connected period alone is not enough: OpenPropertiesAndPhase
    // expects period 3 with the stage still -1.
    if (tender.PhaseData().IsConnected() && stage && stage->Data() && stage->Data()->IsOpen())
        o.stage = tender.PhaseData().StageIndex();
    o.staff = tender.StaffData().IsOpen();
    return o;
}

struct OpenCase {
    const char* name;
    // The file is passed at the call, so the lambdas capture nothing.
    std::function<void(TProjectData&, const QString&)> open;
    Opened expected;
};

class PartialOpens : public PartialTender
{
protected:
    // GoogleTest builds a new fixture for each test, so each one packs its own file. The base
    // constructor has already made the projects folder and installed the modules by then.
    PartialOpens() { file = writeTender(QStringLiteral("{P3}"), threePeriods()); }
    QString file;
};

// A period brings the payment items its payment rows are read against.
TEST_F(PartialOpens, EachOpenLoadsItsPartsAndPeriod)
{
    using T = TProjectData;
    // Parts a case leaves out are expected closed. The tender has periods 1 to 3 and, with two
    // audit rounds, stages 0 to 2. OpenMeasureToPhase keeps a 2 but ends on period 3 for 0 and -1,
    // as OpenToPhase does for 5; OpenStageFromFile takes -1 as the last period and views the stage
    // it is given.
    const std::vector<OpenCase> cases {
        { "OpenPropertiesAndPhase", [](T& t, const QString& f) { t.OpenPropertiesAndPhase(f); },
            { .payment = true, .period = 3 } },
        { "OpenStaffData", [](T& t, const QString& f) { t.OpenStaffData(f); }, { .staff = true } },
        { "OpenCompileData", [](T& t, const QString& f) { t.OpenCompileData(f); },
            { .ledger = true, .payment = true, .changes = true } },
        { "OpenCompileAndPhase", [](T& t, const QString& f) { t.OpenCompileAndPhase(f); },
            { .ledger = true, .payment = true, .changes = true, .period = 3 } },
        { "OpenBillsCompile", [](T& t, const QString& f) { t.OpenBillsCompile(f); }, { .ledger = true } },
        { "OpenReplyData", [](T& t, const QString& f) { t.OpenReplyData(f); },
            { .payment = true, .period = 3, .staff = true } },
        { "OpenReceiveData", [](T& t, const QString& f) { t.OpenReceiveData(f); },
            { .ledger = true, .measure = true, .payment = true, .period = 3, .staff = true } },
        { "OpenMeasureReportData", [](T& t, const QString& f) { t.OpenMeasureReportData(f); },
            { .ledger = true, .measure = true, .payment = true, .changes = true, .period = 3, .stage = 2 } },
        { "OpenDealReportData", [](T& t, const QString& f) { t.OpenDealReportData(f); },
            { .ledger = true, .payment = true, .changes = true, .period = 3, .stage = 2 } },
        { "OpenMeasureToPhase 2", [](T& t, const QString& f) { t.OpenMeasureToPhase(f, 2); },
            { .ledger = true, .measure = true, .payment = true, .changes = true, .period = 2, .stage = 2 } },
        { "OpenMeasureToPhase 0", [](T& t, const QString& f) { t.OpenMeasureToPhase(f, 0); },
            { .ledger = true, .measure = true, .payment = true, .changes = true, .period = 3, .stage = 2 } },
        { "OpenMeasureToPhase -1", [](T& t, const QString& f) { t.OpenMeasureToPhase(f, -1); },
            { .ledger = true, .measure = true, .payment = true, .changes = true, .period = 3, .stage = 2 } },
        { "OpenToPhase 5", [](T& t, const QString& f) { t.OpenToPhase(f, 5); },
            { .ledger = true, .measure = true, .payment = true, .changes = true, .period = 3, .stage = 2 } },
        { "OpenStageFromFile 2/1", [](T& t, const QString& f) { t.OpenStageFromFile(f, 2, 1); },
            { .ledger = true, .measure = true, .payment = true, .period = 2, .stage = 1 } },
        { "OpenStageFromFile -1/0", [](T& t, const QString& f) { t.OpenStageFromFile(f, -1, 0); },
            { .ledger = true, .measure = true, .payment = true, .period = 3, .stage = 0 } },
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tender for each case, so nothing left open by the case before can be counted.
        TProjectData tender;
        c.open(tender, file);
        EXPECT_EQ(tender.ID(), -1);
        EXPECT_EQ(openedOf(tender), c.expected);
        // The properties are readable after every one of these opens, even where no period is
        // connected. The 3 is the tender's number of periods, not the one opened.
        EXPECT_EQ(tender.Properties().PhaseCount(), 3);
    }
}

TEST_F(PartialOpens, AChosenPeriodIsViewedAndStoredAsPhaseIndex)
{
    TProjectData tender;
    tender.OpenMeasureToPhase(file, 2);
    EXPECT_EQ(tender.PhaseIndex(), 2);
    // The choice must also reach the stored properties, not just the value the tender answers
    // with.
    EXPECT_EQ(tender.Properties().Inquiry().ReadValue(QStringLiteral("PhaseIndex")).toInt(), 2);
    // The measurement shows that period's quantities.
    TStageData* stage = TMeasureModule::Of(tender)->StageData();
    // Stops the test here on null, since the next line dereferences the pointer.
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->TableName(), QStringLiteral("Audit2"));
}

TEST_F(PartialOpens, PeriodsAndStagesOutsideTheTenderAreRefused)
{
    // Here 0 and 5 are errors, although OpenMeasureToPhase and OpenToPhase settle on the last
    // period for them, and -2 is refused where -1 is accepted. The last case has a valid period,
    // so the stage is what gets refused: 3 is one past the highest index, 2.
    const struct {
        int period;
        int stage;
        QString message;
    } cases[] = {
        { 5, 0, QStringLiteral("输入的期数不存在") },
        { 0, 0, QStringLiteral("输入的期数不存在") },
        { -2, 0, QStringLiteral("输入的期数不存在") },
        { 2, 3, QStringLiteral("输入的角色不存在") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << "/" << c.stage);
        TProjectData tender;
        try {
            tender.OpenStageFromFile(file, c.period, c.stage);
            // Reached only when the open did not throw. The failure is recorded without leaving
            // the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EQmError& error) {
            EXPECT_EQ(error.userMessage(), c.message);
        }
    }
}

TEST_F(PartialOpens, ATenderWithoutPeriodsOpensNoPeriod)
{
    TenderSpec spec = threePeriods();
    spec.periods = 0;
    // The other name keeps this tender apart from the {P3} file the fixture has already written.
    const QString bare = writeTender(QStringLiteral("{P0}"), spec);
    TProjectData tender;
    tender.OpenMeasureToPhase(bare, 2);
    // Asking for period 2 is no error here: period stays 0 and stage -1 by default. The
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(openedOf(tender), (Opened { .ledger = true, .measure = true, .payment = true, .changes = true }));
}

TEST_F(PartialOpens, AFileWithoutMainDatIsRefused)
{
    const QString folder = scratch.filePath(QStringLiteral("nomain"));
    QDir().mkpath(folder);
    // The archive gets one unrelated entry, so it is a real zip that merely lacks the expected
    // database.
    writeFile(folder + QStringLiteral("/readme.txt"), "x");
    const QString bad = scratch.filePath(QStringLiteral("bad.mtf"));
    zipFolder(folder, bad);
    TProjectData tender;
    EXPECT_THROW(tender.OpenCompileData(bad), EQmError);
}

// ---- saves -------------------------------------------------------------------------

// The edits a test makes on whatever the open loaded, and what the saved file
// shows of them.
const QString kBillName = QStringLiteral("改过的清单名称");
// The tender and the period have a setter of the same name, so two different texts show which of
// the two a save wrote.
const QString kTenderText = QStringLiteral("标段前缀");
const QString kPeriodText = QStringLiteral("本期前缀");

// Returns the lowest ID from 100 up whose record has a B_Code, or -1 if there is none. The edit
// changes the name and not the code, so the same search finds the same bill again in the saved
// file. Callers use the record unchecked, so the ledger must be open and hold such a bill.
int firstLeafID(TProjectData& tender)
{
    TBillsData& bills = TLedgerModules::Of(tender)->BillsData();
    // Gaps in the IDs are expected; FindRecord gives null for them and the search goes on.
    for (int id = 100; id < 100000; ++id)
        if (TBillsRecord* record = bills.FindRecord(id); record && !record->B_Code()->AsString().isEmpty())
            return id;
    return -1;
}

// Edits everything that is open, including parts the save under test does not name; those edits
// must then be absent from the saved file.
void editWhatIsOpen(TProjectData& tender)
{
    if (TLedgerModules::Of(tender)->BillsData().IsOpen())
        TLedgerModules::Of(tender)->BillsData().FindRecord(firstLeafID(tender))->Name()->SetAsString(kBillName);
    // Needs no check, since each open used here loads the tender's properties.
    tender.Properties().SetZJJLPreText(kTenderText);
    if (tender.PhaseData().IsConnected())
        tender.PhaseData().Properties().SetZJJLPreText(kPeriodText);
}

// Which of the three edits are found when the saved file is opened again.
struct Saved {
    bool bills = false;
    bool tender = false;
    bool period = false;
    bool operator==(const Saved&) const = default;
};

void PrintTo(const Saved& s, std::ostream* os)
{
    *os << "{bills " << s.bills << ", tender " << s.tender << ", period " << s.period << "}";
}

struct SaveCase {
    const char* name;
    std::function<void(TProjectData&, const QString&)> open;
    std::function<void(TProjectData&, const QString&)> save;
    Saved expected;
    // True where the open connects no period; the period's file must then come through the save
    // byte for byte.
    bool periodFileUntouched;
};

TEST_F(PartialOpens, EachSaveWritesBackOnlyWhatItOpenedAndNames)
{
    using T = TProjectData;
    // In "CompileData saved as StaffData" the bill is renamed in memory, yet bills is expected
    // false because that save leaves the ledger out. ReceiveData is the one case that must bring
    // all three edits back.
    const std::vector<SaveCase> cases {
        { "PropertiesAndPhase", [](T& t, const QString& f) { t.OpenPropertiesAndPhase(f); },
            [](T& t, const QString& f) { t.SavePropertiesAndPhase(f); }, { false, true, true }, false },
        // The ledger is loaded but this save does not name it.
        { "CompileAndPhase saved as PropertiesAndPhase", [](T& t, const QString& f) { t.OpenCompileAndPhase(f); },
            [](T& t, const QString& f) { t.SavePropertiesAndPhase(f); }, { false, true, true }, false },
        { "StaffData", [](T& t, const QString& f) { t.OpenStaffData(f); },
            [](T& t, const QString& f) { t.SaveStaffData(f); }, { false, true, false }, true },
        { "CompileData saved as StaffData", [](T& t, const QString& f) { t.OpenCompileData(f); },
            [](T& t, const QString& f) { t.SaveStaffData(f); }, { false, true, false }, true },
        { "ReplyData", [](T& t, const QString& f) { t.OpenReplyData(f); },
            [](T& t, const QString& f) { t.SaveReplyData(f); }, { false, true, true }, false },
        { "ReceiveData", [](T& t, const QString& f) { t.OpenReceiveData(f); },
            [](T& t, const QString& f) { t.SaveReceiveData(f); }, { true, true, true }, false },
    };
    // The bytes of period 3 as packed, taken through OpenStaffData because it connects no period.
    // The check at the end of the loop opens the saved file the same way, so the two can be
    // compared.
    const QByteArray originalPeriod = [&] {
        TProjectData probe;
        probe.OpenStaffData(file);
        return readFile(probe.GetPhaseFilePath(3));
    }();
    int n = 0;
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves to its own file, saved1.mtf, saved2.mtf and so on, so none reads the
        // result of another.
        const QString target = scratch.filePath(QStringLiteral("saved%1.mtf").arg(++n));
        {
            // The inner block destroys the edited tender before the target is opened, so what is
            // found below comes from the file.
            TProjectData tender;
            c.open(tender, file);
            editWhatIsOpen(tender);
            c.save(tender, target);
        }
        TProjectData saved;
        // This open loads the ledger and connects period 3, the last one, which is also the period
        // the edits were made on. All three lookups below depend on that.
        saved.OpenReceiveData(target);
        Saved shown;
        shown.bills
            = TLedgerModules::Of(saved)->BillsData().FindRecord(firstLeafID(saved))->Name()->AsString() == kBillName;
        shown.tender = saved.Properties().ZJJLPreText() == kTenderText;
        shown.period = saved.PhaseData().Properties().GetZJJLPreText() == kPeriodText;
        EXPECT_EQ(shown, c.expected);
        if (c.periodFileUntouched) {
            TProjectData raw;
            raw.OpenStaffData(target);
            EXPECT_EQ(readFile(raw.GetPhaseFilePath(3)), originalPeriod) << "a period it never opened is unchanged";
        }
    }
}

} // namespace
