/*
 * Tests the search pane and the page of other measured items, each over a tender opened by its
 * fixture. The search tests press the mode and search buttons and read the result set behind the
 * grid, then follow a double click from a result to the current record of the ledger or
 * measurement tree. The tests of the other items edit and delete through the grids and compare the
 * messages the user would see. What may be edited or deleted depends on the viewed period, so
 * after switching the tender a test calls RefreshPhaseState before it looks at the page.
 */
#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/othermeasure/TOtherMeasureModules.h"
#include "measure/othermeasure/TOtherMeasureOnceData.h"
#include "measure/othermeasure/TOtherMeasurePhaseData.h"
#include "measure/search/TSearchModule.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "tests/support/Shots.h"
#include "tests/ui/panes/PaneFixture.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/panes/TSearchFrame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace
{

using Mode = TSearchFrame::Mode;

class SearchPane : public PaneTest
{
protected:
    SearchPane()
    {
        open();
        // The pane works on the search data alone and not on the tender. It reaches the trees only
        // through what the search module does with a double click.
        frame = std::make_unique<TSearchFrame>(TSearchModule::Of(*tender)->Data());
        showPane(*frame, 560, 360);
    }
    // The one record set that every search fills, whatever its mode, so a count has to be kept in
    // a local before the next search.
    TRecordSet& results() { return TSearchModule::Of(*tender)->Data().cdsSearch(); }

    std::unique_ptr<TSearchFrame> frame;
};

} // namespace

