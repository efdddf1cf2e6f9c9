/*
 * Exercises the file helpers behind storage on real files: the private temporary folder, replacing
 * and copying files, and the guard that removes working files. The tests look at what is left on
 * disk afterwards, including rights and side files, and not just at return values. Failures are
 * expected as EQmError. The file tests work in a QTemporaryDir of their own, while the folder
 * tests act on the real path from privateTempPath.
 */
#include "project/storage/StorageFiles.h"
#include "tests/support/TestFiles.h"

#include "platform/QmError.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The rights that must be absent from the private folder; masking with it leaves the owner's bits
// out of the comparison.
constexpr QFileDevice::Permissions kOthersAndGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

TEST(StorageFiles, PrivateFolderIsTheOwnersAlone)
{
    const QString folder = privateTempPath();
    EXPECT_TRUE(folder.startsWith(GetAppTempPath()));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).permissions() & kOthersAndGroup, QFileDevice::Permissions());

    // Loosened by someone: tightened again at the next use.
    QFile::setPermissions(
        folder.chopped(1), QFileInfo(folder).permissions() | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Asking for a name is enough to tighten the folder again, as no other call comes between the
    // loosening and the check.
    const QString name = makePrivateTempFileName();
    EXPECT_EQ(QFileInfo(folder).permissions() & kOthersAndGroup, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(name).absolutePath() + QLatin1Char('/'), folder);
    // Only a name is handed out; creating the file is left to the caller.
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_EQ(QFileInfo(name).fileName().size(), 12);
}

TEST(StorageFiles, PlantedLinkInPlaceOfThePrivateFolderIsRefused)
{
    QTemporaryDir elsewhere;
    // The path ends in a slash, which has to go so that the link takes the place of the folder
    // itself.
    const QString folder = privateTempPath().chopped(1);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    // The link leads to an existing directory, so the refusal is due to the link and not to a
    // missing target.
    EXPECT_THROW(privateTempPath(), EQmError);
    EXPECT_THROW(makePrivateTempFileName(), EQmError);
}

TEST(StorageFiles, ReplaceFileSwapsContentAndKeepsTheTargetsRights)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("new"));
    const QString target = dir.filePath(QStringLiteral("Main.dat"));
    writeFile(source, "new content");
    writeFile(target, "old content");
    QFile::setPermissions(target,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
            | QFileDevice::ReadGroup);
    // Read back rather than assumed, so the later comparison uses what the file system really
    // stored.
    const QFileDevice::Permissions rights = QFile::permissions(target);

    replaceFile(source, target);
    EXPECT_EQ(readFile(target), QByteArray("new content"));
    EXPECT_EQ(QFile::permissions(target), rights);
    EXPECT_FALSE(QFileInfo::exists(source));

    // A failed replacement must leave the target's content as it was.
    EXPECT_THROW(replaceFile(dir.filePath(QStringLiteral("missing")), target), EQmError);
    EXPECT_EQ(readFile(target), QByteArray("new content"));
}

TEST(StorageFiles, CopyReplacingKeepsTheSourceAndLeavesNoSideFile)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a")), "a");
    writeFile(dir.filePath(QStringLiteral("b")), "b");
    copyFileReplacing(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("b"))), QByteArray("a"));
    // The listing holds exactly the two original names, so a leftover intermediate file would
    // show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
}

TEST(StorageFiles, TempFileGuardDeletesTheFileAndItsJournal)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.ABC"));
    writeFile(path, "x");
    writeFile(path + QStringLiteral("-journal"), "j");
    {
        // The inner block ends the guard's life, and its destructor deletes both files before the
        // checks below.
        TempFileGuard guard(path);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));

    writeFile(path, "kept");
    {
        TempFileGuard guard(path);
        // Releasing returns the path and disarms the guard, so the file outlives the block.
        EXPECT_EQ(guard.release(), path);
    }
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace
