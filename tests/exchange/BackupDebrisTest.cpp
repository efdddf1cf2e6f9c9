// A run killed while it exports a safety copy of a tender (before a receipt
// replaces it, or a backup) leaves the backup's reserved name, empty, the
// zip library's hidden temporary archive, the export's working folder and
// its owner lock. The next start removes them, and only what dead runs left:
// a finished backup and the files of a run still working stay.

#include "dataset/TndIDTree.h"
#include "exchange/ExchangeArchive.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TTenderListRow.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "project/util/FileUtils.h"
#include "project/util/TTempOwner.h"
#include "project/util/UtilityLib.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The working folders of the temporary folder (the owners' folder and the
// private folder of plain copies are no export's).
QStringList workingFolders()
{
    QStringList folders = QDir(GetAppTempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    folders.removeAll(QStringLiteral("owners"));
    folders.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("private-")); });
    return folders;
}

// The state a kill in the middle of packing leaves: the export's working
// folder with the tender's copy, the side archive claimed as the packing
// claims it, and the zip library's temporary archive beside it.
void packUntilKilled(const TTenderListRow& row, const QString& target)
{
    const QString folder = CreateUniqueSubDir(GetAppTempPath());
    QFile::copy(GetProjectsPath() + row.FileName, folder + QStringLiteral("/K1"));
    const QString side = SideFileName(target);
    TTempOwner::Claim(side);
    writeFile(side + QStringLiteral(".a1B2c3"), QByteArray(1 << 20, 'z'));
    ::raise(SIGKILL);
}

// Writes a line to fd and waits for one byte on another; the run keeps
// everything it made meanwhile.
void packUntilReleased(const TTenderListRow&, const QString& target, int ready, int release)
{
    const QString folder = CreateUniqueSubDir(GetAppTempPath());
    const QString side = SideFileName(target);
    TTempOwner::Claim(side);
    writeFile(side + QStringLiteral(".x9Y8z7"), "zip");
    const QByteArray line = (folder + QLatin1Char('\n')).toUtf8();
    [[maybe_unused]] const ssize_t sent = ::write(ready, line.constData(), size_t(line.size()));
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(release, &byte, 1);
    ::raise(SIGKILL);
}

// The child's next line of output; empty when it ends first.
QByteArray nextLine(QProcess& child)
{
    while (!child.canReadLine())
        if (!child.waitForReadyRead(300000))
            return {};
    return child.readLine().trimmed();
}

} // namespace

