// The cell classes: boolean and check-box cells, combo and ellipsis button
// cells, and the fixed header cells.
#include "tests/controls/grid/GridTestSupport.h"

#include "controls/grid/cells/TKxBooleanCell.h"
#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/cells/TKxCustomBtnCell.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/cells/TKxProFixedCell.h"
#include "controls/grid/paint/TKxGridPainter.h"
#include "controls/kit/small/TKxComboBox.h"
#include "tests/support/Shots.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

// Sets five colour roles; the rest keep what a default QPalette gives them. White Base against
// black Text lets darkPixels() tell drawn strokes from background.
QPalette knownPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    palette.setColor(QPalette::Dark, QColor(160, 160, 160));
    palette.setColor(QPalette::Button, QColor(240, 240, 240));
    return palette;
}

// Paints the whole client area without a window. The image takes its size from the model, so a
// test sets the client size before it calls this.
QImage paintModel(TKxGridModel& grid)
{
    // A QImage made this way starts with undefined pixels, so a spot the painter left out would
    // hold arbitrary colours. The paint rectangle therefore covers the full image.
    QImage image(grid.ClientSize(), QImage::Format_RGB32);
    TKxGridPainter(grid, knownPalette(), false).Paint(image, QRect(QPoint(0, 0), grid.ClientSize()));
    return image;
}

// Counts pixels whose HSL lightness, on a scale of 0 to 255, is under 60. Black strokes count as
// 0, while a grey of 160, 160, 160 has lightness 160 and is left out, so a box outline in that
// colour does not add to a tick's count.
int darkPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    // BottomOf and RightOf serve as exclusive bounds here, unlike QRect::bottom() and right(),
    // which name the last row and column inside.
    for (int y = rect.y(); y < BottomOf(rect); ++y)
        for (int x = rect.x(); x < RightOf(rect); ++x)
            count += image.pixelColor(x, y).lightness() < 60 ? 1 : 0;
    return count;
}

} // namespace

// Column 2 holds check boxes and column 3 plain boolean cells, and both must turn a written text
// into the same stored one.
TEST(BooleanCells, StoreTrueOrFalseOnly)
{
    TKxGridModel grid;
    grid.SetColCellClass(2, &TKxCheckBoxCell::Class());
    grid.SetColCellClass(3, &TKxBooleanCell::Class());
    // A text in the sense of true keeps the letter case it was written in, so "TRUE" stays "TRUE".
    // Other texts, with the empty one and "1" among them, become "False" and are not rejected.
    const struct {
        QString written;
        QString stored;
        bool ticked;
    } cases[] = { { QStringLiteral("yes"), QStringLiteral("False"), false },
        { QStringLiteral("TRUE"), QStringLiteral("TRUE"), true },
        { QStringLiteral("true"), QStringLiteral("true"), true }, { QString(), QStringLiteral("False"), false },
        { QStringLiteral("1"), QStringLiteral("False"), false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        // The cast also proves that the column's class makes cells derived from
        // TKxProCheckBoxCell, which is where Ticked() is reached.
        auto* box = dynamic_cast<TKxProCheckBoxCell*>(grid.Cells(2, 1));
        ASSERT_NE(box, nullptr);
        box->SetText(c.written);
        EXPECT_EQ(box->GetText(), c.stored);
        EXPECT_EQ(box->Ticked(), c.ticked);
        grid.Cells(3, 1)->SetText(c.written);
        EXPECT_EQ(grid.Cells(3, 1)->GetText(), c.stored);
    }
    // The lookup is compared by address, so a name must lead to the very object that Class()
    // returns, not to an equal copy.
    EXPECT_EQ(TkxCellClass::FindByName(QStringLiteral("TKxCheckBoxCell")), &TKxCheckBoxCell::Class());
    EXPECT_EQ(TkxCellClass::FindByName(QStringLiteral("TKxComboCell")), &TKxComboCell::Class());
    EXPECT_EQ(TkxCellClass::FindByName(QStringLiteral("TKxProFixedCell")), &TKxProFixedCell::Class());
}

// Follows one box through clicks and Space while edits are allowed, then repeats them with edits
// forbidden. The steps build on each other: the box goes from ticked to clear, ticked and clear
// again before the refusals start.
TEST(CheckBoxCells, ToggleByClickAndSpaceEvenWhenTooSmallToDraw)
{
    ShownGrid w(6, 8);
    TKXGrid& grid = *w.grid;
    grid.SetColCellClass(2, &TKxCheckBoxCell::Class());
    // At 13 pixels the column is too narrow for the box to be painted, so this shows that input
    // does not depend on what is drawn.
    grid.SetColWidths(2, 13);
    auto* box = dynamic_cast<TKxProCheckBoxCell*>(grid.Cells(2, 3));
    ASSERT_NE(box, nullptr);
    // Starting from ticked makes the first click observable as a change to false.
    box->SetTicked(true);
    w.click(w.centre(2, 3));
    EXPECT_EQ(w.current(), QPoint(2, 3));
    EXPECT_FALSE(box->Ticked()) << "the click that makes the cell current ticks it too";
    w.click(w.centre(2, 3));
    EXPECT_TRUE(box->Ticked());
    w.key(Qt::Key_Space);
    EXPECT_FALSE(box->Ticked());
    EXPECT_FALSE(grid.Editing()) << "a check box has no editor";
    // Read-only: neither toggles; each asks the grid to say why, a double
    // click once.
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint&, bool& allow) { allow = false; };
    // Collects the cell of each refusal, so the checks can tell a missing message from a doubled
    // one. The list grows over the next steps: one entry after Space, two after the click, three
    // after the double click.
    QList<QPoint> refused;
    grid.OnEditRefused = [&refused](TKxGridModel*, int col, int row) { refused << QPoint(col, row); };
    w.key(Qt::Key_Space);
    EXPECT_EQ(refused, QList<QPoint> { QPoint(2, 3) }) << "Space";
    w.click(w.centre(2, 3));
    EXPECT_EQ(refused.size(), 2) << "a click";
    w.doubleClick(w.centre(2, 3));
    // The count-and-value constructor makes a list of three equal points: the double click added a
    // single entry to the two before it, although it consists of two presses.
    EXPECT_EQ(refused, QList<QPoint>(3, QPoint(2, 3))) << "a double click";
    EXPECT_FALSE(box->Ticked());
    // A double click that makes the box current says it once too.
    w.click(w.centre(1, 3));
    // Emptied after the cursor has moved to the neighbour, so that what is counted next comes from
    // the double click alone.
    refused.clear();
    w.doubleClick(w.centre(2, 3));
    EXPECT_EQ(refused, QList<QPoint> { QPoint(2, 3) });
    // No hint for check boxes, however narrow.
    EXPECT_FALSE(grid.HintFor(w.centre(2, 3)).Show);
}

