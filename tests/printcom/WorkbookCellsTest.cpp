// Report cells in workbook cells, the rows of pages on one sheet, and the
// workbook written as .xlsx and read back by openpyxl.
#include "printcom/output/WorkbookCells.h"
#include "printcom/draw/PrintComDraw.h"
#include "printcom/draw/ReportFonts.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TWorkbook.h"
#include "printcom/template/PrintComUtils.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/QtPrinters.h"

#include <QFontMetricsF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// These are edges, not sizes: five column edges bound four columns of 100 pixels, and the four row
// edges below bound three rows of 30. Rectangles in the tests have to lie on these edges to be
// found.
const QList<int> kColumns { 0, 100, 200, 300, 400 };
const QList<int> kRows { 0, 30, 60, 90 };

// A sheet with a shortcut for filling one cell and getting it back. The default rectangle is the
// second column of the second row, and alignment 4 is the middle in both directions.
struct Filled {
    TWorkbookSheet sheet { QStringLiteral("第1页") };

    // The reference points into the sheet. The tests finish with one before they fill the next, so
    // they don't depend on whether a later fill moves the cells.
    TWorkbookCell& fill(const QString& text, const TPixelRect& rect = { 100, 30, 200, 60 }, TShowInfoRec show = {},
        TFontRec font = {}, int align = 4, TBorderRec borders = {})
    {
        FillWorkbookCell(nullptr, rect, sheet, 0, align, borders, show, font, text, kColumns, kRows);
        // FindEdgeIndexes counts from 1 and Cell from 0, hence the minus 1. For the default
        // rectangle the top edge 30 gives row 2 and the left edge 100 gives column 2, so the cell
        // is (1, 1). A rectangle off the edges would leave 0 here and ask for cell -1.
        int row = 0, col = 0, unused = 0;
        FindEdgeIndexes(kRows, row, unused, rect.Top, rect.Bottom);
        FindEdgeIndexes(kColumns, col, unused, rect.Left, rect.Right);
        return sheet.Cell(row - 1, col - 1);
    }
};

TEST(WorkbookCells, LineBreaksSwitchWrapOn)
{
    Filled f;
    TShowInfoRec shrink; // Shrink on, WrapText off
    // The bar stands for a line break. A text with breaks has to wrap to show them, so wrapping
    // goes on and shrinking off, although the object asks for the opposite.
    const TWorkbookCell& bars = f.fill(QStringLiteral("a|b"), { 100, 30, 200, 60 }, shrink);
    EXPECT_EQ(bars.Text, QStringLiteral("a\nb"));
    EXPECT_TRUE(bars.Wrap);
    EXPECT_FALSE(bars.Shrink);
    // A carriage return with its line feed counts as one break; taken singly they would give empty
    // lines in between.
    const TWorkbookCell& crlf = f.fill(QStringLiteral("a\r\nb\r\nc"), { 200, 30, 300, 60 }, shrink);
    EXPECT_EQ(crlf.Text, QStringLiteral("a\nb\nc"));
    EXPECT_TRUE(crlf.Wrap);
    // The square metre sign and "à" are written out as m2 and m3. Without a break in the text, the
    // object's own wish to shrink stands.
    const TWorkbookCell& plain = f.fill(QStringLiteral("10㎡ 5à"), { 300, 30, 400, 60 }, shrink);
    EXPECT_EQ(plain.Text, QStringLiteral("10m2 5m3"));
    EXPECT_FALSE(plain.Wrap);
    EXPECT_TRUE(plain.Shrink);
    EXPECT_EQ(plain.FontSize, 12); // 16 pixels
}

TEST(WorkbookCells, BorderWidthsGiveLineStyles)
{
    // The sample widths lie on both sides of the steps between line styles: 0.2 is too thin to
    // give a line, and 0.5 and 1.0 share a style. They don't fix where exactly a style begins.
    const std::pair<double, int> cases[] = { { 0.2, TWorkbookCell::NoLine }, { 0.5, TWorkbookCell::Thin },
        { 1.0, TWorkbookCell::Thin }, { 1.5, TWorkbookCell::Medium }, { 3.0, TWorkbookCell::Thick } };
    for (const auto& [width, line] : cases) {
        TWorkbookCell cell;
        SetWorkbookBorder(cell, TBorderRec::Bottom, width);
        EXPECT_EQ(cell.Borders[TBorderRec::Bottom], line) << width;
    }
}

TEST(WorkbookCells, CellOverSeveralGridCellsSpansThem)
{
    Filled f;
    // The rectangle covers columns 2 to 4 and rows 2 to 3, so the spans are 4 - 2 + 1 = 3 and 3 -
    // 2 + 1 = 2. The next cell lies in the corner outside this area.
    const TWorkbookCell& wide = f.fill(QStringLiteral("合计"), { 100, 30, 400, 90 });
    EXPECT_EQ(wide.ColSpan, 3);
    EXPECT_EQ(wide.RowSpan, 2);
    const TWorkbookCell& one = f.fill(QStringLiteral("x"), { 0, 0, 100, 30 });
    EXPECT_EQ(one.ColSpan, 1);
    EXPECT_EQ(one.RowSpan, 1);
}

