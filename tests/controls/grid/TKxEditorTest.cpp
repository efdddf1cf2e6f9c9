// The in-place editor: opening, typing, leaving, saving through the write
// pipeline, growing, scrolling out, borrowed controls and failures.
#include "tests/controls/grid/GridTestSupport.h"

#include "controls/kit/small/TKxComboBox.h"
#include "platform/QmError.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// Each test gets a fresh shown grid with two seeded cells and the current cell at (2, 2). The
// tests drive it with keys, clicks and input method events, then read back the editor, the stored
// text, the focus and the current cell. Many expected values build on the seeds: "12.5" with "88"
// typed after it must become "12.588", so changing a seed breaks tests far from here.
class GridEditor : public testing::Test
{
protected:
    GridEditor()
        : w(6, 30)
    {
        w.setText(2, 2, QStringLiteral("12.5"));
        w.setText(3, 2, QStringLiteral("m3"));
        w.grid->Selection().SetCurrent({ 2, 2 });
    }

    // Both halves are needed: an edit whose cell is scrolled out is still open in the grid while
    // its host is hidden. Tests for a closed edit therefore ask the grid directly.
    bool editing() const { return w.grid->Editing() && w.host()->isVisible(); }

    ShownGrid w;
};

} // namespace

TEST_F(GridEditor, TypingSevenOpensTheEditorWithSevenAlone)
{
    // Typing on a cell starts from the typed character, so the old "12.5" must not appear in the
    // editor. F2 is the way to continue the stored text.
    w.type(QStringLiteral("7"));
    ASSERT_TRUE(editing());
    EXPECT_EQ(w.editorText(), QStringLiteral("7"));
    EXPECT_EQ(w.focus(), w.editor());
    EXPECT_EQ(w.text(2, 2), QStringLiteral("12.5")) << "the cell keeps its text until the edit is saved";
    w.type(QStringLiteral("5"));
    w.key(Qt::Key_Return);
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_EQ(w.text(2, 2), QStringLiteral("75"));
    // Return saves and then moves one row down, from (2, 2) to (2, 3).
    EXPECT_EQ(w.current(), QPoint(2, 3));
    EXPECT_EQ(w.focus(), w.grid);
    // Backspace on a cell clears it into an empty editor.
    w.grid->Selection().SetCurrent({ 3, 2 });
    w.key(Qt::Key_Backspace);
    ASSERT_TRUE(editing());
    EXPECT_EQ(w.editorText(), QString());
}

TEST_F(GridEditor, ControlKeysNeverOpenTheEditor)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = { { "Tab", Qt::Key_Tab, Qt::NoModifier }, { "Enter", Qt::Key_Return, Qt::NoModifier },
        { "Esc", Qt::Key_Escape, Qt::NoModifier }, { "Ctrl+C", Qt::Key_C, Qt::ControlModifier },
        { "Ctrl+V", Qt::Key_V, Qt::ControlModifier }, { "Ctrl+X", Qt::Key_X, Qt::ControlModifier } };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        // Tab and Enter may move the current cell, so every pass starts again from the same one.
        w.grid->Selection().SetCurrent({ 2, 4 });
        w.key(k.key, k.modifiers);
        EXPECT_FALSE(w.grid->Editing());
    }
}

TEST_F(GridEditor, F2OpensWithTheStoredTextAndEscKeepsTheOldText)
{
    // The display text differs from the stored one: the editor takes the
    // stored text.
    w.grid->OnGetCellText = [](TKxGridModel*, const QPoint& c, QString& value, bool display) {
        // Only the display request gets the suffix. If the editor asked for the display text, it
        // would open with "12.5 m3", and saving would write the unit into the cell.
        if (display && c == QPoint(2, 2))
            value += QStringLiteral(" m3");
    };
    w.key(Qt::Key_F2);
    ASSERT_TRUE(editing());
    EXPECT_EQ(w.editorText(), QStringLiteral("12.5"));
    // "12.5" has four characters, so position 4 is behind the last one and typing appends.
    EXPECT_EQ(w.editor()->textCursor().position(), 4) << "the caret at the end";
    EXPECT_FALSE(w.editor()->textCursor().hasSelection());
    int changes = 0;
    // The counter sits at the entry of the write pipeline, so it also catches a cancelled edit
    // that writes the old text back, which comparing the cell text would miss.
    w.grid->OnCellTextChanging = [&](TKxGridModel*, const QPoint&, QString&, bool&) { ++changes; };
    w.type(QStringLiteral("0"));
    EXPECT_EQ(w.editorText(), QStringLiteral("12.50"));
    w.key(Qt::Key_Escape);
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_FALSE(w.host()->isVisible());
    EXPECT_EQ(w.text(2, 2), QStringLiteral("12.5"));
    EXPECT_EQ(changes, 0) << "nothing was written";
    EXPECT_EQ(w.focus(), w.grid);
    EXPECT_EQ(w.current(), QPoint(2, 2));
}

