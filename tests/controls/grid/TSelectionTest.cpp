// The selection's arithmetic on the grid model alone: keyboard movement,
// whole rows and columns, hit testing of the frame and the fill handle.
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TkxCell.h"
#include "tests/controls/grid/GridPrinters.h"

#include <gtest/gtest.h>

namespace
{

class SelectionModel : public testing::Test
{
protected:
    // Both counts include the fixed column 0 and row 0, so the data cells run from column 1 to 7
    // and from row 1 to 11.
    SelectionModel()
    {
        grid.SetColCount(8);
        grid.SetRowCount(12);
        grid.SetClientSize(QSize(600, 300));
    }
    TSelection& selection() { return grid.Selection(); }

    TKxGridModel grid;
};

} // namespace

TEST_F(SelectionModel, KeyboardTargets)
{
    grid.SetColWidths(4, 0);
    grid.SetRowVisible(6, false);
    // The rectangle's right and bottom are exclusive: the merged area covers columns 2 to 3 and
    // rows 8 to 9. Moving right from its head therefore passes column 3, then the hidden column 4,
    // and lands on column 5.
    grid.Cells(2, 8)->SetCellRect({ 2, 8, 4, 10 });
    const struct {
        const char* name;
        QPoint from;
        TGridDir dir;
        QPoint to;
    } cases[] = {
        { "right", { 2, 2 }, TGridDir::gdRight, { 3, 2 } },
        { "right over a hidden column", { 3, 2 }, TGridDir::gdRight, { 5, 2 } },
        { "left over a hidden column", { 5, 2 }, TGridDir::gdLeft, { 3, 2 } },
        { "right wraps to the next row", { 7, 2 }, TGridDir::gdRight, { 1, 3 } },
        { "wrapping steps over a hidden row", { 7, 5 }, TGridDir::gdRight, { 1, 7 } },
        { "down over a hidden row", { 2, 5 }, TGridDir::gdDown, { 2, 7 } },
        { "up over a hidden row", { 2, 7 }, TGridDir::gdUp, { 2, 5 } },
        { "down onto a merged area takes its head", { 3, 7 }, TGridDir::gdDown, { 2, 8 } },
        { "down leaves a merged area below it", { 2, 8 }, TGridDir::gdDown, { 2, 10 } },
        { "right leaves a merged area beside it", { 2, 8 }, TGridDir::gdRight, { 5, 8 } },
        { "left at the first column stays", { 1, 4 }, TGridDir::gdLeft, { 1, 4 } },
        { "up at the first row stays", { 3, 1 }, TGridDir::gdUp, { 3, 1 } },
        { "down at the last row stays", { 3, 11 }, TGridDir::gdDown, { 3, 11 } },
        { "auto follows CurrentMoveDir", { 3, 3 }, TGridDir::gdAuto, { 3, 4 } },
        { "gdNone stays", { 3, 3 }, TGridDir::gdNone, { 3, 3 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one grid, so each sets its own start and does not depend on where the
        // one before it ended.
        selection().SetCurrent(c.from);
        grid.MoveCurrent(c.dir, false);
        EXPECT_EQ(selection().GetCurrent(), c.to);
    }
}

TEST_F(SelectionModel, OnMoveCurrentMayChangeTheTargetAndGetsTheDirectionAsPassed)
{
    QList<TGridDir> dirs;
    // The hook receives the target already worked out from the direction: down from (2, 2) gives
    // (2, 3), and adding 5 makes it row 8.
    grid.SetAdapterMoveCurrent([](TKxGridModel*, QPoint& target, TGridDir) { target.ry() += 5; });
    selection().SetCurrent({ 2, 2 });
    grid.MoveCurrent(TGridDir::gdDown, false);
    EXPECT_EQ(selection().GetCurrent(), QPoint(2, 8)) << "the adapter's hook without the event";
    grid.OnMoveCurrent = [&](TKxGridModel*, QPoint& target, TGridDir dir) {
        dirs << dir;
        target = { 6, 1 };
    };
    grid.MoveCurrent(TGridDir::gdAuto, false);
    EXPECT_EQ(selection().GetCurrent(), QPoint(6, 1)) << "the event wins over the hook";
    // One entry shows that the event ran once, and that it was given gdAuto itself rather than the
    // direction gdAuto stands for.
    EXPECT_EQ(dirs, QList<TGridDir>({ TGridDir::gdAuto }));
}

TEST_F(SelectionModel, ExtendingGrowsFromTheCornersSideAndShrinksBack)
{
    selection().SetCurrent({ 3, 3 });
    grid.MoveCurrent(TGridDir::gdRight, true);
    grid.MoveCurrent(TGridDir::gdDown, true);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 3, 3, 5, 5 }));
    // Extending moves only the corner, and the bounds span the current cell and the corner. The
    // corner is at (4, 4) here; one step left brings it to (3, 4), in the current cell's column,
    // and the next takes it to (2, 4), so column 3 becomes the right edge of the block.
    grid.MoveCurrent(TGridDir::gdLeft, true);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 3, 3, 4, 5 }));
    grid.MoveCurrent(TGridDir::gdLeft, true);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 2, 3, 4, 5 })) << "past the current cell it grows left";
    EXPECT_EQ(selection().GetCurrent(), QPoint(3, 3));
    EXPECT_EQ(selection().GetCorner(), QPoint(2, 4));
}

