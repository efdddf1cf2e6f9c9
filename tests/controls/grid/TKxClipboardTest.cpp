// The grid's clipboard: the text format, its parser, and pasting a sheet into
// the grid model (no screen needed).
#include "controls/grid/clipboard/TKxClipboard.h"
#include "controls/grid/cells/TKxProCheckBoxCell.h"
#include "controls/grid/clipboard/KxClipboardText.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "platform/QmError.h"
#include "tests/controls/grid/GridPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace
{

// Flattens a sheet to one string per row with '|' between the cells, so a whole sheet compares in
// one step. A row of two empty cells becomes "|", and a sheet without rows gives an empty list.
QStringList rowsOf(const TKxSheet& sheet)
{
    QStringList rows;
    for (int r = 0; r < sheet.RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < sheet.ColCount(); ++c)
            cells << sheet.GetCellText(c, r);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Runs the parser on a new sheet that the caller then owns.
std::unique_ptr<TKxSheet> parsed(const QString& text)
{
    auto sheet = std::make_unique<TKxSheet>();
    ParseClipboardText(text, *sheet);
    return sheet;
}

// Writes to the application-wide clipboard, which outlives a single test. A test that pastes
// therefore sets its own text first and does not rely on what an earlier one left.
void setClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString clipboard()
{
    return QGuiApplication::clipboard()->text();
}

// Gives each test a fresh model of 10 columns and 12 rows, header row and column included. Blocks
// are written as left, top, right, bottom with the last two exclusive, so { 1, 1, 3, 2 } means the
// cells (1, 1) and (2, 1).
class GridClipboard : public testing::Test
{
protected:
    GridClipboard()
    {
        grid.SetColCount(10);
        grid.SetRowCount(12);
    }
    QString text(int col, int row) { return grid.Cells(col, row)->GetText(); }
    void set(int col, int row, const QString& value) { grid.Cells(col, row)->SetText(value); }

    TKxGridModel grid;
};

} // namespace

TEST(ClipboardText, CopyWritesTabsAndLineEndsAndQuotesOnlyWhatNeedsIt)
{
    const QStringList block[]
        = { { QStringLiteral("a"), QStringLiteral("b") }, { QStringLiteral("c"), QStringLiteral("d") } };
    // The last row ends with a line end as well, just like the rows before it.
    EXPECT_EQ(ClipboardTextOf(2, 2, [&](int c, int r) { return block[r][c]; }), QStringLiteral("a\tb\r\nc\td\r\n"));
    // A tab or a line break inside the cell calls for quotes, and so does a text that is itself
    // wrapped in them. Inner quotes are doubled when the field is quoted: "A" with its quotes
    // becomes """A""". A lone inch mark as in 5" stays as it is.
    const struct {
        QString cell;
        QString field;
    } cases[] = {
        { QStringLiteral("5\""), QStringLiteral("5\"") },
        { QStringLiteral("say \"hi\"\tnow"), QStringLiteral("\"say \"\"hi\"\"\tnow\"") },
        { QStringLiteral("二行\r\n说明"), QStringLiteral("\"二行\r\n说明\"") },
        { QStringLiteral("x\ny"), QStringLiteral("\"x\ny\"") },
        { QStringLiteral("\"A\""), QStringLiteral("\"\"\"A\"\"\"") },
        { QString(), QString() },
        { QStringLiteral("挖土方"), QStringLiteral("挖土方") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        EXPECT_EQ(ClipboardField(c.cell), c.field);
    }
}

// Writes a block with ClipboardTextOf, parses the text again and compares size and cells. The copy
// and the parser must agree on when quotes are part of the text, so a change to one of them
// usually needs the other.
TEST(ClipboardText, EveryBlockCopyWritesReadsBackTheSame)
{
    // Cells with what makes the format hard, then random blocks of them.
    const QStringList hard = { QString(), QStringLiteral("a"), QStringLiteral("a\tb"), QStringLiteral("line1\r\nline2"),
        QStringLiteral("x\ny"), QStringLiteral("\r"), QStringLiteral("say \"hi\"\tnow"), QStringLiteral("5\""),
        QStringLiteral("\"A\""), QStringLiteral("\""), QStringLiteral("\"\""), QStringLiteral("\"q"),
        QStringLiteral("a\"\"b"), QStringLiteral("中文\t测试"), QStringLiteral("  spaced  "), QStringLiteral("\t"),
        QStringLiteral("\"\t"), QStringLiteral("end\""), QStringLiteral("K12+300～K12+450") };
    // A fixed seed gives the same sequence on each run, so a failing block can be reproduced.
    std::mt19937 random(20);
    // Mostly characters that have a meaning in the format, so that short random cells hit odd
    // mixes of quotes, tabs and line ends often.
    const QString alphabet = QStringLiteral("a\"\t\r\n中 ");
    QStringList cells = hard;
    for (int i = 0; i < 300; ++i) {
        QString cell;
        // Cells get 0 to 5 characters, so empty ones turn up too.
        for (int n = int(random() % 6); n > 0; --n)
            cell += alphabet[int(random() % alphabet.size())];
        cells << cell;
    }
    for (int trial = 0; trial < 200; ++trial) {
        const int cols = 1 + int(random() % 4);
        const int rows = 1 + int(random() % 4);
        std::vector<QString> block;
        // The first 20 trials walk through the hard cells in order, starting one further each
        // time, so each of the 19 gets into a block for certain. Trial 18 takes index (18 + 2) %
        // 19 = 1 for its third cell. Later trials draw at random from hard and random cells
        // together.
        for (int i = 0; i < cols * rows; ++i)
            block.push_back(
                trial < 20 && i < hard.size() ? hard[(trial + i) % hard.size()] : cells[int(random() % cells.size())]);
        // The block is stored row by row: with 3 columns, the cell in column 2 of row 1 is at 1 *
        // 3 + 2 = 5.
        const QString text
            = ClipboardTextOf(cols, rows, [&](int c, int r) { return block[std::size_t(r * cols + c)]; });
        const std::unique_ptr<TKxSheet> owned = parsed(text);
        const TKxSheet& sheet = *owned;
        // The sizes are asserted before the cells are read, because the loops below take their
        // bounds from the block and not from the sheet.
        ASSERT_EQ(sheet.ColCount(), cols) << text.toStdString();
        ASSERT_EQ(sheet.RowCount(), rows) << text.toStdString();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                EXPECT_EQ(sheet.GetCellText(c, r), block[std::size_t(r * cols + c)]) << text.toStdString();
        }
    }
}

TEST(ClipboardText, ReadsSpreadsheetTextAndKeepsMalformedTextAsTyped)
{
    // Short rows are filled up to the widest one, so "3" under "1, 2" reads as "3|". Quotes are
    // taken off where the field needed them, for a tab, a line break or doubled quotes inside;
    // otherwise, and when the closing quote is missing or followed by more text, they stay as
    // typed and tabs and line ends split as usual.
    const struct {
        const char* name;
        QString text;
        QStringList rows;
    } cases[] = {
        { "CR LF rows", QStringLiteral("1\t2\r\n3"), { "1|2", "3|" } },
        { "LF rows", QStringLiteral("1\t2\n3\t4\n"), { "1|2", "3|4" } },
        { "CR rows", QStringLiteral("1\r2\r"), { "1", "2" } },
        { "trailing line end adds no row", QStringLiteral("a\r\n"), { "a" } },
        { "empty fields count", QStringLiteral("\t\t\r\n"), { "||" } },
        { "a last empty field", QStringLiteral("a\t"), { "a|" } },
        { "an empty line", QStringLiteral("a\r\n\r\nb\r\n"), { "a", "", "b" } },
        { "quoted line break", QStringLiteral("\"二行\n说明\"\t9\r\n"), { "二行\n说明|9" } },
        { "quoted at the very end", QStringLiteral("x\t\"a\tb\""), { "x|a\tb" } },
        { "doubled quotes", QStringLiteral("\"5\"\"\"\t\"\"\"A\"\"\""), { "5\"|\"A\"" } },
        { "inch marks as typed", QStringLiteral("5\"\t12\"x8\""), { "5\"|12\"x8\"" } },
        { "a quoted word as typed", QStringLiteral("\"A\"\tb"), { "\"A\"|b" } },
        { "a quote inside a field", QStringLiteral("a\"b\tc\"d"), { "a\"b|c\"d" } },
        { "an unclosed quote", QStringLiteral("\"abc\tdef\r\nx"), { "\"abc|def", "x|" } },
        { "text after a closing quote", QStringLiteral("\"a\tb\"c\td"), { "\"a|b\"c|d" } },
        { "Chinese", QStringLiteral("挖土方\t立方米\r\n挖石方\t立方米\r\n"), { "挖土方|立方米", "挖石方|立方米" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowsOf(*parsed(c.text)), c.rows);
    }
    // An empty text gives no cells at all, unlike a lone line end, which stands for a row with one
    // empty cell.
    const std::unique_ptr<TKxSheet> empty = parsed(QString());
    EXPECT_EQ(empty->ColCount(), 0);
    EXPECT_EQ(empty->RowCount(), 0);
}

// With no quotes in the input, tabs and line ends are the separators and everything else must
// arrive in a cell, whatever the mix of CR and LF.
TEST(ClipboardText, TextWithoutQuotesLosesNoCharacter)
{
    std::mt19937 random(7);
    const QString alphabet = QStringLiteral("ab1\t\r\n中.");
    for (int trial = 0; trial < 300; ++trial) {
        QString text;
        for (int n = int(random() % 40); n > 0; --n)
            text += alphabet[int(random() % alphabet.size())];
        const std::unique_ptr<TKxSheet> sheet = parsed(text);
        QString kept;
        // Reads row by row and left to right, the order of the source text, so a cell put in the
        // wrong place fails as well as a lost one.
        for (int r = 0; r < sheet->RowCount(); ++r)
            for (int c = 0; c < sheet->ColCount(); ++c)
                kept += sheet->GetCellText(c, r);
        QString expected = text;
        expected.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        EXPECT_EQ(kept, expected) << text.toStdString();
    }
}

// Writing a cell makes the sheet grow to hold it, which is why no size is set before the first
// text.
TEST(TKxSheetTest, TransposeSwapsCellsAndCounts)
{
    TKxSheet sheet;
    sheet.SetCellText(0, 0, QStringLiteral("1"));
    sheet.SetCellText(1, 0, QStringLiteral("2"));
    sheet.SetCellText(0, 1, QStringLiteral("3"));
    // Widens the 2 by 2 sheet with an empty third column. After the swap that column becomes the
    // third row, "|", which shows that empty cells are carried over too.
    sheet.SetColCount(3);
    sheet.Transpose();
    EXPECT_EQ(sheet.ColCount(), 2);
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(rowsOf(sheet), QStringList({ "1|3", "2|", "|" }));
}

// Pastes a 2 by 2 sheet whose last cell is missing in the text. The target names a single cell,
// and the paste still spreads to the size of the sheet.
TEST_F(GridClipboard, PasteWritesFromTheTopLeftAndEmptiesInsideTheSheet)
{
    set(5, 8, QStringLiteral("old"));
    set(6, 7, QStringLiteral("beside"));
    // The short second row is padded by the parser, and that empty cell then overwrites "old" at
    // (5, 8).
    setClipboard(QStringLiteral("1\t2\r\n3"));
    ASSERT_TRUE(grid.PasteFromClipboard({ 4, 7, 5, 8 }));
    EXPECT_EQ(text(4, 7), QStringLiteral("1"));
    EXPECT_EQ(text(5, 7), QStringLiteral("2"));
    EXPECT_EQ(text(4, 8), QStringLiteral("3"));
    EXPECT_EQ(text(5, 8), QString()) << "inside the sheet's 2 x 2";
    EXPECT_EQ(text(6, 7), QStringLiteral("beside"));

    // Transposed: the rows become columns.
    set(5, 8, QStringLiteral("old"));
    // Uses the same clipboard with rows and columns swapped: "2" now lands below "1", and "3"
    // beside it.
    ASSERT_TRUE(grid.PasteRemapped({ 4, 7, 5, 8 }));
    EXPECT_EQ(text(4, 7), QStringLiteral("1"));
    EXPECT_EQ(text(4, 8), QStringLiteral("2"));
    EXPECT_EQ(text(5, 7), QStringLiteral("3"));
    EXPECT_EQ(text(5, 8), QString());

    // An empty clipboard pastes nothing.
    setClipboard(QString());
    int before = 0;
    // Counts how far the paste gets: with nothing to paste it must stop before it asks this event.
    grid.OnBeforePaste = [&](TKxGridModel*, const TGridRect&, bool&) { ++before; };
    grid.PasteFromClipboard({ 4, 7, 5, 8 });
    EXPECT_EQ(before, 0);
    EXPECT_EQ(text(4, 7), QStringLiteral("1"));
}

// A refused cell swallows its text and does not push it on: "b" is dropped at column 3, and "c"
// still lands in column 4.
TEST_F(GridClipboard, PasteSkipsCellsThatMayNotBeEdited)
{
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint& c, bool& allow) { allow = c.x() != 3; };
    set(3, 2, QStringLiteral("合同"));
    setClipboard(QStringLiteral("a\tb\tc\r\nd\te\tf\r\n"));
    grid.PasteFromClipboard({ 2, 2, 3, 3 });
    EXPECT_EQ(text(2, 2), QStringLiteral("a"));
    EXPECT_EQ(text(3, 2), QStringLiteral("合同"));
    EXPECT_EQ(text(4, 2), QStringLiteral("c"));
    EXPECT_EQ(text(3, 3), QString());
    EXPECT_EQ(text(4, 3), QStringLiteral("f"));
}

// The log fixes the order of the events: OnPaste, then OnBeforePaste, then the writing or
// OnCustomPaste, then OnAfterPaste. A refusal ends the chain at that point.
TEST_F(GridClipboard, EventsMayRefuseAndCustomPasteTakesOver)
{
    setClipboard(QStringLiteral("9\t8\r\n"));
    QStringList log;
    grid.OnPaste = [&](TKxGridModel*, const TGridRect& b, bool& allow) {
        log << QStringLiteral("paste %1,%2").arg(b.Left).arg(b.Top);
        allow = b.Left != 1;
    };
    // This event hears the area that will be written, sized by the sheet: a 2 by 1 sheet pasted at
    // { 2, 4, 6, 7 } is announced as 2,4,4,5. OnAfterPaste gets the block the caller passed.
    grid.OnBeforePaste = [&](TKxGridModel*, const TGridRect& b, bool& allow) {
        log << QStringLiteral("before %1,%2,%3,%4").arg(b.Left).arg(b.Top).arg(b.Right).arg(b.Bottom);
        allow = b.Top != 9;
    };
    grid.OnAfterPaste = [&](TKxGridModel*, const TGridRect& b) {
        log << QStringLiteral("after %1,%2,%3,%4").arg(b.Left).arg(b.Top).arg(b.Right).arg(b.Bottom);
    };
    // A refusal by OnPaste is reported to the caller as false, and OnBeforePaste is not asked.
    EXPECT_FALSE(grid.PasteFromClipboard({ 1, 1, 2, 2 }));
    grid.PasteFromClipboard({ 2, 9, 4, 11 });
    EXPECT_EQ(text(2, 9), QString()) << "OnBeforePaste refused";
    grid.PasteFromClipboard({ 2, 4, 6, 7 });
    EXPECT_EQ(text(3, 4), QStringLiteral("8"));
    EXPECT_EQ(log,
        QStringList({ "paste 1,1", "paste 2,9", "before 2,9,4,10", "paste 2,4", "before 2,4,4,5", "after 2,4,6,7" }));
    // A form that writes the sheet itself.
    grid.OnCustomPaste = [&](TKxGridModel*, const TGridRect& target, TKxSheet& sheet) {
        log << QStringLiteral("custom %1x%2 at %3,%4 ")
                    .arg(sheet.ColCount())
                    .arg(sheet.RowCount())
                    .arg(target.Left)
                    .arg(target.Top)
                + sheet.GetCellText(1, 0);
    };
    log.clear();
    grid.PasteFromClipboard({ 5, 5, 6, 6 });
    EXPECT_EQ(log, QStringList({ "paste 5,5", "before 5,5,7,6", "custom 2x1 at 5,5 8", "after 5,5,6,6" }));
    // The handler took the sheet and wrote nothing, so the cell stays empty; the grid must not
    // write the sheet a second time on its own.
    EXPECT_EQ(text(5, 5), QString());
    EXPECT_EQ(grid.MouseMode(), TGridMouseMode::None);
}

// The hooks come in pairs around a row. The closing hook must run even when a write throws, or
// code that opened something for the row would never get to close it.
TEST_F(GridClipboard, PasteRowHooksRunAroundEachRowAlsoWhenAWriteFails)
{
    QStringList log;
    grid.SetAdapterBeforePasteRow([&](TKxGridModel* g, int col, int row) {
        log << QStringLiteral("before %1 %2").arg(col).arg(row);
        // The mode already says Pasting when the first hook runs, so code called from there can
        // recognise a paste.
        EXPECT_EQ(g->MouseMode(), TGridMouseMode::Pasting);
    });
    grid.SetAdapterAfterPasteRow(
        [&](TKxGridModel*, int col, int row) { log << QStringLiteral("after %1 %2").arg(col).arg(row); });
    // Throws in the middle of the second row, after "3" has been written and before "5" is
    // reached.
    grid.OnSetCellText = [](TKxGridModel*, const QPoint&, QString& value, bool) {
        if (value == QStringLiteral("bad"))
            throw EQmError(QStringLiteral("数量格式不正确"));
    };
    setClipboard(QStringLiteral("1\t2\r\n3\tbad\t5\r\n6\r\n"));
    // The exception travels on to the caller. There is no rollback: row 1 and the start of row 2
    // stay written, and row 3 is not started, so it has no entries in the log.
    EXPECT_THROW(grid.PasteFromClipboard({ 1, 1, 2, 2 }), EQmError);
    EXPECT_EQ(log, QStringList({ "before -1 1", "after -1 1", "before -1 2", "after -1 2" }));
    EXPECT_EQ(text(2, 1), QStringLiteral("2"));
    EXPECT_EQ(text(1, 2), QStringLiteral("3")) << "cells written before the failure stay";
    EXPECT_EQ(text(3, 2), QString());
    EXPECT_EQ(text(1, 3), QString());
    // The mode must be put back on the way out of an exception too; otherwise the grid would go on
    // as if a paste were running.
    EXPECT_EQ(grid.MouseMode(), TGridMouseMode::None);
}

TEST_F(GridClipboard, NothingHappensWhileAnEditorIsOpen)
{
    // The model has no editor of its own; a cell's base edit marks the grid
    // as editing.
    grid.SetCellClass(1, 1, &TkxCell::Class());
    set(1, 1, QStringLiteral("keep"));
    setClipboard(QStringLiteral("new\r\n"));
    // The cell is made active before the grid is set to editing, and the assertion makes sure that
    // the state under test was reached.
    grid.ActivateCell(grid.Cells(1, 1));
    grid.SetEditing(true);
    ASSERT_TRUE(grid.Editing());
    EXPECT_FALSE(grid.PasteFromClipboard({ 1, 1, 2, 2 }));
    EXPECT_FALSE(grid.PasteRemapped({ 1, 1, 2, 2 }));
    EXPECT_FALSE(grid.CutToClipboard({ 1, 1, 2, 2 }));
    // Copying is refused as well as the commands that change cells, so the clipboard keeps "new".
    EXPECT_FALSE(grid.CopyToClipboard({ 1, 1, 2, 2 }));
    EXPECT_EQ(text(1, 1), QStringLiteral("keep"));
    EXPECT_EQ(clipboard(), QStringLiteral("new\r\n"));
}

// A cut copies the block in full and then empties what may be edited, so a protected cell ends up
// both on the clipboard and in place.
TEST_F(GridClipboard, CutClearsOnlyEditableCellsAndMoveBlockSkipsTheEvents)
{
    set(1, 1, QStringLiteral("a"));
    set(2, 1, QStringLiteral("b"));
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint& c, bool& allow) { allow = c != QPoint(2, 1); };
    ASSERT_TRUE(grid.CutToClipboard({ 1, 1, 3, 2 }));
    EXPECT_EQ(clipboard(), QStringLiteral("a\tb\r\n"));
    EXPECT_EQ(text(1, 1), QString());
    EXPECT_EQ(text(2, 1), QStringLiteral("b"));

    set(1, 4, QStringLiteral("x"));
    set(2, 4, QStringLiteral("y"));
    // Counts both kinds of event together: moving a block raises neither OnCut nor OnPaste, while
    // the copy after it raises OnPaste once.
    int events = 0;
    grid.OnCut = [&](TKxGridModel*, const TGridRect&, bool&) { ++events; };
    grid.OnPaste = [&](TKxGridModel*, const TGridRect&, bool&) { ++events; };
    grid.MoveBlockTo({ 1, 4, 3, 5 }, { 2, 6, 4, 7 });
    EXPECT_EQ(events, 0);
    EXPECT_EQ(text(2, 6), QStringLiteral("x"));
    EXPECT_EQ(text(3, 6), QStringLiteral("y"));
    // The source row is emptied, which sets a move apart from the copy below.
    EXPECT_EQ(text(1, 4), QString());
    grid.CopyBlockTo({ 2, 6, 4, 7 }, { 2, 8, 4, 9 });
    EXPECT_EQ(events, 1) << "a copied block raises OnPaste";
    EXPECT_EQ(text(3, 8), QStringLiteral("y"));
}

