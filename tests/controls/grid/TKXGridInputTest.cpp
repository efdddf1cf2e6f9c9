// The grid under the hands: synthetic keys and mouse messages on a shown
// grid, offscreen.
#include "tests/controls/grid/GridTestSupport.h"

#include "controls/grid/model/TKxGridSizing.h"
#include "controls/grid/paint/TKxGridCursors.h"
#include "controls/kit/actions/TKxGridAction.h"
#include "tests/support/Shots.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A small ledger: codes, names and quantities in rows 1 to 6.
void fillLedger(TKXGrid& grid)
{
    // Entry [i][c] lands in cell (c + 1, i + 1), since row 0 and column 0 are headers: rows[2][1],
    // 挖石方, is cell (2, 3), the one the Escape test watches. The grid needs at least 4 columns and
    // 7 rows.
    const char* rows[][3] = { { "101-1", "保险费", "1" }, { "203-1-a", "挖土方", "125430" },
        { "203-1-b", "挖石方", "23800" }, { "204-1-a", "利用土方填筑路基", "98210" },
        { "304-3-a", "水泥稳定碎石", "65120" }, { "305-1", "沥青混凝土面层", "41200" } };
    for (int i = 0; i < 6; ++i) {
        for (int c = 0; c < 3; ++c)
            grid.Cells(c + 1, i + 1)->SetText(QString::fromUtf8(rows[i][c]));
    }
}

} // namespace

TEST(GridKeys, TabWrapsToTheNextRowAndStopsOnTheLastCell)
{
    // Both counts include the header row and column, so the data cells run from (1, 1) to (4, 3).
    ShownGrid w(5, 4);
    TKXGrid& grid = *w.grid;
    grid.Selection().SetCurrent({ 4, 1 });
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.current(), QPoint(1, 2));
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.current(), QPoint(1, 2)) << "Shift+Tab moves left, without wrapping back";
    // Tab goes to (2, 2) and Shift+Tab returns to (1, 2): the Backtab above stood still because of
    // the row's start, not because the key is ignored.
    w.key(Qt::Key_Tab);
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.current(), QPoint(1, 2));
    grid.Selection().SetCurrent({ 4, 3 });
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.current(), QPoint(4, 3)) << "the last cell of the last row stays";
    EXPECT_EQ(w.focus(), &grid) << "Tab does not take the focus away";
    // Ctrl+Tab does nothing.
    grid.Selection().SetCurrent({ 2, 2 });
    w.key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.current(), QPoint(2, 2));
}

// What Enter does depends on the window, so the keys run in two: a plain one, where the current
// cell moves, and an open dialog, where with CurrentMoveDir at gdNone the default button is
// pressed.
TEST(GridKeys, EnterMovesDownButOnAModalFormGoesToTheDefaultButton)
{
    {
        // The enclosing braces destroy this window before the dialog opens, so it cannot hold the
        // activation that the second half waits for.
        ShownGrid w(5, 6);
        w.grid->Selection().SetCurrent({ 2, 2 });
        w.key(Qt::Key_Return);
        EXPECT_EQ(w.current(), QPoint(2, 3));
        w.key(Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(w.current(), QPoint(2, 2));
        w.grid->SetCurrentMoveDir(TGridDir::gdRight);
        w.key(Qt::Key_Enter);
        EXPECT_EQ(w.current(), QPoint(3, 2)) << "Enter follows CurrentMoveDir";
    }
    QDialog dialog;
    // Given a window, ShownGrid puts a layout and the grid into it but does not show it. The
    // button below is added to that layout, and the test opens the dialog itself.
    ShownGrid w(5, 6, QSize(520, 320), &dialog);
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    dialog.layout()->addWidget(ok);
    ok->setDefault(true);
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&] { ++accepted; });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // open() shows the dialog and returns at once; exec() would hold the test in its own event
    // loop.
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    w.grid->setFocus();
    w.grid->Selection().SetCurrent({ 2, 2 });
    // The precondition for Enter reaching the button: no direction has been set on this grid.
    EXPECT_EQ(w.grid->GetCurrentMoveDir(), TGridDir::gdNone);
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.current(), QPoint(3, 2)) << "Tab still moves right";
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.current(), QPoint(3, 2));
    EXPECT_EQ(accepted, 1) << "the dialog's default button took Enter";
}

