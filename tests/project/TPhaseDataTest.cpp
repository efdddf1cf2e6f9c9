/*
 * Checks the database file of one period: opening it at a stage, adding audit rounds, saving,
 * copying, and taking over data from the period before. Stage 0 precedes the audit rounds and
 * stage n is audit round n with its table, so 2 rounds make 3 stages and the highest is the
 * latest. Tests make a file, sometimes alter it through a direct SqlDatabase connection, and then
 * open it with TPhaseData. The number of rounds lives both in the object and in the PhaseProperty
 * table, and the two must agree.
 */
#include "project/tender/TPhaseData.h"
#include "platform/SqlDatabase.h"
#include "project/properties/TPhaseProperties.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/tender/TProjectData.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class PhaseDataTest : public testing::Test
{
protected:
    // A period file with the given audit rounds, made by the generator.
    QString makePeriod(int auditRounds)
    {
        const TenderSpec spec {
            .bills = 300, .seed = 11, .periods = 1, .auditRounds = auditRounds, .measuredShare = 0.5
        };
        // Repeated calls in one test write to the same folder and return the same path, so the
        // earlier period must be closed by then.
        m_tender = writeTenderFolder(m_folder.path(), spec);
        return m_folder.filePath(QStringLiteral("Phase1.dat"));
    }

    static int rows(SqlDatabase& db, const QString& table)
    {
        // A table name cannot be bound as an SQL parameter, so it is quoted and put into the text.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqlDatabase::quoteIdentifier(table)))->toInt();
    }

    // The stored AuditCount row, apart from the cached value.
    static int storedAuditCount(SqlDatabase& db)
    {
        return db.scalar(QStringLiteral("SELECT PropValue FROM PhaseProperty WHERE Name = 'AUDITCOUNT'"))->toInt();
    }

    ScriptedInteraction m_ui;
    // Removed with the fixture, after the TPhaseData objects local to a test body have let go of
    // their files.
    QTemporaryDir m_folder;
    GeneratedTender m_tender;
    // Passed to each TPhaseData of the fixture's tests as its tender; it is not opened itself.
    TProjectData m_owner;
};

TEST_F(PhaseDataTest, OpenViewsTheLatestStageWithProgress)
{
    const QString file = makePeriod(2);
    TPhaseData phase(m_owner);
    phase.Open(file);
    EXPECT_TRUE(phase.IsConnected());
    EXPECT_EQ(phase.GetAuditCount(), 2);
    EXPECT_EQ(phase.GetStageCount(), 3);
    EXPECT_EQ(phase.StageIndex(), 2);
    EXPECT_TRUE(phase.IsLatestStage());
    // Stops the test here if nothing was reported, since first() and last() need a list that is
    // not empty.
    ASSERT_FALSE(m_ui.progress().isEmpty());
    EXPECT_EQ(m_ui.progress().first().value, 35);
    EXPECT_EQ(m_ui.progress().first().text, QStringLiteral("正在打开文件"));
    EXPECT_EQ(m_ui.progress().last().value, 200);
}

TEST_F(PhaseDataTest, AMissingAuditTableEndsTheCountOfRoundsAndCorrectsIt)
{
    const QString file = makePeriod(3);
    {
        SqlDatabase db = SqlDatabase::open(file);
        // The file now claims 3 rounds but has a gap at round 2. Counting stops at the gap, so
        // Audit1 counts, Audit3 behind it does not, and the result is 1. The block closes this
        // connection before the period is opened.
        db.exec(QStringLiteral("DROP TABLE Audit2"));
    }
    TPhaseData phase(m_owner);
    phase.Open(file);
    EXPECT_EQ(phase.GetAuditCount(), 1);
    EXPECT_EQ(phase.StageIndex(), 1);
    EXPECT_EQ(storedAuditCount(phase.GetConnection()), 1) << "the corrected count is written at once";
}

