// The contract payment pane and the accrual deadline dialog on generated
// tenders: the refusals, edits reaching the period's payment, the row
// colours and hints, stopping and taking items out, and the deadline.

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/payment/TDealPaymentCommands.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPayFormula.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "project/properties/TDecimalManager.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsRecord.h"
#include "tests/support/Shots.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/panes/PaneSupport.h"
#include "ui/panes/TDealPayPlanForm.h"
#include "ui/panes/TDealPaymentFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace
{

using Kind = IUserInteraction::Kind;

// The generated items: 1 predefined (bqwc), 2 .. 5 ordinary (4 a
// deduction), 6 the result item "本期应付金额".
constexpr int kPayment = 3;
constexpr int kResult = 6;

// Fixture for the pane and its deadline dialog. It works on three levels: the item list, the
// amounts of the viewed period and the grid that shows both. The helpers address items by id, and
// the grid row is looked up again at each use because items are inserted, moved and deleted.
class DealPaymentPane : public PaneTest
{
protected:
    // Taken down in reverse order of dependence: the tool bar action holds the pane's grid, and
    // the pane is built on the tender and its items. The tender belongs to the base class and
    // would otherwise go later on its own.
    ~DealPaymentPane() override
    {
        toolBarDelete.reset();
        frame.reset();
        tender.reset();
    }

    // Messages raised while the tender opens are dropped, so a test sees those of the pane. The
    // dialog is replaced by a callback that counts the calls and answers through answerForm. With
    // no answer set it returns false, which the pane takes as a cancel.
    void make(int periods = 2, int rounds = 2)
    {
        open(periods, rounds);
        ui.clear();
        frame = std::make_unique<TDealPaymentFrame>(*tender, items());
        frame->RunPlanForm = [this](TDealPayPlanForm& form) {
            ++formsShown;
            return answerForm ? answerForm(form) : false;
        };
    }

    TDealPaymentModule& module() const { return *tender->FindModule<TDealPaymentModule>(); }
    TDealPaymentData& items() const { return module().Data(); }
    TPhasePayData* pay() const { return module().PhasePayData(); }
    TndDataRecord* item(int id) const { return items().FindRecord(id); }
    // The grid row of an item.
    int rowOf(int id) const
    {
        // Finds the item by record identity in the view the grid shows. Index 0 becomes row 1, as
        // the grid has one header row. An item that is not in the view gives -1, so callers should
        // pass an id that exists.
        TndDataView& view = items().ndvDealPayment();
        for (int i = 0; i < view.RecordCount(); ++i)
            if (view.Records(i) == item(id))
                return i + 1;
        return -1;
    }
    int col(const char* field) const { return colOf(frame->Adapter(), field); }
    void selectItem(int id, const char* field = "Name")
    {
        // The column is set before the row, and both go through the grid, so the expression box
        // and the actions follow as they do for a user.
        frame->Grid().SetCurCol(col(field));
        frame->Grid().SetCurRow(rowOf(id));
    }
    void setNumber(int id, const char* field, double value)
    {
        // Writes straight to the item's record and bypasses the grid, so a test can set values
        // that the pane itself would refuse or lock.
        item(id)->ValueByName(QLatin1String(field))->SetAsFloat(value);
    }
    // The item's amount in the viewed stage of the period.
    double periodAmount(int id) const
    {
        // The amount is kept in a field per audit stage, so the field name depends on the stage
        // being viewed. An item without a payment record in the period counts as 0.
        const TndDataRecord* row = pay()->FindRecord(id);
        return row ? row->ValueByName(TPhasePayData::TotalPriceField(tender->GetCurrentStage()))->AsFloat() : 0;
    }
    // A user's new item, made in the viewed period, with a formula.
    int addUserItem(const QString& name, const QString& formula)
    {
        // The record stays open for changes until EndUpdate, so name and formula arrive together.
        // The id is read after that and is the handle the tests keep.
        TndDataRecord* record = items().nddDealPayment().AddRecord(true);
        setField(record, "Name", name);
        setField(record, "Formula", formula);
        record->EndUpdate();
        return record->ValueByName(QStringLiteral("ID"))->AsInteger();
    }
    int planType() const { return item(kPayment)->ValueByName(QStringLiteral("PlanType"))->AsInteger(); }
    static bool stopped(const TndDataRecord* record)
    {
        return record->ValueByName(QStringLiteral("StopCalc"))->AsBoolean();
    }
    TColor colourOf(int id) const
    {
        // A value that no expected colour uses. If it comes back unchanged, the pane has left the
        // cell to the grid.
        TColor color = 0x123456; // the grid's own
        frame->CellGetColor(QPoint(col("Name"), rowOf(id)), color);
        return color;
    }

    // Every way a delete reaches the pane: its pop-up, the tool bar's
    // delete (toolBarDelete, fixed on the pane's grid) and Ctrl+Delete.
    struct DeleteRoute {
        const char* name;
        std::function<void()> run;
    };
    // The routes use the pane's grid and the member action, so they are valid as long as the frame
    // is. A second call replaces the action that the earlier routes trigger.
    std::vector<DeleteRoute> deleteRoutes()
    {
        TKXGrid& grid = frame->Grid();
        toolBarDelete = std::make_unique<TKxDbaDelete>();
        toolBarDelete->SetGrid(&grid);
        return {
            { "the pop-up", [this] { frame->actnDelete()->trigger(); } },
            { "the tool bar", [this] { toolBarDelete->trigger(); } },
            { "Ctrl+Delete", [&grid] { QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier); } },
        };
    }

    std::unique_ptr<TDealPaymentFrame> frame;
    std::unique_ptr<TKxDbaDelete> toolBarDelete;
    std::function<bool(TDealPayPlanForm&)> answerForm;
    int formsShown = 0;
};

// ---- refusals -------------------------------------------------------------------

