/*
 * Runs TProjectData through complete open and save cycles on tender files, which are zip archives
 * in the projects folder with a Main.dat inside. An open tender works in a folder of its own:
 * edits go to the database there and reach the tender file only through SaveProject. A save passes
 * several stages, and the tender file is replaced only after the packed archive is proved and the
 * list summary is written. Hooks, a recording tender list and recording modules let the tests
 * break or observe single steps. A failed save ends in EAbort with one error shown, the old file
 * intact and the edits still available for another try.
 */
#include "project/tender/TProjectData.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/properties/TProjProperties.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/tender/TPhaseData.h"
#include "project/util/AppPaths.h"
#include "project/util/TLogUtils.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

// COUNT(*) returns a row even for an empty table, so the result is dereferenced without a test.
int billCount(TProjectData& tender)
{
    return tender.GetConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt();
}

// Changes the working database only. The bill is not in the tender file until SaveProject
// succeeds, which the failed save tests rely on.
void addBill(TProjectData& tender, int id, const QString& name)
{
    tender.ExecuteSQL(
        QStringLiteral("INSERT INTO Bills (ID, ParentID, NextSiblingID, Name) VALUES (?, -1, -1, ?)"), { id, name });
}

// A tender list that records what a save hands it.
class RecordingTenderList : public ITenderList
{
public:
    void WriteListSummary(TProjectData& tender) override
    {
        // Throws before recording anything, so summaries lists successful calls only.
        if (failSummary)
            throw EQmError(QStringLiteral("标段列表无法写入"));
        summaries.append(tender.ID());
    }
    void BackupTenderAfterSave(int id) override { backups.append(id); }

    bool failSummary = false;
    QList<int> summaries;
    QList<int> backups;
};

TEST(TProjectData, NewTenderFromTheEmptyTemplateOpensChangesSavesAndReopens)
{
    ScriptedInteraction ui;
    const QString file = makeEmptyTenderFile(QStringLiteral("{NEW}"));
    // Copied out of the inner scope, because the folder is looked up again after the tender is
    // gone.
    QString workDir;
    {
        TProjectData tender;
        workDir = tender.WorkDir();
        tender.Open(tenderRecord(QStringLiteral("{NEW}")));
        EXPECT_TRUE(tender.IsNewFile());
        EXPECT_EQ(tender.Properties().UpdateFlag(), 1) << "a new file never copies its ledger quantities";
        EXPECT_EQ(tender.PhaseIndex(), 0);
        EXPECT_FALSE(tender.PhaseData().IsConnected()) << "a tender without periods opens no period";
        ASSERT_FALSE(ui.progress().isEmpty());
        EXPECT_EQ(ui.progress().last().value, 200);
        EXPECT_EQ(ui.progress().last().text, QStringLiteral("就绪"));

        addBill(tender, 1, QStringLiteral("第100章 总则"));
        tender.Properties().SetContractPrice(1234.5);
        tender.SaveProject();
        // Saving must not remove the folder, since the tender stays open and can be edited and
        // saved again.
        EXPECT_TRUE(QDir(workDir).exists());
    }
    EXPECT_FALSE(QDir(workDir).exists()) << "the working folder goes with the tender";
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());

    // The saved file holds the stored, enciphered database and nothing was
    // left beside it.
    QTemporaryDir unpacked;
    // Unpacks the saved file separately to look at Main.dat as it is stored, before any Open has
    // deciphered it.
    extractZip(file, unpacked.path());
    EXPECT_TRUE(HasTenderFileHeader(unpacked.filePath(QStringLiteral("Main.dat"))));
    EXPECT_EQ(filesBelow(GetProjectsPath()), QStringList { QStringLiteral("{NEW}") });

    TProjectData again;
    again.Open(tenderRecord(QStringLiteral("{NEW}")));
    // The first successful save ends the state of a new file, so a reopened tender must not be
    // treated as one.
    EXPECT_FALSE(again.IsNewFile());
    EXPECT_EQ(billCount(again), 1);
    EXPECT_DOUBLE_EQ(again.Properties().ContractPrice(), 1234.5);
}