TEST(WorkbookCells, WeightAbove400IsBoldAndTurnedTextTurnsItsAlignment)
{
    Filled f;
    TFontRec font;
    font.Weight = 500;
    font.Angle = 90;
    // Alignment 0 is the top left corner for level text. Turned, the same value gives horizontal 2
    // and vertical 0, since the two directions change places.
    const TWorkbookCell& cell = f.fill(QStringLiteral("竖排"), { 100, 30, 200, 60 }, {}, font, 0);
    EXPECT_TRUE(cell.Bold);
    EXPECT_EQ(cell.Rotation, 166);
    EXPECT_EQ(cell.HAlign, 2);
    EXPECT_EQ(cell.VAlign, 0);
    font.Angle = 0;
    // For level text the number splits by threes: 7 is 2 * 3 + 1, so vertical 2 and horizontal 1.
    const TWorkbookCell& level = f.fill(QStringLiteral("横排"), { 200, 30, 300, 60 }, {}, font, 7);
    EXPECT_EQ(level.Rotation, 0);
    EXPECT_EQ(level.HAlign, 1);
    EXPECT_EQ(level.VAlign, 2);
}

TEST(WorkbookCells, WrappedTextShrinksUntilItsLinesFit)
{
    Filled f;
    TShowInfoRec wrap;
    wrap.WrapText = true;
    TFontRec font;
    font.Size = 20;
    // A cell 60 pixels high, four lines: (60 - 2) div (v + 2) >= 4 needs v <= 12.
    const TWorkbookCell& cell = f.fill(QStringLiteral("一|二|三|四"), { 100, 30, 200, 90 }, wrap, font);
    EXPECT_EQ(cell.FontSize, 9); // 12 pixels
}

// A figure is never wrapped, whatever its object asks: it keeps one line in
// the font the page draws it with and shrinks to fit.
TEST(WorkbookCells, AFigureKeepsOneLineInThePagesFont)
{
    TWorkbookSheet sheet { QStringLiteral("第1页") };
    TShowInfoRec wrap;
    wrap.WrapText = true;
    TFontRec font;
    font.Size = 16;
    const TPixelRect rect { 100, 30, 200, 60 };
    const QString figure = QStringLiteral("999,999,999,999.99");
    const TCellNumber number = PrintedNumber(figure, {}, {}, QStringLiteral(","));
    // The last argument marks the text as a figure, which overrides the wrapping asked for in the
    // show record. The number goes along with the text, so the cell can be stored as a number.
    FillWorkbookCell(nullptr, rect, sheet, 0, 5, {}, wrap, font, figure, kColumns, kRows, number, true);
    const TWorkbookCell& cell = sheet.Cell(1, 1);
    EXPECT_FALSE(cell.Wrap);
    EXPECT_TRUE(cell.Shrink);
    EXPECT_TRUE(cell.IsNumber);
    // The expected height is worked out with the fonts at hand instead of being written down,
    // because text widths differ between machines. Padding must match what the cell is filled
    // with, or the two heights drift apart.
    const int height = FigureFontHeight(
        16, rect, { 3, 3, 1, 1 }, [&](int h) { return LineAdvance(QFontMetricsF(ReportFont(font, h)), figure); });
    // Makes sure that the figure really is too wide at 16 pixels; otherwise nothing would shrink
    // and the size check would prove little.
    EXPECT_LT(height, 16);
    EXPECT_EQ(cell.FontSize, RoundEven(height * 0.75));
}

// The output data keeps a figure on one line as well: its font the page's,
// its control shrinking, not wrapping.
TEST(OutputData, AFigureKeepsOneLineInThePagesFont)
{
    TPrintComOutputData data;
    data.AddPage(1);
    TFontRec font;
    font.Size = 16;
    TShowInfoRec wrap;
    wrap.WrapText = true;
    // Shrinking is switched off and wrapping on, the reverse of what a figure needs, so the T and
    // F expected below can't come from the object.
    wrap.Shrink = false;
    const TPixelRect rect { 100, 30, 200, 60 };
    const QString figure = QStringLiteral("999,999,999,999.99");
    data.AddCell(nullptr, 0, figure, rect, font, wrap, {}, 5, TCellPadding(), {}, true);
    const TOutputCellRecord& cell = data.Pages()[0].Cells.back();
    const int height = FigureFontHeight(
        16, rect, TCellPadding(), [&](int h) { return LineAdvance(QFontMetricsF(ReportFont(font, h)), figure); });
    EXPECT_LT(height, 16);
    // The cell stores keys, and font and control are looked up through them. The size here stays
    // in pixels, unlike the points of a workbook cell.
    EXPECT_EQ(data.FontByKey(cell.FontKey)->Size, height);
    EXPECT_EQ(data.ControlByKey(cell.AlignKey)->Shrink, QStringLiteral("T"));
    EXPECT_EQ(data.ControlByKey(cell.AlignKey)->Wrap, QStringLiteral("F"));
}