TEST_F(SelectionModel, WholeRowsAndColumnsAndSetBounds)
{
    selection().SetCurrent({ 3, 4 });
    selection().Extend({ 5, 6 });
    // Passing -1 for both ends takes the rows of the present selection, here 4 to 6, so the
    // exclusive bottom is 7.
    selection().SelectRows(-1, -1);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 1, 4, 8, 7 }));
    EXPECT_EQ(selection().SelectionKind(), TSelection::kRows);
    selection().SelectRows(0, 40);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 1, 1, 8, 12 })) << "clamped to the data rows";
    // Whole rows do not widen over merged areas.
    grid.Cells(2, 8)->SetCellRect({ 2, 8, 3, 10 });
    // The merged area reaches down to row 9, yet the bottom stays at 9 exclusive, so row 8 alone
    // is selected.
    selection().SelectRows(8, 8);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 1, 8, 8, 9 }));
    selection().SelectCols(2, 3);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 2, 1, 4, 12 }));
    EXPECT_EQ(selection().SelectionKind(), TSelection::kCols);
    // SetBounds keeps the current cell at the bottom-right when it is there.
    selection().SetSelectionKind(TSelection::kCells);
    selection().SetCurrent({ 5, 5 });
    // SetBounds takes the last column and row inclusively, while GetBounds returns them
    // exclusively: 4, 4, 6, 6 passed below reads back as 4, 4, 7, 7.
    selection().SetBounds({ 3, 3, 5, 5 });
    EXPECT_EQ(selection().GetCurrent(), QPoint(5, 5));
    EXPECT_EQ(selection().GetCorner(), QPoint(3, 3));
    // The current cell (5, 5) is inside this block but not at its bottom-right (6, 6), so it moves
    // to the top-left.
    selection().SetBounds({ 4, 4, 6, 6 });
    EXPECT_EQ(selection().GetCurrent(), QPoint(4, 4));
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 4, 4, 7, 7 }));
}

TEST_F(SelectionModel, HitTestFindsTheHandleAndTheFrame)
{
    selection().SetCurrent({ 2, 2 });
    selection().Extend({ 3, 3 });
    const QRect block = TKxGridGeometry(grid).CellRectToClient(selection().GetBounds());
    const int r = RightOf(block);
    const int b = BottomOf(block);
    // HitTest answers 2 for the fill handle, 1 for the frame and 0 elsewhere. The handle sits at
    // the bottom-right corner and still answers 3 pixels beyond it both ways.
    EXPECT_EQ(selection().HitTest(r, b), 2);
    EXPECT_EQ(selection().HitTest(r + 3, b + 3), 2);
    EXPECT_EQ(selection().HitTest(block.x() + 10, block.y()), 1);
    EXPECT_EQ(selection().HitTest(block.x() - 2, block.y() + 10), 1);
    // The frame is a narrow band around the edge: 2 pixels outside the left edge still hits, while
    // 3 pixels inside and 4 pixels outside both miss.
    EXPECT_EQ(selection().HitTest(block.x() + 3, block.y() + 10), 0);
    EXPECT_EQ(selection().HitTest(block.center().x(), block.center().y()), 0);
    EXPECT_EQ(selection().HitTest(block.x() - 4, block.y() + 10), 0);
}

TEST_F(SelectionModel, TheActiveCellFollowsTheCurrentCellAndRowMoves)
{
    selection().SetCurrent({ 3, 5 });
    EXPECT_EQ(grid.ActiveCell(), grid.Cells(3, 5));
    // Rows inserted above move the active cell away from the current
    // position: the cell now there becomes the active one.
    grid.InsertRows(2, 1);
    EXPECT_EQ(selection().GetCurrent(), QPoint(3, 5));
    EXPECT_EQ(grid.ActiveCell(), grid.Cells(3, 5));
    // Deleting rows above moves the cells the other way, and the active cell must again be the one
    // now at the current position.
    grid.DeleteRows(2, 2);
    EXPECT_EQ(grid.ActiveCell(), grid.Cells(3, 5));
}

TEST_F(SelectionModel, RemovedRowsAndColumnsCutTheBlockToTheGrid)
{
    selection().SetCurrent({ 5, 9 });
    selection().Extend({ 7, 11 });
    // The block covers columns 5 to 7 and rows 9 to 11. With 10 rows the last is row 9, and with 6
    // columns the last is column 5, so the two cuts leave the single cell (5, 9) and pull the
    // corner onto it.
    grid.SetRowCount(10);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 5, 9, 8, 10 }));
    grid.SetColCount(6);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 5, 9, 6, 10 }));
    EXPECT_EQ(selection().GetCurrent(), QPoint(5, 9));
    EXPECT_EQ(selection().GetCorner(), QPoint(5, 9));
    // A block wholly beyond the new edge lands on the last cell.
    grid.SetRowCount(6);
    // The last cell is now column 3, row 5. Current cell and corner are both beyond it, so the
    // block becomes that one cell instead of turning empty.
    grid.SetColCount(4);
    EXPECT_EQ(selection().GetBounds(), (TGridRect { 3, 5, 4, 6 }));
    EXPECT_EQ(selection().GetCurrent(), QPoint(3, 5));
}
