#include "exchange/excel/XlsxReader.h"
#include "exchange/excel/ExcelSheet.h"
#include "platform/XlsMergedCells.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace
{

class XlsxRead : public testing::Test
{
protected:
    QString file(const QString& name) const { return dir.filePath(name); }

    // A workbook made of hand-written parts, for what no writer would make.
    QString handMade(const QByteArray& sheetXml, const QByteArray& sharedStrings = {})
    {
        const QString path = file(QStringLiteral("hand.xlsx"));
        writeHandMadeXlsx(path, sheetXml, sharedStrings);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(XlsxRead, CellsKeepTheirTextsNumbersAndMergedAreas)
{
    const QString path = file(QStringLiteral("a.xlsx"));
    writeXlsx(path,
        { { QStringLiteral("名称"), QVariant(), 12.5 }, { QStringLiteral(" 101-1 "), 0.1 + 0.2, 1520.0 },
            { QVariant(), QVariant(), QVariant(), QStringLiteral("末") } },
        { { 3, 0, 4, 2, QStringLiteral("合并区") } });
    const ExcelSheet sheet = LoadExcelSheet(path);
    EXPECT_EQ(sheet.RowCount(), 4); // the last stored row; a merge adds none
    EXPECT_EQ(sheet.Text(0, 0), QStringLiteral("名称"));
    EXPECT_EQ(sheet.Text(0, 1), QString());
    EXPECT_EQ(sheet.Text(0, 2), QStringLiteral("12.5"));
    EXPECT_EQ(sheet.Text(1, 0), QStringLiteral(" 101-1 "));
    EXPECT_EQ(sheet.Text(1, 1), QStringLiteral("0.3"));
    EXPECT_EQ(sheet.Text(1, 2), QStringLiteral("1520"));
    EXPECT_EQ(sheet.Row(2).CellCount(), 4);
    EXPECT_EQ(sheet.Text(3, 0), QStringLiteral("合并区"));
    EXPECT_EQ(sheet.Row(3).cells[0].rowSpan, 2);
    EXPECT_EQ(sheet.Row(3).cells[0].colSpan, 3);
    EXPECT_EQ(sheet.Row(0).cells[0].rowSpan, 1);
    EXPECT_EQ(sheet.Row(99).CellCount(), 0);
}

// Reading a sheet of thousands of rows tells its progress as it goes: in
// growing percents (never once per row) up to 100, the same with the texts
// shared or written inline; the sheet read is the same as without progress.
TEST_F(XlsxRead, ALargeSheetTellsItsProgressAsItIsRead)
{
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 2000; ++i)
        rows.push_back({ QStringLiteral("101-%1").arg(i), QStringLiteral("子目%1").arg(i), 2.5, double(i) });
    for (const bool inlineStrings : { false, true }) {
        SCOPED_TRACE(inlineStrings ? "inline strings" : "shared strings");
        const QString path = file(QStringLiteral("large.xlsx"));
        if (inlineStrings) {
            lxw_workbook_options options = {};
            options.constant_memory = LXW_TRUE;
            lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
            lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
            for (size_t r = 0; r < rows.size(); ++r) {
                worksheet_write_string(sheet, lxw_row_t(r), 0, rows[r][0].toString().toUtf8().constData(), nullptr);
                worksheet_write_string(sheet, lxw_row_t(r), 1, rows[r][1].toString().toUtf8().constData(), nullptr);
                worksheet_write_number(sheet, lxw_row_t(r), 2, 2.5, nullptr);
                worksheet_write_number(sheet, lxw_row_t(r), 3, double(r), nullptr);
            }
            ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
        } else {
            writeXlsx(path, rows);
        }
        QList<int> told;
        const ExcelSheet sheet = LoadExcelSheet(path, {}, [&](int percent) { told << percent; });
        ASSERT_EQ(sheet.RowCount(), 2000);
        EXPECT_EQ(sheet.Text(1999, 1), QStringLiteral("子目1999"));
        EXPECT_EQ(sheet.Text(1234, 3), QStringLiteral("1234"));
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), 100);
        EXPECT_GE(told.size(), 20) << "moves while the sheet is read";
        EXPECT_LE(told.size(), 100);
        EXPECT_TRUE(std::adjacent_find(told.begin(), told.end(), std::greater_equal<int>()) == told.end())
            << "each figure grows";
        EXPECT_GT(told.first(), 0);
        // Half the figures are told before the last rows are read.
        EXPECT_LT(told.at(told.size() / 2), 80);
    }
}

