// The grid commands reached as a user reaches them without touching the grid
// again: the "编辑" menu opened with Alt+E and walked with the arrow keys, and
// the tool bar after a menu was closed with Escape, with a ledger cell or the
// tender list focused; the main window's keys after a message box or the
// list of bills an import left out has closed; the tender list, the menu
// titles, the side bar after the report window and "插入" of the payment
// pane worked without a mouse. Built twice: offscreen, and
// on the X platform under xvfb-run, a display without a window manager,
// where the keyboard focus goes where the X server sends it.

#include "controls/adapters/TKxGridDBA.h"
#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/GridEditActions.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/actions/TKxGridAction.h"
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "gather/subcontract/TstgGclFailList.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/materials/TMaterialModules.h"
#include "measure/materials/TProjectGLData.h"
#include "project/manager/TProjectManagerData.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TMeasureBaseRecord.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/common/TWindowInteraction.h"
#include "ui/common/WindowHelpers.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TBarButtonPool.h"
#include "ui/main/TMainCommands.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TProjectTabs.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/manager/TTenderListBinding.h"
#include "ui/manager/TTenderListCommands.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/pages/materials/TPriceMarginFrame.h"
#include "ui/pages/materials/TProjectGLFrame.h"
#include "ui/panes/PaneSupport.h"
#include "ui/panes/TBGLFrame.h"
#include "ui/panes/TDealPaymentFrame.h"
#include "ui/project/TProjectFrame.h"
#include "ui/subgather/TstgGclImportHintForm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace
{

bool onXDisplay()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A key that opens a pop-up menu without the mouse.
struct PopupKey {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const PopupKey& key, std::ostream* out)
{
    *out << key.name;
}

class MenuKeys : public MainWindowUiTest
{
protected:
    MenuKeys() { showMainWindow(1200, 700); }

    // Keys go to the window the keyboard focus is in, as typed keys do.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { typeToFocusWindow(key, modifiers); }

    // The pop-up key as the keyboard sends it. On an X display it goes
    // through the X server, which sends the context-menu key first as a
    // request at the mouse pointer and then as the key.
    void typePopupKey(const PopupKey& key)
    {
        if (!onXDisplay()) {
            type(key.key, key.modifiers);
            return;
        }
        // The mouse rests far from where the pop-up is to open.
        const QString keys = key.key == Qt::Key_Menu ? QStringLiteral("Menu") : QStringLiteral("shift+F10");
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("key"), keys }),
            0)
            << "xdotool types as the user: scripts/deps installs it";
        QTest::qWait(50);
    }

    // The generated tender of these tests: 60 bills, no period.
    static TenderSpec smallTender()
    {
        TenderSpec spec;
        spec.bills = 60;
        spec.seed = 5;
        return spec;
    }

    // A tender of the list written by the tender generator and opened in its tab; answers
    // its work area (none when the open failed).
    TProjectFrame* openGenerated(const TenderSpec& spec)
    {
        TndIDTreeNode* node = addTender(QStringLiteral("一标段"), folder);
        writeTenderFile(GetProjectsPath() + recordOf(node).FileName, spec);
        window->OpenProject(recordOf(node));
        ui.clear();
        return window->GetActiveProjectFrame();
    }

    // Opens a generated tender without periods and focuses a ledger cell of
    // a bill that has an elder sibling; answers that sibling and the bill.
    std::pair<TndIDTreeNode*, TndIDTreeNode*> focusLedgerBill()
    {
        TProjectFrame* area = openGenerated(smallTender());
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

    // A tender with a period in progress and payment items, shown in its tab.
    TProjectFrame* openMeasuredTender()
    {
        TenderSpec spec = smallTender();
        spec.periods = 1;
        spec.auditRounds = 1;
        spec.paymentItems = 6;
        return openGenerated(spec);
    }

    QMenu* editMenu() const { return window->Menus().at(1); }
    QAction* upMove() const { return window->GridActions().KxDbaUpMove; }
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
    // The tender list's cells take no text: text copied elsewhere has
    // nowhere to go there, and "粘贴" is off; "剪切" would remove nothing.
    EXPECT_EQ(window->GridActions().KxGridCut->isEnabled(), c.focused == Focused::LedgerCell);
    EXPECT_EQ(window->GridActions().KxGridPaste->isEnabled(), c.focused == Focused::LedgerCell);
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

namespace
{

class TenderListPopupKeys : public MenuKeys, public testing::WithParamInterface<PopupKey>
{
};

} // namespace

// The context-menu key and Shift+F10 open the tender list's pop-up under the
// selected row, and its first item, walked to by keys, makes a folder: a user
// without a mouse can start a list.
TEST_P(TenderListPopupKeys, OpenThePopupAtTheSelectedRow)
{
    const auto [first, second] = focusListTender();
    ASSERT_NE(second, nullptr);
    TProjectManagerFrame& frame = *window->ManagerFrame();
    TKXGrid& grid = *frame.Grid();
    QStringList named;
    frame.Commands().SetNameDialog([&named](QString& name, const QString& caption, const TndIDTreeNode*, int) {
        named << caption;
        name = QStringLiteral("键盘新建的文件夹");
        return true;
    });

    typePopupKey(GetParam());
    QMenu* popup = frame.PopupMenu();
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == popup; })) << "the pop-up opened";
    // Under the name of the selected row, not wherever the mouse is.
    const int row = frame.Binding().RowOf(second);
    const QRect cell = TKxGridGeometry(grid).CellRectToClient(grid.GetUnionRect(1, row));
    const QRect rowOnScreen(grid.viewport()->mapToGlobal(cell.topLeft()), cell.size());
    EXPECT_NEAR(popup->geometry().top(), rowOnScreen.bottom(), 3);
    EXPECT_GE(popup->geometry().left(), rowOnScreen.left());
    EXPECT_LE(popup->geometry().left(), rowOnScreen.right());
    EXPECT_TRUE(window->ButtonPool().Button(QStringLiteral("dxbtnOpenProject"))->isEnabled())
        << "the commands follow the selected tender";
    if (GetParam().key == Qt::Key_Menu)
        saveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
            QStringLiteral("tender-list-popup-by-menu-key-%1").arg(QGuiApplication::platformName()));

    const QAction* newFolder = window->ButtonPool().Button(QStringLiteral("dxbtnNewProject"));
    for (int i = 0; i < 12 && popup->activeAction() != newFolder; ++i)
        type(Qt::Key_Down);
    ASSERT_EQ(popup->activeAction(), newFolder) << "the arrows reach 新建文件夹";
    type(Qt::Key_Return);
    EXPECT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
    EXPECT_EQ(named, QStringList { QStringLiteral("新建") });
    EXPECT_NE(list().FindChildIDByName(QStringLiteral("键盘新建的文件夹"), folder), -1)
        << "the folder was made beside the selected tender";
}

