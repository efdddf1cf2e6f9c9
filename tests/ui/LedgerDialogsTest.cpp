// The ledger's dialogs on a generated ledger: batch insert and the
// change-order picker, driven with synthetic keys and clicks.

#include "controls/grid/TKXGrid.h"
#include "controls/grid/clipboard/TKxSheet.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/KitColors.h"
#include "dataset/TndIDTree.h"
#include "measure/changes/IChangeOrderOwner.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLSelectInfo.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/ILedgerOwner.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "platform/SqlDatabase.h"
#include "project/options/TConfigInfo.h"
#include "project/properties/TCalcDecimal.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/storage/TUpdateDB.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/Shots.h"
#include "tests/ui/RealSizeFigures.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/changes/TBGLSelectForm.h"
#include "ui/ledger/TBatchInsertBillsForm.h"
#include "ui/ledger/TBatchReplaceBillsForm.h"
#include "ui/ledger/TBillsPasteSelectForm.h"
#include "ui/ledger/TCheckAndClearForm.h"
#include "ui/ledger/TMergeTextForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// One stub owner serves both the ledger and the change orders, so the data classes run without a
// project around them. Each answer is a fixed value: the tests depend on the rounding digits and
// on there being no period, and the lookups report that nothing was found.
class Owner final : public ILedgerOwner, public IChangeOrderOwner
{
public:
    // The first two digits keep quantities and prices at two decimals, and the third rounds totals
    // to whole numbers. The expected figures below rest on this: 10.126 becomes 10.13, 3.456
    // becomes 3.46, and a total of 6.92 becomes 7.
    RoundingDigits LedgerDigits() const override { return { 2, 2, 0 }; }
    // With no period the ledger is in its state before measuring begins, so the tests can insert,
    // replace and delete bills although Unlocked answers false.
    int PhaseCount() const override { return 0; }
    int OpenPhaseNumber() const override { return 0; }
    bool Unlocked() const override { return false; }
    int GatherZJJLSelect() const override { return 0; }
    IBillsStageLink* StageLink() const override { return nullptr; }
    // Handed to the picker by the tests as its rounding digits; kept equal to LedgerDigits, so a
    // quantity has two decimals on both sides.
    RoundingDigits ChangeOrderDigits() const override { return { 2, 2, 0 }; }
    int ViewedPhase() const override { return 1; }
    std::optional<TLedgerBillInfo> FindLedgerBill(const QString&) const override { return std::nullopt; }
    int PostGetInfoJson(const QString&, const QStringList&, QString&) override { return -1; }
};

// A generated ledger in a main database in memory, with its change orders:
// BG-1 and BG-2 offer 5 each of 203-1 挖土方, BG-3 is used up.
class LedgerDialogs : public testing::Test
{
protected:
    // The initializers follow the order in which the members are declared: compile is built on
    // owner and bills, so both have to exist before it. The body then goes from schema to rows to
    // opening the data objects.
    LedgerDialogs()
        : db(SqlDatabase::openMemory())
        , bills(owner)
        , compile(owner, bills)
        , changes(owner)
    {
        // Creates the tables, so it has to come before any row is written. It is an EXPECT because
        // a fatal ASSERT returns from its function, which a constructor does not allow.
        EXPECT_TRUE(TUpdateProjectDB().Update(db));
        TenderSpec spec;
        spec.bills = 300;
        generated = generateLedger(spec);
        writeLedger(db, generated);
        // What an order offers is Quantity less UsedQuantity: BG-1 has 5 - 0 = 5, BG-2 has 9 - 4 =
        // 5 and BG-3 has 6 - 6 = 0. The code, name, unit and price are the same in all three rows
        // and match selection(), so that one bill can draw on each of them.
        db.exec(QStringLiteral(
            "INSERT INTO BGL (ID, Code, Name, TotalPrice, CreatePhaseID, ExecutionRate, IsCloud, WebID) VALUES "
            "(1, 'BG-1', '路基加宽', 0, 1, 0, 0, 0), (2, 'BG-2', '边沟调整', 0, 1, 0, 0, 0), "
            "(3, 'BG-3', '取消挡墙', 0, 1, 0, 0, 0);"
            "INSERT INTO BGBills (ID, BGID, B_Code, Name, Units, Price, Quantity, TotalPrice, UsedQuantity) VALUES "
            "(1, 1, '203-1', '挖土方', 'm3', 10, 5, 50, 0), (2, 2, '203-1', '挖土方', 'm3', 10, 9, 90, 4),"
            "(3, 3, '203-1', '挖土方', 'm3', 10, 6, 60, 6);"));
        // Opened after the rows are in the database, and bills before compile, which works on it.
        bills.Open(db);
        compile.Open();
        changes.Open(db);
    }

    // Walks the tree in flat order and returns the first node below a root that has a Code but no
    // B_Code, that is, an item that can hold positions rather than a bill. Returns null if the
    // ledger has none, so callers check before using it.
    TndIDTreeNode* firstItemWithCode()
    {
        TCompileBillsIDTree& tree = compile.Tree();
        for (int i = 0; i < tree.GetCount(); ++i) {
            const auto* record = static_cast<TBillsRecord*>(tree.GetItem(i)->GetRecord());
            if (tree.GetItem(i)->Parent() && !record->Code()->AsString().isEmpty()
                && record->B_Code()->AsString().isEmpty())
                return tree.GetItem(i);
        }
        return nullptr;
    }

    // Describes the bill the picker is opened for. Its code, name, unit and price of 10 repeat the
    // BGBills rows of the fixture; with other values the orders would no longer belong to this
    // bill. The quantity is the one the caller starts from.
    TBGLSelectInfo selection(double quantity) const
    {
        return TBGLSelectInfo(
            QStringLiteral("203-1"), QStringLiteral("挖土方"), QStringLiteral("m3"), 10, false, quantity);
    }

    // The order of the members matters: they are destroyed in reverse, so the data objects go
    // before the database and the owner they were given, and ui outlives them all and can still
    // take messages.
    ScriptedInteraction ui;
    Owner owner;
    SqlDatabase db;
    GeneratedTender generated;
    TBillsData bills;
    TBillsCompileData compile;
    TBGLData changes;
};

} // namespace

// Follows one batch insert from the empty dialog to the tree: refusals first, then typed positions
// and bills, then the nodes made. The two grids are linked by bill number: bill n is row n of
// zgBills and column n + 2 of zgPosition, so bill 1 is column 3.
TEST_F(LedgerDialogs, BatchInsertTakesTypedPositionsAndBills)
{
    TndIDTreeNode* item = firstItemWithCode();
    ASSERT_NE(item, nullptr);
    // Mode Child inserts below the node selected in the tree, so the selection has to be made
    // before the form is built.
    compile.Tree().SetSelectedIndex(item->FlatIndex());
    const int childrenBefore = item->GetChildCount();
    TConfigValues config;
    TBatchInsertBillsForm form(compile, TBatchInsertBillsForm::Mode::Child, nullptr, &config);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("批量插入子项"));
    EXPECT_EQ(form.zgPosition().GetDisplayTextAt(3, 0), QStringLiteral("清单1"));
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(0, 6), QStringLiteral("清单6"));

    // Nothing typed: the first check refuses.
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("请输入部位数量复核数据！") });

    // Rows 1 and 3 are filled and row 2 stays blank, to show below what a gap does to the
    // numbering. Row 1 has a quantity for bill 1, row 3 one for bill 2.
    typeInto(form.zgPosition(), 1, 1, QStringLiteral("K0+100"));
    typeInto(form.zgPosition(), 3, 1, QStringLiteral("10.126"));
    typeInto(form.zgPosition(), 4, 1, QStringLiteral("abc"));
    typeInto(form.zgPosition(), 1, 3, QStringLiteral("K0+300"));
    typeInto(form.zgPosition(), 4, 3, QStringLiteral("2"));
    // Quantities are rounded to the ledger's digits; other text is dropped.
    EXPECT_EQ(form.zgPosition().GetDisplayTextAt(3, 1), QStringLiteral("10.13"));
    // "abc" leaves the cell empty, so position 1 ends up with no quantity for bill 2 and gets no
    // leaf for it.
    EXPECT_EQ(form.zgPosition().GetDisplayTextAt(4, 1), QString());

    // A bill code found in the ledger fills name, unit and price.
    const GeneratedBill* known = nullptr;
    // The code is taken from the generated bills instead of being written here, so the test holds
    // for whatever codes the generator makes. A bill without code or price could not show that the
    // lookup fills the row.
    for (const GeneratedBill& bill : generated.bills) {
        if (!bill.bCode.isEmpty() && bill.price > 0) {
            known = &bill;
            break;
        }
    }
    ASSERT_NE(known, nullptr);
    typeInto(form.zgBills(), 1, 1, known->bCode);
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(2, 1), known->name);
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(3, 1), known->units);
    // This bill's name and price are typed by hand, so its leaf can be told from the one filled by
    // lookup.
    typeInto(form.zgBills(), 1, 2, QStringLiteral("999-9"));
    typeInto(form.zgBills(), 2, 2, QStringLiteral("自定清单"));
    typeInto(form.zgBills(), 4, 2, QStringLiteral("3.456"));
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(4, 2), QStringLiteral("3.46"));

    // A begin number ending in a dash has no last number to count on from, and is refused with the
    // form of a valid one in the message.
    form.leBeginCode().setText(QStringLiteral("1-"));
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(ui.texts(Kind::Error).constLast(), QStringLiteral("请输入规范的起始部位编号，如1或1-1等。"));
    form.leBeginCode().setText(QStringLiteral("2"));
    // The size the dialog had is kept for the next time.
    form.resize(820, 420);
    // A display may apply the new size late, so the loop gives it up to 50 waits of 10 ms before
    // the stored size is compared.
    for (int i = 0; i < 50 && form.width() != 820; ++i)
        QTest::qWait(10);
    EXPECT_EQ(config.BatchInsertFrmWidth, 820);
    EXPECT_EQ(config.BatchInsertFrmHeight, 420);
    QTest::qWait(20);
    saveShot(form, QStringLiteral("batch-insert-filled"));
    ASSERT_TRUE(form.btnOkClick());

    // btnOkClick has to accept the input before ApplyInsert is called. The result holds the new
    // position nodes in the order of their rows, not the bills below them.
    const std::vector<TndIDTreeNode*> inserted = form.ApplyInsert();
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(item->GetChildCount(), childrenBefore + 2);
    const QString base = static_cast<TBillsRecord*>(item->GetRecord())->Code()->AsString();
    const auto code
        = [](const TndIDTreeNode* node) { return static_cast<TBillsRecord*>(node->GetRecord())->Code()->AsString(); };
    // Rows 1 and 3 from begin number 2.
    EXPECT_EQ(code(inserted[0]), base + QStringLiteral("-2"));
    // The number is the begin number plus the row less one: row 1 gives 2, row 3 gives 4. The
    // blank row 2 makes no node but still uses up number 3.
    EXPECT_EQ(code(inserted[1]), base + QStringLiteral("-4"));
    // A position gets a leaf just for the bills it has a quantity for: bill 1 under the first,
    // bill 2 under the second.
    ASSERT_EQ(inserted[0]->GetChildCount(), 1);
    ASSERT_EQ(inserted[1]->GetChildCount(), 1);
    const auto* bill = static_cast<TBillsRecord*>(inserted[1]->GetChild(0)->GetRecord());
    EXPECT_EQ(bill->B_Code()->AsString(), QStringLiteral("999-9"));
    EXPECT_DOUBLE_EQ(bill->OrgQuantity()->AsFloat(), 2);
    // 2 x 3.46 = 6.92, rounded to a whole total. The price was rounded before the multiplication.
    EXPECT_DOUBLE_EQ(bill->OrgTotalPrice()->AsFloat(), 7);
}

// Every row typed goes into the ledger or is refused before the dialog
// closes: a bill without 编号 becomes a priced leaf without code, quantities
// that would be lost keep the dialog open with the reason. A code of twelve
// digits and figures of nine show whole, not as "#" marks.
TEST_F(LedgerDialogs, BatchInsertTakesEveryRowTypedAndShowsCodesAndFiguresWhole)
{
    TndIDTreeNode* item = firstItemWithCode();
    ASSERT_NE(item, nullptr);
    compile.Tree().SetSelectedIndex(item->FlatIndex());
    const auto* itemRecord = static_cast<TBillsRecord*>(item->GetRecord());
    // The item may already carry an amount from the generated bills, so the end of the test checks
    // the increase and not an absolute figure.
    const double amountBefore = itemRecord->OrgTotalPrice()->AsFloat();
    const int childrenBefore = item->GetChildCount();
    // The row has to be there before dealBills opens the database. The form gets a pointer into
    // dealBills, which is therefore declared first and outlives the form.
    db.exec(QStringLiteral("INSERT INTO DealBills (ID, B_Code, Name, Units, Price) VALUES "
                           "(1, '020202002002', '透层', 'm2', 150000000)"));
    TCalcDecimal decimal;
    TDealBillsData dealBills(decimal);
    dealBills.Open(db);
    TBatchInsertBillsForm form(compile, TBatchInsertBillsForm::Mode::Child, &dealBills.nddDealBills(), nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The large figure is once a price and once a quantity: bill 1 is 2 x 150000000 = 300000000,
    // and bill 2 is 150000000 x 20 = 3000000000, which no longer fits a signed 32-bit integer.
    typeInto(form.zgPosition(), 1, 1, QStringLiteral("K0+100"));
    typeInto(form.zgPosition(), 3, 1, QStringLiteral("2"));
    typeInto(form.zgPosition(), 4, 1, QStringLiteral("150000000"));
    typeInto(form.zgBills(), 1, 1, QStringLiteral("010101001001"));
    typeInto(form.zgBills(), 2, 1, QStringLiteral("沥青面层"));
    typeInto(form.zgBills(), 4, 1, QStringLiteral("150000000"));
    // The second bill has no 编号.
    typeInto(form.zgBills(), 2, 2, QStringLiteral("临时排水"));
    typeInto(form.zgBills(), 3, 2, QStringLiteral("m"));
    typeInto(form.zgBills(), 4, 2, QStringLiteral("20"));

    // A quantity without a position's name, then one in the column of a
    // bill with neither 编号 nor name: each refused, nothing inserted.
    const auto refusal = [&] {
        // Counting the errors before the click tells a new message from one left by an earlier
        // refusal. If the click shows none, the lambda returns an empty string and the startsWith
        // checks fail.
        const qsizetype shown = ui.texts(Kind::Error).size();
        EXPECT_FALSE(form.btnOkClick());
        const QStringList errors = ui.texts(Kind::Error);
        return errors.size() > shown ? errors.constLast() : QString();
    };
    typeInto(form.zgPosition(), 3, 2, QStringLiteral("7"));
    QString error = refusal();
    EXPECT_TRUE(error.startsWith(QStringLiteral("部位数量复核表第2行填有数量，但没有部位名称"))) << error.toStdString();
    // Clears the stray quantity straight through the cell, so that the next refusal can come from
    // nothing but the next mistake.
    form.zgPosition().GetCell(3, 2)->SetText(QString());
    // Bill 3 gets a price but no code or name, and column 5 (3 + 2) is its quantity in zgPosition.
    // The message has to name both the position and the bill's column.
    typeInto(form.zgBills(), 4, 3, QStringLiteral("30"));
    typeInto(form.zgPosition(), 5, 1, QStringLiteral("3"));
    error = refusal();
    EXPECT_TRUE(error.startsWith(QStringLiteral("部位“K0+100”的“清单3”列填有数量，但清单3没有编号和名称")))
        << error.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(item->GetChildCount(), childrenBefore);
    // With this quantity gone the dialog accepts. The price of 30 left in row 3 of zgBills does no
    // harm: a bill without any quantity makes no leaf, hence the two children below.
    form.zgPosition().GetCell(5, 1)->SetText(QString());

    QTest::qWait(20);
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(1, 1), QStringLiteral("010101001001"));
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(4, 1), QStringLiteral("150000000"));
    EXPECT_EQ(form.zgPosition().GetDisplayTextAt(4, 1), QStringLiteral("150000000"));
    // Looks at the columns with codes and figures for cells drawn as "#" marks; an empty result
    // means that none was found. The comparisons above see just the text of the cells.
    EXPECT_EQ(FiguresShownAsMarks(form.zgBills(), { 1, 4 }), "");
    EXPECT_EQ(FiguresShownAsMarks(form.zgPosition(), { 3, 4 }), "");
    EXPECT_EQ(form.zgDealBills().GetDisplayTextAt(1, 1), QStringLiteral("020202002002"));
    EXPECT_EQ(FiguresShownAsMarks(form.zgDealBills(), { 1, 4 }), "");
    saveShot(form, QStringLiteral("batch-insert-whole-figures"));

    ASSERT_TRUE(form.btnOkClick());
    const std::vector<TndIDTreeNode*> inserted = form.ApplyInsert();
    ASSERT_EQ(inserted.size(), 1u);
    ASSERT_EQ(inserted[0]->GetChildCount(), 2);
    const auto* coded = static_cast<TBillsRecord*>(inserted[0]->GetChild(0)->GetRecord());
    EXPECT_EQ(coded->B_Code()->AsString(), QStringLiteral("010101001001"));
    EXPECT_DOUBLE_EQ(coded->OrgTotalPrice()->AsFloat(), 300000000);
    // The leaves follow the order of the rows in zgBills, so the bill without 编号 is the second
    // child.
    const auto* uncoded = static_cast<TBillsRecord*>(inserted[0]->GetChild(1)->GetRecord());
    EXPECT_EQ(uncoded->B_Code()->AsString(), QString());
    EXPECT_EQ(uncoded->Code()->AsString(), QString());
    EXPECT_EQ(uncoded->Name()->AsString(), QStringLiteral("临时排水"));
    EXPECT_EQ(uncoded->Units()->AsString(), QStringLiteral("m"));
    EXPECT_DOUBLE_EQ(uncoded->OrgQuantity()->AsFloat(), 150000000);
    EXPECT_DOUBLE_EQ(uncoded->OrgTotalPrice()->AsFloat(), 3000000000);
    // The new amounts also have to reach the item above the position: 300000000 + 3000000000 =
    // 3300000000 more than before.
    EXPECT_DOUBLE_EQ(itemRecord->OrgTotalPrice()->AsFloat(), amountBefore + 3300000000);
}

