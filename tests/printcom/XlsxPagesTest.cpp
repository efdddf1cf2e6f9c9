// The output data of exported pages and the .xlsx workbook written from it,
// read back by openpyxl.
#include "platform/XlsxWorkbook.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/XlsxPagesWriter.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

TPixelRect rect(int left, int top, int right, int bottom)
{
    return { left, top, right, bottom };
}

// Gives every side width 1, which the workbook shows as a "thin" border.
TBorderRec thinBox()
{
    TBorderRec lines;
    for (double& w : lines.Width)
        w = 1;
    return lines;
}

// Holds output data that a test fills through AddPage and cell(), then either lays out through
// pages() or writes to a file in a temporary folder. Each test gets a fresh fixture, so page
// numbers and files do not carry over.
class XlsxPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes into a
        // folder that was not created.
        ASSERT_TRUE(m_dir.isValid());
        // Upright A4 in centimetres. Tests about orientation set another size later, after their
        // pages are added.
        m_data.SetPaperSize(21.0, 29.7);
    }

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // A text cell on the page numbered page + 1 of the report.
    void cell(int page, const QString& text, const TPixelRect& r, const TFontRec& font = {}, int align = 4)
    {
        // The page counts from 0 here, while AddPage takes numbers from 1: AddPage(1) goes with
        // cell(0, ...). The default align 4 comes out as centred.
        m_data.AddCell(nullptr, page, text, r, font, TShowInfoRec(), thinBox(), align, TCellPadding());
    }

    QString write(const QString& name, bool oneSheet = true, const QString& paper = QStringLiteral("A4"))
    {
        const QString path = file(name);
        // With oneSheet all pages go under each other on one sheet, otherwise each page gets its
        // own.
        ExportPagesToXlsx(m_data, paper, oneSheet, {}, path);
        return path;
    }

    // The list points at the items held by m_data, so it is taken anew for each layout, once the
    // pages are in.
    std::vector<const TPageItem*> pages() const
    {
        std::vector<const TPageItem*> list;
        for (const TPageItem& p : m_data.Pages())
            list.push_back(&p);
        return list;
    }

    // The folder and all workbooks in it are removed when the fixture goes.
    QTemporaryDir m_dir;
    TPrintComOutputData m_data;
};

TEST(ColumnNames, FollowTheSpreadsheetsLetters)
{
    // Letters count without a zero: 26 names of one letter end at index 25, 676 of two end at 701,
    // so 702 starts with "AAA". An index beyond "YZZ" or below 0 falls back to "A".
    const std::pair<int, const char*> cases[] = { { 0, "A" }, { 25, "Z" }, { 26, "AA" }, { 701, "ZZ" }, { 702, "AAA" },
        { 17601, "YZZ" }, { 17602, "A" }, { -1, "A" } };
    for (const auto& [index, name] : cases)
        EXPECT_EQ(ColumnName(index), QLatin1String(name)) << index;
}

TEST_F(XlsxPages, OneCellGivesItsEdgesAndCellA1)
{
    m_data.AddPage(1);
    cell(0, QStringLiteral("计量支付"), rect(100, 50, 200, 80));
    const TXlsxSheetGrid grid = LayOutXlsxSheet(pages());
    // The edges are 0 and the sides of the cell. The empty bands left of 100 and above 50 still
    // get no column or row in the file: the text lands in A1.
    EXPECT_EQ(grid.X, (std::vector<int> { 0, 100, 200 }));
    ASSERT_EQ(grid.Y.size(), 1u);
    EXPECT_EQ(grid.Y[0], (std::vector<int> { 0, 50, 80 }));
    EXPECT_TRUE(grid.Merges.empty());

    const QString out = openpyxl(write(QStringLiteral("one.xlsx")),
        "print(wb.sheetnames, wb.properties.creator)\n"
        "print(ws['A1'].value, ws.max_row, ws.max_column)\n"
        "print(ws.row_dimensions[1].height)\n"
        "print(ws.column_dimensions['A'].width > 12.4, ws.column_dimensions['B'].width > 19.9)\n");
    EXPECT_EQ(out,
        QStringLiteral("['全部页'] Quarvelix\n"
                       "计量支付 1 1\n"
                       "21.975\n"
                       "True True"));
}