// With PasteRepeat set, the target decides how much is written and the sheet does not spread past
// it.
TEST_F(GridClipboard, RepeatedPasteIsCutOrPaddedToTheTarget)
{
    grid.SetPasteRepeat(true);
    setClipboard(QStringLiteral("x\r\n"));
    // The target is 1 column by 4 rows and the sheet a single cell: the first row gets "x" and the
    // other three become empty, not further copies of it.
    grid.PasteFromClipboard({ 1, 2, 2, 6 });
    for (int row = 2; row < 6; ++row)
        EXPECT_EQ(text(1, row), row == 2 ? QStringLiteral("x") : QString()) << "row " << row;
    setClipboard(QStringLiteral("1\t2\r\n3\t4\r\n"));
    set(2, 9, QStringLiteral("kept"));
    // The target is one cell, so of the 2 by 2 sheet just "1" is written, and the neighbours to
    // the right and below keep their contents.
    grid.PasteFromClipboard({ 1, 9, 2, 10 });
    EXPECT_EQ(text(1, 9), QStringLiteral("1"));
    EXPECT_EQ(text(2, 9), QStringLiteral("kept")) << "cut to the target";
    EXPECT_EQ(text(1, 10), QString());
    grid.SetPasteRepeat(false);
}

namespace
{

// A command that writes a block of cells, as the keys, the menus and the
// mouse reach it; the writes it makes in the fixture's grid, in order; and
// whether it takes a block onto the clipboard only when it writes (a cut
// and a move; a copy and a fill copy first, as a copy does).
struct BlockRoute {
    // Also becomes part of the test's name with its spaces replaced, so it must be unique and made
    // of letters, digits and spaces.
    const char* name;
    std::function<void(TKxGridModel&)> run;
    // Listed in the order the command makes them. An entry with a fourth value of true is a cell
    // that was passed by because it takes no edit, along with the text it would have got.
    TGridCellWrites writes;
    bool clipboardOnlyWhenWritten;
};

// The blocks refer to what BlockWrites sets up: "a", "b", "c" in row 1, "d", "e" in row 2, column
// 3 closed to edits, and "x" and "y" side by side on the clipboard.
const BlockRoute kBlockRoutes[] = {
    { "paste",
        [](TKxGridModel& g) {
            // The target is one cell, but the sheet has two columns, so (2, 4) is written as well.
            g.PasteFromClipboard({ 1, 4, 2, 5 });
        },
        { { 1, 4, "x" }, { 2, 4, "y" } }, false },
    { "transposed paste",
        [](TKxGridModel& g) {
            g.PasteRemapped({ 1, 4, 2, 5 });
        },
        { { 1, 4, "x" }, { 1, 5, "y" } }, false },
    // Column 3 takes no edit: the cut copies it and leaves it, and the
    // check hears it passed by.
    { "cut",
        [](TKxGridModel& g) {
            // Columns 1 to 3 of row 1: two cells are emptied and the third is reported as
            // read-only.
            g.CutToClipboard({ 1, 1, 4, 2 });
        },
        { { 1, 1, "" }, { 2, 1, "" }, { 3, 1, "", true } }, true },
    { "delete",
        [](TKxGridModel& g) {
            // Cell (3, 2) is reported although it has no text, so the list follows the block and
            // not its contents.
            g.DeleteTexts({ 1, 1, 4, 3 });
        },
        { { 1, 1, "" }, { 2, 1, "" }, { 3, 1, "", true }, { 1, 2, "" }, { 2, 2, "" }, { 3, 2, "", true } }, false },
    { "paste over a cell that takes no edit",
        [](TKxGridModel& g) {
            g.PasteFromClipboard({ 2, 5, 4, 6 });
        },
        { { 2, 5, "x" }, { 3, 5, "y", true } }, false },
    { "moved block",
        [](TKxGridModel& g) {
            // The four cells of the source are cleared before the four of the target are written,
            // and both halves arrive as one list.
            g.MoveBlockTo({ 1, 1, 3, 3 }, { 4, 6, 6, 8 });
        },
        { { 1, 1, "" }, { 2, 1, "" }, { 1, 2, "" }, { 2, 2, "" }, { 4, 6, "a" }, { 5, 6, "b" }, { 4, 7, "d" },
            { 5, 7, "e" } },
        true },
    { "copied block",
        [](TKxGridModel& g) {
            g.CopyBlockTo({ 1, 1, 3, 2 }, { 4, 6, 6, 7 });
        },
        { { 4, 6, "a" }, { 5, 6, "b" } }, false },
    { "filled block",
        [](TKxGridModel& g) {
            // The target includes the source row. Row 1 is not written again, and its texts are
            // repeated in rows 2 and 3, over the "d" and "e" that were there.
            g.FillBlockTo({ 1, 1, 3, 2 }, { 1, 1, 3, 4 });
        },
        { { 1, 2, "a" }, { 2, 2, "b" }, { 1, 3, "a" }, { 2, 3, "b" } }, false },
};

// GoogleTest finds this by its name and argument type and uses it to print a failing parameter;
// without it the struct would show up as raw bytes.
void PrintTo(const BlockRoute& route, std::ostream* os)
{
    *os << route.name;
}

// Joins the clipboard fixture with a parameter, so each test body runs once per route on a grid of
// its own.
class BlockWrites : public GridClipboard, public testing::WithParamInterface<BlockRoute>
{
protected:
    BlockWrites()
    {
        set(1, 1, QStringLiteral("a"));
        set(2, 1, QStringLiteral("b"));
        set(3, 1, QStringLiteral("c"));
        set(1, 2, QStringLiteral("d"));
        set(2, 2, QStringLiteral("e"));
        // Attached after the cells have their texts, since "c" goes into the column that this
        // closes.
        grid.OnCellCanEdit = [](TKxGridModel*, const QPoint& c, bool& allow) { allow = c.x() != 3; };
        setClipboard(QStringLiteral("x\ty\r\n"));
        // Notes each question and answers it with the member allows, which a test changes before
        // it runs the command.
        grid.OnBeforeBlockWrite = [this](TKxGridModel*, const TGridCellWrites& writes, bool& allow) {
            asked.push_back(writes);
            allow = allows;
        };
    }
    // Every cell's text, row by row.
    QStringList texts()
    {
        QStringList all;
        for (int row = 0; row < grid.RowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < grid.ColCount(); ++col)
                cells << text(col, row);
            all << cells.join(QLatin1Char('|'));
        }
        return all;
    }