// Bills named without any 编号 are enough to insert.
TEST_F(LedgerDialogs, BatchInsertOfBillsWithoutCodesOnly)
{
    TndIDTreeNode* item = firstItemWithCode();
    ASSERT_NE(item, nullptr);
    compile.Tree().SetSelectedIndex(item->FlatIndex());
    TBatchInsertBillsForm form(compile, TBatchInsertBillsForm::Mode::Child, nullptr, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    typeInto(form.zgPosition(), 1, 1, QStringLiteral("K0+100"));
    typeInto(form.zgPosition(), 3, 1, QStringLiteral("4"));
    typeInto(form.zgBills(), 2, 1, QStringLiteral("临时排水"));
    typeInto(form.zgBills(), 4, 1, QStringLiteral("20"));
    // The errors shown go into the failure text, so a refusal here explains itself.
    ASSERT_TRUE(form.btnOkClick()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    const std::vector<TndIDTreeNode*> inserted = form.ApplyInsert();
    ASSERT_EQ(inserted.size(), 1u);
    ASSERT_EQ(inserted[0]->GetChildCount(), 1);
    const auto* leaf = static_cast<TBillsRecord*>(inserted[0]->GetChild(0)->GetRecord());
    EXPECT_EQ(leaf->Name()->AsString(), QStringLiteral("临时排水"));
    // 4 x 20 = 80; a leaf without any code is priced like one that has a code.
    EXPECT_DOUBLE_EQ(leaf->OrgTotalPrice()->AsFloat(), 80);
}

// Pastes a block that needs no more than a small grid and then a wider and longer one, and checks
// that zgBills gains a row for each bill column that zgPosition gains.
TEST_F(LedgerDialogs, BatchInsertPasteGrowsTheGrids)
{
    compile.Tree().SetSelectedIndex(firstItemWithCode()->FlatIndex());
    TBatchInsertBillsForm form(compile, TBatchInsertBillsForm::Mode::After, nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("批量插入后项"));
    // Column 0 of the sheet carries names because the paste starts at grid column 1, where the
    // position names are; the other cells are "1", a valid quantity wherever they land.
    const auto fill = [](TKxSheet& sheet, int rows, int cols) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                sheet.SetCellText(c, r, c == 0 ? QStringLiteral("部位%1").arg(r) : QStringLiteral("1"));
        sheet.SetColCount(cols);
        sheet.SetRowCount(rows);
    };
    TKxSheet small;
    fill(small, 3, 7);
    // The rectangle is left, top, right and bottom, the last two one past the block: 1 + 7 = 8 and
    // 1 + 3 = 4. In both pastes the grid then has one column and one row more than these, here 9
    // and 5.
    form.CustomPaste(form.zgPosition(), TGridRect { 1, 1, 8, 4 }, small);
    EXPECT_EQ(form.zgPosition().ColCount(), 9);
    EXPECT_EQ(form.zgPosition().RowCount(), 5);
    TKxSheet large;
    fill(large, 6, 12);
    form.CustomPaste(form.zgPosition(), TGridRect { 1, 1, 13, 7 }, large);
    EXPECT_EQ(form.zgPosition().ColCount(), 14);
    EXPECT_EQ(form.zgPosition().RowCount(), 8);
    // 14 columns less the three before the first bill leave 11 bills, and zgBills has these plus
    // its heading row.
    EXPECT_EQ(form.zgBills().RowCount(), 12);
    EXPECT_EQ(form.zgPosition().GetDisplayTextAt(13, 0), QStringLiteral("清单11"));
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(0, 11), QStringLiteral("清单11"));
    // Sheet rows count from 0 and the paste begins at grid row 1, so the name from sheet row 5 is
    // found in grid row 6.
    EXPECT_EQ(form.zgPosition().GetDisplayTextAt(1, 6), QStringLiteral("部位5"));
}