// What a box does with each way a user gives it, on the current row and on
// another one, where it takes edits, where it takes none and where its
// write is refused on the way (a rule of the data that says why): a click
// ticks or clears it at once (the click that moves the cursor there too), a
// double click is two clicks and leaves it as it was, Space acts on the
// current cell only; a refusal is said once for each, a double click
// included, and the cursor ends on the box a click or double click was
// given.
TEST(CheckBoxCells, OneClickTicksABoxWhetherOrNotItsRowWasCurrent)
{
    // How the input reaches the box. Space goes to whatever cell is current, while the two mouse
    // ways aim at the box itself.
    enum class Way { Click, DoubleClick, Space };
    // NoEdit is refused before a write is tried, through OnCellCanEdit. RefusedWrite passes that
    // check and fails later, in OnCellTextChanging, so the two cover different places where a
    // change can stop.
    enum class Takes { Edits, NoEdit, RefusedWrite };
    const struct {
        const char* name;
        bool current;
        Takes takes;
        Way way;
        // A double click that works leaves two entries, "True" and then "False", which is how the
        // table shows two toggles that end where they began.
        QStringList written; // the texts the box took, in order
        int refusals;
    } cases[] = {
        { "a click on the current box", true, Takes::Edits, Way::Click, { QStringLiteral("True") }, 0 },
        { "a click on a box of another row", false, Takes::Edits, Way::Click, { QStringLiteral("True") }, 0 },
        { "a double click on the current box", true, Takes::Edits, Way::DoubleClick,
            { QStringLiteral("True"), QStringLiteral("False") }, 0 },
        { "a double click on a box of another row", false, Takes::Edits, Way::DoubleClick,
            { QStringLiteral("True"), QStringLiteral("False") }, 0 },
        { "Space on the current box", true, Takes::Edits, Way::Space, { QStringLiteral("True") }, 0 },
        { "Space with the cursor on a cell of another row", false, Takes::Edits, Way::Space, {}, 0 },
        { "a click on a current box that takes no edit", true, Takes::NoEdit, Way::Click, {}, 1 },
        { "a click on a box of another row that takes no edit", false, Takes::NoEdit, Way::Click, {}, 1 },
        { "a double click on a current box that takes no edit", true, Takes::NoEdit, Way::DoubleClick, {}, 1 },
        { "a double click on a box of another row that takes no edit", false, Takes::NoEdit, Way::DoubleClick, {}, 1 },
        { "Space on a current box that takes no edit", true, Takes::NoEdit, Way::Space, {}, 1 },
        { "a click on a box of another row whose write is refused", false, Takes::RefusedWrite, Way::Click, {}, 1 },
        { "a double click on a box of another row whose write is refused", false, Takes::RefusedWrite, Way::DoubleClick,
            {}, 1 },
        { "a double click on a current box whose write is refused", true, Takes::RefusedWrite, Way::DoubleClick, {},
            1 },
    };
    // A new window and grid for each case keep the cursor, texts and handlers of one case from
    // reaching the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownGrid w(5, 8);
        TKXGrid& grid = *w.grid;
        grid.SetColCellClass(2, &TKxCheckBoxCell::Class());
        // The boxes get their texts before the handlers are attached, so these writes are neither
        // refused nor recorded. Row 0 is the header and is skipped.
        for (int row = 1; row < grid.RowCount(); ++row)
            w.setText(2, row, QStringLiteral("False"));
        const QPoint box(2, 4);
        // The other starting place, (1, 2), differs from the box in both row and column, so a
        // click has to move the cursor both ways.
        grid.Selection().SetCurrent(c.current ? box : QPoint(1, 2));
        // RefusedWrite answers true here on purpose; otherwise the edit would stop at this check
        // and never reach the text handler below.
        grid.OnCellCanEdit = [&c](TKxGridModel*, const QPoint&, bool& allow) { allow = c.takes != Takes::NoEdit; };
        QList<QPoint> refused;
        grid.OnEditRefused = [&refused](TKxGridModel*, int col, int row) { refused << QPoint(col, row); };
        // Plays a data rule that refuses a write and reports it itself, by adding to the same list
        // the grid's own refusals go to. A total of one therefore also shows that the grid adds no
        // second message, and that a double click does not try the write twice.
        grid.OnCellTextChanging = [&c, &refused](TKxGridModel*, const QPoint& coord, QString&, bool& accept) {
            if (c.takes == Takes::RefusedWrite) {
                accept = false;
                refused << coord;
            }
        };
        QStringList written;
        // Records the text after the change took effect, in order, so a box that toggled twice
        // cannot pass for one that was left alone.
        grid.OnCellValueChanged = [&written, box](TkxCell* cell) {
            EXPECT_EQ(cell->GetCoord(), box) << "only the box given the click changes";
            written << cell->GetText();
        };
        switch (c.way) {
        case Way::Click:
            w.click(w.centre(box.x(), box.y()));
            break;
        case Way::DoubleClick:
            w.doubleClick(w.centre(box.x(), box.y()));
            break;
        case Way::Space:
            w.key(Qt::Key_Space);
            break;
        }
        EXPECT_EQ(written, c.written);
        // Builds a list of c.refusals copies of the box's position; a count of 0 gives an empty
        // list. This checks the number of refusals and their cell together.
        EXPECT_EQ(refused, QList<QPoint>(c.refusals, box));
        // Space does not move the cursor, so its position is checked for the mouse ways only.
        if (c.way != Way::Space) {
            EXPECT_EQ(w.current(), box);
        }
        for (int row = 1; row < grid.RowCount(); ++row) {
            if (row != box.y()) {
                EXPECT_EQ(w.text(2, row), QStringLiteral("False")) << row;
            }
        }
        // Leaves out the case where Space goes to the ordinary cell at (1, 2), because the rule
        // that there is no editor belongs to check boxes.
        if (c.current || c.way != Way::Space) {
            EXPECT_FALSE(grid.Editing()) << "a check box has no editor";
        }
    }
}

