// A new user on a fresh install: an empty tender list, and only the window to
// work with.
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "dataset/TndIDTree.h"
#include "project/manager/TProjectManagerData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "ui/dialogs/TNewProjectForm.h"
#include "ui/main/TMainForm.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"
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