TEST(WorkbookCells, EdgeIndexesKeepWhatIsNotFound)
{
    int left = -7, right = -7;
    // The left edge gives the number of the column that starts there, counted from 1, and the
    // right edge that of the column that ends there. So 100 to 300 is columns 2 to 3, and the span
    // is right - left + 1.
    FindEdgeIndexes(kColumns, left, right, 100, 300);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 3);
    left = right = -7;
    // Neither 150 nor 250 is an edge. There is no nearest match: both variables keep what they
    // held, so callers must set them beforehand.
    FindEdgeIndexes(kColumns, left, right, 150, 250);
    EXPECT_EQ(left, -7);
    EXPECT_EQ(right, -7);
}

TEST(WorkbookCells, RowsBelowThePagesContentGo)
{
    TWorkbookSheet sheet(QStringLiteral("全部页"));
    // The rows start at 30, 60 and 90; the edge at 400 lies below the content's bottom and starts
    // none. A row is as high as the distance to the next edge, so the third gets 400 - 90 = 310
    // although the content ends at 90.
    EXPECT_EQ(PlacePageRows(sheet, 0, { 30, 60, 90, 400 }, 90), 3);
    ASSERT_EQ(sheet.Rows.size(), 3u);
    EXPECT_EQ(sheet.Rows[0].Height, 30);
    EXPECT_EQ(sheet.Rows[1].Height, 30);
    EXPECT_EQ(sheet.Rows[2].Height, 310);
    // The next page starts right after.
    EXPECT_EQ(PlacePageRows(sheet, 3, { 30, 50 }, 50), 2);
    ASSERT_EQ(sheet.Rows.size(), 5u);
    EXPECT_EQ(sheet.Rows[3].Height, 20);
    EXPECT_EQ(sheet.Rows[4].Height, 0);
}

TEST(Workbook, WrittenAsXlsxWithItsSheetsCellsAndMerges)
{
    QTemporaryDir dir;
    TWorkbook book;
    for (int page = 1; page <= 2; ++page) {
        TWorkbookSheet& sheet = book.AddSheet(QStringLiteral("第%1页").arg(page));
        sheet.Setup.Landscape = page == 2;
        sheet.Setup.PaperCode = 9;
        FillWorkbookCell(
            nullptr, { 0, 0, 300, 30 }, sheet, 0, 4, {}, {}, {}, QStringLiteral("标题%1").arg(page), kColumns, kRows);
        // Report text that looks like a formula must stay text: openpyxl has to report type s and
        // the characters as they are, not a formula.
        FillWorkbookCell(nullptr, { 0, 30, 100, 60 }, sheet, 0, 3, {}, {}, {}, QStringLiteral("=1+1"), kColumns, kRows);
        // Both & and < have a meaning in the XML inside the workbook, so reading them back shows
        // that they were escaped.
        FillWorkbookCell(
            nullptr, { 100, 30, 200, 60 }, sheet, 0, 3, {}, {}, {}, QStringLiteral("A&B<C"), kColumns, kRows);
        PlacePageRows(sheet, 0, kRows, 60);
        // One width fewer than there are edges, each the distance between two neighbours.
        for (int c = 0; c + 1 < kColumns.size(); ++c)
            sheet.SetColumnWidth(c, kColumns[c + 1] - kColumns[c]);
    }
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    book.SaveToFile(path);
    const QString out = openpyxl(path,
        "print(wb.sheetnames)\n"
        "for ws in wb:\n"
        "    print([str(r) for r in ws.merged_cells.ranges], ws['A1'].value, ws['A2'].data_type, ws['A2'].value,\n"
        "          ws['B2'].value, ws.row_dimensions[1].height, ws.page_setup.orientation, ws.page_setup.paperSize)\n");
    // The title over three columns comes back as the merge A1:C1. Row 1 is 30 pixels high, which
    // is 22.5 points, and paper size 9 is A4. Just the second sheet is landscape, so the page
    // setup belongs to the sheet and not to the book.
    EXPECT_EQ(out,
        QStringLiteral("['第1页', '第2页']\n"
                       "['A1:C1'] 标题1 s =1+1 A&B<C 22.5 portrait 9\n"
                       "['A1:C1'] 标题2 s =1+1 A&B<C 22.5 landscape 9"));
}

} // namespace