// Escape is the grid's only while it has something of its own to cancel:
// an open edit (the first Escape discards it, the second reaches the
// window), a selection the mouse is dragging, a column being sized.
// Otherwise it passes on to the window the grid is in: a dialog's 取消 (its
// reject), a tool window's own Escape shortcut; and in a window that has no
// use for it nothing happens to the grid.
TEST(GridKeys, EscapeCancelsWhatTheGridIsDoingElseItIsTheWindowsKey)
{
    enum class Doing { Nothing, Editing, Selecting, Sizing };
    enum class Window { Dialog, ToolWindow, Plain };
    const struct {
        const char* name;
        Doing doing;
        Window window;
    } cases[] = {
        { "a dialog, the grid idle", Doing::Nothing, Window::Dialog },
        { "a dialog, a cell being edited", Doing::Editing, Window::Dialog },
        { "a dialog, a selection being dragged", Doing::Selecting, Window::Dialog },
        { "a dialog, a column being sized", Doing::Sizing, Window::Dialog },
        { "a tool window with an Escape shortcut, the grid idle", Doing::Nothing, Window::ToolWindow },
        { "a tool window with an Escape shortcut, a cell being edited", Doing::Editing, Window::ToolWindow },
        { "a window without use for Escape, the grid idle", Doing::Nothing, Window::Plain },
        { "a window without use for Escape, a cell being edited", Doing::Editing, Window::Plain },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the ShownGrid below and so destroyed after it; the helper does not own a
        // window that is passed in.
        std::unique_ptr<QWidget> window;
        if (c.window == Window::Dialog)
            window = std::make_unique<QDialog>();
        else
            window = std::make_unique<QWidget>();
        // The dialog's rejected signal and the tool window's action both raise this counter, so
        // the checks below serve either kind. For the plain window nothing is connected and it
        // stays 0.
        int closedByEscape = 0;
        if (auto* dialog = qobject_cast<QDialog*>(window.get()))
            QObject::connect(dialog, &QDialog::rejected, [&] { ++closedByEscape; });
        if (c.window == Window::ToolWindow) {
            auto* cancel = new QAction(window.get());
            cancel->setShortcut(QKeySequence(Qt::Key_Escape));
            window->addAction(cancel);
            QObject::connect(cancel, &QAction::triggered, [&] { ++closedByEscape; });
        }
        ShownGrid w(6, 8, QSize(520, 320), window.get());
        w.show();
        TKXGrid& grid = *w.grid;
        fillLedger(grid);
        grid.Selection().SetCurrent({ 2, 3 });
        switch (c.doing) {
        case Doing::Nothing:
            break;
        case Doing::Editing:
            // The typed character goes to whatever has the focus, by then the editor, so there is
            // an uncommitted change for Escape to discard.
            w.key(Qt::Key_F2);
            w.type(QStringLiteral("改"));
            ASSERT_TRUE(grid.Editing());
            break;
        case Doing::Selecting:
            // No release follows, so the button is still down and the drag from (2, 3) to (3, 5)
            // is live when Escape arrives.
            w.press(w.centre(2, 3));
            w.moveTo(w.centre(3, 5));
            ASSERT_TRUE(grid.Selection().IsSelecting());
            break;
        case Doing::Sizing: {
            // Two pixels inside the right edge of column 2's header is close enough to grab the
            // border; the move then pulls it 30 pixels without letting go.
            const QPoint border(RightOf(w.cellRect(2, 0)) - 2, w.centre(2, 0).y());
            w.press(border);
            w.moveTo(border + QPoint(30, 0));
            ASSERT_TRUE(grid.Sizing().Active());
            break;
        }
        }
        w.key(Qt::Key_Escape);
        // A busy grid uses up the first Escape, so the window may not have heard it and the edit,
        // drag or sizing must be over. The second Escape then meets an idle grid.
        if (c.doing != Doing::Nothing) {
            EXPECT_EQ(closedByEscape, 0) << "the first Escape is the grid's";
            EXPECT_FALSE(grid.Editing());
            EXPECT_FALSE(grid.Selection().IsTracking());
            EXPECT_FALSE(grid.Sizing().Active());
            EXPECT_EQ(w.text(2, 3), QStringLiteral("挖石方")) << "the edit is discarded";
            // The two mouse cases still have the button down. The text and current-cell checks at
            // the end also cover what this release does.
            if (c.doing == Doing::Selecting || c.doing == Doing::Sizing)
                w.release(w.centre(3, 5));
            w.key(Qt::Key_Escape);
        }
        // Idle cases get here after one Escape and busy ones after two, yet a window that listens
        // has heard exactly one in both.
        EXPECT_EQ(closedByEscape, c.window == Window::Plain ? 0 : 1);
        EXPECT_EQ(w.text(2, 3), QStringLiteral("挖石方"));
        EXPECT_EQ(w.current(), QPoint(2, 3));
        if (c.window == Window::Plain) {
            EXPECT_EQ(w.focus(), &grid) << "the grid keeps the keys";
        }
    }
}

// Grows and shrinks a block across a merged area, whose rows must join and leave together. Right
// and Bottom of a TGridRect lie one past the last cell, so { 2, 2, 3, 5 } is column 2, rows 2 to
// 4.
TEST(GridKeys, ShiftDownTakesAMergedAreaAtOnceAndShiftUpGivesItBack)
{
    ShownGrid w(6, 10);
    TKXGrid& grid = *w.grid;
    grid.Cells(2, 3)->SetCellRect({ 2, 3, 3, 5 }); // rows 3 and 4 of column 2
    grid.Selection().SetCurrent({ 2, 2 });
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 2, 3, 5 }));
    w.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 2, 3, 6 }));
    w.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 2, 3, 5 }));
    // Giving back row 4 alone would cut the area in two, so Bottom drops from 5 to 3 and just row
    // 2 is left.
    w.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 2, 3, 3 })) << "the area goes as a whole";
    EXPECT_EQ(w.current(), QPoint(2, 2));
    // A plain Down lands on the area's head and the next one leaves it.
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.current(), QPoint(2, 3));
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.current(), QPoint(2, 5));
}

// Hidden rows keep their numbers, so Down from row 2 lands on 5. At the first data cell the arrows
// must not enter the headers.
TEST(GridKeys, DownStepsOverHiddenRowsAndStopsAtTheEdges)
{
    ShownGrid w(4, 8);
    TKXGrid& grid = *w.grid;
    grid.SetRowVisible(3, false);
    grid.SetRowVisible(4, false);
    grid.Selection().SetCurrent({ 1, 2 });
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.current(), QPoint(1, 5));
    w.key(Qt::Key_Up);
    EXPECT_EQ(w.current(), QPoint(1, 2));
    grid.Selection().SetCurrent({ 1, 1 });
    w.key(Qt::Key_Up);
    w.key(Qt::Key_Left);
    EXPECT_EQ(w.current(), QPoint(1, 1));
}

