// Closing a tender ("关闭项目", the tab's pop-up) while the user works in it:
// with the keyboard focus in a grid of any page or pane, in the tender tab
// bar or in the menu bar after the "编辑" menu, the grids go with the tender
// and the window goes on with the tender list shown. The grid edit actions
// update as the focus moves away from a grid being destroyed; none of them
// may reach that grid. Built twice: offscreen, and on the X platform under
// xvfb-run, where the pictures show the tenders worked in and closed.

#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/GridEditActions.h"
#include "controls/kit/actions/TKxGridAction.h"
#include "controls/kit/tabs/TVokPages.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "dataset/TndIDTree.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/util/AppPaths.h"
#include "tests/support/Shots.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/main/TMainCommands.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TProjectTabs.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace
{

// A page of the work area and, beside it, an assistant pane (or none).
struct Place {
    const char* name;
    int view;
    int assistant;
    // The page's own tab, where it has tabs (the other items measured once).
    std::function<void(TProjectFrame&)> tab;
};

const QList<Place>& places()
{
    using F = TProjectFrame;
    static const QList<Place> all {
        { "ledger", F::vBillsCompile, -1, {} },
        { "ledger-deal-payment", F::vBillsCompile, F::aDealPayment, {} },
        { "ledger-deal-bills", F::vBillsCompile, F::aDealBills, {} },
        { "ledger-search", F::vBillsCompile, F::aSearch, {} },
        { "measure", F::vBillsMeasure, -1, {} },
        { "measure-zjjl", F::vBillsMeasure, F::aZJJL, {} },
        { "measure-bgl", F::vBillsMeasure, F::aBGL, {} },
        { "gather", F::vBillsGather, -1, {} },
        { "price-margin", F::vPriceMargin, -1, {} },
        { "other-phase", F::vOtherMeasure, -1, {} },
        { "other-once", F::vOtherMeasure, -1, [](F& frame) { frame.OtherMeasureFrame()->ShowPage(1); } },
    };
    return all;
}

// Where the keyboard focus is when the tender closes.
enum class FocusAtClose { Grid, TabBar, MenuBar };

class CloseTender : public MainWindowUiTest
{
protected:
    CloseTender() { showMainWindow(1280, 760); }

    // A generated tender with a period in progress, payment items and
    // the price adjustment's materials, so that every page has rows.
    TndIDTreeNode* addWorkedTender(const QString& name)
    {
        TndIDTreeNode* node = addTender(name, folder);
        TenderSpec spec;
        spec.bills = 80;
        spec.seed = 7;
        spec.periods = 1;
        spec.auditRounds = 1;
        spec.paymentItems = 6;
        spec.contractPrice = 1e7;
        spec.materials = 3;
        spec.materialRows = 20;
        writeTenderFile(GetProjectsPath() + recordOf(node).FileName, spec);
        return node;
    }

    TProjectFrame* open(TndIDTreeNode* tender)
    {
        window->OpenProject(recordOf(tender));
        ui.clear();
        return window->GetActiveProjectFrame();
    }

    // Keys go to the window the keyboard focus is in, as typed keys do (on
    // an X display the focus comes back to the window a moment after a menu
    // closed).
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { typeToFocusWindow(key, modifiers); }

    // Shows the page and pane of a place as the side bar and the pane's
    // button do.
    void goTo(TProjectFrame& frame, const Place& place)
    {
        frame.SideBarClick(place.view);
        ASSERT_EQ(frame.ShownView(), place.view) << place.name;
        if (place.assistant >= 0) {
            QToolButton* button = frame.AssistantButton(place.assistant);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isVisible()) << place.name;
            if (!button->isChecked())
                button->click();
            ASSERT_TRUE(frame.AssistantShown());
            ASSERT_EQ(frame.AssistantIndex(), place.assistant);
        }
        if (place.tab)
            place.tab(frame);
        QTest::qWait(10);
    }

    // The grids the user sees at a place, in the order they were made (the
    // grid has no meta-object of its own: every scroll area is looked at).
    static QList<TKXGrid*> shownGrids(TProjectFrame& frame)
    {
        QList<TKXGrid*> grids;
        for (QAbstractScrollArea* area : frame.findChildren<QAbstractScrollArea*>()) {
            auto* grid = dynamic_cast<TKXGrid*>(area);
            if (grid && grid->isVisible())
                grids << grid;
        }
        return grids;
    }

    // Clicks the first cell below the titles, or the grid itself when it
    // has none, and waits until the grid (or its editor) has the focus.
    void clickCell(TKXGrid& grid)
    {
        const int row = std::min(grid.FixedRowCount(), grid.RowCount() - 1);
        const int col = std::min(grid.FixedColCount(), grid.ColCount() - 1);
        const QRect cell = row >= 0 && col >= 0 ? TKxGridGeometry(grid).CellRectToClient(CellBlock(col, row)) : QRect();
        if (cell.isValid() && grid.viewport()->rect().contains(cell.center()))
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        else
            grid.setFocus(Qt::MouseFocusReason);
        EXPECT_TRUE(waitFor([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == &grid || grid.isAncestorOf(focus));
        })) << qPrintable(grid.objectName());
    }

    QMenu* editMenu() const { return window->Menus().at(1); }

    // "复制" from the 编辑 menu, opened with Alt+E and walked with the keys.
    void copyByEditMenu()
    {
        QAction* copy = window->GridActions().KxGridCopy;
        type(Qt::Key_E, Qt::AltModifier);
        ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == editMenu(); }));
        for (int i = 0; i < 12 && editMenu()->activeAction() != copy; ++i)
            type(Qt::Key_Down);
        ASSERT_EQ(editMenu()->activeAction(), copy);
        type(Qt::Key_Return);
        ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
    }

    void moveFocus(FocusAtClose where)
    {
        switch (where) {
        case FocusAtClose::Grid:
            break;
        case FocusAtClose::TabBar:
            window->TabSet()->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == window->TabSet(); }));
            break;
        case FocusAtClose::MenuBar:
            // The 编辑 menu opened and closed with Escape leaves the focus in
            // the menu bar, the grid still remembered as the one worked in.
            type(Qt::Key_E, Qt::AltModifier);
            ASSERT_TRUE(waitFor([&] { return QApplication::activePopupWidget() == editMenu(); }));
            type(Qt::Key_Escape);
            ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }));
            break;
        }
    }

    // "关闭项目" as the tab's pop-up runs it; the window then shows the
    // tender list with the keys, and the grid commands update over what is
    // left.
    void closeTender()
    {
        window->Updater().UpdateNow();
        QAction* close = window->Action(TCommandId::CloseProject);
        ASSERT_TRUE(close->isEnabled());
        close->trigger();
        QTest::qWait(20);
        EXPECT_EQ(window->Tabs().FrameCount(), 0);
        EXPECT_EQ(GetOpenProjectManager().GetCount(), 0);
        EXPECT_EQ(window->TabSet()->TabIndex(), 0);
        EXPECT_EQ(window->Tabs().MainPages()->ActivePage(), window->Tabs().ManagerPage());
        EXPECT_TRUE(window->ManagerFrame()->isVisible());
        EXPECT_TRUE(waitFor([this] { return QApplication::focusWidget() == window->ManagerFrame()->Grid(); }))
            << "the tender list has the keys";
        window->Updater().UpdateNow();
    }

    QString shotName(const QString& what) const
    {
        return QStringLiteral("close-tender-%1-%2").arg(what, QGuiApplication::platformName());
    }
};

