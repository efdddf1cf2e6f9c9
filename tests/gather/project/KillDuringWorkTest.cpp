// A program killed while it holds plain copies of enciphered files (a tender
// copied for a gather, a template being read or written) or a download not
// yet checked keeps them private while it runs, and the next start leaves
// the temporary folder empty.
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tools/TenderGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

struct KillPoint {
    const char* work;
    const char* point;
};

std::ostream& operator<<(std::ostream& out, const KillPoint& kill)
{
    return out << kill.work << " at " << kill.point;
}

// A file that holds plain data: an SQLite database or a zip archive.
bool isPlain(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    return head.startsWith(QByteArrayLiteral("SQLite format 3")) || head.startsWith(QByteArrayLiteral("PK\x03\x04"));
}

int modeOf(const QString& path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Every plain file below the temporary folder with a mode it should not
// have, or in a folder others may enter: "<path> <mode>" lines.
QStringList plainFilesOpenToOthers()
{
    const QString temp = QDir::cleanPath(GetAppTempPath());
    QStringList open;
    QDirIterator it(temp, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isPlain(path))
            continue;
        if (modeOf(path) != 0600)
            open << QStringLiteral("%1 %2").arg(path).arg(modeOf(path), 0, 8);
        for (QString folder = QFileInfo(path).absolutePath(); folder != temp && folder.startsWith(temp);
             folder = QFileInfo(folder).absolutePath()) {
            if (modeOf(folder) & 077)
                open << QStringLiteral("%1 %2").arg(folder).arg(modeOf(folder), 0, 8);
        }
    }
    open.removeDuplicates();
    return open;
}

QStringList everythingIn(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(folder.size());
    return found;
}

class KillDuringWork : public testing::TestWithParam<KillPoint>
{
};

TEST_P(KillDuringWork, LeavesNothingInTheTemporaryFolderAfterTheNextStart)
{
    PrepareTenderFolders();
    writeTenderFile(GetProjectsPath() + QStringLiteral("{K}"), { .bills = 200, .periods = 2, .stored = true });

    QProcess child;
    child.start(
        QStringLiteral(QM_KILL_CHILD), { QString::fromLatin1(GetParam().work), QString::fromLatin1(GetParam().point) });
    ASSERT_TRUE(child.waitForStarted());
    // The child says where it stands once it got there, and stays.
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(300000))
        said += child.readAllStandardOutput();
    ASSERT_EQ(said.trimmed(), QByteArray("AT ") + GetParam().point) << child.readAllStandardError().toStdString();
    EXPECT_EQ(plainFilesOpenToOthers().join(QLatin1Char('\n')).toStdString(), "") << "while the work runs";
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_FALSE(everythingIn(GetAppTempPath()).isEmpty()) << "the kill left its copies";

    {
        const TProgramContext nextStart;
    }
    EXPECT_EQ(everythingIn(GetAppTempPath()).join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Points, KillDuringWork,
    testing::Values(KillPoint { "gather", "gather-tender-copied" }, KillPoint { "gather", "gather-tables-copied" },
        KillPoint { "gather", "gather-tender-opened" }, KillPoint { "template-write", "template-write-zipped" },
        KillPoint { "template-write", "template-write-enciphered" },
        KillPoint { "template-read", "template-read-deciphered" }, KillPoint { "download", "download-aside" }));

} // namespace
