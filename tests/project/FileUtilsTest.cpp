/*
 * Tests the file helpers on real files: name and extension handling, copying, moving and deleting,
 * unique names, the choice of temporary folder, and packing and unpacking folders. The zip tests
 * build a small tree, run ZipFolder or UnzipFile and compare names and contents afterwards. Where
 * an operation must fail, they also check that the target and its folder are as they were before.
 * ScopedEnv changes environment variables for one block and then restores them.
 */
#include "project/util/FileUtils.h"
#include "platform/ZipArchive.h"
#include "project/util/AppPaths.h"
#include "project/util/TLogUtils.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

// Lists a tree recursively. A folder appears with a trailing slash before its contents, so empty
// folders count in a comparison: 子目录/, 子目录/深/, 子目录/深/说明.txt. Sorting by name makes two trees
// comparable, and hidden files are included so that leftovers show up.
QStringList filesBelow(const QString& folder)
{
    QStringList names;
    const QDir root(folder);
    const QFileInfoList items = root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
        names << item.fileName() + (item.isDir() ? QStringLiteral("/") : QString());
        if (item.isDir()) {
            for (const QString& inner : filesBelow(item.filePath()))
                names << item.fileName() + QLatin1Char('/') + inner;
        }
    }
    return names;
}

// Sets an environment variable for the lifetime of the object. The environment belongs to the
// whole process, so without the restoring destructor later tests would see the changed value.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        // A null array removes the variable, whereas an empty but non-null one would set it to an
        // empty text.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // Being unset is remembered separately, because qgetenv alone does not make an unset
        // variable easy to tell from an empty one when putting it back.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name has to outlive the object; the tests pass literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(FileUtils, FileNames)
{
    // Both kinds of slash count as separators, a trailing one is ignored, and only the last
    // extension is cut off: a.b.c gives a.b.
    EXPECT_EQ(ExtractNameNoExt(QStringLiteral("/a/b/report.srt")), QStringLiteral("report"));
    EXPECT_EQ(ExtractNameNoExt(QStringLiteral("/a/b/folder/")), QStringLiteral("folder"));
    EXPECT_EQ(ExtractNameNoExt(QStringLiteral("C:\\x\\y.mtf")), QStringLiteral("y"));
    EXPECT_EQ(ExtractNameNoExt(QString()), QString());
    EXPECT_EQ(ExtractFileTitle(QStringLiteral("a.b.c")), QStringLiteral("a.b"));

    EXPECT_TRUE(HasFileExt(QStringLiteral("a.txt")));
    EXPECT_FALSE(HasFileExt(QStringLiteral("a")));
    // A dot in a folder name is no extension, so x.d/a has none, and ChangeFileExtension below
    // adds to it instead of cutting the folder name.
    EXPECT_FALSE(HasFileExt(QStringLiteral("x.d/a")));

    EXPECT_EQ(ChangeFileExtension(QStringLiteral("a.txt"), QStringLiteral(".xls")), QStringLiteral("a.xls"));
    EXPECT_EQ(ChangeFileExtension(QStringLiteral("x.d/a"), QStringLiteral(".xls")), QStringLiteral("x.d/a.xls"));

    // AppendFileExt adds to a foreign extension, while EnsureFileExt below replaces it: a.txt
    // becomes a.txt.xls here and a.XLS there. Both leave a matching extension alone, whatever its
    // case.
    EXPECT_EQ(AppendFileExt(QStringLiteral("a.txt"), QStringLiteral(".xls")), QStringLiteral("a.txt.xls"));
    EXPECT_EQ(AppendFileExt(QStringLiteral("a.XLS"), QStringLiteral(".xls")), QStringLiteral("a.XLS"));

    EXPECT_EQ(EnsureFileExt(QStringLiteral("a.txt"), QStringLiteral(".XLS")), QStringLiteral("a.XLS"));
    EXPECT_EQ(EnsureFileExt(QStringLiteral("a"), QStringLiteral(".srt")), QStringLiteral("a.srt"));
    EXPECT_EQ(EnsureFileExt(QStringLiteral("a.xls"), QStringLiteral(".XLS")), QStringLiteral("a.xls"));

    EXPECT_EQ(StripTrailingBackslash(QStringLiteral("/a/b/")), QStringLiteral("/a/b"));
    EXPECT_EQ(StripTrailingBackslash(QStringLiteral("C:\\a\\")), QStringLiteral("C:\\a"));
    EXPECT_EQ(StripTrailingBackslash(QStringLiteral("/a/b")), QStringLiteral("/a/b"));
}