class CloseTenderAtPlace : public CloseTender, public testing::WithParamInterface<Place>
{
};

} // namespace

// Every grid of the place in turn: the tender opened, the grid's cell
// clicked, "复制" run from the 编辑 menu, the focus left in the grid, moved
// to the tab bar or to the menu bar, and the tender closed.
TEST_P(CloseTenderAtPlace, ClosingLeavesTheTenderListWhereverTheFocusWas)
{
    const Place& place = GetParam();
    TndIDTreeNode* tender = addWorkedTender(QStringLiteral("一标段"));
    // Every grid, and each of the three places of the focus at least once.
    int rounds = 3;
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE(i);
        TProjectFrame* frame = open(tender);
        ASSERT_NE(frame, nullptr);
        goTo(*frame, place);
        const QList<TKXGrid*> shown = shownGrids(*frame);
        ASSERT_FALSE(shown.isEmpty()) << place.name;
        rounds = std::max(3, int(shown.size()));
        TKXGrid& grid = *shown[i % shown.size()];
        SCOPED_TRACE(qPrintable(grid.objectName()));
        clickCell(grid);
        copyByEditMenu();
        moveFocus(FocusAtClose(i % 3));
        closeTender();
        ASSERT_EQ(window->Tabs().FrameCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, CloseTenderAtPlace, testing::ValuesIn(places()), [](const testing::TestParamInfo<Place>& param) {
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Three tenders one after another, each opened, worked in at a cell of
// every page and pane, "复制" run from the 编辑 menu, and closed from its
// tab with the focus where the user left it; the tender list stays.
TEST_F(CloseTender, ThreeTendersInARowAreWorkedInAndClosed)
{
    const QStringList names { QStringLiteral("一标段"), QStringLiteral("二标段"), QStringLiteral("三标段") };
    for (int t = 0; t < names.size(); ++t) {
        SCOPED_TRACE(qPrintable(names[t]));
        TProjectFrame* frame = open(addWorkedTender(names[t]));
        ASSERT_NE(frame, nullptr);
        for (const Place& place : places()) {
            SCOPED_TRACE(place.name);
            goTo(*frame, place);
            for (TKXGrid* grid : shownGrids(*frame))
                clickCell(*grid);
            if (t == 0)
                saveShot(*window, shotName(QStringLiteral("worked-%1").arg(QLatin1String(place.name))));
        }
        goTo(*frame, places().first());
        clickCell(*shownGrids(*frame).first());
        copyByEditMenu();
        moveFocus(FocusAtClose(t % 3));
        saveShot(*window, shotName(QStringLiteral("%1-before-close").arg(t + 1)));
        closeTender();
        ASSERT_EQ(window->Tabs().FrameCount(), 0);
        saveShot(*window, shotName(QStringLiteral("%1-closed").arg(t + 1)));
    }
    EXPECT_TRUE(window->isVisible());
}

// Of two tenders, the one shown is closed with the keys in a grid of its
// measurement page: the other tender's tab is shown and the grid of its page
// has the keys, so that the next key acts there.
TEST_F(CloseTender, ClosingOneOfTwoGivesTheKeysToThePageOfTheOther)
{
    TProjectFrame* first = open(addWorkedTender(QStringLiteral("一标段")));
    ASSERT_NE(first, nullptr);
    goTo(*first, places()[4]); // the measurement
    TProjectFrame* second = open(addWorkedTender(QStringLiteral("二标段")));
    ASSERT_NE(second, nullptr);
    goTo(*second, places()[4]);
    clickCell(*shownGrids(*second).first());
    window->Updater().UpdateNow();
    window->Action(TCommandId::CloseProject)->trigger();
    QTest::qWait(20);
    ASSERT_EQ(window->Tabs().FrameCount(), 1);
    ASSERT_EQ(window->GetActiveProjectFrame(), first);
    TKXGrid* grid = first->BillsMeasureFrame()->Grid();
    EXPECT_TRUE(waitFor([grid] { return QApplication::focusWidget() == grid; })) << "the page shown has the keys";
    const int row = grid->GetCurRow();
    type(Qt::Key_Down);
    EXPECT_EQ(grid->GetCurRow(), row + 1) << "the next key acted there";
    saveShot(*window, shotName(QStringLiteral("one-of-two-closed")));
}
