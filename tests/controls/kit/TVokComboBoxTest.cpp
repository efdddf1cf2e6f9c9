/*
 * Drives a combo box with an editor, a drop-down list and an optional tool strip through simulated
 * keys and mouse clicks, and checks text, item index, drop-down state and the order of callbacks.
 * PickerWindow fills the list, connects the callbacks to a log and shows the window, so a test
 * clears that log just before the step it wants to judge. The open list has its own window, which
 * is why keys for the open state go to List() and not to the editor. Accepting keeps the text
 * present at closing, while cancelling brings back the text held at opening. The last two tests do
 * without that fixture: one puts the box inside a fake cell editor host, the other paints it
 * unparented in several styles.
 */
#include "controls/kit/combo/TVokComboBox.h"
#include "controls/kit/IKxCellEditorHost.h"
#include "controls/kit/combo/TDropDownWindow.h"
#include "tests/controls/kit/KitTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"

#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// The prefixes overlap on purpose: "第1" begins items 0, 2 and 3, so completion has to pick the
// first of them, while "第11" begins item 3 alone.
const QStringList kPeriods
    = { QStringLiteral("第1期"), QStringLiteral("第2期"), QStringLiteral("第10期"), QStringLiteral("第11期（本期）") };

// A window holding one period picker, with a log of its events.
struct PickerWindow {
    // Declared before combo because combo's initializer takes its address. As the Qt parent, the
    // window also deletes the combo box.
    QWidget window;
    TVokComboBox* combo = new TVokComboBox(&window);
    QStringList events;

    // The position decides where the list can open, so the placement test passes points close to
    // the screen edges.
    explicit PickerWindow(QPoint at = QPoint(40, 40))
    {
        combo->setGeometry(10, 10, 145, 21);
        window.resize(200, 60);
        // The items go in before the callbacks are connected, so filling the list cannot add
        // entries to the log.
        combo->SetItems(kPeriods);
        // The entry pairs the text with the ItemIndex read during the call, which shows whether
        // the index had already caught up with the text.
        combo->OnChanged = [this](TVokCustomComboBox* sender) {
            events << QStringLiteral("changed %1 %2").arg(sender->Text()).arg(combo->ItemIndex());
        };
        combo->OnCloseUp = [this](TVokCustomComboBox*) { events << QStringLiteral("close"); };
        // A gtest ASSERT expands to a return with a value and cannot stand in a constructor, so a
        // failed activation is recorded here and the test still goes on.
        EXPECT_TRUE(showActive(window, at));
    }
};

} // namespace