    bool allows = true;
    // One entry per question, so the size tells how often the command asked and the entry what it
    // announced.
    std::vector<TGridCellWrites> asked;
};

} // namespace

// Before a block command writes, the grid's block check hears every write
// it is about to make and every cell it passes by, once for the whole
// command (a fill's pastes and a move's clear and paste together); allowed,
// the command makes exactly those writes and leaves the cells passed by.
TEST_P(BlockWrites, TheCheckHearsEveryWriteOnceAndTheCommandMakesExactlyThose)
{
    const BlockRoute& route = GetParam();
    // The expected grid is built from the state before the command, with the listed writes applied
    // to it. Comparing the whole grid also catches a write that was made without being announced.
    QStringList expected = texts();
    for (const TGridCellWrite& write : route.writes) {
        // A cell passed by is announced with a text but must keep its old one.
        if (write.ReadOnly)
            continue;
        // Splitting at '|' gives back one entry per column because empty parts are kept and no
        // text here contains that character.
        QStringList cells = expected[write.Row].split(QLatin1Char('|'));
        cells[write.Col] = write.Text;
        expected[write.Row] = cells.join(QLatin1Char('|'));
    }
    route.run(grid);
    // Asserted, not just expected, because front() on an empty vector is undefined.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), route.writes);
    EXPECT_EQ(texts(), expected);
}

