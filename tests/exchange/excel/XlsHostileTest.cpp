#include "exchange/excel/ExcelSheet.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XlsBuilder.h"

#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Far right: the column before the last one an .xlsx sheet has.
constexpr int kColumnXFB = 16381;

// 4,000 merged areas, one per row, whose first cells stand far right of a
// sheet of one cell (46 KB as a file).
QByteArray farRightMergedXls()
{
    XlsTestSheet sheet { "S", { { 0, 0, 1 } }, {} };
    for (int row = 0; row < 4000; ++row)
        sheet.merged.push_back({ row, row, kColumnXFB, kColumnXFB + 1 });
    return BuildXlsCompoundFile(BuildBiffWorkbook({ sheet })).bytes;
}

// 16,000 such areas in an .xlsx sheet (77 KB unpacked).
void writeFarRightMergedXlsx(const QString& path)
{
    QByteArray sheet = "<worksheet><sheetData/><mergeCells>";
    for (int row = 1; row <= 16000; ++row)
        sheet += "<mergeCell ref=\"XFB" + QByteArray::number(row) + ":XFC" + QByteArray::number(row) + "\"/>";
    sheet += "</mergeCells></worksheet>";
    writeHandMadeXlsx(path, sheet);
}

// Sheets of one cell that each declare rows of one column.
QByteArray declaringXls(int sheets, uint32_t rows)
{
    const XlsTestSheet sheet { "S", { { 0, 0, 1 } }, {}, std::pair(rows, uint16_t(1)) };
    return BuildXlsCompoundFile(BuildBiffWorkbook(std::vector<XlsTestSheet>(size_t(sheets), sheet))).bytes;
}

// A sheet of a cell at A1 and one more in each of the given rows at the
// given column: every row is kept up to that column.
QByteArray farRightCellsXls(int rows, int column)
{
    XlsTestSheet sheet { "S", { { 0, 0, 1 } }, {} };
    for (int row = 1; row <= rows; ++row)
        sheet.numbers.push_back({ row, column, 2 });
    return BuildXlsCompoundFile(BuildBiffWorkbook({ sheet })).bytes;
}

// A sheet of a cell at A1 and one at IV65536, the last cell of an Excel
// 97-2003 sheet.
QByteArray strayCellXls()
{
    const XlsTestSheet sheet { "S", { { 0, 0, 1 }, { 65535, 255, 2 } }, {} };
    return BuildXlsCompoundFile(BuildBiffWorkbook({ sheet })).bytes;
}

// A workbook of a few kilobytes, and how the import takes it: refused with
// a message holding the given words, or (message null) read with "1" in A1.
struct HostileCase {
    const char* what;
    QString path;
    const char* message;
};

class HostileWorkbook : public testing::Test
{
protected:
    QString save(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    // Workbooks of a few kilobytes that each once cost gigabytes to read, or
    // were refused for what they declare rather than what they hold.
    std::vector<HostileCase> hostileCases()
    {
        const QString xlsx = dir.filePath(QStringLiteral("merged.xlsx"));
        writeFarRightMergedXlsx(xlsx);
        return {
            { "a directory chained to itself", save(QStringLiteral("loop.xls"), LoopingDirectoryXls()), "已损坏" },
            { "sectors of 64 KiB", save(QStringLiteral("huge.xls"), HugeSectorXls()), "已损坏" },
            { "merged areas far right (.xls)", save(QStringLiteral("merged.xls"), farRightMergedXls()),
                "单元格超过4000000个" },
            { "merged areas far right (.xlsx)", xlsx, "单元格超过4000000个" },
            // What a sheet declares costs nothing: only the cells held count.
            { "a sheet declaring 16 million rows", save(QStringLiteral("rows.xls"), declaringXls(1, 16000000)),
                nullptr },
            { "six sheets declaring 3 million rows each", save(QStringLiteral("sheets.xls"), declaringXls(6, 3000000)),
                nullptr },
            { "a stray cell at IV65536", save(QStringLiteral("stray.xls"), strayCellXls()), nullptr },
            // 244 rows kept up to their last column (3,997,697 cells).
            { "cells far right just within the limit", save(QStringLiteral("within.xls"), farRightCellsXls(244, 16383)),
                nullptr },
            { "cells far right past the limit", save(QStringLiteral("past.xls"), farRightCellsXls(300, 16383)),
                "单元格超过4000000个" },
            { "a cell past the last column of an .xlsx sheet",
                save(QStringLiteral("column.xls"), farRightCellsXls(1, 16384)), "列数超过16384列" },
        };
    }

    QTemporaryDir dir;
};

// Whether loading the workbook is refused with a message naming it and
// holding the given words, or, for a case without a message, is read.
bool takenAsExpected(const HostileCase& c)
{
    try {
        const ExcelSheet sheet = LoadExcelSheet(c.path);
        return !c.message && sheet.Text(0, 0) == QStringLiteral("1");
    } catch (const EExcelFile& error) {
        return c.message && error.userMessage().contains(c.path)
            && error.userMessage().contains(QString::fromUtf8(c.message));
    }
}

TEST_F(HostileWorkbook, MergedAreasOfAnXlsFileCountAgainstTheCellLimit)
{
    XlsTestSheet sheet { "S", { { 0, 0, 1 }, { 0, 5, 2 } }, {} };
    ExcelReadLimits fewCells;
    fewCells.maxCells = 20000;
    sheet.merged = { { 0, 1, 2, 4 }, { 1, 1, kColumnXFB, kColumnXFB + 1 }, { 2, 2, kColumnXFB, kColumnXFB } };
    const QString path = save(QStringLiteral("far.xls"), BuildXlsCompoundFile(BuildBiffWorkbook({ sheet })).bytes);
    try {
        LoadExcelSheet(path, fewCells);
        ADD_FAILURE() << "not refused";
    } catch (const EExcelFile& error) {
        EXPECT_TRUE(error.userMessage().contains(path));
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("单元格超过20000个"))) << error.what();
    }

    // Within the limit the areas are kept, a first cell past a row's end too.
    sheet.merged.pop_back();
    const QString near = save(QStringLiteral("near.xls"), BuildXlsCompoundFile(BuildBiffWorkbook({ sheet })).bytes);
    fewCells.maxCells = 6 + kColumnXFB + 1;
    const ExcelSheet read = LoadExcelSheet(near, fewCells);
    EXPECT_EQ(read.Text(0, 5), QStringLiteral("2"));
    EXPECT_EQ(read.Row(0).cells[2].rowSpan, 2);
    EXPECT_EQ(read.Row(0).cells[2].colSpan, 3);
    ASSERT_EQ(read.Row(1).CellCount(), kColumnXFB + 1);
    EXPECT_EQ(read.Row(1).cells[kColumnXFB].colSpan, 2);
    fewCells.maxCells -= 1;
    EXPECT_THROW(LoadExcelSheet(near, fewCells), EExcelFile);
}