INSTANTIATE_TEST_SUITE_P(Keys, TenderListPopupKeys,
    testing::Values(
        PopupKey { "MenuKey", Qt::Key_Menu, Qt::NoModifier }, PopupKey { "ShiftF10", Qt::Key_F10, Qt::ShiftModifier }),
    [](const testing::TestParamInfo<PopupKey>& info) { return std::string(info.param.name); });

// Return on the selected row does what a double click on its name does: a
// folder opens, a tender opens in its tab.
TEST_F(MenuKeys, ReturnOpensTheSelectedFolderOrTender)
{
    const auto [first, second] = focusListTender();
    ASSERT_NE(second, nullptr);
    TProjectManagerFrame& frame = *window->ManagerFrame();
    frame.Binding().Locate(folder);
    folder->Collapse();
    ASSERT_FALSE(frame.Grid()->IsRowVisible(frame.Binding().RowOf(first)));

    type(Qt::Key_Return);
    EXPECT_TRUE(folder->Expanded()) << "the folder opened";
    EXPECT_EQ(frame.Binding().Selected(), folder) << "the selection stays";
    EXPECT_TRUE(frame.Grid()->IsRowVisible(frame.Binding().RowOf(first)));

    type(Qt::Key_Down);
    ASSERT_EQ(frame.Binding().Selected(), first);
    type(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&, first = first] { return window->IsProjectOpen(first->ID()); })) << "the tender opened";
    TProjectFrame* area = window->GetActiveProjectFrame();
    ASSERT_NE(area, nullptr);

    // The keys went with it to its ledger, and the next key acts there.
    TKXGrid* ledger = area->BillsCompileFrame()->Grid();
    ASSERT_TRUE(waitFor([ledger] { return QApplication::focusWidget() == ledger; })) << "the ledger has the keys";
    const int row = ledger->GetCurRow();
    type(Qt::Key_Down);
    EXPECT_EQ(ledger->GetCurRow(), row + 1);
}

// The window starts with the keys in the tender list, not on the tab bar:
// the first key walks the list, with no Tab or click first.
TEST_F(MenuKeys, TheWindowStartsWithTheKeysInTheTenderList)
{
    addFolder(QStringLiteral("沪昆高速公路"));
    TProjectManagerFrame& frame = *window->ManagerFrame();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == frame.Grid(); }));
    const int row = frame.Grid()->GetCurRow();
    type(Qt::Key_Down);
    EXPECT_NE(frame.Grid()->GetCurRow(), row) << "the first key acted in the list";
}

// Every menu title that shows a letter, "数据(D)" among them, opens with Alt
// and that letter.
TEST_F(MenuKeys, EveryMenuTitleOpensWithAltAndItsLetter)
{
    focusListTender();
    QWidget* grid = QApplication::focusWidget();
    ASSERT_NE(grid, nullptr);
    const QRegularExpression letterShown(QStringLiteral("\\((?:&)?([A-Z])\\)"));
    QStringList titles;
    for (QMenu* menu : window->Menus()) {
        const QRegularExpressionMatch match = letterShown.match(menu->title());
        if (!match.hasMatch())
            continue;
        QString shown = menu->title();
        shown.remove(QLatin1Char('&'));
        titles << shown;
        SCOPED_TRACE(shown.toStdString());
        window->activateWindow();
        grid->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([grid] { return QApplication::focusWidget() == grid && QGuiApplication::focusWindow(); }));
        type(Qt::Key_A + (match.captured(1).at(0).unicode() - 'A'), Qt::AltModifier);
        EXPECT_TRUE(waitFor([menu] { return QApplication::activePopupWidget() == menu; })) << "Alt and the letter";
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
        // The menu bar keeps the keys after Escape; a second one gives them back.
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("数据(D)"))) << titles.join(QLatin1Char(' ')).toStdString();
}