// The grid is far taller than its window. Its last data cell is (7, 199), so a block reaching that
// corner has Right 8 and Bottom 200.
TEST(GridKeys, HomeEndAndPagingAndCtrlShiftEnd)
{
    ShownGrid w(8, 200);
    TKXGrid& grid = *w.grid;
    grid.Selection().SetCurrent({ 3, 5 });
    w.key(Qt::Key_End);
    EXPECT_EQ(w.current(), QPoint(7, 5));
    w.key(Qt::Key_Home);
    EXPECT_EQ(w.current(), QPoint(1, 5));
    const int page = TKxGridGeometry(grid).VerticalScrollInfo().Page;
    ASSERT_GT(page, 3);
    w.key(Qt::Key_PageDown);
    // The current cell and the top row move by the same amount: with a page of 12, row 5 becomes
    // 17 and top row 1 becomes 13.
    EXPECT_EQ(w.current(), QPoint(1, 5 + page));
    EXPECT_EQ(grid.TopRow(), 1 + page);
    w.key(Qt::Key_PageUp);
    EXPECT_EQ(w.current(), QPoint(1, 5));
    // Shift keeps (1, 5) current as the anchor while the block's far corner goes to (7, 199) and
    // is scrolled into view.
    w.key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.current(), QPoint(1, 5));
    EXPECT_EQ(w.bounds(), (TGridRect { 1, 5, 8, 200 }));
    EXPECT_EQ(TKxGridGeometry(grid).GetLastVisibleCoord(true, true).y(), 199) << "the corner is shown";
    w.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.current(), QPoint(1, 1));
    EXPECT_EQ(w.bounds(), (TGridRect { 1, 1, 2, 2 }));
}

// Takes one block through copy, delete and paste, then cuts a single cell. Delete must leave the
// clipboard alone, because the paste uses what Ctrl+C put there.
TEST(GridKeys, DeleteEmptiesTheEditableCellsOfTheBlockAndCtrlKeysUseTheClipboard)
{
    ShownGrid w(5, 8);
    TKXGrid& grid = *w.grid;
    fillLedger(grid);
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint& c, bool& allow) { allow = c.x() != 1; };
    grid.Selection().SetCurrent({ 1, 2 });
    // Extend takes the last cell itself, not one past it: the block is columns 1 to 3 of rows 2
    // and 3.
    grid.Selection().Extend({ 3, 3 });
    w.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(), QStringLiteral("203-1-a\t挖土方\t125430\r\n203-1-b\t挖石方\t23800\r\n"));
    w.key(Qt::Key_Delete);
    EXPECT_EQ(w.text(1, 2), QStringLiteral("203-1-a")) << "a read-only column keeps its text";
    EXPECT_EQ(w.text(2, 2), QString());
    EXPECT_EQ(w.text(3, 3), QString());
    grid.Selection().SetCurrent({ 2, 5 });
    // Three columns by two rows go in at (2, 5) and cover columns 2 to 4 of rows 5 and 6, so the
    // last value, 23800, ends up in (4, 6).
    w.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.text(2, 5), QStringLiteral("203-1-a"));
    EXPECT_EQ(w.text(4, 6), QStringLiteral("23800"));
    EXPECT_EQ(w.text(1, 6), QStringLiteral("305-1")) << "the paste started at the current cell";
    grid.Selection().SetCurrent({ 3, 1 });
    w.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.text(3, 1), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\r\n"));
}

// The context-menu key and Shift+F10 ask for the grid's pop-up under the
// current cell, scrolled into view, as a right click asks for it (a point of
// the viewport); F10 alone does not, nor does either key while a cell is
// edited. A grid that listens to the viewport's requests hears them too.
TEST(GridKeys, PopupKeysAskForTheMenuUnderTheCurrentCell)
{
    ShownGrid w(8, 200);
    TKXGrid& grid = *w.grid;
    fillLedger(grid);
    // Under this policy Qt emits customContextMenuRequested instead of calling contextMenuEvent,
    // which lets the test record the points asked for.
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QList<QPoint> asked;
    QObject::connect(&grid, &QWidget::customContextMenuRequested, [&asked](const QPoint& at) { asked << at; });
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QPoint current;
        bool asks;
    };
    // Row 150 lies well outside the first screenful, so the grid has to scroll for that case. The
    // last two have a modifier too few or too many and must ask for nothing.
    const Case cases[] = {
        { "context-menu key", Qt::Key_Menu, Qt::NoModifier, { 2, 3 }, true },
        { "Shift+F10 far down", Qt::Key_F10, Qt::ShiftModifier, { 3, 150 }, true },
        { "F10 alone", Qt::Key_F10, Qt::NoModifier, { 2, 4 }, false },
        { "Ctrl+context-menu key", Qt::Key_Menu, Qt::ControlModifier, { 2, 4 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        grid.Selection().SetCurrent(c.current);
        w.key(c.key, c.modifiers);
        if (!c.asks) {
            EXPECT_TRUE(asked.isEmpty());
            continue;
        }
        ASSERT_EQ(asked.size(), 1);
        const QRect cell = w.cellRect(c.current.x(), c.current.y());
        EXPECT_TRUE(grid.viewport()->rect().contains(cell)) << "the cell was scrolled into view";
        // QRect::bottom() is the last pixel row inside the cell, so one more is the first row
        // beneath it and the menu leaves the cell uncovered.
        EXPECT_EQ(asked.first(), QPoint(cell.left(), cell.bottom() + 1));
        EXPECT_EQ(w.current(), c.current);
    }

    asked.clear();
    grid.Selection().SetCurrent({ 2, 2 });
    w.key(Qt::Key_F2);
    ASSERT_TRUE(grid.Editing());
    w.key(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(asked.isEmpty()) << "the open editor keeps its keys";
    w.key(Qt::Key_Escape);
    ASSERT_FALSE(grid.Editing());

    // The default policy: the request reaches the viewport as a keyboard one.
    grid.setContextMenuPolicy(Qt::DefaultContextMenu);
    // Notes the screen position of context-menu events whose reason is Keyboard. The type is
    // tested before the cast, and returning false lets the events travel on to the viewport.
    struct Listener : QObject {
        QList<QPoint> global;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ContextMenu
                && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
                global << static_cast<QContextMenuEvent*>(event)->globalPos();
            return false;
        }
    } listener;
    grid.viewport()->installEventFilter(&listener);
    w.key(Qt::Key_Menu);
    const QRect cell = w.cellRect(2, 2);
    // The event carries screen coordinates, so the expected point under the cell is mapped from
    // the viewport before the comparison.
    EXPECT_EQ(listener.global, QList<QPoint> { grid.viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1)) });
    EXPECT_TRUE(asked.isEmpty());
}

