/*
 * These tests check that XlsReader turns an .xls workbook into the texts, numbers and merged
 * ranges of one sheet, and that it refuses bad files with EXlsReader from its constructor. The
 * input is the shipped template, fixtures saved by LibreOffice and Gnumeric, or a workbook made on
 * the spot: XlsTestSheet values go through BuildBiffWorkbook into a stream, BuildXlsCompoundFile
 * wraps that stream, and the bytes are written to a temporary directory for the reader to open.
 * Damaged input is made by changing bytes or records before that write. A refusal must name the
 * path and give the right reason, so one kind of failure can't pass for another.
 */
#include "platform/XlsReader.h"

#include "platform/XlsCompoundFile.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XlsBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// The macro must expand to a string literal, since it is joined to the file name at compile time.
const QString templatePath = QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls");

// The row whose first cell reads key, or -1.
int rowOfKey(const XlsReader& xls, const QString& key)
{
    // Searches from the top, so of several rows with the same key the first is found.
    for (int row = 0; row < xls.rowCount(); ++row)
        if (xls.cellText(row, 0) == key)
            return row;
    // Callers assert a row greater than 0, which rules out both this value and the heading row.
    return -1;
}

} // namespace

TEST(XlsReader, ReadsTheFirstSheetOfTheShippedTemplate)
{
    const XlsReader xls(templatePath);
    ASSERT_GE(xls.rowCount(), 2);
    ASSERT_EQ(xls.columnCount(), 7);
    const QStringList header = { QStringLiteral("层次编号"), QStringLiteral("项目节编号"), QStringLiteral("清单子目号"),
        QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("ID"), QStringLiteral("标志") };
    for (int column = 0; column < header.size(); ++column)
        EXPECT_EQ(xls.cellText(0, column), header[column]);

    // Hierarchy numbers are stored as text, so 1.3.10 does not collapse into a number.
    const int row = rowOfKey(xls, QStringLiteral("1.3.10"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(xls.cellText(row, 1), QStringLiteral("1-3-10"));
    EXPECT_EQ(xls.cellText(row, 3), QStringLiteral("水泥混凝土面层"));
    // An empty cell is an empty text and no number at all, rather than 0.
    EXPECT_EQ(xls.cellText(row, 2), QString());
    EXPECT_EQ(xls.cellNumber(row, 2), std::nullopt);

    const int adjustment = rowOfKey(xls, QStringLiteral("7.1"));
    ASSERT_GT(adjustment, 0);
    // One cell read both ways: the text has no decimal part, and the number is the same value as a
    // double.
    EXPECT_EQ(xls.cellText(adjustment, 5), QStringLiteral("54"));
    EXPECT_EQ(xls.cellNumber(adjustment, 5), 54.0);
    // A text cell holding a plain number reads as that number too.
    EXPECT_EQ(xls.cellNumber(adjustment, 0), 7.1);
    EXPECT_EQ(xls.cellNumber(adjustment, 3), std::nullopt);
}

TEST(XlsReader, CellsOutsideTheSheetAreEmpty)
{
    const XlsReader xls(templatePath);
    // One step outside each edge: the counts themselves are the first indexes past the end. The
    // first pair spells out its type, which the other braces then take.
    for (auto [row, column] : { std::pair { -1, 0 }, { 0, -1 }, { xls.rowCount(), 0 }, { 0, xls.columnCount() } }) {
        SCOPED_TRACE(testing::Message() << row << "," << column);
        EXPECT_EQ(xls.cellText(row, column), QString());
        EXPECT_EQ(xls.cellNumber(row, column), std::nullopt);
    }
}

TEST(XlsReader, RefusesMissingAndDamagedFilesWithAClearMessage)
{
    QFile original(templatePath);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The intact template is the raw material for the truncated and the headerless case.
    const QByteArray workbook = original.readAll();

    const QTemporaryDir dir;
    // An empty QByteArray and nullopt differ: the first makes a file of zero bytes, the second
    // makes none. The truncated case keeps the first third of the template; the headerless one
    // overwrites just the first 512 bytes and leaves the rest as it was.
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // nullopt: no file at all
        const char* messagePart;
    } cases[] = {
        { "missing.xls", std::nullopt, "不存在" },
        { "empty.xls", QByteArray(), "已损坏" },
        { "text.xls", QByteArray("层次编号\t名称\n1\t总则\n"), "已损坏" },
        { "truncated.xls", workbook.left(workbook.size() / 3), "已损坏" },
        { "no-header.xls", QByteArray(512, '\xff') + workbook.mid(512), "已损坏" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.content) {
            // The file lives only in this block, so it is flushed and closed before the reader
            // opens the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        try {
            XlsReader xls(path);
            // Reached only if the constructor did not throw; no cell needs to be read for a
            // refusal.
            ADD_FAILURE() << "opened a bad workbook";
        } catch (const EXlsReader& e) {
            EXPECT_TRUE(e.userMessage().contains(path));
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(c.messagePart))) << e.what();
        }
    }
}

