// The work area of a tender: its side bar and refusals, the assistant pane
// and its buttons, the period and audit-round pickers, a new period and the
// unlock command, on generated tenders.

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/combo/TVokComboBox.h"
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/certificates/TCertificateModules.h"
#include "measure/certificates/TZJJLData.h"
#include "measure/compare/TCompareModules.h"
#include "measure/compare/TPhaseCompareData.h"
#include "measure/gathers/TBillsGatherData.h"
#include "measure/gathers/TGatherModules.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/PasswordInput.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/pages/TBillsGatherFrame.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/pages/TPhaseCompareFrame.h"
#include "ui/panes/TBookmarkFrame.h"
#include "ui/panes/TDealBillsFrame.h"
#include "ui/panes/TSearchFrame.h"
#include "ui/panes/TZJJLFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// Gives each test a work area of its own over a tender file generated on the spot. The tests click
// the side bar or call the pickers, then read the frame and the messages recorded by the scripted
// interaction.
class WorkArea : public UiTest
{
protected:
    // A generated tender with that many periods (each with one audit round)
    // and its work area.
    void open(int periods, int bills = 200)
    {
        TenderSpec spec;
        spec.bills = bills;
        spec.periods = periods;
        // A tender without periods has nothing to audit, so open(0) asks for no rounds, while
        // open(2) gives two periods with one round each.
        spec.auditRounds = periods > 0 ? 1 : 0;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{AREA}"), spec);
        tender = OpenListedTender(QStringLiteral("{AREA}"), QStringLiteral("工作区标段"));
        // Drops whatever opening the tender reported, so that the recorded progress and messages
        // come from the work area alone.
        ui.clear();
        area = std::make_unique<TProjectFrame>(*tender);
        area->resize(1200, 600);
        area->show();
    }
    ~WorkArea() override
    {
        // The frame was built on a reference to the tender, so it has to go first.
        area.reset();
        tender.reset();
    }

    // Moves the picker and then calls its OnSelectItem by hand with the index and the item's text,
    // so that the work area reacts as to a user's pick.
    void choose(TVokComboBox* combo, int index, void (TProjectFrame::*chosen)(int))
    {
        combo->SetItemIndex(index);
        QString text = combo->Items().value(index);
        combo->OnSelectItem(index, text);
        (void)chosen;
    }
    // The view constants double as side bar rows: the click lands in the middle of the item at
    // that row. It goes to the viewport, which is the widget that receives a list's mouse events.
    void clickSideBar(int view)
    {
        QListWidget* bar = area->SideBar();
        const QRect rect = bar->visualItemRect(bar->item(view));
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, rect.center());
    }

    std::unique_ptr<TProjectData> tender;
    std::unique_ptr<TProjectFrame> area;
};

} // namespace

TEST_F(WorkArea, ItIsBuiltInItsStepsOnTheLedgerView)
{
    open(1);
    // Progress entries of other kinds are left out; only the status values are compared.
    QList<int> steps;
    for (const ScriptedInteraction::Progress& p : ui.progress()) {
        if (p.what == QLatin1String("status"))
            steps << p.value;
    }
    // The whole sequence is compared, so a step added to, dropped from or moved within the
    // building of the work area has to be changed here too.
    EXPECT_EQ(steps, (QList<int> { 10, 65, 130, 135, 140, 145, 150, 160, 170, 180, 190, 200 }));
    EXPECT_EQ(ui.progress().last().text, QStringLiteral("就绪"));
    EXPECT_EQ(area->ShownView(), TProjectFrame::vBillsCompile);
    EXPECT_EQ(area->SideBar()->currentRow(), 0);
    EXPECT_FALSE(area->AssistantShown());
    EXPECT_TRUE(area->PhasePanel()->isHidden());
    // The certificate button is hidden on the ledger view, whereas a tender without periods has it
    // disabled; the two conditions are tested apart.
    EXPECT_TRUE(area->AssistantButton(TProjectFrame::aZJJL)->isHidden());
    EXPECT_EQ(area->AssistantPages()->width(), TProjectFrame::kAssistantWidth);
}