// The header pressed decides the kind of selection: left gives rows, top gives columns, the corner
// gives all data cells. The headers themselves stay outside the block, so Left and Top are at
// least 1.
TEST(GridMouse, RowHeaderSelectsWholeRowsAndShiftClickExtends)
{
    ShownGrid w(6, 20);
    TKXGrid& grid = *w.grid;
    w.click(w.centre(0, 5));
    EXPECT_EQ(w.bounds(), (TGridRect { 1, 5, 6, 6 }));
    EXPECT_EQ(grid.Selection().SelectionKind(), TSelection::kRows);
    EXPECT_EQ(w.current(), QPoint(1, 5));
    // Row 5 remains the anchor, so the block becomes rows 5 to 8 and Bottom is 9.
    w.click(w.centre(0, 8), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(w.bounds(), (TGridRect { 1, 5, 6, 9 }));
    EXPECT_EQ(w.current(), QPoint(1, 5));
    // Dragging down the row headers takes more rows.
    w.drag(w.centre(0, 10), { w.centre(0, 11), w.centre(0, 12) });
    EXPECT_EQ(w.bounds(), (TGridRect { 1, 10, 6, 13 }));
    // The column headers select columns, the corner everything.
    w.click(w.centre(3, 0));
    EXPECT_EQ(w.bounds(), (TGridRect { 3, 1, 4, 20 }));
    EXPECT_EQ(grid.Selection().SelectionKind(), TSelection::kCols);
    w.click(w.centre(0, 0));
    EXPECT_EQ(w.bounds(), (TGridRect { 1, 1, 6, 20 }));
    // A click on a data cell selects cells again; dragging extends.
    w.drag(w.centre(2, 3), { w.centre(3, 3), w.centre(4, 5) });
    EXPECT_EQ(w.current(), QPoint(2, 3));
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 3, 5, 6 }));
    EXPECT_EQ(grid.Selection().SelectionKind(), TSelection::kCells);
}

TEST(GridMouse, RightClickInsideTheSelectionKeepsItOutsideMovesWithoutDragging)
{
    ShownGrid w(6, 20);
    TKXGrid& grid = *w.grid;
    grid.Selection().SetCurrent({ 2, 2 });
    grid.Selection().Extend({ 4, 4 });
    w.click(w.centre(3, 3), Qt::RightButton);
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 2, 5, 5 }));
    EXPECT_EQ(w.current(), QPoint(2, 2));
    w.press(w.centre(5, 8), Qt::RightButton);
    // With the left button this move would stretch the block to row 10; here Bottom stays at 9.
    w.moveTo(w.centre(5, 10), Qt::RightButton);
    w.release(w.centre(5, 10), Qt::RightButton);
    EXPECT_EQ(w.current(), QPoint(5, 8));
    EXPECT_EQ(w.bounds(), (TGridRect { 5, 8, 6, 9 })) << "a right button selects nothing by dragging";
}

// The handler refuses row 6 alone and records what it is asked, which shows that one click asks
// once and that other moves still work.
TEST(GridMouse, RefusedCurrentChangeKeepsTheCellAndTheSelection)
{
    ShownGrid w(6, 10);
    TKXGrid& grid = *w.grid;
    grid.Selection().SetCurrent({ 2, 2 });
    grid.Selection().Extend({ 3, 3 });
    QList<QPoint> asked;
    grid.OnCurrentChanging = [&](TKxGridModel*, const QPoint& target, bool& allow) {
        asked << target;
        allow = target.y() != 6;
    };
    w.click(w.centre(4, 6));
    EXPECT_EQ(asked, QList<QPoint>({ QPoint(4, 6) }));
    EXPECT_EQ(w.current(), QPoint(2, 2));
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 2, 4, 4 }));
    EXPECT_FALSE(grid.Selection().IsSelecting()) << "the refusal stops mouse selecting";
    EXPECT_EQ(grid.ActiveCell(), grid.Cells(2, 2)) << "the current cell stays the active one";
    // The block covers rows 2 and 3 with the current cell in row 2. Down goes to row 4, not 3, and
    // the handler allows it.
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.current(), QPoint(2, 4)) << "a move starts from the block's edge";
}