TEST(TProjectData, OpenTakesTheRecordAndViewsTheLastPeriodAtItsLatestStage)
{
    ScriptedInteraction ui;
    makeGeneratedTenderFile(QStringLiteral("{GEN}"), { .bills = 300, .periods = 2, .auditRounds = 1, .stored = true });
    TTenderListRecord record = tenderRecord(QStringLiteral("{GEN}"), 17, QStringLiteral("二标段"));
    record.WebID = 5;
    record.WebOwnerID = 6;
    record.WebAuthorID = 7;

    TProjectData tender;
    tender.Open(record);
    EXPECT_EQ(tender.ID(), 17);
    EXPECT_EQ(tender.Name(), QStringLiteral("二标段"));
    EXPECT_EQ(tender.FileName(), GetProjectsPath() + QStringLiteral("{GEN}"));
    EXPECT_EQ(tender.WebID(), 5);
    EXPECT_EQ(tender.WebOwnerID(), 6);
    EXPECT_EQ(tender.WebAuthorID(), 7);
    EXPECT_FALSE(tender.IsNewFile());
    EXPECT_EQ(billCount(tender), 300);
    // The file has two periods, and Open picks the last without being told.
    EXPECT_EQ(tender.PhaseIndex(), 2);
    // The chosen period is also available as a property under its name, and must agree with the
    // tender's own index.
    EXPECT_EQ(tender.Properties().ReadInteger(QStringLiteral("PhaseIndex"), 0), 2);
    ASSERT_TRUE(tender.PhaseData().IsConnected());
    // One audit round was generated, so stage 1 is the latest of period 2.
    EXPECT_EQ(tender.PhaseData().StageIndex(), 1);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST(TProjectData, LedgerQuantitiesAreCopiedOnceForAnOlderFile)
{
    ScriptedInteraction ui;
    QTemporaryDir folder;
    // Written without the stored option, so the test can open Main.dat directly as a database and
    // alter it before it is packed.
    writeTenderFolder(folder.path(), { .bills = 50 });
    {
        // The inner scope closes this connection before the folder is zipped, so that the archive
        // gets the finished file.
        SqlDatabase db = SqlDatabase::open(folder.filePath(QStringLiteral("Main.dat")));
        db.execute(QStringLiteral("UPDATE ProjProperties SET PropValue = '0' WHERE Name = 'UPDATEFLAG'"));
        // Emptying both columns makes sure that matching values found later were copied by Open
        // and did not come from the fixture.
        db.execute(QStringLiteral("UPDATE Bills SET OrgQuantity = NULL, OrgTotalPrice = NULL"));
    }
    QDir().mkpath(GetProjectsPath());
    zipFolder(folder.path(), GetProjectsPath() + QStringLiteral("{OLD}"));

    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{OLD}")));
    EXPECT_EQ(tender.Properties().UpdateFlag(), 1);
    SqlDatabase& db = tender.GetConnection();
    // IS NOT treats NULL as a comparable value. With <> a row whose OrgQuantity is still NULL
    // would compare as unknown and not be counted, so a copy that never ran would pass as 0
    // differences.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE OrgTotalPrice IS NOT TotalPrice "
                                       "OR OrgQuantity IS NOT Quantity"))
                  ->toInt(),
        0);
    // Reads the flag by its key in addition to the getter. It is the flag at 1 that keeps a later
    // Open from copying over the ledger quantities again.
    EXPECT_EQ(tender.Properties().ReadInteger(QStringLiteral("UpdateFlag"), 0), 1);
}