TEST_F(WorkArea, ATenderWithoutPeriodsRefusesPriceAdjustmentAndComparison)
{
    open(0);
    EXPECT_TRUE(area->PhaseCombo()->Items().isEmpty());
    EXPECT_FALSE(area->PhaseCombo()->isEnabled());
    EXPECT_TRUE(area->AuditCombo()->Items().isEmpty());
    EXPECT_FALSE(area->AuditCombo()->isEnabled());
    EXPECT_FALSE(area->AssistantButton(TProjectFrame::aZJJL)->isEnabled());
    EXPECT_FALSE(area->AssistantButton(TProjectFrame::aBGL)->isEnabled());

    clickSideBar(TProjectFrame::vPriceMargin);
    clickSideBar(TProjectFrame::vStageCompare);
    // Both clicks have been made by now. Comparing whole lists shows that the price adjustment
    // gave one information message, the comparison one error, and neither gave anything more.
    EXPECT_EQ(ui.texts(Kind::Info), QStringList { QStringLiteral("未计量前不可进行材料调差。") });
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("当前项目未开始计量，暂无审批比较数据！") });
    EXPECT_EQ(area->ShownView(), TProjectFrame::vBillsCompile);
    // A click selects the list item by itself, so a refusal must also put the row back, or the
    // side bar would point at a view that is not shown.
    EXPECT_EQ(area->SideBar()->currentRow(), TProjectFrame::vBillsCompile);
}

TEST_F(WorkArea, ViewsNotYetInTheProgramSaySoAndKeepTheShownView)
{
    open(1);
    // Starts from the measurement, not from the ledger a work area opens on, so that keeping the
    // shown view cannot be confused with falling back to the first one.
    clickSideBar(TProjectFrame::vBillsMeasure);
    ASSERT_EQ(area->ShownView(), TProjectFrame::vBillsMeasure);
    ui.clear();
    clickSideBar(TProjectFrame::vReports);
    EXPECT_EQ(area->ShownView(), TProjectFrame::vBillsMeasure);
    EXPECT_EQ(area->SideBar()->currentRow(), TProjectFrame::vBillsMeasure);
    ASSERT_EQ(ui.texts(Kind::Info).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Info).first().contains(QStringLiteral("报表")));
    // The shown view's own item does nothing.
    ui.clear();
    clickSideBar(TProjectFrame::vBillsMeasure);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(WorkArea, ReportsOpenTheReportWindowOfTheTender)
{
    open(1);
    TProjectData* opened = nullptr;
    // The opener is a static hook shared by all work areas. It captures a local variable here, so
    // it is set back to null right after the click; with no opener the same click gives the
    // message tested above.
    TProjectFrame::ReportsOpener = [&opened](TProjectData& tender, QWidget*) { opened = &tender; };
    clickSideBar(TProjectFrame::vReports);
    TProjectFrame::ReportsOpener = nullptr;
    EXPECT_EQ(opened, &area->Tender());
    EXPECT_NE(area->ShownView(), TProjectFrame::vReports) << "the window is modal: the work area keeps its view";
    EXPECT_TRUE(ui.texts(Kind::Info).isEmpty());
}

// The report window's settings switch the tender's unit-price-change and
// change-order columns: the measurement grid shows them once it closes.
TEST_F(WorkArea, ColumnSwitchesChangedInTheReportWindowReachTheMeasurement)
{
    open(1);
    TBillsMeasureFrame& measure = *area->BillsMeasureFrame();
    ASSERT_FALSE(tender->Properties().ShowPriceChange());
    ASSERT_TRUE(tender->Properties().ShowBGLCode());
    // GridColOf gives -1 for a field without a column and otherwise its position, so the checks
    // read as absent and present. The two columns start in opposite states and each must flip.
    ASSERT_EQ(measure.GridColOf(QStringLiteral("CurPcQuantity")), -1);
    ASSERT_GE(measure.GridColOf(QStringLiteral("CurQcBGLCode")), 0);
    // Changes the properties and returns, as the window would on closing. Nothing else tells the
    // measurement grid, so the work area has to refresh it after the opener comes back.
    TProjectFrame::ReportsOpener = [](TProjectData& shown, QWidget*) {
        shown.Properties().SetShowPriceChange(true);
        shown.Properties().SetShowBGLCode(false);
    };
    clickSideBar(TProjectFrame::vReports);
    TProjectFrame::ReportsOpener = nullptr;
    for (const char* field : { "NewPrice", "CurPcQuantity", "CurPcTotalPrice" })
        EXPECT_GE(measure.GridColOf(QLatin1String(field)), 0) << field;
    EXPECT_EQ(measure.GridColOf(QStringLiteral("CurQcBGLCode")), -1);
}