TEST(XlsReader, ReadsTheSheetTheWorkbookWasShowing)
{
    // The sheets differ in their first cell, their width and the row where their merged range
    // starts, so each check below tells which one was read. The second is 3 columns wide because
    // of its cell at row 1, column 2.
    const XlsTestSheet first { "One", { { 0, 0, 11 } }, { { 0, 1, 0, 0 } } };
    const XlsTestSheet second { "Two", { { 0, 0, 22 }, { 1, 2, 23 } }, { { 3, 4, 0, 2 } } };
    const QTemporaryDir dir;
    struct Case {
        int activeTab;
        const char* firstCell;
        int columns;
        int mergedFirstRow;
    } cases[] = {
        { 1, "22", 3, 3 },
        { 0, "11", 1, 0 },
        { 7, "11", 1, 0 },
    }; // tab 7 names no sheet: the first is read
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activeTab);
        const QString path = dir.filePath(QStringLiteral("active%1.xls").arg(c.activeTab));
        writeFile(path, BuildXlsCompoundFile(BuildBiffWorkbook({ first, second }, c.activeTab)).bytes);
        const XlsReader xls(path);
        EXPECT_EQ(xls.cellText(0, 0), QString::fromLatin1(c.firstCell));
        EXPECT_EQ(xls.columnCount(), c.columns);
        // Exactly one range: those of the sheet that was not chosen must not be mixed in.
        ASSERT_EQ(xls.mergedRanges().size(), 1u);
        EXPECT_EQ(xls.mergedRanges()[0].firstRow, c.mergedFirstRow);
    }
}

TEST(XlsReader, ReadsBothSectorSizesAndAWorkbookInTheMiniStream)
{
    const QTemporaryDir dir;
    // The first field is the sector size as a power of two: 9 gives 512 bytes and 12 gives 4096.
    // The second puts the workbook into the mini stream, which is reached through a table of its
    // own.
    for (const XlsCompoundLayout& layout : { XlsCompoundLayout { 9, false }, XlsCompoundLayout { 12, false },
             XlsCompoundLayout { 9, true }, XlsCompoundLayout { 12, true } }) {
        SCOPED_TRACE(testing::Message() << layout.sectorShift << (layout.inMiniStream ? " mini" : ""));
        const QString path = dir.filePath(QStringLiteral("layout.xls"));
        writeFile(path, BuildSmallXls(layout).bytes);
        const XlsReader xls(path);
        // The expected cells are the same for every layout, since the container must not affect
        // the content.
        EXPECT_EQ(xls.cellText(0, 0), QStringLiteral("1.5"));
        EXPECT_EQ(xls.cellNumber(1, 1), 2.0);
        ASSERT_EQ(xls.mergedRanges().size(), 1u);
        EXPECT_EQ(xls.mergedRanges()[0].lastRow, 3);
    }
}

