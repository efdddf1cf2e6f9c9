// Replacing files so that a power cut leaves the old or the new one: the
// data and the folder entry reach the disk, and workbooks go that way.
#include "platform/DurableFile.h"
#include "platform/XlsxWorkbook.h"
#include "tests/support/DiskSyncRecorder.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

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

// The file beside the target is the writer's own business: a failure names
// the file the user chose, and nothing is left beside it.
TEST(DurableFile, AWorkbookThatCannotBeWrittenNamesTheChosenFile)
{
    QTemporaryDir folder;
    const QString readOnly = folder.filePath(QStringLiteral("只读"));
    QDir().mkpath(readOnly);
    struct Case {
        const char* name;
        QString target;
        bool readOnlyFolder;
        QString sheet;
    };
    const Case cases[] = {
        { "a read-only folder", readOnly + QStringLiteral("/报表.xlsx"), true, QStringLiteral("表1") },
        { "a folder that is not there", folder.filePath(QStringLiteral("没有/报表.xlsx")), false,
            QStringLiteral("表1") },
        { "a sheet name the workbook refuses", folder.filePath(QStringLiteral("报表.xlsx")), false,
            QStringLiteral("表[1]") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString message;
        {
            std::optional<ReadOnlyFolderScope> locked;
            if (c.readOnlyFolder)
                locked.emplace(readOnly);
            try {
                WriteXlsxAside(c.target, [&c](XlsxWorkbook& book) { book.AddSheet(c.sheet); });
            } catch (const EXlsxFile& e) {
                message = e.userMessage();
            }
        }
        EXPECT_TRUE(message.contains(QStringLiteral("“%1”").arg(c.target))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral(".part"))) << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.target));
        EXPECT_EQ(
            QDir(QFileInfo(c.target).absolutePath()).entryList({ QStringLiteral(".*") }, QDir::Files | QDir::Hidden),
            QStringList())
            << "nothing is left beside it";
    }
}

// The file written beside the target first has a name of its own that the
// file system takes however long the chosen name is: 83 CJK characters and
// ".xlsx" are 254 bytes.
TEST(DurableFile, AWorkbookNamedAsLongAsAFileNameMayBeIsWritten)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QString(83, QChar(0x62a5)) + QStringLiteral(".xlsx"));
    ASSERT_EQ(QFileInfo(target).fileName().toUtf8().size(), 254);
    EXPECT_NO_THROW(WriteXlsxAside(target, [](XlsxWorkbook& book) { book.AddSheet(QStringLiteral("表1")); }));
    EXPECT_TRUE(readAll(target).startsWith("PK"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(target).fileName() });
}