TEST_F(XlsxRead, InlineStringsAndTheActiveSheetAreRead)
{
    const QString path = file(QStringLiteral("b.xlsx"));
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE; // writes inline strings
    lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* first = workbook_add_worksheet(book, "一");
    lxw_worksheet* second = workbook_add_worksheet(book, "二");
    worksheet_write_string(first, 0, 0, "第一张", nullptr);
    worksheet_write_string(second, 0, 1, "第二张", nullptr);
    worksheet_activate(second);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    const ExcelSheet sheet = LoadExcelSheet(path);
    EXPECT_EQ(sheet.Text(0, 1), QStringLiteral("第二张"));
    EXPECT_EQ(sheet.Text(0, 0), QString());
}

TEST_F(XlsxRead, AnXlsFileReadsThroughTheOldFormatReaderWithItsMergedAreas)
{
    // Made by python3-xlwt (see fixtures/make_ledger_xls.py).
    const ExcelSheet sheet = LoadExcelSheet(QStringLiteral(QM_EXCEL_FIXTURES "/ledger.xls"));
    EXPECT_EQ(sheet.Text(0, 6), QStringLiteral("清单数量"));
    EXPECT_EQ(sheet.Text(3, 2), QStringLiteral("101-1"));
    EXPECT_EQ(sheet.Text(3, 5), QStringLiteral("12000.5"));
    EXPECT_EQ(sheet.Text(5, 6), QStringLiteral("1520.75"));
    EXPECT_EQ(sheet.Text(2, 0), QStringLiteral("1.1"));
    EXPECT_EQ(sheet.Text(7, 0), QStringLiteral("合并"));
    EXPECT_EQ(sheet.Row(7).cells[0].rowSpan, 2);
    EXPECT_EQ(sheet.Row(7).cells[0].colSpan, 2);
}

// One workbook saved by LibreOffice as .xls and .xlsx, and by gnumeric as
// .xls: formula results, dates, times and truth values read alike.
TEST_F(XlsxRead, AWorkbookReadsTheSameFromItsXlsAndXlsxCopies)
{
    const ExcelSheet xlsx = LoadExcelSheet(QStringLiteral(QM_XLS_FIXTURES "/contract_bills.lo.xlsx"));
    EXPECT_EQ(xlsx.Text(2, 5), QStringLiteral("19550558"));
    EXPECT_EQ(xlsx.Text(2, 6), QStringLiteral("2024-05-01"));
    EXPECT_EQ(xlsx.Text(3, 6), QStringLiteral("2024-05-01 08:30:00"));
    EXPECT_EQ(xlsx.Text(4, 6), QStringLiteral("14:15:30"));
    for (const char* name : { "contract_bills.lo.xls", "contract_bills.gnumeric.xls" }) {
        SCOPED_TRACE(name);
        const ExcelSheet xls = LoadExcelSheet(QStringLiteral(QM_XLS_FIXTURES "/") + QLatin1String(name));
        ASSERT_EQ(xls.RowCount(), xlsx.RowCount());
        for (int r = 0; r < xls.RowCount(); ++r) {
            for (int c = 0; c < std::max(xls.Row(r).CellCount(), xlsx.Row(r).CellCount()); ++c)
                EXPECT_EQ(xls.Text(r, c), xlsx.Text(r, c)) << "row " << r << " column " << c;
        }
    }
}

