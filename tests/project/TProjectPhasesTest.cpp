/*
 * Runs a tender through its life as a series of periods: starting them, switching between periods
 * and stages, receiving audit rounds, locking the ledger and answering status questions. Each
 * fixture test opens a freshly made tender file, acts on it through TProjectData, and then checks
 * property objects, SQL tables, period files and the notified events. A module installed for every
 * tender writes those events into a list owned by the fixture, so their exact order can be
 * compared. Since opening a tender also raises events, the list is emptied after opening and
 * before the step under test.
 */
#include "platform/SqlDatabase.h"
#include "project/properties/TPhaseProperties.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/PasswordInput.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

// The switch has no default branch, so a compiler can warn when an enumerator is added without a
// name here. A value without a case falls through to the final "?", which then shows up in the
// compared event lists.
QString eventName(TenderEvent event)
{
    switch (event) {
    case TenderEvent::PhaseAdded:
        return QStringLiteral("PhaseAdded");
    case TenderEvent::NewPhaseInitialised:
        return QStringLiteral("NewPhaseInitialised");
    case TenderEvent::PhaseTotalsDue:
        return QStringLiteral("PhaseTotalsDue");
    case TenderEvent::DealPayFinalDue:
        return QStringLiteral("DealPayFinalDue");
    case TenderEvent::PhaseLeaving:
        return QStringLiteral("PhaseLeaving");
    case TenderEvent::PhaseClosing:
        return QStringLiteral("PhaseClosing");
    case TenderEvent::PhaseOpened:
        return QStringLiteral("PhaseOpened");
    case TenderEvent::ViewsRelink:
        return QStringLiteral("ViewsRelink");
    case TenderEvent::StageLeaving:
        return QStringLiteral("StageLeaving");
    case TenderEvent::StageChanged:
        return QStringLiteral("StageChanged");
    case TenderEvent::LocksWritten:
        return QStringLiteral("LocksWritten");
    case TenderEvent::RecalculateAll:
        return QStringLiteral("RecalculateAll");
    case TenderEvent::RecalculationCheck:
        return QStringLiteral("RecalculationCheck");
    }
    return QStringLiteral("?");
}

// A module that notes the events its tender tells it.
class EventLog : public ITenderModule
{
public:
    // Only a reference to the list is kept, so the list has to outlive the tender that owns this
    // module.
    explicit EventLog(QStringList& log)
        : m_log(log)
    {
    }
    void openModule() override { }
    void saveModule() override { }
    void tenderEvent(TenderEvent event) override { m_log << eventName(event); }

private:
    QStringList& m_log;
};

// Sets up the data directory with the empty period database and hooks an event log into every
// tender created while a test runs.
class Periods : public testing::Test
{
protected:
    Periods()
    {
        // The directory must exist first, because QFile::copy creates no folders. It does not
        // overwrite either, so the expectation on the copy fails if an earlier test left a file at
        // that path.
        QDir().mkpath(GetDataPath());
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
        // The lambda captures this fixture and runs for tenders created later, so it has to be
        // installed before a test constructs its TProjectData.
        TProjectData::SetModuleInstaller(
            [this](TProjectData& tender) { tender.AddModule(std::make_unique<EventLog>(events), -1, -1); });
    }
    // Without this reset the static installer would keep a pointer to a destroyed fixture, and the
    // next tender created outside this fixture would write into dead memory.
    ~Periods() override { TProjectData::SetModuleInstaller(nullptr); }

    // A generated tender with periods, opened.
    TProjectData& open(const TenderSpec& spec)
    {
        // On a repeated call the former tender is still alive while the file is generated again;
        // it is destroyed only once the new object is assigned. Clearing the events last drops
        // whatever the closing and opening raised.
        makeGeneratedTenderFile(QStringLiteral("{P}"), spec);
        tender = std::make_unique<TProjectData>();
        tender->Open(tenderRecord(QStringLiteral("{P}")));
        events.clear();
        return *tender;
    }