TEST_F(GridEditor, HorizontalArrowsLeaveTheTextOnlyFromItsEnds)
{
    w.key(Qt::Key_F2);
    // The caret goes from 4 to 3 and back to 4 without leaving. The typed "6" then gives "12.56"
    // with the caret at 5, again the end, so the next Right leaves.
    w.key(Qt::Key_Left);
    EXPECT_TRUE(editing()) << "inside the text the caret moves";
    EXPECT_EQ(w.editor()->textCursor().position(), 3);
    w.key(Qt::Key_Right);
    EXPECT_TRUE(editing());
    w.type(QStringLiteral("6"));
    w.key(Qt::Key_Right); // at the end: the next cell, the edit saved
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_EQ(w.current(), QPoint(3, 2));
    EXPECT_EQ(w.text(2, 2), QStringLiteral("12.56"));
    // Home at the start goes left; with everything selected Right leaves.
    w.key(Qt::Key_F2);
    // Home itself only moves the caret to 0. It takes a further Left from there to leave for the
    // cell on the left.
    w.key(Qt::Key_Home);
    EXPECT_TRUE(editing());
    w.key(Qt::Key_Left);
    EXPECT_EQ(w.current(), QPoint(2, 2));
    w.type(QStringLiteral("9"));
    // In a plain text edit Right would merely drop the selection. Here a full selection counts as
    // being at the end, so the key saves "9" and moves on.
    w.editor()->selectAll();
    w.key(Qt::Key_Right);
    EXPECT_EQ(w.current(), QPoint(3, 2));
    EXPECT_EQ(w.text(2, 2), QStringLiteral("9"));
}

TEST_F(GridEditor, CtrlEnterStaysInTheEditorAndVerticalArrowsLeave)
{
    w.key(Qt::Key_F2);
    w.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(editing());
    EXPECT_EQ(w.current(), QPoint(2, 2));
    EXPECT_EQ(w.editorText(), QStringLiteral("12.5")) << "a one-line edit takes no line break";
    // The "1" lands directly behind "12.5", which also shows that Ctrl+Enter left the caret and
    // the text alone.
    w.type(QStringLiteral("1"));
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.current(), QPoint(2, 3));
    EXPECT_EQ(w.text(2, 2), QStringLiteral("12.51"));
    w.key(Qt::Key_F2);
    // Tab leaves an open editor to the right, from (2, 3) to (3, 3), where Return and Down would
    // go to the next row.
    w.key(Qt::Key_Tab);
    EXPECT_EQ(w.current(), QPoint(3, 3));
    EXPECT_FALSE(w.grid->Editing());
}