// A refused block command writes nothing of its block; a refused cut or
// move leaves the clipboard as it was, so that nothing pastes twice.
TEST_P(BlockWrites, ARefusalWritesNothingOfTheBlock)
{
    const BlockRoute& route = GetParam();
    // Must be set before the command runs, as the answer is read at the moment the grid asks.
    allows = false;
    const QStringList before = texts();
    route.run(grid);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(texts(), before);
    // Checked for the routes that may not touch the clipboard when refused. A copy or fill has
    // taken its block by then, so its clipboard text is not compared.
    if (route.clipboardOnlyWhenWritten)
        EXPECT_EQ(clipboard(), QStringLiteral("x\ty\r\n"));
    EXPECT_EQ(grid.MouseMode(), TGridMouseMode::None);
    // The repeat setting must be off after a refusal too; left on, it would cut the next ordinary
    // paste to its target.
    EXPECT_FALSE(grid.PasteRepeat());
}

INSTANTIATE_TEST_SUITE_P(
    Routes, BlockWrites, testing::ValuesIn(kBlockRoutes), [](const testing::TestParamInfo<BlockRoute>& info) {
        // GoogleTest does not accept spaces in a test name, so "moved block" becomes
        // "moved_block".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A form that writes a pasted sheet itself (here every other row) is
// checked on the writes it makes; a paste that would write no cell is
// asked about too, with the cells it passes by, as each would take its
// text.
TEST_F(GridClipboard, TheCheckHearsTheWritesOfACustomPaste)
{
    std::vector<TGridCellWrites> asked;
    grid.OnBeforeBlockWrite
        = [&asked](TKxGridModel*, const TGridCellWrites& writes, bool&) { asked.push_back(writes); };
    grid.OnCustomPaste = [](TKxGridModel* g, const TGridRect& target, TKxSheet& sheet) {
        // Three clipboard rows make the target rows 2 to 4. The loop writes rows 2 and 4 from
        // sheet rows 0 and 2, so "2" is left out.
        for (int row = target.Top; row < target.Bottom; row += 2)
            g->GetCell(target.Left, row)->SetText(sheet.GetCellText(0, row - target.Top));
    };
    setClipboard(QStringLiteral("1\r\n2\r\n3\r\n"));
    grid.PasteFromClipboard({ 2, 2, 3, 3 });
    ASSERT_EQ(asked.size(), 1u);
    // The list holds what the handler writes and not what the sheet contains, so row 3 does not
    // appear in it.
    EXPECT_EQ(asked.front(), (TGridCellWrites { { 2, 2, "1" }, { 2, 4, "3" } }));
    EXPECT_EQ(text(2, 2), QStringLiteral("1"));
    EXPECT_EQ(text(2, 3), QString());
    EXPECT_EQ(text(2, 4), QStringLiteral("3"));

    // Back to the grid's own paste, now with no cell open to edits.
    grid.OnCustomPaste = nullptr;
    grid.OnCellCanEdit = [](TKxGridModel*, const QPoint&, bool& allow) { allow = false; };
    grid.SetColCellClass(3, &TKxCheckBoxCell::Class());
    setClipboard(QStringLiteral("1\t\r\n2\tTrue\r\n"));
    asked.clear();
    grid.PasteFromClipboard({ 2, 2, 3, 3 });
    // The texts are those the cells would have stored: the empty field over a check box is
    // announced as "False". The order is row by row.
    const TGridCellWrites passedBy { { 2, 2, "1", true }, { 3, 2, "False", true }, { 2, 3, "2", true },
        { 3, 3, "True", true } };
    // One question with four cells passed by, although there is nothing to write.
    EXPECT_EQ(asked, std::vector<TGridCellWrites> { passedBy });
    EXPECT_EQ(text(2, 2), QStringLiteral("1")) << "as it was";
    EXPECT_EQ(text(2, 3), QString());
}

// The message a cell's edit shows for a text it cannot read comes once for
// a block command of a grid with a block check, and once per cell where the
// grid has none.
TEST_F(GridClipboard, ABlockCommandOfACheckedGridSaysARepeatedMessageOnce)
{
    ScriptedInteraction ui;
    // Shows a message and neither throws nor changes the text, so the command carries on and each
    // "12a" would bring up the message again.
    grid.OnSetCellText = [](TKxGridModel*, const QPoint&, QString& value, bool) {
        if (value == QStringLiteral("12a"))
            ShowError(QStringLiteral("“12a”不是有效的数量"));
    };
    setClipboard(QStringLiteral("12a\t12a\r\n12a\t5\r\n"));
    grid.PasteFromClipboard({ 1, 1, 2, 2 });
    // Three of the four fields are "12a", and with no block check the message appears for each.
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Error).size(), 3);

    ui.clear();
    // An empty handler is enough to make this a grid with a block check; it leaves the answer as
    // it was passed in.
    grid.OnBeforeBlockWrite = [](TKxGridModel*, const TGridCellWrites&, bool&) {};
    grid.PasteFromClipboard({ 1, 1, 2, 2 });
    // The copied block holds the same three texts, so this command would also show three messages
    // if they were not merged.
    grid.CopyBlockTo({ 1, 1, 3, 3 }, { 4, 1, 6, 3 });
    // The messages are merged within a command and not across commands, hence two in total.
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Error), QStringList(2, QStringLiteral("“12a”不是有效的数量")))
        << "once for each of the two commands";
}