TEST_F(PhaseDataTest, OpenStageChoosesTheStage)
{
    const QString file = makePeriod(2);
    struct Case {
        int stage;
        int viewed; // -100: refused
    };
    // With 2 rounds the stages are 0 to 2. -1 asks for the latest one, and 3 is the first that
    // does not exist.
    const Case cases[] = { { -1, 2 }, { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, -100 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        TPhaseData phase(m_owner);
        if (c.viewed == -100) {
            // Caught by hand because the text meant for the user is checked as well as the type.
            try {
                phase.OpenStage(file, c.stage);
                ADD_FAILURE() << "opened";
            } catch (const EPhaseData& error) {
                EXPECT_EQ(error.userMessage(), QStringLiteral("输入的角色不存在"));
            }
            continue;
        }
        phase.OpenStage(file, c.stage);
        EXPECT_EQ(phase.StageIndex(), c.viewed);
        EXPECT_EQ(phase.IsLatestStage(), c.viewed == 2);
    }
    EXPECT_TRUE(m_ui.progress().isEmpty()) << "OpenStage shows no progress";
}

TEST_F(PhaseDataTest, AddAuditCopiesEveryRowOfTheLatestStage)
{
    // With 0 rounds the copy starts from the table of stage 0, with 2 rounds from that of an audit
    // round.
    for (int rounds : { 0, 2 }) {
        SCOPED_TRACE(rounds);
        const QString file = makePeriod(rounds);
        TPhaseData phase(m_owner);
        phase.Open(file);
        SqlDatabase& db = phase.GetConnection();
        const QString previous = TPhaseData::GetStageTableName(rounds);
        const QString added = TPhaseData::GetStageTableName(rounds + 1);
        ASSERT_GT(rows(db, previous), 0);

        phase.AddAudit();
        EXPECT_EQ(phase.GetAuditCount(), rounds + 1);
        EXPECT_EQ(storedAuditCount(db), rounds + 1);
        EXPECT_EQ(phase.StageIndex(), rounds + 1);
        EXPECT_EQ(rows(db, added), rows(db, previous));
        // EXCEPT finds rows of the first table that the second lacks, so it is run in both
        // directions. It also ignores repeated rows, which is why the row counts are compared too.
        const QString differ = QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM %1 EXCEPT SELECT * FROM %2)");
        EXPECT_EQ(db.scalar(differ.arg(previous, added))->toInt(), 0);
        EXPECT_EQ(db.scalar(differ.arg(added, previous))->toInt(), 0);
    }
}

TEST_F(PhaseDataTest, AddAuditReplacesAStaleTableOfTheNewRound)
{
    const QString file = makePeriod(3);
    {
        SqlDatabase db = SqlDatabase::open(file);
        db.exec(QStringLiteral("DROP TABLE Audit2"));
        // Makes Audit1 smaller than the Audit3 left in the file, so the row counts can tell copied
        // rows from old ones.
        db.execute(QStringLiteral("DELETE FROM Audit1 WHERE BillsID % 2 = 0"));
    }
    TPhaseData phase(m_owner);
    phase.Open(file);
    ASSERT_EQ(phase.GetAuditCount(), 1);
    phase.AddAudit();
    // The first call makes Audit2 again; this one meets the old Audit3 and has to replace its
    // rows, not add to them.
    phase.AddAudit();
    SqlDatabase& db = phase.GetConnection();
    EXPECT_EQ(phase.GetAuditCount(), 3);
    EXPECT_EQ(rows(db, QStringLiteral("Audit3")), rows(db, QStringLiteral("Audit1")))
        << "the old rows of Audit3 are gone";
}

TEST_F(PhaseDataTest, FailedAddAuditLeavesThePeriodAsItWasAndTellsTheCaller)
{
    const QString file = makePeriod(1);
    {
        // A column the new audit table does not have makes the copy fail.
        SqlDatabase db = SqlDatabase::open(file);
        db.exec(QStringLiteral("ALTER TABLE Audit1 ADD COLUMN Extra INT"));
    }
    TPhaseData phase(m_owner);
    phase.Open(file);
    // Views a stage that is not the latest, so the last check can tell whether the failed round
    // moved the view.
    phase.SetStage(0);
    EXPECT_THROW(phase.AddAudit(), EQmError);
    SqlDatabase& db = phase.GetConnection();
    // The failure must undo the whole step: no half-made table, no open transaction, and the old
    // count in both the object and the file.
    EXPECT_FALSE(db.hasTable(QStringLiteral("Audit2")));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(phase.GetAuditCount(), 1);
    EXPECT_EQ(storedAuditCount(db), 1);
    EXPECT_EQ(phase.StageIndex(), 0);
}

TEST_F(PhaseDataTest, AFifteenthAuditRoundIsRefused)
{
    // The file starts with the full 14 rounds, so the next one would need the table Audit15, which
    // must not appear.
    const QString file = makePeriod(TPhaseData::kMaxAuditCount);
    TPhaseData phase(m_owner);
    phase.Open(file);
    try {
        phase.AddAudit();
        ADD_FAILURE() << "added";
    } catch (const EPhaseData& error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("每期最多进行14轮审核，不能再新增审核。"));
    }
    EXPECT_EQ(phase.GetAuditCount(), 14);
    EXPECT_FALSE(phase.GetConnection().hasTable(QStringLiteral("Audit15")));
}