TEST_F(GridEditor, ALongTextWidensTheEditorAndTheCellChangesOnlyOnSave)
{
    // Measured before the edit, so that later sizes are compared with the cell as it was.
    const QRect cell = w.cellRect(3, 2);
    w.grid->Selection().SetCurrent({ 3, 2 });
    w.key(Qt::Key_F2);
    // The host starts one pixel in from the left and top and is one pixel smaller each way, so its
    // right and bottom edges coincide with those of the cell.
    EXPECT_EQ(w.host()->geometry(), QRect(cell.x() + 1, cell.y() + 1, cell.width() - 1, cell.height() - 1));
    w.type(QStringLiteral("水泥稳定碎石底基层厚度二十厘米"));
    // Without word wrap only the width may grow; the height stays that of the cell.
    EXPECT_GT(w.host()->width(), 2 * cell.width());
    EXPECT_EQ(w.host()->height(), cell.height() - 1);
    EXPECT_EQ(w.text(3, 2), QStringLiteral("m3"));
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.text(3, 2), QStringLiteral("m3水泥稳定碎石底基层厚度二十厘米"));

    // With word wrap the editor grows downwards and the row fits the text.
    w.grid->SetOptions(
        w.grid->Options() | TGridOption::goWarpText | TGridOption::goUnequalRowHeight | TGridOption::goAutoRowHeight);
    w.grid->Selection().SetCurrent({ 4, 5 });
    w.key(Qt::Key_F2);
    w.type(QStringLiteral("利用土方填筑路基 含压实与整形 二级公路"));
    // With wrapping the directions swap: the width is held to the cell and the height follows the
    // lines.
    EXPECT_EQ(w.host()->width(), w.cellRect(4, 5).width() - 1);
    EXPECT_GT(w.host()->height(), 2 * 18);
    w.key(Qt::Key_Return);
    EXPECT_GT(w.grid->GetRowHeights(5), 2 * 18) << "saving fits the row to the wrapped text";
}

TEST_F(GridEditor, ScrolledOutTheEditorHidesAndComesBackWithTheTypedText)
{
    // Enough columns are needed for the grid to scroll until column 4 is the leftmost and column 2
    // is out of sight.
    w.grid->SetColCount(30);
    w.key(Qt::Key_F2);
    w.type(QStringLiteral("88"));
    w.grid->SetLeftCol(4);
    EXPECT_FALSE(w.host()->isVisible());
    EXPECT_TRUE(w.grid->Editing()) << "the edit stays open";
    // A hidden editor can't take keys, so the grid must hold the focus for the edit to be closed
    // from the keyboard.
    EXPECT_EQ(w.focus(), w.grid);
    w.grid->SetLeftCol(1);
    ASSERT_TRUE(w.host()->isVisible());
    EXPECT_EQ(w.editorText(), QStringLiteral("12.588"));
    EXPECT_EQ(w.host()->pos(), w.cellRect(2, 2).topLeft() + QPoint(1, 1));
    // Closed while out of sight, the edit is still saved.
    w.grid->SetLeftCol(4);
    // The key closes the edit while its host is hidden, so the saved text has to come from the
    // editor's contents and not from anything on screen.
    w.key(Qt::Key_Down);
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_EQ(w.text(2, 2), QStringLiteral("12.588"));
}

TEST_F(GridEditor, SavingGoesThroughTheWholeWritePipeline)
{
    // All the hooks write into one list, so the comparison checks their order as well as their
    // arguments.
    QStringList log;
    w.grid->OnCellTextChanging = [&](TKxGridModel*, const QPoint&, QString& value, bool&) {
        log << QStringLiteral("changing ") + value;
        // The value is passed by reference, and what this hook leaves in it goes on down the
        // pipeline: " 42 " comes in, and the adapter and the cell get "42".
        value = value.trimmed();
    };
    w.grid->SetAdapterSetCellText(
        [&](TKxGridModel*, const QPoint&, QString& value, bool) { log << QStringLiteral("adapter ") + value; });
    w.grid->OnCellTextChanged
        = [&](TKxGridModel*, int col, int row) { log << QStringLiteral("changed %1,%2").arg(col).arg(row); };
    w.grid->OnEditorSaveCell = [&](TKxGridModel*, const QPoint& c, QWidget* control) {
        // The save hook receives the editing widget itself; for the grid's own editor its
        // meta-object reports QPlainTextEdit.
        log << QStringLiteral("saved %1,%2 ").arg(c.x()).arg(c.y())
                + QString::fromLatin1(control->metaObject()->className());
    };
    w.type(QStringLiteral(" 42 "));
    w.key(Qt::Key_Return);
    EXPECT_EQ(log, QStringList({ "changing  42 ", "adapter 42", "changed 2,2", "saved 2,2 QPlainTextEdit" }));
    EXPECT_EQ(w.text(2, 2), QStringLiteral("42"));
    // A cell that may not be modified keeps its text.
    log.clear();
    // The refusal has to come before the changing hook, which is why the log may hold no
    // "changing" entry afterwards.
    w.grid->OnCellCanModify = [](TKxGridModel*, const QPoint&, bool& allow) { allow = false; };
    w.grid->Selection().SetCurrent({ 2, 2 });
    w.type(QStringLiteral("5"));
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.text(2, 2), QStringLiteral("42"));
    EXPECT_TRUE(log.filter(QStringLiteral("changing")).isEmpty());
}