TEST_F(WorkArea, TheToolRowFollowsTheView)
{
    open(1);
    // isVisibleTo asks whether the widget would show if the work area did, so the answer does not
    // depend on the state of the window itself.
    EXPECT_TRUE(area->ToolRow()->isVisibleTo(area.get()));
    clickSideBar(TProjectFrame::vBillsMeasure);
    EXPECT_TRUE(area->PhasePanel()->isVisibleTo(area.get()));
    EXPECT_TRUE(area->AssistantButton(TProjectFrame::aZJJL)->isVisibleTo(area.get()));
    EXPECT_TRUE(area->AssistantButton(TProjectFrame::aBGL)->isVisibleTo(area.get()));
    // popup() returns at once, unlike exec(). The menu is opened afresh after each change of view,
    // so that an update made while it opens is covered as well.
    area->LevelMenu()->popup(QPoint(0, 0));
    // The same action objects are looked at again after the switch to the ledger, where the
    // seventh is hidden and the eighth stays.
    const QList<QAction*> actions = area->LevelMenu()->actions();
    EXPECT_TRUE(actions.at(6)->isVisible()); // 只显示本期
    EXPECT_TRUE(actions.at(7)->isVisible()); // 只显示项目节
    area->LevelMenu()->hide();
    clickSideBar(TProjectFrame::vBillsCompile);
    EXPECT_FALSE(area->PhasePanel()->isVisibleTo(area.get()));
    area->LevelMenu()->popup(QPoint(0, 0));
    EXPECT_FALSE(actions.at(6)->isVisible());
    EXPECT_TRUE(actions.at(7)->isVisible());
    area->LevelMenu()->hide();
}

TEST_F(WorkArea, EachViewRemembersItsAssistantPane)
{
    open(1);
    clickSideBar(TProjectFrame::vBillsMeasure);
    QToolButton* search = area->AssistantButton(TProjectFrame::aSearch);
    search->click();
    EXPECT_TRUE(area->AssistantShown());
    // Opening a pane checks its button, and hiding the pane by any other route has to release it
    // again; the expand button below is such a route.
    EXPECT_EQ(area->AssistantIndex(), TProjectFrame::aSearch);
    EXPECT_TRUE(search->isChecked());
    // Hidden with the expand button, switched away and back: still hidden.
    area->ExpendButton()->click();
    EXPECT_FALSE(area->AssistantShown());
    EXPECT_FALSE(search->isChecked());
    clickSideBar(TProjectFrame::vBillsCompile);
    area->AssistantButton(TProjectFrame::aStandardBills)->click();
    EXPECT_TRUE(area->AssistantShown());
    clickSideBar(TProjectFrame::vBillsMeasure);
    // Opening a pane on the ledger must not open one here: whether the pane is shown is kept per
    // view.
    EXPECT_FALSE(area->AssistantShown());
    EXPECT_EQ(area->RememberedAssistant(TProjectFrame::vBillsCompile), TProjectFrame::aStandardBills);
    // The expand button brings back the last pane.
    area->ExpendButton()->click();
    EXPECT_TRUE(area->AssistantShown());
    // The page that returns is the one last opened on the ledger, not the search this view had
    // opened earlier. The expand button follows the last pane used anywhere in the work area.
    EXPECT_EQ(area->AssistantIndex(), TProjectFrame::aStandardBills);
    EXPECT_TRUE(area->AssistantButton(TProjectFrame::aStandardBills)->isChecked());
    clickSideBar(TProjectFrame::vBillsCompile);
    // The ledger was left with its pane open, so it comes back open without a click.
    EXPECT_TRUE(area->AssistantShown());
    // A released button hides the pane but the view keeps its page.
    area->AssistantButton(TProjectFrame::aStandardBills)->click();
    EXPECT_FALSE(area->AssistantShown());
    EXPECT_EQ(area->RememberedAssistant(TProjectFrame::vBillsCompile), TProjectFrame::aStandardBills);
}

