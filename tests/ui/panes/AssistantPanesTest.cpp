/*
 * Exercises the contract bills pane and the bookmark pane over an opened tender, checking both
 * what the panes show and what they write back. Each fixture fills or marks the tender's records
 * first and builds the frame afterwards, so a test starts with a pane already showing known rows.
 * Tests then drive the grids, memos and actions, and read the results from the frame and from the
 * tender's records. Both panes meet in the ledger tree: one adds bills under its selected node,
 * the other makes a bookmarked bill current there.
 */
#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/small/TVokGradLabel.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/bookmarks/TBillsBookmarkData.h"
#include "measure/bookmarks/TBookmarkModule.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/PasswordInput.h"
#include "tests/support/Shots.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/panes/PaneSupport.h"
#include "ui/panes/TBookmarkFrame.h"
#include "ui/panes/TDealBillsFrame.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>

namespace
{

using Kind = IUserInteraction::Kind;

// Fixture with three contract bills. Grid row 0 holds the captions, so the bills sit in rows 1 to
// 3 and a stored record's index is its row minus one.
class DealBillsPane : public PaneTest
{
protected:
    DealBillsPane()
    {
        open();
        TDealBillsData& data = TDealBillsModule::Of(*tender)->Data();
        const struct {
            const char* code;
            const char* name;
            const char* units;
            double price;
            double quantity;
        } bills[] = {
            { "203-1-a", "挖土方", "m3", 12.5, 1000 },
            { "204-1-b", "利用土方填筑", "m3", 8.25, 2400 },
            { "403-2", "带肋钢筋", "kg", 5.6, 18000 },
        };
        for (const auto& bill : bills) {
            TndDataRecord* record = data.ndvDealBills().AddRecord();
            setField(record, "B_Code", QString::fromUtf8(bill.code));
            setField(record, "Name", QString::fromUtf8(bill.name));
            setField(record, "Units", QString::fromUtf8(bill.units));
            record->ValueByName(QStringLiteral("Price"))->SetAsFloat(bill.price);
            record->ValueByName(QStringLiteral("Quantity"))->SetAsFloat(bill.quantity);
            // The total is stored outright from the two factors, e.g. 12.5 * 1000 = 12500 for the
            // first bill.
            record->ValueByName(QStringLiteral("TotalPrice"))->SetAsFloat(bill.price * bill.quantity);
        }
        frame = std::make_unique<TDealBillsFrame>(*tender);
        showPane(*frame, 520, 260);
    }
    TBillsCompileData& compile() { return TLedgerModules::Of(*tender)->CompileData(); }
    // Makes the node the one a double click in the pane adds to. The node must not be null, while
    // billParent() returns null if it finds no uncoded ancestor.
    void selectLedgerNode(TndIDTreeNode* node)
    {
        node->SetExpanded(true);
        // The selection is set by index, and the index is looked up only after the node was
        // expanded.
        compile().Tree().SetSelectedIndex(compile().Tree().IndexOf(node));
    }
    // The work-breakdown item above the first leaf bill: it takes bills.
    TndIDTreeNode* billParent()
    {
        TndIDTreeNode* node = firstLeafBill();
        // Bills may nest, so every ancestor that still has a bill code is passed over; the first
        // one with an empty code ends the walk.
        while (node && !static_cast<const TBillsRecord*>(node->GetRecord())->B_Code()->AsString().isEmpty())
            node = node->Parent();
        return node;
    }

    // As a member of the derived fixture it is destroyed before anything the base fixture holds.
    std::unique_ptr<TDealBillsFrame> frame;
};

} // namespace

TEST_F(DealBillsPane, ReadingModeShowsTheBillsReadOnly)
{
    TKXGrid& grid = frame->Grid();
    const int code = colOf(frame->Adapter(), "B_Code");
    EXPECT_EQ(text(grid, code, 0), QStringLiteral("清单编号"));
    EXPECT_EQ(text(grid, code, 1), QStringLiteral("203-1-a"));
    EXPECT_EQ(text(grid, colOf(frame->Adapter(), "Units"), 3), QStringLiteral("kg"));
    EXPECT_FALSE(frame->EditMode());
    EXPECT_EQ(frame->Title().text(), QStringLiteral(" 签约清单 -- 阅读模式（双击可添加选中清单至0号台账）"));
    EXPECT_EQ(frame->ChangeModeAction()->text(), QStringLiteral("切换至编辑模式"));
    EXPECT_EQ(frame->ChangeModeAction()->toolTip(), QStringLiteral("编辑模式下可双击修改清单信息"));
    // Every bound column is asked on the first bill's row, and a failure prints the field's name.
    for (const char* field : { "B_Code", "Name", "Units", "Price", "Quantity", "TotalPrice" })
        EXPECT_FALSE(canEdit(grid, colOf(frame->Adapter(), field), 1)) << field;
    // Comparing the whole list also proves that the pop-up offers nothing besides the mode switch.
    EXPECT_EQ(frame->Popup().actions(), QList<QAction*> { frame->ChangeModeAction() });
    saveShot(*frame, QStringLiteral("pane_deal_bills_reading"));
}