TEST_F(GridEditor, TypedCharactersPassTheKeyFilterAndTheEditPermission)
{
    // A numeric column: digits and the point; the full-width stop becomes one.
    w.grid->OnCanEditAcceptKey = [](QChar& key, bool& accept) {
        if (key == QChar(0x3002))
            key = QLatin1Char('.');
        else
            accept = key.isDigit() || key == QLatin1Char('.');
    };
    w.type(QStringLiteral("3"));
    // The filter sees one character at a time: "x" is dropped, "4" passes, the full stop turns
    // into "." and "5" passes, which makes "34.5" with the "3" that opened the editor.
    w.type(QStringLiteral("x4。5"));
    EXPECT_EQ(w.editorText(), QStringLiteral("34.5"));
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.text(2, 2), QStringLiteral("34.5"));
    // A cell that may not be edited opens no editor at all.
    w.grid->OnCellCanEdit = [](TKxGridModel*, const QPoint& c, bool& allow) { allow = c.x() != 3; };
    w.grid->Selection().SetCurrent({ 3, 2 });
    w.type(QStringLiteral("7"));
    w.key(Qt::Key_F2);
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_EQ(w.text(3, 2), QStringLiteral("m3"));
}

// Where a cell may not be edited, each way the user asks to edit it tells the
// grid once, so that a frame can say why; keys that type nothing, moves and
// editable cells tell nothing.
TEST_F(GridEditor, AnEditAskedOfACellThatTakesNoneIsReported)
{
    w.grid->OnCellCanEdit = [](TKxGridModel*, const QPoint& c, bool& allow) { allow = c.x() != 3; };
    QList<QPoint> refused;
    w.grid->OnEditRefused = [&refused](TKxGridModel*, int col, int row) { refused << QPoint(col, row); };
    const struct {
        const char* name;
        // The lambdas all have different types; std::function lets them share one table.
        std::function<void()> ask;
    } asks[] = {
        { "a letter", [this] { w.type(QStringLiteral("a")); } },
        { "a digit", [this] { w.type(QStringLiteral("7")); } },
        { "Backspace", [this] { w.key(Qt::Key_Backspace); } },
        { "F2", [this] { w.key(Qt::Key_F2); } },
        { "a double click", [this] { w.doubleClick(w.centre(3, 2)); } },
    };
    for (const auto& a : asks) {
        SCOPED_TRACE(a.name);
        refused.clear();
        w.grid->Selection().SetCurrent({ 3, 2 });
        a.ask();
        // Comparing the whole list checks the count too. A double click is made of several mouse
        // events and must still report once.
        EXPECT_EQ(refused, QList<QPoint> { QPoint(3, 2) });
        EXPECT_FALSE(w.grid->Editing());
        EXPECT_EQ(w.text(3, 2), QStringLiteral("m3"));
    }
    refused.clear();
    w.key(Qt::Key_C, Qt::ControlModifier);
    w.key(Qt::Key_Left);
    // Typing next is only meaningful on an editable cell, so the test stops here if Left did not
    // reach column 2.
    ASSERT_EQ(w.current(), QPoint(2, 2));
    w.type(QStringLiteral("7"));
    EXPECT_TRUE(w.grid->Editing());
    EXPECT_TRUE(refused.isEmpty());
}

