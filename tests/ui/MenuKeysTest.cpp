// The grid commands reached as a user reaches them without touching the grid
// again: the "编辑" menu opened with Alt+E and walked with the arrow keys, and
// the tool bar after a menu was closed with Escape, with a ledger cell or the
// tender list focused; and the main window's keys after a message box or the
// list of bills an import left out has closed. Built twice: offscreen, and
// on the X platform under xvfb-run, a display without a window manager,
// where the keyboard focus goes where the X server sends it.

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/GridEditActions.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/actions/TKxGridAction.h"
#include "dataset/TndIDTree.h"
#include "gather/subcontract/TstgGclFailList.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/common/WindowHelpers.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TMainForm.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"
#include "ui/project/TProjectFrame.h"
#include "ui/subgather/TstgGclImportHintForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>

namespace
{

bool onXDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Waits until the condition holds, at most two seconds.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 2000)
        QTest::qWait(20);
    return condition();
}

class MenuKeys : public UiTest
{
protected:
    MenuKeys()
    {
        folder = addFolder(QStringLiteral("京港高速公路"));
        window = std::make_unique<TMainForm>();
        window->resize(1200, 700);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ~MenuKeys() override
    {
        // A menu left open by a failed check closes before the window goes.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        window.reset();
    }

    // Keys go to the window the keyboard focus is in, as typed keys do: none
    // when no window of the program has it.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow* focus = QGuiApplication::focusWindow();
        ASSERT_NE(focus, nullptr) << "no window of the program has the keyboard focus";
        QTest::keyClick(focus, Qt::Key(key), modifiers);
        QTest::qWait(10);
    }

    // Opens a generated tender without periods and focuses a ledger cell of
    // a bill that has an elder sibling; answers that sibling and the bill.
    std::pair<TndIDTreeNode*, TndIDTreeNode*> focusLedgerBill()
    {
        TndIDTreeNode* node = addTender(QStringLiteral("一标段"), folder);
        TenderSpec spec;
        spec.bills = 60;
        spec.seed = 5;
        writeTenderFile(GetProjectsPath() + recordOf(node).FileName, spec);
        window->OpenProject(recordOf(node));
        ui.clear();
        TProjectFrame* area = window->GetActiveProjectFrame();
        EXPECT_NE(area, nullptr);
        if (!area)
            return {};
        TBillsCompileFrame& ledger = *area->BillsCompileFrame();
        TndIDTree& tree = TLedgerModules::Of(area->Tender())->CompileData().Tree();
        TndIDTreeNode* bill = nullptr;
        for (int i = 0; i < tree.GetCount() && !bill; ++i) {
            TndIDTreeNode* candidate = tree.GetItem(i);
            if (candidate->GetPrevSibling() && candidate->Parent())
                bill = candidate;
        }
        EXPECT_NE(bill, nullptr);
        if (!bill)
            return {};
        for (TndIDTreeNode* p = bill->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        TKXGrid& grid = *ledger.Grid();
        grid.Selection().SetCurrent({ 2, bill->FlatIndex() + grid.FixedRowCount() });
        grid.setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == &grid; }));
        return { bill->GetPrevSibling(), bill };
    }

    // Two tenders in the folder, the second selected in the focused list.
    std::pair<TndIDTreeNode*, TndIDTreeNode*> focusListTender()
    {
        TndIDTreeNode* first = addTender(QStringLiteral("一标段"), folder);
        TndIDTreeNode* second = addTender(QStringLiteral("二标段"), folder);
        TProjectManagerFrame& frame = *window->ManagerFrame();
        frame.Binding().Locate(second);
        frame.Grid()->setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == frame.Grid(); }));
        return { first, second };
    }

    QMenu* editMenu() const { return window->Menus().at(1); }
    QAction* upMove() const { return window->GridActions().KxDbaUpMove; }

    TndIDTreeNode* folder = nullptr;
    std::unique_ptr<TMainForm> window;
};

enum class Focused { LedgerCell, TenderList };
enum class Route { MenuByKeys, ToolBarAfterEscape };

struct GridCase {
    const char* name;
    Focused focused;
    Route route;
};

class MenuKeysOnGrids : public MenuKeys, public testing::WithParamInterface<GridCase>
{
};

} // namespace

