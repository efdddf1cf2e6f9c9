// The change-order pane over a generated tender: the refusals of its grids
// and memos, the change-type editor, the memos kept in the tender file, and
// blocks of change orders copied from one tender into another.

#include "controls/adapters/TKxGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/cells/TKxComboCell.h"
#include "controls/grid/editors/TKxEditor.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/small/TKxComboBox.h"
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "exchange/cloud/TPHPWeb.h"
#include "measure/changes/TBGLData.h"
#include "platform/ProgramFolder.h"
#include "project/tender/TProgramContext.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/panes/ChangeOrderFixture.h"
#include "tests/ui/panes/PaneFixture.h"
#include "tools/webstandin/WebStandIn.h"
#include "ui/panes/BGLBlockClipboard.h"
#include "ui/panes/PaneSupport.h"
#include "ui/panes/TBGLFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <initializer_list>
#include <map>

namespace
{

using Kind = IUserInteraction::Kind;

class BGLPane : public PaneTest
{
public:
    BGLPane()
    {
        open();
        AddChangeOrders(data());
        frame = std::make_unique<TBGLFrame>(*tender, data());
        showPane(*frame, 395, 560);
    }

    TBGLData& data() { return ChangeOrdersOf(*tender); }
    int orderCol(const char* field) const { return frame->BGLAdapter().GridColOfField(QLatin1String(field)); }
    int billCol(const char* field) const { return frame->BillsAdapter().GridColOfField(QLatin1String(field)); }
    // Makes an order current (row 1 is the first); its bills show below.
    void selectOrder(int row) { frame->BGLGrid().SetCurRow(row); }
    // A cell's text set as typing or pasting sets it; a failure reaches the
    // user as the window's event loop shows it.
    static void setCell(TKXGrid& grid, int col, int row, const QString& text)
    {
        runGuarded([&] { grid.GetCell(col, row)->SetText(text); });
    }
    static QString stored(TRecordSet& rows, int id, const char* column)
    {
        return rows.Lookup(QStringLiteral("ID"), id, QLatin1String(column)).toString();
    }
    QString order(int id, const char* column) { return stored(data().cdsBGL(), id, column); }
    // The codes of the tender's orders, in stored order.
    QStringList orderCodes()
    {
        QStringList codes;
        TRecordSet& rows = data().cdsBGL();
        for (rows.First(); !rows.Eof(); rows.Next())
            codes << rows.FieldByName(QStringLiteral("Code")).AsString();
        return codes;
    }
    QString bill(int id, const char* column) { return stored(data().cdsBGBills(), id, column); }
    static QAction* popupAction(TPanePopup& popup, const char* name)
    {
        popup.Prepare();
        for (QAction* action : popup.actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        ADD_FAILURE() << "no action " << name;
        return nullptr;
    }
    // Leaves a memo after typing text into it, as a user does.
    void typeMemo(TBGLFrame::Memo memo, const QString& text)
    {
        QPlainTextEdit& edit = frame->MemoEdit(memo);
        edit.setFocus();
        QApplication::processEvents();
        edit.setPlainText(text);
        frame->BGLGrid().setFocus();
        QApplication::processEvents();
    }

    std::unique_ptr<TBGLFrame> frame;
};

TEST_F(BGLPane, ShowsTheOrdersTheirMemosAndTheBillsOfTheCurrentOne)
{
    TKXGrid& orders = frame->BGLGrid();
    EXPECT_EQ(text(orders, orderCol("Code"), 0), QStringLiteral("变更令号"));
    EXPECT_EQ(text(orders, orderCol("BGLType"), 0), QStringLiteral("变更性质"));
    EXPECT_EQ(text(orders, orderCol("ExecutionRate"), 0), QStringLiteral("已执行(%)"));
    EXPECT_EQ(text(orders, orderCol("Code"), 2), QStringLiteral("BG-002"));
    EXPECT_EQ(orders.RowCount(), 1 + 3 + 1) << "one extension row";
    EXPECT_TRUE(orders.GetCell(orderCol("BGLType"), 1)->ClassType().InheritsFrom(TKxComboCell::Class()));
    EXPECT_FALSE(canEdit(orders, orderCol("TotalPrice"), 1));
    EXPECT_FALSE(canEdit(orders, orderCol("ExecutionRate"), 1));

    selectOrder(1);
    EXPECT_EQ(frame->MemoEdit(TBGLFrame::mPosReason).toPlainText(), QStringLiteral("K1+200～K1+450 左侧路基加宽"));
    EXPECT_EQ(frame->MemoEdit(TBGLFrame::mDirection).toPlainText(), QStringLiteral("增加挖方1200m3、填方800m3"));
    TKXGrid& bills = frame->BillsGrid();
    EXPECT_EQ(text(bills, billCol("UsedQuantity"), 0), QStringLiteral("已变更"));
    EXPECT_EQ(text(bills, billCol("B_Code"), 2), QStringLiteral("204-1-b"));
    EXPECT_EQ(bills.RowCount(), 1 + 2 + 1);
    saveShot(*frame, QStringLiteral("TBGLFrame"));

    // The extension row has no order: the memos are empty and locked.
    selectOrder(4);
    EXPECT_TRUE(frame->MemoEdit(TBGLFrame::mPosReason).toPlainText().isEmpty());
    EXPECT_TRUE(frame->MemoEdit(TBGLFrame::mPosReason).isReadOnly());
}

TEST_F(BGLPane, RefusesWhatTheChangeOrderRulesForbid)
{
    const struct {
        const char* name;
        std::function<void(BGLPane&)> act;
        Kind kind;
        const char* message;
        std::function<QString(BGLPane&)> kept; // the value the refusal kept
        const char* expected;
    } cases[] = {
        { "an order from the web service",
            [](BGLPane& t) { setCell(t.frame->BGLGrid(), t.orderCol("Name"), 2, QStringLiteral("改名")); },
            Kind::Warning, "当前变更令不允许编辑。", [](BGLPane& t) { return t.order(2, "Name"); }, "涵洞接长" },
        { "an emptied code", [](BGLPane& t) { setCell(t.frame->BGLGrid(), t.orderCol("Code"), 3, QString()); },
            Kind::Warning, "变更令号不允许为空，如需删除，请点击右键进行删除。",
            [](BGLPane& t) { return t.order(3, "Code"); }, "BG-003" },
        { "a code holding ';'",
            [](BGLPane& t) { setCell(t.frame->BGLGrid(), t.orderCol("Code"), 3, QStringLiteral("BG;3")); }, Kind::Error,
            "变更令号不可输入';'，请使用其他符号代替！", [](BGLPane& t) { return t.order(3, "Code"); }, "BG-003" },
        { "the code of an order drawn upon",
            [](BGLPane& t) { setCell(t.frame->BGLGrid(), t.orderCol("Code"), 1, QStringLiteral("BG-101")); },
            Kind::Error, "当前变更令下变更清单已被应用到清单，不可修改！",
            [](BGLPane& t) { return t.order(1, "Code"); }, "BG-001" },
        { "deleting an order drawn upon",
            [](BGLPane& t) {
                t.selectOrder(1);
                popupAction(t.frame->BGLPopup(), "actnDelete")->trigger();
            },
            Kind::Error, "变更令“BG-001”下变更清单已被应用到清单，不可删除！",
            [](BGLPane& t) { return t.order(1, "Code"); }, "BG-001" },
        { "a bill code twice in one order",
            [](BGLPane& t) {
                t.selectOrder(1);
                setCell(t.frame->BillsGrid(), t.billCol("B_Code"), 2, QStringLiteral("203-1-A"));
            },
            Kind::Error, "不允许存在同编号变更清单！", [](BGLPane& t) { return t.bill(2, "B_Code"); }, "204-1-b" },
        { "the name of a bill drawn upon",
            [](BGLPane& t) {
                t.selectOrder(1);
                setCell(t.frame->BillsGrid(), t.billCol("Name"), 1, QStringLiteral("挖石方"));
            },
            Kind::Error, "变更令已被应用至清单，不可修改！", [](BGLPane& t) { return t.bill(1, "Name"); }, "挖土方" },
        { "a quantity below the one drawn",
            [](BGLPane& t) {
                t.selectOrder(1);
                setCell(t.frame->BillsGrid(), t.billCol("Quantity"), 1, QStringLiteral("100"));
            },
            Kind::Error, "变更清单的清单数量应大于已变更数量！", [](BGLPane& t) { return t.bill(1, "Quantity"); },
            "1200" },
        { "deleting a bill drawn upon",
            [](BGLPane& t) {
                t.selectOrder(1);
                t.frame->BillsGrid().SetCurRow(1);
                popupAction(t.frame->BillsPopup(), "actnDelete")->trigger();
            },
            Kind::Error, "变更清单“203-1-a 挖土方”已被应用至清单，不可删除！",
            [](BGLPane& t) { return t.bill(1, "B_Code"); }, "203-1-a" },
        { "deleting a bill from the web service",
            [](BGLPane& t) {
                t.selectOrder(2);
                t.frame->BillsGrid().SetCurRow(1);
                popupAction(t.frame->BillsPopup(), "actnDelete")->trigger();
            },
            Kind::Error, "云端获取的变更清单“420-1 钢筋混凝土盖板涵”不允许删除！",
            [](BGLPane& t) { return t.bill(3, "B_Code"); }, "420-1" },
        { "a memo of an order from the web service",
            [](BGLPane& t) {
                t.selectOrder(2);
                t.typeMemo(TBGLFrame::mPosReason, QStringLiteral("新原因"));
            },
            Kind::Warning, "当前变更令不允许编辑。",
            [](BGLPane& t) { return t.frame->MemoEdit(TBGLFrame::mPosReason).toPlainText(); }, "K2+080 盖板涵" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        c.act(*this);
        EXPECT_EQ(ui.texts(c.kind), QStringList { QString::fromUtf8(c.message) });
        // A refused delete says why at once: no question comes first.
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        EXPECT_EQ(c.kept(*this), QString::fromUtf8(c.expected));
        EXPECT_EQ(data().cdsBGLView().State(), TRecordSetState::Browse);
        EXPECT_EQ(data().cdsBGBillsView().State(), TRecordSetState::Browse);
    }
    EXPECT_EQ(data().cdsBGL().RecordCount(), 3);
    EXPECT_EQ(data().cdsBGBills().RecordCount(), 3);
}

TEST_F(BGLPane, TheChangeTypeTakesOnlyItsThreeKinds)
{
    TKXGrid& orders = frame->BGLGrid();
    const int col = orderCol("BGLType");
    // The editor is the hidden combo box, empty for an order without a kind.
    orders.setFocus();
    orders.SetCurCol(col);
    orders.SetCurRow(3);
    orders.SetEditing(true);
    ASSERT_NE(orders.EditorHost(), nullptr);
    ASSERT_EQ(orders.EditorHost()->Control(), &frame->TypeCombo());
    EXPECT_EQ(frame->TypeCombo().currentIndex(), -1);
    frame->TypeCombo().setCurrentIndex(2);
    orders.SetEditing(false);
    EXPECT_EQ(order(3, "BGLType"), QStringLiteral("重大"));
    // Choosing no entry clears the kind.
    orders.SetEditing(true);
    EXPECT_EQ(frame->TypeCombo().currentText(), QStringLiteral("重大"));
    frame->TypeCombo().setCurrentIndex(-1);
    orders.SetEditing(false);
    EXPECT_TRUE(order(3, "BGLType").isEmpty());

    // Typed or pasted text: a kind is taken, anything else leaves it empty.
    setCell(orders, col, 1, QStringLiteral("一般"));
    EXPECT_EQ(order(1, "BGLType"), QStringLiteral("一般"));
    setCell(orders, col, 1, QStringLiteral("特大"));
    EXPECT_TRUE(order(1, "BGLType").isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(BGLPane, ABillTextEqualButForLetterCaseIsNoEdit)
{
    selectOrder(1);
    // Posting it would take the ledger bill of the new code and change the
    // code's letter case.
    setCell(frame->BillsGrid(), billCol("B_Code"), 2, QStringLiteral("204-1-B"));
    EXPECT_EQ(bill(2, "B_Code"), QStringLiteral("204-1-b"));
    EXPECT_EQ(bill(2, "Name"), QStringLiteral("利用土方填筑"));
    // A real change goes through and moves the order's total.
    setCell(frame->BillsGrid(), billCol("Quantity"), 2, QStringLiteral("1000"));
    EXPECT_EQ(bill(2, "TotalPrice"), QStringLiteral("8250"));
    EXPECT_EQ(order(1, "TotalPrice"), QStringLiteral("23250"));
}

TEST_F(BGLPane, TheMemosAreKeptInTheTenderFile)
{
    selectOrder(3);
    EXPECT_FALSE(frame->MemoEdit(TBGLFrame::mPosReason).isReadOnly());
    typeMemo(TBGLFrame::mPosReason, QStringLiteral("K3+100～K3+600 右侧边沟\n加深0.3m"));
    typeMemo(TBGLFrame::mDirection, QStringLiteral("增加浆砌片石45m3"));
    EXPECT_EQ(order(3, "Pos_Reason"), QStringLiteral("K3+100～K3+600 右侧边沟\n加深0.3m"));
    // Another order shows its own memos; coming back shows the stored ones.
    selectOrder(1);
    EXPECT_EQ(frame->MemoEdit(TBGLFrame::mDirection).toPlainText(), QStringLiteral("增加挖方1200m3、填方800m3"));
    selectOrder(3);
    EXPECT_EQ(frame->MemoEdit(TBGLFrame::mDirection).toPlainText(), QStringLiteral("增加浆砌片石45m3"));
    EXPECT_TRUE(ui.messages().isEmpty());

    frame.reset();
    tender->SaveProject();
    tender = OpenListedTender(QStringLiteral("{PANES}"), QStringLiteral("面板标段"));
    EXPECT_EQ(order(3, "Pos_Reason"), QStringLiteral("K3+100～K3+600 右侧边沟\n加深0.3m"));
    EXPECT_EQ(order(3, "Direction"), QStringLiteral("增加浆砌片石45m3"));
}

class BGLBlockPane : public BGLPane
{
protected:
    BGLBlockPane()
        : other(OpenOtherTender())
    {
        // The other tender has a BG-001 of its own.
        ChangeOrdersOf(*other).AddBGL(QStringLiteral("BG-001"));
        otherPane = std::make_unique<TBGLFrame>(*other, ChangeOrdersOf(*other));
        showPane(*otherPane, 395, 560);
    }
    ~BGLBlockPane() override
    {
        otherPane.reset();
        other.reset();
    }
    QString otherOrder(int id, const char* column) { return stored(ChangeOrdersOf(*other).cdsBGL(), id, column); }
    QStringList otherCodes()
    {
        QStringList codes;
        TRecordSet& rows = ChangeOrdersOf(*other).cdsBGL();
        for (rows.First(); !rows.Eof(); rows.Next())
            codes << rows.FieldByName(QStringLiteral("Code")).AsString();
        return codes;
    }

    std::unique_ptr<TProjectData> other;
    std::unique_ptr<TBGLFrame> otherPane;
};

TEST_F(BGLBlockPane, CopiesWholeOrdersIntoAnotherTenderWithFreshIDs)
{
    TKXGrid& source = frame->BGLGrid();
    source.Selection().SelectRows(1, 4); // into the extension row
    frame->CopyBlockAction()->trigger();
    ASSERT_TRUE(HasBGLBlock());
    const TGridRect rows = source.Selection().GetBounds();
    EXPECT_EQ(rows.Left, source.FixedColCount());
    EXPECT_EQ(rows.Right, source.ColCount());

    TKXGrid& target = otherPane->BGLGrid();
    target.SetCurRow(1);
    target.PasteAtSelection();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(otherCodes(),
        QStringList({ QStringLiteral("BG-001"), QStringLiteral("BG-001[1]"), QStringLiteral("BG-002"),
            QStringLiteral("BG-003") }));
    EXPECT_EQ(text(target, orderCol("Code"), 2), QStringLiteral("BG-001[1]"));

    TBGLData& pasted = ChangeOrdersOf(*other);
    QSet<int> ids;
    QSet<int> billIDs;
    for (pasted.cdsBGL().First(); !pasted.cdsBGL().Eof(); pasted.cdsBGL().Next())
        ids.insert(pasted.cdsBGL().FieldByName(QStringLiteral("ID")).AsInteger());
    for (pasted.cdsBGBills().First(); !pasted.cdsBGBills().Eof(); pasted.cdsBGBills().Next()) {
        billIDs.insert(pasted.cdsBGBills().FieldByName(QStringLiteral("ID")).AsInteger());
        EXPECT_TRUE(ids.contains(pasted.cdsBGBills().FieldByName(QStringLiteral("BGID")).AsInteger()));
    }
    EXPECT_EQ(ids.size(), 4);
    EXPECT_EQ(billIDs.size(), 3);

    // The copy of the first order, with its bills and memos, made in the
    // other tender's last period and drawn upon by nothing yet.
    target.SetCurRow(2);
    EXPECT_EQ(otherPane->MemoEdit(TBGLFrame::mPosReason).toPlainText(), QStringLiteral("K1+200～K1+450 左侧路基加宽"));
    TKXGrid& bills = otherPane->BillsGrid();
    EXPECT_EQ(text(bills, billCol("B_Code"), 1), QStringLiteral("203-1-a"));
    EXPECT_EQ(text(bills, billCol("UsedQuantity"), 1), QString());
    TRecordSet& view = pasted.cdsBGLView();
    EXPECT_EQ(view.FieldByName(QStringLiteral("CreatePhaseID")).AsInteger(), other->PhaseCount());
    EXPECT_EQ(view.FieldByName(QStringLiteral("TotalPrice")).AsFloat(), 21600);
    // The copy of the order taken from the web service is the tender's own.
    target.SetCurRow(3);
    EXPECT_FALSE(view.FieldByName(QStringLiteral("IsCloud")).AsBoolean());
    saveShot(*otherPane, QStringLiteral("TBGLFrame_pasted"));

    // The pasted orders and bills are kept in the tender file.
    otherPane.reset();
    other->SaveProject();
    other = ReopenOtherTender();
    EXPECT_EQ(otherCodes(),
        QStringList({ QStringLiteral("BG-001"), QStringLiteral("BG-001[1]"), QStringLiteral("BG-002"),
            QStringLiteral("BG-003") }));
    EXPECT_EQ(ChangeOrdersOf(*other).cdsBGBills().RecordCount(), 3);
}

// The bills grid shows the bills of the order the order grid stands on,
// also after the rows changed under it.
TEST_F(BGLPane, TheBillsFollowTheCurrentOrderAfterAPasteAnInsertAndADelete)
{
    TKXGrid& orders = frame->BGLGrid();
    // The codes of the bills the grid shows, and of the stored bills of the
    // order in the current row (none on a row without an order).
    const auto shownBills = [this] {
        TKXGrid& bills = frame->BillsGrid();
        QStringList codes;
        for (int row = bills.FixedRowCount(); row < bills.RowCount(); ++row)
            if (const QString code = text(bills, billCol("B_Code"), row); !code.isEmpty())
                codes << code;
        return codes;
    };
    const auto billsOfCurrentOrder = [this, &orders] {
        const QString code = text(orders, orderCol("Code"), orders.GetCurRow());
        std::map<int, QString> bills;
        if (code.isEmpty())
            return QStringList();
        const int orderID = data().cdsBGL().Lookup(QStringLiteral("Code"), code, QStringLiteral("ID")).toInt();
        for (const TndDataRecord* bill : data().AllBills())
            if (bill->ValueByName(QStringLiteral("BGID"))->AsInteger() == orderID)
                bills[bill->ValueByName(QStringLiteral("ID"))->AsInteger()]
                    = bill->ValueByName(QStringLiteral("B_Code"))->AsString();
        QStringList codes;
        for (const auto& [id, bCode] : bills)
            codes << bCode;
        return codes;
    };

    // BG-001 with its two bills as a block, pasted while BG-003 (no bills)
    // is current.
    selectOrder(3);
    orders.Selection().SelectRows(1, 1);
    frame->CopyBlockAction()->trigger();
    ASSERT_TRUE(HasBGLBlock());
    EXPECT_EQ(shownBills(), billsOfCurrentOrder()) << "after the copy";
    selectOrder(3);
    ASSERT_TRUE(shownBills().isEmpty());
    popupAction(frame->BGLPopup(), "actnPaste")->trigger();
    ASSERT_EQ(orders.RowCount(), 1 + 4 + 1);
    EXPECT_EQ(shownBills(), billsOfCurrentOrder()) << "after the paste";
    selectOrder(4);
    EXPECT_EQ(shownBills(), (QStringList { QStringLiteral("203-1-a"), QStringLiteral("204-1-b") }));

    // An order inserted while the first is current: a new order has no
    // bills yet.
    selectOrder(1);
    ASSERT_EQ(shownBills().size(), 2);
    TKxDbaInsert insert;
    insert.SetGrid(&orders);
    insert.trigger();
    EXPECT_EQ(shownBills(), billsOfCurrentOrder()) << "after an insert";

    // The pasted copy deleted: the row that takes its place shows its own.
    ui.answerQuestions({ true, true });
    int copyRow = orders.FixedRowCount();
    while (copyRow < orders.RowCount() && text(orders, orderCol("Code"), copyRow) != QStringLiteral("BG-001[1]"))
        ++copyRow;
    ASSERT_EQ(text(orders, orderCol("Code"), copyRow), QStringLiteral("BG-001[1]"));
    selectOrder(copyRow);
    ASSERT_EQ(shownBills().size(), 2);
    popupAction(frame->BGLPopup(), "actnDelete")->trigger();
    EXPECT_EQ(shownBills(), billsOfCurrentOrder()) << "after a delete";
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// Orders pasted as a block on the order grid's empty last row: every row
// shows the bills of its own order (none on the empty row), and a bill typed
// below goes to the order the cursor stands on.
TEST_F(BGLPane, OrdersPastedOnTheEmptyRowShowAndTakeTheirOwnBills)
{
    TKXGrid& orders = frame->BGLGrid();
    TKXGrid& bills = frame->BillsGrid();
    const auto shownBills = [this, &bills] {
        QStringList codes;
        for (int row = bills.FixedRowCount(); row < bills.RowCount(); ++row)
            if (const QString code = text(bills, billCol("B_Code"), row); !code.isEmpty())
                codes << code;
        return codes;
    };
    const auto storedBills = [this](const QString& orderCode) {
        const int id = data().cdsBGL().Lookup(QStringLiteral("Code"), orderCode, QStringLiteral("ID")).toInt();
        QStringList codes;
        for (const TndDataRecord* bill : data().AllBills())
            if (bill->ValueByName(QStringLiteral("BGID"))->AsInteger() == id)
                codes << bill->ValueByName(QStringLiteral("B_Code"))->AsString();
        return codes;
    };
    // BG-003 gets a bill of its own, so that a wrong order shows.
    selectOrder(3);
    setCell(bills, billCol("B_Code"), 1, QStringLiteral("202-1-a"));
    ASSERT_EQ(storedBills(QStringLiteral("BG-003")), QStringList { QStringLiteral("202-1-a") });

    // The empty row has no order and so no bills.
    selectOrder(4);
    EXPECT_EQ(shownBills(), QStringList()) << "on the empty row";

    // BG-002 and BG-003 copied as a block and pasted on the empty row.
    orders.Selection().SelectRows(2, 3);
    frame->CopyBlockAction()->trigger();
    ASSERT_TRUE(HasBGLBlock());
    selectOrder(4);
    popupAction(frame->BGLPopup(), "actnPaste")->trigger();
    ASSERT_EQ(orders.RowCount(), 1 + 5 + 1);
    saveShot(*frame, QStringLiteral("TBGLFrame_pastedOnEmptyRow"));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());

    const struct {
        int row;
        const char* code;
        QStringList bills;
    } rows[] = {
        { 4, "BG-002[1]", { QStringLiteral("420-1") } },
        { 5, "BG-003[1]", { QStringLiteral("202-1-a") } },
        { 6, "", {} },
        { 3, "BG-003", { QStringLiteral("202-1-a") } },
        { 4, "BG-002[1]", { QStringLiteral("420-1") } },
    };
    // The row the cursor was left on, then each row visited.
    const QString current = text(orders, orderCol("Code"), orders.GetCurRow());
    EXPECT_EQ(shownBills(), current.isEmpty() ? QStringList() : storedBills(current)) << "right after the paste";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        selectOrder(r.row);
        EXPECT_EQ(text(orders, orderCol("Code"), r.row), QString::fromUtf8(r.code));
        EXPECT_EQ(shownBills(), r.bills);
    }

    // A bill typed under the pasted copy of BG-002 is that order's.
    selectOrder(4);
    setCell(bills, billCol("B_Code"), 2, QStringLiteral("203-1-a"));
    setCell(bills, billCol("Quantity"), 2, QStringLiteral("10"));
    EXPECT_EQ(
        storedBills(QStringLiteral("BG-002[1]")), (QStringList { QStringLiteral("420-1"), QStringLiteral("203-1-a") }));
    EXPECT_EQ(storedBills(QStringLiteral("BG-003")), QStringList { QStringLiteral("202-1-a") });
    EXPECT_EQ(storedBills(QStringLiteral("BG-003[1]")), QStringList { QStringLiteral("202-1-a") });
    EXPECT_EQ(shownBills(), (QStringList { QStringLiteral("420-1"), QStringLiteral("203-1-a") }));
    saveShot(*frame, QStringLiteral("TBGLFrame_pastedCopyCurrent"));

    // On the empty row nothing is shown and nothing typed below is stored.
    selectOrder(6);
    EXPECT_EQ(shownBills(), QStringList());
    EXPECT_FALSE(canEdit(bills, billCol("B_Code"), 1));
    const int billCount = data().cdsBGBills().RecordCount();
    setCell(bills, billCol("B_Code"), 1, QStringLiteral("204-1-b"));
    EXPECT_EQ(data().cdsBGBills().RecordCount(), billCount);

    // An order typed there takes the bills typed below it.
    setCell(orders, orderCol("Code"), 6, QStringLiteral("BG-004"));
    ASSERT_EQ(text(orders, orderCol("Code"), orders.GetCurRow()), QStringLiteral("BG-004"));
    EXPECT_TRUE(canEdit(bills, billCol("B_Code"), 1));
    setCell(bills, billCol("B_Code"), 1, QStringLiteral("204-1-b"));
    EXPECT_EQ(storedBills(QStringLiteral("BG-004")), QStringList { QStringLiteral("204-1-b") });
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// "插入" on the order grid, from the tool bar's action and from Ctrl+Insert,
// makes a new order the user sees, current with its code cell selected;
// a second one is numbered on.
TEST_F(BGLPane, InsertMakesANewOrderThatShows)
{
    TKXGrid& orders = frame->BGLGrid();
    const int count = data().cdsBGL().RecordCount();
    selectOrder(2);
    TKxDbaInsert insert;
    insert.SetGrid(&orders);
    insert.UpdateAction();
    ASSERT_TRUE(insert.isEnabled());
    insert.trigger();
    ASSERT_EQ(data().cdsBGL().RecordCount(), count + 1);
    EXPECT_EQ(orders.Selection().GetCurrent().x(), orderCol("Code"));
    EXPECT_EQ(text(orders, orderCol("Code"), orders.GetCurRow()), NewChangeOrderCode());
    EXPECT_EQ(orders.RowCount(), orders.FixedRowCount() + count + 1 + 1) << "a row for it and the empty row";

    orders.setFocus();
    QTest::keyClick(&orders, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(data().cdsBGL().RecordCount(), count + 2);
    EXPECT_EQ(text(orders, orderCol("Code"), orders.GetCurRow()), NewChangeOrderCode() + QStringLiteral("[1]"));
    // The new order takes the bills typed below it.
    setCell(frame->BillsGrid(), billCol("B_Code"), 1, QStringLiteral("310-2-c"));
    const int id
        = data()
              .cdsBGL()
              .Lookup(QStringLiteral("Code"), NewChangeOrderCode() + QStringLiteral("[1]"), QStringLiteral("ID"))
              .toInt();
    EXPECT_EQ(
        data().cdsBGBills().Lookup(QStringLiteral("B_Code"), QStringLiteral("310-2-c"), QStringLiteral("BGID")), id);
    EXPECT_TRUE(ui.messages().isEmpty());
    saveShot(*frame, QStringLiteral("TBGLFrame_inserted"));
}

// A delete on the order grid takes the orders with their bills, one on the
// bills grid the bills: from the pop-up, the tool bar's "删除" and
// Ctrl+Delete the user confirms first, 取消 keeps everything, and 确定
// deletes what was named.
TEST_F(BGLPane, DeletesThatTakeTypedWorkAskFirst)
{
    TKXGrid& orders = frame->BGLGrid();
    TKXGrid& bills = frame->BillsGrid();
    // BG-003 gets a bill of its own, not yet drawn upon.
    selectOrder(3);
    setCell(bills, billCol("B_Code"), 1, QStringLiteral("202-1-a"));
    setCell(bills, billCol("Name"), 1, QStringLiteral("清除表土"));
    ASSERT_TRUE(ui.messages().isEmpty());
    const int orderCount = data().cdsBGL().RecordCount();
    const int billCount = data().cdsBGBills().RecordCount();
    const QString orderQuestion = QStringLiteral("将删除变更令“BG-003”及其下 1 条变更清单。\n请确认是否执行删除操作");
    const QString billQuestion = QStringLiteral("将删除变更清单“202-1-a 清除表土”。\n请确认是否执行删除操作");

    TKxDbaDelete toolBarDelete;
    const struct {
        const char* route;
        TKXGrid* grid;
        std::function<void()> run;
        QString question;
    } cases[] = {
        { "the order's pop-up", &orders, [this] { popupAction(frame->BGLPopup(), "actnDelete")->trigger(); },
            orderQuestion },
        { "the tool bar on the orders", &orders,
            [&] {
                toolBarDelete.SetGrid(&orders);
                toolBarDelete.trigger();
            },
            orderQuestion },
        { "Ctrl+Delete on the orders", &orders, [&] { QTest::keyClick(&orders, Qt::Key_Delete, Qt::ControlModifier); },
            orderQuestion },
        { "the bill's pop-up", &bills, [this] { popupAction(frame->BillsPopup(), "actnDelete")->trigger(); },
            billQuestion },
        { "Ctrl+Delete on the bills", &bills, [&] { QTest::keyClick(&bills, Qt::Key_Delete, Qt::ControlModifier); },
            billQuestion },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        selectOrder(3);
        bills.SetCurRow(1);
        c.grid->setFocus();
        ui.clear();
        ui.answerQuestions({ false });
        c.run();
        EXPECT_EQ(ui.texts(Kind::Question), QStringList { c.question });
        EXPECT_EQ(data().cdsBGL().RecordCount(), orderCount) << "取消 keeps the order";
        EXPECT_EQ(data().cdsBGBills().RecordCount(), billCount) << "and its bill";
    }

    // Confirmed, the bill goes, then the order.
    selectOrder(3);
    bills.SetCurRow(1);
    ui.clear();
    ui.answerQuestions({ true, true });
    popupAction(frame->BillsPopup(), "actnDelete")->trigger();
    EXPECT_EQ(data().cdsBGBills().RecordCount(), billCount - 1);
    EXPECT_EQ(data().cdsBGL().RecordCount(), orderCount);
    selectOrder(3);
    popupAction(frame->BGLPopup(), "actnDelete")->trigger();
    EXPECT_EQ(data().cdsBGL().RecordCount(), orderCount - 1);
    EXPECT_EQ(ui.texts(Kind::Question),
        (QStringList { billQuestion, QStringLiteral("将删除变更令“BG-003”。\n请确认是否执行删除操作") }));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

// The ways a user deletes the selected orders: the pop-up's "删除", the
// tool bar's (the main window's action) and Ctrl+Delete in the grid.
struct DeleteRoute {
    const char* name;
    std::function<void(BGLPane& t, TKxDbaDelete& toolBar)> run;
};

const DeleteRoute kOrderDeleteRoutes[] = {
    { "the pop-up",
        [](BGLPane& t, TKxDbaDelete&) { BGLPane::popupAction(t.frame->BGLPopup(), "actnDelete")->trigger(); } },
    { "the tool bar",
        [](BGLPane& t, TKxDbaDelete& toolBar) {
            toolBar.SetGrid(&t.frame->BGLGrid());
            toolBar.trigger();
        } },
    { "Ctrl+Delete",
        [](BGLPane& t, TKxDbaDelete&) { QTest::keyClick(&t.frame->BGLGrid(), Qt::Key_Delete, Qt::ControlModifier); } },
};

// Orders added below the three, each with its bills, and selected: whichever
// way the delete comes, the question names them (the first five, then how
// many) with their bills, and once confirmed they go with their bills and
// nothing else does.
TEST_F(BGLPane, ADeleteTakesEveryOrderItsQuestionNamedWhateverTheRoute)
{
    TKXGrid& orders = frame->BGLGrid();
    const int billCount = data().cdsBGBills().RecordCount();
    const struct {
        const char* what;
        int orders; // BG-004 .. ; BG-004 has two bills, the others one
        QString question;
    } selections[] = {
        { "two orders", 2,
            QStringLiteral("将删除变更令“BG-004”、“BG-005”及其下 3 条变更清单。\n请确认是否执行删除操作") },
        { "six orders", 6,
            QStringLiteral("将删除变更令“BG-004”、“BG-005”、“BG-006”、“BG-007”、“BG-008”等 6 项及其下 7 条变更清单。\n"
                           "请确认是否执行删除操作") },
    };
    for (const auto& selection : selections) {
        for (const DeleteRoute& route : kOrderDeleteRoutes) {
            SCOPED_TRACE(route.name);
            SCOPED_TRACE(selection.what);
            for (int i = 0; i < selection.orders; ++i) {
                const QString code = QStringLiteral("BG-%1").arg(4 + i, 3, 10, QLatin1Char('0'));
                data().AddBGL(code);
                ASSERT_EQ(text(orders, orderCol("Code"), 4 + i), code);
                selectOrder(4 + i);
                for (int b = 0; b < (i == 0 ? 2 : 1); ++b)
                    setCell(
                        frame->BillsGrid(), billCol("B_Code"), 1 + b, QStringLiteral("50%1-%2").arg(i + 1).arg(b + 1));
            }
            ASSERT_EQ(data().cdsBGBills().RecordCount(), billCount + selection.orders + 1);
            ui.clear();
            orders.setFocus();
            orders.Selection().SelectRows(4, 3 + selection.orders);
            ui.answerQuestions({ true });
            TKxDbaDelete toolBar;
            route.run(*this, toolBar);

            EXPECT_EQ(ui.texts(Kind::Question), QStringList { selection.question });
            EXPECT_EQ(orderCodes(),
                (QStringList { QStringLiteral("BG-001"), QStringLiteral("BG-002"), QStringLiteral("BG-003") }));
            EXPECT_EQ(data().cdsBGBills().RecordCount(), billCount) << "their bills went with them, no other";
            EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
        }
    }
}

// A selection holding orders the data refuses to delete: the reasons are
// said once, at once, naming each order refused with its own and counting
// them, with no question, and no order of the selection goes.
TEST_F(BGLPane, ARefusedDeleteSaysWhyAndKeepsEveryOrderSelected)
{
    TKXGrid& orders = frame->BGLGrid();
    // BG-003 gets a bill the measurement drew upon, as BG-001 has.
    selectOrder(3);
    setCell(frame->BillsGrid(), billCol("B_Code"), 1, QStringLiteral("202-1-a"));
    TRecordSet& bills = data().cdsBGBills();
    ASSERT_TRUE(bills.Locate(QStringLiteral("B_Code"), QStringLiteral("202-1-a")));
    bills.Edit();
    bills.FieldByName(QStringLiteral("UsedQuantity")).SetAsFloat(5);
    bills.Post();
    const QString refusal = QStringLiteral("变更令“BG-001”下变更清单已被应用到清单，不可删除！\n"
                                           "变更令“BG-003”下变更清单已被应用到清单，不可删除！\n"
                                           "所选的 3 项中有 2 项不可删除，未删除任何一项。");
    for (const DeleteRoute& route : kOrderDeleteRoutes) {
        SCOPED_TRACE(route.name);
        ui.clear();
        orders.setFocus();
        // BG-001 and BG-003, whose bills the measurement drew upon, with
        // BG-002 between them.
        orders.Selection().SelectRows(1, 3);
        TKxDbaDelete toolBar;
        route.run(*this, toolBar);
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { refusal });
        EXPECT_EQ(data().cdsBGL().RecordCount(), 3);
        EXPECT_EQ(data().cdsBGBills().RecordCount(), 4);
    }
}

// On the empty row below the last order, and below the last bill of an
// order, 删除 and the moves are greyed on the pop-up and the tool bar, where
// they would do nothing; on an order and on a bill they are offered as
// before.
TEST_F(BGLPane, TheEmptyRowOffersNoDeleteAndNoMove)
{
    selectOrder(1);
    ASSERT_EQ(data().cdsBGBillsView().RecordCount(), 2) << "the first order has two bills";
    const struct {
        const char* name;
        TKXGrid* grid;
        TPanePopup* popup;
        QStringList onTheSecondRow;
    } grids[] = {
        // Neither grid keeps a serial column to move by: 上移 and 下移 stay off.
        { "orders", &frame->BGLGrid(), &frame->BGLPopup(), { "删除", "pop-up 删除" } },
        { "bills", &frame->BillsGrid(), &frame->BillsPopup(), { "删除", "pop-up 删除" } },
    };
    for (const auto& g : grids) {
        SCOPED_TRACE(g.name);
        TKxDbaDelete remove;
        TKxDbaUpMove up;
        TKxDbaDownMove down;
        const auto offered = [&](int row) {
            g.grid->SetCurRow(row);
            QStringList shown;
            for (GridTargetAction* action : std::initializer_list<GridTargetAction*> { &remove, &up, &down }) {
                action->UpdateTarget(*g.grid);
                if (action->isEnabled())
                    shown << action->text();
            }
            if (popupAction(*g.popup, "actnDelete")->isEnabled())
                shown << QStringLiteral("pop-up 删除");
            return shown;
        };
        EXPECT_EQ(offered(2), g.onTheSecondRow);
        const int empty = g.grid->RowCount() - 1;
        ASSERT_TRUE(text(*g.grid, 1, empty).isEmpty());
        EXPECT_EQ(offered(empty), QStringList());
        // The orders' empty row leaves the bills grid without an order.
        selectOrder(1);
    }
}

// "复制整块" copies orders: with none under the selection (the empty row, or
// a tender without orders) it is off and the clipboard keeps what it held.
TEST_F(BGLPane, CopyBlockIsOffWhereNoOrderIsSelected)
{
    TKXGrid& orders = frame->BGLGrid();
    QAction* copyBlock = frame->CopyBlockAction();
    orders.Selection().SelectRows(2, 2);
    popupAction(frame->BGLPopup(), "actnCopy");
    EXPECT_TRUE(copyBlock->isEnabled()) << "an order selected";

    QApplication::clipboard()->setText(QStringLiteral("别处复制的文字"));
    selectOrder(4);
    orders.Selection().SelectRows(4, 4);
    popupAction(frame->BGLPopup(), "actnCopy");
    EXPECT_FALSE(copyBlock->isEnabled()) << "the empty row";
    copyBlock->trigger();
    frame->actnCopyBGLBlockExecute();
    EXPECT_FALSE(HasBGLBlock());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("别处复制的文字"));

    // A tender without change orders.
    const std::unique_ptr<TProjectData> other = OpenOtherTender();
    TBGLFrame empty(*other, ChangeOrdersOf(*other));
    showPane(empty, 395, 560);
    ASSERT_EQ(ChangeOrdersOf(*other).cdsBGL().RecordCount(), 0);
    popupAction(empty.BGLPopup(), "actnCopy");
    EXPECT_FALSE(empty.CopyBlockAction()->isEnabled());
    empty.actnCopyBGLBlockExecute();
    EXPECT_FALSE(HasBGLBlock());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("别处复制的文字"));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Where no order stands (the order grid's empty row), every way of putting
// a bill below says that an order comes first, and nothing is stored: a key
// typed, a double click into a cell, F2, a code an input method commits (a
// code typed through it arrives on Return), a paste and Ctrl+V.
TEST_F(BGLPane, ABillWhereNoOrderStandsSaysAnOrderComesFirst)
{
    TKXGrid& orders = frame->BGLGrid();
    TKXGrid& bills = frame->BillsGrid();
    selectOrder(orders.RowCount() - 1);
    ASSERT_TRUE(text(orders, orderCol("Code"), orders.GetCurRow()).isEmpty());
    const int billCount = data().cdsBGBills().RecordCount();
    QApplication::clipboard()->setText(QStringLiteral("204-1-b\t钢筋"));
    const struct {
        const char* route;
        std::function<void()> run;
    } routes[] = {
        { "a key typed", [&bills] { QTest::keyClick(&bills, Qt::Key_2); } },
        { "a double click", [this, &bills] { doubleClick(bills, billCol("Name"), 1); } },
        { "F2", [&bills] { QTest::keyClick(&bills, Qt::Key_F2); } },
        { "an input method's code",
            [] {
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("203-1-a"));
                QApplication::sendEvent(QApplication::focusWidget(), &commit);
            } },
        { "a paste", [&bills] { bills.PasteFromClipboard(bills.Selection().GetBounds()); } },
        { "Ctrl+V", [&bills] { QTest::keyClick(&bills, Qt::Key_V, Qt::ControlModifier); } },
    };
    for (const auto& route : routes) {
        SCOPED_TRACE(route.route);
        bills.setFocus();
        bills.Selection().SetCurrent({ billCol("B_Code"), 1 });
        ui.clear();
        route.run();
        EXPECT_EQ(ui.texts(Kind::Warning), QStringList { NoChangeOrderText() });
        EXPECT_FALSE(bills.Editing());
        EXPECT_EQ(data().cdsBGBills().RecordCount(), billCount);
    }

    // With an order chosen, typing opens the editor and says nothing.
    ui.clear();
    selectOrder(1);
    bills.setFocus();
    bills.Selection().SetCurrent({ billCol("B_Code"), 1 });
    QTest::keyClick(&bills, Qt::Key_2);
    EXPECT_TRUE(bills.Editing());
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Orders pasted on the order grid's empty last row, as a block or as text,
// from the pop-up's "粘贴" or with Ctrl+V: the first of them becomes current
// with its memos and bills, and the bill typed next is its own.
TEST_F(BGLPane, PastedOrdersMakeTheFirstOfThemCurrent)
{
    TKXGrid& orders = frame->BGLGrid();
    TKXGrid& bills = frame->BillsGrid();
    // BG-001 (two bills, memos) and BG-002 as a block; two orders as text.
    const auto block = [this, &orders] {
        orders.Selection().SelectRows(1, 2);
        frame->CopyBlockAction()->trigger();
        ASSERT_TRUE(HasBGLBlock());
    };
    const auto cells = [] { QApplication::clipboard()->setText(QStringLiteral("BG-101\t挡墙加高\nBG-102\t路面补强")); };
    const auto popupPaste = [this] { popupAction(frame->BGLPopup(), "actnPaste")->trigger(); };
    const auto ctrlV = [&orders] { QTest::keyClick(&orders, Qt::Key_V, Qt::ControlModifier); };
    const struct {
        const char* name;
        std::function<void()> copy;
        std::function<void()> paste;
        const char* first;
        const char* memo;
        int bills;
    } cases[] = {
        { "a block, 粘贴", block, popupPaste, "BG-001[1]", "K1+200～K1+450 左侧路基加宽", 2 },
        { "a block, Ctrl+V", block, ctrlV, "BG-001[2]", "K1+200～K1+450 左侧路基加宽", 2 },
        { "text, Ctrl+V", cells, ctrlV, "BG-101", "", 0 },
        { "text, 粘贴", cells, popupPaste, "BG-101[1]", "", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.copy();
        const int emptyRow = orders.FixedRowCount() + data().cdsBGL().RecordCount();
        orders.setFocus();
        orders.Selection().SetCurrent({ orderCol("Code"), emptyRow });
        ui.clear();
        c.paste();
        ASSERT_TRUE(ui.messages().isEmpty());
        ASSERT_EQ(orders.RowCount(), emptyRow + 2 + 1) << "two orders pasted, the empty row below";

        EXPECT_EQ(orders.GetCurRow(), emptyRow);
        EXPECT_EQ(text(orders, orderCol("Code"), orders.GetCurRow()), QString::fromUtf8(c.first));
        EXPECT_EQ(frame->MemoEdit(TBGLFrame::mPosReason).toPlainText(), QString::fromUtf8(c.memo));
        EXPECT_EQ(bills.RowCount(), bills.FixedRowCount() + c.bills + 1);
        // The bill typed next goes to the first pasted order.
        typeInto(bills, billCol("B_Code"), bills.FixedRowCount() + c.bills, QStringLiteral("310-2-c"));
        const int first
            = data().cdsBGL().Lookup(QStringLiteral("Code"), QString::fromUtf8(c.first), QStringLiteral("ID")).toInt();
        QList<int> owners;
        for (const TndDataRecord* bill : data().AllBills())
            if (bill->ValueByName(QStringLiteral("B_Code"))->AsString() == QStringLiteral("310-2-c"))
                owners << bill->ValueByName(QStringLiteral("BGID"))->AsInteger();
        EXPECT_EQ(owners, QList<int> { first });
        // Taken off again, so that the next case finds one such bill.
        TRecordSet& stored = data().cdsBGBills();
        ASSERT_TRUE(stored.Locate(QStringLiteral("B_Code"), QStringLiteral("310-2-c")));
        stored.Delete();
    }
    saveShot(*frame, QStringLiteral("TBGLFrame_pastedFirstCurrent"));
}

TEST_F(BGLBlockPane, OrdinaryCopyAndPasteMoveCellText)
{
    TKXGrid& source = frame->BGLGrid();
    source.SetCurCol(orderCol("Name"));
    source.SetCurRow(3);
    popupAction(frame->BGLPopup(), "actnCopy")->trigger();
    EXPECT_FALSE(HasBGLBlock());
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("边沟加深"));

    TKXGrid& target = otherPane->BGLGrid();
    target.SetCurCol(orderCol("Name"));
    target.SetCurRow(1);
    popupAction(otherPane->BGLPopup(), "actnPaste")->trigger();
    EXPECT_EQ(otherCodes(), QStringList { QStringLiteral("BG-001") });
    EXPECT_EQ(
        ChangeOrdersOf(*other).cdsBGLView().FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("边沟加深"));
}

TEST_F(BGLBlockPane, ABadBlockChangesNothing)
{
    const struct {
        const char* name;
        QByteArray document;
    } cases[] = {
        { "broken XML", "<?xml version=\"1.0\"?><BGLBlock_M><BGLBlockNodes><BGLNode Code=\"X\" TotalPrice=\"1\">" },
        { "a bad number",
            "<BGLBlock_M><BGLBlockNodes><BGLNode Code=\"X\" TotalPrice=\"1\"/>"
            "<BGLNode Code=\"Y\" TotalPrice=\"1\"><BGBill B_Code=\"1\" Price=\"1O\" Quantity=\"1\" TotalPrice=\"1\"/>"
            "</BGLNode></BGLBlockNodes></BGLBlock_M>" },
        { "entities that refer to each other",
            "<!DOCTYPE BGLBlock_M [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>"
            "<BGLBlock_M><BGLBlockNodes><BGLNode Code=\"&a;\" TotalPrice=\"1\"/></BGLBlockNodes></BGLBlock_M>" },
    };
    TKXGrid& target = otherPane->BGLGrid();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        auto mime = std::make_unique<QMimeData>();
        mime->setData(BGLBlockMimeType(), c.document);
        mime->setText(QStringLiteral("文本"));
        QApplication::clipboard()->setMimeData(mime.release());
        target.SetCurCol(orderCol("Name"));
        target.SetCurRow(1);
        target.PasteAtSelection();
        ASSERT_EQ(ui.texts(Kind::Error).size(), 1);
        EXPECT_TRUE(ui.texts(Kind::Error).first().startsWith(QStringLiteral("剪贴板中的变更令块数据有误")))
            << ui.texts(Kind::Error).first().toStdString();
        // Neither orders nor the cells' text paste.
        EXPECT_EQ(otherCodes(), QStringList { QStringLiteral("BG-001") });
        EXPECT_EQ(ChangeOrdersOf(*other).cdsBGBills().RecordCount(), 0);
        EXPECT_NE(otherOrder(ChangeOrdersOf(*other).cdsBGL().FieldByName(QStringLiteral("ID")).AsInteger(), "Name"),
            QStringLiteral("文本"));
    }
}

TEST_F(BGLPane, TheWorkAreaDocksThePaneOnItsChangeOrderPage)
{
    frame.reset();
    TProjectFrame area(*tender);
    showPane(area, 1200, 640);
    auto* pane = dynamic_cast<TBGLFrame*>(area.findChild<QWidget*>(QStringLiteral("TBGLFrame")));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->parentWidget(), static_cast<QWidget*>(area.AssistantPages()->Page(TProjectFrame::aBGL)));
    area.ShowView(TProjectFrame::vBillsMeasure);
    QToolButton* button = area.AssistantButton(TProjectFrame::aBGL);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(area.AssistantShown());
    EXPECT_EQ(area.AssistantIndex(), int(TProjectFrame::aBGL));
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(text(pane->BGLGrid(), 1, 1), QStringLiteral("BG-001"));
    QApplication::processEvents();
    EXPECT_GT(pane->width(), 300);
    saveShot(area, QStringLiteral("TBGLFrame_workarea"));
}

// Orders from the web service among the selection: a confirmed delete first
// deletes them there, all of them, and only then here.
class BGLCloudPane : public BGLPane
{
protected:
    BGLCloudPane()
    {
        FreePHPWeb();
        EXPECT_TRUE(standIn.start());
        standIn.writeCloudIni(programFolder() + QStringLiteral("Cloud.ini"));
        web = std::make_unique<TPHPWeb>();
        web->SetUser(7, QStringLiteral("测试用户"));
        context->SetWebSession(web.get());
        // BG-004 and BG-006 typed here, BG-005 and BG-007 from the service,
        // below the three orders.
        const struct {
            const char* code;
            int webID;
        } added[] = { { "BG-004", 0 }, { "BG-005", 501 }, { "BG-006", 0 }, { "BG-007", 502 } };
        TRecordSet& stored = data().cdsBGL();
        for (const auto& a : added) {
            data().AddBGL(QString::fromUtf8(a.code));
            if (a.webID == 0)
                continue;
            EXPECT_TRUE(stored.Locate(QStringLiteral("Code"), QString::fromUtf8(a.code)));
            stored.Edit();
            stored.FieldByName(QStringLiteral("IsCloud")).SetAsBoolean(true);
            stored.FieldByName(QStringLiteral("WebID")).SetAsInteger(a.webID);
            stored.Post();
        }
    }
    ~BGLCloudPane() override
    {
        context->SetWebSession(nullptr);
        standIn.stop();
        FreePHPWeb();
    }
    // Selects the orders of the rows and deletes them as the route does, the
    // question answered with 确定.
    void deleteRows(const DeleteRoute& route, int first, int last)
    {
        TKXGrid& orders = frame->BGLGrid();
        orders.setFocus();
        orders.Selection().SelectRows(first, last);
        ui.clear();
        ui.answerQuestions({ true });
        TKxDbaDelete toolBar;
        route.run(*this, toolBar);
    }
    QStringList deleteRequests() const
    {
        QStringList cids;
        for (const WebStandIn::Request& request : standIn.requests())
            if (request.path == QLatin1String("change/delete"))
                cids << request.field(QStringLiteral("cid"));
        return cids;
    }

    const QStringList allCodes { QStringLiteral("BG-001"), QStringLiteral("BG-002"), QStringLiteral("BG-003"),
        QStringLiteral("BG-004"), QStringLiteral("BG-005"), QStringLiteral("BG-006"), QStringLiteral("BG-007") };
    WebStandIn standIn;
    std::unique_ptr<TPHPWeb> web;
};

// The service cannot be reached: whichever way the delete comes, no order of
// the selection goes, not even those typed here above the one from the
// service, and the message names that one.
TEST_F(BGLCloudPane, ADeleteOfOrdersFromTheServiceGoesWholeOrNotAtAll)
{
    standIn.stop();
    for (const DeleteRoute& route : kOrderDeleteRoutes) {
        SCOPED_TRACE(route.name);
        deleteRows(route, 4, 6);
        EXPECT_EQ(ui.texts(Kind::Question).size(), 1);
        const QStringList errors = ui.texts(Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().startsWith(QStringLiteral("变更令“BG-005”同步删除云端数据失败，请重试\n原因：")))
            << errors.first().toStdString();
        EXPECT_TRUE(errors.first().endsWith(QStringLiteral("\n本次未删除任何变更令。")))
            << errors.first().toStdString();
        EXPECT_EQ(orderCodes(), allCodes);
        EXPECT_EQ(data().cdsBGBills().RecordCount(), 3);
    }
}

// The service deletes BG-005 but refuses BG-007: nothing goes here, the
// message names BG-007 and says that BG-005 is gone from the service. The
// next try asks the service only for BG-007, and then all four go.
TEST_F(BGLCloudPane, OrdersTheServiceDeletedBeforeARefusalGoOnlyHereOnTheNextTry)
{
    standIn.queueReply(QStringLiteral("change/delete"), 200, R"({"status":"true","msg":""})");
    standIn.queueReply(QStringLiteral("change/delete"), 200, R"({"status":"false","msg":"已审批"})");
    deleteRows(kOrderDeleteRoutes[2], 4, 7);
    EXPECT_EQ(ui.texts(Kind::Question),
        QStringList { QStringLiteral("将删除变更令“BG-004”、“BG-005”、“BG-006”、“BG-007”。\n请确认是否执行删除操作") });
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList {
            QStringLiteral("变更令“BG-007”同步删除云端数据失败，请重试\n原因：已审批\n本次未删除任何变更令。\n"
                           "变更令“BG-005”已在云端删除，再次删除时只在本地删除。") });
    EXPECT_EQ(deleteRequests(), (QStringList { QStringLiteral("501"), QStringLiteral("502") }));
    EXPECT_EQ(orderCodes(), allCodes);

    standIn.clearRequests();
    standIn.queueReply(QStringLiteral("change/delete"), 200, R"({"status":"true","msg":""})");
    deleteRows(kOrderDeleteRoutes[1], 4, 7);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(deleteRequests(), QStringList { QStringLiteral("502") });
    EXPECT_EQ(orderCodes(), allCodes.mid(0, 3));
}

} // namespace