// After the report window, opened from the side bar, has closed, the keys go
// to the grid of the page shown, and the side bar's highlight names the page
// shown whatever keys reach the bar: its arrows choose views as clicks do.
TEST_F(MenuKeys, AfterTheReportWindowTheKeysGoToThePageTheBarNames)
{
    const auto [elder, bill] = focusLedgerBill();
    ASSERT_NE(bill, nullptr);
    TProjectFrame& area = *window->GetActiveProjectFrame();
    TKXGrid& measure = *area.BillsMeasureFrame()->Grid();
    QListWidget& bar = *area.SideBar();
    const auto clickBar = [&bar](int view) {
        QTest::mouseClick(bar.viewport(), Qt::LeftButton, {}, bar.visualItemRect(bar.item(view)).center());
    };
    const auto agree = [&area, &bar] {
        QCoreApplication::processEvents();
        return bar.currentRow() == area.ShownView() && bar.item(area.ShownView())->isSelected()
            && bar.selectedItems().size() == 1;
    };
    clickBar(TProjectFrame::vBillsMeasure);
    ASSERT_EQ(area.ShownView(), TProjectFrame::vBillsMeasure);

    int opened = 0;
    TProjectFrame::ReportsOpener = [&opened](TProjectData&, QWidget* owner) {
        ++opened;
        QDialog reports(owner);
        reports.setWindowTitle(QStringLiteral("报表"));
        auto* close = new QPushButton(QStringLiteral("关闭"), &reports);
        close->setObjectName(QStringLiteral("btnClose"));
        QObject::connect(close, &QPushButton::clicked, &reports, &QDialog::accept);
        closeWhenShown("btnClose");
        reports.exec();
    };
    const auto reset = qScopeGuard([] { TProjectFrame::ReportsOpener = nullptr; });
    clickBar(TProjectFrame::vReports);
    ASSERT_EQ(opened, 1);
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == &measure; }))
        << "the measurement grid has the keys again";
    EXPECT_TRUE(agree());
    const int row = measure.GetCurRow();
    type(Qt::Key_Down);
    EXPECT_EQ(measure.GetCurRow(), row + 1) << "the arrow moved the grid's row";
    EXPECT_EQ(area.ShownView(), TProjectFrame::vBillsMeasure);
    EXPECT_TRUE(agree());

    // The bar with the keys: an arrow shows the view its highlight moves to
    // (the grid of the page then takes the keys, as after a click).
    const struct {
        int key;
        int view;
    } steps[] = {
        { Qt::Key_Up, TProjectFrame::vBillsCompile },
        { Qt::Key_Up, TProjectFrame::vBillsCompile }, // nothing above the first
        { Qt::Key_Down, TProjectFrame::vBillsMeasure },
        { Qt::Key_Left, TProjectFrame::vBillsMeasure },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        bar.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&bar] { return QApplication::focusWidget() == &bar; }));
        const int before = area.ShownView();
        type(step.key);
        EXPECT_EQ(area.ShownView(), step.view);
        EXPECT_TRUE(agree());
        if (step.view != before) {
            TKXGrid* grid = step.view == TProjectFrame::vBillsMeasure ? &measure : area.BillsCompileFrame()->Grid();
            EXPECT_TRUE(waitFor([grid] { return QApplication::focusWidget() == grid; }))
                << "the page's grid has the keys, not the edit above it";
        }
    }
    saveShot(*window, QStringLiteral("work-area-side-bar-by-keys-%1").arg(QGuiApplication::platformName()));
}

// "插入" reached by keys through the 编辑 menu, with the payment pane's grid
// the grid last worked in, opens the name cell of a new item: the name typed
// makes the item.
TEST_F(MenuKeys, InsertFromTheEditMenuOpensANewPaymentItem)
{
    ASSERT_NE(focusLedgerBill().second, nullptr);
    TProjectFrame& area = *window->GetActiveProjectFrame();
    area.AssistantButton(TProjectFrame::aDealPayment)->click();
    auto* pane = area.AssistantPage(TProjectFrame::aDealPayment)->findChild<TDealPaymentFrame*>();
    ASSERT_NE(pane, nullptr);
    TKXGrid& grid = pane->Grid();
    TndDataView& items = *pane->Adapter().DataView();
    const int count = items.RecordCount();
    grid.Selection().SetCurrent({ grid.FixedColCount(), grid.FixedRowCount() });
    grid.setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&grid] { return QApplication::focusWidget() == &grid; }));

    type(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == editMenu(); }));
    QAction* insert = window->GridActions().KxDbaInsert;
    EXPECT_TRUE(insert->isEnabled());
    for (int i = 0; i < 12 && editMenu()->activeAction() != insert; ++i)
        type(Qt::Key_Down);
    ASSERT_EQ(editMenu()->activeAction(), insert) << "the arrows reach 插入";
    type(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&grid] { return grid.Editing() && !QApplication::activePopupWidget(); }))
        << "the name cell of a new item opened";
    EXPECT_EQ(grid.GetCurRow(), grid.FixedRowCount() + count);
    EXPECT_TRUE(waitFor([&grid] { return grid.isAncestorOf(QApplication::focusWidget()); }))
        << "the keys go to the name cell";
    saveShot(*window, QStringLiteral("deal-payment-insert-from-edit-menu-%1").arg(QGuiApplication::platformName()));
    for (const int key : { Qt::Key_F, Qt::Key_E, Qt::Key_E })
        type(key);
    type(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&items, count] { return items.RecordCount() == count + 1; })) << "the item was made";
    EXPECT_EQ(items.Records(count)->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("fee"));
    EXPECT_TRUE(ui.messages().isEmpty());
}

namespace
{

class TenderTabPopupKeys : public MenuKeys, public testing::WithParamInterface<PopupKey>
{
};

} // namespace