TEST_F(GridEditor, AnInputMethodOpensTheEditorWithTheComposedText)
{
    w.grid->Selection().SetCurrent({ 3, 2 });
    ASSERT_EQ(w.focus(), w.grid);
    {
        // A composition in progress carries preedit text and commits nothing, yet it must already
        // open the editor.
        QInputMethodEvent compose(QStringLiteral("wa"), {});
        QCoreApplication::sendEvent(w.grid, &compose);
    }
    ASSERT_TRUE(editing());
    // The focus has to move during the composition, because the events that follow go to the
    // focused widget.
    EXPECT_EQ(w.focus(), w.editor());
    {
        QInputMethodEvent compose(QStringLiteral("wat"), {});
        QCoreApplication::sendEvent(w.focus(), &compose);
        QInputMethodEvent commit;
        // The commit replaces the preedit text, so neither "wat" nor the old "m3" may remain.
        commit.setCommitString(QStringLiteral("挖土"));
        QCoreApplication::sendEvent(w.focus(), &commit);
    }
    EXPECT_EQ(w.editorText(), QStringLiteral("挖土")) << "the old text was selected and replaced";
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.text(3, 2), QStringLiteral("挖土"));
    // A commit straight to the grid does the same.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("方"));
    QCoreApplication::sendEvent(w.grid, &commit);
    EXPECT_EQ(w.editorText(), QStringLiteral("方"));
}

TEST_F(GridEditor, AClickOnAnotherCellSavesAndMoves)
{
    w.key(Qt::Key_F2);
    w.type(QStringLiteral("0"));
    // The click has two effects in a fixed order: the edit is saved to (2, 2), then the current
    // cell moves to (4, 6).
    w.click(w.centre(4, 6));
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_EQ(w.text(2, 2), QStringLiteral("12.50"));
    EXPECT_EQ(w.current(), QPoint(4, 6));
    // A double click on the current cell opens the editor.
    w.doubleClick(w.centre(4, 6));
    EXPECT_TRUE(editing());
}

TEST_F(GridEditor, AFailedSaveShowsTheErrorClosesTheEditorAndDropsTheClick)
{
    // Set up before the save fails, so that it records the error message the user would see.
    ScriptedInteraction user;
    w.grid->OnSetCellText = [](TKxGridModel*, const QPoint&, QString& value, bool) {
        // Only "-1" is rejected, by an exception from inside the save. The first text is the one
        // shown to the user; the second does not appear among the recorded errors.
        if (value == QStringLiteral("-1"))
            throw EQmError(QStringLiteral("数量不能为负数"), QStringLiteral("negative quantity"));
    };
    w.key(Qt::Key_F2);
    w.editor()->selectAll();
    w.type(QStringLiteral("-1"));
    w.click(w.centre(4, 6));
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Error), QStringList({ "数量不能为负数" }));
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_FALSE(w.host()->isVisible());
    EXPECT_EQ(w.current(), QPoint(2, 2)) << "the click that closed the editor did nothing more";
    EXPECT_EQ(w.text(2, 2), QStringLiteral("12.5"));
    w.click(w.centre(4, 6));
    EXPECT_EQ(w.current(), QPoint(4, 6)) << "the next click works";
}

TEST_F(GridEditor, AComboBoxFromOnGetCellEditorIsBorrowedAndHandedBack)
{
    QWidget owner;
    auto* combo = new TKxComboBox(&owner);
    combo->addItems({ QStringLiteral("一般"), QStringLiteral("较大"), QStringLiteral("重大") });
    combo->hide();
    // For other columns the hook leaves control untouched, and the grid falls back to its own
    // editor.
    w.grid->OnGetCellEditor = [&](TKxGridModel*, const QPoint& c, QWidget*& control) {
        if (c.x() == 3)
            control = combo;
    };
    w.setText(3, 4, QStringLiteral("较大"));
    w.grid->Selection().SetCurrent({ 3, 4 });
    w.key(Qt::Key_F2);
    ASSERT_TRUE(editing());
    EXPECT_EQ(combo->parentWidget(), w.host());
    EXPECT_TRUE(combo->isVisible());
    // The cell text selects the matching item: the second of the three has index 1. Choosing index
    // 2 then saves the third item's text.
    EXPECT_EQ(combo->currentIndex(), 1);
    combo->setCurrentIndex(2);
    w.key(Qt::Key_Return);
    EXPECT_EQ(w.text(3, 4), QStringLiteral("重大"));
    // The borrowed combo must return to its former parent, hidden as it was before, since the
    // owner still holds it after the edit.
    EXPECT_EQ(combo->parentWidget(), &owner) << "back to its owner";
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(w.current(), QPoint(3, 5));
    // Other columns keep the grid's own editor.
    w.grid->Selection().SetCurrent({ 2, 2 });
    w.key(Qt::Key_F2);
    EXPECT_EQ(w.host()->Control(), w.editor());
    w.key(Qt::Key_Escape);
}