TEST_F(XlsxPages, CellOverThreeColumnsIsMergedAndItsNeighboursShareItsFormat)
{
    m_data.AddPage(1);
    cell(0, QStringLiteral("合计"), rect(100, 50, 400, 80));
    cell(0, QStringLiteral("a"), rect(100, 80, 200, 110));
    cell(0, QStringLiteral("b"), rect(200, 80, 300, 110));
    cell(0, QStringLiteral("c"), rect(300, 80, 400, 110));
    const TXlsxSheetGrid grid = LayOutXlsxSheet(pages());
    // The lower row puts edges at 200 and 300 inside the wide cell, which therefore spans three
    // columns. The cells a, b and c span one column each and need no merge.
    ASSERT_EQ(grid.Merges.size(), 1u);
    EXPECT_EQ(grid.Merges[0].Ref, QStringLiteral("A1:C1"));

    // The right border is read from C1, the last cell of the merged range: a covered cell must
    // carry the format too, or the box would lack that side.
    const QString out = openpyxl(write(QStringLiteral("merge.xlsx")),
        "print([str(r) for r in ws.merged_cells.ranges])\n"
        "print(ws['A1'].value, ws['A2'].value, ws['B2'].value, ws['C2'].value)\n"
        "print(ws['C1'].border.right.style, ws['A1'].alignment.horizontal)\n");
    EXPECT_EQ(out, QStringLiteral("['A1:C1']\n合计 a b c\nthin center"));
}

// Texts are never read as formulas or markup, whatever they hold.
TEST_F(XlsxPages, TextsComeBackAsTheyWere)
{
    m_data.AddPage(1);
    const QStringList texts { QStringLiteral("A&B<C"), QStringLiteral("=SUM(A1:A9)"), QStringLiteral("x>y \"q\"") };
    // Each cell starts where the one above ends (50 to 80, 80 to 110, 110 to 140), so the three
    // texts fall into rows 1 to 3.
    for (int i = 0; i < texts.size(); ++i)
        cell(0, texts[i], rect(100, 50 + 30 * i, 200, 80 + 30 * i));
    const QString out = openpyxl(write(QStringLiteral("texts.xlsx")),
        "for r in range(1, 4):\n"
        "    c = ws.cell(row=r, column=1)\n"
        "    print(c.data_type, c.value)\n");
    // Type "s" for "=SUM(A1:A9)" is the point of the check: openpyxl would give "f" for a formula.
    EXPECT_EQ(out, QStringLiteral("s A&B<C\ns =SUM(A1:A9)\ns x>y \"q\""));
}

TEST_F(XlsxPages, SecondPageOnOneSheetNumbersItsRowsOn)
{
    m_data.AddPage(1);
    cell(0, QStringLiteral("一"), rect(100, 50, 300, 80));
    cell(0, QStringLiteral("一a"), rect(100, 80, 200, 110));
    cell(0, QStringLiteral("一b"), rect(100, 110, 200, 140));
    m_data.AddPage(2);
    cell(1, QStringLiteral("二"), rect(100, 50, 300, 80));
    cell(1, QStringLiteral("二a"), rect(100, 80, 300, 110));
    const TXlsxSheetGrid grid = LayOutXlsxSheet(pages());
    // The first page has edges at 50, 80, 110 and 140, which make three rows, so the second page
    // starts at row 4.
    EXPECT_EQ(grid.RowOffsets, (std::vector<int> { 0, 3 }));

    const QString out = openpyxl(write(QStringLiteral("two.xlsx")),
        "print(sorted(str(r) for r in ws.merged_cells.ranges))\n"
        "print([ws.cell(row=r, column=1).value for r in range(1, 6)])\n");
    // The column edges are common to both pages: the edge at 200 comes from the first page only,
    // yet it makes both cells of the second page span A and B.
    EXPECT_EQ(out, QStringLiteral("['A1:B1', 'A4:B4', 'A5:B5']\n['一', '一a', '一b', '二', '二a']"));
}