TEST_F(DealBillsPane, EditingModeNeedsTheUnlockPassword)
{
    struct Case {
        const char* stored; // the tender's unlock password, empty for none
        std::optional<QString> typed; // nullopt: the dialog is cancelled
        bool editing;
        bool asked;
        const char* error;
    };
    // The cases share one frame, so each must leave it in reading mode: the two that reach editing
    // switch back at the end, the refused and the cancelled one never leave it.
    const Case cases[] = {
        { "", std::nullopt, true, false, nullptr },
        { "s3cret", QStringLiteral("s3cret"), true, true, nullptr },
        { "s3cret", QStringLiteral("wrong"), false, true, "您输入的密码不正确！" },
        { "s3cret", std::nullopt, false, true, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ui.clear();
        tender->Properties().SetUnlockInfoPassword(QString::fromUtf8(c.stored));
        bool asked = false;
        // Answers the password dialog for this round of the loop and notes that it was asked for,
        // so a dialog that should not appear is noticed too.
        PasswordInputScope input([&] {
            asked = true;
            return c.typed;
        });
        frame->ChangeModeAction()->trigger();
        EXPECT_EQ(frame->EditMode(), c.editing);
        EXPECT_EQ(asked, c.asked);
        // The full list is compared: a case without an error text demands no error at all, so
        // cancelling has to stay silent.
        EXPECT_EQ(ui.texts(Kind::Error), c.error ? QStringList { QString::fromUtf8(c.error) } : QStringList());
        if (c.editing) {
            EXPECT_EQ(frame->Title().text(), QStringLiteral(" 签约清单 -- 编辑模式（双击单元格修改清单信息）"));
            EXPECT_EQ(frame->ChangeModeAction()->text(), QStringLiteral("切换至阅读模式"));
            EXPECT_EQ(frame->ChangeModeAction()->toolTip(), QStringLiteral("阅读模式下可双击添加清单至0号台账"));
            EXPECT_TRUE(canEdit(frame->Grid(), colOf(frame->Adapter(), "Name"), 1));
            saveShot(*frame, QStringLiteral("pane_deal_bills_editing"));
            // Back to reading mode without a question.
            asked = false;
            // The stored password is still set here, so the "s3cret" case shows that it guards
            // only the way into editing mode.
            frame->ChangeModeAction()->trigger();
            EXPECT_FALSE(asked);
            EXPECT_FALSE(frame->EditMode());
        }
    }
}

TEST_F(DealBillsPane, EditingModeTypesIntoTheList)
{
    // No password answer is set up in this test, so it relies on a tender that has no unlock
    // password.
    frame->ChangeModeAction()->trigger();
    ASSERT_TRUE(frame->EditMode());
    typeInto(frame->Grid(), colOf(frame->Adapter(), "Name"), 2, QStringLiteral("fill"));
    // Grid row 2 is stored record 1, because the caption row is not a record.
    EXPECT_EQ(field(TDealBillsModule::Of(*tender)->Data().ndvDealBills().Records(1), "Name"), QStringLiteral("fill"));
    // A double click in editing mode adds nothing to the ledger.
    selectLedgerNode(billParent());
    const int before = billParent()->GetChildCount();
    // The handler is called directly. The selected node is one that takes bills, so a wrongly
    // added bill would raise the count compared next.
    frame->zgDealBillsDblClick();
    EXPECT_EQ(billParent()->GetChildCount(), before);
}

TEST_F(DealBillsPane, DoubleClickAddsTheBillUnderTheLedgerNode)
{
    // The ledger of a tender with periods takes new bills once unlocked.
    tender->Unlocked = true;
    TndIDTreeNode* parent = billParent();
    selectLedgerNode(parent);
    const int before = parent->GetChildCount();
    frame->Grid().SetCurRow(2);
    // The new bill goes under whatever the ledger has selected, so the steps below mean nothing
    // unless that is the parent.
    ASSERT_EQ(compile().Tree().GetSelected(), parent);
    doubleClick(frame->Grid(), 2, 2);
    ASSERT_EQ(parent->GetChildCount(), before + 1);
    // A new bill is appended, so it is the last child. Row 2 was clicked, which is the second
    // bill, 204-1-b at 8.25.
    const auto* added = static_cast<const TBillsRecord*>(parent->Children().back()->GetRecord());
    EXPECT_EQ(added->B_Code()->AsString(), QStringLiteral("204-1-b"));
    EXPECT_EQ(added->Name()->AsString(), QStringLiteral("利用土方填筑"));
    EXPECT_EQ(added->Units()->AsString(), QStringLiteral("m3"));
    EXPECT_DOUBLE_EQ(added->Price()->AsFloat(), 8.25);
    // The quantity stays with the signed contract.
    EXPECT_DOUBLE_EQ(added->Quantity()->AsFloat(), 0);
    EXPECT_TRUE(ui.messages().isEmpty());

    // An item with items below it takes no bills: the ledger's refusal,
    // nothing added.
    selectLedgerNode(parent->Parent());
    // Counts the whole tree instead of one node's children, so a bill added anywhere would show.
    const int ledgerCount = compile().Tree().GetCount();
    doubleClick(frame->Grid(), 2, 2);
    EXPECT_EQ(compile().Tree().GetCount(), ledgerCount);
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("当前节点下不可添加工程量清单！") });
    // The empty rows below the bills add nothing.
    ui.clear();
    selectLedgerNode(parent);
    // Bills fill rows 1 to 3 only, so row 5 has no record behind it. The count stays at the single
    // bill added above.
    doubleClick(frame->Grid(), 2, 5);
    EXPECT_EQ(parent->GetChildCount(), before + 1);
}

