// The check boxes of the main window's grids as a user clicks them: one click
// ticks or clears a box whether or not its row was current (计量汇总 and, after
// 解锁, 锁定 on the page 台账分解; a change order in 变更令选择 of the page
// 计量台账, whose 确定 then takes it); a double click is two clicks; a box
// that takes no edit says why once for a click and once for a double click.
// The clicks and keys go to the window as a display sends them. Built twice:
// offscreen, and on an X display.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/changes/TBGLSelectForm.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TMainCommands.h"
#include "ui/main/TMainForm.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace
{

using Kind = IUserInteraction::Kind;

// A click, or a double click, at a pixel of a widget, sent to its window as
// a display sends it (a double click's second press comes as the double
// click).
void clickAsTheDisplay(QWidget* widget, QPoint at, bool twice = false)
{
    QWidget* top = widget->window();
    QWindow* handle = top->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPoint inWindow = widget->mapTo(top, at);
    if (twice)
        QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, inWindow);
    else
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, inWindow);
    QTest::qWait(10);
}

class GridTicks : public MainWindowUiTest
{
public:
    GridTicks() { showMainWindow(1200, 700); }

    // A generated tender of the list with that many periods, opened in its
    // tab on the page.
    void open(int periods, TProjectFrame::View view)
    {
        TenderSpec spec;
        spec.bills = 200;
        spec.seed = 3;
        spec.periods = periods;
        const TTenderListRecord record = recordOf(addTender(QStringLiteral("一标段"), folder));
        writeTenderFile(GetProjectsPath() + record.FileName, spec);
        window->OpenProject(record);
        ASSERT_NE(window->GetActiveProjectFrame(), nullptr);
        m_view = view;
        area().SideBarClick(view);
        ui.clear();
    }

    TProjectFrame& area() const { return *window->GetActiveProjectFrame(); }
    TProjectData& tender() const { return area().Tender(); }
    bool onLedger() const { return m_view == TProjectFrame::vBillsCompile; }
    TBillsIDTree& tree() const
    {
        return onLedger() ? static_cast<TBillsIDTree&>(TLedgerModules::Of(tender())->CompileData().Tree())
                          : TMeasureModule::Of(tender())->MeasureData()->Tree();
    }
    TKXGrid& grid() const
    {
        return onLedger() ? *area().BillsCompileFrame()->Grid() : *area().BillsMeasureFrame()->Grid();
    }
    int colOf(const char* field) const
    {
        return onLedger() ? area().BillsCompileFrame()->Adapter()->VisibleIndexOfField(QLatin1String(field)) + 1
                          : area().BillsMeasureFrame()->GridColOf(QLatin1String(field));
    }
    TBillsRecord& bill(const TBillsIDTreeNode* node) const { return *node->GetBillsRecord(); }
    int rowOf(const TndIDTreeNode* node) const { return node->FlatIndex() + grid().FixedRowCount(); }

    // Three leaf bills side by side below one item.
    QList<TBillsIDTreeNode*> threeLeafBills() const
    {
        const auto leafBill = [](const TndIDTreeNode* n) {
            return n && !n->GetHasChildren()
                && !static_cast<const TBillsIDTreeNode*>(n)->GetBillsRecord()->B_Code()->AsString().isEmpty();
        };
        TBillsIDTreeNode* first = firstBillsNode(tree(), [&leafBill](const TBillsIDTreeNode* n) {
            return n->GetLevel() >= 2 && leafBill(n) && leafBill(n->GetNextSibling())
                && leafBill(n->GetNextSibling()->GetNextSibling());
        });
        if (!first)
            return {};
        auto* second = static_cast<TBillsIDTreeNode*>(first->GetNextSibling());
        return { first, second, static_cast<TBillsIDTreeNode*>(second->GetNextSibling()) };
    }