TEST_F(DealPaymentPane, RefusalsShowTheirMessagesAndChangeNothing)
{
    // Each case prepares the item, tries one thing and expects exactly one message. No dialog may
    // open and the plan must be as it was after the preparation.
    make();
    const QString error = QStringLiteral("错误");
    const QString info = QStringLiteral("提示");
    // Returns a closure instead of acting at once, because the selection and the command must run
    // after the setup of the case.
    const auto setPlanOn = [this](int id) {
        return [this, id] {
            selectItem(id);
            frame->actnSetDealPayPlanExecute();
        };
    };
    // The limit is reset to 0 before each case, yet the first three complain about the kind of
    // item. So the kind is checked before the limit. The locked cases set a limit of 50000, which
    // leaves the lock as the reason for refusing.
    const struct {
        const char* note;
        std::function<void()> setup;
        std::function<void()> run;
        Kind kind;
        QString title;
        QString text;
    } cases[] = {
        { "out of the payable", [this] { setField(item(kPayment), "CalcType", QStringLiteral("3")); },
            setPlanOn(kPayment), Kind::Error, error, QStringLiteral("\"不参与本期应付计算项\"不可设置计提期限。") },
        { "the result item", [] {}, setPlanOn(kResult), Kind::Error, error,
            QStringLiteral("本期应付，本期实付不可设置计提期限。") },
        { "a manual item", [this] { setField(item(kPayment), "CalcType", QStringLiteral("2")); }, setPlanOn(kPayment),
            Kind::Error, error, QStringLiteral("本期应付，本期实付不可设置计提期限。") },
        { "no limit", [this] { setNumber(kPayment, "RangePrice", 0); }, setPlanOn(kPayment), Kind::Error, error,
            QStringLiteral("计提期限用于达到条件时，即刻计量至付(扣)款限额，应先设置付(扣)款限额。") },
        { "locked with a deadline",
            [this] {
                setNumber(kPayment, "RangePrice", 50000);
                item(kPayment)->ValueByName(QStringLiteral("Locked"))->SetAsBoolean(true);
                setField(item(kPayment), "PlanType", QStringLiteral("1"));
                setNumber(kPayment, "PlanDeadline", 3);
            },
            setPlanOn(kPayment), Kind::Info, info,
            QStringLiteral("该支付(扣款)项已设置计提期限为：计量期数 >= 3\n且该项已被锁定，不可修改！") },
        { "locked without a deadline",
            [this] {
                setNumber(kPayment, "RangePrice", 50000);
                item(kPayment)->ValueByName(QStringLiteral("Locked"))->SetAsBoolean(true);
            },
            setPlanOn(kPayment), Kind::Error, error, QStringLiteral("该支付(扣款)项被锁定，不可修改！") },
        { "a limit on the period's completion (ybbqwc holds it)", [this] { setNumber(kPayment, "RangePrice", 50000); },
            [this] {
                // This refusal comes from the dialog itself, so it is made here directly and the
                // pane's command is not involved. Evaluating the formula gives the message, and
                // the limit stays 0.
                TDealPayPlanForm form(*item(kPayment), *tender);
                form.SetKind(2);
                form.LimitEdit().setText(QStringLiteral("ybbqwc*2"));
                form.UpdateResult();
                EXPECT_EQ(form.ValueLabel().text(), QStringLiteral("0"));
                EXPECT_EQ(form.LimitValue(), 0);
            },
            Kind::Error, error, QStringLiteral("不可使用“本期完成计量”计算基数！") },
        { "recalculating a past period",
            [this] {
                // This case has to stay last: it switches the tender to period 1 and nothing
                // switches it back.
                tender->SwitchPhase(1);
                frame->RefreshPhaseState();
            },
            [this] {
                // The action is disabled, but the command is also called directly, as it has to
                // refuse by itself and not rely on the disabled menu entry.
                frame->UpdateActions();
                EXPECT_FALSE(frame->actnCalculatePhasePay()->isEnabled());
                frame->actnCalculatePhasePayExecute();
            },
            Kind::Info, info, QStringLiteral("历史数据不可重新计算。") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // The cases share one item, so what an earlier one wrote is cleared before the next setup.
        for (const char* name : { "CalcType", "PlanType", "PlanDeadline", "RangePrice" })
            setNumber(kPayment, name, 0);
        item(kPayment)->ValueByName(QStringLiteral("Locked"))->SetAsBoolean(false);
        c.setup();
        // Taken after the setup, which may write a plan of its own. The two fields are joined as
        // text, so a plan of type 1 with deadline 3 is compared as "13".
        const QString planBefore = field(item(kPayment), "PlanType") + field(item(kPayment), "PlanDeadline");
        const int typeBefore = planType();
        ui.clear();
        c.run();
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages()[0].kind, c.kind);
        EXPECT_EQ(ui.messages()[0].title, c.title);
        EXPECT_EQ(ui.messages()[0].text, c.text);
        // The counter is not reset between the cases, so it stays 0 only if none of them has
        // opened the dialog.
        EXPECT_EQ(formsShown, 0) << "a refused item gets no dialog";
        EXPECT_EQ(field(item(kPayment), "PlanType") + field(item(kPayment), "PlanDeadline"), planBefore);
        EXPECT_EQ(planType(), typeBefore);
    }
}

TEST_F(DealPaymentPane, AnItemWithALimitGetsTheDialogAndCancelKeepsItsPlan)
{
    make();
    // A limit is needed for the dialog to open at all. The item has no plan yet, so its plan type
    // is 0.
    setNumber(kPayment, "RangePrice", 80000);
    // Changes the dialog and then cancels, which shows that a choice made in it does not reach the
    // item before it is accepted.
    answerForm = [](TDealPayPlanForm& form) {
        form.SetKind(1);
        return false;
    };
    selectItem(kPayment);
    frame->actnSetDealPayPlanExecute();
    EXPECT_EQ(formsShown, 1);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(planType(), 0);

    // The callback only accepts the dialog and saves nothing itself, so the plan found afterwards
    // was written by the pane.
    answerForm = [](TDealPayPlanForm& form) {
        form.SetKind(1);
        form.PeriodsEdit().setValue(4);
        return form.TryAccept();
    };
    frame->actnSetDealPayPlanExecute();
    EXPECT_EQ(planType(), 1);
    EXPECT_EQ(item(kPayment)->ValueByName(QStringLiteral("PlanDeadline"))->AsFloat(), 4);
}

// ---- edits reaching the payment ----------------------------------------------------

TEST_F(DealPaymentPane, AnAmountTypedInTheGridReachesThePeriodAndTheResult)
{
    make();
    showPane(*frame, 395, 420);
    ASSERT_FALSE(tender->IsMeasureReadOnly());
    // Calculates the period first, so that the amounts taken as the starting point are settled and
    // the difference below comes from the typed amount alone.
    frame->actnCalculatePhasePayExecute();
    ASSERT_TRUE(ui.messages().isEmpty());
    const double resultBefore = periodAmount(kResult);
    const double before = periodAmount(kPayment);
    typeInto(frame->Grid(), col("CurTotalPrice"), rowOf(kPayment), QStringLiteral("1234"));
    EXPECT_EQ(periodAmount(kPayment), 1234);
    // Item 3 is a payment, so the result moves by the change of its amount. From 1000 to 1234 the
    // result would rise by 234. A deduction would move it the other way.
    EXPECT_DOUBLE_EQ(periodAmount(kResult), resultBefore + 1234 - before) << "payments less deductions";
    EXPECT_EQ(text(frame->Grid(), col("CurTotalPrice"), rowOf(kPayment)), QStringLiteral("1234"));
}