TEST_F(PhaseDataTest, ReadOnlyForEveryStageButTheLatestAndForAFinalPeriod)
{
    const QString file = makePeriod(2);
    TPhaseData phase(m_owner);
    phase.Open(file);
    struct Case {
        bool finalAudit;
        int stage;
        bool readOnly;
    };
    // Writing needs the latest stage, here 2, and a period that is not final; one condition
    // missing makes it read-only. IsAuditOpen follows the final flag alone, whatever stage is
    // viewed.
    const Case cases[]
        = { { false, 2, false }, { false, 1, true }, { false, 0, true }, { true, 2, true }, { true, 0, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finalAudit << " " << c.stage);
        phase.Properties().SetFinalAudit(c.finalAudit);
        phase.SetStage(c.stage);
        EXPECT_EQ(phase.IsReadOnly(), c.readOnly);
        EXPECT_EQ(phase.IsAuditOpen(), !c.finalAudit);
    }
}

TEST_F(PhaseDataTest, SaveEnciphersThePeriodFileAndKeepsTheNewRound)
{
    const QString file = makePeriod(1);
    {
        // The block destroys this object before the file is examined and opened again, so what is
        // read there comes from the disk.
        TPhaseData phase(m_owner);
        phase.Open(file);
        phase.AddAudit();
        phase.Save();
    }
    EXPECT_TRUE(HasTenderFileHeader(file));
    TPhaseData again(m_owner);
    again.OpenBasic(file);
    EXPECT_EQ(again.GetAuditCount(), 2);
    EXPECT_EQ(again.StageIndex(), 0) << "a basic open leaves the viewed stage alone";
}

TEST_F(PhaseDataTest, SaveCopyToWritesAPlainCopyAndLeavesThePeriodFile)
{
    const QString file = makePeriod(1);
    // Taken before the new round is added. The file must still match after AddAudit and
    // SaveCopyTo, so without Save the round reaches the copy and not the period file.
    const QByteArray before = fileBytes(file);
    TPhaseData phase(m_owner);
    phase.Open(file);
    phase.AddAudit();
    const QString copy = m_folder.filePath(QStringLiteral("copy.dat"));
    phase.SaveCopyTo(copy);
    EXPECT_EQ(fileBytes(file), before);
    // Opening the copy directly as a database shows that it is not enciphered, and Audit2 shows
    // that the unsaved round is in it.
    SqlDatabase plain = SqlDatabase::open(copy, SqlDatabase::Mode::ReadOnly);
    EXPECT_TRUE(plain.hasTable(QStringLiteral("Audit2")));
}

TEST(PhaseDataInit, InitFromPreviousPhaseNeedsAnEarlierPeriod)
{
    ScriptedInteraction ui;
    // Two periods are needed: the tender opens at period 2, which leaves period 1 as the previous
    // one.
    makeGeneratedTenderFile(QStringLiteral("{P}"), { .bills = 100, .periods = 2, .auditRounds = 1 });
    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{P}")));
    ASSERT_EQ(tender.PhaseIndex(), 2);
    // Listed before the call, so a temporary file left behind shows up as a difference.
    const QStringList privateBefore = filesBelow(privateTempPath());
    tender.PhaseData().InitFromPreviousPhase();
    EXPECT_EQ(filesBelow(privateTempPath()), privateBefore) << "the plain copy of the previous period is gone";
    // The name prevphase must not stay among the databases attached to the connection, as SQLite
    // refuses to attach another under a name in use.
    EXPECT_FALSE(tender.PhaseData()
                     .GetConnection()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_database_list WHERE name = 'prevphase'"))
                     ->toBool());

    // Without the previous period's file the error reaches the caller.
    QFile::remove(tender.GetPhaseFilePath(1));
    EXPECT_THROW(tender.PhaseData().InitFromPreviousPhase(), EQmError);
    // The failed call must leave no temporary file behind either.
    EXPECT_EQ(filesBelow(privateTempPath()), privateBefore);

    // The first period has nothing before it.
    TProjectData first;
    TPhaseData phase(first);
    // Neither the tender nor the period has been opened here, and the call must still return
    // without an error.
    EXPECT_NO_THROW(phase.InitFromPreviousPhase());
}

} // namespace