TEST_F(HostileWorkbook, AnImportReadsTheActiveSheetOfAnXlsFile)
{
    const XlsTestSheet first { "One", { { 0, 0, 1 } }, {} };
    const XlsTestSheet second { "Two", { { 0, 0, 2 }, { 0, 1, 3 } }, {} };
    const QString path
        = save(QStringLiteral("two.xls"), BuildXlsCompoundFile(BuildBiffWorkbook({ first, second }, 1)).bytes);
    const ExcelSheet sheet = LoadExcelSheet(path);
    EXPECT_EQ(sheet.Text(0, 0), QStringLiteral("2"));
    EXPECT_EQ(sheet.Text(0, 1), QStringLiteral("3"));
}

TEST_F(HostileWorkbook, IsReadOrRefusedWithAMessageNamingIt)
{
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(takenAsExpected(c));
    }
}

// Workbooks saved by gnumeric whose sheets span far more cells than they
// hold: another sheet with one value at BJ65536, or the active sheet with one
// at IV65536. The .xls file and the .xlsx file read alike.
TEST(SheetsSpanningFar, ReadAlikeAsXlsAndXlsx)
{
    const QStringList bills[] = {
        { "清单编号", "名称", "单位", "数量", "单价" },
        { "0101", "土工格栅（K0+000）", "m3", "2022.27", "9667.63" },
        { "101-1-a", "建筑工程一切险", "总额", "1", "125000.5" },
        { "203-1-a", "挖土方", "m3", "15230.5", "8.25" },
        { "204-1-b", "利用土方填筑", "m3", "9800", "6.4" },
    };
    struct Case {
        const char* name;
        int rows;
    } cases[] = { { "far_other_sheet", 5 }, { "stray_cell", 65536 } };
    for (const Case& c : cases) {
        for (const char* suffix : { ".gnumeric.xls", ".gnumeric.xlsx" }) {
            const QString path = QStringLiteral(QM_XLS_FIXTURES "/") + QLatin1String(c.name) + QLatin1String(suffix);
            SCOPED_TRACE(path.toStdString());
            const ExcelSheet sheet = LoadExcelSheet(path);
            ASSERT_EQ(sheet.RowCount(), c.rows);
            for (int r = 0; r < 5; ++r) {
                QStringList cells;
                for (int col = 0; col < sheet.Row(r).CellCount(); ++col)
                    cells << sheet.Text(r, col);
                EXPECT_EQ(cells, bills[r]);
            }
            if (c.rows == 65536) {
                EXPECT_EQ(sheet.Row(65535).CellCount(), 256);
                EXPECT_EQ(sheet.Text(65535, 255), QStringLiteral("0"));
                EXPECT_EQ(sheet.Row(5).CellCount(), 0);
            }
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs fn in a child process held to 2 GB of address space (an unbounded
// reader fails there instead of filling the machine). Whether fn returned
// true, and the child's peak resident memory in MB.
std::pair<bool, double> runInChild(const std::function<bool()>& fn)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        const rlim_t cap = rlim_t(2) << 30;
        const rlimit limit { cap, cap };
        setrlimit(RLIMIT_AS, &limit);
        bool ok = false;
        try {
            ok = fn();
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return { false, -1 };
    return { WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss / 1024.0 };
}

TEST_F(HostileWorkbook, IsReadOrRefusedWithinAQuarterGigabyte)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers' own memory hides the reader's";
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.what);
        const auto [ok, peakMb] = runInChild([&c] { return takenAsExpected(c); });
        std::printf("peak memory reading or refusing %s: %.1f MB\n", c.what, peakMb);
        EXPECT_TRUE(ok);
        EXPECT_GT(peakMb, 0);
        EXPECT_LT(peakMb, 256);
    }
}

} // namespace