// Reads single pixels of a painted model: a ticked and a clear box in column 2, a ticked one in a
// column too narrow to draw, and a ticked one that takes no edit.
TEST(CheckBoxCells, PaintABoxWithATickAndNothingWhenTooSmall)
{
    TKxGridModel grid;
    grid.SetClientSize(QSize(300, 120));
    grid.SetColCellClass(2, &TKxCheckBoxCell::Class());
    grid.SetColWidths(2, 30);
    grid.SetColWidths(3, 13);
    grid.SetColCellClass(3, &TKxCheckBoxCell::Class());
    grid.Cells(2, 1)->SetText(QStringLiteral("True"));
    grid.Cells(2, 2)->SetText(QStringLiteral("False"));
    grid.Cells(3, 1)->SetText(QStringLiteral("True"));
    // Row 3 takes no edit.
    grid.Cells(2, 3)->SetText(QStringLiteral("True"));
    // Forbids row 3 after its text is in place, so the rule affects how the box is painted and not
    // the setup.
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint& coord, bool& allow) { allow = coord.y() != 3; };
    // Puts the cursor on a cell away from the boxes under test, so the look of a current cell does
    // not mix into their pixels.
    grid.Selection().SetCurrent({ 1, 4 });
    const QImage image = paintModel(grid);
    const TKxGridGeometry geometry(grid);
    // Trims two pixels at the left and top and one at the right and bottom, which keeps the cell's
    // edges out of the count.
    const QRect ticked = geometry.CellRectToClient(CellBlock(2, 1)).adjusted(2, 2, -1, -1);
    const QRect clear = geometry.CellRectToClient(CellBlock(2, 2)).adjusted(2, 2, -1, -1);
    EXPECT_GE(darkPixels(image, ticked), 12) << "the tick's three strokes";
    EXPECT_EQ(darkPixels(image, clear), 0);
    // The box outline in the shadow colour.
    const QRect cell = geometry.CellRectToClient(CellBlock(2, 2));
    // Finds the middle of the cell without its first pixel column. With x = 100 and a width of 30,
    // RightOf gives 130 and cx is (101 + 130) / 2 = 115, so the outline is expected at 110 and
    // 120, a box 11 pixels across.
    const int cx = (cell.x() + 1 + RightOf(cell)) / 2;
    const int cy = (cell.y() + 1 + BottomOf(cell)) / 2;
    // The expected shadow is read from the application's palette, not from knownPalette(), so the
    // outline has to match that one.
    const QColor shadow = QGuiApplication::palette().color(QPalette::Dark);
    EXPECT_EQ(image.pixelColor(cx - 5, cy).rgb(), shadow.rgb());
    EXPECT_EQ(image.pixelColor(cx + 5, cy).rgb(), shadow.rgb());
    EXPECT_EQ(image.pixelColor(cx, cy), QColor(Qt::white));
    const QRect narrow = geometry.CellRectToClient(CellBlock(3, 1)).adjusted(1, 1, 0, 0);
    EXPECT_EQ(darkPixels(image, narrow), 0) << "a 13-pixel cell shows nothing";
    // A box that takes no tick looks disabled: the button face inside, the
    // tick in grey text, the outline as ever.
    const QRect kept = geometry.CellRectToClient(CellBlock(2, 3));
    const int kx = (kept.x() + 1 + RightOf(kept)) / 2;
    const int ky = (kept.y() + 1 + BottomOf(kept)) / 2;
    const QPalette palette = QGuiApplication::palette();
    // The grey tick must be lighter than the threshold of darkPixels(), so a black tick on a
    // disabled box would fail here.
    EXPECT_EQ(darkPixels(image, kept.adjusted(2, 2, -1, -1)), 0);
    int grey = 0;
    // Scans the 9 by 9 pixels inside the outline, which lies 5 pixels from the centre, and counts
    // exact matches with the disabled text colour.
    for (int y = ky - 4; y < ky + 5; ++y)
        for (int x = kx - 4; x < kx + 5; ++x)
            grey += image.pixelColor(x, y).rgb() == palette.color(QPalette::Disabled, QPalette::Text).rgb() ? 1 : 0;
    EXPECT_GE(grey, 12) << "the tick's three strokes in grey";
    // A point 3 pixels up and left of the centre is one the tick leaves free, so it shows the fill
    // of the box.
    EXPECT_EQ(image.pixelColor(kx - 3, ky - 3).rgb(), palette.color(QPalette::Button).rgb());
    EXPECT_EQ(image.pixelColor(kx - 5, ky).rgb(), shadow.rgb());
}