TEST_F(SearchPane, TheKeywordCountsOnlyInTextMode)
{
    EXPECT_EQ(frame->CheckedMode(), Mode::Text);
    EXPECT_TRUE(frame->KeywordEdit().isEnabled());
    EXPECT_EQ(frame->KeywordEdit().toolTip(), QStringLiteral("超计模式下，不可以使用关键字搜索"));
    struct Case {
        Mode mode;
        bool keyword;
    };
    // Text stands last, so the keyword field has to come back after the three modes that disable
    // it, and not just be enabled at the start.
    const Case cases[] = { { Mode::OverMeasured, false }, { Mode::Unfinished, false }, { Mode::Attachment, false },
        { Mode::Text, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        frame->ModeButton(c.mode).click();
        EXPECT_EQ(frame->KeywordEdit().isEnabled(), c.keyword);
    }
}

TEST_F(SearchPane, EachModeReplacesTheResults)
{
    // A name of a leaf bill of the ledger, searched as text.
    const QString name = static_cast<const TBillsRecord*>(firstLeafBill()->GetRecord())->Name()->AsString();
    frame->KeywordEdit().setText(name);
    frame->SearchButton().click();
    const int found = results().RecordCount();
    ASSERT_GT(found, 0);
    TKXGrid& grid = frame->Grid();
    EXPECT_EQ(text(grid, frame->Adapter().GridColOfField(QStringLiteral("Name")), 1), name);
    EXPECT_EQ(text(grid, 1, 0), QStringLiteral("项目节编号"));
    // A header row, the results and three empty rows below them.
    EXPECT_EQ(grid.RowCount(), 1 + found + 3);
    saveShot(*frame, QStringLiteral("pane_search_text"));

    // In "漏计" the keyword is ignored: the same search with or without it.
    frame->ModeButton(Mode::Unfinished).click();
    frame->SearchButton().click();
    const int unfinished = results().RecordCount();
    // The keyword still holds the bill's name at this point. Finding more than the text search did
    // shows that it no longer narrows the results.
    EXPECT_GT(unfinished, found);
    // A disabled edit still takes text from code, so a keyword that matches nothing can be put in.
    // An unchanged count then proves that the mode doesn't read it.
    frame->KeywordEdit().setText(QStringLiteral("不存在的名称"));
    frame->SearchButton().click();
    EXPECT_EQ(results().RecordCount(), unfinished);
    saveShot(*frame, QStringLiteral("pane_search_unfinished"));
    // "超计" over a ledger measured within its quantities finds nothing.
    frame->ModeButton(Mode::OverMeasured).click();
    frame->SearchButton().click();
    // The earlier results have to be cleared as well: a search that finds nothing must not leave
    // the old rows standing.
    EXPECT_EQ(results().RecordCount(), 0);
}

TEST_F(SearchPane, DoubleClickLocatesInTheTargetView)
{
    frame->ModeButton(Mode::Unfinished).click();
    frame->SearchButton().click();
    // Row 2 of the grid is the second result, so at least two are needed.
    ASSERT_GT(results().RecordCount(), 1);
    const int row = 2;
    TKXGrid& grid = frame->Grid();
    // Making the row current also moves the result set to that record, which is why the ID read
    // next belongs to the row that is double-clicked.
    grid.SetCurRow(row);
    const int id = results().FieldByName(QStringLiteral("ID")).AsInteger();
    TndIDTree& compile = TLedgerModules::Of(*tender)->CompileData().Tree();
    TndIDTree& measure = TMeasureModule::Of(*tender)->MeasureData()->Tree();
    // 0 sends the double click to the ledger's tree and 1 to that of the measurement. Both know
    // the bill by the same ID, so one result serves for the two checks.
    frame->SearchTarget = 0;
    doubleClick(grid, 2, row);
    EXPECT_EQ(compile.DataView()->Current(), compile.FindNode(id)->GetRecord());
    frame->SearchTarget = 1;
    grid.SetCurRow(1);
    grid.SetCurRow(row);
    doubleClick(grid, 2, row);
    EXPECT_EQ(measure.DataView()->Current(), measure.FindNode(id)->GetRecord());
    // The empty rows below the results locate nothing.
    doubleClick(grid, 2, 1 + results().RecordCount() + 1);
    EXPECT_EQ(measure.DataView()->Current(), measure.FindNode(id)->GetRecord());
}

namespace
{

class OtherMeasurePage : public PaneTest
{
protected:
    OtherMeasurePage()
    {
        open();
        // The two items are added before the page is built, so its grid starts with them in rows 1
        // and 2. They have a name but no code, which is why the delete question further down names
        // them without one.
        TndDataView& view = TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase();
        for (const char* name : { "临时用地补偿", "安全生产费" }) {
            TndDataRecord* record = view.AddRecord();
            setField(record, "Name", QString::fromUtf8(name));
        }
        frame = std::make_unique<TOtherMeasureFrame>(*tender);
        showPane(*frame, 900, 240);
    }
    int col(const char* field) { return colOf(frame->PhaseAdapter(), field); }

    std::unique_ptr<TOtherMeasureFrame> frame;
};

} // namespace

TEST_F(OtherMeasurePage, TheViewedPeriodDecidesWhatMayChange)
{
    TKXGrid& grid = frame->PhaseGrid();
    EXPECT_EQ(text(grid, col("CurTotalPrice"), 0), QStringLiteral("本期金额"));
    EXPECT_EQ(text(grid, col("Name"), 2), QStringLiteral("安全生产费"));
    struct Case {
        int period;
        bool inProgress;
    };
    // The last period is measured now; the first is approved.
    const Case cases[] = { { 2, true }, { 1, false }, { 2, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        tender->SwitchPhase(c.period);
        frame->RefreshPhaseState();
        EXPECT_EQ(tender->IsPhaseInProgress(), c.inProgress);
        // Whether the current amount may be edited depends on the measurement being read-only, not
        // on the period alone, so the expected value is taken from the tender. The total of
        // earlier periods can't be edited in either period.
        EXPECT_EQ(canEdit(grid, col("CurTotalPrice"), 1), !tender->IsMeasureReadOnly());
        EXPECT_FALSE(canEdit(grid, col("PreTotalPrice"), 1));
        EXPECT_EQ(frame->PhaseAdapter().CanInsert(), c.inProgress);
        EXPECT_EQ(frame->PhaseAdapter().CanDelete(), c.inProgress);
        EXPECT_EQ(canEdit(grid, col("Name"), 1), c.inProgress);
        if (!c.inProgress)
            saveShot(*frame, QStringLiteral("page_other_measure_approved"));
    }
    typeInto(grid, col("CurTotalPrice"), 1, QStringLiteral("1234"));
    EXPECT_EQ(text(grid, col("CurTotalPrice"), 1), QStringLiteral("1234"));
    saveShot(*frame, QStringLiteral("page_other_measure_phase"));
}

TEST_F(OtherMeasurePage, TabsShowTheirPagesAndPressOnlyThemselves)
{
    EXPECT_EQ(frame->CurrentPage(), 0);
    EXPECT_TRUE(frame->Tab(0).isChecked());
    // Tab 1 is clicked twice in a row, since a checkable button that merely toggled would come up
    // again on the second click. With two tabs, 1 - page is the other one.
    for (int page : { 1, 1, 0 }) {
        SCOPED_TRACE(page);
        frame->Tab(page).click();
        EXPECT_EQ(frame->CurrentPage(), page);
        EXPECT_TRUE(frame->Tab(page).isChecked());
        EXPECT_FALSE(frame->Tab(1 - page).isChecked());
    }
    frame->Tab(1).click();
    EXPECT_EQ(text(frame->OnceGrid(), colOf(frame->OnceAdapter(), "OmDateTime"), 0), QStringLiteral("日期"));
    saveShot(*frame, QStringLiteral("page_other_measure_once"));
}

namespace
{

using Kind = IUserInteraction::Kind;

// The ways a user deletes the selected items of a page: the tool bar's
// "删除" (the main window's action on the focused grid) and Ctrl+Delete.
struct ItemDeleteRoute {
    const char* name;
    std::function<void(TKXGrid& grid)> run;
};

const ItemDeleteRoute kItemDeleteRoutes[] = {
    { "the tool bar",
        [](TKXGrid& grid) {
            // The action is made for this one delete and pointed at the grid, so it works without
            // a main window to hand it the focus.
            TKxDbaDelete toolBar;
            toolBar.SetGrid(&grid);
            toolBar.trigger();
        } },
    { "Ctrl+Delete", [](TKXGrid& grid) { QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier); } },
};

} // namespace

// 400 more items, every second measured in an earlier period and QT-002
// added in an earlier one: a selection holding such items says once, before
// any question, why each of them cannot go (the first five, then how many),
// and none goes; a selection of items that may go is named in the question
// and goes once confirmed.
TEST_F(OtherMeasurePage, ADeleteSaysOnceWhyItemsCannotGoAndAsksForTheRest)
{
    TndDataView& view = TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase();
    // Holds the grid back while the 400 records go in. It must be matched by EndUpdate before the
    // rows are used.
    frame->PhaseAdapter().BeginUpdate();
    for (int i = 0; i < 400; ++i) {
        TndDataRecord* item = view.AddRecord();
        setField(item, "Code", QStringLiteral("QT-%1").arg(i, 3, 10, QLatin1Char('0')));
        setField(item, "Name", QStringLiteral("其他项%1").arg(i));
        // Gives the 200 items with odd numbers an amount from earlier periods. Item 2 is even, so
        // its refusal for having been added earlier comes on top of these, and 201 items in all
        // can't go.
        if (i % 2 == 1)
            setField(item, "PreTotalPrice", QStringLiteral("1000"));
        if (i == 2)
            setField(item, "CreatePhaseID", QString::number(tender->PhaseIndex() - 1));
    }
    frame->PhaseAdapter().EndUpdate();
    ASSERT_EQ(view.RecordCount(), 402);
    // The first arg fills the padded number and the second the plain one, so 001 and 1 give
    // “QT-001 其他项1”.
    const QString measured = QStringLiteral("“QT-%1 其他项%2”往期已计量，不允许删除");
    const QString addedBefore = QStringLiteral("“QT-002 其他项2”为往期添加数据，不允许删除");
    const struct {
        const char* what;
        int firstRow;
        int lastRow;
        QStringList lines;
    } selections[] = {
        { "QT-001 .. QT-004", 4, 7,
            { measured.arg(QStringLiteral("001")).arg(1), addedBefore, measured.arg(QStringLiteral("003")).arg(3),
                QStringLiteral("所选的 4 项中有 3 项不可删除，未删除任何一项。") } },
        { "all of them", 1, 402,
            { measured.arg(QStringLiteral("001")).arg(1), addedBefore, measured.arg(QStringLiteral("003")).arg(3),
                measured.arg(QStringLiteral("005")).arg(5), measured.arg(QStringLiteral("007")).arg(7),
                QStringLiteral("……等 201 项"), QStringLiteral("所选的 402 项中有 201 项不可删除，未删除任何一项。") } },
    };
    TKXGrid& grid = frame->PhaseGrid();
    for (const auto& selection : selections) {
        for (const ItemDeleteRoute& route : kItemDeleteRoutes) {
            SCOPED_TRACE(route.name);
            SCOPED_TRACE(selection.what);
            grid.setFocus();
            grid.Selection().SelectRows(selection.firstRow, selection.lastRow);
            ui.clear();
            route.run(grid);
            EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
            EXPECT_EQ(ui.texts(Kind::Error), QStringList { selection.lines.join(QLatin1Char('\n')) });
            EXPECT_EQ(view.RecordCount(), 402);
        }
    }

    // The two items typed in this period and QT-000: 取消 keeps them, 确定
    // deletes those three and no other.
    const QString question
        = QStringLiteral("将删除其他计量项“临时用地补偿”、“安全生产费”、“QT-000 其他项0”。\n请确认是否执行删除操作");
    // The refusal comes first, as the same three rows must still be there for the second round.
    // Confirming then leaves 402 - 3 = 399 items.
    for (const bool confirm : { false, true }) {
        SCOPED_TRACE(confirm);
        grid.setFocus();
        grid.Selection().SelectRows(1, 3);
        ui.clear();
        ui.answerQuestions({ confirm });
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(ui.texts(Kind::Question), QStringList { question });
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
        EXPECT_EQ(view.RecordCount(), confirm ? 399 : 402);
    }
    // With the first three rows gone, QT-001 has moved up from row 4, so the right rows were
    // deleted and not just the right number.
    EXPECT_EQ(text(grid, col("Code"), 1), QStringLiteral("QT-001"));
}

// The one-off items say why in the same way, and in an earlier period,
// where the period grid deletes nothing, Ctrl+Delete says why instead of
// asking.
TEST_F(OtherMeasurePage, OneOffItemsAndAnEarlierPeriodSayWhyBeforeAnyQuestion)
{
    TndDataView& once = TOtherMeasureOnceModule::Of(*tender)->Data().ndvOnce();
    const struct {
        const char* code;
        const char* amount;
        // An item is held back when it has an amount and comes from an earlier period. QD-1 meets
        // both; QD-2 has no amount and QD-3 was added in period 2, so just one of the three can't
        // go, and its refusal keeps the others too.
        const char* createdIn;
    } items[] = { { "QD-1", "500", "1" }, { "QD-2", "0", "1" }, { "QD-3", "800", "2" } };
    for (const auto& item : items) {
        TndDataRecord* record = once.AddRecord();
        setField(record, "Code", QString::fromUtf8(item.code));
        setField(record, "TotalPrice", QString::fromUtf8(item.amount));
        setField(record, "CreatePhaseID", QString::fromUtf8(item.createdIn));
    }
    frame->Tab(1).click();
    TKXGrid& grid = frame->OnceGrid();
    grid.setFocus();
    grid.Selection().SelectRows(1, 3);
    ui.clear();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList { QStringLiteral("“QD-1”往期已计量，不允许删除\n所选的 3 项中有 1 项不可删除，未删除任何一项。") });
    EXPECT_EQ(once.RecordCount(), 3);

    // The period grid refuses here as a whole, before it looks at the single items. That is why an
    // Info is expected and not the Error that lists items, even for an item that could go in
    // period 2.
    tender->SwitchPhase(1);
    frame->RefreshPhaseState();
    frame->Tab(0).click();
    TKXGrid& phase = frame->PhaseGrid();
    phase.setFocus();
    phase.Selection().SelectRows(1, 1);
    ui.clear();
    QTest::keyClick(&phase, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
    EXPECT_EQ(ui.texts(Kind::Info),
        QStringList { QStringLiteral("当前查看的是历史期数据，不能删除其他计量项，请切换至最新一期。") });
    EXPECT_EQ(TOtherMeasurePhaseModule::Of(*tender)->Data().ndvPhase().RecordCount(), 2);
}