TEST_F(WorkArea, ThePickersSwitchPeriodAndRound)
{
    open(2);
    TVokComboBox* phases = area->PhaseCombo();
    TVokComboBox* audits = area->AuditCombo();
    EXPECT_EQ(phases->Items(), (QStringList { QStringLiteral(" 第 1 期数据"), QStringLiteral(" 第 2 期数据") }));
    // The picker counts from 0 and PhaseIndex from 1, so item 1 is period 2. A work area opens on
    // the last period.
    EXPECT_EQ(phases->ItemIndex(), 1);
    EXPECT_EQ(audits->Items(), (QStringList { QStringLiteral(" 原报"), QStringLiteral(" 1 审") }));
    // For the rounds the item index equals the stage: item 0 is the original report with stage 0,
    // item 1 the first audit with stage 1.
    EXPECT_EQ(audits->ItemIndex(), 1);
    EXPECT_TRUE(phases->isEnabled() && audits->isEnabled());
    EXPECT_EQ(tender->PhaseIndex(), 2);

    choose(audits, 0, &TProjectFrame::AuditChosen);
    EXPECT_EQ(tender->GetCurrentStage(), 0);
    choose(phases, 0, &TProjectFrame::PhaseChosen);
    EXPECT_EQ(tender->PhaseIndex(), 1);
    // Stage 0 had been chosen in period 2, yet period 1 opens on item 1. The round does not carry
    // over: a change of period selects the last round of the new one.
    EXPECT_EQ(audits->ItemIndex(), 1);
    EXPECT_EQ(tender->GetCurrentStage(), 1);
    // The period already shown changes nothing.
    choose(phases, 0, &TProjectFrame::PhaseChosen);
    EXPECT_EQ(tender->PhaseIndex(), 1);
}

// Follows AddPhase through a refused and an accepted question. The generated period has two
// entries in the round picker and the new one has a single entry, so the picker must be filled
// again and not merely kept.
TEST_F(WorkArea, ANewPeriodIsSelectedWithItsOwnRounds)
{
    open(1);
    ASSERT_EQ(area->AuditCombo()->Items().size(), 2);
    // The last period must be approved before another begins.
    tender->Properties().SetAuditStatus(-1);
    // Answers are scripted before the call that asks. A No makes AddPhase return false with the
    // period count untouched.
    ui.answerQuestions({ false });
    EXPECT_FALSE(area->AddPhase());
    EXPECT_EQ(tender->PhaseCount(), 1);
    ui.answerQuestions({ true });
    ASSERT_TRUE(area->AddPhase());
    EXPECT_EQ(tender->PhaseCount(), 2);
    EXPECT_EQ(area->PhaseCombo()->Items().last(), QStringLiteral(" 第 2 期数据"));
    // The new period becomes the current one in the picker and in the tender alike: item 1,
    // PhaseIndex 2.
    EXPECT_EQ(area->PhaseCombo()->ItemIndex(), 1);
    EXPECT_EQ(tender->PhaseIndex(), 2);
    // No audit has begun on a new period, so its original report is the one entry.
    EXPECT_EQ(area->AuditCombo()->Items(), QStringList { QStringLiteral(" 原报") });
    // The tag is printed on failure because the loop would not otherwise say which button was
    // disabled.
    for (int tag : { TProjectFrame::aDealPayment, TProjectFrame::aZJJL, TProjectFrame::aBGL })
        EXPECT_TRUE(area->AssistantButton(tag)->isEnabled()) << tag;
    EXPECT_TRUE(area->PhaseCombo()->isEnabled());
    EXPECT_TRUE(area->AuditCombo()->isEnabled());
}

