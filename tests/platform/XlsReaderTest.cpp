#include "platform/XlsReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"
#include "tests/support/XlsBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace
{

const QString templatePath = QStringLiteral(QM_DATA_SOURCE_DIR "/Template.xls");

// The row whose first cell reads key, or -1.
int rowOfKey(const XlsReader& xls, const QString& key)
{
    for (int row = 0; row < xls.rowCount(); ++row)
        if (xls.cellText(row, 0) == key)
            return row;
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
    EXPECT_EQ(xls.cellText(row, 2), QString());
    EXPECT_EQ(xls.cellNumber(row, 2), std::nullopt);

    const int adjustment = rowOfKey(xls, QStringLiteral("7.1"));
    ASSERT_GT(adjustment, 0);
    EXPECT_EQ(xls.cellText(adjustment, 5), QStringLiteral("54"));
    EXPECT_EQ(xls.cellNumber(adjustment, 5), 54.0);
    // A text cell holding a plain number reads as that number too.
    EXPECT_EQ(xls.cellNumber(adjustment, 0), 7.1);
    EXPECT_EQ(xls.cellNumber(adjustment, 3), std::nullopt);
}

TEST(XlsReader, CellsOutsideTheSheetAreEmpty)
{
    const XlsReader xls(templatePath);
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
    const QByteArray workbook = original.readAll();

    const QTemporaryDir dir;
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
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        try {
            XlsReader xls(path);
            ADD_FAILURE() << "opened a bad workbook";
        } catch (const EXlsReader& e) {
            EXPECT_TRUE(e.userMessage().contains(path));
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(c.messagePart))) << e.what();
        }
    }
}

TEST(XlsReader, ReadsTheSheetTheWorkbookWasShowing)
{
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
        ASSERT_EQ(xls.mergedRanges().size(), 1u);
        EXPECT_EQ(xls.mergedRanges()[0].firstRow, c.mergedFirstRow);
    }
}

TEST(XlsReader, ReadsBothSectorSizesAndAWorkbookInTheMiniStream)
{
    const QTemporaryDir dir;
    for (const XlsCompoundLayout& layout : { XlsCompoundLayout { 9, false }, XlsCompoundLayout { 12, false },
             XlsCompoundLayout { 9, true }, XlsCompoundLayout { 12, true } }) {
        SCOPED_TRACE(testing::Message() << layout.sectorShift << (layout.inMiniStream ? " mini" : ""));
        const QString path = dir.filePath(QStringLiteral("layout.xls"));
        writeFile(path, BuildSmallXls(layout).bytes);
        const XlsReader xls(path);
        EXPECT_EQ(xls.cellText(0, 0), QStringLiteral("1.5"));
        EXPECT_EQ(xls.cellNumber(1, 1), 2.0);
        ASSERT_EQ(xls.mergedRanges().size(), 1u);
        EXPECT_EQ(xls.mergedRanges()[0].lastRow, 3);
    }
}

// Compound files whose structure would make the cell reader read outside its
// buffers, loop, or take memory far beyond the file's size: each is refused
// before the cell reader sees it.
TEST(XlsReader, RefusesCompoundFilesThatWouldMisleadTheCellReader)
{
    using Damage = std::function<void(XlsTestFile&)>;
    struct Case {
        const char* what;
        XlsCompoundLayout layout;
        Damage damage;
    };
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

// freexl sets aside every cell the sheets declare (each DIMENSIONS record
// anew) when it opens a file: a file of a few kilobytes could declare
// gigabytes of them.
TEST(XlsReader, RefusesSheetsThatDeclareMoreCellsThanTheLimit)
{
    const auto sheet = [](std::optional<std::pair<uint32_t, uint16_t>> dimensions, int copies = 1) {
        return XlsTestSheet { "S", { { 0, 0, 1 } }, {}, dimensions, copies };
    };
    XlsTestSheet farCell { "S", { { 0, 0, 1 }, { 65535, 255, 2 } }, {}, std::nullopt, 0 };
    struct Case {
        const char* what;
        std::vector<XlsTestSheet> sheets;
    };
    const Case cases[] = {
        { "16 million rows", { sheet(std::pair(16000000u, uint16_t(1))) } },
        { "4 thousand million rows of no columns", { sheet(std::pair(0xFFFFFFFFu, uint16_t(0))) } },
        { "a declaration repeated", { sheet(std::pair(1000000u, uint16_t(1)), 5) } },
        { "six sheets", std::vector<XlsTestSheet>(6, sheet(std::pair(1000000u, uint16_t(1)))) },
        { "no declaration and a cell far away", { farCell } },
    };
    const QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("declared.xls"));
        writeFile(path, BuildXlsCompoundFile(BuildBiffWorkbook(c.sheets)).bytes);
        try {
            XlsReader xls(path);
            ADD_FAILURE() << "opened";
        } catch (const EXlsReader& e) {
            EXPECT_TRUE(e.userMessage().contains(path));
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("超出了可以导入的范围"))) << e.what();
        }
    }

    // Up to the limit the sheet is read.
    const QString path = dir.filePath(QStringLiteral("small.xls"));
    writeFile(path, BuildXlsCompoundFile(BuildBiffWorkbook({ sheet(std::pair(3u, uint16_t(2))) })).bytes);
    EXPECT_EQ(XlsReader(path, 6).cellText(0, 0), QStringLiteral("1"));
    EXPECT_THROW(XlsReader(path, 5), EXlsReader);
}