// A tender closed without a mouse: Ctrl+Tab takes the keys from the ledger
// on to the tab bar, where the context-menu key or Shift+F10 opens the tab's
// pop-up under the selected tab; the arrows reach "关闭项目" and Return closes
// the tender, the tender list shown with the keys, so that the same key
// opens the list's pop-up next. On the tender list's tab the keys open
// nothing, as the right button does not.
TEST_P(TenderTabPopupKeys, CloseTheTenderFromItsTab)
{
    ASSERT_NE(focusLedgerBill().second, nullptr);
    TVokTabSet& tabs = *window->TabSet();
    ASSERT_EQ(tabs.TabIndex(), 1);
    type(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&tabs] { return QApplication::focusWidget() == &tabs; }))
        << "Ctrl+Tab moved the keys on to the tab bar";

    typePopupKey(GetParam());
    QMenu* popup = window->TabMenu();
    ASSERT_TRUE(waitFor([popup] { return QApplication::activePopupWidget() == popup; })) << "the tab's pop-up opened";
    // Under the selected tab, not wherever the mouse is.
    const TVokTabSet::TabSpan tab = tabs.VisibleTabSpans().at(tabs.TabIndex() - tabs.FirstIndex());
    const QPoint under = tabs.mapToGlobal(QPoint(tab.x, tabs.height()));
    EXPECT_NEAR(popup->geometry().top(), under.y(), 3);
    EXPECT_NEAR(popup->geometry().left(), under.x(), 3);
    if (GetParam().key == Qt::Key_Menu)
        saveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
            QStringLiteral("tender-tab-popup-by-menu-key-%1").arg(QGuiApplication::platformName()));

    QAction* close = window->Action(TCommandId::CloseProject);
    for (int i = 0; i < 6 && popup->activeAction() != close; ++i)
        type(Qt::Key_Down);
    ASSERT_EQ(popup->activeAction(), close) << "the arrows reach 关闭项目";
    type(Qt::Key_Return);
    EXPECT_TRUE(waitFor([this] { return window->Tabs().FrameCount() == 0; })) << "the tender closed";
    EXPECT_EQ(tabs.TabIndex(), 0);
    TProjectManagerFrame& list = *window->ManagerFrame();
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(waitFor([&list] { return QApplication::focusWidget() == list.Grid(); })) << "the list has the keys";
    typePopupKey(GetParam());
    EXPECT_TRUE(waitFor([&list] { return QApplication::activePopupWidget() == list.PopupMenu(); }))
        << "the next key acts on the list";
    if (QWidget* open = QApplication::activePopupWidget())
        QTest::keyClick(open, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));

    // The tender list's tab has no pop-up.
    window->activateWindow();
    tabs.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&tabs] { return QApplication::focusWidget() == &tabs && QGuiApplication::focusWindow(); }));
    typePopupKey(GetParam());
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, TenderTabPopupKeys,
    testing::Values(
        PopupKey { "MenuKey", Qt::Key_Menu, Qt::NoModifier }, PopupKey { "ShiftF10", Qt::Key_F10, Qt::ShiftModifier }),
    [](const testing::TestParamInfo<PopupKey>& info) { return std::string(info.param.name); });

namespace
{

enum class DeleteBy { CtrlDelete, EditMenu };

class ChangeOrderDeleteKeys : public MenuKeys, public testing::WithParamInterface<DeleteBy>
{
protected:
    // A tender with a period, its change-order pane shown, and three orders
    // BG-001 .. BG-003, each with a bill; the first order's code cell has the
    // keys.
    TBGLFrame* focusChangeOrders()
    {
        TenderSpec spec = smallTender();
        spec.periods = 1;
        spec.auditRounds = 1;
        TProjectFrame* area = openGenerated(spec);
        if (!area)
            return nullptr;
        area->SideBarClick(TProjectFrame::vBillsMeasure);
        area->AssistantButton(TProjectFrame::aBGL)->click();
        auto* pane = dynamic_cast<TBGLFrame*>(area->findChild<QWidget*>(QStringLiteral("TBGLFrame")));
        if (!pane)
            return nullptr;
        TBGLData& data = TBGLModule::Of(area->Tender())->Data();
        const int codeCol = pane->BGLAdapter().GridColOfField(QStringLiteral("Code"));
        const int billCol = pane->BillsAdapter().GridColOfField(QStringLiteral("B_Code"));
        for (int i = 1; i <= 3; ++i) {
            data.AddBGL(QStringLiteral("BG-00%1").arg(i));
            pane->BGLGrid().SetCurRow(i);
            runGuarded([&] { pane->BillsGrid().GetCell(billCol, 1)->SetText(QStringLiteral("50%1-1").arg(i)); });
        }
        TKXGrid& grid = pane->BGLGrid();
        grid.Selection().SetCurrent({ codeCol, 1 });
        grid.setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(waitFor([&grid] { return QApplication::focusWidget() == &grid; }));
        return pane;
    }
};

} // namespace

// Two of three change orders selected with Shift+Down: Ctrl+Delete, as the
// 编辑 menu's "删除" reached by keys, asks once naming both and, confirmed,
// deletes both with their bills and nothing else.
TEST_P(ChangeOrderDeleteKeys, TwoSelectedOrdersGoWithTheirBills)
{
    TBGLFrame* pane = focusChangeOrders();
    ASSERT_NE(pane, nullptr);
    TBGLData& data = TBGLModule::Of(window->GetActiveProjectFrame()->Tender())->Data();
    ASSERT_EQ(data.cdsBGL().RecordCount(), 3);
    ASSERT_EQ(data.cdsBGBills().RecordCount(), 3);
    ASSERT_TRUE(ui.messages().isEmpty());

    type(Qt::Key_Down, Qt::ShiftModifier);
    ui.answerQuestions({ true });
    if (GetParam() == DeleteBy::CtrlDelete) {
        type(Qt::Key_Delete, Qt::ControlModifier);
    } else {
        type(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == editMenu(); }));
        QAction* remove = window->GridActions().KxDbaDelete;
        for (int i = 0; i < 12 && editMenu()->activeAction() != remove; ++i)
            type(Qt::Key_Down);
        ASSERT_EQ(editMenu()->activeAction(), remove) << "the arrows reach 删除";
        type(Qt::Key_Return);
    }
    ASSERT_TRUE(waitFor([&data] { return data.cdsBGL().RecordCount() < 3; }));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Question),
        QStringList { QStringLiteral("将删除变更令“BG-001”、“BG-002”及其下 2 条变更清单。\n请确认是否执行删除操作") });
    ASSERT_EQ(data.cdsBGL().RecordCount(), 1);
    data.cdsBGL().First();
    EXPECT_EQ(data.cdsBGL().FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("BG-003"));
    ASSERT_EQ(data.cdsBGBills().RecordCount(), 1);
    data.cdsBGBills().First();
    EXPECT_EQ(data.cdsBGBills().FieldByName(QStringLiteral("B_Code")).AsString(), QStringLiteral("503-1"));
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, ChangeOrderDeleteKeys, testing::Values(DeleteBy::CtrlDelete, DeleteBy::EditMenu),
    [](const testing::TestParamInfo<DeleteBy>& info) {
        return info.param == DeleteBy::CtrlDelete ? std::string("CtrlDelete") : std::string("EditMenu");
    });