// Fills downwards from a 2 x 2 block over five rows, an odd number, so the pattern breaks off:
// rows 4 to 7 take two whole copies and row 8 takes the block's first row.
TEST(GridMouse, FillHandleRepeatsTheBlockAndThenItsFirstRow)
{
    ShownGrid w(6, 20);
    TKXGrid& grid = *w.grid;
    w.setText(2, 2, QStringLiteral("a"));
    w.setText(3, 2, QStringLiteral("b"));
    w.setText(2, 3, QStringLiteral("c"));
    w.setText(3, 3, QStringLiteral("d"));
    grid.Selection().SetCurrent({ 2, 2 });
    grid.Selection().Extend({ 3, 3 });
    const QRect block = TKxGridGeometry(grid).CellRectToClient(w.bounds());
    const QPoint handle(RightOf(block), BottomOf(block));
    ASSERT_EQ(grid.Selection().HitTest(handle.x(), handle.y()), 2);
    int gridCursor = 0;
    grid.CursorShapeAt(handle, &gridCursor);
    EXPECT_EQ(gridCursor, kBlackCrossCursor);
    // Over five rows below the block: the bottom half of row 8.
    const QRect row8 = w.cellRect(2, 8);
    w.press(handle);
    EXPECT_TRUE(grid.Selection().IsFilling());
    // A row joins the fill once the pointer is past its middle. Three pixels into row 8 the
    // outline has Bottom 8; three pixels above that row's lower edge it has Bottom 9.
    w.moveTo(QPoint(block.x() + 10, row8.y() + 3)); // the top half of row 8 counts as row 7
    EXPECT_EQ(grid.Selection().DragOutline(), (TGridRect { 2, 2, 4, 8 }));
    w.moveTo(QPoint(block.x() + 10, BottomOf(row8) - 3));
    EXPECT_EQ(grid.Selection().DragOutline(), (TGridRect { 2, 2, 4, 9 }));
    w.release(QPoint(block.x() + 10, BottomOf(row8) - 3));
    // Two entries a row, left column first: for r = 4, which is row 8, the indexes are 8 and 9,
    // holding a and b.
    const char* expected[] = { "a", "b", "c", "d", "a", "b", "c", "d", "a", "b" };
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(w.text(2, 4 + r), QString::fromLatin1(expected[2 * r])) << "row " << 4 + r;
        EXPECT_EQ(w.text(3, 4 + r), QString::fromLatin1(expected[2 * r + 1])) << "row " << 4 + r;
    }
    EXPECT_EQ(w.text(2, 9), QString()) << "nothing beyond the target";
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 2, 4, 9 }));
    // After the fill PasteRepeat reads false and the clipboard holds the source block, so filling
    // replaces what had been copied before.
    EXPECT_FALSE(grid.PasteRepeat());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\r\nc\td\r\n"));

    // Rightwards, a 1 x 1 block over three more columns.
    w.setText(1, 12, QStringLiteral("x"));
    grid.Selection().SetCurrent({ 1, 12 });
    const QRect one = w.cellRect(1, 12);
    // The pointer stays in row 12 and ends in the right half of column 4, so the fill goes
    // sideways and takes that column in: Right becomes 5.
    w.drag(QPoint(RightOf(one), BottomOf(one)), { QPoint(RightOf(w.cellRect(4, 12)) - 5, one.y() + 5) });
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(w.text(c, 12), QStringLiteral("x")) << "column " << c;
    EXPECT_EQ(w.bounds(), (TGridRect { 1, 12, 5, 13 }));
}

TEST(GridMouse, DraggingTheFrameMovesTheBlockAndCtrlCopiesIt)
{
    ShownGrid w(6, 20);
    TKXGrid& grid = *w.grid;
    w.setText(2, 2, QStringLiteral("x"));
    w.setText(3, 2, QStringLiteral("y"));
    int cuts = 0;
    int pastes = 0;
    grid.OnCut = [&](TKxGridModel*, const TGridRect&, bool&) { ++cuts; };
    grid.OnPaste = [&](TKxGridModel*, const TGridRect&, bool&) { ++pastes; };
    // Drags the selected block down by the given number of rows. It reads the bounds on each call,
    // so the second drag picks the block up where the first dropped it. A failed ASSERT_EQ leaves
    // the lambda, not the test.
    auto dragBlockDown = [&](int rows, Qt::KeyboardModifiers modifiers) {
        const QRect block = TKxGridGeometry(grid).CellRectToClient(w.bounds());
        const QPoint edge(block.x() + 20, block.y() + 1); // on the frame band
        ASSERT_EQ(grid.Selection().HitTest(edge.x(), edge.y()), 1);
        EXPECT_EQ(grid.CursorShapeAt(edge), Qt::SizeAllCursor);
        const int step = grid.GetRowHeights(2);
        // The last point is a whole number of row heights away, so the pointer ends at the same
        // height within the target row.
        w.drag(
            edge, { edge + QPoint(0, 2), edge + QPoint(0, step * rows / 2), edge + QPoint(0, step * rows) }, modifiers);
    };
    grid.Selection().SetCurrent({ 2, 2 });
    grid.Selection().Extend({ 3, 2 });
    dragBlockDown(3, Qt::ControlModifier);
    EXPECT_EQ(w.text(2, 5), QStringLiteral("x"));
    EXPECT_EQ(w.text(3, 5), QStringLiteral("y"));
    EXPECT_EQ(w.text(2, 2), QStringLiteral("x")) << "a copy keeps the source";
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 5, 4, 6 }));
    EXPECT_EQ(pastes, 1) << "copying raises OnPaste";

    // A move clears the source cells that may be edited.
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint& c, bool& allow) { allow = c != QPoint(3, 5); };
    // The block goes from row 5 to row 7. The handler protects (3, 5) alone, so the source loses x
    // and keeps y.
    dragBlockDown(2, Qt::NoModifier);
    EXPECT_EQ(w.text(2, 7), QStringLiteral("x"));
    EXPECT_EQ(w.text(3, 7), QStringLiteral("y"));
    EXPECT_EQ(w.text(2, 5), QString());
    EXPECT_EQ(w.text(3, 5), QStringLiteral("y")) << "a read-only source cell keeps its text";
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 7, 4, 8 }));
    EXPECT_EQ(cuts, 0) << "moving raises no OnCut";
    EXPECT_EQ(pastes, 1) << "and no OnPaste";

    // A press on the frame that does not travel moves nothing.
    const QRect block = TKxGridGeometry(grid).CellRectToClient(w.bounds());
    // This is the drags' grip point. Without travel the press must not fall through and select the
    // single cell under it.
    w.click(QPoint(block.x() + 20, block.y() + 1));
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 7, 4, 8 }));
    EXPECT_EQ(w.text(2, 7), QStringLiteral("x"));
}

