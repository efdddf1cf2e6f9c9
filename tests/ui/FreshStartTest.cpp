// A new user on a fresh install: an empty tender list, and only the window to
// work with.
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "project/manager/TProjectManagerData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "ui/dialogs/TNewProjectForm.h"
#include "ui/main/TMainForm.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

class FreshStart : public UiTest
{
protected:
    FreshStart()
    {
        window = std::make_unique<TMainForm>();
        window->resize(1200, 600);
        window->show();
        frame = window->ManagerFrame();
        menu = frame->findChild<QMenu*>(QStringLiteral("dxpmProjectManager"));
    }
    ~FreshStart() override { window.reset(); }

    TKXGrid& grid() { return *frame->Grid(); }

    // A right click on the grid, at a point of its viewport.
    void rightClickAt(const QPoint& at) { QTest::mouseClick(grid().viewport(), Qt::RightButton, Qt::NoModifier, at); }
    QPoint centreOfRow(int row)
    {
        const TKxGridGeometry geometry(grid());
        return { geometry.GetColLeft(1) + 20, geometry.GetRowTop(row) + grid().GetRowHeights(row) / 2 };
    }

    // Clicks the pop-up's item with that caption; the name dialog it opens
    // is answered as a user types.
    void chooseWithName(const QString& caption, const QString& name)
    {
        ASSERT_TRUE(menu->isVisible()) << "the pop-up did not open";
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == caption)
                item = action;
        ASSERT_NE(item, nullptr) << qPrintable(caption);
        ASSERT_TRUE(item->isEnabled()) << qPrintable(caption);
        bool answered = false;
        QTimer::singleShot(0, [&answered, name] {
            auto* dialog = dynamic_cast<TNewProjectForm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (const QChar ch : name) // keys with Chinese text, as an input method sends them
                QTest::sendKeyEvent(QTest::Click, dialog->Edit(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
            answered = true;
        });
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
        EXPECT_TRUE(answered) << "no name dialog for " << qPrintable(caption);
        EXPECT_FALSE(menu->isVisible());
    }

    std::unique_ptr<TMainForm> window;
    TProjectManagerFrame* frame = nullptr;
    QMenu* menu = nullptr;
};

} // namespace

TEST_F(FreshStart, TheFirstFolderAndTenderAreMadeThroughTheWindow)
{
    ASSERT_EQ(list().Tree().GetCount(), 0);
    ASSERT_NE(menu, nullptr);
    // Below the (missing) rows the pop-up opens all the same.
    rightClickAt(QPoint(60, grid().GetRowHeights(0) + 40));
    ASSERT_TRUE(menu->isVisible());
    saveShot(*menu, QStringLiteral("fresh-start-popup"));
    chooseWithName(QStringLiteral("新建文件夹"), QStringLiteral("京港高速公路"));
    ASSERT_EQ(list().Tree().GetCount(), 1);
    TndIDTreeNode* road = list().Tree().GetItem(0);

    rightClickAt(centreOfRow(frame->Binding().RowOf(road)));
    EXPECT_EQ(frame->Binding().Selected(), road);
    chooseWithName(QStringLiteral("新建标段"), QStringLiteral("一标段"));
    TndIDTreeNode* tender = list().Tree().FindNode(list().FindChildIDByName(QStringLiteral("一标段"), road));
    ASSERT_NE(tender, nullptr);
    EXPECT_TRUE(QFileInfo(GetProjectsPath() + recordOf(tender).FileName).isFile());
    EXPECT_TRUE(window->IsProjectOpen(tender->ID()));
    EXPECT_EQ(window->TabSet()->Tabs().ToStringList().last(), QStringLiteral("一标段"));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << qPrintable(ui.texts(Kind::Error).join(u'\n'));

    // The first period, from the tool bar: the default deduction of the
    // commencement advance needs the contract price, which is not filled in
    // yet. The user is told that in plain words, once, and warned of nothing.
    QAction* addPhase = window->Action(TCommandId::AddPhase);
    window->UpdateCommands();
    ASSERT_TRUE(addPhase->isEnabled());
    ui.answerQuestions({ true });
    QTest::mouseClick(window->ToolBar()->widgetForAction(addPhase), Qt::LeftButton);
    EXPECT_EQ(window->GetActiveProjectFrame()->Tender().PhaseCount(), 1);
    EXPECT_TRUE(ui.texts(Kind::Warning).isEmpty()) << qPrintable(ui.texts(Kind::Warning).join(u'\n'));
    const QStringList told = ui.texts(Kind::Info);
    ASSERT_EQ(told.size(), 1) << qPrintable(told.join(u'\n'));
    EXPECT_TRUE(told[0].contains(QStringLiteral("签约合同价"))) << qPrintable(told[0]);
}