namespace
{

class LedgerDeleteKeys : public MenuKeys, public testing::WithParamInterface<DeleteBy>
{
};

} // namespace

// A ledger bill selected with Shift+Up together with its elder sibling, which
// was measured in an earlier period: Ctrl+Delete, as the 编辑 menu's "删除"
// reached by keys, says once why the elder stays and that none of the two
// went, and asks nothing; both rows stay.
TEST_P(LedgerDeleteKeys, AMeasuredRowInTheSelectionKeepsEveryRow)
{
    const auto [elder, bill] = focusLedgerBill();
    ASSERT_NE(bill, nullptr);
    const TBillsRecord* record = static_cast<TBillsIDTreeNode*>(elder)->GetBillsRecord();
    TMeasureBaseRecord::UpdateBooleanValue(record->HisHasMeasure(), true);
    QStringList label;
    for (const TndValue* value : { record->Code(), record->B_Code(), record->Name() }) {
        if (!value->AsString().isEmpty())
            label << value->AsString();
    }
    TndIDTree& tree = TLedgerModules::Of(window->GetActiveProjectFrame()->Tender())->CompileData().Tree();
    const int count = tree.GetCount();

    type(Qt::Key_Up, Qt::ShiftModifier);
    ui.answerQuestions({ true });
    if (GetParam() == DeleteBy::CtrlDelete) {
        type(Qt::Key_Delete, Qt::ControlModifier);
    } else {
        type(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == editMenu(); }));
        QAction* remove = window->GridActions().KxDbaDelete;
        for (int i = 0; i < 12 && editMenu()->activeAction() != remove; ++i)
            type(Qt::Key_Down);
        ASSERT_EQ(editMenu()->activeAction(), remove) << "the arrows reach 删除";
        type(Qt::Key_Return);
    }
    ASSERT_TRUE(waitFor([this] { return !ui.messages().isEmpty(); }));
    EXPECT_EQ(ui.texts(IUserInteraction::Kind::Error),
        QStringList { QStringLiteral("“%1”已计量，不允许删除\n所选的 2 项中有 1 项不可删除，未删除任何一项。")
                          .arg(label.join(QLatin1Char(' '))) });
    EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Question).isEmpty());
    EXPECT_EQ(tree.GetCount(), count);
    EXPECT_NE(tree.IndexOf(elder), -1);
    EXPECT_NE(tree.IndexOf(bill), -1);
}

INSTANTIATE_TEST_SUITE_P(Routes, LedgerDeleteKeys, testing::Values(DeleteBy::CtrlDelete, DeleteBy::EditMenu),
    [](const testing::TestParamInfo<DeleteBy>& param) {
        return param.param == DeleteBy::CtrlDelete ? std::string("CtrlDelete") : std::string("EditMenu");
    });

namespace
{

// A grid of a page or pane of the work area and the pop-up menu it opens.
struct PageGrid {
    const char* name;
    int view;
    int assistant; // -1: none
    std::function<std::pair<TKXGrid*, QMenu*>(TProjectFrame&)> parts;
};

void PrintTo(const PageGrid& place, std::ostream* out)
{
    *out << place.name;
}

const QList<PageGrid>& pageGrids()
{
    using F = TProjectFrame;
    static const QList<PageGrid> all {
        { "Ledger", F::vBillsCompile, -1,
            [](F& area) {
                return std::pair<TKXGrid*, QMenu*>(
                    area.BillsCompileFrame()->Grid(), area.BillsCompileFrame()->PopupMenu());
            } },
        { "Measurement", F::vBillsMeasure, -1,
            [](F& area) {
                return std::pair<TKXGrid*, QMenu*>(
                    area.BillsMeasureFrame()->Grid(), area.BillsMeasureFrame()->PopupMenu());
            } },
        { "PaymentPane", F::vBillsCompile, F::aDealPayment,
            [](F& area) {
                auto* pane = area.AssistantPage(F::aDealPayment)->findChild<TDealPaymentFrame*>();
                return pane ? std::pair<TKXGrid*, QMenu*>(&pane->Grid(), &pane->Popup())
                            : std::pair<TKXGrid*, QMenu*>();
            } },
        { "ChangeOrderPane", F::vBillsMeasure, F::aBGL,
            [](F& area) {
                auto* pane = dynamic_cast<TBGLFrame*>(area.findChild<QWidget*>(QStringLiteral("TBGLFrame")));
                if (!pane)
                    return std::pair<TKXGrid*, QMenu*>();
                TBGLModule::Of(area.Tender())->Data().AddBGL(QStringLiteral("BG-001"));
                return std::pair<TKXGrid*, QMenu*>(&pane->BGLGrid(), &pane->BGLPopup());
            } },
    };
    return all;
}

class PageGridPopupKeys : public MenuKeys, public testing::WithParamInterface<std::tuple<PageGrid, PopupKey>>
{
};

} // namespace