TEST_F(XlsxPages, FontsPaperMarginsAndOrientation)
{
    // Margins are given in centimetres and come back in inches with two decimals: 1.5 / 2.54 gives
    // 0.59 and 2.0 / 2.54 gives 0.79. "Middle" names no margin, and its 9.0 must not show up in
    // those read back.
    m_data.SetMargin(QStringLiteral("Left"), 1.5);
    m_data.SetMargin(QStringLiteral("Right"), 2.0);
    m_data.SetMargin(QStringLiteral("Middle"), 9.0);
    m_data.AddPage(1);
    TFontRec bold;
    // Size 16 is in pixels and comes back as 16 * 0.75 = 12 points.
    bold.Size = 16;
    bold.Weight = 700;
    bold.Underline = 1;
    cell(0, QStringLiteral("标题"), rect(100, 50, 200, 80), bold);
    m_data.SetPaperSize(29.7, 21.0); // turned after the page was added
    EXPECT_EQ(m_data.Pages()[0].Orientation, QStringLiteral("landscape"));
    const QString script = "c = ws['A1']\n"
                           "print(c.font.sz, c.font.b, c.font.u, c.font.name)\n"
                           "print(ws.page_setup.paperSize, ws.page_setup.orientation)\n"
                           "print(ws.page_margins.left, ws.page_margins.right, ws.page_margins.top)\n";
    EXPECT_EQ(openpyxl(write(QStringLiteral("a4.xlsx")), script),
        QStringLiteral("12.0 True single 宋体\n9 landscape\n0.59 0.79 0.315"));
    // The same font, margins and orientation must hold with a sheet per page, only the paper code
    // changes.
    EXPECT_EQ(openpyxl(write(QStringLiteral("b4.xlsx"), false, QStringLiteral("B4")), script),
        QStringLiteral("12.0 True single 宋体\n12 landscape\n0.59 0.79 0.315"));
}

// The paper as the templates name it, with its size after the short name;
// a paper without a spreadsheet code is printed on A4, as the plain
// workbook writer does.
TEST_F(XlsxPages, SheetsTakeThePaperOfTheTemplatesName)
{
    struct Case {
        const char* name;
        double width, height;
        const char* expected;
    };
    // The orientation follows the width and height, not the name: the first two cases share a name
    // and differ only in the size.
    const Case cases[] = {
        { "A4 210 x 297 mm", 29.7, 21.0, "9 landscape" },
        { "A4 210 x 297 mm", 21.0, 29.7, "9 portrait" },
        { "A3 297 x 420 mm", 42.0, 29.7, "8 landscape" },
        { "ISO B5", 18.2, 25.7, "13 portrait" },
        { "Letter (8.5 x 11 in)", 21.59, 27.94, "1 portrait" },
        { "自定义纸张", 30.0, 20.0, "9 landscape" },
    };
    m_data.AddPage(1);
    cell(0, QStringLiteral("清单支付报表"), rect(100, 50, 200, 80));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is already there, so each new size has to turn it before the next export.
        m_data.SetPaperSize(c.width, c.height);
        for (const bool oneSheet : { true, false }) {
            const QString path = write(QStringLiteral("paper.xlsx"), oneSheet, QString::fromUtf8(c.name));
            EXPECT_EQ(openpyxl(path, "print(ws.page_setup.paperSize, ws.page_setup.orientation)\n"),
                QLatin1String(c.expected));
        }
    }
}

TEST_F(XlsxPages, PerPageSheetsBearThePagesNumbersInTheReport)
{
    // With an offset of 2 the first page added, AddPage(1), is page index 2 of the report. Cells
    // are addressed by that report index, and the sheet name adds 1 to it: "第3页".
    m_data.PageOffset = 2;
    for (int page = 2; page <= 4; ++page) {
        m_data.AddPage(page - 1);
        cell(page, QStringLiteral("页%1").arg(page + 1), rect(100, 50, 200, 80));
    }
    const QString out = openpyxl(write(QStringLiteral("pages.xlsx"), false),
        "print(wb.sheetnames)\n"
        "print([wb[n]['A1'].value for n in wb.sheetnames])\n");
    EXPECT_EQ(out, QStringLiteral("['第3页', '第4页', '第5页']\n['页3', '页4', '页5']"));
}