    // Expects a query that yields a row, since the result is dereferenced unchecked; COUNT(*)
    // always does. A NULL value, or text that is not a number, becomes 0.
    int scalar(const QString& sql, const QVariantList& params = {})
    {
        return tender->GetConnection().scalar(sql, params)->toInt();
    }
    // Reads the table directly instead of asking the property object, so a test sees what was
    // really written. Names are stored in upper case, hence toUpper. An absent row gives a null
    // string, which compares equal to an empty one.
    QString stored(const QString& name)
    {
        const auto value = tender->GetConnection().scalar(
            QStringLiteral("SELECT PropValue FROM ProjProperties WHERE Name = ?"), { name.toUpper() });
        return value ? value->toString() : QString();
    }

    // Members are destroyed in reverse order, so the tender goes first, while the event list its
    // module writes to and the scripted interaction still exist. Keep the tender last.
    ScriptedInteraction ui;
    QStringList events;
    std::unique_ptr<TProjectData> tender;
};

} // namespace

// ---- starting periods --------------------------------------------------------------

TEST_F(Periods, TheFirstPeriodStartsFromTheEmptyDatabase)
{
    makeEmptyTenderFile(QStringLiteral("{NEW}"));
    tender = std::make_unique<TProjectData>();
    tender->Open(tenderRecord(QStringLiteral("{NEW}")));
    // Set before the period starts, so that the 3 can be found again as PriceDigitMin after
    // AddPhase.
    tender->Properties().SetPriceDigit(3);
    events.clear();

    tender->AddPhase();
    EXPECT_EQ(tender->PhaseCount(), 1);
    EXPECT_EQ(stored(QStringLiteral("PhaseCount")), QStringLiteral("1"));
    EXPECT_EQ(tender->Properties().GetAuditStatus(), 0);
    EXPECT_EQ(tender->Properties().PriceDigitMin(), 3);
    EXPECT_EQ(stored(QStringLiteral("PriceDigitMin")), QStringLiteral("3"));
    EXPECT_EQ(stored(QStringLiteral("Complete")), QStringLiteral("True")) << "the properties were saved";
    // At this point the new period file is still a byte-for-byte copy of the empty database;
    // nothing has been written into it yet.
    EXPECT_EQ(fileBytes(tender->GetPhaseFilePath(1)), fileBytes(GetBaseDatPath()));
    EXPECT_EQ(events, QStringList { QStringLiteral("PhaseAdded") });
    EXPECT_EQ(tender->PhaseIndex(), 0) << "the window switches to it";

    events.clear();
    // AddPhase leaves the view where it was, so the new period must be switched to before
    // InitNewPhaseData can fill it.
    tender->SwitchPhase(1);
    tender->InitNewPhaseData();
    EXPECT_EQ(tender->PhaseIndex(), 1);
    EXPECT_TRUE(tender->PhaseData().IsConnected());
    // The comparison covers order and completeness: the old view is left and closed before the
    // views are relinked and the new period opens, and the initialisation event comes last.
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("PhaseLeaving"), QStringLiteral("PhaseClosing"), QStringLiteral("ViewsRelink"),
            QStringLiteral("PhaseOpened"), QStringLiteral("NewPhaseInitialised") }));
    // Materials and other items are carried over from a preceding period, and the first one has
    // none, so both tables stay empty.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GLPrice")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OMPhaseDetail")), 0);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// Damages the empty database in two ways and checks that the failing AddPhase changes neither
