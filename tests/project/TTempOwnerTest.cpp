// What a killed program leaves behind (its working folder, the deciphered
// working copies, the side archive of a save) is removed at the next start;
// what a running one holds is not.

#include "project/util/TTempOwner.h"

#include "platform/FileNames.h"
#include "project/storage/StorageFiles.h"
#include "project/storage/TEncryptConnection.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/TLogUtils.h"
#include "tests/project/TenderFixtures.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The working folders in the program's temporary folder.
QStringList workingFolders()
{
    QStringList folders = QDir(GetAppTempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.removeAll(QStringLiteral("owners"));
    folders.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("private-")); });
    return folders;
}

QStringList privateFiles()
{
    return QDir(privateTempPath()).entryList(QDir::Files);
}

} // namespace

TEST(TTempOwner, AKillLeavesDebrisThatTheNextStartRemovesButNotWhatARunningInstanceHolds)
{
    ScriptedInteraction ui;
    const QString file = makeGeneratedTenderFile(QStringLiteral("{T}"), { .bills = 100, .periods = 1, .stored = true });
    makeGeneratedTenderFile(QStringLiteral("{U}"), { .bills = 100, .periods = 1, .stored = true });
    const QByteArray before = fileBytes(file);

    // A program killed in the middle of a save: its archive is packed beside
    // the tender file and about to be proved.
    const pid_t crashed = inChild([] {
        TProgramContext context;
        TProjectData tender;
        tender.Open(tenderRecord(QStringLiteral("{T}")));
        tender.SaveStageHook = [](TProjectData::SaveStage stage, const QString&) {
            if (stage == TProjectData::SaveStage::Proof)
                ::raise(SIGKILL);
        };
        tender.SaveProject();
    });
    ASSERT_TRUE(killed(crashed));
    ASSERT_EQ(filesBelow(GetProjectsPath()).size(), 3) << "the side archive is left beside the tender file";
    ASSERT_EQ(workingFolders().size(), 1);
    ASSERT_EQ(privateFiles().size(), 2) << "the plain copies of Main.dat and Phase1.dat";

    // A program that runs on, with a tender open.
    int ready[2];
    int stop[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t running = inChild([&] {
        ::close(ready[0]);
        ::close(stop[1]);
        TProgramContext context;
        TProjectData tender;
        tender.Open(tenderRecord(QStringLiteral("{U}")));
        const QByteArray held = (tender.WorkDir() + QLatin1Char('\n') + tender.Connection().FileName()
            + QLatin1Char('\n') + tender.PhaseData().Connection().FileName())
                                    .toUtf8();
        [[maybe_unused]] const ssize_t sent = ::write(ready[1], held.constData(), size_t(held.size()));
        ::close(ready[1]);
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(stop[0], &byte, 1);
        ::raise(SIGKILL);
    });
    ::close(ready[1]);
    ::close(stop[0]);
    QByteArray held(4096, '\0');
    const ssize_t length = ::read(ready[0], held.data(), size_t(held.size()));
    ::close(ready[0]);
    ASSERT_GT(length, 0);
    const QStringList heldPaths = QString::fromUtf8(held.left(length)).split(QLatin1Char('\n'));
    ASSERT_EQ(heldPaths.size(), 3);

    {
        // The next start.
        TProgramContext context;
        EXPECT_EQ(filesBelow(GetProjectsPath()), (QStringList { QStringLiteral("{T}"), QStringLiteral("{U}") }));
        EXPECT_EQ(workingFolders(), QStringList { QFileInfo(heldPaths[0]).fileName() });
        QStringList heldCopies { QFileInfo(heldPaths[1]).fileName(), QFileInfo(heldPaths[2]).fileName() };
        heldCopies.sort();
        EXPECT_EQ(privateFiles(), heldCopies);
        EXPECT_EQ(fileBytes(file), before);

        // The running one ends the same way; the one after it cleans up too.
        ::close(stop[1]);
        ASSERT_TRUE(killed(running));
        const QStringList removed = TTempOwner::RemoveOrphans();
        EXPECT_TRUE(removed.contains(heldPaths[0])) << removed.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(workingFolders().isEmpty());
        EXPECT_TRUE(privateFiles().isEmpty());
    }
    EXPECT_TRUE(QDir(GetAppTempPath() + QStringLiteral("owners")).entryList(QDir::Files).isEmpty())
        << "no list and no lock is left once every owner is gone";

    TProjectData reopened;
    reopened.Open(tenderRecord(QStringLiteral("{T}")));
    EXPECT_EQ(reopened.GetConnection().scalar(QStringLiteral("SELECT COUNT(*) FROM Bills"))->toInt(), 100);
}

// The folders a download, a template's download and a report's pictures
// work in are claimed: a kill while they hold files leaves nothing for good.
TEST(TTempOwner, AClaimedTemporaryFolderLeftByAKillGoesAtTheNextStart)
{
    const pid_t crashed = inChild([] {
        TProgramContext context;
        const auto folder = makeClaimedTempFolder(QStringLiteral("report"));
        if (!folder)
            ::_exit(1);
        QFile file(folder->path() + QStringLiteral("/template.xml"));
        if (!file.open(QIODevice::WriteOnly) || file.write("<xml/>") != 6)
            ::_exit(1);
        file.close();
        ::raise(SIGKILL);
    });
    ASSERT_TRUE(killed(crashed));
    ASSERT_EQ(workingFolders().size(), 1) << "the kill left the folder";
    EXPECT_TRUE(workingFolders().value(0).startsWith(QStringLiteral("report-")));

    {
        const TProgramContext nextStart;
    }
    EXPECT_EQ(workingFolders(), QStringList());
}

TEST(TTempOwner, ADeadOwnersListNeverRemovesWhatIsNotTheProgramsToRemove)
{
    ScriptedInteraction ui;
    QDir().mkpath(GetProjectsPath());
    const QString kept = GetProjectsPath() + QStringLiteral("清单.xls");
    const QString side = GetProjectsPath() + QStringLiteral("{T}.ABCDEFGH.tmp");
    const QString scratch = GetAppTempPath() + QStringLiteral("ABCDEFGH.tmp");
    for (const QString& path : { kept, side, scratch }) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
    }
    const pid_t dead = inChild([&] {
        TTempOwner owner;
        for (const QString& path : { kept, side, scratch, GetAppTempPath() + QStringLiteral("../我的项目/清单.xls") })
            TTempOwner::Claim(path);
        ::raise(SIGKILL);
    });
    ASSERT_TRUE(killed(dead));

    const QStringList removed = TTempOwner::RemoveOrphans();
    EXPECT_EQ(removed, (QStringList { side, scratch }));
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(side));
    EXPECT_FALSE(QFileInfo::exists(scratch));
}