// Where the grid's block check refuses, a block dragged away, one dragged
// with Ctrl and one filled by its handle write nothing, and the selection
// stays on the block the user held: nothing went where the drag ended.
TEST(GridMouse, ARefusedDragOrFillKeepsTheCellsAndTheSelection)
{
    ShownGrid w(6, 20);
    TKXGrid& grid = *w.grid;
    w.setText(2, 2, QStringLiteral("x"));
    w.setText(3, 2, QStringLiteral("y"));
    int asked = 0;
    grid.OnBeforeBlockWrite = [&asked](TKxGridModel*, const TGridCellWrites&, bool& allow) {
        ++asked;
        allow = false;
    };
    const TGridRect held { 2, 2, 4, 3 };
    // Selects the block afresh for each attempt and returns its pixels, so that one attempt cannot
    // spoil the next one's start.
    const auto holdBlock = [&] {
        grid.Selection().SetCurrent({ 2, 2 });
        grid.Selection().Extend({ 3, 2 });
        return TKxGridGeometry(grid).CellRectToClient(w.bounds());
    };
    const int step = grid.GetRowHeights(2);
    for (const Qt::KeyboardModifiers modifiers :
        { Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier) }) {
        const QRect block = holdBlock();
        const QPoint edge(block.x() + 20, block.y() + 1);
        w.drag(edge, { edge + QPoint(0, 2), edge + QPoint(0, step * 3) }, modifiers);
        EXPECT_EQ(w.bounds(), held);
    }
    const QRect block = holdBlock();
    w.drag(QPoint(RightOf(block), BottomOf(block)), { QPoint(block.x() + 10, BottomOf(w.cellRect(2, 5)) - 3) });
    EXPECT_EQ(w.bounds(), held);
    // One question for each attempt: a move is asked about once, although it would both write the
    // target and clear the source.
    EXPECT_EQ(asked, 3);
    // Takes in the source row, the rows the drags aimed at and some below, so a source cleared by
    // the refused move would show too.
    for (int row = 2; row < 9; ++row) {
        EXPECT_EQ(w.text(2, row), row == 2 ? QStringLiteral("x") : QString()) << "row " << row;
        EXPECT_EQ(w.text(3, row), row == 2 ? QStringLiteral("y") : QString()) << "row " << row;
    }
}

// Calls AutoScrollTick directly, so the test need not wait for the timer. After a tick the
// interval depends on how far the pointer is below the viewport.
TEST(GridMouse, HeldBeyondTheBottomTheGridScrollsFasterTheFurtherAway)
{
    ShownGrid w(6, 200);
    TKXGrid& grid = *w.grid;
    const QSize client = grid.ClientSize();
    w.press(w.centre(2, 2));
    w.moveTo(QPoint(100, client.height() + 3));
    EXPECT_EQ(grid.AutoScrollInterval(), 30);
    EXPECT_EQ(grid.Selection().ScrollDirections(), TSelection::kScrollDown);
    const int top = grid.TopRow();
    grid.Selection().AutoScrollTick(QPoint(100, client.height() + 3));
    EXPECT_EQ(grid.TopRow(), top + 1);
    // Three pixels out, the interval is 500 - 30 = 470. At 80 pixels the same sum would be
    // negative, so the 10 expected there is a lower bound.
    EXPECT_EQ(grid.AutoScrollInterval(), 500 - 3 * 10);
    const int lastShown = TKxGridGeometry(grid).GetLastVisibleCoord(true, true).y();
    EXPECT_EQ(w.bounds().Bottom, lastShown + 1) << "selecting goes on at the last row shown";
    grid.Selection().AutoScrollTick(QPoint(100, client.height() + 80));
    EXPECT_EQ(grid.AutoScrollInterval(), 10);
    w.moveTo(w.centre(2, grid.TopRow() + 2));
    EXPECT_EQ(grid.AutoScrollInterval(), 0) << "back inside, the timer stops";
    w.release(w.centre(2, grid.TopRow() + 2));
    EXPECT_FALSE(grid.Selection().IsSelecting());
    // At the last row nothing scrolls and the timer stops.
    grid.SetTopRow(199);
    w.press(w.centre(2, 199));
    w.moveTo(QPoint(100, client.height() + 3));
    grid.Selection().AutoScrollTick(QPoint(100, client.height() + 3));
    EXPECT_EQ(grid.AutoScrollInterval(), 0);
    w.release(QPoint(100, client.height() + 3));
}