TEST_F(GridEditor, AlwaysShowEditorOpensOnTheCurrentCell)
{
    w.grid->SetOptions(w.grid->Options() | TGridOption::goAlwaysShowEditor);
    w.key(Qt::Key_Down);
    EXPECT_TRUE(editing());
    // No F2 was pressed: moving from (2, 2) to (2, 3) opens the editor by itself, and the host is
    // bound to that very cell object.
    EXPECT_EQ(w.host()->Cell(), w.grid->Cells(2, 3));
    w.type(QStringLiteral("11"));
    // One key both saves "11" and opens the editor again one row further down.
    w.key(Qt::Key_Down);
    EXPECT_EQ(w.text(2, 3), QStringLiteral("11"));
    EXPECT_EQ(w.host()->Cell(), w.grid->Cells(2, 4));
}

TEST_F(GridEditor, TheEditorForgetsACellThatGoes)
{
    w.key(Qt::Key_F2);
    w.type(QStringLiteral("3"));
    // Takes away the row being edited. The host must let go of its cell pointer, or it would refer
    // to a cell that no longer exists.
    w.grid->DeleteRows(2, 1);
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_EQ(w.host()->Cell(), nullptr);
    EXPECT_EQ(w.editor()->parentWidget(), w.grid->viewport());
    w.grid->Selection().SetCurrent({ 2, 5 });
    // The editor has to be usable again after its cell went, and must not bring back the text of
    // the dropped edit.
    w.type(QStringLiteral("4"));
    EXPECT_EQ(w.editorText(), QStringLiteral("4"));
}

TEST_F(GridEditor, LeavingTheGridOrChangingItsColumnsSavesTheEdit)
{
    QLineEdit other(w.window());
    // A hidden widget can't take the focus, so the field is shown before it is used.
    other.show();
    w.type(QStringLiteral("8"));
    ASSERT_TRUE(editing());
    other.setFocus();
    // Pending events are handled first, so that the checks see the state after the focus change
    // has been dealt with.
    QApplication::processEvents();
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_EQ(w.text(2, 2), QStringLiteral("8"));
    EXPECT_EQ(w.focus(), &other) << "the focus stays where it went";
    w.grid->setFocus();
    QApplication::processEvents();
    w.type(QStringLiteral("9"));
    ASSERT_TRUE(editing());
    // Column 2 survives the change to five columns, but the edit is still closed, and saved, not
    // dropped.
    w.grid->SetColCount(5);
    EXPECT_FALSE(w.grid->Editing());
    EXPECT_EQ(w.text(2, 2), QStringLiteral("9"));
}

TEST_F(GridEditor, Picture)
{
    w.setText(1, 1, QStringLiteral("203-1-a"));
    w.setText(2, 1, QStringLiteral("125430"));
    w.setText(3, 1, QStringLiteral("挖土方"));
    w.setText(1, 2, QStringLiteral("203-1-b"));
    w.grid->Selection().SetCurrent({ 3, 2 });
    w.key(Qt::Key_F2);
    w.type(QStringLiteral("水泥稳定碎石"));
    EXPECT_FALSE(saveShot(*w.window(), QStringLiteral("controls_grid_editor_open")).isEmpty());
    // The editor draws its text where the cell is.
    const QImage picture = w.host()->grab().toImage();
    bool dark = false;
    for (int x = 0; x < picture.width() && !dark; ++x)
        for (int y = 0; y < picture.height() && !dark; ++y)
            dark = picture.pixelColor(x, y).lightness() < 80;
    EXPECT_TRUE(dark);
}