TEST_F(DealPaymentPane, AFormulaLeftInTheExpressionBoxIsEvaluatedForTheItem)
{
    make();
    showPane(*frame, 395, 420);
    selectItem(kPayment, "CurTotalPrice");
    QLineEdit& box = frame->ExprsEdit();
    box.setFocus();
    // The old text is selected so that the first typed character replaces it instead of being
    // added to it.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("htj*2/1000"));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(frame->Grid().hasFocus()) << "Enter goes back to the grid";
    EXPECT_EQ(field(item(kPayment), "Formula"), QStringLiteral("htj*2/1000"));
    // The expected amount comes from the same formula engine, so the test checks the path from the
    // box to the period and not the arithmetic. The check for more than 0 rules out that two zeros
    // are compared.
    const double expected = items().PayFormula().Calculate(QStringLiteral("htj*2/1000"), 0);
    EXPECT_GT(expected, 0);
    EXPECT_EQ(periodAmount(kPayment), expected);
    EXPECT_EQ(box.text(), QStringLiteral("htj*2/1000")) << "the box shows the stored formula";
    // The Name column takes no expression, so moving there has to empty the box.
    frame->Grid().SetCurCol(col("Name"));
    EXPECT_TRUE(box.text().isEmpty());
}

TEST_F(DealPaymentPane, TheExpressionBoxTakesOnlyTheCharactersOfItsColumn)
{
    make();
    showPane(*frame, 395, 420);
    // The filter works on single characters and not on names. In StartedPrice the letters b, q and
    // w of "bqwc" are dropped while c is kept, which leaves "kgyfk*c". In CurTotalPrice the
    // letters of ybbqwc pass and x does not, nor do the capitals A and Z. The Name column lets
    // nothing through.
    const struct {
        const char* field;
        const char* typed;
        const char* kept;
    } cases[] = {
        { "CurTotalPrice", "htj*0.1+ybbqwc-x", "htj*0.1+ybbqwc-" },
        { "CurTotalPrice", "{[1.5]^2}%=AZ", "{[1.5]^2}%=" },
        { "StartedPrice", "kgyfk*bqwc", "kgyfk*c" },
        { "RangePrice", "clyfk/2", "clyfk/2" },
        { "Name", "12ab", "" },
    };
    QLineEdit& box = frame->ExprsEdit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The current column decides which characters are allowed, so it is selected before
        // anything is typed.
        selectItem(kPayment, c.field);
        box.setFocus();
        box.clear();
        QTest::keyClicks(&box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box.text(), QString::fromUtf8(c.kept));
        // Emptied before the focus goes back to the grid, because text left in the box would be
        // taken as the item's formula.
        box.clear();
        frame->Grid().setFocus();
    }
    // Backspace still edits.
    selectItem(kPayment, "StartedPrice");
    box.setFocus();
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("12"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("1"));
}

TEST_F(DealPaymentPane, AFullWidthStopTypedIntoALimitIsADecimalPoint)
{
    // Opened without periods. The full-width stop must be read as a point, giving 12.5, and must
    // not be dropped, which would give 125.
    make(0, 0);
    showPane(*frame, 395, 420);
    typeInto(frame->Grid(), col("StartedPrice"), rowOf(kPayment), QStringLiteral("12。5"));
    EXPECT_EQ(item(kPayment)->ValueByName(QStringLiteral("StartedPrice"))->AsFloat(), 12.5);
}

// ---- state, colours and hints -----------------------------------------------------

TEST_F(DealPaymentPane, APastPeriodIsReadOnlyAndTheLatestEditable)
{
    make();
    showPane(*frame, 395, 420);
    // A local count with the same name as the accessor, so the accessor is written this->items()
    // in the rest of the test.
    const int items = this->items().nddDealPayment().RecordCount();
    // Row 0 is the header and the items take rows 1 to items, so row items + 1 is the empty row,
    // where typing a name makes a new item.
    typeInto(frame->Grid(), col("Name"), items + 1, QStringLiteral("监理服务费"));
    ASSERT_EQ(this->items().nddDealPayment().RecordCount(), items + 1) << "the period in progress takes new items";
    EXPECT_EQ(this->items()
                  .FindByName(QStringLiteral("监理服务费"))
                  ->ValueByName(QStringLiteral("CreatePhaseID"))
                  ->AsInteger(),
        2);
    const int cur = col("CurTotalPrice");
    EXPECT_TRUE(canEdit(frame->Grid(), cur, rowOf(kPayment)));
    EXPECT_FALSE(frame->ExprsEdit().isReadOnly());
    tender->SwitchPhase(1);
    // The tender and the pane are switched in two steps: the pane is told to read the state of the
    // newly viewed period before its cells are checked.
    frame->RefreshPhaseState();
    EXPECT_FALSE(canEdit(frame->Grid(), cur, rowOf(kPayment)));
    EXPECT_TRUE(frame->ExprsEdit().isReadOnly());
    EXPECT_FALSE(canEdit(frame->Grid(), col("RangePrice"), rowOf(kPayment))) << "the period is approved";
    EXPECT_FALSE(frame->Adapter().HasOption(TndGridDBAOption::aoAllowInsert));
    // The visibility of the actions is settled by UpdateActions, so it is called before the action
    // is asked.
    frame->UpdateActions();
    EXPECT_FALSE(frame->actnCanCalc()->isVisible()) << "audited periods cannot stop items";
}

// ---- insert and delete ------------------------------------------------------------