TEST_F(FreshStart, ARightClickOnTheHeaderOrBelowTheRowsOpensThePopUp)
{
    TndIDTreeNode* road = addFolder(QStringLiteral("京港高速公路"));
    frame->Binding().Locate(road);
    for (const QPoint at : { QPoint(60, 4), QPoint(60, grid().GetRowHeights(0) + 200) }) {
        menu->hide();
        rightClickAt(at);
        EXPECT_TRUE(menu->isVisible()) << at.x() << ',' << at.y();
        // The selection stays what it was.
        EXPECT_EQ(frame->Binding().Selected(), road);
    }
    menu->hide();
}

// The contract price of a new tender is still empty while the payment items
// that need it are calculated: the user is told so once per opening of the
// tender, and the figures typed meanwhile are kept.
TEST_F(FreshStart, AnEmptyContractPriceIsToldOncePerOpeningAndTheTypedFiguresStay)
{
    rightClickAt(QPoint(60, grid().GetRowHeights(0) + 40));
    chooseWithName(QStringLiteral("新建文件夹"), QStringLiteral("京港高速公路"));
    TndIDTreeNode* road = list().Tree().GetItem(0);
    rightClickAt(centreOfRow(frame->Binding().RowOf(road)));
    chooseWithName(QStringLiteral("新建标段"), QStringLiteral("一标段"));
    TndIDTreeNode* node = list().Tree().FindNode(list().FindChildIDByName(QStringLiteral("一标段"), road));
    ASSERT_NE(node, nullptr);
    ASSERT_TRUE(window->IsProjectOpen(node->ID()));
    const auto told = [this] { return int(ui.texts(Kind::Info).filter(QStringLiteral("签约合同价尚未填写")).size()); };
    const auto measureGrid = [this]() -> TKXGrid& {
        TProjectFrame& area = *window->GetActiveProjectFrame();
        area.SideBarClick(TProjectFrame::vBillsMeasure);
        return *area.BillsMeasureFrame()->Grid();
    };
    const auto tree = [this]() -> TMeasureBillsIDTree& {
        return TMeasureModule::Of(window->GetActiveProjectFrame()->Tender())->MeasureData()->Tree();
    };
    // Types into the measurement grid on a node of the ledger (its branch
    // opened), by the field of the column; answers the node's stage.
    const auto typeOn = [&](int id, const char* field, const QString& text) -> TStageRecord* {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(tree().FindNode(id));
        if (!node)
            return nullptr;
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        TKXGrid& grid = measureGrid();
        const TBillsMeasureFrame& measure = *window->GetActiveProjectFrame()->BillsMeasureFrame();
        typeInto(grid, measure.GridColOf(QLatin1String(field)), node->FlatIndex() + grid.FixedRowCount(), text);
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << qPrintable(ui.texts(Kind::Error).join(u'\n'));
        return node->StageRecord();
    };
    // The first bill of the ledger that takes a measured quantity.
    const auto firstBill = [&] {
        for (int i = 0; i < tree().GetCount(); ++i) {
            auto* bill = static_cast<TMeasureBillsIDTreeNode*>(tree().GetItem(i));
            if (!bill->GetHasChildren() && !bill->GetBillsRecord()->B_Code()->AsString().isEmpty())
                return bill->ID();
        }
        return -1;
    };
    const auto stageOf
        = [&](int id) { return static_cast<TMeasureBillsIDTreeNode*>(tree().FindNode(id))->StageRecord(); };
    constexpr int kClaims = 9; // 索赔

    // A bill under 第100章, as the ledger's rows are kept.
    TBillsCompileData& ledger = TLedgerModules::Of(window->GetActiveProjectFrame()->Tender())->CompileData();
    int chapter = -1;
    for (int i = 0; i < ledger.Tree().GetCount() && chapter < 0; ++i) {
        auto* item = static_cast<TBillsIDTreeNode*>(ledger.Tree().GetItem(i));
        if (item->GetBillsRecord()->Name()->AsString().startsWith(QStringLiteral("第100章")))
            chapter = item->ID();
    }
    ASSERT_GT(chapter, 0);
    TBillsRecord& added = *static_cast<TBillsIDTreeNode*>(ledger.Tree().Add(chapter, -1))->GetBillsRecord();
    added.B_Code()->SetAsString(QStringLiteral("101-1"));
    added.Name()->SetAsString(QStringLiteral("保险费"));
    added.Units()->SetAsString(QStringLiteral("总额"));
    added.Price()->SetAsFloat(1000);
    added.OrgQuantity()->SetAsFloat(10);

    ui.clear();
    QAction* addPhase = window->Action(TCommandId::AddPhase);
    window->UpdateCommands();
    ui.answerQuestions({ true });
    QTest::mouseClick(window->ToolBar()->widgetForAction(addPhase), Qt::LeftButton);
    ASSERT_EQ(window->GetActiveProjectFrame()->Tender().PhaseCount(), 1);
    const int bill = firstBill();
    ASSERT_GT(bill, 0) << "the new tender's ledger has a bill";
    TStageRecord* measured = typeOn(bill, "CurDealQuantity", QStringLiteral("3"));
    ASSERT_NE(measured, nullptr);
    EXPECT_DOUBLE_EQ(measured->DealQuantity()->AsFloat(), 3);
    TStageRecord* claimed = typeOn(kClaims, "CurDealTotalPrice", QStringLiteral("1500"));
    ASSERT_NE(claimed, nullptr);
    EXPECT_DOUBLE_EQ(claimed->DealTotalPrice()->AsFloat(), 1500);
    const QString submitted = GetExePath() + QStringLiteral("一标段上报.rmf");
    ui.answerQuestions({ true });
    ui.answerPicker(submitted);
    window->Action(TCommandId::Submit)->trigger();
    EXPECT_TRUE(QFileInfo(submitted).isFile());
    EXPECT_EQ(told(), 1) << "told once in the first opening";
    EXPECT_DOUBLE_EQ(stageOf(bill)->DealQuantity()->AsFloat(), 3);

    // A new opening tells it again, once, whatever is typed after.
    window->Action(TCommandId::CloseProject)->trigger();
    ASSERT_FALSE(window->IsProjectOpen(node->ID()));
    ui.clear();
    window->OpenProject(recordOf(node));
    claimed = typeOn(kClaims, "CurDealTotalPrice", QStringLiteral("2500"));
    ASSERT_NE(claimed, nullptr);
    EXPECT_DOUBLE_EQ(claimed->DealTotalPrice()->AsFloat(), 2500);
    EXPECT_EQ(told(), 1) << "told once in the second opening";
    measured = typeOn(bill, "CurDealQuantity", QStringLiteral("4"));
    ASSERT_NE(measured, nullptr);
    EXPECT_DOUBLE_EQ(measured->DealQuantity()->AsFloat(), 4);
    EXPECT_DOUBLE_EQ(stageOf(kClaims)->DealTotalPrice()->AsFloat(), 2500);
    EXPECT_EQ(told(), 1) << "not again in the same opening";
}