// A border moves as far as the pointer travels, whichever pixel near it was pressed. The steps
// build on one another: later drags start from the sizes that earlier ones left.
TEST(GridMouse, SizingColumnsAndRowsByTheirBorders)
{
    ShownGrid w(6, 12);
    TKXGrid& grid = *w.grid;
    const int colRight = RightOf(w.cellRect(2, 0));
    const int y = w.centre(2, 0).y();
    EXPECT_EQ(grid.CursorShapeAt(QPoint(colRight - 2, y)), Qt::SplitHCursor);
    EXPECT_EQ(grid.CursorShapeAt(QPoint(colRight + 2, y)), Qt::SplitHCursor) << "just right of the border";
    EXPECT_NE(grid.CursorShapeAt(QPoint(colRight - 20, y)), Qt::SplitHCursor);
    w.press(QPoint(colRight - 2, y));
    w.moveTo(QPoint(colRight + 28, y));
    EXPECT_EQ(grid.GetColWidths(2), 73 + 30);
    // Still in the drag, so the hint tells the size being set. The opening and the pixel count are
    // compared, not the millimetre figure between them.
    EXPECT_EQ(grid.HintFor(QPoint(colRight + 28, y)).Text.left(5), QStringLiteral(" 宽度: "));
    EXPECT_TRUE(grid.HintFor(QPoint(colRight + 28, y)).Text.endsWith(QStringLiteral("毫米  (103 像数) ")));
    w.release(QPoint(colRight + 28, y));
    EXPECT_EQ(grid.GetColWidths(3), 73) << "one column only";
    EXPECT_EQ(grid.MouseMode(), TGridMouseMode::None);

    // Rows are of one height without goUnequalRowHeight: the new height
    // becomes every row's, and a drag to nothing is undone.
    const int x = w.centre(0, 3).x();
    const int rowBottom = BottomOf(w.cellRect(0, 3));
    // From rowBottom - 1 to rowBottom + 10 is 11 pixels, which takes the height from 19 to 30.
    w.drag(QPoint(x, rowBottom - 1), { QPoint(x, rowBottom + 10) });
    EXPECT_EQ(grid.DefaultRowHeight(), 30);
    EXPECT_EQ(grid.GetRowHeights(7), 30);
    const int top = w.cellRect(0, 3).y();
    // From top + 29 up to top - 20 is 49 pixels, more than the 30 the row has, so the old height
    // must come back.
    w.drag(QPoint(x, top + 29), { QPoint(x, top - 20) });
    EXPECT_EQ(grid.GetRowHeights(3), 30);
    EXPECT_EQ(grid.DefaultRowHeight(), 30);

    // With unequal heights and whole rows selected, the selected rows take
    // the new height.
    grid.SetOptions(grid.Options() | TGridOption::goUnequalRowHeight);
    grid.Selection().SelectRows(5, 7);
    const int row6Bottom = BottomOf(w.cellRect(0, 6));
    // Six pixels on row 6's border make 36, and rows 5 and 7 follow because they are selected with
    // it.
    w.drag(QPoint(x, row6Bottom - 1), { QPoint(x, row6Bottom + 5) });
    for (const int row : { 5, 6, 7 })
        EXPECT_EQ(grid.GetRowHeights(row), 36) << "row " << row;
    EXPECT_EQ(grid.GetRowHeights(8), 30);

    // Whole columns selected take the new width too.
    grid.Selection().SelectCols(3, 4);
    const int col4Right = RightOf(w.cellRect(4, 0));
    w.drag(QPoint(col4Right - 1, y), { QPoint(col4Right - 21, y) });
    EXPECT_EQ(grid.GetColWidths(3), 53);
    EXPECT_EQ(grid.GetColWidths(4), 53);
    EXPECT_EQ(grid.GetColWidths(5), 73);
    // Without goColSizing the border is an ordinary header.
    grid.SetOptions(grid.Options() & ~TGridOptions(TGridOption::goColSizing));
    EXPECT_EQ(grid.Sizing().HitTest(col4Right - 1, y).Mode, TGridMouseMode::None);
}

TEST(GridMouse, CursorsAndCellEnterAndLeave)
{
    ShownGrid w(6, 12);
    TKXGrid& grid = *w.grid;
    int cursor = 0;
    // Qt::BitmapCursor stands for one of the grid's own cursors; which one comes back through the
    // pointer.
    EXPECT_EQ(grid.CursorShapeAt(w.centre(3, 4), &cursor), Qt::BitmapCursor);
    EXPECT_EQ(cursor, kWhiteCrossCursor) << "over an edit cell";
    EXPECT_EQ(grid.CursorShapeAt(w.centre(3, 0), &cursor), Qt::ArrowCursor);
    QStringList log;
    grid.OnCellMouseEnter = [&](TKxGridModel*, int c, int r) { log << QStringLiteral("enter %1,%2").arg(c).arg(r); };
    grid.OnCellMouseLeave = [&](TKxGridModel*, int c, int r) { log << QStringLiteral("leave %1,%2").arg(c).arg(r); };
    w.moveTo(w.centre(2, 3), Qt::NoButton);
    w.moveTo(w.centre(2, 3) + QPoint(3, 0), Qt::NoButton);
    w.moveTo(w.centre(3, 3), Qt::NoButton);
    // The 3-pixel move inside (2, 3) logs nothing, and on a change of cell the leave comes before
    // the enter.
    EXPECT_EQ(log, QStringList({ "enter 2,3", "leave 2,3", "enter 3,3" }));
}

TEST(GridMouse, HintsShowOnlyTextsThatAreCutOff)
{
    ShownGrid w(6, 12);
    TKXGrid& grid = *w.grid;
    w.setText(2, 2, QStringLiteral("土方"));
    w.setText(2, 3, QStringLiteral("水泥稳定碎石底基层 厚200mm 第二层"));
    grid.Selection().SetCurrent({ 4, 8 });
    EXPECT_FALSE(grid.HintFor(w.centre(2, 2)).Show);
    const TKXGrid::GridHint hint = grid.HintFor(w.centre(2, 3));
    EXPECT_TRUE(hint.Show);
    EXPECT_EQ(hint.Text, QStringLiteral("水泥稳定碎石底基层 厚200mm 第二层"));
    EXPECT_TRUE(hint.CursorRect.contains(w.centre(2, 3)));
    // A handler that says so shows its own text anywhere.
    grid.OnShowHint = [](QString& text, bool& canShow, THintInfo&, const QPoint& coord) {
        canShow = coord == QPoint(2, 2);
        text = QStringLiteral("合同数量");
    };
    EXPECT_EQ(grid.HintFor(w.centre(2, 2)).Text, QStringLiteral("合同数量"));
    // The handler set canShow to false for this cell, yet the hint for its cut-off text is shown
    // all the same.
    EXPECT_TRUE(grid.HintFor(w.centre(2, 3)).Show);
}