// "插入" (the tool bar's, Ctrl+Insert) opens the name cell of the row a new
// item takes: the name typed makes the item, and Escape leaves none behind.
TEST_F(DealPaymentPane, InsertOpensTheNameCellOfANewItem)
{
    make();
    showPane(*frame, 395, 420);
    TKXGrid& grid = frame->Grid();
    const int count = items().nddDealPayment().RecordCount();
    // Starts in another column, so the test shows that inserting moves to the Name column by
    // itself.
    selectItem(kPayment, "CurTotalPrice");
    TKxDbaInsert insert;
    insert.SetGrid(&grid);
    // The enabled state is computed by UpdateAction, so it has to run before the action is asked
    // or triggered.
    insert.UpdateAction();
    ASSERT_TRUE(insert.isEnabled());
    insert.trigger();
    ASSERT_TRUE(grid.Editing()) << "the name cell is open for typing";
    // The row after the last item: with 6 items and one header row this is row 7. The item count
    // is still unchanged at this point, as the name has not been entered.
    EXPECT_EQ(grid.Selection().GetCurrent(), QPoint(col("Name"), grid.FixedRowCount() + count));
    saveShot(*frame, QStringLiteral("TDealPaymentFrame_inserted"));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // Chinese characters have no key of their own in Qt, so each is sent as the text of an unknown
    // key. The focus widget is asked for each time, as the events must go to whatever holds the
    // focus then.
    for (const QChar ch : QStringLiteral("安全生产费"))
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(items().nddDealPayment().RecordCount(), count + 1);
    const TndDataRecord* made = items().FindByName(QStringLiteral("安全生产费"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(field(made, "CreatePhaseID"), QStringLiteral("2")) << "made in the period in progress";
    EXPECT_TRUE(ui.messages().isEmpty());

    // Ctrl+Insert opens the next one; Escape leaves no item behind.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_TRUE(grid.Editing());
    // One row further down than the first time, because the item just made has taken that row.
    EXPECT_EQ(grid.Selection().GetCurrent(), QPoint(col("Name"), grid.FixedRowCount() + count + 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(grid.Editing());
    // The count is compared with the state after the first insert, so a half-made item left by
    // Escape would be noticed.
    EXPECT_EQ(items().nddDealPayment().RecordCount(), count + 1);
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Where no item may be added, "插入" is off in the menus and Ctrl+Insert
// says why.
TEST_F(DealPaymentPane, InsertOnAPastPeriodSaysWhyNoItemIsAdded)
{
    make();
    showPane(*frame, 395, 420);
    tender->SwitchPhase(1);
    // The pane has to learn of the switch before the insert action asks it whether items may be
    // added.
    frame->RefreshPhaseState();
    TKXGrid& grid = frame->Grid();
    const int count = items().nddDealPayment().RecordCount();
    TKxDbaInsert insert;
    insert.SetGrid(&grid);
    insert.UpdateAction();
    EXPECT_FALSE(insert.isEnabled());
    grid.setFocus();
    selectItem(kPayment);
    // The key goes to the grid directly. The disabled action does not swallow it, and the user is
    // told the reason instead of nothing happening.
    QTest::keyClick(&grid, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Info),
        QStringList { QStringLiteral("当前查看的是历史期数据，不能新增合同支付项，请切换至最新一期。") });
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(items().nddDealPayment().RecordCount(), count);
}

// Deleting an item the user made takes its name and formula with it: from
// the pop-up, the tool bar's "删除" and Ctrl+Delete the user confirms first
// and 取消 keeps it. Items of the default list are refused without a question.
TEST_F(DealPaymentPane, DeletingAnItemTheUserMadeAsksFirst)
{
    make();
    showPane(*frame, 395, 420);
    TKXGrid& grid = frame->Grid();
    // Made through the helper in the period in progress, so the item counts as the user's own and
    // can be deleted.
    const int id = addUserItem(QStringLiteral("材料款"), QStringLiteral("htj/100"));
    const QString question = QStringLiteral("将删除合同支付项“材料款”。\n请确认是否执行删除操作");
    const std::vector<DeleteRoute> routes = deleteRoutes();
    for (const auto& route : routes) {
        SCOPED_TRACE(route.name);
        // Ctrl+Delete is a key of the grid, so the grid gets the focus before each route. The item
        // is selected again as well, so that each route starts from the same state.
        grid.setFocus();
        selectItem(id);
        ui.clear();
        // The answer is set up before the route runs, because the question is asked and answered
        // inside the call.
        ui.answerQuestions({ false });
        route.run();
        EXPECT_EQ(ui.texts(Kind::Question), QStringList { question });
        EXPECT_NE(item(id), nullptr) << "取消 keeps the item";
    }

    // Item 1 is predefined. No answer is prepared, as the refusal must come without a question.
    selectItem(1);
    ui.clear();
    toolBarDelete->trigger();
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty()) << "an item of the default list is not the user's";
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList { QStringLiteral("此项“%1”为预定义项，不允许删除！").arg(field(item(1), "Name")) });
    EXPECT_NE(item(1), nullptr);

    selectItem(id);
    ui.clear();
    ui.answerQuestions({ true });
    frame->actnDelete()->trigger();
    // Checked by id: the record must be gone from the data and not just from the grid.
    EXPECT_EQ(item(id), nullptr) << "确定 deletes it";
}

// A delete the data would refuse (an item holding an amount, a locked
// item, or one of them among the selected) says why once and at once,
// naming each item refused with its own reason and counting them among several,
// whichever way it comes, with no question, and no selected item goes.
TEST_F(DealPaymentPane, ARefusedDeleteSaysWhyBeforeAnyQuestion)
{
    make();
    showPane(*frame, 395, 420);
    TKXGrid& grid = frame->Grid();
    // The three items are added one after the other and so lie in adjacent rows in the order
    // spare, paid, locked. The ranges selected below depend on this order.
    const int spare = addUserItem(QStringLiteral("材料款"), QStringLiteral("htj/100"));
    const int paid = addUserItem(QStringLiteral("保险费"), QStringLiteral("htj/200"));
    const int locked = addUserItem(QStringLiteral("质保金"), QStringLiteral("htj/300"));
    // The amount and the lock are written to the records directly, giving two items that are
    // refused for different reasons.
    setNumber(paid, "TotalPrice", 1200);
    item(locked)->ValueByName(QStringLiteral("Locked"))->SetAsBoolean(true);
    const QString holdsAmount = QStringLiteral("该支付（扣款）项“保险费”存在数据，如需删除请先清除本期金额！");
    const std::vector<DeleteRoute> routes = deleteRoutes();
    // From spare to locked there are 3 selected rows. Two are refused, each with its own line in
    // row order, and the closing line counts 2 of 3. A single refused item gets its reason without
    // a count.
    const struct {
        const char* note;
        int first;
        int last;
        QString refusal;
    } cases[] = {
        { "an item holding an amount", paid, paid, holdsAmount },
        { "a locked item", locked, locked, QStringLiteral("该支付（扣款）项“质保金”已锁定，不可删除！") },
        { "one the user may delete above one holding an amount", spare, paid,
            holdsAmount + QStringLiteral("\n所选的 2 项中有 1 项不可删除，未删除任何一项。") },
        { "two refused below one the user may delete", spare, locked,
            holdsAmount
                + QStringLiteral("\n该支付（扣款）项“质保金”已锁定，不可删除！\n"
                                 "所选的 3 项中有 2 项不可删除，未删除任何一项。") },
        { "an item of the default list", 1, 1,
            QStringLiteral("此项“%1”为预定义项，不允许删除！").arg(field(item(1), "Name")) },
    };
    const int count = items().nddDealPayment().RecordCount();
    for (const auto& route : routes) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(route.name) + ": " + c.note);
            grid.setFocus();
            selectItem(c.first);
            // The range is set after the current cell, as moving the cell would otherwise replace
            // the selection.
            grid.Selection().SelectRows(rowOf(c.first), rowOf(c.last));
            ui.clear();
            route.run();
            EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
            EXPECT_EQ(ui.texts(Kind::Error), QStringList { c.refusal });
            // The count must hold for each route and case, since one refused item also keeps the
            // deletable ones selected with it.
            EXPECT_EQ(items().nddDealPayment().RecordCount(), count);
        }
    }
    EXPECT_NE(item(spare), nullptr);
}

