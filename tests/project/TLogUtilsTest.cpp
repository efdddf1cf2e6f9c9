/*
 * Checks the daily log writer through the files it leaves on disk: the path built from a date, the
 * shape of a line, the gate that silences the free WriteLog function, and a log folder that cannot
 * be made. The tests write through a TLogUtils object or through the program-wide functions, then
 * read the file back with linesOf and compare line counts and endings. The gate is state shared by
 * the whole program, so the fixture opens it again when a test ends.
 */
#include "project/util/TLogUtils.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

// A file that cannot be opened gives an empty list, the same result as an empty file. The text
// "a\nb\n" splits into "a", "b" and an empty tail, which is removed to leave 2 lines.
QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.last(), QString()) << "every line ends with a line break";
    lines.removeLast();
    return lines;
}

// Restores the gate whatever a test does to it.
class LogGate : public testing::Test
{
protected:
    void TearDown() override { SetLogEnabled(true); }
};

} // namespace

TEST_F(LogGate, OneFileADayNamedByTheDate)
{
    TLogUtils log(QDate(2024, 3, 5));
    EXPECT_EQ(log.LogFolder(), GetExePath() + QStringLiteral("log/"));
    EXPECT_EQ(log.FileName(), GetExePath() + QStringLiteral("log/2024-03-05.log"));
    EXPECT_TRUE(QFileInfo(log.LogFolder()).isDir());
    EXPECT_EQ(log.Version(), QStringLiteral("1.0.1.23"));

    log.WriteLog(QStringLiteral("Save Project"));
    log.WriteLog(QStringLiteral("Save Project --> End"));
    const QStringList lines = linesOf(log.FileName());
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression shape(QStringLiteral(
        "^\\[Version: 1\\.0\\.1\\.23\\] \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d Save Project --> End$"));
    EXPECT_TRUE(shape.match(lines[1]).hasMatch()) << lines[1].toStdString();

    // A second object with its own date writes to its own file; the last check shows that the
    // earlier day's file gained nothing.
    TLogUtils nextDay(QDate(2024, 3, 6));
    nextDay.WriteLog(QStringLiteral("打开项目"));
    EXPECT_EQ(linesOf(nextDay.FileName()).size(), 1);
    EXPECT_TRUE(linesOf(nextDay.FileName())[0].endsWith(QStringLiteral(" 打开项目")));
    EXPECT_EQ(linesOf(log.FileName()).size(), 2);
}

TEST_F(LogGate, GateSwitchesWriteLog)
{
    EXPECT_TRUE(IsLogEnabled());
    WriteLog(QStringLiteral("first"));
    SetLogEnabled(false);
    WriteLog(QStringLiteral("hidden"));
    SetLogEnabled(true);
    WriteLog(QStringLiteral("second"));
    // The exact count needs a log file that held nothing before this test. "hidden" must be
    // dropped, not held back until the gate opens again.
    const QStringList lines = linesOf(GetLogUtils().FileName());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" first")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" second")));
}

TEST_F(LogGate, FollowsTheProgramFolder)
{
    WriteLog(QStringLiteral("one"));
    const QString first = GetLogUtils().FileName();
    // From here on GetExePath is expected to name another folder. The program-wide log must move
    // there by itself, so "two" stands alone in a new file.
    TempProgramFolder other;
    WriteLog(QStringLiteral("two"));
    EXPECT_NE(GetLogUtils().FileName(), first);
    EXPECT_TRUE(GetLogUtils().FileName().startsWith(GetExePath()));
    EXPECT_EQ(linesOf(GetLogUtils().FileName()).size(), 1);
}

TEST_F(LogGate, AnUnwritableLogIsSkippedWithoutThrowing)
{
    // A file where the log folder should be.
    QFile blocker(GetExePath() + QStringLiteral("log"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TLogUtils log(QDate(2024, 1, 1));
    EXPECT_NO_THROW(log.WriteLog(QStringLiteral("lost")));
    EXPECT_NO_THROW(WriteLog(QStringLiteral("lost too")));
    // The blocking file must still be a plain file, so neither write replaced it with a folder.
    EXPECT_TRUE(QFileInfo(GetExePath() + QStringLiteral("log")).isFile());
}