// The context-menu key and Shift+F10 on a grid of a page or pane open the
// grid's own pop-up under its current cell; the arrows walk its commands,
// and Escape gives the keys back to the grid.
TEST_P(PageGridPopupKeys, OpenTheGridsPopupUnderTheCurrentCell)
{
    const auto& [place, key] = GetParam();
    TProjectFrame* area = openMeasuredTender();
    ASSERT_NE(area, nullptr);
    area->SideBarClick(place.view);
    if (place.assistant >= 0 && !area->AssistantButton(place.assistant)->isChecked())
        area->AssistantButton(place.assistant)->click();
    const auto [grid, popup] = place.parts(*area);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(grid->isVisible());
    const int row = std::min(grid->FixedRowCount() + 2, grid->RowCount() - 1);
    const int col = std::min(grid->FixedColCount() + 1, grid->ColCount() - 1);
    ASSERT_GE(row, grid->FixedRowCount());
    grid->Selection().SetCurrent({ col, row });
    grid->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([grid = grid] { return QApplication::focusWidget() == grid; }));

    typePopupKey(key);
    ASSERT_TRUE(waitFor([popup = popup] { return QApplication::activePopupWidget() == popup; }))
        << "the grid's pop-up opened";
    const QPoint current = grid->Selection().GetCurrent();
    const QRect cell = TKxGridGeometry(*grid).CellRectToClient(grid->GetUnionRect(current.x(), current.y()));
    const QPoint under = grid->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
    // Under the current cell, not wherever the mouse is; moved only as far
    // as the screen's edge asks.
    const QRect screen = popup->screen()->availableGeometry();
    EXPECT_NEAR(popup->geometry().left(), std::min(under.x(), screen.right() + 1 - popup->width()), 3);
    if (under.y() + popup->height() <= screen.bottom() + 1)
        EXPECT_NEAR(popup->geometry().top(), under.y(), 3);
    else
        EXPECT_LE(popup->geometry().bottom(), under.y());
    if (key.key == Qt::Key_Menu)
        saveShot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
            QStringLiteral("grid-popup-by-menu-key-%1-%2")
                .arg(QLatin1String(place.name), QGuiApplication::platformName()));
    type(Qt::Key_Down);
    EXPECT_NE(popup->activeAction(), nullptr) << "the arrows walk its commands";
    type(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
    EXPECT_TRUE(waitFor([grid = grid] { return QApplication::focusWidget() == grid; })) << "the grid has the keys";
}

INSTANTIATE_TEST_SUITE_P(Grids, PageGridPopupKeys,
    testing::Combine(testing::ValuesIn(pageGrids()),
        testing::Values(PopupKey { "MenuKey", Qt::Key_Menu, Qt::NoModifier },
            PopupKey { "ShiftF10", Qt::Key_F10, Qt::ShiftModifier })),
    [](const testing::TestParamInfo<std::tuple<PageGrid, PopupKey>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

namespace
{

// The grid of a page or pane, and whether its delete is refused (a bill
// measured in an earlier period) rather than asked.
struct DeleteAnswer {
    PageGrid place;
    bool refused;
};

void PrintTo(const DeleteAnswer& answer, std::ostream* out)
{
    *out << answer.place.name << (answer.refused ? " refused" : " asked");
}

QList<DeleteAnswer> deleteAnswers()
{
    QList<DeleteAnswer> answers;
    for (const PageGrid& place : pageGrids())
        answers.append({ place, false });
    answers.append({ pageGrids().first(), true });
    return answers;
}

class KeysAfterADeleteAnswered : public MenuKeys, public testing::WithParamInterface<DeleteAnswer>
{
protected:
    // The grid row of a ledger bill whose elder sibling, the row above it,
    // was measured in an earlier period: a delete of both rows is refused.
    int belowAMeasuredBillRow(TProjectFrame& area, const TKXGrid& grid)
    {
        TndIDTree& tree = TLedgerModules::Of(area.Tender())->CompileData().Tree();
        for (int i = 0; i < tree.GetCount(); ++i) {
            TndIDTreeNode* bill = tree.GetItem(i);
            auto* elder = static_cast<TBillsIDTreeNode*>(bill->GetPrevSibling());
            const int row = bill->FlatIndex() + grid.FixedRowCount();
            if (elder && elder->FlatIndex() >= 0 && elder->FlatIndex() + 1 == bill->FlatIndex()
                && row + 1 < grid.RowCount()) {
                TMeasureBaseRecord::UpdateBooleanValue(elder->GetBillsRecord()->HisHasMeasure(), true);
                return row;
            }
        }
        return -1;
    }
};

// What the box answered by its keys asked or said.
struct AnsweredBox {
    int count = 0;
    bool question = false;
    QString text;
};

// Answers the next box of the program's own windows by its keys once it has
// the keyboard: Escape a question, Return any other box.
void answerBoxByKeys(AnsweredBox& answered)
{
    auto* timer = new QTimer;
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &answered] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || QGuiApplication::focusWindow() != box->windowHandle())
            return;
        timer->stop();
        timer->deleteLater();
        ++answered.count;
        answered.question = box->button(QMessageBox::Cancel) || box->button(QMessageBox::No);
        answered.text = box->text();
        typeToFocusWindow(answered.question ? Qt::Key_Escape : Qt::Key_Return);
    });
    timer->start();
}

} // namespace