TEST(TTempOwner, AnOwnerThatEndsNormallyLeavesNothingBehind)
{
    ScriptedInteraction ui;
    makeGeneratedTenderFile(QStringLiteral("{T}"), { .bills = 50, .periods = 1, .stored = true });
    {
        TProgramContext context;
        TProjectData tender;
        tender.Open(tenderRecord(QStringLiteral("{T}")));
        tender.SaveProject();
    }
    EXPECT_TRUE(workingFolders().isEmpty());
    EXPECT_TRUE(privateFiles().isEmpty());
    EXPECT_TRUE(QDir(GetAppTempPath() + QStringLiteral("owners")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(filesBelow(GetProjectsPath()), QStringList { QStringLiteral("{T}") });
}

TEST(TTempOwner, AWorkingFolderKeptWithUnsavedChangesOutlivesTheNextStart)
{
    ScriptedInteraction ui;
    makeGeneratedTenderFile(QStringLiteral("{T}"), { .bills = 50, .periods = 1, .stored = true });
    const QString debris = GetAppTempPath() + QStringLiteral("ABCDEFGH.tmp");
    QString kept;
    {
        TProgramContext context;
        auto tender = std::make_unique<TProjectData>();
        tender->Open(tenderRecord(QStringLiteral("{T}")));
        kept = tender->GetWorkDir();
        // The save failed and the user chose to close: the folder is kept.
        tender->KeepWorkDir = true;
        tender.reset();
        TTempOwner::Claim(debris);
        QFile out(debris);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFileInfo(kept + QStringLiteral("Main.dat")).isFile());

    {
        // The next start removes its leftovers, but not the kept folder.
        TProgramContext next;
        EXPECT_FALSE(QFileInfo::exists(debris));
        EXPECT_TRUE(QFileInfo(kept + QStringLiteral("Main.dat")).isFile());
        EXPECT_TRUE(QFileInfo(kept + QStringLiteral("Phase1.dat")).isFile());
    }
    EXPECT_TRUE(QString::fromUtf8(fileBytes(GetLogUtils().FileName())).contains(QDir::cleanPath(kept)))
        << "the kept folder is named in the log";
}

TEST(TTempOwner, TheStartRemovesTheEmptyFoldersLeftBehindUnlessAnotherInstanceRuns)
{
    const QString temp = GetAppTempPath();
    const QString privateFolder = temp + QStringLiteral("private-%1").arg(::getuid());
    const QString leftover = temp + QStringLiteral("web-ABC123/download");
    // What a killed instance leaves: a listed file in a folder of its own,
    // and the user's private folder, both empty once the file is gone.
    auto leaveDebris = [&] {
        ASSERT_TRUE(QDir().mkpath(privateFolder));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(leftover).absolutePath()));
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir().mkpath(TTempOwner::Folder()));
        QFile list(TTempOwner::Folder() + QStringLiteral("DEADDEAD.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write((leftover + QLatin1Char('\n')).toUtf8());
    };
    auto entries = [&] { return QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };
    {
        const TTempOwner running; // another instance, which may write there any moment
        leaveDebris();
        const TTempOwner starting;
        EXPECT_EQ(TTempOwner::RemoveOrphans(), QStringList { leftover });
        EXPECT_EQ(entries(),
            (QStringList {
                QStringLiteral("owners"), QFileInfo(privateFolder).fileName(), QStringLiteral("web-ABC123") }));
    }
    leaveDebris();
    {
        const TTempOwner starting;
        EXPECT_EQ(TTempOwner::RemoveOrphans(), QStringList { leftover });
        EXPECT_EQ(entries(), QStringList { QStringLiteral("owners") });
    }
    EXPECT_EQ(entries(), QStringList()) << "the owners' folder goes with the last owner";
}

namespace
{

void makeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

QStringList ownList(const TTempOwner& owner)
{
    QFile file(TTempOwner::Folder() + owner.Token() + QStringLiteral(".list"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Every save names side files on the running program's list. A long run's
// list holds what the program still has, not a line for every file it ever
// wrote: the start after a kill would look for each of them.
TEST(TTempOwner, TheListOfALongRunKeepsToTheFilesThatStillExist)
{
    const TTempOwner owner;
    ASSERT_FALSE(owner.Token().isEmpty());
    QDir().mkpath(GetProjectsPath());
    const QString target = GetProjectsPath() + QStringLiteral("{T}");
    // Many files held at once, then let go of but one.
    QStringList held;
    for (int i = 0; i < 2000; ++i) {
        held << GetAppTempPath() + QStringLiteral("held-%1.tmp").arg(i);
        TTempOwner::Claim(held.last());
        makeFile(held.last());
    }
    ASSERT_GE(ownList(owner).size(), 2000);
    for (int i = 1; i < held.size(); ++i)
        ASSERT_TRUE(QFile::remove(held[i]));
    // Saves, each through a side file that takes the target's place.
    for (int save = 0; save < 2100; ++save) {
        const QString side = ClaimedSideFileName(target);
        makeFile(side);
        QFile::remove(target);
        ASSERT_TRUE(QFile::rename(side, target));
    }
    const QString named = ClaimedSideFileName(target); // named, not yet made

    const QStringList listed = ownList(owner);
    EXPECT_LT(listed.size(), 1100) << "the list shrinks back once the files are gone";
    EXPECT_TRUE(listed.contains(held[0])) << "a file still there stays listed";
    EXPECT_TRUE(listed.contains(named)) << "a name claimed before its file is made stays listed";
}

// A killed run's list may name thousands of side files in one folder of the
// user's: the next start looks into that folder once, not once a path.
TEST(TTempOwner, AStartLooksIntoEachFolderOfADeadOwnersListOnce)
{
    QDir().mkpath(GetProjectsPath());
    const QString folder = QDir::cleanPath(GetProjectsPath());
    const QString kept = folder + QStringLiteral("/清单.xls");
    makeFile(kept);
    QStringList sides;
    for (int i = 0; i < 2000; ++i)
        sides << SideFileName(folder + QStringLiteral("/{T%1}").arg(i));
    makeFile(sides[0]);
    const QString libzipTemp = sides[1] + QStringLiteral(".Ab12Cd"); // killed while the archive was written
    makeFile(libzipTemp);
    const QString scratch = QDir::cleanPath(GetAppTempPath()) + QStringLiteral("/ABCDEFGH.tmp");
    makeFile(scratch);
    ASSERT_TRUE(QDir().mkpath(TTempOwner::Folder()));
    QFile list(TTempOwner::Folder() + QStringLiteral("DEADDEAD.list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(((QStringList(sides) << scratch).join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    list.close();

    QStringList looked;
    TTempOwner::SetFolderListingObserver([&](const QString& listed) { looked << QDir::cleanPath(listed); });
    const QStringList removed = TTempOwner::RemoveOrphans();
    TTempOwner::SetFolderListingObserver(nullptr);

    EXPECT_EQ(looked.count(folder), 1);
    EXPECT_EQ(looked.size(), QSet<QString>(looked.begin(), looked.end()).size()) << looked.join(u' ').toStdString();
    EXPECT_TRUE(removed.contains(sides[0]));
    EXPECT_TRUE(removed.contains(scratch));
    EXPECT_FALSE(QFileInfo::exists(sides[0]));
    EXPECT_FALSE(QFileInfo::exists(libzipTemp)) << "the archive's temporary file goes with its side file";
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(list.fileName()));
}