// Compound files whose structure would make a reader read outside its
// buffers, loop, or take memory far beyond the file's size: each is refused
// before any cell is read.
TEST(XlsReader, RefusesCompoundFilesThatWouldMisleadTheCellReader)
{
    using Damage = std::function<void(XlsTestFile&)>;
    // The layout builds the file and damage then patches single fields, so each case differs from
    // a readable file in one respect. The cases with an empty damage are wrong through their
    // sector size alone: 2^16 or 2^7 bytes.
    struct Case {
        const char* what;
        XlsCompoundLayout layout;
        Damage damage;
    };
    // Header fields sit at fixed offsets from the file's start, and directory fields at offsets
    // within an entry: entry 0 is the root, entry 1 the workbook. Sector 0 holds the sector table,
    // four bytes for each sector, so writing a sector's own number into its slot makes a chain
    // that never ends. A name length counts bytes of UTF-16 in a field of 64, so both 66 and the
    // odd 21 are impossible. The root's size is that of the mini stream; at 64 bytes it can't hold
    // the workbook.
    const Case cases[] = {
        { "sectors of 64 KiB", { 16, false }, [](XlsTestFile&) {} },
        { "sectors of 128 bytes", { 7, false }, [](XlsTestFile&) {} },
        { "a table sector named twice", {}, [](XlsTestFile& f) { f.Set32(0x4C + 4, 0); } },
        { "a table sector past the file", {}, [](XlsTestFile& f) { f.Set32(0x4C + 4, 5000); } },
        { "the directory chained to itself", { 12, false },
            [](XlsTestFile& f) { f.Set32(f.SectorAt(0) + 4 * f.directorySector, f.directorySector); } },
        { "the workbook's chain coming back to its start", {},
            [](XlsTestFile& f) { f.Set32(f.SectorAt(0) + 4 * f.streamSector, f.streamSector); } },
        { "a root entry name of 65535 bytes", {}, [](XlsTestFile& f) { f.Set16(f.EntryAt(0) + 0x40, 0xFFFF); } },
        { "a root entry name of 66 bytes", {}, [](XlsTestFile& f) { f.Set16(f.EntryAt(0) + 0x40, 66); } },
        { "a name of an odd length", {}, [](XlsTestFile& f) { f.Set16(f.EntryAt(0) + 0x40, 21); } },
        { "the workbook starting past the file", {}, [](XlsTestFile& f) { f.Set32(f.EntryAt(1) + 0x74, 4000); } },
        { "the workbook longer than its chain", {}, [](XlsTestFile& f) { f.Set32(f.EntryAt(1) + 0x78, 90000); } },
        { "the mini stream starting past the file", { 9, true },
            [](XlsTestFile& f) { f.Set32(f.EntryAt(0) + 0x74, 4000); } },
        { "the workbook longer than the mini stream", { 9, true },
            [](XlsTestFile& f) { f.Set32(f.EntryAt(0) + 0x78, 64); } },
        { "a mini table counted past the file", { 9, true }, [](XlsTestFile& f) { f.Set32(0x40, 100000); } },
        { "a table extension counted past the file", {}, [](XlsTestFile& f) { f.Set32(0x48, 100000); } },
    };
    const QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XlsTestFile file = BuildSmallXls(c.layout);
        // Must come after the build, which fills in the sector numbers the patches use, and before
        // the write.
        c.damage(file);
        const QString path = dir.filePath(QStringLiteral("hostile.xls"));
        writeFile(path, file.bytes);
        try {
            XlsReader xls(path);
            ADD_FAILURE() << "opened a hostile workbook";
        } catch (const EXlsReader& e) {
            EXPECT_TRUE(e.userMessage().contains(path));
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("已损坏"))) << e.what();
        }
    }
}