// A number drawn as marks shows nothing of its value, so the hint has to supply it. In a column of
// 40 pixels the nine digits do not fit, while 12 does and needs no hint.
TEST(GridMouse, AnAmountShownAsMarksGivesItsWholeValueAsHint)
{
    ShownGrid w(6, 12);
    TKXGrid& grid = *w.grid;
    grid.SetColWidths(2, 40);
    w.setText(2, 2, QStringLiteral("205750350"));
    w.setText(2, 3, QStringLiteral("12"));
    grid.Selection().SetCurrent({ 4, 8 });
    const TKXGrid::GridHint hint = grid.HintFor(w.centre(2, 2));
    EXPECT_TRUE(hint.Show);
    EXPECT_EQ(hint.Text, QStringLiteral("205750350"));
    EXPECT_FALSE(grid.HintFor(w.centre(2, 3)).Show);
}

TEST(GridPictures, BlockSelectionWithItsFillHandleAndADraggedOutline)
{
    ShownGrid w(6, 14, QSize(470, 300));
    TKXGrid& grid = *w.grid;
    fillLedger(grid);
    grid.SetColWidths(2, 120);
    grid.Selection().SetCurrent({ 1, 2 });
    grid.Selection().Extend({ 3, 4 });
    EXPECT_FALSE(saveShot(*grid.window(), QStringLiteral("controls_grid_block_selection")).isEmpty());
    // The fill handle: the pixels just outside the block's corner are
    // inverted (the focus is in the grid).
    const QRect block = TKxGridGeometry(grid).CellRectToClient(w.bounds());
    const QImage picture = grid.viewport()->grab().toImage();
    const QColor corner = picture.pixelColor(RightOf(block) + 2, BottomOf(block) + 2);
    // A sum under 300 means the channels average below 100, dark enough to tell an inverted pixel
    // from a light background without naming an exact colour.
    EXPECT_LT(corner.red() + corner.green() + corner.blue(), 3 * 100);
    // Half way through a fill drag the target's outline shows.
    const QPoint handle(RightOf(block), BottomOf(block));
    w.press(handle);
    w.moveTo(QPoint(block.x() + 10, BottomOf(w.cellRect(1, 8)) - 2));
    EXPECT_FALSE(saveShot(*grid.window(), QStringLiteral("controls_grid_fill_drag")).isEmpty());
    w.release(QPoint(block.x() + 10, BottomOf(w.cellRect(1, 8)) - 2));
    // The fill wrote over ledger row 5, which held 304-3-a: the first row below a block of rows 2
    // to 4 repeats row 2.
    EXPECT_EQ(w.text(1, 5), QStringLiteral("203-1-a"));
}

// The actions look for the grid that has the focus. Opening an editor makes FocusedGridTarget
// return null, so copy is disabled after its update and paste reports false.
TEST(GridActions, TheKitsEditActionsWorkOnTheFocusedGridButNotWhileEditing)
{
    ShownGrid w(5, 8);
    TKXGrid& grid = *w.grid;
    fillLedger(grid);
    TKxGridCopy copy;
    TKxGridPaste paste;
    grid.Selection().SetCurrent({ 1, 2 });
    grid.Selection().Extend({ 2, 2 });
    EXPECT_EQ(FocusedGridTarget(), &grid);
    copy.UpdateAction();
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_TRUE(copy.ExecuteAction());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("203-1-a\t挖土方\r\n"));
    grid.Selection().SetCurrent({ 1, 7 });
    EXPECT_TRUE(paste.ExecuteAction());
    EXPECT_EQ(w.text(2, 7), QStringLiteral("挖土方"));
    // With a cell being edited the actions find no grid.
    w.key(Qt::Key_F2);
    ASSERT_TRUE(grid.Editing());
    EXPECT_EQ(FocusedGridTarget(), nullptr);
    copy.UpdateAction();
    EXPECT_FALSE(copy.isEnabled());
    EXPECT_FALSE(paste.ExecuteAction());
    w.key(Qt::Key_Escape);
    // The grid lists its adapters for the record actions.
    QObject adapter;
    grid.AddLink(&adapter);
    EXPECT_EQ(static_cast<IGridEditTarget&>(grid).LinkCount(), 1);
    EXPECT_EQ(static_cast<IGridEditTarget&>(grid).GetLink(0), &adapter);
    // Selecting rows 3 to 5 puts the anchor at the far end, 5, while the current row is the first,
    // 3.
    grid.SelectRows(3, 5);
    EXPECT_EQ(grid.SelectionAnchorRow(), 5);
    EXPECT_EQ(static_cast<IGridEditTarget&>(grid).GetCurRow(), 3);
}

// A grid may miss the release that ends a drag, so it has to take a move with no button down as
// that end.
TEST(GridMouse, AReleaseThatWentElsewhereEndsTheDrag)
{
    ShownGrid w(6, 12);
    TKXGrid& grid = *w.grid;
    w.press(w.centre(2, 2));
    w.moveTo(w.centre(3, 4));
    EXPECT_TRUE(grid.Selection().IsSelecting());
    // The button came up over another window; the next move has none.
    w.moveTo(w.centre(5, 8), Qt::NoButton);
    EXPECT_FALSE(grid.Selection().IsSelecting());
    // The block still ends at (3, 4), the last cell reached with the button down; the move to (5,
    // 8) did not extend it.
    EXPECT_EQ(w.bounds(), (TGridRect { 2, 2, 4, 5 }));
}