// Takes one combo cell through opening by mouse, by Alt+Down and by typing. Each part closes the
// list and the editor before the next starts, because an open one would take the keys that follow.
TEST(ComboCells, FirstClickMakesCurrentTheNextOpensTheList)
{
    ShownGrid w(6, 10);
    TKXGrid& grid = *w.grid;
    grid.SetColCellClass(3, &TKxComboCell::Class());
    TKxComboBox combo;
    combo.addItems({ QStringLiteral("一般"), QStringLiteral("较大"), QStringLiteral("重大") });
    combo.SetAutoAddNewText(false);
    // Lends the test's own combo box as the editor of column 3 and leaves control untouched
    // elsewhere. The grid gets a pointer to an object that lives on this function's stack.
    grid.OnGetCellEditor = [&](TKxGridModel*, const QPoint& c, QWidget*& control) {
        if (c.x() == 3)
            control = &combo;
    };
    w.setText(3, 2, QStringLiteral("一般"));
    auto* cell = dynamic_cast<TKxComboCell*>(grid.Cells(3, 2));
    ASSERT_NE(cell, nullptr);
    // The first click already lands on the drop-down button, which proves that even there a click
    // on a cell that is not current just moves the cursor.
    const QPoint button = cell->ButtonClientRect().center();
    w.click(button);
    EXPECT_EQ(w.current(), QPoint(3, 2));
    EXPECT_FALSE(grid.Editing());
    EXPECT_FALSE(combo.PopupOpen());
    // The button is 17 pixels wide and ends one pixel before the cell's right edge.
    const QRect buttonRect = cell->ButtonClientRect();
    EXPECT_EQ(buttonRect.width(), 17);
    EXPECT_EQ(RightOf(buttonRect), RightOf(w.cellRect(3, 2)) - 1);
    // Sends a press without a release: the list must open on the press, and the grid must not take
    // it for the start of a drag selection.
    w.press(button);
    EXPECT_TRUE(grid.Editing());
    EXPECT_TRUE(combo.PopupOpen()) << "the click reached the combo box";
    EXPECT_FALSE(grid.Selection().IsSelecting());
    combo.hidePopup();
    // Index 2 is the third item, and Return then writes its text into the cell.
    combo.setCurrentIndex(2);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.text(3, 2), QStringLiteral("重大"));
    // Alt+Down opens the list from the keyboard; a plain Down still moves.
    grid.Selection().SetCurrent({ 3, 2 });
    w.key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(grid.Editing());
    EXPECT_TRUE(combo.PopupOpen());
    // Hides the list first, so that Escape reaches the editor and ends the edit.
    combo.hidePopup();
    w.key(Qt::Key_Escape);
    EXPECT_FALSE(grid.Editing());
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.current(), QPoint(3, 3));
    // Typing opens the editor as on any editable cell.
    w.type(QStringLiteral("特"));
    EXPECT_TRUE(grid.Editing());
    // The typed character is not one of the three items, so the editor must accept free text and
    // start with it.
    EXPECT_EQ(combo.currentText(), QStringLiteral("特"));
    w.key(Qt::Key_Escape);
}