TEST_F(XlsxPages, BarsBreakLinesAndSwitchWrapOn)
{
    m_data.AddPage(1);
    // The bar becomes a line feed, which shows only with wrapping on. A text without a bar shrinks
    // to fit instead, and the switch that is not set reads as None.
    cell(0, QStringLiteral("上|下"), rect(100, 50, 300, 130));
    cell(0, QStringLiteral("缩小"), rect(100, 130, 300, 160));
    const QString out = openpyxl(write(QStringLiteral("bars.xlsx")),
        "for r in (1, 2):\n"
        "    c = ws.cell(row=r, column=1)\n"
        "    print(repr(c.value), c.alignment.wrap_text, c.alignment.shrink_to_fit)\n");
    EXPECT_EQ(out, QStringLiteral("'上\\n下' True None\n'缩小' None True"));
}

TEST_F(XlsxPages, BottomSpaceAddsARowUnderTheContent)
{
    m_data.AddPage(1);
    cell(0, QStringLiteral("x"), rect(100, 50, 200, 80));
    // A space of 40 adds a row of 30 pixels, from 80 to 110, while 10 adds none. The second call
    // replaces the first value.
    m_data.SetBottomSpace(0, 40);
    EXPECT_EQ(LayOutXlsxSheet(pages()).Y[0], (std::vector<int> { 0, 50, 80, 110 }));
    m_data.SetBottomSpace(0, 10);
    EXPECT_EQ(LayOutXlsxSheet(pages()).Y[0], (std::vector<int> { 0, 50, 80 }));
}

// A workbook with overlapping merges does not open in the spreadsheet: the
// later range goes, its text stays in its cell.
TEST_F(XlsxPages, OverlappingCellsMergeOnce)
{
    m_data.AddPage(1);
    // The edges 100, 200, 300 and 400 put this cell on A1:B1 and the next one on B1:C2, so both
    // claim B1. The first one added keeps its range.
    cell(0, QStringLiteral("宽"), rect(100, 50, 300, 80));
    cell(0, QStringLiteral("高"), rect(200, 50, 400, 110));
    cell(0, QStringLiteral("底"), rect(100, 80, 200, 110));
    const QString out = openpyxl(write(QStringLiteral("overlap.xlsx")),
        "print(sorted(str(r) for r in ws.merged_cells.ranges))\n"
        "print(ws['A1'].value, ws['B1'].value, ws['A2'].value)\n");
    // B1 reads as None because openpyxl gives no value for a cell covered by a merge.
    EXPECT_EQ(out, QStringLiteral("['A1:B1']\n宽 None 底"));
}

TEST_F(XlsxPages, AFileThatCannotBeWrittenIsReportedAndNothingStays)
{
    m_data.AddPage(1);
    cell(0, QStringLiteral("x"), rect(100, 50, 200, 80));
    // Neither folder of this path exists, so the file cannot be created there and the export has
    // to throw.
    const QString path = file(QStringLiteral("missing/folder/out.xlsx"));
    EXPECT_THROW(ExportPagesToXlsx(m_data, QStringLiteral("A4"), true, {}, path), EXlsxFile);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({ QStringLiteral(".*") }, QDir::Files | QDir::Hidden),
        QStringList())
        << "nothing is left beside it";
}