// In Fixed mode the quantity, here 8, is given, and the ticked orders have to add up to it exactly
// before the picker accepts. The test passes through each refusal and then reads back the choice.
TEST_F(LedgerDialogs, PickerProposesAndClosesInFixedMode)
{
    const TBGLSelectInfo current = selection(0);
    TBGLSelectForm form(changes, owner.ChangeOrderDigits(), current, 8, TBGLSelectForm::Mode::Fixed);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.lblBGInfo().text(), QStringLiteral("当前变更清单：203-1 变更数量：8"));
    // The columns used below are 1 for the tick, 2 for the order's code, 4 for what it still
    // offers and 5 for what is taken from it.
    TKXGrid& grid = form.zgBGL();
    ASSERT_EQ(grid.RowCount(), 3); // BG-3 is used up
    EXPECT_EQ(grid.GetDisplayTextAt(2, 1), QStringLiteral("BG-1"));
    EXPECT_EQ(grid.GetDisplayTextAt(4, 2), QStringLiteral("5"));

    // Nothing ticked.
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(ui.texts(Kind::Error).constLast(), QStringLiteral("请选择变更令！"));

    // Ticking with the space key: the first proposes 5, the second 3.
    grid.setFocus();
    grid.SetCurCol(1);
    grid.SetCurRow(1);
    // A tick proposes the smaller of what the order offers and what is still missing: 5 of 8 from
    // BG-1, then 8 - 5 = 3 from BG-2, although that one offers 5 too.
    QTest::keyClick(&grid, Qt::Key_Space);
    grid.SetCurRow(2);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.GetDisplayTextAt(5, 1), QStringLiteral("5"));
    EXPECT_EQ(grid.GetDisplayTextAt(5, 2), QStringLiteral("3"));
    saveShot(form, QStringLiteral("change-order-picker-fixed"));

    // A typed quantity beyond what is available, or below zero, is refused.
    typeInto(grid, 5, 2, QStringLiteral("6"));
    EXPECT_EQ(ui.texts(Kind::Error).constLast(), QStringLiteral("当前输入的变更数量大于可变更数量，请重新输入！"));
    // A refused entry empties the cell and does not bring back the 3 proposed before. BG-1 alone
    // is then 5 of the 8 needed, which is why OK is refused below.
    EXPECT_EQ(grid.GetDisplayTextAt(5, 2), QString());
    typeInto(grid, 5, 2, QStringLiteral("-1"));
    EXPECT_EQ(grid.GetDisplayTextAt(5, 2), QString());
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(ui.texts(Kind::Error).constLast(), QStringLiteral("所选变更令的变更数量合计必须等于清单的变更数量"));

    typeInto(grid, 5, 2, QStringLiteral("3"));
    EXPECT_TRUE(form.btnOkClick());
    // WriteSelection fills a selection the caller owns. Codes and quantities become two lists
    // joined by ";" in the same order, so the first number belongs to the first code.
    TBGLSelectInfo chosen = selection(8);
    form.WriteSelection(chosen);
    EXPECT_EQ(chosen.GetBGLCodeText(), QStringLiteral("BG-1;BG-2"));
    EXPECT_EQ(chosen.GetBGLNumText(), QStringLiteral("5;3"));
    EXPECT_DOUBLE_EQ(chosen.Quantity, 8);
}