// Checks the press, leave, return and release of a button cell through Pressed() and
// CapturedCell(), with the clicks list as the outcome.
TEST(ButtonCells, AClickCountsOnlyWhenReleasedOnTheButton)
{
    ShownGrid w(6, 10);
    TKXGrid& grid = *w.grid;
    grid.SetColCellClass(2, &TKxEllipsisBtnCell::Class());
    // The width leaves room for a point 40 pixels left of the button's centre that is off the
    // button yet still inside the cell.
    grid.SetColWidths(2, 110);
    QList<QPoint> clicks;
    grid.OnCellButtonClick = [&](TKxGridModel*, int col, int row) { clicks << QPoint(col, row); };
    auto* cell = dynamic_cast<TKxEllipsisBtnCell*>(grid.Cells(2, 4));
    ASSERT_NE(cell, nullptr);
    const QPoint button = cell->ButtonClientRect().center();
    w.click(button); // makes the cell current only
    EXPECT_EQ(w.current(), QPoint(2, 4));
    EXPECT_TRUE(clicks.isEmpty());
    w.press(button);
    EXPECT_TRUE(cell->Pressed());
    // The captured cell keeps receiving the mouse after it leaves the button, which is what lets
    // it show itself released and pressed again.
    EXPECT_EQ(grid.CapturedCell(), cell);
    w.moveTo(button + QPoint(-40, 0));
    EXPECT_FALSE(cell->Pressed());
    w.release(button + QPoint(-40, 0));
    EXPECT_TRUE(clicks.isEmpty()) << "released off the button";
    // The capture ends with the release even when no click came of it; a capture left behind would
    // send later mouse input to this cell.
    EXPECT_EQ(grid.CapturedCell(), nullptr);
    w.press(button);
    w.moveTo(button + QPoint(-40, 0));
    w.moveTo(button);
    EXPECT_TRUE(cell->Pressed());
    w.release(button);
    // Leaving and coming back before the release still makes one click, not two and not none.
    EXPECT_EQ(clicks, QList<QPoint>({ QPoint(2, 4) }));
    EXPECT_FALSE(grid.Editing());
    // The editor stops at the button.
    w.key(Qt::Key_F2);
    ASSERT_TRUE(grid.Editing());
    // The editor's exclusive right edge equals the button's left edge, so they touch without
    // overlapping.
    EXPECT_EQ(RightOf(w.host()->geometry()), cell->ButtonClientRect().x());
    w.key(Qt::Key_Escape);
    // Grabbed after Escape has closed the editor, so the picture shows the cell as it paints
    // itself.
    const QImage picture = grid.viewport()->grab().toImage();
    EXPECT_GE(darkPixels(picture, cell->ButtonClientRect()), 3) << "the three dots";
    EXPECT_FALSE(saveShot(*w.window(), QStringLiteral("controls_grid_ellipsis_cell")).isEmpty());
}