// A cell of the grid clicked, the 编辑 menu opened with Alt+E and closed
// with one Escape (the menu bar holds the keys), then the tool bar's "删除":
// once its question is answered with Escape, or its refusal with Return, the
// grid takes the keys again and the 编辑 menu's commands are on for it; the
// tender then closes with the keys in the grid.
TEST_P(KeysAfterADeleteAnswered, TheGridTakesTheKeysAgain)
{
    const PageGrid& place = GetParam().place;
    TProjectFrame* area = openMeasuredTender();
    ASSERT_NE(area, nullptr);
    area->SideBarClick(place.view);
    if (place.assistant >= 0 && !area->AssistantButton(place.assistant)->isChecked())
        area->AssistantButton(place.assistant)->click();
    TKXGrid* grid = place.parts(*area).first;
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible());
    const int row = GetParam().refused ? belowAMeasuredBillRow(*area, *grid)
                                       : std::min(grid->FixedRowCount() + 1, grid->RowCount() - 2);
    const int col = std::min(grid->FixedColCount() + 1, grid->ColCount() - 2);
    ASSERT_GE(row, grid->FixedRowCount());
    const QRect cell = TKxGridGeometry(*grid).CellRectToClient(grid->GetUnionRect(col, row));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(waitFor([grid] { return QApplication::focusWidget() == grid; }));
    ASSERT_EQ(grid->GetCurRow(), row);
    if (GetParam().refused)
        type(Qt::Key_Up, Qt::ShiftModifier); // the measured elder selected too

    {
        TWindowInteraction real;
        UserInteractionScope seam(real);
        type(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == editMenu(); }));
        type(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
        QTest::qWait(100);
        ASSERT_TRUE(qobject_cast<QMenuBar*>(QApplication::focusWidget())) << "the menu bar holds the keys";
        QAction* remove = window->GridActions().KxDbaDelete;
        QWidget* button = window->ToolBar()->widgetForAction(remove);
        ASSERT_NE(button, nullptr);
        AnsweredBox answered;
        answerBoxByKeys(answered);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&answered] { return answered.count == 1 && !QApplication::activeModalWidget(); }))
            << "the delete asked or refused, and the box was answered by its keys";
        EXPECT_EQ(answered.question, !GetParam().refused) << answered.text.toStdString();
        if (GetParam().refused)
            EXPECT_TRUE(answered.text.contains(QStringLiteral("不允许删除"))) << answered.text.toStdString();
    }
    EXPECT_TRUE(waitFor([grid] { return QApplication::focusWidget() == grid; })) << "the grid has the keys";
    window->Updater().UpdateNow();
    EXPECT_TRUE(window->GridActions().KxGridCopy->isEnabled()) << "the 编辑 menu acts on the grid";
    const int rowBefore = grid->GetCurRow();
    type(Qt::Key_Down);
    EXPECT_EQ(grid->GetCurRow(), rowBefore + 1) << "Down moves in the grid";
    const int colBefore = grid->Selection().GetCurrent().x();
    type(Qt::Key_Tab);
    EXPECT_NE(grid->Selection().GetCurrent().x(), colBefore) << "Tab moves in the grid";

    // The tender closes with the keys in the grid.
    ASSERT_TRUE(waitFor([grid] { return QApplication::focusWidget() == grid; }));
    window->Action(TCommandId::CloseProject)->trigger();
    EXPECT_TRUE(waitFor([this] { return window->Tabs().FrameCount() == 0; }));
    EXPECT_TRUE(waitFor([this] { return QApplication::focusWidget() == window->ManagerFrame()->Grid(); }))
        << "the tender list has the keys";
}

INSTANTIATE_TEST_SUITE_P(Grids, KeysAfterADeleteAnswered, testing::ValuesIn(deleteAnswers()),
    [](const testing::TestParamInfo<DeleteAnswer>& info) {
        return std::string(info.param.place.name) + (info.param.refused ? "Refused" : "Asked");
    });

// On 材料调差, a code typed for a new material below the others sorts it to
// the top: the keys stay with it, so that Right and the name typed next
// reach that material and no other.
TEST_F(MenuKeys, AMaterialCodeThatSortsItElsewhereKeepsTheKeysOnIt)
{
    TenderSpec spec = smallTender();
    spec.periods = 1;
    spec.materials = 8;
    spec.materialRows = 100;
    TProjectFrame* area = openGenerated(spec);
    ASSERT_NE(area, nullptr);
    area->SideBarClick(TProjectFrame::vPriceMargin);
    ASSERT_NE(area->PriceMarginFrame(), nullptr);
    TProjectGLFrame& page = area->PriceMarginFrame()->ProjectGLFrame();
    TKXGrid& grid = page.zgProjectGL();
    TndDataView& view = TMaterialModule::Of(area->Tender())->ProjectGL().ndvProjectGL();
    const int count = view.RecordCount();
    ASSERT_GT(count, 0);
    const int codeCol
        = page.ProjectGLAdapter().VisibleIndexOfField(QStringLiteral("Code")) + page.ProjectGLAdapter().FirstGridCol();
    grid.Selection().SetCurrent({ codeCol, grid.FixedRowCount() + count });
    grid.setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&grid] { return QApplication::focusWidget() == &grid; }));

    for (const int key : { Qt::Key_Minus, Qt::Key_3, Qt::Key_Return })
        type(key);
    ASSERT_TRUE(waitFor([&view, count] { return view.RecordCount() == count + 1; })) << "the material was made";
    TndDataRecord* material = view.Records(0);
    ASSERT_EQ(material->ValueByName(QStringLiteral("Code"))->AsString(), QStringLiteral("-3"));
    EXPECT_EQ(grid.GetCurRow(), grid.FixedRowCount());
    EXPECT_EQ(grid.GetCurCol(), codeCol);
    saveShot(*window, QStringLiteral("material-code-keeps-the-keys-%1").arg(QGuiApplication::platformName()));

    for (const int key : { Qt::Key_Right, Qt::Key_F, Qt::Key_E, Qt::Key_E, Qt::Key_Return })
        type(key);
    ASSERT_TRUE(waitFor([material] { return !material->ValueByName(QStringLiteral("Name"))->AsString().isEmpty(); }));
    EXPECT_EQ(material->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("fee"));
    for (int i = 1; i < view.RecordCount(); ++i)
        EXPECT_NE(view.Records(i)->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("fee")) << i;
    EXPECT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().first().text);
}