// properties, files nor the unlock, and raises no event.
TEST_F(Periods, AFailedStartLeavesTheTenderAsItWas)
{
    const struct {
        const char* note;
        std::function<void()> damage;
    } cases[] = {
        { "no empty database", [] { QFile::remove(GetBaseDatPath()); } },
        { "an empty database that is no database",
            [] {
                // The source file exists in this case, so its mere presence cannot be enough for a
                // start. The ASSERT leaves only this lambda when it fails, not the test, and
                // compiles because the lambda returns void.
                QFile::remove(GetBaseDatPath());
                QFile file(GetBaseDatPath());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(4096, 'x'));
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        open({ .bills = 60, .periods = 1 });
        tender->Properties().SetPriceDigit(4);
        tender->Unlocked = true;
        // Taken after opening and before the damage, so that a half-made period file left by the
        // failure would show as a difference.
        const QStringList before = filesBelow(tender->WorkDir());
        c.damage();
        EXPECT_THROW(tender->AddPhase(), EQmError);
        EXPECT_TRUE(tender->IsTenderUnlocked()) << "the unlock holds while no period began";
        EXPECT_EQ(tender->PhaseCount(), 1);
        EXPECT_EQ(stored(QStringLiteral("PhaseCount")), QStringLiteral("1"));
        EXPECT_EQ(tender->Properties().GetAuditStatus(), 0);
        // PriceDigit was set to 4 above, so a start that wrote its properties too early would have
        // left a 4 here instead of no value.
        EXPECT_EQ(stored(QStringLiteral("PriceDigitMin")), QString());
        EXPECT_EQ(filesBelow(tender->WorkDir()), before) << "no period file, no side file";
        EXPECT_TRUE(events.isEmpty());
        // Puts the good file back for the next case. The second case leaves its garbage there, and
        // the copy would refuse to overwrite it, so it is removed first.
        QFile::remove(GetBaseDatPath());
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
    }
}

// 解锁 holds for the opening until a new period locks the ledger again.
TEST_F(Periods, ANewPeriodTakesBackTheUnlock)
{
    open({ .bills = 60, .periods = 1 });
    tender->Unlocked = true;
    ASSERT_TRUE(tender->IsTenderUnlocked());
    tender->AddPhase();
    EXPECT_FALSE(tender->Unlocked);
    EXPECT_FALSE(tender->IsTenderUnlocked());
}

// Once period 2 exists, period 1 is no longer the last, and earlier periods are not saved when
// left. The 7 therefore survives the round trip only if it is saved by the time the new period
// begins.
TEST_F(Periods, WhatWasDoneInTheLastPeriodIsKeptWhenTheNextBegins)
{
    open({ .bills = 60, .periods = 1 });
    tender->PhaseData().Properties().SetZJJLType(7); // written into the working copy only
    tender->AddPhase();
    tender->SwitchPhase(2);
    tender->InitNewPhaseData();
    tender->SwitchPhase(1);
    EXPECT_EQ(tender->PhaseData().Properties().GetZJJLType(), 7);
}

// Fills period 2 with known figures and checks which of them period 3 takes over, which it adds up
// and which it starts afresh.
TEST_F(Periods, ANewPeriodCarriesMaterialsAndOtherItemsOver)
{
    open({ .bills = 60, .periods = 2 });
    SqlDatabase& db = tender->GetConnection();
    db.execute(QStringLiteral("INSERT INTO GLPrice (GLID, PhaseID, InfoPrice, InfoDate, DeltaPrice, ValidDeltaPrice, "
                              "PreUsedQuantity, UsedQuantity, PM_PreTotalPrice, PM_TotalPrice_F, PrePAL_Total, "
                              "PAL_Total_F) VALUES (7, 2, 12.5, '2024-05', 1.5, 1.25, 10, 4, NULL, 300, 80, NULL)"));
    // This material has a row in period 1 only. It must not reach period 3, because only rows of
    // the directly preceding period are carried over.
    db.execute(
        QStringLiteral("INSERT INTO GLPrice (GLID, PhaseID, PreUsedQuantity, UsedQuantity) VALUES (8, 1, 1, 1)"));
    // Item 1 has two stage rows in period 2 with different end totals, 120 for stage -1 and 125
    // for stage 0, so the result tells which one was taken. Item 2 exists only in period 1 and
    // stays behind.
    db.execute(QStringLiteral("INSERT INTO OMPhaseDetail (ID, PhaseID, StageID, PreTotalPrice, CurTotalPrice, "
                              "EndTotalPrice) VALUES (1, 2, -1, 100, 20, 120), (1, 2, 0, 100, 25, 125), "
                              "(2, 1, -1, 5, 5, 10)"));
    tender->AddPhase();
    tender->SwitchPhase(3);
    tender->InitNewPhaseData();

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM GLPrice WHERE PhaseID = 3")), 1);
    // A column name cannot be a bound parameter, so it is put into the SQL text. If the row were
    // absent this would return a null value, which is why the row count is checked first.
    const auto row = [&](const char* column) {
        return db
            .scalar(QStringLiteral("SELECT %1 FROM GLPrice WHERE GLID = 7 AND PhaseID = 3").arg(QLatin1String(column)))
            .value_or(QVariant());
    };
    EXPECT_EQ(row("InfoPrice").toDouble(), 12.5);
    EXPECT_EQ(row("InfoDate").toString(), QStringLiteral("2024-05"));
    EXPECT_EQ(row("ValidDeltaPrice").toDouble(), 1.25);
    // Previous and current use add up: 10 + 4 = 14. The current quantity itself starts as null in
    // the new period.
    EXPECT_EQ(row("PreUsedQuantity").toDouble(), 14);
    EXPECT_EQ(row("PM_PreTotalPrice").toDouble(), 300) << "a missing previous value counts 0";
    EXPECT_EQ(row("PrePAL_Total").toDouble(), 80) << "a missing final value counts 0";
    EXPECT_TRUE(row("UsedQuantity").isNull());

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OMPhaseDetail WHERE PhaseID = 3")), 1);
    // The end total 120 of the stage -1 row becomes the previous total of the new stage 0 row.
    // With nothing measured yet, its end total is 120 + 0 = 120.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PreTotalPrice FROM OMPhaseDetail WHERE PhaseID = 3 AND StageID = 0")), 120);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CurTotalPrice FROM OMPhaseDetail WHERE PhaseID = 3 AND StageID = 0")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT EndTotalPrice FROM OMPhaseDetail WHERE PhaseID = 3 AND StageID = 0")), 120);
}

// ---- viewing periods and stages ----------------------------------------------------

TEST_F(Periods, OnlyTheLastPeriodIsSavedWhenLeftBehind)
{
    open({ .bills = 60, .periods = 2 });
    const QString last = tender->GetPhaseFilePath(2);
    const QString earlier = tender->GetPhaseFilePath(1);

    tender->PhaseData().Properties().SetZJJLType(5);
    // The change above lives in the working copy, so these are the bytes before saving; the switch
    // must then alter the file.
    const QByteArray lastBefore = fileBytes(last);
    tender->SwitchPhase(1);
    EXPECT_NE(fileBytes(last), lastBefore) << "the last period was saved";
    EXPECT_EQ(tender->PhaseIndex(), 1);
    EXPECT_EQ(tender->Properties().ReadInteger(QStringLiteral("PhaseIndex"), 0), 1);
    EXPECT_TRUE(tender->IsHistoryPhase());

    // This change to an earlier period is meant to be lost: its file has to stay identical after
    // leaving it.
    tender->PhaseData().Properties().SetZJJLType(6);
    const QByteArray earlierBefore = fileBytes(earlier);
    tender->SwitchPhase(2);
    EXPECT_EQ(fileBytes(earlier), earlierBefore) << "history is never saved";
    EXPECT_EQ(tender->PhaseData().Properties().GetZJJLType(), 5);
}

// Two audit rounds make stage 2 the latest. Going back to stage 0 makes the measurement read-only,
// and the totals are asked for after the stage is left but before the views are relinked.
TEST_F(Periods, SwitchingTheStage)
{
    open({ .bills = 60, .periods = 1, .auditRounds = 2 });
    EXPECT_EQ(tender->GetCurrentStage(), 2);
    tender->SwitchStage(0);
    EXPECT_EQ(tender->GetCurrentStage(), 0);
    EXPECT_TRUE(tender->IsMeasureReadOnly());
    EXPECT_EQ(events,
        (QStringList { QStringLiteral("StageLeaving"), QStringLiteral("PhaseTotalsDue"), QStringLiteral("ViewsRelink"),
            QStringLiteral("StageChanged") }));
}

// ---- audit rounds ------------------------------------------------------------------

TEST_F(Periods, AReceivedRoundGoesToEveryPeriodNotYetApproved)
{
    open({ .bills = 60, .periods = 3 });
    // One approved period out of three leaves periods 2 and 3 open for the received round.
    tender->Properties().SetFinalAuditCount(1);
    SqlDatabase& db = tender->GetConnection();
    db.execute(QStringLiteral("INSERT INTO GLPrice (GLID, PhaseID, PM_Quantity0, PAL_Total0) VALUES (1, 3, 4.5, 7), "
                              "(1, 2, 9, 9)"));
    db.execute(QStringLiteral("INSERT INTO OMPhaseDetail (ID, PhaseID, StageID, PreTotalPrice, CurTotalPrice, "
                              "EndTotalPrice) VALUES (1, 2, -1, 1, 2, 3), (1, 3, -1, 4, 5, 9), (1, 1, -1, 0, 1, 1)"));

    tender->AddAuditToOpenPhases();
    EXPECT_EQ(tender->Properties().GetAuditStatus(), 1);
    EXPECT_EQ(tender->PhaseIndex(), 3);
    EXPECT_EQ(tender->PhaseData().GetAuditCount(), 1);
    EXPECT_EQ(tender->PhaseData().StageIndex(), 1);
    // Opens the other periods in turn to read their own audit counts, since each period keeps its
    // count in its own database.
    tender->OpenPhaseBasic(2);
    EXPECT_EQ(tender->PhaseData().GetAuditCount(), 1);
    tender->OpenPhaseBasic(1);
    EXPECT_EQ(tender->PhaseData().GetAuditCount(), 0) << "approved periods get no round";

    // The rows of periods 2 and 3 are each copied to stage 1 with their end totals 3 and 9; the
    // row of period 1 gets no copy.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM OMPhaseDetail WHERE StageID = 1")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT EndTotalPrice FROM OMPhaseDetail WHERE PhaseID = 2 AND StageID = 1")), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT EndTotalPrice FROM OMPhaseDetail WHERE PhaseID = 3 AND StageID = 1")), 9);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PM_Quantity1 FROM GLPrice WHERE PhaseID = 3"))->toDouble(), 4.5);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PAL_Total1 FROM GLPrice WHERE PhaseID = 3"))->toDouble(), 7);
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT PM_Quantity1 FROM GLPrice WHERE PhaseID = 2"))->isNull())
        << "the material copy is made for the last period";
}

// With all three periods approved none is open, so the status in the tender still moves to 1 while
// the last period keeps zero rounds.
TEST_F(Periods, ARoundAfterTheFinalApprovalReachesNoPeriod)
{
    open({ .bills = 60, .periods = 3 });
    tender->Properties().SetFinalAuditCount(3);
    tender->AddAuditToOpenPhases();
    EXPECT_EQ(tender->Properties().GetAuditStatus(), 1);
    EXPECT_EQ(tender->PhaseData().GetAuditCount(), 0);
}

// ---- locks -------------------------------------------------------------------------

TEST_F(Periods, LocksMarkEveryRowTheyConcern)
{
    // The rows below cover both sides of each lock condition: set and zero prices, filled, empty
    // and null formulas, used and unused materials, and rows locked earlier.
    open({ .bills = 10, .periods = 2 });
    SqlDatabase& db = tender->GetConnection();
    db.execute(QStringLiteral("UPDATE Bills SET NewPrice = CASE WHEN ID % 2 = 0 THEN 5 ELSE 0 END"));
    db.execute(QStringLiteral("INSERT INTO DealPayment (ID, Name, Formula) VALUES (1, '甲', 'bqwc'), (2, '乙', ''), "
                              "(3, '丙', NULL)"));
    db.execute(QStringLiteral("INSERT INTO ProjectGL (ID, LockedPhaseID) VALUES (1, NULL), (2, 0), (3, 1), (4, NULL)"));
    db.execute(QStringLiteral("INSERT INTO GLPrice (GLID, PhaseID, PM_Quantity_F) VALUES (1, 1, 2), (2, 2, 3), "
                              "(3, 2, 1), (4, 2, 0)"));
    db.execute(QStringLiteral("INSERT INTO DetailGL (ID, BillsID, GLID, LastBillsQuantity, LockedPhaseID) VALUES "
                              "(1, 1, 1, 5, NULL), (2, 1, 2, 0, NULL), (3, 1, 3, 5, 1)"));

    tender->LockForSubmit();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE LockedInfo = 1 AND LockedLevel = 1")), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE LockedNewPrice = 1")),
        scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE NewPrice <> 0")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DealPayment WHERE Locked = 1")), 3);
    // Only item 1 has a formula. If the empty or null ones were locked too, the joined text, such
    // as "1,2", would convert to 0 and fail.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(ID) FROM DealPayment WHERE LockedFormula = 1")), 1);
    // GROUP_CONCAT skips nulls, so COALESCE keeps them visible. Null and 0 both count as unlocked
    // and become 2, the current period, even where the use was in period 1. An existing lock of 1
    // stays, and material 4 with quantity 0 stays unlocked.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(COALESCE(LockedPhaseID, 'null')) FROM "
                                       "(SELECT LockedPhaseID FROM ProjectGL ORDER BY ID)"))
                  ->toString(),
        QStringLiteral("2,2,1,null"));
    // Detail 1 with a last quantity of 5 is locked in period 2, detail 2 with quantity 0 is not,
    // and detail 3 keeps its earlier lock.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(COALESCE(LockedPhaseID, 'null')) FROM "
                                       "(SELECT LockedPhaseID FROM DetailGL ORDER BY ID)"))
                  ->toString(),
        QStringLiteral("2,null,1"));
    EXPECT_TRUE(tender->PhaseData().Properties().FinalAudit());
    // Submitting the last period approves it: the status becomes -1 and the count of approved
    // periods rises to 2, equal to the number of periods.
    EXPECT_EQ(tender->Properties().GetAuditStatus(), -1);
    EXPECT_EQ(tender->Properties().GetFinalAuditCount(), 2);
    EXPECT_EQ(events, QStringList { QStringLiteral("LocksWritten") });
    EXPECT_TRUE(tender->IsPhaseApproved());
    EXPECT_TRUE(tender->IsMeasureReadOnly());
}