    // The row shown (its branch opened, scrolled to) and the cursor on it in
    // the column, the keys in the grid.
    void makeCurrent(const TndIDTreeNode* node, const char* field)
    {
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        grid().Selection().SetCurrent({ colOf(field), rowOf(node) });
        grid().setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == &grid(); }));
        ASSERT_EQ(tree().GetSelected(), node);
    }
    // The middle of a row's box in the column, the row shown.
    QPoint box(const TndIDTreeNode* node, const char* field) const
    {
        const QPoint cell(colOf(field), rowOf(node));
        grid().MakeCellVisible(cell);
        return TKxGridGeometry(grid()).CellRectToClient(grid().GetUnionRect(cell.x(), cell.y())).center();
    }
    void click(const TndIDTreeNode* node, const char* field) { clickAsTheDisplay(grid().viewport(), box(node, field)); }
    void doubleClick(const TndIDTreeNode* node, const char* field)
    {
        clickAsTheDisplay(grid().viewport(), box(node, field), true);
    }

    // 新增一期计量 of the tool bar, its question confirmed, once the last
    // period is approved; the page shown again.
    void addPeriod()
    {
        tender().Properties().SetAuditStatus(-1);
        window->Updater().UpdateNow();
        QAction* add = window->Action(TCommandId::AddPhase);
        ASSERT_TRUE(add->isEnabled());
        ui.answerQuestions({ true });
        add->trigger();
        area().SideBarClick(m_view);
        ui.clear();
    }
    // 解锁 of the tool bar (the tender has no unlock password).
    void unlock()
    {
        window->Action(TCommandId::Unlock)->trigger();
        ASSERT_TRUE(tender().IsTenderUnlocked());
        ui.clear();
    }

    // Every message shown, whatever its kind.
    QStringList said() const
    {
        QStringList texts;
        for (const ScriptedInteraction::Message& message : ui.messages())
            texts << message.text;
        return texts;
    }

    void saveGridShot(const QString& name)
    {
        saveShot(
            grid().viewport()->grab().toImage(), QStringLiteral("%1-%2").arg(name, QGuiApplication::platformName()));
    }

private:
    TProjectFrame::View m_view = TProjectFrame::vBillsCompile;
};

// 计量汇总 of 台账分解 before any period: one click on the box of a row the
// cursor is not on ticks that bill and moves the cursor there; a click on
// another row's box ticks that one too, a double click leaves a box as it
// was. After 新增一期计量 the column takes no tick: a click and a double
// click on rows the cursor is not on each say why once and change nothing.
TEST_F(GridTicks, OneClickTicksTheGatherBoxOfARowThatIsNotCurrent)
{
    open(0, TProjectFrame::vBillsCompile);
    const QList<TBillsIDTreeNode*> bills = threeLeafBills();
    ASSERT_EQ(bills.size(), 3);
    const auto gathered = [&] {
        QString ticks;
        for (const TBillsIDTreeNode* node : bills)
            ticks += bill(node).IsGatherZJJL()->AsBoolean() ? QLatin1Char('1') : QLatin1Char('0');
        return ticks;
    };
    ASSERT_EQ(gathered(), QStringLiteral("000"));
    makeCurrent(bills[0], "Name");

    click(bills[1], "IsGatherZJJL");
    EXPECT_EQ(gathered(), QStringLiteral("010")) << "one click";
    EXPECT_EQ(grid().Selection().GetCurrent(), QPoint(colOf("IsGatherZJJL"), rowOf(bills[1])));
    EXPECT_EQ(tree().GetSelected(), bills[1]);
    saveGridShot(QStringLiteral("ledger-gather-ticked-by-one-click"));
    click(bills[0], "IsGatherZJJL");
    EXPECT_EQ(gathered(), QStringLiteral("110")) << "another row's box";
    doubleClick(bills[2], "IsGatherZJJL");
    EXPECT_EQ(gathered(), QStringLiteral("110")) << "a double click is two clicks";
    EXPECT_EQ(tree().GetSelected(), bills[2]);
    click(bills[1], "IsGatherZJJL");
    EXPECT_EQ(gathered(), QStringLiteral("100")) << "a click clears a tick";
    EXPECT_TRUE(ui.messages().isEmpty());

    addPeriod();
    const QString rule = QStringLiteral("开始计量后，计量汇总列不可编辑，如需修改，请先解锁。");
    makeCurrent(bills[0], "Name");
    const struct {
        const char* what;
        const TBillsIDTreeNode* node;
        bool twice;
    } ways[] = { { "a click", bills[1], false }, { "a double click", bills[2], true },
        { "a click on a ticked box", bills[0], false } };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ui.clear();
        clickAsTheDisplay(grid().viewport(), box(way.node, "IsGatherZJJL"), way.twice);
        EXPECT_EQ(said(), QStringList { rule });
        EXPECT_EQ(gathered(), QStringLiteral("100"));
        makeCurrent(bills[0], "Name");
    }
}