namespace
{

// Fixture that marks two ledger bills and one bill of the viewed round, then shows the pane. It
// remembers the marked nodes by ID so that tests can find the records again.
class BookmarkPane : public PaneTest
{
protected:
    BookmarkPane()
    {
        open();
        TBillsBookmarkData& data = *TBookmarkModule::Of(*tender)->Data();
        // Two ledger bookmarks and one of the viewed round.
        int marked = 0;
        for (TndIDTreeNode* node = ledgerTree().GetFirstNode(); node && marked < 2; node = node->GetNext()) {
            auto* bill = static_cast<TBillsRecord*>(node->GetRecord());
            // Only leaf bills with a code and an ID divisible by 3 qualify: 12 could be marked, 13
            // could not. The marked bills therefore need not be neighbours in the tree.
            if (node->GetChildCount() == 0 && !bill->B_Code()->AsString().isEmpty() && node->ID() % 3 == 0) {
                bill->HasBookMark()->SetAsBoolean(true);
                // The first mark gets a note and the second an empty one, which gives the tests a
                // row of each sort.
                bill->MarkMemo()->SetAsString(marked == 0 ? QStringLiteral("核对图纸") : QString());
                ledgerMarks.push_back(node->ID());
                ++marked;
            }
        }
        for (TndIDTreeNode* node = measureTree().GetFirstNode(); node; node = node->GetNext()) {
            TStageRecord* stage = static_cast<TMeasureBillsIDTreeNode*>(node)->StageRecord();
            // A node may have no stage record; the first one that has it is marked and ends the
            // search.
            if (stage) {
                stage->HasBookMark()->SetAsBoolean(true);
                stage->MarkMemo()->SetAsString(QStringLiteral("本期复核"));
                stageMark = node->ID();
                break;
            }
        }
        // The flags were set on the records directly, so both bookmark lists are gathered again
        // before the frame is built over them.
        data.RefreshBillsBookmarks();
        data.RefreshStageBookmarks();
        frame = std::make_unique<TBookmarkFrame>(*tender);
        showPane(*frame, 420, 300);
    }
    TndIDTree& ledgerTree() { return TLedgerModules::Of(*tender)->CompileData().Tree(); }
    TndIDTree& measureTree() { return TMeasureModule::Of(*tender)->MeasureData()->Tree(); }

    // In tree order: entry 0 is shown in grid row 1, entry 1 in row 2.
    std::vector<int> ledgerMarks;
    // Stays -1 when no node of the measure tree has a stage record.
    int stageMark = -1;
    std::unique_ptr<TBookmarkFrame> frame;
};

} // namespace