// What the sheets declare of their size is no bound: a few cells under a
// declaration of millions are read. The bound is the cells the active sheet
// holds, counted up to each row's last cell.
TEST(XlsReader, ReadsSheetsThatDeclareMoreThanTheyHoldAndBoundsTheCellsHeld)
{
    // A sheet with a single cell under a declared size of rows and columns; copies says how often
    // that declaration is written.
    const auto sheet = [](std::optional<std::pair<uint32_t, uint16_t>> dimensions, int copies = 1) {
        return XlsTestSheet { "S", { { 0, 0, 1 } }, {}, dimensions, copies };
    };
    // Zero copies leave the declaration out. The far cell is in the last row and column the format
    // allows, so the sheet measures 65536 by 256, yet only 1 + 256 = 257 cells count as held.
    XlsTestSheet farCell { "S", { { 0, 0, 1 }, { 65535, 255, 2 } }, {}, std::nullopt, 0 };
    struct Case {
        const char* what;
        std::vector<XlsTestSheet> sheets;
        int rows;
        int columns;
    };
    // Where a size is declared, the expected size is still 1 by 1: it follows the cells found.
    const Case cases[] = {
        { "16 million rows", { sheet(std::pair(16000000u, uint16_t(1))) }, 1, 1 },
        { "4 thousand million rows of no columns", { sheet(std::pair(0xFFFFFFFFu, uint16_t(0))) }, 1, 1 },
        { "a declaration repeated", { sheet(std::pair(1000000u, uint16_t(1)), 5) }, 1, 1 },
        { "six sheets", std::vector<XlsTestSheet>(6, sheet(std::pair(1000000u, uint16_t(1)))), 1, 1 },
        { "no declaration and a cell far away", { farCell }, 65536, 256 },
    };
    const QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("declared.xls"));
        writeFile(path, BuildXlsCompoundFile(BuildBiffWorkbook(c.sheets)).bytes);
        const XlsReader xls(path);
        EXPECT_EQ(xls.cellText(0, 0), QStringLiteral("1"));
        EXPECT_EQ(xls.rowCount(), c.rows);
        EXPECT_EQ(xls.columnCount(), c.columns);
    }

    // Two cells, the second three columns into its row: four cells held.
    const XlsTestSheet two { "S", { { 0, 0, 1 }, { 1, 2, 3 } }, {}, std::pair(60000u, uint16_t(200)) };
    const QString path = dir.filePath(QStringLiteral("small.xls"));
    writeFile(path, BuildXlsCompoundFile(BuildBiffWorkbook({ two })).bytes);
    // The limit is inclusive. Row 0 counts one cell and row 1 counts three, up to its last column,
    // so 4 is just enough and 3 below is not.
    EXPECT_EQ(XlsReader(path, 4).cellText(1, 2), QStringLiteral("3"));
    try {
        XlsReader xls(path, 3);
        ADD_FAILURE() << "opened";
    } catch (const EXlsReader& e) {
        EXPECT_TRUE(e.userMessage().contains(path));
        // Too large is not damaged: the user gets a different message for it.
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("超出了可以导入的范围"))) << e.what();
    }
}

namespace
{

// The directory of the saved workbooks, also from a macro that must be a string literal.
const QString fixtures = QStringLiteral(QM_XLS_FIXTURES);

// The format stores its numbers with the low byte first, so 0x00FD becomes FD 00 whatever the byte
// order of the machine.
QByteArray le16(uint16_t value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xFF);
    bytes[1] = char(value >> 8);
    return bytes;
}

QByteArray le32(uint32_t value)
{
    // The low half goes first: 0x00010002 becomes 02 00 01 00.
    return le16(uint16_t(value & 0xFFFF)) + le16(uint16_t(value >> 16));
}

// A cell record's row, column and style (0).
QByteArray cellPlace(int row, int column)
{
    return le16(uint16_t(row)) + le16(uint16_t(column)) + le16(0);
}

// A text cell that holds only an index into the shared string table, counted from 0. The index is
// not checked here, so a test can point past the table.
QByteArray labelSst(int row, int column, uint32_t index)
{
    return BiffRecord(0x00FD, cellPlace(row, column) + le32(index));
}

// The shared string table's record: counts, then the strings' bytes as given.
QByteArray sstRecord(uint32_t count, const QByteArray& strings)
{
    // The format counts the uses of strings and the distinct strings separately; one number serves
    // for both here. It need not match the strings given, which the damaged cases rely on.
    return BiffRecord(0x00FC, le32(count) + le32(count) + strings);
}

// Carries on the record before it. A width byte at the start, where one is needed, is the caller's
// to supply.
QByteArray continueRecord(const QByteArray& data)
{
    return BiffRecord(0x003C, data);
}

// The texts of many_strings.lo.xls, as make_xls_sources.py writes them.
QString longText(int i)
{
    // Must stay in step with the script, or every comparison fails. The remainder by 3 picks the
    // alphabet and a second remainder the length: row 3 repeats six characters 3 times, and row 40
    // has 400 letters after its number. The changing lengths make strings meet record ends at
    // different places.
    if (i % 3 == 0)
        return QStringLiteral("第%1行").arg(i) + QStringLiteral("测量计量支付").repeated(i % 40);
    if (i % 3 == 1)
        return QStringLiteral("row %1 ").arg(i) + QStringLiteral("abcdefghij").repeated(i % 50);
    return QStringLiteral("混合%1 mixed ").arg(i) + QStringLiteral("文字text").repeated(i % 30);
}

} // namespace