// A reply writes the locks but approves nothing, so the period stays at status 0 without a final
// audit.
TEST_F(Periods, AReplyLocksTheLedgerAndThePaymentItems)
{
    open({ .bills = 10, .periods = 1 });
    tender->GetConnection().execute(
        QStringLiteral("INSERT INTO DealPayment (ID, Name, Formula) VALUES (1, '甲', 'htj')"));
    tender->LockForReply();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE LockedInfo = 1")), 10);
    // The sum reaches 2 only when both flags are set; a null in either would make it null and read
    // as 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Locked + LockedFormula FROM DealPayment")), 2);
    EXPECT_FALSE(tender->PhaseData().Properties().FinalAudit());
    EXPECT_EQ(tender->Properties().GetAuditStatus(), 0);
}

TEST_F(Periods, TheUnlockPasswordIsCheckedAgainstItsHash)
{
    open({ .bills = 10, .periods = 1 });
    int asked = 0;
    // The callback reads this variable by reference, so each case changes the reply by assigning
    // it. An empty optional stands for a cancelled prompt, which is refused without an error
    // message.
    std::optional<QString> answer;
    const PasswordInputScope input([&] {
        ++asked;
        return answer;
    });
    EXPECT_TRUE(tender->CheckUnlockPassword());
    EXPECT_EQ(asked, 0) << "no password, no question";

    tender->Properties().SetUnlockInfoPassword(QStringLiteral("Secret12"));
    const struct {
        std::optional<QString> typed;
        bool accepted;
        bool error;
    } cases[] = {
        { std::nullopt, false, false },
        { QStringLiteral("secret12"), false, true },
        { QStringLiteral("Secret12"), true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or(QStringLiteral("(cancelled)")).toStdString());
        // Drops messages of the previous case; otherwise the error from the wrong password would
        // still be counted for the right one.
        ui.clear();
        answer = c.typed;
        EXPECT_EQ(tender->CheckUnlockPassword(), c.accepted);
        EXPECT_EQ(
            ui.texts(Kind::Error), c.error ? QStringList { QStringLiteral("您输入的密码不正确！") } : QStringList {});
    }
}

