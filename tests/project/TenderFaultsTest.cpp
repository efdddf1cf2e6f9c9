// A tender file and the machine around it going wrong: databases cut to
// nothing, archives that unpack to far more than they hold or carry things
// that are no part of a tender, a full disk and a refused write while opening
// and saving.

#include "platform/FileFault.h"
#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/storage/EmptyDatabase.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

using Kind = IUserInteraction::Kind;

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

// Sorted, so a test does not depend on the order in which the entries were packed. Folders count
// as entries too and end with a slash, as in Attachment/.
QStringList entriesOf(const QString& zipFile)
{
    QStringList names;
    const ZipReader reader(zipFile);
    for (const ZipEntry& entry : reader.entries())
        names << entry.name;
    names.sort();
    return names;
}

// A generated tender folder of one period, changed by a test before it is
// zipped into "我的项目/{T}".
class TenderFolder
{
public:
    explicit TenderFolder(bool stored = true)
    {
        writeTenderFolder(m_folder.path(), { .bills = 200, .periods = 1, .auditRounds = 1, .stored = stored });
    }
    QString path(const QString& name) const { return m_folder.filePath(name); }
    // Packs the folder as it is now, so changes to it must be made, and files closed, before the
    // call. The project path is created first because nothing else may have made it yet.
    QString zip()
    {
        QDir().mkpath(GetProjectsPath());
        const QString file = GetProjectsPath() + QStringLiteral("{T}");
        zipFolder(m_folder.path(), file);
        return file;
    }

private:
    QTemporaryDir m_folder;
};

// Limits the size of every file this process writes (a full disk as the
// program meets it: writes fail part way); the limit goes with the guard.
class FileSizeLimit
{
public:
    // Works only as long as the object lives, so the tests put it in a block of its own around the
    // one call that has to fail.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // By default SIGXFSZ ends the process; ignored, the write that passes the limit fails with
        // EFBIG instead, which the program can handle.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. A process without privileges can't raise its hard limit
        // again, so lowering that one would keep the destructor from restoring it.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes first, then the handler; the other way round a write in between could
        // still end the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

// The message of the failed open; empty when it opened.
QString openFailure(TProjectData& tender)
{
    // Open reports failure by exception. Only EQmError is turned into text; another type escapes
    // and fails the test. A tender that opened stays open in the caller's object.
    try {
        tender.Open(tenderRecord(QStringLiteral("{T}")));
    } catch (const EQmError& error) {
        return error.userMessage();
    }
    return {};
}

} // namespace

// ---- databases without tables ----------------------------------------------------

TEST(TenderFaults, ADatabaseWithoutTablesIsDamagedAndNeverOpenedAsNew)
{
    struct Case {
        const char* name;
        const char* entry;
        std::function<void(const QString& file)> damage;
    };
    // SQLite takes a file of 0 bytes for a valid new database, so the file opens without error and
    // only the lack of tables gives it away.
    const auto cutToNothing = [](const QString& file) { QFile::resize(file, 0); };
    // Writing user_version makes SQLite store its header, so this file has content and is valid,
    // but it holds no table and lacks the program's mark.
    const auto foreignEmpty = [](const QString& file) {
        QFile::remove(file);
        SqlDatabase::open(file).exec(QStringLiteral("PRAGMA user_version = 1"));
    };
    const Case cases[] = {
        { "period database of 0 bytes", "Phase1.dat", cutToNothing },
        { "main database of 0 bytes", "Main.dat", cutToNothing },
        { "period database that is another empty database", "Phase1.dat", foreignEmpty },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInteraction ui;
        TenderFolder folder;
        c.damage(folder.path(QString::fromLatin1(c.entry)));
        const QString file = folder.zip();
        const QByteArray before = fileBytes(file);
        {
            // The block destroys the tender before the file is compared, so anything written while
            // it closes would be noticed as well.
            TProjectData tender;
            const QString message = openFailure(tender);
            EXPECT_TRUE(message.contains(QStringLiteral("已损坏"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.entry))) << message.toStdString();
            EXPECT_TRUE(message.contains(file)) << message.toStdString();
        }
        EXPECT_EQ(fileBytes(file), before) << "nothing was saved over the tender file";
        EXPECT_EQ(filesBelow(GetProjectsPath()), QStringList { QStringLiteral("{T}") });
    }
}