TEST(FileUtils, PlainFileOperations)
{
    TempProgramFolder dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    writeFile(file, "a");
    QDir().mkpath(dir.filePath(QStringLiteral("into")));

    // A target that is an existing folder receives the file under its own name, while a target
    // that does not exist, as in the move below, becomes the new name.
    EXPECT_TRUE(ShellFileOperation(file, dir.filePath(QStringLiteral("into")), ShellOperation::Copy));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("into/a.txt"))), QByteArray("a"));
    EXPECT_TRUE(ShellFileOperation(file, dir.filePath(QStringLiteral("b.txt")), ShellOperation::Move));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("b.txt"))), QByteArray("a"));
    EXPECT_FALSE(ShellFileOperation(
        dir.filePath(QStringLiteral("b.txt")), dir.filePath(QStringLiteral("into")), ShellOperation::Rename))
        << "rename does not replace";
    EXPECT_TRUE(ShellDeleteFolder(dir.filePath(QStringLiteral("into/")), true));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("into"))));
    EXPECT_TRUE(DeleteToRecycleBin(dir.filePath(QStringLiteral("b.txt"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b.txt"))));
    // The file was moved away earlier in this test, so deleting it reports false.
    EXPECT_FALSE(ShellFileOperation(file, QString(), ShellOperation::Delete)) << "nothing to delete";
}

TEST(FileUtils, UniqueNames)
{
    const QRegularExpression tempName(QStringLiteral("^[0-9A-Z]{8}\\.[0-9A-Z]{3}$"));
    // The names differ from call to call, so one try would prove little about the pattern or about
    // mdb never turning up as extension.
    for (int i = 0; i < 50; ++i) {
        const QString path = MakeTempFileName();
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath() + QLatin1Char('/'), GetAppTempPath());
        EXPECT_TRUE(tempName.match(info.fileName()).hasMatch()) << path.toStdString();
        EXPECT_FALSE(info.suffix().compare(QStringLiteral("mdb"), Qt::CaseInsensitive) == 0);
        // The function hands out a name and does not create the file; CreateUniqueSubDir below
        // does create its folder.
        EXPECT_FALSE(info.exists());
    }

    const QString sub = CreateUniqueSubDir(GetAppTempPath());
    EXPECT_TRUE(QFileInfo(sub).isDir());
    EXPECT_FALSE(sub.endsWith(QLatin1Char('/')));
    const QString inner = CreateUniqueSubDir(sub);
    EXPECT_EQ(QFileInfo(inner).absolutePath(), sub) << "a sub-folder, also when the parent has no trailing slash";

    const QString guid = MakeGuidFileName(GetProjectsPath());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"))
            .match(guid)
            .hasMatch())
        << guid.toStdString();

    const QString unique = MakeUniqueFileName(sub + QStringLiteral("/p-"), QStringLiteral(".pdf"));
    EXPECT_TRUE(unique.startsWith(sub + QStringLiteral("/p-")));
    EXPECT_TRUE(unique.endsWith(QStringLiteral(".pdf")));
    // The prefix is used exactly as given, including its path. The length is the folder plus 3 for
    // /p-, 8 generated characters and 4 for .pdf.
    EXPECT_EQ(unique.size(), sub.size() + 3 + 8 + 4);
}

TEST(FileUtils, TempDirectoryFollowsTheEnvironment)
{
    {
        // The inner block puts TMP back before the second half of the test starts. The value has
        // no trailing slash, but the returned folder must have one.
        ScopedEnv tmp("TMP", "/var/tmp");
        EXPECT_EQ(GetTempDirectory(), QStringLiteral("/var/tmp/"));
        EXPECT_TRUE(GetUniqueTempFileName().startsWith(QStringLiteral("/var/tmp/")));
        EXPECT_TRUE(GetUniqueTempFileName().endsWith(QStringLiteral(".tmp")));
        EXPECT_TRUE(GetUniqueTempFileName(QStringLiteral(".ABC")).endsWith(QStringLiteral(".ABC")));
    }
    // With both variables gone the helper falls back to Temp/ beside the program, and the last
    // check expects that folder to exist already.
    ScopedEnv tmp("TMP", QByteArray());
    ScopedEnv temp("TEMP", QByteArray());
    EXPECT_EQ(GetTempDirectory(), GetExePath() + QStringLiteral("Temp/"));
    EXPECT_TRUE(QFileInfo(GetTempDirectory()).isDir());
}

TEST(FileUtils, ZipFolderRoundTrip)
{
    TempProgramFolder dir;
    const QString source = dir.filePath(QStringLiteral("work"));
    // The tree covers a larger file, names outside ASCII, nested folders and, with 空, a folder
    // without files that must not get lost.
    writeFile(source + QStringLiteral("/Main.dat"), QByteArray(100000, 'm'));
    writeFile(source + QStringLiteral("/标段Phase1.dat"), "phase");
    writeFile(source + QStringLiteral("/子目录/深/说明.txt"), "说明");
    QDir().mkpath(source + QStringLiteral("/空"));
    const QString target = dir.filePath(QStringLiteral("out/tender.mtf"));
    // The archive gets a folder of its own, so the listing after packing shows precisely what
    // ZipFolder left behind.
    QDir().mkpath(dir.filePath(QStringLiteral("out")));

    ZipFolder(source, target, false);
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("tender.mtf") })
        << "no side file is left";

    const QString back = dir.filePath(QStringLiteral("back"));
    ASSERT_TRUE(UnzipFile(target, back));
    EXPECT_EQ(filesBelow(back), filesBelow(source));
    EXPECT_EQ(readFile(back + QStringLiteral("/Main.dat")), QByteArray(100000, 'm'));
    EXPECT_EQ(readFile(back + QStringLiteral("/子目录/深/说明.txt")), QByteArray("说明"));
}