TEST(BackupDebris, TheNextStartRemovesWhatAKilledBackupExportLeftAndOnlyThat)
{
    PrepareTenderFolders();
    int id = 0;
    {
        TProgramContext context;
        TProjectManagerData& list = GetProjectManagerData();
        id = list.AddTender(QStringLiteral("K1"), list.AddFolder(QStringLiteral("施工单位"), nullptr))->ID();
        list.Save();
    }
    const QString backups = GetTenderBackupPath();
    QDir().mkpath(backups);
    // A finished backup a dead run made but had not yet taken off its list.
    const QString finished = backups + QStringLiteral("K1[2026-01-01 08,00,00].mtf");
    writeFile(finished, "PK finished backup");

    // Another run, still packing its own copy.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t running = inChild([&] {
        ::close(ready[0]);
        ::close(release[1]);
        TProgramContext context;
        TProjectManagerData::SetTenderExporter([&](const TTenderListRow& row, const QString& target) {
            packUntilReleased(row, target, ready[1], release[0]);
        });
        GetProjectManagerData().ExportTender(id);
    });
    ::close(ready[1]);
    ::close(release[0]);
    QByteArray line(4096, '\0');
    const ssize_t length = ::read(ready[0], line.data(), size_t(line.size()));
    ::close(ready[0]);
    ASSERT_GT(length, 0);
    const QString runningFolder = QFileInfo(QString::fromUtf8(line.left(length)).trimmed()).fileName();
    QStringList runningFiles = entriesOf(backups);
    runningFiles.removeAll(QFileInfo(finished).fileName());
    ASSERT_EQ(runningFiles.size(), 2) << "its reserved name and the zip library's file";
    const QStringList ownersBefore = entriesOf(TTempOwner::Folder());

    const pid_t dead = inChild([&] {
        TProgramContext context;
        TTempOwner::Claim(finished);
        TProjectManagerData::SetTenderExporter(packUntilKilled);
        GetProjectManagerData().ExportTender(id);
    });
    ASSERT_TRUE(killed(dead));
    ASSERT_EQ(entriesOf(backups).size(), 5) << entriesOf(backups).join(u' ').toStdString();
    QStringList deadOwner = entriesOf(TTempOwner::Folder());
    for (const QString& name : ownersBefore)
        deadOwner.removeAll(name);
    ASSERT_EQ(deadOwner.size(), 2) << "the dead run's lock and list";
    ASSERT_EQ(workingFolders().size(), 2);

    {
        // The next start.
        TProgramContext next;
        QStringList expected = runningFiles;
        expected << QFileInfo(finished).fileName();
        expected.sort();
        EXPECT_EQ(entriesOf(backups), expected);
        EXPECT_EQ(readFile(finished), QByteArray("PK finished backup"));
        EXPECT_EQ(workingFolders(), QStringList { runningFolder });
        for (const QString& name : deadOwner)
            EXPECT_FALSE(QFileInfo::exists(TTempOwner::Folder() + name)) << name.toStdString();

        // The other run is killed too; the start after it cleans up after it.
        ::close(release[1]);
        ASSERT_TRUE(killed(running));
        TTempOwner::RemoveOrphans();
        EXPECT_EQ(entriesOf(backups), QStringList { QFileInfo(finished).fileName() });
        EXPECT_TRUE(workingFolders().isEmpty());
    }
}

// Safety copies of a real second run, killed at a moment nobody chose, again
// and again: what is left after the next start is whole backups only.
using KilledExports = ExchangeParties;

TEST_F(KilledExports, RunsKilledWhileTheyExportLeaveOnlyWholeBackups)
{
    list().Save();
    const QByteArray tenderFile = readFile(tenderFileOf(k1));
    constexpr int kKills = 6;
    for (int kill = 0; kill < kKills; ++kill) {
        QProcess run;
        run.start(QStringLiteral(QM_EXPORT_CHILD), { QString::number(k1->ID()), QStringLiteral("1000") });
        ASSERT_TRUE(run.waitForStarted());
        ASSERT_TRUE(nextLine(run) == "READY") << run.readAllStandardError().toStdString();
        run.write("GO\n");
        ASSERT_TRUE(run.waitForBytesWritten());
        // A first copy is made, then the run dies somewhere in another one.
        ASSERT_FALSE(nextLine(run).isEmpty()) << run.readAllStandardError().toStdString();
        QThread::msleep(QRandomGenerator::global()->bounded(1, 40));
        run.kill();
        ASSERT_TRUE(run.waitForFinished(60000));
    }

    TTempOwner::RemoveOrphans();
    const QStringList left = entriesOf(GetTenderBackupPath());
    ASSERT_GE(left.size(), kKills);
    for (const QString& name : left) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << "a hidden side file";
        ASSERT_TRUE(name.endsWith(QStringLiteral(".mtf")));
        QTemporaryDir folder;
        const QString packed = UnpackExchangeFile(GetTenderBackupPath() + name, folder.path());
        EXPECT_EQ(readFile(folder.filePath(packed)), tenderFile) << "a whole copy";
    }
    EXPECT_TRUE(workingFolders().isEmpty()) << workingFolders().join(u' ').toStdString();
    const QStringList locks = QDir(TTempOwner::Folder()).entryList({ QStringLiteral("*.lock") }, QDir::Files);
    EXPECT_EQ(locks.size(), 1) << "only this run's lock: " << locks.join(u' ').toStdString();
}