// Items are reordered only in the period in progress. On a past period,
// where "插入" is refused, "上移" and "下移" are off as "插入" is, and
// Ctrl+Up or Ctrl+Down says why and moves nothing.
TEST_F(DealPaymentPane, MovesOnlyInThePeriodInProgress)
{
    make();
    showPane(*frame, 395, 420);
    TKXGrid& grid = frame->Grid();
    TKxDbaUpMove up;
    TKxDbaDownMove down;
    up.SetGrid(&grid);
    down.SetGrid(&grid);
    grid.setFocus();
    // Item 3 lies in the middle of the list, so it has a neighbour above and below and both moves
    // are possible.
    selectItem(kPayment);
    const int row = rowOf(kPayment);
    up.UpdateAction();
    down.UpdateAction();
    EXPECT_TRUE(up.isEnabled());
    EXPECT_TRUE(down.isEnabled());
    // Up and then down brings the item back to its row, so the second half of the test can compare
    // with the same row number.
    QTest::keyClick(&grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(rowOf(kPayment), row - 1) << "the period in progress reorders";
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(rowOf(kPayment), row);
    EXPECT_TRUE(ui.messages().isEmpty());

    tender->SwitchPhase(1);
    frame->RefreshPhaseState();
    // Selected again after the refresh, so that the actions are judged on the same item and differ
    // only in the period.
    selectItem(kPayment);
    up.UpdateAction();
    down.UpdateAction();
    EXPECT_FALSE(up.isEnabled());
    EXPECT_FALSE(down.isEnabled());
    const QString why = QStringLiteral("当前查看的是历史期数据，不能调整合同支付项的顺序，请切换至最新一期。");
    for (const int key : { Qt::Key_Up, Qt::Key_Down }) {
        SCOPED_TRACE(key);
        ui.clear();
        // The loop variable is an int, hence the cast back to a key. Both keys are sent although
        // the actions are off, and both must explain themselves with the same message.
        QTest::keyClick(&grid, Qt::Key(key), Qt::ControlModifier);
        EXPECT_EQ(ui.texts(Kind::Info), QStringList { why });
        EXPECT_EQ(rowOf(kPayment), row);
    }
}

TEST_F(DealPaymentPane, RowColoursFollowKindCreationAndThePeriod)
{
    // The viewed period is 2. Item 2 is out of the payable, item 3 belongs to the later period 3,
    // item 4 was made in the viewed period and item 5 in the earlier period 1. Item 5 therefore
    // keeps the colour of the grid.
    make();
    setField(item(2), "CalcType", QStringLiteral("3"));
    setField(item(3), "CreatePhaseID", QStringLiteral("3"));
    setField(item(4), "CreatePhaseID", QStringLiteral("2"));
    setField(item(5), "CreatePhaseID", QStringLiteral("1"));
    const struct {
        int id;
        TColor colour;
    } cases[] = {
        { kResult, TColors::RGB(0xA6, 0xCA, 0xF0) },
        { 2, TColors::RGB(0xE6, 0xE6, 0xE6) },
        { 3, TColors::RGB(0xC0, 0xC0, 0xC0) },
        { 4, kit::clInfoBk },
        { 5, 0x123456 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(colourOf(c.id), c.colour) << c.id;
}

TEST_F(DealPaymentPane, WithoutPeriodsAmountsStayEditableInTheWindowColour)
{
    // Without periods there is nothing to recalculate per period, so that action is off, while the
    // amounts can still be typed.
    make(0, 0);
    showPane(*frame, 395, 420);
    EXPECT_TRUE(canEdit(frame->Grid(), col("CurTotalPrice"), rowOf(kPayment)));
    EXPECT_FALSE(frame->ExprsEdit().isReadOnly());
    EXPECT_EQ(colourOf(kPayment), TColors::clWindow);
    frame->UpdateActions();
    EXPECT_FALSE(frame->actnCalculatePhasePay()->isEnabled());
    saveShot(*frame, QStringLiteral("TDealPaymentFrame_no_period"));
}

TEST_F(DealPaymentPane, TheHintOfAFormulaAmountNamesItsDeadline)
{
    make();
    showPane(*frame, 395, 420);
    const QPoint cell(col("CurTotalPrice"), rowOf(kPayment));
    // The amount has to come from a formula, since the hint is given for calculated amounts and
    // not for typed ones.
    typeInto(frame->Grid(), cell.x(), cell.y(), QStringLiteral("htj/1000"));
    // Written directly and chosen far above the amount, so that the limit does not cut the
    // calculated figure.
    setNumber(kPayment, "RangePrice", 1e9);
    EXPECT_FALSE(frame->CellHint(cell)) << "no deadline: the grid's own hint";
    setField(item(kPayment), "PlanType", QStringLiteral("1"));
    // The viewed period is 2. A deadline of 5 is still ahead, so the hint names the deadline
    // alone. With a deadline of 2 the condition 2 >= 2 holds, and the hint adds that the amount
    // has to go up to the limit at once.
    setNumber(kPayment, "PlanDeadline", 5);
    EXPECT_EQ(frame->CellHint(cell), QStringLiteral("计提期限为（计量期数 >= 5）"));
    setNumber(kPayment, "PlanDeadline", 2);
    ASSERT_FALSE(text(frame->Grid(), cell.x(), cell.y()).isEmpty());
    EXPECT_EQ(frame->CellHint(cell),
        QStringLiteral("已达到计提期限，使用公式计算的当期金额须一次性计提至限额\n计提期限为（计量期数 >= 2）"));
    // The plan stays on the item and just the formula goes, so the missing hint is due to the
    // formula.
    setField(item(kPayment), "Formula", QString());
    EXPECT_FALSE(frame->CellHint(cell)) << "a typed amount has no deadline hint";
    EXPECT_FALSE(frame->CellHint(QPoint(col("Name"), cell.y())));
}

// ---- stop and out of the payable ---------------------------------------------------

TEST_F(DealPaymentPane, StoppingANewItemMakesItsRowAndResumingUndoesIt)
{
    // One period without audit rounds, so that it is still a draft. Stopping and resuming items is
    // offered in that state.
    make(1, 0);
    showPane(*frame, 395, 420);
    ASSERT_TRUE(tender->CanEditDraftPhase());
    // Without a formula the item has no payment record in the period yet, which the next check
    // confirms. Stopping it then has to make the record that carries the flag.
    const int id = addUserItem(QStringLiteral("材料款"), QString());
    ASSERT_EQ(pay()->FindRecord(id), nullptr);
    selectItem(id);
    frame->UpdateActions();
    EXPECT_TRUE(frame->actnCanCalc()->isVisible());
    EXPECT_EQ(frame->actnCanCalc()->text(), QStringLiteral("停用"));

    frame->actnCanCalcExecute();
    ASSERT_NE(pay()->FindRecord(id), nullptr);
    // The flag is kept in two places, on the item and on its row in the period, and both have to
    // agree.
    EXPECT_TRUE(stopped(pay()->FindRecord(id)));
    EXPECT_TRUE(stopped(item(id)));
    EXPECT_EQ(colourOf(id), TColors::RGB(0xC0, 0xC0, 0xC0));
    frame->UpdateActions();
    EXPECT_EQ(frame->actnCanCalc()->text(), QStringLiteral("启用"));

    frame->actnCanCalcExecute();
    EXPECT_FALSE(stopped(item(id)));
    EXPECT_EQ(colourOf(id), kit::clInfoBk) << "made in the viewed period";

    // With an amount, stopping takes it out of the period and of the result.
    typeInto(frame->Grid(), col("CurTotalPrice"), rowOf(id), QStringLiteral("htj/100"));
    const double amount = periodAmount(id);
    ASSERT_GT(amount, 0);
    const double result = periodAmount(kResult);
    selectItem(id);
    frame->actnCanCalcExecute();
    EXPECT_EQ(periodAmount(id), 0);
    // The item is a payment, so the result falls by exactly its former amount once that amount is
    // 0.
    EXPECT_DOUBLE_EQ(periodAmount(kResult), result - amount);

    selectItem(1);
    frame->UpdateActions();
    EXPECT_FALSE(frame->actnCanCalc()->isVisible()) << "a predefined item";
    EXPECT_FALSE(frame->actnWithoutCalcCurPay()->isVisible());
}

TEST_F(DealPaymentPane, AnItemTakenOutOfThePayableLeavesTheResult)
{
    make(1, 0);
    showPane(*frame, 395, 420);
    // Made without a formula. The formula is typed in the grid next, so that the amount takes the
    // same path as a user's.
    const int id = addUserItem(QStringLiteral("暂扣款"), QString());
    typeInto(frame->Grid(), col("CurTotalPrice"), rowOf(id), QStringLiteral("htj/200"));
    // Recalculated before the figures are noted, so the later difference is due to taking the item
    // out and not to a pending calculation.
    frame->actnCalculatePhasePayExecute();
    const double withIt = periodAmount(kResult);
    const double amount = periodAmount(id);
    ASSERT_GT(amount, 0);
    selectItem(id);
    frame->UpdateActions();
    ASSERT_TRUE(frame->actnWithoutCalcCurPay()->isVisible());
    frame->actnWithoutCalcCurPayExecute();
    EXPECT_EQ(item(id)->ValueByName(QStringLiteral("CalcType"))->AsInteger(), 3);
    // Unlike stopping, this keeps the item's own amount and removes it from the result alone.
    EXPECT_DOUBLE_EQ(periodAmount(kResult), withIt - amount);
    EXPECT_EQ(periodAmount(id), amount) << "still calculated, counted in no total";
    EXPECT_EQ(colourOf(id), TColors::RGB(0xE6, 0xE6, 0xE6));
    frame->UpdateActions();
    EXPECT_FALSE(frame->actnWithoutCalcCurPay()->isVisible()) << "there is no way back";
}

// ---- the deadline dialog -------------------------------------------------------------

class DealPayPlan : public DealPaymentPane
{
protected:
    void SetUp() override
    {
        // Made for each test of the dialog, which therefore do not call make() themselves. The
        // large limit makes the item one that may have a deadline.
        make();
        setNumber(kPayment, "RangePrice", 1e8);
        // Price changes measured on the ledger, so that the change amount
        // holds both kinds.
        TBillsRecord* root = TLedgerModules::Of(*tender)->BillsData().FindRecord(1);
        // Both kinds of change are raised on the root record. With odd amounts for each, a sum
        // that left one of them out would miss the expected figure.
        root->AddQcTotalPrice()->SetAsFloat(root->AddQcTotalPrice()->AsFloat() + 1000.25);
        root->AddPcTotalPrice()->SetAsFloat(root->AddPcTotalPrice()->AsFloat() + 500.5);
    }
    double ledger(BillsAmount kind) const { return TLedgerModules::Of(*tender)->BillsData().GetBillsTotal(kind); }
};

TEST_F(DealPayPlan, TheChangeLimitIsCheckedAgainstTheTotalThePlanReaches)
{
    // The figure the dialog has to compare with: quantity changes and price changes together.
    const double changed = ledger(BillsAmount::AddQc) + ledger(BillsAmount::AddPc);
    ASSERT_GT(ledger(BillsAmount::AddPc), 0);
    const struct {
        const char* note;
        double limit;
        bool accepted;
        bool reached;
    } cases[] = {
        { "a cent below what is measured", changed - 0.01, false, false },
        { "equal", changed, true, true },
        { "a cent above", changed + 0.01, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        ui.clear();
        TDealPayPlanForm form(*item(kPayment), *tender);
        // The main choice comes first, since the kinds of amount belong to it. Kind 2 with
        // sub-kind 2 is the deadline on the measured change amount.
        form.SetKind(2);
        form.SetSubKind(2);
        // Written with two decimals, so the limit in the box is the exact cent meant by the case
        // and does not carry floating point digits.
        form.LimitEdit().setText(QString::number(c.limit, 'f', 2));
        EXPECT_EQ(form.TryAccept(), c.accepted);
        // A refused limit has to name the measured figure, and nothing may be saved, so the case
        // ends here.
        if (!c.accepted) {
            EXPECT_EQ(ui.texts(Kind::Error),
                QStringList { QStringLiteral("当前“累计变更计量金额”已计量至%1，限制金额应大于该值！")
                                  .arg(QString::number(changed, 'f', 2)) });
            continue;
        }
        form.SaveToRecord();
        EXPECT_EQ(planType(), 2);
        EXPECT_EQ(item(kPayment)->ValueByName(QStringLiteral("PlanSubType"))->AsInteger(), 2);
        // The condition is met at "equal or more": a limit equal to the measured amount is
        // accepted and already reached, a cent above is accepted and still open.
        EXPECT_EQ(items().IsPlanReached(*item(kPayment)), c.reached);
    }
}

TEST_F(DealPayPlan, AFormulaLimitShowsItsValueAndKeepsIt)
{
    TDealPayPlanForm form(*item(kPayment), *tender);
    EXPECT_TRUE(form.KindButton(0).isChecked());
    EXPECT_FALSE(form.PeriodsGroup().isEnabled());
    EXPECT_FALSE(form.AmountGroup().isEnabled());
    // The form is not shown at this point, so isVisible would be false for any child. isVisibleTo
    // tells whether the label would appear together with the form.
    EXPECT_FALSE(form.NoteLabel().isVisibleTo(&form));
    form.SetKind(2);
    EXPECT_TRUE(form.AmountGroup().isEnabled());
    EXPECT_TRUE(form.SubKindButton(0).isChecked());
    form.SetSubKind(1);
    form.LimitEdit().setText(QStringLiteral("htj*2"));
    // Setting the text from code does not evaluate it, so the evaluation is asked for here.
    form.UpdateResult();
    EXPECT_EQ(form.ValueLabel().text(), QStringLiteral("24691357"));
    EXPECT_EQ(form.ResultLabel().text(), QStringLiteral("当 累计合同计量金额 >= 24691357.00 时"));
    EXPECT_TRUE(form.NoteLabel().isVisibleTo(&form));
    ASSERT_TRUE(form.TryAccept());
    // Accepting checks the input and saving writes it, so both calls are needed before the record
    // is read.
    form.SaveToRecord();
    EXPECT_EQ(item(kPayment)->ValueByName(QStringLiteral("PlanDeadline"))->AsFloat(), 24691357);
    EXPECT_EQ(field(item(kPayment), "PDFormula"), QStringLiteral("htj*2"));

    // Opened again, the stored figure is shown as it is, not recomputed.
    setNumber(kPayment, "PlanDeadline", 5000);
    TDealPayPlanForm again(*item(kPayment), *tender);
    EXPECT_TRUE(again.KindButton(2).isChecked());
    EXPECT_TRUE(again.SubKindButton(1).isChecked());
    EXPECT_EQ(again.LimitEdit().text(), QStringLiteral("htj*2"));
    EXPECT_EQ(again.ValueLabel().text(), QStringLiteral("5000"));
    EXPECT_EQ(again.ResultLabel().text(), QStringLiteral("当 累计合同计量金额 >= 5000.00 时"));
    showPane(again, 403, 259);
    saveShot(again, QStringLiteral("TDealPayPlanForm_amount"));
}

TEST_F(DealPayPlan, ThePeriodDeadlineStaysBetweenTwoAndFifty)
{
    TDealPayPlanForm form(*item(kPayment), *tender);
    form.SetKind(1);
    EXPECT_TRUE(form.PeriodsGroup().isEnabled());
    EXPECT_FALSE(form.AmountGroup().isEnabled());
    EXPECT_EQ(form.ResultLabel().text(), QStringLiteral("当 计量期数 >= 2 时，"));
    // The box opens at its lower bound of 2, so a step down must leave it there. The same is tried
    // upwards from 50.
    form.PeriodsEdit().stepDown();
    EXPECT_EQ(form.PeriodsEdit().value(), 2);
    form.PeriodsEdit().setValue(50);
    form.PeriodsEdit().stepUp();
    EXPECT_EQ(form.PeriodsEdit().value(), 50);
    EXPECT_EQ(form.ResultLabel().text(), QStringLiteral("当 计量期数 >= 50 时，"));
    // Choosing no deadline after one of 50 periods must also clear the figure, so 0 is saved and
    // not the 50 still entered in the box.
    form.SetKind(0);
    EXPECT_EQ(form.ResultLabel().text(), QStringLiteral("无"));
    ASSERT_TRUE(form.TryAccept());
    form.SaveToRecord();
    EXPECT_EQ(planType(), 0);
    EXPECT_EQ(item(kPayment)->ValueByName(QStringLiteral("PlanDeadline"))->AsFloat(), 0);
}

TEST_F(DealPayPlan, EnterInTheLimitEvaluatesItAndMovesToOk)
{
    TDealPayPlanForm form(*item(kPayment), *tender);
    // Shown before the focus is set, because the keys and the focus check need a window on the
    // screen.
    showPane(form, 403, 259);
    form.SetKind(2);
    form.LimitEdit().setFocus();
    QTest::keyClicks(&form.LimitEdit(), QStringLiteral("4321.5"));
    // Enter in a dialog usually presses its default button. Here it has to evaluate the limit and
    // move the focus on, so the user sees the result before confirming.
    QTest::keyClick(&form.LimitEdit(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible()) << "Enter does not close the dialog";
    EXPECT_TRUE(form.OkButton().hasFocus());
    EXPECT_EQ(form.ValueLabel().text(), QStringLiteral("4321.5"));
    EXPECT_EQ(form.ResultLabel().text(), QStringLiteral("当 累计完成计量金额 >= 4321.50 时"));
}

// ---- docked in the work area ------------------------------------------------------------

TEST_F(DealPaymentPane, TheWorkAreaDocksThePaneAndRefreshesIt)
{
    // Opens the tender without make(), as the work area creates the pane itself and the frame
    // member stays empty.
    open();
    TProjectFrame area(*tender);
    area.resize(1200, 600);
    // Looked up by object name and then cast, so a widget of another class under that name gives
    // null and stops the test.
    auto* pane = dynamic_cast<TDealPaymentFrame*>(
        area.AssistantPages()->findChild<QWidget*>(QStringLiteral("TDealPaymentFrame")));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->parentWidget()->objectName(), QStringLiteral("jpsAssistantDealPayment"));
    EXPECT_TRUE(canEdit(pane->Grid(), colOf(pane->Adapter(), "CurTotalPrice"), 1));
    tender->SwitchPhase(1);
    // The pane is not told of the period directly. The work area has to pass the refresh on to
    // what is docked in it.
    area.RefreshFrames();
    EXPECT_FALSE(canEdit(pane->Grid(), colOf(pane->Adapter(), "CurTotalPrice"), 1));
}

TEST_F(DealPaymentPane, TwelveDigitAmountsAndEveryCaptionFitTheirColumnsAt1366By768)
{
    open();
    // The typed amount must come back digit by digit at 3, 0 and 2 decimals. A double carries
    // about 15 significant digits, which 12 digits before the point and 3 after it use up.
    const struct {
        int digits;
        const char* typed;
        const char* shown;
    } cases[] = {
        { 3, "123456789012.345", "123456789012.345" }, // fifteen digits, all a double shows
        { 0, "123456789012", "123456789012" }, { 2, "123456789012.34", "123456789012.34" }, // the picture's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        TDecimalManager& decimals = tender->Properties().DecimalManager();
        // The payment gets decimals of its own, and they are set before the work area is made, so
        // the pane starts with them. The area is built anew in each case.
        decimals.SetDealPayAlone(true);
        decimals.DealPayDecimal().TotalPrice().SetDigits(c.digits);
        // The work area as a 1366 x 768 screen leaves it below the main
        // window's menu, tool bar, tabs and status bar; the pane keeps its
        // fixed width.
        TProjectFrame area(*tender);
        area.resize(1366, 660);
        area.show();
        QApplication::setActiveWindow(&area);
        // The column rectangles are measured later, so the window has to be laid out and exposed
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.AssistantButton(TProjectFrame::aDealPayment)->click();
        auto* pane = area.AssistantPages()->findChild<TDealPaymentFrame*>(QStringLiteral("TDealPaymentFrame"));
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->isVisible());
        TKXGrid& grid = pane->Grid();
        TndGridDBA& adapter = pane->Adapter();
        // A minus sign, 12 digits before the point and 4 after it make these the widest texts
        // expected in the two limit columns.
        setNumber(kPayment, "RangePrice", -987654321098.7654);
        setNumber(kPayment, "StartedPrice", 123456789012.3456);
        // The frame member is empty here, so helpers that use it, such as col and selectItem,
        // cannot be called. rowOf works because it reads the data alone.
        typeInto(grid, colOf(adapter, "CurTotalPrice"), rowOf(2), QString::fromLatin1(c.typed));
        // The separators between the thousands are removed, as the digits are what is compared.
        // The width checks below measure the text with them.
        ASSERT_EQ(text(grid, colOf(adapter, "CurTotalPrice"), rowOf(2)).remove(QLatin1Char(',')),
            QString::fromLatin1(c.shown));
        EXPECT_EQ(text(grid, colOf(adapter, "RangePrice"), 0), QStringLiteral("付(扣)款限额"));

        for (int col = grid.FixedColCount(); col < grid.ColCount(); ++col) {
            TndGridColumn* column = nullptr;
            // Stops at a grid column without a field column behind it, since the title and the
            // font are read from it next.
            ASSERT_TRUE(adapter.ColumnAtGridCol(col, column) && column) << col;
            const TndGridColumnTitle& title = column->Title();
            SCOPED_TRACE(column->FieldName().toStdString());
            // Measured as the grid draws: the cell's rectangle less its
            // margins (and the title's own beside the caption).
            const QRect header = TKxGridGeometry(grid).CellRectToClient(CellBlock(col, 0));
            const QString caption = text(grid, col, 0);
            EXPECT_LE(QFontMetrics(title.Font()).horizontalAdvance(caption),
                GridCellTextWidth(header.adjusted(title.LeftMargin(), 0, -title.RightMargin(), 0), 2))
                << caption.toStdString();
            const QFontMetrics metrics(column->Font());
            for (int row = grid.FixedRowCount(); row < grid.RowCount(); ++row) {
                const QString shown = text(grid, col, row);
                // The width is taken cell by cell from the real layout, so a change of the column
                // width, the margins or the font is noticed here.
                const int width = GridCellTextWidth(TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row)), 2);
                EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
                // The second check uses the grid's own fitting function: if it returns the text
                // unchanged, nothing would be cut off in painting.
                EXPECT_EQ(FitGridCellText(metrics, width, shown), shown);
            }
        }
        // The limits scrolled into view for the picture.
        grid.SetCurRow(rowOf(kPayment));
        grid.SetCurCol(colOf(adapter, "RangePrice"));
        grid.SetLeftCol(colOf(adapter, "EndTotalPrice"));
        if (c.digits == 2)
            saveShot(area, QStringLiteral("TDealPaymentFrame_1366x768_12_digits"));
    }
}

TEST_F(DealPaymentPane, PictureOfThePane)
{
    make();
    setNumber(kPayment, "RangePrice", 200000);
    // Sets one item as made in the viewed period, so the picture shows that row colour beside the
    // others.
    setField(item(2), "CreatePhaseID", QStringLiteral("2"));
    showPane(*frame, 395, 460);
    // One amount comes from a formula and one is typed as a number, on the deduction, so the
    // picture holds both kinds.
    typeInto(frame->Grid(), col("CurTotalPrice"), rowOf(2), QStringLiteral("htj/100"));
    typeInto(frame->Grid(), col("CurTotalPrice"), rowOf(4), QStringLiteral("5000"));
    selectItem(kPayment, "CurTotalPrice");
    EXPECT_TRUE(frame->ParameterGrid().isVisible());
    // The list of parameters is open from the start. One known name in it shows that it is filled.
    EXPECT_EQ(text(frame->ParameterGrid(), 2, 5), QStringLiteral("ybbqwc"));
    saveShot(*frame, QStringLiteral("TDealPaymentFrame"));
    // The button toggles the list, so it is pressed twice and the pane ends as it began.
    frame->HelpButton().click();
    EXPECT_FALSE(frame->ParameterGrid().isVisible());
    frame->HelpButton().click();
    EXPECT_TRUE(frame->ParameterGrid().isVisible());
}

} // namespace