// A formula reads as the result the file keeps; a number shown as a date as
// the date; codes keep their zeros.
TEST(XlsReader, ReadsFormulaResultsAndDatesAsLibreOfficeAndGnumericSaveThem)
{
    // The sixth column is quantity times price, rounded: 2022.27 × 9667.63 is about 19550558.12
    // and reads 19550558. The subtotal 19863931 is the sum of the four amounts above it.
    const QStringList rows[] = {
        { "0101", "土工格栅（K0+000）", "m3", "2022.27", "9667.63", "19550558", "2024-05-01", "TRUE" },
        { "101-1-a", "建筑工程一切险", "总额", "1", "125000.5", "125001", "2024-05-01 08:30:00", "FALSE" },
        { "203-1-a", "挖土方", "m3", "15230.5", "8.25", "125652", "14:15:30", "TRUE" },
        { "204-1-b", "利用土方填筑", "m3", "9800", "6.4", "62720", "K0+9800", "TRUE" },
        // A =SUM subtotal; a number shown as a date that is no day stays a number.
        { "", "小计", "", "", "", "19863931", "2e+09", "" },
    };
    // Saved for "Excel 97/2000/XP & 5.0/95", the file keeps an Excel 5.0/95
    // stream beside the Excel 97-2003 one, which is read.
    for (const char* name :
        { "contract_bills.lo.xls", "contract_bills.gnumeric.xls", "contract_bills.gnumeric97and95.xls" }) {
        SCOPED_TRACE(name);
        const XlsReader xls(fixtures + QLatin1Char('/') + QLatin1String(name));
        // The second sheet, the active one, under its merged title.
        EXPECT_EQ(xls.cellText(0, 0), QStringLiteral("某高速公路第1合同段签约合同清单"));
        ASSERT_EQ(xls.mergedRanges().size(), 1u);
        // The title is merged over columns 0 to 7, all eight that are compared below.
        EXPECT_EQ(xls.mergedRanges()[0].lastColumn, 7);
        EXPECT_EQ(xls.cellText(1, 5), QStringLiteral("合价"));
        // Title, headings and five rows of data, which is why data row r is sheet row r + 2.
        ASSERT_EQ(xls.rowCount(), 7);
        for (int r = 0; r < 5; ++r) {
            QStringList cells;
            for (int c = 0; c < 8; ++c)
                cells << xls.cellText(r + 2, c);
            EXPECT_EQ(cells, rows[r]);
        }
        EXPECT_EQ(xls.cellNumber(2, 5), 19550558.0);
        EXPECT_EQ(xls.cellNumber(6, 5), 19863931.0);
        EXPECT_EQ(xls.cellNumber(2, 6), std::nullopt); // a date is no number
    }
}

TEST(XlsReader, ErrorResultsReadAsTheirErrorTexts)
{
    const XlsReader xls(fixtures + QStringLiteral("/contract_bills_errors.lo.xls"));
    // An error is a result with a text but no number, so an import can show it without adding it
    // up.
    EXPECT_EQ(xls.cellText(3, 5), QStringLiteral("#DIV/0!"));
    EXPECT_EQ(xls.cellNumber(3, 5), std::nullopt);
    EXPECT_EQ(xls.cellText(4, 5), QStringLiteral("#REF!"));
    // The row above the errors still reads normally.
    EXPECT_EQ(xls.cellText(2, 5), QStringLiteral("19550558"));
}

TEST(XlsReader, SharedStringsRunningOverSeveralRecordsReadWhole)
{
    const QString path = fixtures + QStringLiteral("/many_strings.lo.xls");
    // The fixture's shared strings do run on in CONTINUE records.
    const std::optional<QByteArray> stream = ReadXlsWorkbookStream(readFile(path));
    ASSERT_TRUE(stream);
    int continuations = 0;
    bool inStrings = false;
    // A record is a type and a length of two bytes each, then its data, so the next one starts 4 +
    // length bytes on. The condition keeps the whole header inside the stream.
    for (qint64 at = 0; at + 4 <= stream->size(); at += 4 + XlsField16(*stream, at + 2)) {
        const uint16_t type = XlsField16(*stream, at);
        // Set by the shared string table and kept only through the CONTINUE records directly after
        // it, so those that continue other records are not counted.
        inStrings = type == 0x00FC || (inStrings && type == 0x003C);
        continuations += inStrings && type == 0x003C;
    }
    // If the fixture ever shrank into one record, the comparison below would still pass but prove
    // nothing about split strings; this check fails instead.
    EXPECT_GE(continuations, 3);

    const XlsReader xls(path);
    ASSERT_EQ(xls.rowCount(), 600);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(xls.cellText(i, 0), longText(i)) << "row " << i;
}