TEST_F(XlsxRead, AnXlsFileWhoseStructureCannotBeFollowedIsRefusedNotReadInPart)
{
    // The cells are readable but the directory that leads to the merged
    // areas is cut off: nobody can tell which cells are merged.
    QFile source(QStringLiteral(QM_EXCEL_FIXTURES "/flat_ledger_merged.xls"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    ASSERT_EQ(ReadXlsActiveSheet(bytes)->mergedRanges.size(), 3u);
    const QByteArray broken = bytes.left(512) + QByteArray(bytes.size() - 512, '\xff');
    EXPECT_FALSE(ReadXlsActiveSheet(broken).has_value());
    EXPECT_FALSE(ReadXlsActiveSheet(bytes.left(300)).has_value());
    const QString path = file(QStringLiteral("broken.xls"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(broken);
    out.close();
    EXPECT_THROW(LoadExcelSheet(path), EExcelFile);
}

TEST_F(XlsxRead, HostileAndDamagedWorkbooksAreRefusedWithAMessage)
{
    struct Case {
        const char* what;
        QByteArray sheet;
        QByteArray shared;
        ExcelReadLimits limits;
        const char* message;
    };
    ExcelReadLimits fewRows;
    fewRows.maxRows = 3;
    ExcelReadLimits smallParts;
    smallParts.maxPartBytes = 100;
    ExcelReadLimits fewCells;
    fewCells.maxCells = 20000;
    ExcelReadLimits fewStrings;
    fewStrings.maxSharedStrings = 1;
    QByteArray farRight = "<worksheet><sheetData>";
    for (int r = 1; r <= 300; ++r)
        farRight += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"/></row>";
    farRight += "</sheetData></worksheet>";
    QByteArray manyMerges;
    for (int r = 1; r <= 20001; ++r)
        manyMerges += "<mergeCell ref=\"A" + QByteArray::number(r) + ":B" + QByteArray::number(r) + "\"/>";
    QByteArray deep = "<worksheet><sheetData>";
    for (int i = 0; i < 100; ++i)
        deep += "<x>";
    const Case cases[] = {
        { "entities", "<!DOCTYPE w [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]><worksheet>&b;</worksheet>", {}, {},
            "文档类型声明" },
        { "nesting", deep, {}, {}, "嵌套过深" },
        { "rows", "<worksheet><sheetData><row r=\"9\"><c r=\"A9\"><v>1</v></c></row></sheetData></worksheet>", {},
            fewRows, "行数超过3行" },
        { "part size", QByteArray("<worksheet>") + QByteArray(200, ' ') + "</worksheet>", {}, smallParts,
            "解压后超过" },
        { "wide rows",
            "<worksheet><sheetData><row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"XFD2\"><v>1</v></c></row></sheetData></worksheet>",
            {}, fewCells, "单元格超过20000个" },
        { "strings", "<worksheet/>", "<sst><si><t>a</t></si><si><t>b</t></si></sst>", fewStrings, "共享字符串超过1个" },
        { "bad index", "<worksheet><sheetData><row><c t=\"s\"><v>7</v></c></row></sheetData></worksheet>", {}, {},
            "共享字符串序号" },
        { "broken xml", "<worksheet><sheetData><row>", {}, {}, "XML格式错误" },
        // Within the old limits, each of these cost gigabytes.
        { "blanks that pack to almost nothing", QByteArray("<worksheet>") + QByteArray(20 << 20, ' ') + "</worksheet>",
            {}, {}, "解压后超过" },
        { "a declared count of strings", "<worksheet/>", "<sst uniqueCount=\"4000001\"><si><t>a</t></si></sst>", {},
            "共享字符串超过1000000个" },
        { "empty cells far to the right", farRight, {}, {}, "单元格超过4000000个" },
        { "merged areas far to the right",
            "<worksheet><sheetData/><mergeCells><mergeCell ref=\"XFB1:XFC1\"/><mergeCell ref=\"XFB2:XFC3\"/>"
            "</mergeCells></worksheet>",
            {}, fewCells, "单元格超过20000个" },
        { "many merged areas", "<worksheet><sheetData/><mergeCells>" + manyMerges + "</mergeCells></worksheet>", {},
            fewCells, "单元格超过20000个" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = handMade(c.sheet, c.shared);
        try {
            LoadExcelSheet(path, c.limits);
            ADD_FAILURE() << "not refused";
        } catch (const EExcelFile& error) {
            EXPECT_TRUE(error.userMessage().contains(QString::fromUtf8(c.message)))
                << error.userMessage().toStdString();
        }
    }
}

// The sheet is unpacked as it is read, a block at a time: texts that span
// the blocks read whole, and a sheet damaged in its middle is told as a
// damaged file, not by what its text looks like where the damage begins.
TEST_F(XlsxRead, ALargeSheetReadsWholeAndADamagedOneIsToldAsDamaged)
{
    const auto name = [](int r) { return QStringLiteral("第%1段路基挖方（含弃方运输）").arg(r); };
    std::vector<std::vector<QVariant>> rows;
    for (int r = 0; r < 4000; ++r)
        rows.push_back({ name(r), double(r) + 0.25, QStringLiteral("m³") });
    const QString path = file(QStringLiteral("large.xlsx"));
    writeXlsx(path, rows);
    const ExcelSheet sheet = LoadExcelSheet(path);
    ASSERT_EQ(sheet.RowCount(), 4000);
    int wrong = 0;
    for (int r = 0; r < 4000; ++r) {
        wrong += sheet.Text(r, 0) != name(r) || sheet.Text(r, 1) != ExcelNumberText(r + 0.25)
            || sheet.Text(r, 2) != QStringLiteral("m³") || sheet.Row(r).CellCount() != 3;
    }
    EXPECT_EQ(wrong, 0);

    QByteArray bytes = readFile(path);
    const qsizetype sheetPart = bytes.indexOf("xl/worksheets/sheet1.xml"); // its local header
    ASSERT_GE(sheetPart, 0);
    for (qsizetype i = sheetPart + 2000; i < sheetPart + 2064; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    writeFile(file(QStringLiteral("damaged.xlsx")), bytes);
    try {
        LoadExcelSheet(file(QStringLiteral("damaged.xlsx")));
        ADD_FAILURE() << "read";
    } catch (const EExcelFile& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("已损坏"))) << error.userMessage().toStdString();
    }
}

// A stored (unpacked) sheet whose bytes were changed after it was written
// fails its checksum: it is told as a damaged file, not by the odd cell its
// changed text names.
TEST_F(XlsxRead, ASheetThatFailsItsChecksumIsToldAsDamagedWhateverItsText)
{
    const QList<std::pair<QByteArray, QByteArray>> parts {
        { "xl/workbook.xml",
            "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
        { "xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>" },
        { "xl/worksheets/sheet1.xml",
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>" },
    };
    const QString path = file(QStringLiteral("stored.xlsx"));
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : parts) {
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, 0);
        ASSERT_GE(index, 0);
        ASSERT_EQ(zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
    EXPECT_EQ(LoadExcelSheet(path).Text(0, 0), QStringLiteral("1"));

    QByteArray bytes = readFile(path);
    const qsizetype cell = bytes.indexOf("<c r=\"A1\">");
    ASSERT_GE(cell, 0);
    bytes[cell + 6] = '!';
    writeFile(file(QStringLiteral("changed.xlsx")), bytes);
    try {
        LoadExcelSheet(file(QStringLiteral("changed.xlsx")));
        ADD_FAILURE() << "read";
    } catch (const EExcelFile& error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("已损坏"))) << error.userMessage().toStdString();
    }
}

TEST_F(XlsxRead, FilesThatAreNoWorkbookAreRefused)
{
    writeFile(file(QStringLiteral("x.xlsx")), "not a zip at all");
    writeFile(file(QStringLiteral("x.xls")), "not a workbook either");
    writeFile(file(QStringLiteral("x.csv")), "a,b");
    for (const char* name : { "x.xlsx", "x.xls", "x.csv", "missing.xlsx" }) {
        SCOPED_TRACE(name);
        EXPECT_THROW(LoadExcelSheet(file(QString::fromLatin1(name))), EExcelFile);
    }
    ExcelReadLimits tiny;
    tiny.maxFileBytes = 4;
    EXPECT_THROW(LoadExcelSheet(file(QStringLiteral("x.xlsx")), tiny), EExcelFile);
}

} // namespace