// 锁定 of 台账分解: after 新增一期计量 a click or a double click on the lock of
// a row the cursor is not on says the column's rule once and keeps the lock;
// after 解锁 one click takes the lock off that row, the next puts it back, and
// a double click leaves a lock as it was.
TEST_F(GridTicks, AfterUnlockOneClickOnTheLockOfARowThatIsNotCurrentTakesItOff)
{
    open(0, TProjectFrame::vBillsCompile);
    const QList<TBillsIDTreeNode*> bills = threeLeafBills();
    ASSERT_EQ(bills.size(), 3);
    addPeriod();
    const auto locks = [&] {
        QString ticks;
        for (const TBillsIDTreeNode* node : bills)
            ticks += bill(node).LockedInfo()->AsBoolean() ? QLatin1Char('1') : QLatin1Char('0');
        return ticks;
    };
    ASSERT_EQ(locks(), QStringLiteral("111"));

    const QString rule = QStringLiteral("开始计量后，锁定列不可编辑，如需修改，请先解锁。");
    for (const bool twice : { false, true }) {
        SCOPED_TRACE(twice ? "a double click" : "a click");
        makeCurrent(bills[0], "Name");
        ui.clear();
        clickAsTheDisplay(grid().viewport(), box(bills[1], "LockedInfo"), twice);
        EXPECT_EQ(said(), QStringList { rule });
        EXPECT_EQ(locks(), QStringLiteral("111"));
    }

    unlock();
    makeCurrent(bills[0], "Name");
    click(bills[1], "LockedInfo");
    EXPECT_EQ(locks(), QStringLiteral("101")) << "one click";
    EXPECT_EQ(tree().GetSelected(), bills[1]);
    saveGridShot(QStringLiteral("ledger-lock-cleared-by-one-click"));
    click(bills[0], "LockedInfo");
    EXPECT_EQ(locks(), QStringLiteral("001"));
    doubleClick(bills[2], "LockedInfo");
    EXPECT_EQ(locks(), QStringLiteral("001")) << "a double click is two clicks";
    click(bills[1], "LockedInfo");
    EXPECT_EQ(locks(), QStringLiteral("011")) << "a click on the current row puts the lock back";
    EXPECT_TRUE(ui.messages().isEmpty());
}

