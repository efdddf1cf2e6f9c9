/*
 * Checks the arithmetic that turns cells into client pixels and back, the scroll ranges built on
 * it, and how the model moves its top-left cell. A test changes the fixture's shared grid and then
 * asks geometry(), which builds a new TKxGridGeometry on each call, so the answer follows the
 * latest change. Points are column then row, and rectangles are half-open: { 2, 3, 4, 4 } covers
 * columns 2 and 3 of row 3. Row 0 and column 0 are fixed, so data starts at 1.
 */
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "tests/controls/grid/GridPrinters.h"

#include <gtest/gtest.h>

namespace
{

// 8 columns (one fixed, 40 + 7 x 73 pixels) and 20 rows of 19 pixels on a
// 300 x 200 client.
class GridGeometry : public testing::Test
{
protected:
    GridGeometry()
    {
        grid.SetColCount(8);
        grid.SetRowCount(20);
        grid.SetClientSize(QSize(300, 200));
    }

    TKxGridGeometry geometry() const { return TKxGridGeometry(grid); }

    TKxGridModel grid;
};

} // namespace

TEST_F(GridGeometry, AreasAndCellRectangles)
{
    EXPECT_EQ(geometry().FixedWidth(), 40);
    EXPECT_EQ(geometry().FixedHeight(), 19);
    // The data area stops at the client's edge.
    EXPECT_EQ(geometry().GetDataAreaRect(), PixelRect(40, 19, 300, 200));
    // Left is 40 + 73 = 113 and right is 40 + 3 x 73 = 259; top is 19 + 2 x 19 = 57.
    EXPECT_EQ(geometry().CellRectToClient({ 2, 3, 4, 4 }), PixelRect(113, 57, 259, 76));
    grid.SetTopLeft(3, 5);
    // Scrolled out to the left: negative x; the fixed areas keep their origin.
    EXPECT_EQ(geometry().CellRectToClient({ 2, 5, 3, 6 }), PixelRect(-33, 19, 40, 38));
    EXPECT_EQ(geometry().CellRectToClient({ 4, 0, 5, 1 }), PixelRect(113, 0, 186, 19));
    EXPECT_EQ(geometry().CellRectToClient({ 0, 6, 1, 7 }), PixelRect(0, 38, 40, 57));
    EXPECT_EQ(geometry().CellRectToClient({ 0, 0, 1, 1 }), PixelRect(0, 0, 40, 19));
}

TEST_F(GridGeometry, NarrowGridEndsItsDataAreaAtTheLastColumn)
{
    grid.SetColCount(3);
    grid.SetRowCount(4);
    EXPECT_EQ(geometry().GetDataAreaRect(), PixelRect(40, 19, 186, 76));
}

TEST_F(GridGeometry, PixelToCellPassesHiddenRowsAndMovesToMergedHeads)
{
    EXPECT_EQ(geometry().PixelToCell(0, 0), QPoint(0, 0));
    EXPECT_EQ(geometry().PixelToCell(39, 18), QPoint(0, 0));
    EXPECT_EQ(geometry().PixelToCell(40, 19), QPoint(1, 1));
    EXPECT_EQ(geometry().PixelToCell(113, 38), QPoint(2, 2));
    grid.SetRowVisible(2, false);
    // With row 2 hidden, row 3 moves up to y 38.
    EXPECT_EQ(geometry().PixelToCell(113, 38), QPoint(2, 3));
    grid.Cells(2, 3)->SetCellRect({ 2, 3, 4, 5 });
    // x 200 lies in column 3 (186 to 259) and y 50 in row 3, so the plain cell is (3, 3); its
    // merged area answers with the head.
    EXPECT_EQ(geometry().MouseToCellCoord(200, 50), QPoint(2, 3));
}

TEST_F(GridGeometry, LastVisibleCoordWithAndWithoutPartialCells)
{
    // 40 + 3 x 73 = 259: column 4 is partly shown. 19 + 9 x 19 = 190: row
    // 10 is partly shown.
    EXPECT_EQ(geometry().GetLastVisibleCoord(false, false), QPoint(4, 10));
    EXPECT_EQ(geometry().GetLastVisibleCoord(true, true), QPoint(3, 9));
    // A column that ends exactly at the client edge is fully shown.
    grid.SetClientSize(QSize(259, 190));
    // Column 4 would begin at x 259 and row 10 at y 190, the first pixels outside the client, so
    // both questions agree.
    EXPECT_EQ(geometry().GetLastVisibleCoord(false, false), QPoint(3, 9));
    EXPECT_EQ(geometry().GetLastVisibleCoord(true, true), QPoint(3, 9));
}