// ---- status ------------------------------------------------------------------------

TEST(TenderStatus, WithoutPeriods)
{
    // This test does not use the fixture, so no event log is installed. A tender without periods
    // counts as in progress, yet is read-only and has no draft to edit; its matching status is -1,
    // not 0.
    ScriptedInteraction ui;
    makeEmptyTenderFile(QStringLiteral("{S}"));
    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{S}")));
    EXPECT_FALSE(tender.HasPhase());
    EXPECT_FALSE(tender.IsHistoryPhase());
    EXPECT_TRUE(tender.IsPhaseInProgress());
    EXPECT_FALSE(tender.IsPhaseApproved());
    EXPECT_TRUE(tender.IsMeasureReadOnly());
    EXPECT_FALSE(tender.CanEditDraftPhase());
    EXPECT_TRUE(tender.IsDraftPhaseLocked());
    EXPECT_TRUE(tender.IsTenderUnlocked()) << "whatever Unlocked holds";
    EXPECT_TRUE(tender.MatchesPhaseStatus(0, -1));
    EXPECT_FALSE(tender.MatchesPhaseStatus(0, 0));
}

// Walks through four views of a tender. The draft can be edited only in the last period with no
// audit round, the latest audit stage is writable but no draft, and an earlier stage or period is
// read-only.
TEST_F(Periods, StatusQuestionsFollowThePeriodsAndStages)
{
    struct Case {
        const char* note;
        TenderSpec spec;
        int viewPeriod;
        int viewStage; // -1 keeps the latest
        bool history, inProgress, approved, readOnly, draft;
    };
    const Case cases[] = {
        { "report of the last period", { .bills = 10, .periods = 2 }, 2, -1, false, true, false, false, true },
        { "audit round of the last period", { .bills = 10, .periods = 2, .auditRounds = 1 }, 2, -1, false, true, false,
            false, false },
        { "an earlier stage", { .bills = 10, .periods = 2, .auditRounds = 1 }, 2, 0, false, true, false, true, false },
        { "an earlier period", { .bills = 10, .periods = 2 }, 1, -1, true, false, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // Every case gets a new tender, so the Unlocked flag set at the end of the previous case
        // does not carry over.
        open(c.spec);
        // A generated tender opens on its last period, so a switch is needed only for an earlier
        // one.
        if (c.viewPeriod != tender->PhaseIndex())
            tender->SwitchPhase(c.viewPeriod);
        if (c.viewStage >= 0)
            tender->SwitchStage(c.viewStage);
        EXPECT_TRUE(tender->HasPhase());
        EXPECT_EQ(tender->IsHistoryPhase(), c.history);
        EXPECT_EQ(tender->IsPhaseInProgress(), c.inProgress);
        EXPECT_EQ(tender->IsPhaseApproved(), c.approved);
        EXPECT_EQ(tender->IsMeasureReadOnly(), c.readOnly);
        EXPECT_EQ(tender->CanEditDraftPhase(), c.draft);
        EXPECT_EQ(tender->IsTenderUnlocked(), false);
        tender->Unlocked = true;
        EXPECT_TRUE(tender->IsTenderUnlocked());
    }
}

// Period count and status must both agree: 2/1 fits this tender, while 2/0, 1/1 and 3/1 each
// differ in one of them.
TEST_F(Periods, AnExchangeFileContinuesTheTenderOnlyAtItsStatus)
{
    open({ .bills = 10, .periods = 2, .auditRounds = 1 });
    const struct {
        int periods, status;
        bool matches;
    } cases[] = { { 2, 1, true }, { 2, 0, false }, { 1, 1, false }, { 3, 1, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.periods << "/" << c.status);
        EXPECT_EQ(tender->MatchesPhaseStatus(c.periods, c.status), c.matches);
    }
    // Equal numbers are not enough here: the tender says round 2 but its period holds only one, so
    // 2/2 is refused. The approved status -1 is accepted without such a round.
    tender->Properties().SetAuditStatus(2); // a round the period database does not hold
    EXPECT_FALSE(tender->MatchesPhaseStatus(2, 2));
    tender->Properties().SetAuditStatus(-1);
    EXPECT_TRUE(tender->MatchesPhaseStatus(2, -1));
}