// In Free mode no total is given: the sum of what is taken becomes the quantity, and the label
// follows it with each tick and each typed figure.
TEST_F(LedgerDialogs, PickerInFreeModeFollowsTheTicks)
{
    const TBGLSelectInfo current = selection(0);
    TBGLSelectForm form(changes, owner.ChangeOrderDigits(), current, 0, TBGLSelectForm::Mode::Free);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TKXGrid& grid = form.zgBGL();
    grid.setFocus();
    grid.SetCurCol(1);
    grid.SetCurRow(2);
    QTest::keyClick(&grid, Qt::Key_Space);
    // With nothing to cap the proposal, the tick takes all 5 that BG-2 offers, where Fixed mode
    // took 3.
    EXPECT_EQ(form.lblBGInfo().text(), QStringLiteral("当前变更清单：203-1 变更数量：5"));
    typeInto(grid, 5, 2, QStringLiteral("2.5"));
    EXPECT_EQ(form.lblBGInfo().text(), QStringLiteral("当前变更清单：203-1 变更数量：2.5"));
    EXPECT_TRUE(form.btnOkClick());

    // Orders used up show with the box; nothing can be taken from them.
    form.cbIncludeZeroQuantity().click();
    // The heading and three orders; BG-3 now shows as row 3 with 0 on offer.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.GetDisplayTextAt(4, 3), QStringLiteral("0"));
    grid.SetCurCol(1);
    grid.SetCurRow(3);
    QTest::keyClick(&grid, Qt::Key_Space);
    // 1 is more than the 0 on offer, so the entry is emptied like any other that is too large,
    // even with the row's box toggled first.
    typeInto(grid, 5, 3, QStringLiteral("1"));
    EXPECT_EQ(grid.GetDisplayTextAt(5, 3), QString());
    saveShot(form, QStringLiteral("change-order-picker-free"));
}

// Replaces the figures of a bill through the dialog: zgOrgBills shows the bill as it is, zgBills
// starts as a copy to edit, and the ledger's record is compared after ApplyReplace.
TEST_F(LedgerDialogs, BatchReplaceChecksThePriceAndTheCode)
{
    const TndIDTreeNode* item = firstItemWithCode();
    ASSERT_NE(item, nullptr);
    const TndIDTreeNode* billNode = nullptr;
    // Stops at the first bill that has both a code and a price, as the generated ledger also holds
    // items and may hold bills without a price.
    for (int i = 0; i < compile.Tree().GetCount() && !billNode; ++i) {
        const auto* record = static_cast<TBillsRecord*>(compile.Tree().GetItem(i)->GetRecord());
        if (!record->B_Code()->AsString().isEmpty() && record->Price()->AsFloat() > 0)
            billNode = compile.Tree().GetItem(i);
    }
    ASSERT_NE(billNode, nullptr);
    // A reference to the ledger's own record, not a copy, so the checks at the end read the values
    // ApplyReplace has written.
    const auto& record = *static_cast<TBillsRecord*>(billNode->GetRecord());
    const QString code = record.B_Code()->AsString();
    TBatchReplaceBillsForm form(compile, record);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.zgOrgBills().GetDisplayTextAt(1, 1), code);
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(2, 1), record.Name()->AsString());

    typeInto(form.zgBills(), 4, 1, QStringLiteral("abc"));
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("单价只允许输入数字") });
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(4, 1), QString());
    typeInto(form.zgBills(), 4, 1, QStringLiteral("12.345"));
    // 12.345 is rounded to the two decimals of the ledger's digits, and the same 12.35 is expected
    // in the record at the end.
    EXPECT_EQ(form.zgBills().GetDisplayTextAt(4, 1), QStringLiteral("12.35"));
    typeInto(form.zgBills(), 2, 1, QStringLiteral("new name"));
    saveShot(form, QStringLiteral("batch-replace-bills"));

    // Set through the cell and not typed, to leave an empty code for the check of btnOkClick. The
    // old code is put back afterwards, so that the replacement keeps it.
    form.zgBills().GetCell(1, 1)->SetText(QString());
    EXPECT_FALSE(form.btnOkClick());
    EXPECT_EQ(ui.texts(Kind::Error).constLast(), QStringLiteral("请输入清单编号！"));
    form.zgBills().GetCell(1, 1)->SetText(code);
    ASSERT_TRUE(form.btnOkClick());
    // Returns how many bills were changed. The test asks for at least one, because the generated
    // ledger may use the same code more than once.
    EXPECT_GE(form.ApplyReplace(), 1);
    EXPECT_EQ(record.Name()->AsString(), QStringLiteral("new name"));
    EXPECT_DOUBLE_EQ(record.Price()->AsFloat(), 12.35);
}