TEST(TenderFaults, AnotherProgramsDatabaseIsNoTenderAndNeverOpened)
{
    // A valid SQLite file with a table, so unlike the databases without tables it is told as not
    // this program's, not as damaged.
    const auto otherProgram = [](const QString& file) {
        QFile::remove(file);
        SqlDatabase db = SqlDatabase::open(file);
        db.execute(QStringLiteral("CREATE TABLE Accounts (Name TEXT, Balance REAL)"));
    };
    for (const char* entry : { "Main.dat", "Phase1.dat" }) {
        SCOPED_TRACE(entry);
        ScriptedInteraction ui;
        TenderFolder folder;
        otherProgram(folder.path(QString::fromLatin1(entry)));
        const QString file = folder.zip();
        const QByteArray before = fileBytes(file);
        {
            TProjectData tender;
            const QString message = openFailure(tender);
            EXPECT_TRUE(message.contains(QStringLiteral("不是本程序的标段数据库"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromLatin1(entry))) << message.toStdString();
        }
        EXPECT_EQ(fileBytes(file), before) << "nothing was saved over the tender file";
    }
}

// A database is a tender's only when it holds the tables of its kind with the
// columns every tender has had; the program's mark alone makes none. An
// older tender without the columns added since opens and gets them.
TEST(TenderFaults, ADatabaseIsATendersOnlyWithTheTablesAndColumnsEveryTenderHad)
{
    // Swaps the entry for a new database built from sql. The lambda keeps only the pointer, so sql
    // has to outlive it, as a string literal does.
    const auto replaced = [](const char* sql, bool marked) {
        return [sql, marked](const QString& file) {
            QFile::remove(file);
            SqlDatabase db = SqlDatabase::open(file);
            db.exec(QString::fromLatin1(sql));
            // The mark is the application_id in the database header; with it set, only the tables
            // and columns can give the wrong file away.
            if (marked)
                db.exec(QStringLiteral("PRAGMA application_id = %1").arg(kEmptyDatabaseMark));
        };
    };
    // The table names are right, but Bills lacks ParentID and NextSiblingID. ProjProperties has
    // the same columns as in mainTables, so the two scripts differ in Bills alone.
    const char* const foreignBills = "CREATE TABLE Bills (ID INTEGER, Name TEXT);"
                                     "CREATE TABLE ProjProperties (ID INTEGER, Name TEXT, PropValue TEXT);"
                                     "INSERT INTO Bills VALUES (1, 'x')";
    // Used as Phase1.dat: the tables of a main database must not pass for a period, so the check
    // has to depend on the entry.
    const char* const mainTables = "CREATE TABLE Bills (ID INTEGER, ParentID INTEGER, NextSiblingID INTEGER);"
                                   "CREATE TABLE ProjProperties (ID INTEGER, Name TEXT, PropValue TEXT)";
    // The statements are copied: a lambda holding the initializer list would
    // point at an array that ends with the case table's construction.
    const auto dropped = [](std::initializer_list<const char*> list) {
        return [statements = std::vector<const char*>(list)](const QString& file) {
            SqlDatabase db = SqlDatabase::open(file);
            for (const char* statement : statements)
                db.exec(QString::fromLatin1(statement));
        };
    };
    struct Case {
        const char* what;
        const char* entry;
        std::function<void(const QString&)> change;
        bool opens;
    };
    const Case cases[] = {
        { "another program's table under the program's mark", "Main.dat",
            replaced("CREATE TABLE Accounts (Name TEXT)", true), false },
        { "Bills and ProjProperties of another program", "Main.dat", replaced(foreignBills, false), false },
        { "the same under the program's mark", "Main.dat", replaced(foreignBills, true), false },
        { "a main database's tables as a period database, marked", "Phase1.dat", replaced(mainTables, true), false },
        { "a period database without PhasePay's key", "Phase1.dat",
            replaced("CREATE TABLE PhaseProperty (ID INTEGER, Name TEXT, PropValue TEXT);"
                     "CREATE TABLE PhasePay (TotalPrice0 REAL)",
                true),
            false },
        { "a tender as written", "Main.dat", [](const QString&) {}, true },
        { "an older tender without the columns added since", "Main.dat",
            dropped({ "ALTER TABLE Bills DROP COLUMN CurHasMeasure", "ALTER TABLE Bills DROP COLUMN ApprovalCode",
                "ALTER TABLE Bills DROP COLUMN Alias" }),
            true },
        { "an older period without the columns added since", "Phase1.dat",
            dropped({ "ALTER TABLE PhasePay DROP COLUMN StopCalc" }), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInteraction ui;
        TenderFolder folder(false);
        c.change(folder.path(QString::fromLatin1(c.entry)));
        const QString file = folder.zip();
        const QByteArray before = fileBytes(file);
        TProjectData tender;
        const QString message = openFailure(tender);
        // All 200 bills are still there and the dropped columns are back. For the period case the
        // same lines show that the main database was left whole.
        if (c.opens) {
            EXPECT_EQ(message, QString());
            SqlDatabase& db = tender.GetConnection();
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Bills"))->toInt(), 200);
            QStringList columns;
            for (const SqlColumnInfo& info : db.columns(QStringLiteral("Bills")))
                columns << info.name;
            for (const char* column : { "CurHasMeasure", "ApprovalCode", "Alias" })
                EXPECT_TRUE(columns.contains(QString::fromLatin1(column))) << column << " was added";
            continue;
        }
        EXPECT_TRUE(message.contains(QStringLiteral("不是本程序的标段数据库"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.entry))) << message.toStdString();
        EXPECT_TRUE(message.contains(file)) << message.toStdString();
        EXPECT_EQ(fileBytes(file), before) << "nothing was saved over the tender file";
    }
}

TEST(TenderFaults, TheProgramsOwnEmptyDatabaseIsNew)
{
    ScriptedInteraction ui;
    {
        // Opened read-only, since the test must not change the file the program ships; the block
        // closes it before the tender is made.
        SqlDatabase shipped = SqlDatabase::open(QStringLiteral(QM_BASE_DAT), SqlDatabase::Mode::ReadOnly);
        EXPECT_TRUE(IsShippedEmptyDatabase(shipped));
    }
    makeEmptyTenderFile(QStringLiteral("{T}"));
    TProjectData tender;
    // An empty tender opens without a message and counts as new, where the databases without
    // tables in the first test are refused as damaged.
    EXPECT_EQ(openFailure(tender), QString());
    EXPECT_TRUE(tender.IsNewFile());
}

// ---- what an archive may unpack to -------------------------------------------------

TEST(TenderFaults, EntriesThatAreNoPartOfATenderStayOutAndAreNotPackedAgain)
{
    ScriptedInteraction ui;
    TenderFolder folder;
    // Main.dat-journal and Phase1.dat.bak start like real entries, so the whole name has to match
    // and not just its beginning.
    for (const char* name : { "junk.bin", "notes/readme.txt", "Main.dat-journal", "Phase1.dat.bak" }) {
        QDir().mkpath(QFileInfo(folder.path(QString::fromLatin1(name))).absolutePath());
        QFile extra(folder.path(QString::fromLatin1(name)));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.write(QByteArray(1000, 'x'));
    }
    QDir().mkpath(folder.path(QStringLiteral("Attachment/1")));
    QFile attachment(folder.path(QStringLiteral("Attachment/1/photo.jpg")));
    ASSERT_TRUE(attachment.open(QIODevice::WriteOnly));
    attachment.write("jpeg");
    // Closed by hand because the object lives on; unflushed bytes would be missing from the zip.
    // The files in the loop close at the end of each round.
    attachment.close();
    const QString file = folder.zip();

    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{T}")));
    EXPECT_EQ(filesBelow(tender.WorkDir()),
        (QStringList {
            QStringLiteral("Attachment/1/photo.jpg"), QStringLiteral("Main.dat"), QStringLiteral("Phase1.dat") }));
    int logged = 0;
    for (const QString& line : logLines())
        logged += line.contains(QStringLiteral("was left out")) ? 1 : 0;
    EXPECT_EQ(logged, 5) << "one line for each entry left out (the folder notes/ too)";

    // Saving packs the working folder, so what was left out on opening is gone from the file as
    // well.
    tender.SaveProject();
    EXPECT_EQ(entriesOf(file),
        (QStringList { QStringLiteral("Attachment/"), QStringLiteral("Attachment/1/"),
            QStringLiteral("Attachment/1/photo.jpg"), QStringLiteral("Main.dat"), QStringLiteral("Phase1.dat") }));
}

TEST(TenderFaults, AnArchiveThatUnpacksFarBeyondItsSizeIsRefusedBeforeItIsWritten)
{
    ScriptedInteraction ui;
    TenderFolder folder;
    // 200 MB of zeros pack into a few hundred KB.
    QFile bomb(folder.path(QStringLiteral("Phase2.dat")));
    ASSERT_TRUE(bomb.open(QIODevice::WriteOnly));
    // Grows the file to 200 times 1,048,576 = 209,715,200 bytes without writing them; it reads as
    // zeros.
    ASSERT_TRUE(bomb.resize(qint64(200) << 20));
    bomb.close();
    const QString file = folder.zip();
    QFile::remove(folder.path(QStringLiteral("Phase2.dat")));
    // Makes sure of the test's premise: below 2 MB the archive unpacks to more than 100 times its
    // size.
    ASSERT_LT(QFileInfo(file).size(), qint64(2) << 20);

    TProjectData tender;
    const QString message = openFailure(tender);
    EXPECT_TRUE(message.contains(QStringLiteral("已损坏"))) << message.toStdString();
    // An empty folder shows that the refusal comes before the first entry, Main.dat included, and
    // not when the large one is reached.
    EXPECT_TRUE(filesBelow(tender.WorkDir()).isEmpty()) << "nothing of the archive was written";
}

// ---- a full disk and a refused write ----------------------------------------------

TEST(TenderFaults, AFullDiskOnOpenIsToldAsSuchWithThePath)
{
    ScriptedInteraction ui;
    TenderFolder folder;
    folder.zip();
    // Main.dat must be larger than the limit of 65,536 bytes used below, or unpacking it would not
    // fail.
    ASSERT_GT(QFileInfo(folder.path(QStringLiteral("Main.dat"))).size(), 64 * 1024);

    TProjectData tender;
    QString message;
    {
        // Set after the zip is made and lifted before the checks, so that neither packing nor the
        // test's own output runs into it.
        const FileSizeLimit full(64 * 1024);
        message = openFailure(tender);
    }
    // The path begins with the temporary folder: unpacking hit the limit there, and the tender
    // file itself is whole, as the message has to say.
    EXPECT_TRUE(message.startsWith(QStringLiteral("磁盘空间不足，无法写入“") + GetAppTempPath()))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("已损坏"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("没有损坏"))) << message.toStdString();
}

TEST(TenderFaults, AFullDiskOnSaveIsToldAsSuchAndKeepsTheTenderFile)
{
    ScriptedInteraction ui;
    TenderFolder folder;
    const QString file = folder.zip();
    const QByteArray before = fileBytes(file);
    TProjectData tender;
    tender.Open(tenderRecord(QStringLiteral("{T}")));
    tender.ExecuteSQL(QStringLiteral("INSERT INTO Bills (ID, ParentID, NextSiblingID, Name) VALUES (?, -1, -1, ?)"),
        { 100000, QStringLiteral("新清单") });
    {
        const FileSizeLimit full(64 * 1024);
        // SaveProject tells the user itself and then throws EAbort, so the text is taken from ui
        // and not from the exception.
        EXPECT_THROW(tender.SaveProject(), EAbort);
    }
    ASSERT_EQ(ui.texts(Kind::Error).size(), 1);
    const QString shown = ui.texts(Kind::Error).first();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("磁盘空间不足，无法写入“"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("标段文件仍是上次保存的内容"))) << shown.toStdString();
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(filesBelow(GetProjectsPath()), QStringList { QStringLiteral("{T}") });

    // With room again the same tender saves.
    ui.clear();
    // The same object is saved again without repeating the insert, so the failed save must have
    // kept the change.
    tender.SaveProject();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    TProjectData reopened;
    reopened.Open(tenderRecord(QStringLiteral("{T}")));
    EXPECT_EQ(reopened.GetConnection().scalar(QStringLiteral("SELECT Name FROM Bills WHERE ID = 100000"))->toString(),
        QStringLiteral("新清单"));
}

