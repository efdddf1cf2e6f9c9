#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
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
#include <QToolButton>

namespace
{

using Mode = TSearchFrame::Mode;

class SearchPane : public PaneTest
{
protected:
    SearchPane()
    {
        open();
        frame = std::make_unique<TSearchFrame>(TSearchModule::Of(*tender)->Data());
        showPane(*frame, 560, 360);
    }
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
    EXPECT_EQ(grid.RowCount(), 1 + found + 3);
    saveShot(*frame, QStringLiteral("pane_search_text"));

    // In "漏计" the keyword is ignored: the same search with or without it.
    frame->ModeButton(Mode::Unfinished).click();
    frame->SearchButton().click();
    const int unfinished = results().RecordCount();
    EXPECT_GT(unfinished, found);
    frame->KeywordEdit().setText(QStringLiteral("不存在的名称"));
    frame->SearchButton().click();
    EXPECT_EQ(results().RecordCount(), unfinished);
    saveShot(*frame, QStringLiteral("pane_search_unfinished"));
    // "超计" over a ledger measured within its quantities finds nothing.
    frame->ModeButton(Mode::OverMeasured).click();
    frame->SearchButton().click();
    EXPECT_EQ(results().RecordCount(), 0);
}

TEST_F(SearchPane, DoubleClickLocatesInTheTargetView)
{
    frame->ModeButton(Mode::Unfinished).click();
    frame->SearchButton().click();
    ASSERT_GT(results().RecordCount(), 1);
    const int row = 2;
    TKXGrid& grid = frame->Grid();
    grid.SetCurRow(row);
    const int id = results().FieldByName(QStringLiteral("ID")).AsInteger();
    TndIDTree& compile = TLedgerModules::Of(*tender)->CompileData().Tree();
    TndIDTree& measure = TMeasureModule::Of(*tender)->MeasureData()->Tree();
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