TEST(TVokComboBox, TypingAPrefixCompletesTheFirstItemWithTheRestSelected)
{
    PickerWindow w;
    QLineEdit* editor = w.combo->Editor();
    editor->setFocus();
    typeText(editor, QStringLiteral("第1"));
    // "第" alone completes to the first item, "1" replaces the selected rest
    // and completes again.
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第1期"));
    EXPECT_EQ(editor->text(), QStringLiteral("第1期"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("期"));
    // The first key already brought the index to 0, so both events of the second key carry 0 in
    // the log below, where those of the first carry -1.
    EXPECT_EQ(w.combo->ItemIndex(), 0);
    saveShot(w.window, QStringLiteral("kit_vokcombobox_completed"));
    // OnChanged runs for the typed prefix and for the completion, each time
    // before ItemIndex follows the text.
    EXPECT_EQ(w.events, QStringList({ "changed 第 -1", "changed 第1期 -1", "changed 第1 0", "changed 第1期 0" }));

    // Typing on: "第11" completes to the item that begins with it.
    typeText(editor, QStringLiteral("1"));
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第11期（本期）"));
    EXPECT_EQ(w.combo->ItemIndex(), 3);

    // Erasing the completed rest does not complete it again.
    QTest::keyClick(editor, Qt::Key_Backspace);
    // Backspace removes only the selected rest. "第11" is still a prefix of item 3, but the index
    // needs a whole item to match, so it drops to -1.
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第11"));
    EXPECT_EQ(w.combo->ItemIndex(), -1);

    // Letter case is ignored when ItemIndex follows the text.
    w.combo->Items() << QStringLiteral("Final");
    // "Final" was appended behind the four periods, so a match gives index 4.
    w.combo->SetText(QStringLiteral("FINAL"));
    EXPECT_EQ(w.combo->ItemIndex(), 4);
}

TEST(TVokComboBox, ItemIndexOutsideTheItemsEmptiesTheText)
{
    PickerWindow w;
    w.combo->SetItemIndex(1);
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第2期"));
    w.events.clear();
    // With four items the valid indexes are 0 to 3, so 7 counts as no item.
    w.combo->SetItemIndex(7);
    EXPECT_EQ(w.combo->ItemIndex(), -1);
    EXPECT_EQ(w.combo->Text(), QString());
    // The two spaces surround the empty text. Unlike typing, this path has moved the index to -1
    // before OnChanged runs.
    EXPECT_EQ(w.events, QStringList({ "changed  -1" }));
    w.events.clear();
    // Index and text are already in the "no item" state, so nothing changes and no event follows.
    w.combo->SetItemIndex(-1);
    EXPECT_TRUE(w.events.isEmpty());
}

TEST(TVokComboBox, EscRestoresTheTextOfTheOpeningWithoutOnChanged)
{
    PickerWindow w;
    w.combo->SetItemIndex(0);
    w.combo->Editor()->setFocus();
    QTest::keyClick(w.combo->Editor(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(w.combo->DroppedDown());
    EXPECT_TRUE(w.combo->DropDownWindow()->isVisible());
    // The list opens with its current row on the item that matches the text.
    EXPECT_EQ(w.combo->List()->currentRow(), 0);
    saveShot(*w.combo->DropDownWindow(), QStringLiteral("kit_vokcombobox_list"));

    // "第9期" is not an item, so it can only be a pending text that Esc has to discard.
    w.combo->SetText(QStringLiteral("第9期"));
    // Cleared after SetText, so the log holds just what Esc causes: the close, with no "changed"
    // for the restored text.
    w.events.clear();
    QTest::keyClick(w.combo->List(), Qt::Key_Escape);
    EXPECT_FALSE(w.combo->DroppedDown());
    EXPECT_FALSE(w.combo->DropDownWindow()->isVisible());
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第1期"));
    EXPECT_EQ(w.combo->Editor()->text(), QStringLiteral("第1期"));
    EXPECT_EQ(w.events, QStringList({ "close" }));

    // Enter keeps the text.
    w.combo->DropDown();
    w.combo->SetText(QStringLiteral("第9期"));
    QTest::keyClick(w.combo->List(), Qt::Key_Return);
    EXPECT_FALSE(w.combo->DroppedDown());
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第9期"));

    // Alt+Up closes without accepting.
    w.combo->DropDown();
    // Enter made "第9期" the accepted text, so this opening remembers it, and cancelling leads back
    // there and not to "第1期".
    w.combo->SetText(QStringLiteral("第2期"));
    QTest::keyClick(w.combo->List(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第9期"));
}

TEST(TVokComboBox, AChoiceInTheListSetsTextAndIndexAndCanBeReplaced)
{
    PickerWindow w;
    // The handler receives the chosen text by reference, and what it leaves there becomes the text
    // of the box: "第2期" turns into "第2期 / 当前审核".
    w.combo->OnSelectItem
        = [](int index, QString& text) { text = QStringLiteral("%1 / 当前审核").arg(text).arg(index); };
    w.combo->DropDown();
    TVokListBox* list = w.combo->List();
    // visualItemRect() answers in viewport coordinates, so the mouse events go to the viewport and
    // not to the list itself.
    const QRect second = list->visualItemRect(list->item(1));
    // Hovering moves the current row but chooses nothing. A change of row by itself must therefore
    // not close the list; only a click or a key does.
    QTest::mouseMove(list->viewport(), second.center());
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(w.combo->DroppedDown());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_FALSE(w.combo->DroppedDown());
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第2期 / 当前审核"));

    // A keyboard move in the open list chooses at once, as a list box does.
    w.combo->OnSelectItem = nullptr;
    w.combo->SetItemIndex(0);
    w.combo->DropDown();
    // From row 0 the key moves to row 1 and thereby chooses "第2期". The pointer comes from the
    // first opening, so the test relies on the list widget living on after a close.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_FALSE(w.combo->DroppedDown());
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第2期"));
    EXPECT_EQ(w.combo->ItemIndex(), 1);
}

TEST(TVokComboBox, ListOpensBelowOrAboveAndStaysOnTheScreen)
{
    // The available geometry leaves out areas reserved by the desktop, such as a task bar.
    // QRect::bottom() is the last row inside, hence the + 1 in the comparisons below.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        SCOPED_TRACE("below");
        PickerWindow w;
        w.combo->DropDownBox().SetHeight(150);
        w.combo->DropDown();
        const QRect list = w.combo->DropDownWindow()->geometry();
        EXPECT_EQ(list.top(), w.combo->mapToGlobal(QPoint(0, w.combo->height())).y());
        EXPECT_EQ(list.left(), w.combo->mapToGlobal(QPoint(0, 0)).x());
        EXPECT_EQ(list.height(), 150);
        EXPECT_GE(list.width(), w.combo->width());
        w.combo->CloseUp(true);
    }
    {
        SCOPED_TRACE("near the bottom: above, tool strip on top");
        // The box ends 31 pixels below the window's top, so at most about 50 pixels remain under
        // it, too few for a list 150 high.
        PickerWindow w(QPoint(40, screen.bottom() - 80));
        w.combo->DropDownBox().SetShowToolBar(true);
        w.combo->DropDown();
        TDropDownWindow* window = w.combo->DropDownWindow();
        const QRect list = window->geometry();
        EXPECT_EQ(list.bottom() + 1, w.combo->mapToGlobal(QPoint(0, 0)).y());
        // No height was set in this block, so 150 is the starting value, and the tool strip is
        // counted within it.
        EXPECT_EQ(list.height(), 150);
        EXPECT_TRUE(window->ToolStripShown());
        EXPECT_TRUE(window->ToolStripOnTop());
        // The strip lies at the end away from the box: on top when the list opens above, at the
        // bottom when it opens below.
        EXPECT_LT(window->ToolStrip()->y(), w.combo->List()->y());
        saveShot(*window, QStringLiteral("kit_vokcombobox_list_above"));
        w.combo->CloseUp(false);
    }
    {
        SCOPED_TRACE("near the right edge: moved left");
        PickerWindow w(QPoint(screen.right() - 200, 60));
        // The box starts 10 pixels into the window, so an unmoved list would run about 210 pixels
        // past the right edge.
        w.combo->DropDownBox().SetWidth(400);
        w.combo->DropDown();
        EXPECT_LT(w.combo->DropDownWindow()->geometry().right(), screen.right() + 1);
        w.combo->CloseUp(false);
    }
}

TEST(TVokComboBox, ToolStripButtonsAcceptOrCancelAndTheSizeCarriesOver)
{
    PickerWindow w;
    w.combo->DropDownBox().SetShowToolBar(true);
    // Index 2 makes "第10期" the text remembered at opening, which the Close button has to bring
    // back.
    w.combo->SetItemIndex(2);
    w.combo->DropDown();
    TDropDownWindow* window = w.combo->DropDownWindow();
    TDropDownToolStrip* strip = window->ToolStrip();
    ASSERT_TRUE(strip->isVisible());
    EXPECT_GT(strip->y(), w.combo->List()->y());
    saveShot(*window, QStringLiteral("kit_vokcombobox_list_toolstrip"));

    w.combo->SetText(QStringLiteral("第3期"));
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ButtonRect(TDropDownToolStrip::Button::Close).center());
    EXPECT_FALSE(w.combo->DroppedDown());
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第10期"));

    // A size dragged with the grip opens again; the height never falls below 35.
    w.combo->DropDown();
    // Resizing the window directly takes the place of dragging the grip. The new size has to be
    // found in DropDownBox() after closing.
    window->resize(260, 90);
    w.combo->SetText(QStringLiteral("第3期"));
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->ButtonRect(TDropDownToolStrip::Button::Ok).center());
    EXPECT_EQ(w.combo->Text(), QStringLiteral("第3期"));
    EXPECT_EQ(w.combo->DropDownBox().Height(), 90);
    w.combo->DropDown();
    EXPECT_EQ(window->size(), QSize(260, 90));
    w.combo->CloseUp(true);
    // A height that is too small is raised to the limit, not refused: 10 becomes 35.
    w.combo->DropDownBox().SetHeight(10);
    EXPECT_EQ(w.combo->DropDownBox().Height(), 35);
}

TEST(TVokComboBox, PressOnTheButtonToggles)
{
    PickerWindow w;
    const QPoint button = w.combo->ButtonRect().center();
    QTest::mouseClick(w.combo, Qt::LeftButton, {}, button);
    EXPECT_TRUE(w.combo->DroppedDown());
    w.combo->CloseUp(true);
    // Without the editor the whole box is the button.
    w.combo->SetShowEditor(false);
    // This point near the left edge is where the editor would otherwise lie, far from the button
    // at the other end.
    QTest::mouseClick(w.combo, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(w.combo->DroppedDown());
    w.combo->CloseUp(false);
}

namespace
{

// A grid's cell editor as the combo box sees its parent.
class FakeCellEditor : public QWidget, public IKxCellEditorHost
{
public:
    void StoreEditedCell() override { log << QStringLiteral("store"); }
    // arg() writes the bool as a number, so accepting is logged as "end 1" and cancelling as "end
    // 0".
    void EndEditing(bool accept) override { log << QStringLiteral("end %1").arg(accept); }
    void EditedValueChanged() override { log << QStringLiteral("changed"); }
    // Key and character arrive by reference, so a host could change them. This one only logs them
    // and leaves them as they are.
    void HostKeyDown(int& key, Qt::KeyboardModifiers) override { log << QStringLiteral("key %1").arg(key); }
    void HostKeyPress(QChar& c) override { log << QStringLiteral("char ") + c; }
    QStringList log;
};

} // namespace

TEST(TVokComboBox, InsideACellEditorItReportsChangesAndTheEndOfEditing)
{
    FakeCellEditor host;
    auto* combo = new TVokComboBox(&host);
    combo->SetItems(kPeriods);
    combo->setGeometry(0, 0, 145, 21);
    ASSERT_TRUE(showActive(host));
    combo->SetItemIndex(1);
    // SetItems() and showing the window have not reported anything; the first entry comes from the
    // new index.
    EXPECT_EQ(host.log, QStringList({ "changed" }));
    combo->DropDown();
    // Enter accepts an unchanged text, so the host hears of the end of editing but gets no second
    // "changed".
    QTest::keyClick(combo->List(), Qt::Key_Return);
    EXPECT_EQ(host.log, QStringList({ "changed", "end 1" }));
}

TEST(TVokComboBox, StylesDrawTheirFrames)
{
    // The shot name also serves as the trace text, so a failure names its style.
    struct StyleCase {
        TcbStyle style;
        const char* shot;
    };
    const StyleCase cases[] = {
        { TcbStyle::cbsStandard, "kit_vokcombobox_standard" },
        { TcbStyle::cbsOffice2000, "kit_vokcombobox_office2000" },
        { TcbStyle::cbsOfficeXP, "kit_vokcombobox_officexp" },
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.shot);
        TVokComboBox combo;
        combo.SetStyle(c.style);
        combo.SetShowEditor(false);
        combo.SetButtonWidth(17);
        combo.SetItems(kPeriods);
        combo.SetItemIndex(3);
        combo.resize(145, 21);
        const QImage image = picture(combo);
        saveShot(image, QString::fromLatin1(c.shot));
        // The flat styles draw a dark triangle in the middle of the button.
        if (c.style != TcbStyle::cbsStandard) {
            const QPoint middle = combo.ButtonRect().center();
            // Lightness runs from 0 to 255. The pixel is read at widget coordinates, so the
            // picture must have one image pixel for each widget pixel.
            EXPECT_LT(image.pixelColor(middle).lightness(), 100);
        }
    }
}
