// A run killed while it writes a workbook leaves its hidden side file beside
// the target; the next start removes it, and only what dead runs left: the
// side file of a run still writing, and the user's own files, stay. The
// target is whole or as it was.

#include "exchange/excel/XlsxBook.h"
#include "platform/XlsxWorkbook.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "project/util/TTempOwner.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace
{

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A workbook of some size, so that its writing takes a moment.
void fillReport(XlsxWorkbook& book, int rows)
{
    book.AddSheet(QStringLiteral("报表"));
    for (int row = 0; row < rows; ++row) {
        book.Text(row, 0, QStringLiteral("清单%1").arg(row), nullptr);
        book.Number(row, 1, row * 12.5, nullptr);
    }
}

// The two ways a workbook the user keeps is written: filled straight
// into a side file, and a finished temporary workbook copied beside the
// target (the Excel exports of the bills).
struct Writer {
    const char* name;
    std::function<void(const QString& target)> write;
};

const Writer kWriters[] = {
    { "report workbook",
        [](const QString& target) { WriteXlsxAside(target, [](XlsxWorkbook& book) { fillReport(book, 500); }); } },
    { "bills export",
        [](const QString& target) {
            const QString temp = GetAppTempPath() + QStringLiteral("export-%1.xlsx").arg(::getpid());
            std::vector<std::vector<QVariant>> rows;
            for (int row = 0; row < 500; ++row)
                rows.push_back({ QStringLiteral("清单%1").arg(row), row * 12.5 });
            writeXlsx(temp, rows, {}, QStringLiteral("报表"));
            ScriptedInteraction ui;
            ui.answerQuestions({ true });
            FinishExcelExport(temp, target);
            QFile::remove(temp);
        } },
};

class ExportDebris : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = GetExePath() + QStringLiteral("报表输出");
        ASSERT_TRUE(QDir().mkpath(folder));
        target = folder + QStringLiteral("/report.xlsx");
        writeFile(target, "the user's earlier report");
        // A file of the user's that happens to be named as a side file is.
        ownSideName = folder + QStringLiteral("/.report.xlsx.ABCDEFGH.part");
        writeFile(ownSideName, "mine");
    }

    QString folder;
    QString target;
    QString ownSideName;
};

} // namespace

TEST_F(ExportDebris, TheNextStartRemovesTheSideFileOfARunKilledWhileItWroteAWorkbook)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        const ChildAtSideFile dead = inChildUntilSideFile([&] {
            TProgramContext run;
            writer.write(target);
        });
        ASSERT_FALSE(dead.sideFile.isEmpty());
        ::kill(dead.pid, SIGKILL);
        ASSERT_TRUE(killed(dead.pid));
        ::close(dead.releaseFd);
        ASSERT_TRUE(QFileInfo::exists(dead.sideFile)) << "the kill left it";
        EXPECT_EQ(QFileInfo(dead.sideFile).absolutePath(), folder);

        {
            TProgramContext next;
        }
        EXPECT_EQ(entriesOf(folder),
            QStringList({ QStringLiteral(".report.xlsx.ABCDEFGH.part"), QStringLiteral("report.xlsx") }));
        EXPECT_EQ(readFile(target), QByteArray("the user's earlier report")) << "untouched";
        EXPECT_EQ(readFile(ownSideName), QByteArray("mine"));
    }
}

TEST_F(ExportDebris, TheSideFileOfARunStillWritingStaysAndBecomesTheWorkbook)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        ChildAtSideFile running = inChildUntilSideFile([&] {
            TProgramContext run;
            writer.write(target);
        });
        ASSERT_FALSE(running.sideFile.isEmpty());
        {
            TProgramContext next;
            EXPECT_TRUE(QFileInfo::exists(running.sideFile)) << "a live run's file";
        }
        running.Release();
        int status = 0;
        ASSERT_EQ(::waitpid(running.pid, &status, 0), running.pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(entriesOf(folder),
            QStringList({ QStringLiteral(".report.xlsx.ABCDEFGH.part"), QStringLiteral("report.xlsx") }));
        EXPECT_EQ(openpyxl(target, QStringLiteral("print(ws.title, ws.max_row, ws['A500'].value, ws['B500'].value)"))
                      .trimmed(),
            QStringLiteral("报表 500 清单499 6237.5"));
        writeFile(target, "the user's earlier report");
    }
}

// Runs killed at moments nobody chose, again and again, as a user stops the
// program: after the next start the folder holds a whole workbook or the
// earlier file, and nothing hidden but the user's own file.
TEST_F(ExportDebris, RunsKilledAtAnyMomentOfAnExportLeaveNothingAfterTheNextStart)
{
    constexpr int kKills = 20;
    for (int kill = 0; kill < kKills; ++kill) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t pid = inChild([&] {
            ::close(started[0]);
            TProgramContext run;
            ::close(started[1]);
            for (;;)
                WriteXlsxAside(target, [](XlsxWorkbook& book) { fillReport(book, 20000); });
        });
        ::close(started[1]);
        char byte = 0;
        ASSERT_EQ(::read(started[0], &byte, 1), 0);
        ::close(started[0]);
        QThread::msleep(QRandomGenerator::global()->bounded(20, 400));
        ::kill(pid, SIGKILL);
        ASSERT_TRUE(killed(pid));
    }
    {
        TProgramContext next;
    }
    EXPECT_EQ(entriesOf(folder),
        QStringList({ QStringLiteral(".report.xlsx.ABCDEFGH.part"), QStringLiteral("report.xlsx") }));
    if (readFile(target) != QByteArray("the user's earlier report"))
        EXPECT_EQ(openpyxl(target, QStringLiteral("print(ws.max_row)")).trimmed(), QStringLiteral("20000"));
}