// Where a string's characters go on in the next record, that record starts
// with the width of the characters after; the formatting runs after the
// characters go on without one.
TEST(XlsReader, ReadsStringsSplitOverContinueRecordsByteByByte)
{
    const QByteArray wide = QByteArray::fromHex("4b6dd58b2d4e"); // 测试中
    // The first string has 6 characters: three of one byte here, then, after the width byte 01,
    // three of two bytes in the next record. The second has flags 09, wide with formatting, and
    // its one run of four bytes is cut in the middle; the last record goes on with the run's other
    // two bytes and no width byte. Lengths are passed for the flag bytes because a literal with a
    // zero byte would otherwise end there.
    const QByteArray strings = sstRecord(3, le16(6) + QByteArray("\x00", 1) + "abc")
        + continueRecord(QByteArray("\x01", 1) + wide + le16(2) + QByteArray("\x09", 1) + le16(1)
            + QByteArray::fromHex("1c4e7f89") + QByteArray(2, '\0')) // 东西, half a run
        + continueRecord(QByteArray(2, '\0') + le16(1) + QByteArray("\x00", 1) + "z");
    XlsTestSheet sheet { "S", {}, {} };
    // Raw records in place of the builder's own cells, each pointing at one string of the table.
    sheet.records = labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("continued.xls"));
    writeFile(path, BuildXlsCompoundFile(BuildBiffWorkbook({ sheet }, 0, strings)).bytes);
    const XlsReader xls(path);
    EXPECT_EQ(xls.cellText(0, 0), QStringLiteral("abc测试中"));
    EXPECT_EQ(xls.cellText(0, 1), QStringLiteral("东西"));
    // This string comes after the split run: a reader that took the run's remaining bytes for a
    // width would lose its place and get it wrong.
    EXPECT_EQ(xls.cellText(0, 2), QStringLiteral("z"));
}

// Records whose lengths or counts do not fit are refused as damaged, and
// nothing is read outside them (the sanitizers' builds watch that).
TEST(XlsReader, RefusesCellRecordsThatDoNotFitThemselves)
{
    // globals goes into the workbook's common part and cells into the sheet; a case fills one or
    // both.
    struct Case {
        const char* what;
        QByteArray globals;
        QByteArray cells;
    };
    // A well-formed table of one string, so in the case that uses it only the index 1 is wrong.
    const QByteArray oneString = sstRecord(1, le16(2) + QByteArray("\x00", 1) + "ab");
    // Each record is complete by its own length but promises more than it holds. 65,025 wide
    // characters need 130,050 bytes where 9 follow; two wide characters need 4 bytes and get 3;
    // 500 formatting runs need 2,000 bytes and get none. The row of numbers starts at column 0 and
    // holds two, so it must end at column 1, not 5. The formula's result says that its text is in
    // the next record, which claims 40 characters and has 3.
    const Case cases[] = {
        { "a shared string of 65,025 characters in a 20-byte record",
            sstRecord(1, le16(65025) + QByteArray("\x01", 1) + QByteArray(9, 'x')), labelSst(0, 0, 0) },
        { "a shared string whose characters end early", sstRecord(1, le16(10) + QByteArray("\x00", 1) + "abcde"),
            labelSst(0, 0, 0) },
        { "a wide character cut in half", sstRecord(1, le16(2) + QByteArray("\x01", 1) + "abc"), labelSst(0, 0, 0) },
        { "more shared strings than bytes", sstRecord(1000, le16(2) + QByteArray("\x00", 1) + "ab"),
            labelSst(0, 0, 0) },
        { "formatting runs past the strings", sstRecord(1, le16(1) + QByteArray("\x08", 1) + le16(500) + "a"),
            labelSst(0, 0, 0) },
        { "a shared string index past the table", oneString, labelSst(0, 0, 1) },
        { "a number record shorter than its number", {}, BiffRecord(0x0203, cellPlace(0, 0) + le16(0)) },
        { "numbers of a row whose last column does not match their count", {},
            BiffRecord(0x00BD, le16(0) + le16(0) + le16(0) + le32(2) + le16(0) + le32(6) + le16(5)) },
        { "a text longer than its record", {},
            BiffRecord(0x0204, cellPlace(0, 0) + le16(100) + QByteArray("\x00", 1) + "abc") },
        { "a formula's text result longer than its record", {},
            BiffRecord(0x0006, cellPlace(0, 0) + QByteArray::fromHex("000000000000ffff") + QByteArray(6, '\0'))
                + BiffRecord(0x0207, le16(40) + QByteArray("\x00", 1) + "abc") },
        { "a number format longer than its record",
            BiffRecord(0x041E, le16(164) + le16(30) + QByteArray("\x00", 1) + "yyyy"), {} },
    };
    const QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ordinary cell is in row 1, out of the way of the records under test, which use row
        // 0.
        XlsTestSheet sheet { "S", { { 1, 0, 1.0 } }, {} };
        sheet.records = c.cells;
        const QString path = dir.filePath(QStringLiteral("records.xls"));
        writeFile(path, BuildXlsCompoundFile(BuildBiffWorkbook({ sheet }, 0, c.globals)).bytes);
        try {
            XlsReader xls(path);
            ADD_FAILURE() << "opened";
        } catch (const EXlsReader& e) {
            EXPECT_TRUE(e.userMessage().contains(path));
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("已损坏"))) << e.what();
        }
    }
}