TEST_F(GridGeometry, VerticalRangeCountsVisibleRowsOnly)
{
    TKxGridModel ten;
    ten.SetRowCount(11); // 10 data rows
    ten.SetClientSize(QSize(300, 100));
    for (const int row : { 2, 5, 9 })
        ten.SetRowVisible(row, false);
    const TKxGridGeometry::ScrollInfo info = TKxGridGeometry(ten).VerticalScrollInfo();
    EXPECT_EQ(info.Min, 0);
    // Seven of the ten data rows are visible, which gives positions 0 to 6.
    EXPECT_EQ(info.Max, 6);
    // 81 pixels show rows 1 to 6 fully (rows 2 and 5 hidden): 4 visible.
    EXPECT_EQ(info.Page, 4);
    ten.SetTopRow(6);
    // Rows 1, 3 and 4 are the visible ones above row 6, hence position 3.
    EXPECT_EQ(TKxGridGeometry(ten).VerticalScrollInfo().Position, 3);
    EXPECT_EQ(TKxGridGeometry(ten).RowAtScrollPosition(3), 6);
    EXPECT_EQ(TKxGridGeometry(ten).RowAtScrollPosition(1), 3);
}

TEST_F(GridGeometry, HorizontalRangeRunsFromTheFirstDataColumn)
{
    const TKxGridGeometry::ScrollInfo info = geometry().HorizontalScrollInfo();
    EXPECT_EQ(info.Min, 1);
    EXPECT_EQ(info.Max, 7);
    // The 260 pixels beside the fixed column hold three whole columns of 73.
    EXPECT_EQ(info.Page, 3);
    EXPECT_EQ(info.Position, 1);
    grid.SetOptionsEx(TGridOptionEx::goxHideHorzScrollBar);
    EXPECT_EQ(geometry().HorizontalScrollInfo().Page, 0);
    EXPECT_EQ(geometry().HorizontalScrollInfo().Max, 0);
}

TEST_F(GridGeometry, SetTopLeftClampsAndStepsOverHiddenRows)
{
    grid.SetTopLeft(50, 1);
    EXPECT_EQ(grid.LeftCol(), 7);
    grid.SetTopLeft(-3, 1);
    EXPECT_EQ(grid.LeftCol(), 1);
    grid.SetRowVisible(6, false);
    grid.SetRowVisible(7, false);
    grid.SetTopRow(6);
    EXPECT_EQ(grid.TopRow(), 8) << "moving down passes hidden rows downwards";
    grid.SetTopRow(7);
    EXPECT_EQ(grid.TopRow(), 5) << "moving up passes them upwards";
    grid.SetRowVisible(1, false);
    grid.SetRowVisible(2, false);
    grid.SetTopRow(3);
    grid.SetTopRow(2);
    EXPECT_EQ(grid.TopRow(), 1) << "not beyond the first data row, hidden or not";
}

TEST_F(GridGeometry, MakeCellVisibleScrollsByWholeCells)
{
    // With left column 3, column 6 begins at 259; with 2 it would begin at 332, outside. Row 15
    // ends at 190 under top row 7 but at 209 under 6.
    grid.MakeCellVisible({ 6, 15 });
    // Column 6 only has to begin inside the client; row 15 must be whole.
    EXPECT_EQ(grid.LeftCol(), 3);
    EXPECT_EQ(grid.TopRow(), 7);
    EXPECT_EQ(geometry().GetLastVisibleCoord(true, true).y(), 15);
    grid.MakeCellVisible({ 2, 3 });
    EXPECT_EQ(grid.LeftCol(), 2);
    EXPECT_EQ(grid.TopRow(), 3);
    // A row taller than the client is put at the top rather than scrolled
    // past.
    grid.SetRowHeights(12, 500);
    grid.MakeCellVisible({ 2, 12 });
    EXPECT_EQ(grid.TopRow(), 12);
}

TEST_F(GridGeometry, MakeCellVisibleOnALongGridIsDirect)
{
    grid.SetRowCount(100'001);
    for (int row = 10; row < 90'000; row += 7)
        grid.SetRowVisible(row, false);
    grid.MakeCellVisible({ 1, 100'000 });
    EXPECT_EQ(geometry().GetLastVisibleCoord(true, true).y(), 100'000);
    // The 181 pixels of data height hold nine whole rows, 99992 to 100000; the hiding stops below
    // 90000, so none of these is hidden.
    EXPECT_EQ(grid.TopRow(), 100'000 - 8);
}

TEST_F(GridGeometry, SelectionFollowsMergedAreas)
{
    grid.Cells(3, 4)->SetCellRect({ 3, 4, 5, 6 });
    grid.Selection().SetCurrent({ 3, 3 });
    grid.Selection().Extend({ 3, 4 });
    // Extending to the head of the area takes in all of it, columns 3 to 4 and rows 4 to 5.
    EXPECT_EQ(grid.Selection().GetBounds(), (TGridRect { 3, 3, 5, 6 }));
    grid.Selection().SetCurrent({ 4, 5 });
    EXPECT_EQ(grid.Selection().GetCurrent(), QPoint(3, 4));
}