TEST(FileUtils, ZipFolderLeavesAGoodTargetAloneOnFailure)
{
    TempProgramFolder dir;
    const QString target = dir.filePath(QStringLiteral("tender.mtf"));
    writeFile(target, "the good old archive");
    // The missing source has to fail before the existing archive is touched. The next checks
    // confirm that its bytes are unchanged and that no other file was left beside it.
    EXPECT_THROW(ZipFolder(dir.filePath(QStringLiteral("missing")), target), EZipError);
    EXPECT_EQ(readFile(target), QByteArray("the good old archive"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("tender.mtf") });

    const QString source = dir.filePath(QStringLiteral("work"));
    writeFile(source + QStringLiteral("/Main.dat"), "new");
    ZipFolder(source, target);
    // A successful run replaces the old file as a whole: there is one entry, Main.dat.
    EXPECT_EQ(ZipReader(target).entries().size(), 1);
}

TEST(FileUtils, AnArchiveThatCannotBeWrittenNamesTheTargetNotItsSideFile)
{
    TempProgramFolder dir;
    writeFile(dir.filePath(QStringLiteral("work/Main.dat")), "m");
    const QString locked = dir.filePath(QStringLiteral("只读"));
    QDir().mkpath(locked);
    const QString target = locked + QStringLiteral("/tender.mtf");
    // Stays empty if ZipFolder does not throw, and the check for the quoted path below then fails.
    QString message;
    {
        // Lives in its own block so that it ends before the folder is examined.
        const ReadOnlyFolderScope readOnly(locked);
        try {
            ZipFolder(dir.filePath(QStringLiteral("work")), target);
        } catch (const EQmError& e) {
            message = e.userMessage();
        }
    }
    EXPECT_TRUE(message.contains(QStringLiteral("“%1”").arg(target))) << qPrintable(message);
    // The user knows the archive by the name they chose, so the name of the working file must not
    // appear in the message.
    EXPECT_FALSE(message.contains(QStringLiteral(".part"))) << qPrintable(message);
    EXPECT_TRUE(QDir(locked).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(FileUtils, ZipFolderLogsItsSteps)
{
    TempProgramFolder dir;
    writeFile(dir.filePath(QStringLiteral("work/Main.dat")), "m");
    ZipFolder(dir.filePath(QStringLiteral("work")), dir.filePath(QStringLiteral("t.zip")));
    const QString log = QString::fromUtf8(readFile(GetLogUtils().FileName()));
    const QStringList expected { QStringLiteral(" Zip\n"), QStringLiteral("Check Zip File, FileSize - "),
        QStringLiteral("Check Zip File --> Pass\n"), QStringLiteral("Zip --> Pass\n") };
    // Each search starts where the previous step was found, so the steps must occur in this order.
    // A missing step gives -1 and fails the check.
    qsizetype at = 0;
    for (const QString& step : expected) {
        const qsizetype found = log.indexOf(step, at);
        EXPECT_GE(found, at) << step.toStdString() << " in\n" << log.toStdString();
        // Taking the maximum keeps the position valid after a miss, so the remaining steps are
        // still searched from the last good place.
        at = std::max(at, found);
    }
}

TEST(FileUtils, UnzipFileRefusesDamagedAndUnsafeArchives)
{
    TempProgramFolder dir;
    const QString into = dir.filePath(QStringLiteral("into"));
    // This file is there before the attempts, so the final listing can show that the folder was
    // neither emptied nor added to.
    writeFile(into + QStringLiteral("/keep.txt"), "keep");

    writeFile(dir.filePath(QStringLiteral("junk.zip")), "this is no zip file at all");
    // A damaged or missing archive is reported by the return value, not by an exception.
    EXPECT_FALSE(UnzipFile(dir.filePath(QStringLiteral("junk.zip")), into));
    EXPECT_FALSE(UnzipFile(dir.filePath(QStringLiteral("missing.zip")), into));
    {
        ZipWriter writer(dir.filePath(QStringLiteral("evil.zip")));
        // An ordinary entry comes first and the one leading out of the folder second. The listing
        // at the end must not contain fine.txt, so one bad entry refuses the archive as a whole.
        writer.addData(QStringLiteral("fine.txt"), "fine");
        writer.addData(QStringLiteral("../escaped.txt"), "evil");
        writer.close();
    }
    EXPECT_FALSE(UnzipFile(dir.filePath(QStringLiteral("evil.zip")), into));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("escaped.txt"))));
    EXPECT_EQ(filesBelow(into), QStringList { QStringLiteral("keep.txt") });
}
