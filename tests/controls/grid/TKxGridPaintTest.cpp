/*
 * Paints the grid into images and checks single pixels, first through TKxGridPainter on a bare
 * model and then through the TKXGrid widget with its scroll bars. GridPaint draws onto a prefilled
 * image with a palette of fixed colours; cellPixels() turns a cell into the rectangle to look at,
 * and darkRows() and darkColumns() find where text was drawn. Several tests put the selection on a
 * far cell first, so that its tint and frame do not disturb the pixels they examine. The tests of
 * automatic column widths run processEvents() before they read a width.
 */
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "controls/grid/paint/TKxGridPainter.h"
#include "tests/controls/grid/GridPrinters.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <set>

namespace
{

// A palette of known colours, so pixels can be checked exactly.
QPalette testPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::Dark, QColor(160, 160, 160));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    return palette;
}

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

bool isDark(const QColor& color)
{
    // Dark means an average channel below 128. Black text passes; the grid lines (192) and the
    // shadow line (160) do not, so they are not mistaken for text.
    return color.red() + color.green() + color.blue() < 3 * 128;
}

// The first and last image rows with a dark pixel inside a rectangle, -1
// when there is none.
std::pair<int, int> darkRows(const QImage& image, const QRect& rect)
{
    int first = -1;
    int last = -1;
    // RightOf() and BottomOf() are exclusive ends, so the loops stay inside the rectangle. One
    // dark pixel settles a row, hence the break.
    for (int y = rect.y(); y < BottomOf(rect); ++y) {
        for (int x = rect.x(); x < RightOf(rect); ++x) {
            if (isDark(pixel(image, x, y))) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return { first, last };
}

// The same search turned by ninety degrees; it also gives -1 twice when nothing is dark.
std::pair<int, int> darkColumns(const QImage& image, const QRect& rect)
{
    int first = -1;
    int last = -1;
    for (int x = rect.x(); x < RightOf(rect); ++x) {
        for (int y = rect.y(); y < BottomOf(rect); ++y) {
            if (isDark(pixel(image, x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

class GridPaint : public testing::Test
{
protected:
    GridPaint()
    {
        grid.SetFont(QFont(QStringLiteral("宋体"), 9));
        grid.SetColCount(6);
        grid.SetRowCount(10);
        // Six columns take 40 + 5 x 73 = 405 pixels and ten rows take 190, so the whole grid fits
        // with free space on the right and below.
        grid.SetClientSize(QSize(500, 250));
    }

    QImage paint(bool focused = false)
    {
        QImage image(grid.ClientSize(), QImage::Format_RGB32);
        // Magenta is not among the colours the tests expect, so a spot the painter leaves out
        // fails the exact comparisons.
        image.fill(Qt::magenta);
        TKxGridPainter(grid, testPalette(), focused).Paint(image, QRect(QPoint(0, 0), grid.ClientSize()));
        return image;
    }

    // Computed anew on each call, so it follows sizes a test has changed.
    QRect cellPixels(int col, int row) const { return TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row)); }

    TKxGridModel grid;
    // The colour expected of the grid lines.
    const QColor silver { 192, 192, 192 };
};

} // namespace

TEST_F(GridPaint, SpaceBesideTheCellsIsTheGridColourAtNinetySixPercent)
{
    grid.SetColCount(3);
    grid.SetRowCount(4);
    const QImage image = paint();
    // 40 + 2 x 73 = 186 wide, 4 x 19 = 76 high; the grid's shadow line on
    // the right and bottom, then the darkened background.
    EXPECT_EQ(pixel(image, 300, 40), QColor(244, 244, 244));
    // White at 96 percent is 255 x 0.96 = 244.8, expected as 244.
    EXPECT_EQ(pixel(image, 100, 200), QColor(244, 244, 244));
    EXPECT_EQ(pixel(image, 186, 40), QColor(160, 160, 160));
    EXPECT_EQ(pixel(image, 100, 76), QColor(160, 160, 160));
    EXPECT_EQ(pixel(image, 100, 40), QColor(Qt::white));
    // A background colour set explicitly is shown as it is, without the darkening.
    grid.SetBgColor(TColors::RGB(10, 20, 30));
    EXPECT_EQ(pixel(paint(), 300, 40), QColor(10, 20, 30));
}

TEST_F(GridPaint, GridLinesStayVisibleOverColouredCells)
{
    const QColor yellow(253, 253, 167);
    grid.Cells(2, 3)->SetColor(TColors::RGB(253, 253, 167));
    grid.Cells(3, 3)->SetColor(TColors::clWindow);
    const QImage image = paint();
    const QRect cell = cellPixels(2, 3);
    EXPECT_EQ(pixel(image, cell.x() + 5, cell.y() + 5), yellow);
    // A cell's first pixel column and row carry its left and top lines; its right and bottom lines
    // are the first pixels of the neighbours. That is why tests look for text inside adjusted(1,
    // 1, 0, 0).
    EXPECT_EQ(pixel(image, cell.x(), cell.y() + 5), silver) << "left line";
    EXPECT_EQ(pixel(image, RightOf(cell), cell.y() + 5), silver) << "right line";
    EXPECT_EQ(pixel(image, cell.x() + 5, BottomOf(cell)), silver) << "bottom line";
    EXPECT_EQ(pixel(image, RightOf(cell) + 5, cell.y() + 5), QColor(Qt::white));
}

TEST_F(GridPaint, MergedAreaHasNoInnerLinesAndCentresItsText)
{
    TkxCell* head = grid.Cells(1, 1);
    head->SetText(QStringLiteral("合并"));
    // Columns 1 to 3 of rows 1 and 2 become one area, 40 to 259 in x and 19 to 57 in y.
    head->SetCellRect({ 1, 1, 4, 3 });
    grid.Selection().SetCurrent({ 5, 8 });
    const QImage image = paint();
    const QRect area = TKxGridGeometry(grid).CellRectToClient({ 1, 1, 4, 3 });
    // Without the merge, lines would run at x 113, between columns 1 and 2, and at y 38, between
    // rows 1 and 2.
    const int innerX = cellPixels(2, 1).x();
    const int innerY = cellPixels(1, 2).y();
    EXPECT_EQ(pixel(image, innerX, area.y() + 3), QColor(Qt::white)) << "no inner vertical line";
    EXPECT_EQ(pixel(image, area.x() + 3, innerY), QColor(Qt::white)) << "no inner horizontal line";
    EXPECT_EQ(pixel(image, area.x(), area.y() + 3), silver) << "left outline";
    EXPECT_EQ(pixel(image, RightOf(area), area.y() + 3), silver) << "right outline";
    EXPECT_EQ(pixel(image, area.x() + 3, BottomOf(area)), silver) << "bottom outline";
    EXPECT_EQ(pixel(image, innerX, BottomOf(area) + 5), silver) << "the line goes on below the area";
    // The head's text is centred across the whole area.
    grid.SetColTextAlign(1, 4);
    const QImage centred = paint();
    const auto [left, right] = darkColumns(centred, area.adjusted(1, 1, -1, -1));
    // Guards against a picture without text, where both ends are -1 and their middle means
    // nothing.
    ASSERT_GE(left, 0);
    // The middle of the area is (40 + 259) / 2 = 149.5; the three pixels allow for uneven blank
    // space at the sides of the glyphs.
    EXPECT_NEAR((left + right) / 2.0, (area.x() + RightOf(area)) / 2.0, 3);
}

TEST_F(GridPaint, SelectionTintsTheBlockButNotTheCurrentCell)
{
    // Extending from (2, 3) to (4, 5) selects three by three cells, while (2, 3) stays the current
    // one.
    grid.Selection().SetCurrent({ 2, 3 });
    grid.Selection().Extend({ 4, 5 });
    const QImage image = paint(true);
    const QColor tint = TColors::Lighten(QColor(0, 120, 215), 65);
    const QRect current = cellPixels(2, 3);
    const QRect other = cellPixels(3, 4);
    EXPECT_EQ(pixel(image, current.x() + 10, current.y() + 8), QColor(Qt::white));
    EXPECT_EQ(pixel(image, other.x() + 10, other.y() + 8), tint);
    // The lines are drawn after the tint.
    EXPECT_EQ(pixel(image, other.x(), other.y() + 8), silver);
    // With the focus the frame inverts what lies under it: the grid line,
    // and one pixel outside the block the white of the next cell.
    EXPECT_EQ(pixel(image, current.x(), current.y() + 8), QColor(255 - 192, 255 - 192, 255 - 192));
    // Inverted, silver 192 becomes 63 and white becomes black; the pixel at x - 2 is already
    // outside the frame.
    EXPECT_EQ(pixel(image, current.x() - 1, current.y() + 8), QColor(Qt::black));
    EXPECT_EQ(pixel(image, current.x() - 2, current.y() + 8), QColor(Qt::white));
    // Without it the frame is grey.
    EXPECT_EQ(pixel(paint(false), current.x() + 1, current.y() + 8), QColor(160, 160, 164));
    // Outside the block nothing is tinted.
    const QRect outside = cellPixels(5, 6);
    EXPECT_EQ(pixel(image, outside.x() + 10, outside.y() + 8), QColor(Qt::white));
}

TEST_F(GridPaint, BlendedSelectionMovesPixelsTowardTheTint)
{
    grid.Selection().SetCurrent({ 1, 1 });
    grid.Selection().Extend({ 2, 2 });
    grid.Selection().SetAlphaBlend(true);
    grid.Selection().SetAlphaBlendValue(128);
    const QImage image = paint();
    const QColor tint = TColors::Lighten(QColor(0, 120, 215), 65);
    // Integer mix: an old value of 255 and a target of 155 give 155 + 100 x 128 / 255 = 205. The
    // alpha value is thus the share of the old colour that remains.
    auto toward = [](int old, int to) { return to + (old - to) * 128 / 255; };
    const QRect other = cellPixels(2, 2);
    EXPECT_EQ(pixel(image, other.x() + 10, other.y() + 8),
        QColor(toward(255, tint.red()), toward(255, tint.green()), toward(255, tint.blue())));
    // The current cell stays untinted in the blended mode too.
    EXPECT_EQ(pixel(image, cellPixels(1, 1).x() + 10, cellPixels(1, 1).y() + 8), QColor(Qt::white));
}

TEST_F(GridPaint, WrappedTextIsCentredVertically)
{
    grid.SetRowHeights(2, 38);
    grid.Cells(2, 2)->SetText(QStringLiteral("上行\n下行"));
    grid.Selection().SetCurrent({ 5, 8 });
    const QRect cell = cellPixels(2, 2);
    const QRect inside = cell.adjusted(1, 1, 0, 0);

    grid.SetOptions(grid.Options() | TGridOption::goWarpText);
    const auto [top, bottom] = darkRows(paint(), inside);
    ASSERT_GE(top, 0);
    EXPECT_GT(bottom - top, 16) << "two lines";
    // Compares the blank rows above the text with those below it. The 1 is taken off because the
    // last dark row is inclusive while BottomOf() is one past the end.
    EXPECT_NEAR(top - inside.y(), BottomOf(inside) - 1 - bottom, 3);

    // The option is wrapped in TGridOptions so that the complement is taken of a flag set. With
    // the option off, the line break in the text no longer starts a second line.
    grid.SetOptions(grid.Options() & ~TGridOptions(TGridOption::goWarpText));
    const auto [singleTop, singleBottom] = darkRows(paint(), inside);
    ASSERT_GE(singleTop, 0);
    EXPECT_LT(singleBottom - singleTop, 16) << "one line";
    EXPECT_NEAR(singleTop - inside.y(), BottomOf(inside) - 1 - singleBottom, 4);
}

// What a cell shows of a text too wide for it: a number is never shown cut
// (its leading digits or its sign would be lost), it turns into "#" marks;
// other texts are clipped as they are.
TEST(GridCellText, NumbersThatDoNotFitShowMarksOtherTextsAreClipped)
{
    const QFontMetrics metrics(QFont(QStringLiteral("宋体"), 9));
    // The narrow cell is as wide as four digits, which lets .75 and 12 through; below, the number
    // of whole # signs that fit into it is worked out.
    const int narrow = metrics.horizontalAdvance(QStringLiteral("0000"));
    const int marks = narrow / metrics.horizontalAdvance(QLatin1Char('#'));
    const QString cut(marks, QLatin1Char('#'));
    struct Case {
        const char* text;
        bool number;
        bool marked; // in the narrow cell
    };
    // The literal with U+2212 is split in two because a hex escape swallows all hex digits after
    // it, and the number would run into the last byte. Grouping commas, a pair of brackets, a
    // percent sign or an exponent still make a number; a single bracket or several dashes make a
    // plain text.
    const Case cases[] = {
        { "205750350", true, true },
        { "-299999999999997", true, true },
        { "\xe2\x88\x92"
          "299999999999997",
            true, true }, // the minus sign U+2212
        { "1,234,567.89", true, true },
        { "(300000)", true, true },
        { "12345.5%", true, true },
        { "1.5e+15", true, true },
        { ".75", true, false },
        { "12", true, false },
        { "203-1-a", false, false },
        { "1-2-3-4-5", false, false },
        { "(300", false, false },
        { "挖土方及运输", false, false },
        { "", false, false },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(IsNumericCellText(text), c.number);
        // A text that is not a number comes back unchanged even when it is too wide; cutting it is
        // left to the drawing.
        EXPECT_EQ(FitGridCellText(metrics, narrow, text), c.marked ? cut : text);
        // Wide enough, every text shows itself.
        EXPECT_EQ(FitGridCellText(metrics, 1000, text), text);
    }
    // No # fits into one pixel, yet a number must not vanish without a sign.
    EXPECT_EQ(FitGridCellText(metrics, 1, QStringLiteral("205750350")), QStringLiteral("#")) << "at least one";
}

TEST_F(GridPaint, AnAmountTooWideForItsColumnIsDrawnAsMarks)
{
    grid.SetColWidths(2, 40);
    grid.Selection().SetCurrent({ 5, 8 });
    const QRect inside = cellPixels(2, 2).adjusted(1, 1, 0, 0);
    // The marks are worked out from the grid's font and the cell's text width and then stored as
    // ordinary text. Drawing them must give the same picture as drawing the number that turns into
    // them.
    const QString marks
        = FitGridCellText(QFontMetrics(grid.Font()), GridCellTextWidth(inside, 2), QStringLiteral("-299999999999997"));
    // If the number fitted, both pictures would show it and the comparison would prove nothing.
    ASSERT_TRUE(marks.startsWith(QLatin1Char('#')));
    for (Qt::Alignment align : { Qt::AlignRight, Qt::AlignLeft }) {
        // A cell stores its alignment as the grid's own code, so Qt's flags are converted first.
        grid.Cells(2, 2)->SetTextAlign(TCellTextAligns::AlignmentToCode(align | Qt::AlignVCenter));
        grid.Cells(2, 2)->SetText(marks);
        // The reference is taken while the marks are the cell's real text; after that only the
        // text changes.
        const QImage expected = paint().copy(inside);
        grid.Cells(2, 2)->SetText(QStringLiteral("-299999999999997"));
        EXPECT_EQ(paint().copy(inside), expected);
    }
    // A column wide enough shows the number itself.
    grid.SetColWidths(2, 160);
    const QRect wide = cellPixels(2, 2).adjusted(1, 1, 0, 0);
    const QImage number = paint().copy(wide);
    // A row of marks in the same cell must look different, which proves that the picture before
    // was not made of marks.
    grid.Cells(2, 2)->SetText(QStringLiteral("################"));
    EXPECT_NE(paint().copy(wide), number);
}

TEST_F(GridPaint, DrawCellEventDecidesTheDefaultDrawing)
{
    grid.Cells(2, 2)->SetText(QStringLiteral("文本"));
    grid.Selection().SetCurrent({ 5, 8 });
    const QRect inside = cellPixels(2, 2).adjusted(1, 1, 0, 0);
    grid.OnDrawCell = [](QPainter&, const QRect&, const QPoint&, TKxGridModel*, TKxCustomDrawStage, bool&) {};
    // The handler leaves the flag alone, so the default text is not drawn and no dark row is
    // found.
    EXPECT_EQ(darkRows(paint(), inside).first, -1);
    grid.OnDrawCell
        = [](QPainter&, const QRect&, const QPoint&, TKxGridModel*, TKxCustomDrawStage, bool& draw) { draw = true; };
    EXPECT_GE(darkRows(paint(), inside).first, 0);
}

TEST_F(GridPaint, ACellsOwnFontStaysInThatCell)
{
    grid.Selection().SetCurrent({ 5, 8 });
    grid.Cells(3, 2)->SetText(QStringLiteral("数量"));
    const QRect next = cellPixels(3, 2);
    // Taken before the big font exists, as the reference for the neighbour.
    const QImage plain = paint().copy(next);
    QFont big(QStringLiteral("宋体"), 14);
    big.setBold(true);
    grid.Cells(2, 2)->SetText(QStringLiteral("金额"));
    grid.Cells(2, 2)->SetFont(big);
    const QImage withBig = paint();
    // If the font of (2, 2) stayed on the painter, or its glyphs ran over the line, the cell to
    // its right would change.
    EXPECT_EQ(withBig.copy(next), plain);
    const auto [bigTop, bigBottom] = darkRows(withBig, cellPixels(2, 2).adjusted(1, 1, 0, 0));
    const auto [top, bottom] = darkRows(plain, plain.rect());
    EXPECT_GT(bigBottom - bigTop, bottom - top) << "the big font is taller";
    // OnCellGetFont adjusts the painter's font for the cell it is asked for.
    grid.OnCellGetFont = [](TKxGridModel*, const QPoint& c, QFont& font) {
        if (c == QPoint(3, 2))
            font.setPointSize(14);
    };
    // The handler enlarges the font for (3, 2) alone, so this time its picture has to differ.
    EXPECT_NE(paint().copy(next), plain);
}

TEST_F(GridPaint, OnlyTheCellsOfTheUpdateRectangleAreAsked)
{
    grid.SetColCount(40);
    grid.SetRowCount(500);
    std::set<std::pair<int, int>> asked;
    // Records each position that is asked about and lets the default drawing go on.
    grid.OnDrawCell = [&](QPainter&, const QRect&, const QPoint& c, TKxGridModel*, TKxCustomDrawStage, bool& draw) {
        asked.insert({ c.x(), c.y() });
        draw = true;
    };
    paint();
    const QPoint last = TKxGridGeometry(grid).GetLastVisibleCoord(false, false);
    int maxCol = 0;
    int maxRow = 0;
    for (const auto& [col, row] : asked) {
        maxCol = std::max(maxCol, col);
        maxRow = std::max(maxRow, row);
    }
    // Partly shown cells are included on both sides. If the painter walked the whole grid, the
    // maxima would be 39 and 499.
    EXPECT_EQ(maxCol, last.x());
    EXPECT_EQ(maxRow, last.y());
    // A part of the client asks only for the cells under it.
    asked.clear();
    QImage image(73, 19, QImage::Format_RGB32);
    const QRect cell = cellPixels(3, 4);
    // Leaving out the first pixel column and row, which carry the lines, keeps the rectangle to
    // cell (3, 4) alone. Only the recorded positions are checked here, not the small image.
    TKxGridPainter(grid, testPalette(), false).Paint(image, cell.adjusted(1, 1, 0, 0));
    EXPECT_EQ(asked, (std::set<std::pair<int, int>> { { 3, 4 } }));
}

TEST_F(GridPaint, ChineseCaptionsAreDrawnWithACjkFont)
{
    const QFont font(QStringLiteral("宋体"), 9);
    const QString caption = QStringLiteral("施工图原设计");
    const QFontMetrics metrics(font);
    // On a failure the message names the family that was really picked, which may differ from the
    // one requested.
    for (const QChar ch : caption)
        EXPECT_TRUE(metrics.inFont(ch)) << QFontInfo(font).family().toStdString();
    grid.Cells(1, 0)->SetText(caption);
    grid.Cells(1, 0)->SetCellRect({ 1, 0, 4, 1 });
    const QRect header = TKxGridGeometry(grid).CellRectToClient({ 1, 0, 4, 1 });
    const QImage first = paint().copy(header);
    // Both captions have six characters and use the same merged header, so the pictures can differ
    // only through the glyphs.
    grid.Cells(1, 0)->SetText(QStringLiteral("计量支付清单"));
    const QImage second = paint().copy(header);
    EXPECT_NE(first, second) << "different characters draw different pictures, boxes would not";
    EXPECT_GE(darkRows(first, first.rect()).first, 0);
}

// ---- the widget

TEST(TKXGridWidget, VerticalBarCountsVisibleRowsOnly)
{
    TKXGrid grid;
    grid.SetRowCount(11);
    grid.resize(300, 130);
    // Rows are hidden after show(), so the bar has to follow a change on a visible widget.
    grid.show();
    for (const int row : { 2, 5, 9 })
        grid.SetRowVisible(row, false);
    const QScrollBar* bar = grid.verticalScrollBar();
    // The grid's range 0..6 with its page is the bar's 0..max + page - 1.
    EXPECT_EQ(bar->minimum(), 0);
    // Ten data rows less three hidden ones are positions 0 to 6. The bar's maximum is the highest
    // position the top of the page can take, so the last row is at maximum + page - 1.
    EXPECT_EQ(bar->maximum() + bar->pageStep() - 1, 6);
}

TEST(TKXGridWidget, ThumbDragToTheEndShowsTheLastRow)
{
    TKXGrid grid;
    grid.SetRowCount(100'001);
    grid.resize(400, 300);
    grid.show();
    grid.SetRowVisible(5, false);
    QScrollBar* bar = grid.verticalScrollBar();
    bar->setValue(bar->maximum());
    // At the bar's maximum the last row must be shown whole, not just begun.
    EXPECT_EQ(TKxGridGeometry(grid).GetLastVisibleCoord(true, true).y(), 100'000);
    bar->setValue(1);
    // Position 0 is row 1. Hidden row 5 lies further down and does not shift position 1, which is
    // row 2.
    EXPECT_EQ(grid.TopRow(), 2);
}

TEST(TKXGridWidget, ScrollingMovesCellsByWholeRowsAndColumns)
{
    TKXGrid grid;
    grid.SetColCount(30);
    grid.SetRowCount(200);
    grid.resize(400, 300);
    grid.show();
    grid.horizontalScrollBar()->setValue(4);
    grid.verticalScrollBar()->setValue(10);
    // The horizontal value is the column number itself; the vertical one counts from 0, so 10
    // means row 11.
    EXPECT_EQ(grid.LeftCol(), 4);
    EXPECT_EQ(grid.TopRow(), 11);
    grid.MakeCellVisible({ 2, 150 });
    EXPECT_EQ(grid.LeftCol(), 2);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.TopRow() - 1);
}

TEST(TKXGridWidget, LedgerPicture)
{
    TKXGrid grid;
    grid.setPalette(testPalette());
    grid.setFont(QFont(QStringLiteral("宋体"), 9));
    // Loading mode keeps SetFixedRowCount() from inserting rows; the final counts are set after
    // it.
    grid.BeginLoading();
    grid.SetFixedRowCount(3);
    grid.EndLoading();
    grid.SetColCount(8);
    grid.SetRowCount(16);
    grid.SetColWidths(1, 110);
    grid.SetColWidths(2, 160);
    grid.SetColWidths(3, 50);
    // A caption over several rows and columns.
    auto caption = [&](int col, int row, const QString& text, int width, int height) {
        TkxCell* cell = grid.Cells(col, row);
        cell->SetText(text);
        // The ends are exclusive: column 4 with width 4 covers columns 4 to 7.
        cell->SetCellRect({ col, row, col + width, row + height });
    };
    caption(1, 0, QStringLiteral("清单编号"), 1, 3);
    caption(2, 0, QStringLiteral("名称"), 1, 3);
    caption(3, 0, QStringLiteral("单位"), 1, 3);
    caption(4, 0, QStringLiteral("0号台账合同"), 4, 1);
    caption(4, 1, QStringLiteral("施工图原设计"), 2, 1);
    caption(6, 1, QStringLiteral("变更后"), 2, 1);
    grid.Cells(4, 2)->SetText(QStringLiteral("数量"));
    grid.Cells(5, 2)->SetText(QStringLiteral("金额"));
    grid.Cells(6, 2)->SetText(QStringLiteral("数量"));
    grid.Cells(7, 2)->SetText(QStringLiteral("金额"));
    const char* rows[][4] = { { "100", "第100章 总则", "", "1250000" }, { "101-1", "保险费", "总额", "86000" },
        { "102-1", "竣工文件", "总额", "45000" }, { "200", "第200章 路基", "", "" },
        { "203-1-a", "挖土方", "m3", "125430" }, { "203-1-b", "挖石方", "m3", "23800" },
        { "204-1-a", "利用土方填筑路基", "m3", "98210" }, { "300", "第300章 路面", "", "" },
        { "304-3-a", "水泥稳定碎石底基层 厚200mm", "m2", "65120" } };
    // The nine entries fill rows 3 to 11, right below the three caption rows. The bound has to
    // match the table above.
    for (int i = 0; i < 9; ++i) {
        const int row = 3 + i;
        grid.Cells(1, row)->SetText(QString::fromUtf8(rows[i][0]));
        grid.Cells(2, row)->SetText(QString::fromUtf8(rows[i][1]));
        grid.Cells(3, row)->SetText(QString::fromUtf8(rows[i][2]));
        grid.Cells(4, row)->SetText(QString::fromUtf8(rows[i][3]));
        grid.Cells(4, row)->SetTextAlign(5);
        // Entries without a unit are the chapter lines; they are coloured across columns 1 to 7.
        if (QString::fromUtf8(rows[i][2]).isEmpty())
            grid.SetAreaColor({ 1, row, 8, row + 1 }, TColors::RGB(196, 202, 251));
    }
    grid.Cells(5, 7)->SetColor(TColors::RGB(253, 253, 167));
    grid.Cells(6, 8)->SetColor(TColors::RGB(254, 106, 100));
    // Row 12 is the first one below the entries, so hiding it takes no text out of the picture.
    grid.SetRowVisible(12, false);
    grid.Selection().SetCurrent({ 2, 7 });
    grid.Selection().Extend({ 4, 8 });
    grid.resize(760, 300);
    grid.show();
    const QString shot = saveShot(grid, QStringLiteral("controls_grid_ledger"));
    EXPECT_FALSE(shot.isEmpty());
    // The three caption rows show their texts: dark pixels in each.
    const QImage image = grid.viewport()->grab().toImage();
    const TKxGridGeometry geometry(grid);
    // One area from each caption row, with the line pixels left out.
    for (const TGridRect& area : { TGridRect { 4, 0, 8, 1 }, TGridRect { 4, 1, 6, 2 }, TGridRect { 4, 2, 5, 3 } })
        EXPECT_GE(darkRows(image, geometry.CellRectToClient(area).adjusted(1, 1, 0, 0)).first, 0);
}

// Scrolling moves the pixels already drawn and paints only the uncovered
// strips: what is on screen afterwards must be what a fresh paint draws.
TEST(TKXGridWidget, ScrolledPixelsMatchAFreshPaint)
{
    TKXGrid grid;
    grid.setPalette(testPalette());
    grid.setFont(QFont(QStringLiteral("宋体"), 9));
    grid.SetColCount(30);
    grid.SetRowCount(300);
    // Each data cell shows its own column and row, so a strip moved to the wrong place cannot look
    // right by chance.
    grid.SetAdapterGetCellText([](TKxGridModel*, const QPoint& c, QString& value, bool) {
        if (c.x() > 0 && c.y() > 0)
            value = QStringLiteral("%1-%2 土方").arg(c.x()).arg(c.y());
    });
    for (int row = 5; row < 300; row += 11)
        grid.SetAreaColor({ 1, row, 30, row + 1 }, TColors::RGB(223, 232, 249));
    // A merged caption, a merged block, a hidden row and a selection that begins inside the
    // block's rows give the edges of a moved strip something to get wrong.
    grid.Cells(3, 0)->SetCellRect({ 3, 0, 6, 1 });
    grid.Cells(3, 0)->SetText(QStringLiteral("施工图原设计"));
    grid.Cells(4, 8)->SetCellRect({ 4, 8, 6, 12 });
    grid.SetRowVisible(20, false);
    grid.Selection().SetCurrent({ 3, 9 });
    grid.Selection().Extend({ 7, 14 });
    grid.resize(520, 360);
    grid.show();
    QApplication::processEvents();
    QScreen* screen = grid.screen();
    ASSERT_NE(screen, nullptr);

    // Takes the pixels really on the screen. Waiting paint events are handled first, and the
    // viewport is cut out of the window by its offset in the grid.
    auto onScreen = [&] {
        QApplication::processEvents();
        const QRect viewport(grid.viewport()->mapTo(&grid, QPoint(0, 0)), grid.viewport()->size());
        return screen->grabWindow(grid.winId()).toImage().copy(viewport).convertToFormat(QImage::Format_RGB32);
    };
    // grab() has the viewport paint itself again in full, independent of what scrolling left on
    // the screen.
    auto fresh = [&] { return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage before = onScreen();
    // If the two pictures differ before any scrolling, later differences would say nothing about
    // it, so the test is skipped rather than failed.
    if (before.isNull() || before != fresh())
        GTEST_SKIP() << "this platform does not give back the window's pixels";
    // Starting from (1, 1), the steps go down only, right only, up only, then along both axes at
    // once, past hidden row 20, far beyond one page, and finally back home.
    const struct {
        int col;
        int row;
    } steps[] = { { 1, 4 }, { 3, 4 }, { 3, 2 }, { 2, 17 }, { 2, 19 }, { 5, 40 }, { 1, 39 }, { 26, 280 }, { 27, 295 },
        { 25, 290 }, { 1, 1 } };
    for (const auto& step : steps) {
        grid.SetTopLeft(step.col, step.row);
        EXPECT_EQ(onScreen(), fresh()) << "after scrolling to " << step.col << ", " << step.row;
    }
    grid.SetColWidths(2, 120);
    EXPECT_EQ(onScreen(), fresh()) << "after widening a column";
    // Row 41 lies below the view after the last step to (1, 1); the picture must match all the
    // same.
    grid.SetRowHeights(41, 40);
    EXPECT_EQ(onScreen(), fresh()) << "after heightening a row";
}

// ---- figure columns

namespace
{

// Whether the grid draws the text of a cell as it is (not as "#" marks),
// measured as the painter does, in the bold a top row of a tree may take.
bool showsWhole(TKXGrid& grid, int col, int row)
{
    const QString text = grid.GetDisplayTextAt(col, row);
    const QRect cell = TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row)).adjusted(1, 1, 0, 0);
    QFont bold = grid.CellTextFont(col, row);
    bold.setBold(true);
    // Bold is usually wider, so the column must hold that too. FitGridCellText() hands back a text
    // that is not a number unchanged, so such a text counts as whole even when it is clipped.
    for (const QFont& font : { grid.CellTextFont(col, row), bold })
        if (FitGridCellText(QFontMetrics(font), GridCellTextWidth(cell, 2), text) != text)
            return false;
    return true;
}

// Whether the row-number column draws the number of a row as it is.
bool showsRowNumberWhole(TKXGrid& grid, int row)
{
    const QString text = grid.RowNumberText(row);
    // Needs a grid that has a row-number column; without one this is -1 and there is no cell to
    // measure.
    const int col = grid.RowNumberCol();
    const QRect cell = TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row)).adjusted(1, 1, 0, 0);
    return FitGridCellText(QFontMetrics(grid.CellTextFont(col, row)), GridCellTextWidth(cell, 2), text) == text;
}

} // namespace

TEST(TKXGridWidget, TheRowNumberColumnWidensToTheNumbersInView)
{
    TKXGrid grid;
    grid.setFont(QFont(QStringLiteral("宋体"), 9));
    grid.SetColCount(3);
    grid.SetRowCount(50'001);
    // Wide enough for the short numbers at the top, but not for five digits.
    grid.SetColWidths(0, 25);
    grid.resize(300, 300);
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(grid.RowNumberCol(), 0);
    EXPECT_EQ(grid.RowNumberText(1), QStringLiteral("1"));
    EXPECT_EQ(grid.GetColWidths(0), 25) << "the first numbers fit as set";

    // Brings row 50000 into view, ten rows below the top one.
    grid.SetTopLeft(grid.LeftCol(), 49'990);
    QApplication::processEvents();
    EXPECT_EQ(grid.RowNumberText(50'000), QStringLiteral("50000"));
    EXPECT_GT(grid.GetColWidths(0), 25);
    EXPECT_TRUE(showsRowNumberWhole(grid, 50'000));
    saveShot(grid, QStringLiteral("grid_row_numbers_fit"));
    // Back at the top the column stays as wide as it became.
    const int widened = grid.GetColWidths(0);
    grid.SetTopLeft(grid.LeftCol(), 1);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetColWidths(0), widened);

    // Without row numbers, or hidden, the fixed column is left alone.
    TKXGrid plain;
    plain.SetColCount(3);
    plain.SetRowCount(50'001);
    plain.SetOptions(plain.Options() & ~TGridOptions(TGridOption::goFixedColShowNo));
    plain.SetColWidths(0, 25);
    plain.resize(300, 300);
    plain.show();
    plain.SetTopLeft(plain.LeftCol(), 49'990);
    QApplication::processEvents();
    // -1 stands for no row-number column; the width then stays at 25 although the same rows are in
    // view.
    EXPECT_EQ(plain.RowNumberCol(), -1);
    EXPECT_EQ(plain.GetColWidths(0), 25);
    TKXGrid hidden;
    hidden.SetColCount(3);
    hidden.SetRowCount(50'001);
    hidden.SetColWidths(0, 0);
    hidden.resize(300, 300);
    hidden.show();
    hidden.SetTopLeft(hidden.LeftCol(), 49'990);
    QApplication::processEvents();
    // Width 0 means hidden, and the automatic widening must not bring the column back.
    EXPECT_EQ(hidden.GetColWidths(0), 0);
}

TEST(TKXGridWidget, FigureColumnsWidenToShowEveryNumberInViewWhole)
{
    TKXGrid grid;
    grid.setFont(QFont(QStringLiteral("宋体"), 9));
    grid.SetColCount(5);
    grid.SetRowCount(200);
    grid.SetColWidthRange(1, 4, 60);
    grid.resize(600, 300);
    // Columns 1 and 2 hold figures, column 3 does not; column 4 is a figure
    // column hidden at width 0.
    for (int col : { 1, 2, 4 })
        grid.SetColFitsFigures(col, true);
    grid.SetColWidths(4, 0);
    const QStringList figures { QStringLiteral("20,468,939.22"), QStringLiteral("1,234,567.89"),
        QStringLiteral("-2,668.18"), QStringLiteral("12.5%") };
    // The same figures go into three columns that differ only in their settings: column 1 fits
    // figures, column 3 does not, and column 4 does but is hidden.
    for (int row = 1; row <= figures.size(); ++row)
        for (int col : { 1, 3, 4 })
            grid.Cells(col, row)->SetText(figures[row - 1]);
    grid.Cells(2, 1)->SetText(QStringLiteral("路基土石方工程及其附属设施"));
    // Far below the view, and wider than the other figures; it must not count until row 150 is
    // scrolled to.
    grid.Cells(1, 150)->SetText(QStringLiteral("9,999,999,999,999.99"));
    grid.show();
    QApplication::processEvents();

    const int opened = grid.GetColWidths(1);
    EXPECT_GT(opened, 60);
    for (int row = 1; row <= figures.size(); ++row)
        EXPECT_TRUE(showsWhole(grid, 1, row)) << qPrintable(figures[row - 1]);
    EXPECT_EQ(grid.GetColWidths(2), 60) << "a text is cut as ever, not widened for";
    EXPECT_EQ(grid.GetColWidths(3), 60) << "not a figure column";
    // The figure that column 1 widened for turns into marks here at width 60.
    EXPECT_FALSE(showsWhole(grid, 3, 1));
    EXPECT_EQ(grid.GetColWidths(4), 0) << "a hidden column stays hidden";

    // A figure that grows after an edit widens its column.
    grid.Cells(1, 2)->SetText(QStringLiteral("410,383,152,129.00"));
    QApplication::processEvents();
    EXPECT_GT(grid.GetColWidths(1), opened);
    EXPECT_TRUE(showsWhole(grid, 1, 2));
    // A figure below the view counts once it is scrolled into view.
    const int beforeScroll = grid.GetColWidths(1);
    // Top row 140 brings row 150 into view, whose figure is wider than the one just edited.
    grid.SetTopLeft(grid.LeftCol(), 140);
    QApplication::processEvents();
    EXPECT_GT(grid.GetColWidths(1), beforeScroll);
    EXPECT_TRUE(showsWhole(grid, 1, 150));
    // Figures that shrink leave the column as wide as it became; a width
    // set wider stays.
    const int widest = grid.GetColWidths(1);
    grid.Cells(1, 150)->SetText(QStringLiteral("1.00"));
    QApplication::processEvents();
    EXPECT_EQ(grid.GetColWidths(1), widest);
    grid.SetColWidths(2, 300);
    grid.Cells(2, 141)->SetText(QStringLiteral("1,234,567.89"));
    QApplication::processEvents();
    // Column 2 may widen for figures, but this one needs less than the 300 set by hand, so the
    // width is neither raised nor cut back.
    EXPECT_EQ(grid.GetColWidths(2), 300);
    saveShot(grid, QStringLiteral("grid_figure_columns"));
}
