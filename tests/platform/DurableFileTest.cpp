// Replacing files so that a power cut leaves the old or the new one: the
// data and the folder entry reach the disk, and workbooks go that way.
#include "platform/DurableFile.h"
#include "platform/XlsxWorkbook.h"
#include "tests/support/DiskSyncRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

namespace
{

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(DurableFile, TheNewFileAndItsFolderAreFlushedAroundTheRename)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("kept.dat"));
    const QString aside = target + QStringLiteral(".part");
    writeAll(target, "old");
    writeAll(aside, "new");
    DiskSyncRecorder recorder;
    EXPECT_EQ(SyncAndRename(aside, target), 0);
    EXPECT_EQ(readAll(target), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(aside));
    EXPECT_EQ(recorder.synced(),
        (QStringList { QFileInfo(aside).absoluteFilePath(), QFileInfo(folder.path()).absoluteFilePath() }));

    // A source that is not there: the target stays and the cause comes back.
    EXPECT_EQ(SyncAndRename(aside, target), ENOENT);
    EXPECT_EQ(readAll(target), QByteArray("new"));
}

TEST(DurableFile, AWorkbookReachesTheDiskBeforeItReplacesTheOldOne)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("out.xlsx"));
    writeAll(target, "old workbook");
    DiskSyncRecorder recorder;
    WriteXlsxAside(target, [](XlsxWorkbook& book) { book.AddSheet(QStringLiteral("表1")); });
    EXPECT_NE(readAll(target), QByteArray("old workbook"));
    EXPECT_TRUE(recorder.replacedDurably(target)) << recorder.synced().join(u',').toStdString();
}