TEST_F(WorkArea, AWrongUnlockPasswordLeavesTheTenderLocked)
{
    open(1);
    tender->Properties().SetUnlockInfoPassword(QStringLiteral("abc123"));
    EXPECT_FALSE(tender->IsTenderUnlocked());
    QString typed = QStringLiteral("zzz999");
    // The lambda reads typed by reference each time it is asked, so assigning a new text further
    // down changes the answer of the second UnlockInfo without a new scope.
    const PasswordInputScope scope([&] { return std::optional<QString>(typed); });
    area->UnlockInfo();
    EXPECT_FALSE(tender->IsTenderUnlocked());
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { QStringLiteral("您输入的密码不正确！") });
    // A wrong password gives the error and nothing else; the unlocked notice has to wait for the
    // right one.
    EXPECT_TRUE(ui.texts(Kind::Info).isEmpty());
    typed = QStringLiteral("abc123");
    area->UnlockInfo();
    EXPECT_TRUE(tender->IsTenderUnlocked());
    // The right password is answered once, as the unlock without one is.
    EXPECT_EQ(ui.texts(Kind::Info),
        QStringList {
            QStringLiteral("标段已解锁：锁定的清单可以移动和删除，“锁定”列可以勾选，直至关闭标段或新增一期计量。"
                           "清单的编号、名称、单位、单价、数量与金额等信息，须先取消该清单“锁定”列的勾选方可修改。") });
}

// Each change of period gives the tender another period object with certificate data of its own.
// The pane has to be bound to the new data every time, and its lock follows whether that period is
// approved.
TEST_F(WorkArea, TheCertificatePaneFollowsTheViewedPeriod)
{
    open(2);
    TZJJLFrame* pane = area->ZJJLFrame();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->parentWidget(), static_cast<QWidget*>(area->AssistantPages()->Page(TProjectFrame::aZJJL)));
    // Looks the period data up anew on every call. A pointer kept from the first check would still
    // name the data of a period that has since been replaced.
    const auto boundTo = [this, pane] {
        return pane->Adapter().DataView() == &TZJJLModule::Of(tender->PhaseData())->Data().ndvZJJL();
    };
    EXPECT_TRUE(boundTo());
    // Of the two generated periods the last one is open first, and it is still being measured, so
    // the pane can be edited.
    EXPECT_FALSE(pane->IsLocked());
    // The approved first period: its certificates, locked.
    choose(area->PhaseCombo(), 0, &TProjectFrame::PhaseChosen);
    EXPECT_TRUE(boundTo());
    EXPECT_TRUE(pane->IsLocked());
    // The lock must reach the commands too, not just the cells.
    EXPECT_FALSE(pane->GenerateAction()->isEnabled());
    // A new period replaces the period object again.
    choose(area->PhaseCombo(), 1, &TProjectFrame::PhaseChosen);
    tender->Properties().SetAuditStatus(-1);
    ui.answerQuestions({ true });
    ASSERT_TRUE(area->AddPhase());
    EXPECT_TRUE(boundTo());
    EXPECT_FALSE(pane->IsLocked());
    // Shown from its tool button on the measurement view.
    clickSideBar(TProjectFrame::vBillsMeasure);
    area->AssistantButton(TProjectFrame::aZJJL)->click();
    // isVisible needs every parent shown as well, so it holds only once the assistant pane is open
    // on this page.
    EXPECT_TRUE(pane->isVisible());
}

TEST_F(WorkArea, LocatingACertificateOpensThePaneOnIt)
{
    open(1);
    clickSideBar(TProjectFrame::vBillsMeasure);
    TZJJLData& data = TZJJLModule::Of(tender->PhaseData())->Data();
    area->ZJJLFrame()->GenerateAs(1);
    // The third certificate is used below, so there must be enough of them for Records(2) to
    // exist.
    ASSERT_GT(data.ndvZJJL().RecordCount(), 3);
    TndDataRecord* third = data.ndvZJJL().Records(2);
    const int bill = third->ValueByName(QStringLiteral("BillsID"))->AsInteger();
    // The pane is closed at this point, which proves that it is LocateZJJL that opens it.
    ASSERT_FALSE(area->AssistantShown());
    EXPECT_TRUE(area->LocateZJJL(bill));
    EXPECT_TRUE(area->AssistantShown());
    EXPECT_EQ(area->AssistantIndex(), TProjectFrame::aZJJL);
    EXPECT_TRUE(area->AssistantButton(TProjectFrame::aZJJL)->isChecked());
    // Compares record pointers: the located certificate has to be the very record picked above,
    // made current in the period's own view.
    EXPECT_EQ(data.ndvZJJL().Current(), third);
    // A bill without a certificate of its own.
    EXPECT_FALSE(area->LocateZJJL(-7));
    // A search that finds nothing returns false and leaves the pane as it was.
    EXPECT_TRUE(area->AssistantShown());
}