// A period started, submitted and replied with the keys alone: "新增一期计量"
// from the pop-up that Shift+F10 opens on the 计量台账 grid, then "上报" and
// "批复" from the 数据 menu that Alt+D opens, each reached with the arrows
// and run with Return, each writing its file.
TEST_F(MenuKeys, ANewPeriodIsStartedSubmittedAndRepliedByKeys)
{
    ASSERT_NE(focusLedgerBill().second, nullptr);
    TProjectFrame& area = *window->GetActiveProjectFrame();
    TProjectData& tender = area.Tender();
    ASSERT_EQ(tender.PhaseCount(), 0);
    // As a tender made in the program starts: no period under way.
    tender.Properties().SetAuditStatus(-1);
    area.SideBarClick(TProjectFrame::vBillsMeasure);
    TKXGrid& grid = *area.BillsMeasureFrame()->Grid();
    grid.setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([&grid] { return QApplication::focusWidget() == &grid; }));
    window->Updater().UpdateNow();
    EXPECT_FALSE(window->Action(TCommandId::Submit)->isEnabled()) << "nothing to submit before a period";

    typePopupKey(PopupKey { "ShiftF10", Qt::Key_F10, Qt::ShiftModifier });
    QMenu* popup = area.BillsMeasureFrame()->PopupMenu();
    ASSERT_TRUE(waitFor([popup] { return QApplication::activePopupWidget() == popup; }));
    QAction* newPhase = area.BillsMeasureFrame()->Action(QStringLiteral("actnAddPhase"));
    ASSERT_NE(newPhase, nullptr);
    EXPECT_TRUE(newPhase->isEnabled());
    for (int i = 0; i < 12 && popup->activeAction() != newPhase; ++i)
        type(Qt::Key_Down);
    ASSERT_EQ(popup->activeAction(), newPhase) << "the arrows reach 新增一期计量";
    ui.answerQuestions({ true });
    type(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&tender] { return tender.PhaseCount() == 1; })) << "the period started";
    EXPECT_TRUE(waitFor([&grid] { return QApplication::focusWidget() == &grid; }));

    QMenu* data = window->Menus().at(2);
    const struct {
        TCommandId id;
        const char* file;
    } commands[] = { { TCommandId::Submit, "一标段上报.rmf" }, { TCommandId::Reply, "一标段批复.arf" } };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.file);
        ui.clear();
        type(Qt::Key_D, Qt::AltModifier);
        ASSERT_TRUE(waitFor([data] { return QApplication::activePopupWidget() == data; })) << "Alt+D opens 数据";
        QAction* action = window->Action(command.id);
        EXPECT_TRUE(action->isEnabled());
        for (int i = 0; i < 12 && data->activeAction() != action; ++i)
            type(Qt::Key_Down);
        ASSERT_EQ(data->activeAction(), action) << "the arrows reach it";
        const QString target = GetExePath() + QString::fromUtf8(command.file);
        ui.answerQuestions({ true });
        ui.answerPicker(target);
        type(Qt::Key_Return);
        EXPECT_TRUE(waitFor([&target] { return QFile::exists(target); })) << "its file was written";
        EXPECT_TRUE(ui.texts(IUserInteraction::Kind::Error).isEmpty())
            << ui.texts(IUserInteraction::Kind::Error).join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(
            waitFor([] { return !QApplication::activePopupWidget() && QApplication::activeModalWidget() == nullptr; }));
    }
}

// The 文件 menu, opened with Alt+F over a tender not yet measured, offers
// its sub-menus; over the tender list they are greyed, as every command in
// them is.
TEST_F(MenuKeys, SubMenusWhoseCommandsAreAllOffAreOff)
{
    const auto subMenusOn = [this] {
        QStringList on;
        for (QAction* item : window->Menus().at(0)->actions()) {
            if (item->menu() && item->isEnabled())
                on << item->text();
        }
        return on;
    };
    const auto openFileMenu = [this] {
        type(Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(waitFor([this] { return QApplication::activePopupWidget() == window->Menus().at(0); }));
    };
    const auto closeMenu = [this] {
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    };
    ASSERT_NE(focusLedgerBill().second, nullptr);
    openFileMenu();
    EXPECT_EQ(subMenusOn(),
        (QStringList { QStringLiteral("导入Excel"), QStringLiteral("导出Excel"), QStringLiteral("导入分包汇总数据") }));
    closeMenu();

    window->TabSet()->SetTabIndex(0);
    QWidget* list = window->ManagerFrame()->Grid();
    window->activateWindow();
    list->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitFor([list] { return QApplication::focusWidget() == list && QGuiApplication::focusWindow(); }));
    openFileMenu();
    EXPECT_EQ(subMenusOn(), QStringList()) << "nothing in them can act on the tender list";
    closeMenu();
}