TEST_F(XlsxPages, AnExistingWorkbookIsReplaced)
{
    const QString path = file(QStringLiteral("again.xlsx"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // These bytes are no zip archive, so openpyxl can only open the file if the export has
    // replaced it as a whole.
    old.write("not a workbook");
    // Closing flushes the old content and releases the file before the export writes to the same
    // path.
    old.close();
    m_data.AddPage(1);
    cell(0, QStringLiteral("新"), rect(100, 50, 200, 80));
    ExportPagesToXlsx(m_data, QStringLiteral("A4"), true, {}, path);
    EXPECT_EQ(openpyxl(path, "print(ws['A1'].value)\n"), QStringLiteral("新"));
}

TEST(OutputData, KeysAreSharedByEqualSettings)
{
    TPrintComOutputData data;
    TFontRec red;
    red.Color = 0x0000FF;
    // A key is the kind's prefix and the index of the entry in order of adding. Equal settings get
    // the key of the entry already there.
    EXPECT_EQ(data.FindOrAddFont(TFontRec()), QStringLiteral("font_0"));
    EXPECT_EQ(data.FindOrAddFont(red), QStringLiteral("font_0")); // colour is not compared
    TFontRec turned;
    // The angle is stored in whole degrees, 89.6 as 90.
    turned.Angle = 89.6;
    EXPECT_EQ(data.FindOrAddFont(turned), QStringLiteral("font_1"));
    EXPECT_EQ(data.FontByKey(QStringLiteral("font_1"))->Angle, 90);

    TBorderRec lines;
    lines.Width[0] = 0.5;
    EXPECT_EQ(data.FindOrAddStyle(lines), QStringLiteral("style_0"));
    lines.Width[0] = 1;
    EXPECT_EQ(data.FindOrAddStyle(lines), QStringLiteral("style_0")); // widths are rounded up
    EXPECT_EQ(data.StyleByKey(QStringLiteral("style_0"))->Left.Width, 1);

    EXPECT_EQ(data.FindOrAddControl(4, TShowInfoRec()), QStringLiteral("ctrl_0"));
    EXPECT_EQ(data.FindOrAddControl(4, TShowInfoRec()), QStringLiteral("ctrl_0"));
    EXPECT_EQ(data.FindOrAddControl(9, TShowInfoRec()), QStringLiteral("ctrl_1"));
    EXPECT_EQ(data.FindOrAddControl(9, TShowInfoRec()), QStringLiteral("ctrl_2")); // no alignment never matches
    EXPECT_EQ(data.ControlByKey(QStringLiteral("ctrl_0"))->Horizontal, QStringLiteral("center"));
    // An unknown key gives a null pointer, so a caller with a key from elsewhere has to check it.
    EXPECT_EQ(data.FontByKey(QStringLiteral("font_9")), nullptr);
}

TEST(OutputData, TextWithLineBreaksShrinksItsFontUntilItFits)
{
    TPrintComOutputData data;
    data.AddPage(1);
    TFontRec font;
    font.Size = 20;
    // Four lines in a cell 60 pixels high: at most 13 pixels a line.
    data.AddCell(
        nullptr, 0, QStringLiteral("一|二|三|四"), rect(0, 0, 200, 60), font, TShowInfoRec(), {}, 4, TCellPadding());
    // The same characters without bars count as one line, so this cell keeps its size of 20 though
    // its rectangle is equal.
    data.AddCell(
        nullptr, 0, QStringLiteral("一二三四"), rect(0, 0, 200, 60), font, TShowInfoRec(), {}, 4, TCellPadding());
    // Page -1 does not exist, so the cell is dropped without an error: the page below holds two
    // cells, not three.
    data.AddCell(nullptr, -1, QStringLiteral("无页"), rect(0, 0, 200, 60), font, TShowInfoRec(), {}, 4, TCellPadding());
    const auto& cells = data.Pages()[0].Cells;
    ASSERT_EQ(cells.size(), 2u);
    // Size 13 is still too big: 57 div 15 gives 3 lines, and four are needed.
    EXPECT_EQ(data.FontByKey(cells[0].FontKey)->Size, 12); // (60 - 3) div (12 + 2) = 4 lines
    EXPECT_EQ(data.FontByKey(cells[1].FontKey)->Size, 20);
    // The output data keeps the bars, and turning them into line feeds is left to the workbook
    // writer.
    EXPECT_EQ(cells[0].Text, QStringLiteral("一|二|三|四"));
}

} // namespace