TEST_F(WorkArea, TheBillsGatherIsGatheredEachTimeItIsShown)
{
    open(1);
    TBillsGatherFrame* page = area->BillsGatherFrame();
    ASSERT_NE(page, nullptr);
    TndDataView& items = TBillsGatherModule::Of(*tender)->Data().ndvGclBills();
    // Nothing is gathered while the work area is built; the records appear when the side bar shows
    // the page.
    EXPECT_EQ(items.RecordCount(), 0);
    clickSideBar(TProjectFrame::vBillsGather);
    EXPECT_EQ(area->ShownView(), TProjectFrame::vBillsGather);
    EXPECT_GT(items.RecordCount(), 1);
    EXPECT_TRUE(page->Measured());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(ui.messages().isEmpty());
    // The display switch of the properties reaches the page.
    EXPECT_FALSE(page->ShowPriceChange());
    tender->Properties().SetShowPriceChange(true);
    // Setting the property is not enough for this test: ApplyDisplaySettings is what carries it to
    // the page.
    area->ApplyDisplaySettings();
    EXPECT_TRUE(page->ShowPriceChange());
    // Its locate command goes to the ledger view.
    ASSERT_TRUE(page->OnLocateCompileBills);
    TndDataView& details = TBillsGatherModule::Of(*tender)->Data().ndvDetailGclBills();
    // Data rows start at FixedRowCount(), so one more is the second gathered item. Moving the row
    // there fills the detail view that is read next.
    page->Grid().SetCurRow(page->Grid().FixedRowCount() + 1);
    ASSERT_GT(details.RecordCount(), 0);
    const int id = details.Records(0)->ValueByName(QStringLiteral("RelaBillsID"))->AsInteger();
    // The work area filled this callback. It takes the ledger ID stored with the detail, returns
    // true when the bill is found, and switches the view on the way.
    EXPECT_TRUE(page->OnLocateCompileBills(id));
    EXPECT_EQ(area->ShownView(), TProjectFrame::vBillsCompile);
}

TEST_F(WorkArea, TheComparisonLivesWhileItsViewIsShown)
{
    open(2);
    // The page does not exist until its view is first shown, unlike the gather page above.
    ASSERT_EQ(area->PhaseCompareFrame(), nullptr);
    ui.clear();
    clickSideBar(TProjectFrame::vStageCompare);
    TPhaseCompareFrame* page = area->PhaseCompareFrame();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(area->ShownView(), TProjectFrame::vStageCompare);
    EXPECT_EQ(area->SideBar()->currentRow(), TProjectFrame::vStageCompare);
    EXPECT_TRUE(page->isVisible());
    // 原报 and the period's one audit round.
    EXPECT_EQ(page->StageCount(), 2);
    EXPECT_TRUE(area->ExpandButton()->isVisibleTo(area.get()));
    // Collects the progress hint as kind and text, leaving out the status steps. The first entry
    // must open it and the last must close it, or the hint would stay on the screen.
    QStringList hints;
    for (const ScriptedInteraction::Progress& p : ui.progress()) {
        if (p.what != QLatin1String("status"))
            hints << p.what + QLatin1Char(':') + p.text;
    }
    EXPECT_EQ(hints.first(), QStringLiteral("show:正在准备审批比较数据，请稍候..."));
    EXPECT_EQ(hints.last(), QStringLiteral("close:"));
    // The level commands reach its tree.
    TPhaseCompareData& data = TPhaseCompareModule::Of(*tender)->Data();
    area->ExpandToLevel(0);
    // Levels count from 0: expanding to level 0 leaves the top items visible and hides all those
    // below.
    for (int i = 0; i < data.Tree()->GetCount(); ++i)
        ASSERT_EQ(data.Tree()->GetItem(i)->Visible(), data.Tree()->GetItem(i)->GetLevel() == 0);
    // Leaving the view frees the page and closes its data.
    clickSideBar(TProjectFrame::vBillsCompile);
    EXPECT_EQ(area->PhaseCompareFrame(), nullptr);
    EXPECT_FALSE(data.IsOpen());
    EXPECT_EQ(area->ShownView(), TProjectFrame::vBillsCompile);
}