TEST_F(BookmarkPane, ListsBothKindsOfBookmarksWithTheirNotes)
{
    // The tests index both entries, so fewer than two marks must stop this one here.
    ASSERT_EQ(ledgerMarks.size(), 2u);
    ASSERT_GT(stageMark, 0);
    TKXGrid& ledger = frame->Grid(0);
    EXPECT_EQ(text(ledger, colOf(frame->Adapter(0), "Code"), 0), QStringLiteral("项目节编号"));
    EXPECT_EQ(frame->Adapter(0).GetRecordCount(), 2);
    EXPECT_EQ(frame->Adapter(1).GetRecordCount(), 1);
    const auto* first = static_cast<const TBillsRecord*>(ledgerTree().FindNode(ledgerMarks[0])->GetRecord());
    EXPECT_EQ(text(ledger, colOf(frame->Adapter(0), "B_Code"), 1), first->B_Code()->AsString());
    EXPECT_FALSE(canEdit(ledger, colOf(frame->Adapter(0), "Name"), 1));
    // No row has been chosen yet: the memo already shows the note of the first bookmark.
    EXPECT_EQ(frame->Memo(0).toPlainText(), QStringLiteral("核对图纸"));
    EXPECT_FALSE(frame->Memo(0).isReadOnly());
    EXPECT_EQ(frame->Memo(1).toPlainText(), QStringLiteral("本期复核"));
    // The next row's bookmark has no note.
    ledger.SetCurRow(2);
    EXPECT_EQ(frame->Memo(0).toPlainText(), QString());
    // An empty note stays writable as long as its row has a bookmark; only a missing bookmark
    // locks the memo.
    EXPECT_FALSE(frame->Memo(0).isReadOnly());
    saveShot(*frame, QStringLiteral("pane_bookmarks_ledger"));
    frame->SetTarget(1);
    saveShot(*frame, QStringLiteral("pane_bookmarks_measure"));
}

TEST_F(BookmarkPane, NotesAreStoredAsOneLineIntoTheirRecords)
{
    // Page 0: into the bill itself, lines joined without a separator.
    frame->Memo(0).setPlainText(QStringLiteral("第一行\n第二行"));
    // Storing works both ways: the joined line goes into the record and also replaces the text in
    // the memo.
    frame->StoreMemo(0);
    EXPECT_EQ(frame->Memo(0).toPlainText(), QStringLiteral("第一行第二行"));
    const auto* bill = static_cast<const TBillsRecord*>(ledgerTree().FindNode(ledgerMarks[0])->GetRecord());
    EXPECT_EQ(bill->MarkMemo()->AsString(), QStringLiteral("第一行第二行"));
    // Enter adds no line break.
    frame->Memo(0).setFocus();
    frame->Memo(0).moveCursor(QTextCursor::End);
    // The cursor was moved to the end, so an accepted Return would leave a trailing line break in
    // the text.
    QTest::keyClick(&frame->Memo(0), Qt::Key_Return);
    EXPECT_EQ(frame->Memo(0).toPlainText(), QStringLiteral("第一行第二行"));
    // Page 1: into the viewed round's stage record of the bill.
    frame->Memo(1).setPlainText(QStringLiteral("已现场复核"));
    frame->StoreMemo(1);
    const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(measureTree().FindNode(stageMark));
    EXPECT_EQ(node->StageRecord()->MarkMemo()->AsString(), QStringLiteral("已现场复核"));
    // Without a bookmark the note is empty and read-only.
    node->StageRecord()->HasBookMark()->SetAsBoolean(false);
    // The cleared flag reaches the pane in two steps: the bookmark list is gathered again, then
    // the frame reloads from it.
    TBookmarkModule::Of(*tender)->Data()->RefreshStageBookmarks();
    frame->Reload();
    EXPECT_TRUE(frame->Memo(1).isReadOnly());
    EXPECT_EQ(frame->Memo(1).toPlainText(), QString());
}

TEST_F(BookmarkPane, TheTargetTurnsThePageAndTheLocateCommand)
{
    struct Case {
        int target;
        const char* caption;
    };
    // Target 0 comes twice, so the caption must also change back. The loop thereby ends on the
    // ledger page, which the locating below depends on.
    const Case cases[] = { { 0, "定位至台账分解" }, { 1, "定位至计量台账" }, { 0, "定位至台账分解" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        frame->SetTarget(c.target);
        EXPECT_EQ(frame->Pages().currentIndex(), c.target);
        // The one locate action serves both pages, and its caption is read after the target's
        // pop-up has been prepared.
        frame->Popup(c.target).Prepare();
        EXPECT_EQ(frame->LocateAction()->text(), QString::fromUtf8(c.caption));
    }
    // Locating makes the bookmarked bill current in the target's view.
    frame->Grid(0).SetCurRow(2);
    frame->LocateAction()->trigger();
    TndDataView* compileView = ledgerTree().DataView();
    ASSERT_NE(compileView, nullptr);
    // Row 2 of the ledger page is the second marked bill, hence entry 1.
    EXPECT_EQ(compileView->Current(), ledgerTree().FindNode(ledgerMarks[1])->GetRecord());
    frame->SetTarget(1);
    frame->LocateAction()->trigger();
    // The measure page lists a single bookmark, so no row has to be chosen before locating.
    EXPECT_EQ(measureTree().DataView()->Current(), measureTree().FindNode(stageMark)->GetRecord());
}