// 变更令选择, opened by a digit typed into 本期数量变更计量 of 计量台账: one click
// on the box of the change order the cursor is not on ticks it and proposes
// what it offers, and 确定 takes it (no "请选择变更令！"); the bill is measured
// with that order. Opened again, a quantity typed and left open is
// discarded by the first Escape, and the second closes the picker as 取消
// does, the measurement as it was, though another order was ticked.
TEST_F(GridTicks, OneClickTicksAChangeOrderOfAnotherRowAndOkTakesIt)
{
    open(1, TProjectFrame::vBillsMeasure);
    TBillsIDTreeNode* leaf = firstBillsNode(tree(), [](const TBillsIDTreeNode* n) {
        const auto* node = static_cast<const TMeasureBillsIDTreeNode*>(n);
        const TBillsRecord* record = n->GetBillsRecord();
        return !n->GetHasChildren() && !node->StageRecord() && !record->B_Code()->AsString().isEmpty()
            && record->Price()->AsFloat() > 0 && record->CalcType()->AsInteger() == 0;
    });
    ASSERT_NE(leaf, nullptr);
    // Two change orders offering 100 of the bill's code.
    TBGLData& changes = TBGLModule::Of(tender())->Data();
    for (const QString& code : { QStringLiteral("BG-1"), QStringLiteral("BG-2") }) {
        changes.AddBGL(code);
        TRecordSet& orderBills = changes.cdsBGBillsView();
        orderBills.Append();
        orderBills.FieldByName(QStringLiteral("B_Code")).SetAsString(bill(leaf).B_Code()->AsString());
        orderBills.FieldByName(QStringLiteral("Name")).SetAsString(bill(leaf).Name()->AsString());
        orderBills.FieldByName(QStringLiteral("Units")).SetAsString(bill(leaf).Units()->AsString());
        orderBills.FieldByName(QStringLiteral("Price")).SetAsFloat(bill(leaf).Price()->AsFloat());
        orderBills.FieldByName(QStringLiteral("Quantity")).SetText(QStringLiteral("100"));
        orderBills.Post();
    }
    const auto stage
        = [&]() -> const TStageRecord* { return static_cast<const TMeasureBillsIDTreeNode*>(leaf)->StageRecord(); };

    // The picker answered from within its modal loop.
    bool seen = false;
    std::function<void(TBGLSelectForm&)> answer;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TBGLSelectForm*>(QApplication::activeModalWidget());
        seen = form != nullptr;
        if (!form)
            return;
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        answer(*form);
        if (form->isVisible()) {
            ADD_FAILURE() << "the picker is still open";
            form->reject();
        }
    });
    const auto rowOfOrder = [](TKXGrid& picker, const QString& code) {
        for (int row = picker.FixedRowCount(); row < picker.RowCount(); ++row) {
            if (picker.GetDisplayTextAt(2, row) == code)
                return row;
        }
        return -1;
    };
    const auto cellMiddle = [](TKXGrid& picker, int col, int row) {
        return TKxGridGeometry(picker).CellRectToClient(picker.GetUnionRect(col, row)).center();
    };

    answer = [&](TBGLSelectForm& form) {
        TKXGrid& picker = form.zgBGL();
        const int row = rowOfOrder(picker, QStringLiteral("BG-2"));
        ASSERT_GT(row, 0);
        ASSERT_NE(picker.GetCurRow(), row) << "the box of another row than the cursor's";
        clickAsTheDisplay(picker.viewport(), cellMiddle(picker, 1, row));
        EXPECT_EQ(picker.GetDisplayTextAt(1, row), QStringLiteral("True")) << "one click";
        EXPECT_EQ(picker.GetDisplayTextAt(5, row), QStringLiteral("100")) << "what it offers, proposed";
        saveShot(form, QStringLiteral("change-order-picker-one-click-%1").arg(QGuiApplication::platformName()));
        clickAsTheDisplay(&form.btnOk(), form.btnOk().rect().center());
    };
    makeCurrent(leaf, "CurQcQuantity");
    timer.start(0);
    typeToFocusWindow(Qt::Key_3);
    ASSERT_TRUE(seen);
    EXPECT_FALSE(ui.texts(Kind::Error).contains(QStringLiteral("请选择变更令！")));
    EXPECT_TRUE(ui.messages().isEmpty());
    ASSERT_NE(stage(), nullptr);
    EXPECT_DOUBLE_EQ(stage()->QcQuantity()->AsFloat(), 100);
    EXPECT_EQ(stage()->QcBGLCode()->AsString(), QStringLiteral("BG-2"));

    seen = false;
    answer = [&](TBGLSelectForm& form) {
        TKXGrid& picker = form.zgBGL();
        const int row = rowOfOrder(picker, QStringLiteral("BG-1"));
        ASSERT_GT(row, 0);
        clickAsTheDisplay(picker.viewport(), cellMiddle(picker, 1, row));
        ASSERT_EQ(picker.GetDisplayTextAt(5, row), QStringLiteral("100"));
        picker.Selection().SetCurrent({ 5, row });
        picker.setFocus();
        typeToFocusWindow(Qt::Key_2);
        ASSERT_TRUE(picker.Editing());
        typeToFocusWindow(Qt::Key_Escape);
        EXPECT_FALSE(picker.Editing());
        EXPECT_TRUE(form.isVisible()) << "the first Escape ends the edit only";
        EXPECT_EQ(picker.GetDisplayTextAt(5, row), QStringLiteral("100"));
        EXPECT_EQ(QApplication::focusWidget(), &picker);
        typeToFocusWindow(Qt::Key_Escape);
        EXPECT_TRUE(waitFor([&form] { return !form.isVisible(); })) << "the second closes the picker";
        EXPECT_EQ(form.result(), QDialog::Rejected);
    };
    makeCurrent(leaf, "CurQcQuantity");
    timer.start(0);
    area().BillsMeasureFrame()->CellButtonClick(colOf("CurQcQuantity"));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_DOUBLE_EQ(stage()->QcQuantity()->AsFloat(), 100);
    EXPECT_EQ(stage()->QcBGLCode()->AsString(), QStringLiteral("BG-2"));
}

} // namespace