TEST_F(WorkArea, ANewPeriodBegunOnTheComparisonShowsTheNewPeriods)
{
    open(1);
    clickSideBar(TProjectFrame::vStageCompare);
    ASSERT_NE(area->PhaseCompareFrame(), nullptr);
    // Two stages here, the original report and one audit; the new period further down has the
    // original report alone, so the count shows which period is being compared.
    ASSERT_EQ(area->PhaseCompareFrame()->StageCount(), 2);
    // The period object the comparison reads is replaced by the new one.
    tender->Properties().SetAuditStatus(-1);
    ui.answerQuestions({ true });
    ASSERT_TRUE(area->AddPhase());
    // Fetched again and not kept from before, because AddPhase may have put another page in its
    // place.
    TPhaseCompareFrame* page = area->PhaseCompareFrame();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(area->ShownView(), TProjectFrame::vStageCompare);
    EXPECT_EQ(page->StageCount(), 1);
    // Drawn and read over the new period's data (the sanitizer watches).
    page->grab();
    // The texts themselves are not checked; reading each row is what would touch data of the
    // replaced period.
    for (int row = 0; row < page->Grid().RowCount(); ++row)
        (void)page->Grid().GetDisplayTextAt(5, row);
}

TEST_F(WorkArea, TheListPanesAreDockedAndLocateInTheShownLedger)
{
    open(2);
    ASSERT_NE(area->OtherMeasureFrame(), nullptr);
    ASSERT_NE(area->SearchFrame(), nullptr);
    ASSERT_NE(area->BookmarkFrame(), nullptr);
    ASSERT_NE(area->DealBillsFrame(), nullptr);
    EXPECT_EQ(area->SearchFrame()->parentWidget(), area->AssistantPage(TProjectFrame::aSearch));
    EXPECT_EQ(area->BookmarkFrame()->parentWidget(), area->AssistantPage(TProjectFrame::aBookmark));
    EXPECT_EQ(area->DealBillsFrame()->parentWidget(), area->AssistantPage(TProjectFrame::aDealBills));

    clickSideBar(TProjectFrame::vOtherMeasure);
    EXPECT_EQ(area->ShownView(), TProjectFrame::vOtherMeasure);
    EXPECT_TRUE(area->OtherMeasureFrame()->isVisible());
    // The last period is being measured, the first is approved.
    EXPECT_TRUE(area->OtherMeasureFrame()->PhaseAdapter().CanInsert());
    choose(area->PhaseCombo(), 0, &TProjectFrame::PhaseChosen);
    EXPECT_FALSE(area->OtherMeasureFrame()->PhaseAdapter().CanInsert());
    saveShot(*area, QStringLiteral("work-area-other-measure"));

    struct Case {
        int view;
        int target;
    };
    // Target 1 is expected on the measurement and the gather, 0 on the ledger. The ledger comes
    // last, so both panes have to change back from 1.
    for (const Case& c : { Case { TProjectFrame::vBillsMeasure, 1 }, Case { TProjectFrame::vBillsGather, 1 },
             Case { TProjectFrame::vBillsCompile, 0 } }) {
        // Names the view in a failure message, since the three cases share the same two checks.
        SCOPED_TRACE(c.view);
        clickSideBar(c.view);
        EXPECT_EQ(area->BookmarkFrame()->Target(), c.target);
        EXPECT_EQ(area->SearchFrame()->SearchTarget, c.target);
    }
}