// "上移" reached by keys through the menu bar, or on the tool bar after a
// menu closed with Escape left the focus in the menu bar, moves the row of
// the grid the user worked in: the bill in the ledger, the tender in the list.
TEST_P(MenuKeysOnGrids, UpMoveActsOnTheGridLastWorkedIn)
{
    const GridCase& c = GetParam();
    const auto [elder, moved] = c.focused == Focused::LedgerCell ? focusLedgerBill() : focusListTender();
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->GetPrevSibling(), elder);

    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    type(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == editMenu(); }))
        << "Alt+E opens the 编辑 menu";
    // What the menu offers as it opens from the keyboard.
    EXPECT_TRUE(window->GridActions().KxGridCopy->isEnabled());
    EXPECT_TRUE(window->GridActions().KxGridCut->isEnabled());
    EXPECT_TRUE(window->GridActions().KxGridPaste->isEnabled());
    if (c.focused == Focused::LedgerCell)
        EXPECT_TRUE(window->GridActions().KxDbaInsert->isEnabled());
    EXPECT_TRUE(upMove()->isEnabled());
    if (c.focused == Focused::LedgerCell && c.route == Route::MenuByKeys)
        saveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
            QStringLiteral("main-edit-menu-alt-e-over-ledger-%1").arg(QGuiApplication::platformName()));

    if (c.route == Route::MenuByKeys) {
        for (int i = 0; i < 12 && editMenu()->activeAction() != upMove(); ++i)
            type(Qt::Key_Down);
        ASSERT_EQ(editMenu()->activeAction(), upMove()) << "the arrows reach 上移";
        type(Qt::Key_Return);
    } else {
        type(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
        // The menu bar keeps the focus for its keys; the tool bar is clicked.
        QTest::qWait(100);
        QWidget* button = window->ToolBar()->widgetForAction(upMove());
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(upMove()->isEnabled()) << "the tool bar's 上移";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_TRUE(waitFor([&, elder = elder, moved = moved] { return moved->GetNextSibling() == elder; }))
        << "the row moved up";
}

INSTANTIATE_TEST_SUITE_P(Grids, MenuKeysOnGrids,
    testing::Values(GridCase { "LedgerCellByMenuKeys", Focused::LedgerCell, Route::MenuByKeys },
        GridCase { "LedgerCellByToolBarAfterEscape", Focused::LedgerCell, Route::ToolBarAfterEscape },
        GridCase { "TenderListByMenuKeys", Focused::TenderList, Route::MenuByKeys },
        GridCase { "TenderListByToolBarAfterEscape", Focused::TenderList, Route::ToolBarAfterEscape }),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// Focus in a box of the window that is no grid forgets the grid: the grid
// commands do not reach past it into a grid the user has left.
TEST_F(MenuKeys, FocusElsewhereThanMenusAndBarsLeavesTheGridCommandsOff)
{
    const auto [elder, moved] = focusListTender();
    ASSERT_NE(moved, nullptr);
    window->Updater().UpdateNow();
    ASSERT_TRUE(upMove()->isEnabled());
    QLineEdit edit(window.get());
    edit.show();
    edit.setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &edit; }));
    window->Updater().UpdateNow();
    EXPECT_FALSE(upMove()->isEnabled());
}

namespace
{

struct ClosingWindow {
    const char* name;
    // Shows the window modally and returns once it has closed.
    std::function<void()> run;
};

// Closes the modal window once it shows, with its button as the user would.
void closeWhenShown(const char* buttonName)
{
    auto* timer = new QTimer;
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, buttonName] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        QAbstractButton* button = buttonName    ? modal->findChild<QPushButton*>(QString::fromLatin1(buttonName))
            : qobject_cast<QMessageBox*>(modal) ? qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)
                                                : nullptr;
        if (!button)
            return;
        timer->stop();
        timer->deleteLater();
        QTest::qWait(100);
        button->click();
    });
    timer->start();
}

class FocusAfterWindows : public MenuKeys, public testing::WithParamInterface<ClosingWindow>
{
};

} // namespace

// After a message box or the list of bills an import left out closes, the
// ledger cell has the keyboard focus again and Ctrl+S saves the tender.
TEST_P(FocusAfterWindows, CtrlSSavesAfterTheWindowCloses)
{
    const auto [elder, bill] = focusLedgerBill();
    ASSERT_NE(bill, nullptr);
    QWidget* grid = QApplication::focusWidget();
    TWindowInteraction real;
    UserInteractionScope seam(real);
    GetParam().run();
    ASSERT_FALSE(QApplication::activeModalWidget());

    EXPECT_TRUE(waitFor([&] { return window->isActiveWindow(); })) << "the main window is active again";
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == grid; })) << "the ledger cell has the focus";
    QSignalSpy saved(window->Action(TCommandId::SaveProject), &QAction::triggered);
    type(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1) << "Ctrl+S saves";
}

INSTANTIATE_TEST_SUITE_P(Windows, FocusAfterWindows,
    testing::Values(ClosingWindow { "MessageBox",
                        [] {
                            closeWhenShown(nullptr);
                            ShowInfo(QStringLiteral("导入完成。"));
                        } },
        ClosingWindow { "BillsLeftOutOfAnImport",
            [] {
                TstgGclFailList fails;
                fails.Add({ QStringLiteral("999-1"), QStringLiteral("临时便道"), QStringLiteral("km"), 12.5, 3 });
                closeWhenShown("btnCancel");
                TstgGclImportHintForm form(fails, GetDialogOwner());
                form.exec();
            } }),
    [](const testing::TestParamInfo<ClosingWindow>& info) { return std::string(info.param.name); });