// A small file saved for Excel 97 and 5.0/95 keeps both streams in the mini
// stream, the Excel 5.0/95 one first: the Excel 97-2003 one is followed
// through the mini table.
TEST(XlsReader, ReadsTheExcel97StreamFromTheMiniStreamBesideAnExcel95One)
{
    // Compound files keep streams below 4096 bytes in the mini stream, so a file this small takes
    // another path through the reader than the larger fixture with both formats.
    const XlsReader xls(fixtures + QStringLiteral("/small_bills.gnumeric97and95.xls"));
    ASSERT_EQ(xls.rowCount(), 2);
    EXPECT_EQ(xls.cellText(0, 0), QStringLiteral("清单编号"));
    EXPECT_EQ(xls.cellText(1, 0), QStringLiteral("101-1"));
    EXPECT_EQ(xls.cellText(1, 1), QStringLiteral("保险费"));
}

// A workbook of Excel 5.0/95 alone is refused saying what it is and how to
// save it; the same file damaged keeps the damaged message.
TEST(XlsReader, RefusesAnExcel95WorkbookSayingSo)
{
    const QString excel95 = fixtures + QStringLiteral("/contract_bills.gnumeric95.xls");
    const QByteArray bytes = readFile(excel95);
    const QTemporaryDir dir;
    const QString truncated = dir.filePath(QStringLiteral("truncated95.xls"));
    // Cut to a third, the file can no longer be followed to its workbook, so it counts as damaged
    // whatever format it was.
    writeFile(truncated, bytes.left(bytes.size() / 3));
    const QString noBof = dir.filePath(QStringLiteral("nobof95.xls"));
    QByteArray garbled = bytes;
    const qsizetype book = garbled.indexOf(QByteArray::fromHex("0908080000050500")); // BOF of Excel 5.0/95
    // indexOf gives -1 when the bytes are not found, and writing at that index would be out of
    // bounds.
    ASSERT_GT(book, 0);
    // Changes the type of the stream's opening record while the container around it stays whole,
    // so the stream is found but no longer recognised as Excel 5.0/95.
    garbled[book] = 'x';
    writeFile(noBof, garbled);
    struct Case {
        QString path;
        bool saysExcel95;
    } cases[] = { { excel95, true }, { truncated, false }, { noBof, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            XlsReader xls(c.path);
            ADD_FAILURE() << "opened";
        } catch (const EXlsReader& e) {
            EXPECT_TRUE(e.userMessage().contains(c.path));
            // The checks run both ways: the intact file gets the format's name and the advice on
            // saving but not the damaged message, and the other two get just the reverse.
            EXPECT_EQ(e.userMessage().contains(QStringLiteral("Excel 5.0/95")), c.saysExcel95) << e.what();
            EXPECT_EQ(e.userMessage().contains(QStringLiteral("另存为Excel 97-2003工作簿(.xls)或Excel工作簿(.xlsx)")),
                c.saysExcel95);
            EXPECT_EQ(e.userMessage().contains(QStringLiteral("已损坏")), !c.saysExcel95);
        }
    }
}