TEST(TenderFaults, ATenderFileThatMayNotBeReadIsNoDamagedFile)
{
    // The superuser can read the file whatever its permissions, so the refusal could not be
    // brought about.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    ScriptedInteraction ui;
    TenderFolder folder;
    const QString file = folder.zip();
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    TProjectData tender;
    const QString message = openFailure(tender);
    // Given back before the checks, so the file can be read again whatever they find.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(message.startsWith(QStringLiteral("没有权限访问“%1”").arg(file))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("已损坏"))) << message.toStdString();
}

TEST(TenderFaults, FailuresAreToldByTheirCause)
{
    struct Case {
        int error;
        std::optional<FileFault> fault;
    };
    // EFBIG counts as no space, which is how the size limit in the tests above passes for a full
    // disk. EIO and ENOENT have no such cause and give no fault.
    const Case cases[] = { { ENOSPC, FileFault::NoSpace }, { EDQUOT, FileFault::NoSpace },
        { EFBIG, FileFault::NoSpace }, { EACCES, FileFault::NoPermission }, { EROFS, FileFault::NoPermission },
        { EIO, std::nullopt }, { ENOENT, std::nullopt } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(fileFaultOfErrno(c.error), c.fault);
    }
    // A write to a full device, as the system reports it.
    QFile full(QStringLiteral("/dev/full"));
    // /dev/full is a Linux device and may be missing elsewhere; then this part is skipped.
    // Unbuffered, because a buffered write would be accepted and fail only on flushing.
    if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // Cleared so that a value left by an earlier call can't stand for the result of this
        // write.
        errno = 0;
        EXPECT_EQ(full.write("x", 1), -1);
        EXPECT_EQ(fileFaultOfErrno(errno), FileFault::NoSpace);
    }
    // A database write that found the disk full, wrapped by the layer above.
    try {
        try {
            throw ESqlError(QStringLiteral("数据库操作失败"), QStringLiteral("database or disk is full"), 13, 0,
                QStringLiteral("/tmp/x.db"));
        } catch (const ESqlError&) {
            // Nests the database error in the general one, so findFileFault has to look through
            // the outer error to reach the cause and its path.
            std::throw_with_nested(EQmError(QStringLiteral("保存失败")));
        }
    } catch (const EQmError& error) {
        const std::optional<EFileAccessError> fault = findFileFault(error);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->fault(), FileFault::NoSpace);
        EXPECT_EQ(fault->path(), QStringLiteral("/tmp/x.db"));
    }
    EXPECT_FALSE(findFileFault(EQmError(QStringLiteral("别的错误"))).has_value());
}