TEST(TProjectData, OpenFailsClearlyWithoutItsMainDatabaseOrFile)
{
    ScriptedInteraction ui;
    QTemporaryDir folder;
    // Gives the archive one valid entry that is not Main.dat, so that unpacking works and the
    // failure comes from the missing main database.
    QFile other(folder.filePath(QStringLiteral("Phase1.dat")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("x");
    other.close();
    QDir().mkpath(GetProjectsPath());
    zipFolder(folder.path(), GetProjectsPath() + QStringLiteral("{NOMAIN}"));

    struct Case {
        const char* file;
        const char* message;
    };
    // The first file exists without a main database, the second does not exist at all. The message
    // names the missing item in each case, so only its end differs.
    const Case cases[] = { { "{NOMAIN}", "Main.dat]不存在!" }, { "{MISSING}", "{MISSING}]不存在!" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TProjectData tender;
        try {
            tender.Open(tenderRecord(QString::fromUtf8(c.file)));
            // Reached only if Open returns normally. It records a failure without throwing, so the
            // remaining case still runs.
            ADD_FAILURE() << "opened";
        } catch (const EQmError& error) {
            EXPECT_TRUE(error.userMessage().startsWith(QStringLiteral("文件[")));
            // Only the start and the end of the message are compared, because the path between
            // them depends on where the test runs.
            EXPECT_TRUE(error.userMessage().endsWith(QString::fromUtf8(c.message)))
                << error.userMessage().toStdString();
        }
    }
}

TEST(TProjectData, NewerFormatWarnsAndOpensWithoutSchemaChange)
{
    ScriptedInteraction ui;
    QTemporaryDir folder;
    writeTenderFolder(folder.path(), { .bills = 20, .stored = true });
    // Raise the stored format version in the header, as a newer program would.
    const QString mainDat = folder.filePath(QStringLiteral("Main.dat"));
    QFile file(mainDat);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Just the header is read and patched; the content after it stays as it was, which is why the
    // bills can still be read at the end.
    QByteArray header = file.read(TenderFileHeader::Size);
    TenderFileHeader stored = TenderFileHeader::fromBytes(header);
    stored.setText(TenderFileHeader::FormatVersionOffset, QStringLiteral("1.0.2.0"));
    // Reading the header moved the file position past it. Without this seek the patched header
    // would overwrite the data that follows.
    file.seek(0);
    file.write(stored.bytes());
    file.close();
    QDir().mkpath(GetProjectsPath());
    zipFolder(folder.path(), GetProjectsPath() + QStringLiteral("{NEWER}"));

    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{NEWER}")));
    ASSERT_EQ(ui.texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Warning).first().startsWith(QStringLiteral("标段文件(1.0.2.0)高于当前软件支持：")));
    // Opening must not set the version back to the one this program supports.
    EXPECT_EQ(tender.Connection().GetFormatVersion(), QStringLiteral("1.0.2.0"));
    EXPECT_EQ(billCount(tender), 20);
}

// ---- failed saves ------------------------------------------------------------

class FailedSave : public testing::Test
{
protected:
    void SetUp() override
    {
        m_file = makeGeneratedTenderFile(QStringLiteral("{T}"), { .bills = 200, .periods = 1, .stored = true });
        m_tender = std::make_unique<TProjectData>();
        m_tender->SetTenderList(&m_list);
        m_tender->Open(tenderRecord(QStringLiteral("{T}"), 3));
        // Taken before the bill is added and before any save, as the reference for the byte
        // comparison.
        m_before = fileBytes(m_file);
        addBill(*m_tender, 100000, QStringLiteral("未保存的清单"));
        // Drops whatever opening reported, so the tests count only messages of the save.
        m_ui.clear();
    }

    // The tender file is byte for byte as before, still opens and holds the
    // previous content; nothing was left beside it.
    void expectTenderFileUnchanged()
    {
        EXPECT_EQ(fileBytes(m_file), m_before);
        EXPECT_EQ(filesBelow(GetProjectsPath()), QStringList { QStringLiteral("{T}") });
        TProjectData reopened;
        reopened.Open(tenderRecord(QStringLiteral("{T}")));
        // 201 here would mean that the unsaved bill had slipped into the tender file.
        EXPECT_EQ(billCount(reopened), 200);
    }

    ScriptedInteraction m_ui;
    RecordingTenderList m_list;
    QString m_file;
    QByteArray m_before;
    // Declared last and therefore destroyed first, while the list it points to and the interaction
    // still exist.
    std::unique_ptr<TProjectData> m_tender;
};

TEST_F(FailedSave, AnyFailingStageKeepsTheTenderFileAndShowsOneError)
{
    using Stage = TProjectData::SaveStage;
    // A fault is called from the stage hook with the file that the stage is working on; it either
    // throws or damages that file.
    struct Case {
        const char* name;
        Stage stage;
        std::function<void(const QString& file)> fault;
    };
    const auto raise = [](const QString&) { throw EQmError(QStringLiteral("注入的故障")); };
    // Cuts the archive to half its size without throwing, so the proof has to notice the damage by
    // itself. As the hook strikes at each proof, a retry meets the same damage and the save fails
    // in the end.
    const auto damage = [](const QString& file) {
        QFile packed(file);
        ASSERT_TRUE(packed.open(QIODevice::ReadWrite));
        packed.resize(packed.size() / 2);
    };
    const Case cases[] = {
        { "module save", Stage::Modules, raise },
        { "encipher", Stage::Encipher, raise },
        { "pack", Stage::Pack, raise },
        { "proof", Stage::Proof, damage },
        { "proof raises", Stage::Proof, raise },
        { "summary", Stage::Summary, raise },
    };
    // All cases use the same tender, so each also shows that the failure before it left the tender
    // able to start another save.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui.clear();
        m_list.summaries.clear();
        m_list.backups.clear();
        m_tender->SaveStageHook = [&c](Stage stage, const QString& file) {
            if (stage == c.stage)
                c.fault(file);
        };
        // EAbort tells the caller to stop without a further message, because the error has already
        // been shown; the next line checks that it was shown exactly once.
        EXPECT_THROW(m_tender->SaveProject(), EAbort);
        EXPECT_EQ(m_ui.texts(Kind::Error), QStringList { SaveErrorText() });
        EXPECT_TRUE(m_list.backups.isEmpty()) << "the backup ring does not turn";
        // For a fault in the summary stage the test leaves open whether the list had already been
        // written.
        if (c.stage != Stage::Summary) {
            EXPECT_TRUE(m_list.summaries.isEmpty()) << "no summary before a proved archive";
        }
        expectTenderFileUnchanged();
    }
}

TEST_F(FailedSave, SummaryFailureOfTheTenderListKeepsTheTenderFile)
{
    // Here the list itself throws and not the stage hook, so the error comes from outside the
    // tender. The archive is already proved at this point, yet the tender file must not have been
    // replaced.
    m_list.failSummary = true;
    EXPECT_THROW(m_tender->SaveProject(), EAbort);
    EXPECT_EQ(m_ui.texts(Kind::Error), QStringList { SaveErrorText() });
    EXPECT_TRUE(m_list.backups.isEmpty());
    expectTenderFileUnchanged();
}

TEST_F(FailedSave, EncipheredResultThatFailsItsProofIsReportedOnce)
{
    // The connection proves its own result and aborts silently; the tender
    // reports the failed save once.
    m_tender->Connection().setAfterEncipherHook([](const QString& enciphered) {
        QFile file(enciphered);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The ten characters written below replace the last ten bytes exactly. The file keeps its
        // size, so a check of the length alone would not find the damage.
        file.seek(file.size() - 10);
        file.write("garbage!!!");
    });
    EXPECT_THROW(m_tender->SaveProject(), EAbort);
    EXPECT_EQ(m_ui.texts(Kind::Error), QStringList { SaveErrorText() });
    expectTenderFileUnchanged();
}

TEST_F(FailedSave, ProofFailingOnceIsRetriedAndTheSaveCounts)
{
    int proofs = 0;
    m_tender->SaveStageHook = [&](TProjectData::SaveStage stage, const QString& file) {
        // The counter rises only at the proof stage, and the comparison uses its value before the
        // increment. The first proof therefore meets a file cut to 100 bytes and the second an
        // intact one, which leaves proofs at 2.
        if (stage == TProjectData::SaveStage::Proof && proofs++ == 0)
            QFile::resize(file, 100);
    };
    m_tender->SaveProject();
    EXPECT_EQ(proofs, 2);
    EXPECT_TRUE(m_ui.texts(Kind::Error).isEmpty());
    // A retried proof is still one save: tender 3 is summarised and backed up once, not once per
    // attempt.
    EXPECT_EQ(m_list.summaries, QList<int> { 3 });
    EXPECT_EQ(m_list.backups, QList<int> { 3 });
    EXPECT_EQ(filesBelow(GetProjectsPath()), QStringList { QStringLiteral("{T}") });
    TProjectData reopened;
    reopened.Open(tenderRecord(QStringLiteral("{T}")));
    EXPECT_EQ(billCount(reopened), 201);
}

TEST_F(FailedSave, TheWorkingFolderKeepsTheChangesForTheNextTry)
{
    m_tender->SaveStageHook = [](TProjectData::SaveStage stage, const QString&) {
        if (stage == TProjectData::SaveStage::Pack)
            throw EQmError(QStringLiteral("磁盘已满"));
    };
    EXPECT_THROW(m_tender->SaveProject(), EAbort);
    m_tender->SaveStageHook = nullptr;
    // The bill is not added again. It must still be in the working folder after the failed save
    // for the count to reach 201.
    m_tender->SaveProject();
    TProjectData reopened;
    reopened.Open(tenderRecord(QStringLiteral("{T}")));
    EXPECT_EQ(billCount(reopened), 201);
}

// ---- the log -----------------------------------------------------------------

QStringList logLines()
{
    QStringList lines;
    for (const QString& name : QDir(GetLogPath()).entryList(QDir::Files)) {
        QFile file(GetLogPath() + name);
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return lines;
}

class TenderLog : public testing::Test
{
protected:
    // The switch is not tied to a tender and would stay off for the tests that follow.
    void TearDown() override { SetLogEnabled(true); }
    ScriptedInteraction m_ui;
};

TEST_F(TenderLog, SaveStepsAreLoggedWithTheTenderNameInTodaysFile)
{
    makeEmptyTenderFile(QStringLiteral("{L}"));
    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{L}"), 1, QStringLiteral("三标段")));
    tender.SaveProject();

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Both opening and saving must have written to this one file, named after the current date.
    EXPECT_EQ(QDir(GetLogPath()).entryList(QDir::Files), QStringList { today + QStringLiteral(".log") });
    const QStringList lines = logLines();
    const QRegularExpression format(
        QStringLiteral("^\\[Version: 1\\.0\\.1\\.23\\] \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$"));
    QStringList tenderLines;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = format.match(line);
        // The format applies to every line in the log, while only lines that begin with the tender
        // name are compared below. The capture holds the text after the time stamp.
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        if (match.captured(1).startsWith(QStringLiteral("三标段: ")))
            tenderLines.append(match.captured(1));
    }
    // The order shows the nesting: the main data step starts and ends inside the save of the
    // project.
    EXPECT_EQ(tenderLines,
        QStringList({ QStringLiteral("三标段: Save Project"), QStringLiteral("三标段: Save Main Data"),
            QStringLiteral("三标段: Save Main Data --> End"), QStringLiteral("三标段: Save Project --> End") }));
}

TEST_F(TenderLog, LoggingOffWritesNothing)
{
    // Must come before Open, which could otherwise already write to the log.
    SetLogEnabled(false);
    makeEmptyTenderFile(QStringLiteral("{L}"));
    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{L}")));
    tender.SaveProject();
    EXPECT_TRUE(filesBelow(GetLogPath()).isEmpty());
}

TEST_F(TenderLog, AnUnwritableLogFolderChangesNothingElse)
{
    // A file where the log folder should be: no log can be written.
    QDir().mkpath(GetExePath());
    // The plain file takes the name that the log folder needs, so the folder cannot be created.
    QFile blocker(GetExePath() + QStringLiteral("log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    makeEmptyTenderFile(QStringLiteral("{L}"));
    {
        TProjectData tender;
        tender.Open(tenderRecord(QStringLiteral("{L}")));
        addBill(tender, 1, QStringLiteral("清单"));
        tender.SaveProject();
    }
    // A log that cannot be written is ignored without a message; the save itself has to succeed,
    // as the reopened tender shows.
    EXPECT_TRUE(m_ui.messages().isEmpty());
    TProjectData reopened;
    reopened.Open(tenderRecord(QStringLiteral("{L}")));
    EXPECT_EQ(billCount(reopened), 1);
}

} // namespace

namespace
{

// A module of a higher layer that records when it is opened, saved and freed,
// with the progress the status bar showed at that moment.
class RecordingModule : public ITenderModule
{
public:
    RecordingModule(QString name, TProjectData& tender, QStringList& log, ScriptedInteraction& ui)
        : m_name(std::move(name))
        , m_tender(tender)
        , m_log(log)
        , m_ui(ui)
    {
    }
    ~RecordingModule() override
    {
        // The tender's own parts are still there when its modules go.
        m_log << m_name + QStringLiteral(" freed, connection ")
                + (m_tender.GetConnection().isOpen() ? QStringLiteral("open") : QStringLiteral("closed"));
    }
    void openModule() override { m_log << m_name + QStringLiteral(" open at ") + progress(); }
    void saveModule() override { m_log << m_name + QStringLiteral(" save at ") + progress(); }

private:
    // Takes the last reported value, so at least one progress step must have been reported before
    // a module is opened or saved.
    QString progress() const { return QString::number(m_ui.progress().last().value); }

    QString m_name;
    TProjectData& m_tender;
    // The log and the interaction are held by reference and used up to the destructor, so both
    // must outlive the tender that owns the module.
    QStringList& m_log;
    ScriptedInteraction& m_ui;
};

} // namespace

TEST(TProjectData, ModulesOfHigherLayersJoinTheOpenAndSaveSequences)
{
    ScriptedInteraction ui;
    makeEmptyTenderFile(QStringLiteral("{MODULES}"));
    // Declared outside the tender's scope, since the modules still write to it while the tender is
    // being destroyed.
    QStringList log;
    // The two numbers are the progress positions for opening and saving, and they also decide the
    // order. Equal positions keep the order of adding, so ledger opens before views at 25. On
    // saving, payment at 40 precedes ledger at 110, although it was added later. A save position
    // of -1 leaves the module out of the save.
    TProjectData::SetModuleInstaller([&](TProjectData& tender) {
        tender.AddModule(std::make_unique<RecordingModule>(QStringLiteral("ledger"), tender, log, ui), 25, 110);
        tender.AddModule(std::make_unique<RecordingModule>(QStringLiteral("views"), tender, log, ui), 25, -1);
        tender.AddModule(std::make_unique<RecordingModule>(QStringLiteral("payment"), tender, log, ui), 80, 40);
    });
    {
        TProjectData tender;
        // The installer has already run in the constructor, so this tender keeps its modules.
        // Clearing it at once matters because it is shared by all tenders and captures local
        // variables of this test.
        TProjectData::SetModuleInstaller(nullptr);
        EXPECT_NE(tender.FindModule<RecordingModule>(), nullptr);
        tender.Open(tenderRecord(QStringLiteral("{MODULES}")));
        tender.SaveProject();
        log << QStringLiteral("closing");
    }
    // Views has no save entry because of its -1. After closing, the modules are freed in reverse
    // order of adding, each while the connection is still open.
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("ledger open at 25"), QStringLiteral("views open at 25"),
            QStringLiteral("payment open at 80"), QStringLiteral("payment save at 40"),
            QStringLiteral("ledger save at 110"), QStringLiteral("closing"),
            QStringLiteral("payment freed, connection open"), QStringLiteral("views freed, connection open"),
            QStringLiteral("ledger freed, connection open") }));
    // Constructed after the installer was cleared, so it has no modules and the search returns
    // null.
    TProjectData plain;
    EXPECT_EQ(plain.FindModule<RecordingModule>(), nullptr);
}