// Searching and deleting both act on ticks: the kinds of fault to look for at the top, then the
// result rows to delete. Without ticks each of them does nothing.
TEST_F(LedgerDialogs, CheckAndClearDeletesOnlyTickedRows)
{
    // Two bills without a unit under the first item.
    TndIDTreeNode* item = firstItemWithCode();
    compile.Tree().SetSelectedIndex(item->FlatIndex());
    // Keeps IDs and not node pointers: after the deletion a pointer to the removed node could not
    // be used, while FindNode answers null for an ID that is gone.
    std::vector<int> added;
    for (const char* code : { "900-1", "900-2" }) {
        TndIDTreeNode* node = compile.Tree().AddNodeWithID(item->ID(), -1, 0);
        ASSERT_NE(node, nullptr);
        auto* record = static_cast<TBillsRecord*>(node->GetRecord());
        TMeasureBaseRecord::UpdateStringValue(record->B_Code(), QString::fromLatin1(code));
        added.push_back(node->ID());
    }
    TCheckAndClearForm form(compile);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.btnSearchClick(); // nothing ticked: nothing searched
    // One row is the heading alone, so the search found nothing.
    EXPECT_EQ(form.zgSearchResult().RowCount(), 1);

    form.cbUnits().setChecked(true);
    form.btnSearchClick();
    std::vector<int> found;
    for (const auto& data : form.Results())
        found.push_back(data.id);
    // Looks for the two added bills among the results instead of comparing the whole list, as the
    // generated ledger may have bills of its own without a unit.
    for (const int id : added)
        EXPECT_NE(std::find(found.begin(), found.end(), id), found.end()) << id;
    saveShot(form, QStringLiteral("check-and-clear"));

    // Deleting without ticks deletes nothing.
    const size_t before = form.Results().size();
    form.btnDeleteClick();
    EXPECT_EQ(form.Results().size(), before);

    // Tick the row of the first added bill with the space key.
    TKXGrid& grid = form.zgSearchResult();
    // Row 0 is the heading and so can stand for "not found". The row is looked up by its code
    // because the order of the results is not assumed.
    int row = 0;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.GetDisplayTextAt(2, r) == QStringLiteral("900-1"))
            row = r;
    }
    ASSERT_GT(row, 0);
    grid.setFocus();
    grid.SetCurCol(1);
    grid.SetCurRow(row);
    QTest::keyClick(&grid, Qt::Key_Space);
    form.btnDeleteClick();
    EXPECT_EQ(compile.Tree().FindNode(added[0]), nullptr);
    EXPECT_NE(compile.Tree().FindNode(added[1]), nullptr);
    // The deleted bill also leaves the list of results, and no other entry goes with it.
    EXPECT_EQ(form.Results().size(), before - 1);
}

// Two small dialogs: the choice of where pasted nodes go, and a text cut at its dashes into three
// fields and joined again.
TEST_F(LedgerDialogs, PastePositionAndMergeText)
{
    // Built with false, the dialog offers no insertion as a child, and its choice starts at mode
    // 1; rbPre is mode 2.
    TBillsPasteSelectForm select(false);
    EXPECT_FALSE(select.rbChild().isEnabled());
    EXPECT_EQ(select.Mode(), 1);
    select.rbPre().setChecked(true);
    EXPECT_EQ(select.Mode(), 2);
    // No choice at all is refused.
    select.rbPre().setAutoExclusive(false);
    // Qt does not let the checked button of an exclusive group be unchecked, so the group
    // behaviour has to be switched off first to reach the state without a choice.
    select.rbPre().setChecked(false);
    EXPECT_FALSE(select.btnOkClick());
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList { QStringLiteral("粘贴层次结构模式下，须选择插入节点的类型！") });

    struct Case {
        const char* text;
        const char* pre;
        const char* phase;
        const char* number;
        const char* merged;
    };
    // The merged text has two dashes whatever the number of pieces, so "BG" comes back as "BG--"
    // and an empty text as "--". The pieces stay text: "012" keeps its leading zero, and a dash at
    // the start gives an empty first piece.
    const Case cases[] = {
        { "BG-3-012", "BG", "3", "012", "BG-3-012" },
        { "-3-12", "", "3", "12", "-3-12" },
        { "BG", "BG", "", "", "BG--" }, // fewer pieces read as empty
        { "", "", "", "", "--" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TMergeTextForm form(QStringLiteral("变更令号"), QString::fromUtf8(c.text));
        EXPECT_EQ(form.lePreText().text(), QString::fromUtf8(c.pre));
        EXPECT_EQ(form.lePhaseIndex().text(), QString::fromUtf8(c.phase));
        EXPECT_EQ(form.leNumber().text(), QString::fromUtf8(c.number));
        EXPECT_EQ(form.MergedText(), QString::fromUtf8(c.merged));
    }
    TMergeTextForm form(QStringLiteral("变更令号"), QStringLiteral("BG-3-012"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    saveShot(form, QStringLiteral("merge-text"));
    // Relies on the cancel button being the last push button among the form's children; a button
    // added after it would be clicked instead, and the result below would tell.
    QTest::mouseClick(form.findChildren<QPushButton*>().constLast(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}