// Works on a bare model: first the texts of the headers, then which of them count as selected, and
// last the painted colours of a plain and a selected row header.
TEST(FixedCells, NumbersAndTheHighlightBesideTheSelection)
{
    TKxGridModel grid;
    grid.SetColCount(6);
    grid.SetRowCount(8);
    grid.SetClientSize(QSize(420, 200));
    grid.SetFixedRowFirstNo(1);
    grid.SetFixedColFirstNo(5);
    auto* header = dynamic_cast<TKxProFixedCell*>(grid.Cells(1, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->HeaderText(), QStringLiteral("1"));
    // Numbering starts at the first row below the header, so row 3 shows 5 + (3 - 1) = 7.
    EXPECT_EQ(dynamic_cast<TKxProFixedCell*>(grid.Cells(0, 3))->HeaderText(), QStringLiteral("7"));
    grid.Cells(2, 0)->SetText(QStringLiteral("数量"));
    // A header with a text of its own shows that text in place of its number.
    EXPECT_EQ(dynamic_cast<TKxProFixedCell*>(grid.Cells(2, 0))->HeaderText(), QStringLiteral("数量"));
    // Switches off one option and keeps the others; the column header without a text then has
    // nothing to show.
    grid.SetOptions(grid.Options() & ~TGridOptions(TGridOption::goFixedRowShowNo));
    EXPECT_EQ(header->HeaderText(), QString());

    grid.Selection().SetCurrent({ 2, 3 });
    // Stretches the selection from (2, 3) to (3, 4), both ends included. Rows 3 and 4 and columns
    // 2 and 3 are covered, so the header of row 5 stays plain.
    grid.Selection().Extend({ 3, 4 });
    EXPECT_TRUE(dynamic_cast<TKxProFixedCell*>(grid.Cells(0, 3))->IsSelectedHeader());
    EXPECT_FALSE(dynamic_cast<TKxProFixedCell*>(grid.Cells(0, 5))->IsSelectedHeader());
    EXPECT_TRUE(dynamic_cast<TKxProFixedCell*>(grid.Cells(3, 0))->IsSelectedHeader());
    const QImage image = paintModel(grid);
    const TKxGridGeometry geometry(grid);
    // Plain headers fade from near white to blue; selected ones end orange
    // with a dark edge on the right and bottom.
    const QRect plain = geometry.CellRectToClient(CellBlock(0, 5));
    const QRect selected = geometry.CellRectToClient(CellBlock(0, 3));
    const QColor top = image.pixelColor(plain.x() + 3, plain.y() + 1);
    // Adds up the differences of the three channels, which allows for rounding in the gradient. A
    // pixel of 252, 251, 249 is off by 2 and passes.
    EXPECT_LE(std::abs(top.red() - 253) + std::abs(top.green() - 251) + std::abs(top.blue() - 250), 3);
    // Samples the second row from the bottom, where the fade is near its end, and so allows a
    // wider tolerance than at the top.
    const QColor bottom = image.pixelColor(plain.x() + 3, BottomOf(plain) - 2);
    EXPECT_LE(std::abs(bottom.red() - 217) + std::abs(bottom.green() - 225) + std::abs(bottom.blue() - 238), 6);
    const QColor low = image.pixelColor(selected.x() + 3, BottomOf(selected) - 2);
    EXPECT_GT(low.red(), 200);
    EXPECT_LT(low.blue(), 100);
    EXPECT_EQ(image.pixelColor(RightOf(selected) - 1, selected.y() + 5), QColor(10, 36, 106));
}
