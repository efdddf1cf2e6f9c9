// The ledger's rules of change as the user of the main window meets them on
// the pages 台账分解 and 计量台账: a move (上移, 下移, 升级, 降级) or an insert
// (插入, the count 批量插入) that the ledger keeps from going is greyed in the
// 编辑 menu, the tool bar and the page's pop-up, and its keys say why, naming
// the rows, before anything changes; nothing of the ledger changes, also
// after it is saved and opened again. After 解锁 the commands a lock kept act
// as before. The table's rows are the routes by which a user reaches a
// command; its states the tenders that keep rows: bills locked by 新增一期计量,
// measured bills, and read-only periods. Typing into a read-only period and
// the lock ticks of 台账分解 follow. Built twice: offscreen, and on an X
// display, where the keys come as the X server sends them.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/GridEditActions.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "project/properties/TPhaseProperties.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TMeasureBaseRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TBarButtonPool.h"
#include "ui/main/TMainCommands.h"
#include "ui/main/TMainForm.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace
{

using Kind = IUserInteraction::Kind;

enum class Page { Ledger, Measure };
enum class Command { UpMove, DownMove, UpLevel, DownLevel, Insert, BatchInsert };
// How a user reaches a command: its keys in the grid, the main window's 编辑
// menu and tool bar (one action for both), or the page's pop-up menu.
enum class Via { Keys, Bar, Popup };

// One way to a command.
struct GateRoute {
    const char* name;
    Command command;
    Via via;
};

const GateRoute kRoutes[] = {
    { "Ctrl+Up", Command::UpMove, Via::Keys },
    { "上移 of the menu and tool bar", Command::UpMove, Via::Bar },
    { "Ctrl+Down", Command::DownMove, Via::Keys },
    { "下移 of the menu and tool bar", Command::DownMove, Via::Bar },
    { "Ctrl+Left", Command::UpLevel, Via::Keys },
    { "升级 of the menu and tool bar", Command::UpLevel, Via::Bar },
    { "Ctrl+Right", Command::DownLevel, Via::Keys },
    { "降级 of the menu and tool bar", Command::DownLevel, Via::Bar },
    { "Ctrl+Insert", Command::Insert, Via::Keys },
    { "插入 of the menu and tool bar", Command::Insert, Via::Bar },
    { "插入 of the pop-up", Command::Insert, Via::Popup },
    { "Enter in the count 批量插入", Command::BatchInsert, Via::Keys },
    { "批量插入 of the pop-up", Command::BatchInsert, Via::Popup },
};

bool isMove(Command command)
{
    return command == Command::UpMove || command == Command::DownMove || command == Command::UpLevel
        || command == Command::DownLevel;
}

const char* nameOf(Page page)
{
    return page == Page::Ledger ? "Ledger" : "Measure";
}

// What a command's keys say on the row it is given in a state.
struct Refusal {
    int row = -1;
    QString text;
};
// The commands a state refuses; one not named goes on in that state.
using Scene = std::map<Command, Refusal>;

class LedgerGate : public MainWindowUiTest
{
public:
    LedgerGate() { showMainWindow(1200, 700); }

    // A generated tender of the list opened in its tab, the page shown.
    void open(const TenderSpec& spec)
    {
        TndIDTreeNode* listed = addTender(QStringLiteral("一标段"), folder);
        record = recordOf(listed);
        writeTenderFile(GetProjectsPath() + record.FileName, spec);
        window->OpenProject(record);
        ASSERT_NE(window->GetActiveProjectFrame(), nullptr);
        showPage();
        ui.clear();
    }
    // The page as the side bar shows it.
    void showPage()
    {
        area().SideBarClick(page == Page::Ledger ? TProjectFrame::vBillsCompile : TProjectFrame::vBillsMeasure);
    }
    // The tender saved and closed with its tab, then opened again.
    void saveAndReopen()
    {
        window->Action(TCommandId::SaveProject)->trigger();
        window->Action(TCommandId::CloseProject)->trigger();
        ASSERT_EQ(window->GetActiveProjectFrame(), nullptr);
        window->OpenProject(record);
        ASSERT_NE(window->GetActiveProjectFrame(), nullptr);
        showPage();
    }

    TProjectFrame& area() const { return *window->GetActiveProjectFrame(); }
    TProjectData& tender() const { return area().Tender(); }
    TBillsIDTree& ledger() const { return TLedgerModules::Of(tender())->CompileData().Tree(); }
    TBillsIDTree& tree() const
    {
        return page == Page::Ledger ? static_cast<TBillsIDTree&>(ledger())
                                    : TMeasureModule::Of(tender())->MeasureData()->Tree();
    }
    TKXGrid& grid() const
    {
        return page == Page::Ledger ? *area().BillsCompileFrame()->Grid() : *area().BillsMeasureFrame()->Grid();
    }
    TndGridTreeDBA& adapter() const
    {
        return page == Page::Ledger ? *area().BillsCompileFrame()->Adapter() : *area().BillsMeasureFrame()->Adapter();
    }
    QMenu& popup() const
    {
        return page == Page::Ledger ? *area().BillsCompileFrame()->PopupMenu()
                                    : *area().BillsMeasureFrame()->PopupMenu();
    }
    QAction* pageAction(const char* name) const
    {
        const QString action = QLatin1String(name);
        return page == Page::Ledger ? area().BillsCompileFrame()->Action(action)
                                    : area().BillsMeasureFrame()->Action(action);
    }
    TBillsIDTreeNode* node(int id) const { return static_cast<TBillsIDTreeNode*>(tree().FindNode(id)); }
    QString name(int id) const { return billsRowName(node(id)); }
    // The grid column of a field on the page.
    int colOf(const char* field) const
    {
        return page == Page::Ledger ? adapter().VisibleIndexOfField(QLatin1String(field)) + 1
                                    : area().BillsMeasureFrame()->GridColOf(QLatin1String(field));
    }

    // Makes the row current (in the tree column unless a field is named),
    // its branch opened, the keyboard focus in the grid.
    void select(int id, const char* field = nullptr)
    {
        const TndIDTreeNode* row = node(id);
        ASSERT_NE(row, nullptr) << id;
        for (TndIDTreeNode* p = row->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        TKXGrid& shown = grid();
        const QPoint cell(field ? colOf(field) : adapter().TreeCellCol(), row->FlatIndex() + shown.FixedRowCount());
        // Onto the row from another one, as a click or an arrow comes: an
        // insert leaves the grid on its new row with the tree not told yet.
        if (shown.GetCurRow() == cell.y())
            shown.Selection().SetCurrent({ cell.x(), cell.y() > shown.FixedRowCount() ? cell.y() - 1 : cell.y() + 1 });
        shown.Selection().SetCurrent(cell);
        shown.setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitFor([&shown] { return QApplication::focusWidget() == &shown; }));
        ASSERT_EQ(tree().GetSelected(), row);
    }

    // The first node of the page's tree the test takes.
    TBillsIDTreeNode* firstNode(const std::function<bool(const TBillsIDTreeNode*)>& test) const
    {
        return firstBillsNode(tree(), test);
    }
    // Two bills side by side below an item, neither with rows below it, that
    // the test takes, and every sibling after them one that also takes: the
    // first of the two of at most count such pairs, each below another item.
    QList<int> billPairs(const std::function<bool(const TBillsIDTreeNode*)>& pair, int count = 1,
        const std::function<bool(const TBillsIDTreeNode*)>& after = {}) const
    {
        const auto leafBill = [&pair](const TndIDTreeNode* n) {
            const auto* bill = static_cast<const TBillsIDTreeNode*>(n);
            return n && !n->GetHasChildren() && !bill->GetBillsRecord()->B_Code()->AsString().isEmpty() && pair(bill);
        };
        QList<int> firsts;
        QSet<const TndIDTreeNode*> parents;
        for (int i = 0; i < tree().GetCount() && firsts.size() < count; ++i) {
            const TndIDTreeNode* n = tree().GetItem(i);
            if (n->GetLevel() < 2 || parents.contains(n->Parent()) || !leafBill(n) || !leafBill(n->GetNextSibling()))
                continue;
            bool tailTaken = true;
            for (const TndIDTreeNode* s = n->GetNextSibling()->GetNextSibling(); s && tailTaken && after;
                 s = s->GetNextSibling())
                tailTaken = after(static_cast<const TBillsIDTreeNode*>(s));
            if (!tailTaken)
                continue;
            parents << n->Parent();
            firsts << n->ID();
        }
        return firsts;
    }

    // 新增一期计量 of the tool bar, its question confirmed, once the last
    // period is approved.
    void addPeriod()
    {
        tender().Properties().SetAuditStatus(-1);
        window->Updater().UpdateNow();
        QAction* add = window->Action(TCommandId::AddPhase);
        ASSERT_TRUE(add->isEnabled());
        ui.answerQuestions({ true });
        add->trigger();
        showPage();
    }
    void forgetMessages() { ui.clear(); }
    // 解锁 of the tool bar (the tender has no unlock password).
    void unlock() { window->Action(TCommandId::Unlock)->trigger(); }

    // A change bill inserted with Ctrl+Insert right after the row, given a
    // code and a name; answers its ID.
    int addChangeBill(int after)
    {
        select(after);
        const int count = tree().GetCount();
        const TndIDTreeNode* next = node(after)->GetNextSibling();
        typeToFocusWindow(Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(tree().GetCount(), count + 1);
        const auto* added = static_cast<TBillsIDTreeNode*>(node(after)->GetNextSibling());
        EXPECT_NE(added, next) << "a row right after it";
        if (!added || added == next)
            return -1;
        TBillsRecord& bill = *added->GetBillsRecord();
        TMeasureBaseRecord::UpdateStringValue(bill.B_Code(), QStringLiteral("%1-变").arg(added->ID()));
        TMeasureBaseRecord::UpdateStringValue(bill.Name(), QStringLiteral("变更新增"));
        ui.clear();
        return added->ID();
    }

    // Runs the route on the current row as the user gives it; false when the
    // route's command is greyed there, so that nothing could run.
    bool run(const GateRoute& route)
    {
        switch (route.via) {
        case Via::Keys:
            return runKeys(route.command);
        case Via::Bar: {
            window->Updater().UpdateNow();
            QAction* action = barAction(route.command);
            if (!action->isEnabled())
                return false;
            action->trigger();
            return true;
        }
        case Via::Popup: {
            Q_EMIT popup().aboutToShow();
            QAction* action
                = route.command == Command::BatchInsert ? window->ButtonPool().BatchInsert() : pageAction("actnInsert");
            const bool enabled = popup().actions().contains(action) && action->isEnabled();
            if (enabled && route.command == Command::BatchInsert)
                enterBatchCount();
            else if (enabled)
                action->trigger();
            Q_EMIT popup().aboutToHide();
            return enabled;
        }
        }
        return false;
    }
    bool runKeys(Command command)
    {
        static const std::map<Command, int> keys { { Command::UpMove, Qt::Key_Up }, { Command::DownMove, Qt::Key_Down },
            { Command::UpLevel, Qt::Key_Left }, { Command::DownLevel, Qt::Key_Right },
            { Command::Insert, Qt::Key_Insert } };
        if (command == Command::BatchInsert)
            enterBatchCount();
        else
            typeToFocusWindow(keys.at(command), Qt::ControlModifier);
        return true;
    }
    // Three rows asked with the count's Enter.
    void enterBatchCount()
    {
        QSpinBox* count = window->ButtonPool().BatchInsertSpin();
        count->setValue(3);
        QTest::keyClick(count, Qt::Key_Return);
    }
    QAction* barAction(Command command) const
    {
        const GridEditActions& actions = window->GridActions();
        switch (command) {
        case Command::UpMove:
            return actions.KxDbaUpMove;
        case Command::DownMove:
            return actions.KxDbaDownMove;
        case Command::UpLevel:
            return actions.KxTreeDbaUpLevel;
        case Command::DownLevel:
            return actions.KxTreeDbaDownLevel;
        case Command::Insert:
        case Command::BatchInsert:
            break;
        }
        return actions.KxDbaInsert;
    }
    // Whether the page offers the route (the count lives in the ledger's
    // pop-up and works on the ledger).
    bool offers(const GateRoute& route) const { return route.command != Command::BatchInsert || page == Page::Ledger; }

    // The ledger as its user reads it: per row in tree order its level,
    // codes, name, lock, quantity, price and amount, then the total of
    // 0号台账.
    QStringList ledgerRows() const
    {
        QStringList rows;
        double total = 0;
        TBillsIDTree& bills = ledger();
        for (int i = 0; i < bills.GetCount(); ++i) {
            const auto* row = static_cast<const TBillsIDTreeNode*>(bills.GetItem(i));
            const TBillsRecord* r = row->GetBillsRecord();
            rows << QStringLiteral("%1 %2|%3|%4|%5 %6 %7 %8")
                        .arg(row->GetLevel())
                        .arg(r->Code()->AsString(), r->B_Code()->AsString(), r->Name()->AsString())
                        .arg(r->LockedInfo()->AsBoolean() ? 1 : 0)
                        .arg(r->Quantity()->AsFloat())
                        .arg(r->Price()->AsFloat())
                        .arg(r->TotalPrice()->AsFloat());
            if (!row->Parent())
                total += r->TotalPrice()->AsFloat();
        }
        rows << QStringLiteral("合计 %1").arg(total, 0, 'f', 2);
        return rows;
    }

    Page page = Page::Ledger;
    TTenderListRecord record;
};

// What a lock keeps a change bill from, inserted after 新增一期计量 between
// two locked bills (first and second).
Scene lockRefusals(LedgerGate& t, int first, int second, int bill)
{
    const QString a = t.name(first), b = t.name(second), c = t.name(bill);
    return {
        { Command::UpMove, { bill, QStringLiteral("“%1”已被锁定，须先解锁：上移“%2”会改变它的位置。").arg(a, c) } },
        { Command::DownMove, { bill, QStringLiteral("“%1”已被锁定，须先解锁：下移“%2”会改变它的位置。").arg(b, c) } },
        { Command::UpLevel,
            { bill, QStringLiteral("“%1”已被锁定，须先解锁：升级“%2”会使它移到“%2”之下。").arg(b, c) } },
        { Command::DownLevel,
            { bill,
                QStringLiteral(
                    "“%1”已被锁定，须先解锁：降级“%2”会使它成为“%2”的上级项，它的数量、单价与金额将被子项合计取代。")
                    .arg(a, c) } },
    };
}

// Bills never measured, side by side, locked by 新增一期计量.
bool lockedAndUnmeasured(const TBillsIDTreeNode* n)
{
    return n->LockedInfo() && !n->HasMeasured();
}

bool unmeasured(const TBillsIDTreeNode* n)
{
    return !n->HasMeasured();
}

// A tender with a period, nothing measured and its last chapter still
// without rows; its last period approved and 新增一期计量 given in the
// window: every row is locked. Answers the chapter's ID.
int openLockedTender(LedgerGate& t)
{
    TenderSpec spec;
    spec.bills = 200;
    spec.seed = 3;
    spec.periods = 1;
    spec.measuredShare = 0;
    t.open(spec);
    TBillsIDTree& ledger = t.ledger();
    TndIDTreeNode* chapter = ledger.Root()->GetLastChild();
    while (chapter && chapter->GetHasChildren())
        EXPECT_TRUE(ledger.DeleteNode(chapter->GetLastChild()));
    t.addPeriod();
    EXPECT_FALSE(t.tender().IsTenderUnlocked());
    return chapter ? chapter->ID() : -1;
}

// Below, every command says that the period is read-only: a bill between
// two others, where each move would go in an open period.
Scene readOnlyScene(LedgerGate& t)
{
    Scene scene;
    const QList<int> pair = t.billPairs([](const TBillsIDTreeNode*) { return true; });
    EXPECT_FALSE(pair.isEmpty());
    if (pair.isEmpty())
        return scene;
    const int bill = t.node(pair.front())->GetNextSibling()->ID();
    for (const Command command : { Command::UpMove, Command::DownMove, Command::UpLevel, Command::DownLevel,
             Command::Insert, Command::BatchInsert })
        scene[command] = { bill, TStageData::ReadOnlyMessage() };
    return scene;
}

// One state of the tender and the rows the ledger keeps in it.
struct GateState {
    const char* name;
    std::function<Scene(LedgerGate&)> prepare;
};

const GateState kStates[] = {
    { "RowsLockedByANewPeriod",
        [](LedgerGate& t) {
            Scene scene;
            const int chapter = openLockedTender(t);
            const QList<int> pair = t.billPairs(lockedAndUnmeasured, 1, unmeasured);
            EXPECT_FALSE(pair.isEmpty());
            if (pair.isEmpty() || chapter < 0)
                return scene;
            const int a = pair.front(), b = t.node(a)->GetNextSibling()->ID();
            // A chapter without rows, and so without figures of its own,
            // takes rows as before (LedgerRoutes).
            return lockRefusals(t, a, b, t.addChangeBill(a));
        } },
    { "MeasuredBills",
        [](LedgerGate& t) {
            Scene scene;
            TenderSpec spec;
            spec.bills = 200;
            spec.seed = 3;
            spec.periods = 1;
            t.open(spec);
            // Two bills side by side measured as the user measures them.
            const QList<int> pair = t.billPairs([](const TBillsIDTreeNode* n) {
                const TBillsRecord* bill = n->GetBillsRecord();
                return !n->HasMeasured() && bill->Price()->AsFloat() > 0 && bill->CalcType()->AsInteger() == 0;
            });
            EXPECT_FALSE(pair.isEmpty());
            if (pair.isEmpty())
                return scene;
            const int a = pair.front(), b = t.node(a)->GetNextSibling()->ID();
            const Page shown = t.page;
            t.page = Page::Measure;
            t.showPage();
            for (const int id : { a, b }) {
                t.select(id, "CurDealQuantity");
                typeInto(t.grid(), t.colOf("CurDealQuantity"), t.grid().GetCurRow(), QStringLiteral("3"));
                EXPECT_TRUE(t.node(id)->HasMeasured());
            }
            t.page = shown;
            t.showPage();
            t.forgetMessages();
            const int bill = t.addChangeBill(a);
            const QString c = t.name(bill);
            scene[Command::UpLevel]
                = { bill, QStringLiteral("“%1”已计量：升级“%2”会使它移到“%2”之下，不允许。").arg(t.name(b), c) };
            scene[Command::DownLevel] = { bill,
                QStringLiteral(
                    "“%1”已计量：降级“%2”会使它成为“%2”的上级项，它的数量、单价与金额将被子项合计取代，不允许。")
                    .arg(t.name(a), c) };
            return scene;
        } },
    { "AnEarlierPeriodViewed",
        [](LedgerGate& t) {
            TenderSpec spec;
            spec.bills = 200;
            spec.seed = 3;
            spec.periods = 2;
            t.open(spec);
            t.area().PhaseChosen(0);
            EXPECT_TRUE(t.tender().IsMeasureReadOnly());
            return readOnlyScene(t);
        } },
    { "TheLastPeriodApproved",
        [](LedgerGate& t) {
            TenderSpec spec;
            spec.bills = 200;
            spec.seed = 3;
            spec.periods = 1;
            t.open(spec);
            t.tender().PhaseData().Properties().SetFinalAudit(true);
            t.area().RefreshFrames();
            EXPECT_TRUE(t.tender().IsMeasureReadOnly());
            return readOnlyScene(t);
        } },
};

class LedgerGateTable : public LedgerGate, public testing::WithParamInterface<std::tuple<const GateState*, Page>>
{
protected:
    LedgerGateTable() { page = std::get<1>(GetParam()); }
};

} // namespace

// Each route the state refuses is greyed where it is an action, and says why
// once where it is a key, naming the rows, before any question; no row,
// code, lock, figure or total of the ledger changes, also once the tender is
// saved and opened again.
TEST_P(LedgerGateTable, ARefusedRouteIsGreyedOrSaysWhyAndChangesNothing)
{
    const GateState& state = *std::get<0>(GetParam());
    const Scene scene = state.prepare(*this);
    ASSERT_FALSE(scene.empty());
    const QStringList before = ledgerRows();
    int routes = 0;
    for (const GateRoute& route : kRoutes) {
        const auto refusal = scene.find(route.command);
        if (!offers(route) || refusal == scene.end())
            continue;
        SCOPED_TRACE(route.name);
        ++routes;
        ui.clear();
        ASSERT_GE(refusal->second.row, 0);
        select(refusal->second.row);
        const bool ran = run(route);
        if (route.via == Via::Keys) {
            EXPECT_TRUE(ran);
            EXPECT_EQ(ui.texts(Kind::Error), QStringList { refusal->second.text });
        } else {
            EXPECT_FALSE(ran) << "greyed";
            EXPECT_TRUE(ui.messages().isEmpty());
        }
        EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
        ASSERT_EQ(ledgerRows(), before) << "the ledger changed";
    }
    EXPECT_GT(routes, 0);
    saveAndReopen();
    EXPECT_EQ(ledgerRows(), before);
}

INSTANTIATE_TEST_SUITE_P(States, LedgerGateTable,
    testing::Combine(testing::Values(&kStates[0], &kStates[1], &kStates[2], &kStates[3]),
        testing::Values(Page::Ledger, Page::Measure)),
    [](const testing::TestParamInfo<std::tuple<const GateState*, Page>>& info) {
        return std::string(std::get<0>(info.param)->name) + nameOf(std::get<1>(info.param));
    });

namespace
{

const QString kUnlocked
    = QStringLiteral("标段已解锁：锁定的清单可以移动和删除，“锁定”列可以勾选，直至关闭标段或新增一期计量。"
                     "清单的编号、名称、单位、单价、数量与金额等信息，须先取消该清单“锁定”列的勾选方可修改。");

class LedgerGateUnlock : public LedgerGate, public testing::WithParamInterface<Page>
{
protected:
    LedgerGateUnlock() { page = GetParam(); }
};

} // namespace

// 解锁 says that the tender is unlocked; then the moves the lock kept act as
// before, by their keys and by the tool bar, each on a change bill of its
// own between two locked bills, and the chapter without rows takes one. A
// bill locked in level keeps its place and says why, without the lock.
TEST_P(LedgerGateUnlock, TheMovesALockKeptActOnceUnlocked)
{
    const int chapter = openLockedTender(*this);
    int moves = 0;
    for (const GateRoute& route : kRoutes)
        moves += isMove(route.command) ? 1 : 0;
    const QList<int> pairs = billPairs(lockedAndUnmeasured, moves + 1, unmeasured);
    ASSERT_EQ(pairs.size(), moves + 1);
    unlock();
    EXPECT_EQ(ui.texts(Kind::Info), QStringList { kUnlocked });
    ASSERT_TRUE(tender().IsTenderUnlocked());

    int next = 0;
    for (const GateRoute& route : kRoutes) {
        if (!isMove(route.command))
            continue;
        SCOPED_TRACE(route.name);
        const int a = pairs.at(next++);
        const int b = node(a)->GetNextSibling()->ID();
        const int grandParent = node(a)->Parent()->GetParentID();
        const int bill = addChangeBill(a);
        // A demote makes the locked bill a parent, whose own figures its
        // rows' sum takes, and says so.
        const QStringList told = route.command == Command::DownLevel
            ? QStringList { QStringLiteral("“%1”已成为上级项，它原有的%2已由其子项合计取代。")
                                .arg(name(a), BillsOwnFigures(node(a))) }
            : QStringList();
        select(bill);
        ASSERT_TRUE(run(route)) << "greyed";
        QStringList shown;
        for (const ScriptedInteraction::Message& message : ui.messages())
            shown << message.text;
        EXPECT_EQ(shown, told);
        ui.clear();
        switch (route.command) {
        case Command::UpMove:
            EXPECT_EQ(node(bill)->GetNextSibling(), node(a));
            break;
        case Command::DownMove:
            EXPECT_EQ(node(bill)->GetPrevSibling(), node(b));
            break;
        case Command::UpLevel:
            EXPECT_EQ(node(bill)->GetParentID(), grandParent);
            EXPECT_EQ(node(b)->Parent(), node(bill));
            break;
        case Command::DownLevel:
            EXPECT_EQ(node(bill)->Parent(), node(a));
            break;
        case Command::Insert:
        case Command::BatchInsert:
            break;
        }
    }

    // The chapter without rows takes one.
    select(chapter);
    typeToFocusWindow(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(ui.messages().isEmpty());
    ASSERT_EQ(node(chapter)->GetChildCount(), 1);

    const int lockedInLevel = node(pairs.back())->GetNextSibling()->ID();
    ASSERT_TRUE(node(lockedInLevel)->LockedLevel());
    const QStringList before = ledgerRows();
    select(lockedInLevel);
    typeToFocusWindow(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList { QStringLiteral("“%1”的位置在开始计量后已固定，不能上移。").arg(name(lockedInLevel)) });
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ledgerRows(), before);
}

// A bill whose 锁定 is ticked keeps its information after 解锁 too: a price
// typed on it is refused, and where the tender's locks hold the refusal
// stays as it was, while after 解锁 it says to clear the row's tick first.
// Once the tick is cleared on 台账分解 the price typed is taken.
TEST_P(LedgerGateUnlock, APriceTypedOnARowStillTickedSaysToClearTheTick)
{
    openLockedTender(*this);
    const TBillsIDTreeNode* found = firstNode([](const TBillsIDTreeNode* n) {
        return lockedAndUnmeasured(n) && !n->GetHasChildren() && n->GetBillsRecord()->Price()->AsFloat() != 0;
    });
    ASSERT_NE(found, nullptr);
    const int bill = found->ID();
    const double price = found->GetBillsRecord()->Price()->AsFloat();
    const QString refusal = page == Page::Ledger
        ? QStringLiteral("清单信息已被锁定，不允许修改编号、名称、单位、清单单价、0号台账数量与金额、图号！")
        : QStringLiteral("清单信息已被锁定，不允许修改编号、名称、单位、清单单价！");
    const QString hint = QStringLiteral("如需修改，请先在台账分解中取消该清单“锁定”列的勾选。");
    const auto typePrice = [this, bill] {
        ui.clear();
        select(bill, "Price");
        typeInto(grid(), colOf("Price"), grid().GetCurRow(), QStringLiteral("123"));
        if (grid().Editing())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    };
    const auto priceNow = [this, bill] { return node(bill)->GetBillsRecord()->Price()->AsFloat(); };

    typePrice();
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { refusal }) << "while the tender is locked";
    EXPECT_EQ(priceNow(), price);

    unlock();
    EXPECT_EQ(ui.texts(Kind::Info), QStringList { kUnlocked });
    ASSERT_TRUE(node(bill)->LockedInfo());
    typePrice();
    EXPECT_EQ(ui.texts(Kind::Error), QStringList { refusal + hint }) << "after 解锁";
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(priceNow(), price);

    // The tick cleared by a click on 台账分解.
    const Page typedOn = page;
    page = Page::Ledger;
    showPage();
    select(bill, "LockedInfo");
    const QPoint tick = grid().Selection().GetCurrent();
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier,
        TKxGridGeometry(grid()).CellRectToClient(grid().GetUnionRect(tick.x(), tick.y())).center());
    ASSERT_FALSE(node(bill)->LockedInfo());
    page = typedOn;
    showPage();
    typePrice();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    EXPECT_EQ(priceNow(), 123);
}

// Ctrl+Left, Ctrl+Right, Ctrl+Up and Ctrl+Down on a row whose place keeps
// it say why once and change nothing, where the tool bar greys 升级, 降级,
// 上移 and 下移: a bill locked by 新增一期计量 (its level and place stay
// fixed after 解锁, so the reason never says to unlock), a top-level
// chapter, an item of level 1 promoted, and the only row of a chapter
// demoted, moved up or moved down. A selection that holds such a bill says
// the bill's reason, not a lock 解锁 would lift. Beside them a change bill
// still names the locked bills its promote or demote would take along.
TEST_P(LedgerGateUnlock, TheMoveKeysSayWhyARowsPlaceKeepsIt)
{
    const int emptyChapter = openLockedTender(*this);
    const QList<int> pair = billPairs(lockedAndUnmeasured, 1, unmeasured);
    ASSERT_FALSE(pair.isEmpty());
    const int a = pair.front(), locked = node(a)->GetNextSibling()->ID();
    const int bill = addChangeBill(a);
    const TndIDTreeNode* top = node(a);
    while (top->Parent()->Parent())
        top = top->Parent();
    const int item = top->ID(), chapter = top->GetParentID();
    const Scene beside = lockRefusals(*this, a, locked, bill);

    struct LevelKey {
        const char* name;
        int row;
        Command command;
        QString text;
        int extendTo = -1;
    };
    const auto pressEach = [this](const std::vector<LevelKey>& keys) {
        const QStringList before = ledgerRows();
        for (const LevelKey& key : keys) {
            SCOPED_TRACE(key.name);
            select(key.row);
            if (key.extendTo >= 0)
                grid().Selection().Extend(
                    { adapter().TreeCellCol(), node(key.extendTo)->FlatIndex() + grid().FixedRowCount() });
            window->Updater().UpdateNow();
            EXPECT_FALSE(barAction(key.command)->isEnabled()) << "greyed";
            ui.clear();
            runKeys(key.command);
            EXPECT_EQ(ui.texts(Kind::Error), QStringList { key.text });
            EXPECT_EQ(ui.messages().size(), 1);
            ASSERT_EQ(ledgerRows(), before) << "the ledger changed";
        }
    };
    const QString l = name(locked), c = name(chapter), i = name(item);
    const QString atTheTop = QStringLiteral("“%1”已在最上层，不能升级。").arg(c);
    const QString stillAtTheTop = QStringLiteral("“%1”为顶层项目，须留在最上层，不能降级。").arg(c);
    const QString belowTheChapter = QStringLiteral("“%1”须留在顶层项目“%2”之下，不能升级。").arg(i, c);
    pressEach({
        { "Ctrl+Left on a locked bill", locked, Command::UpLevel,
            QStringLiteral("“%1”已被锁定，且开始计量后层级已固定，解锁后也不能升级。").arg(l) },
        { "Ctrl+Right on a locked bill", locked, Command::DownLevel,
            QStringLiteral("“%1”已被锁定，且开始计量后层级已固定，解锁后也不能降级。").arg(l) },
        { "Ctrl+Right on a change bill and the locked bill after it", bill, Command::DownLevel,
            QStringLiteral("“%1”已被锁定，且开始计量后层级已固定，解锁后也不能降级。").arg(l), locked },
        { "Ctrl+Up on a locked bill", locked, Command::UpMove,
            QStringLiteral("“%1”已被锁定，且开始计量后位置已固定，解锁后也不能上移。").arg(l) },
        { "Ctrl+Down on a locked bill", locked, Command::DownMove,
            QStringLiteral("“%1”已被锁定，且开始计量后位置已固定，解锁后也不能下移。").arg(l) },
        { "Ctrl+Up on a change bill and the locked bill after it", bill, Command::UpMove,
            QStringLiteral("“%1”已被锁定，且开始计量后位置已固定，解锁后也不能上移。").arg(l), locked },
        { "Ctrl+Left on a chapter", chapter, Command::UpLevel, atTheTop },
        { "Ctrl+Right on a chapter", chapter, Command::DownLevel, stillAtTheTop },
        { "Ctrl+Left on an item of level 1", item, Command::UpLevel, belowTheChapter },
        { "Ctrl+Left on a change bill beside", bill, Command::UpLevel, beside.at(Command::UpLevel).text },
        { "Ctrl+Right on a change bill beside", bill, Command::DownLevel, beside.at(Command::DownLevel).text },
    });

    unlock();
    ASSERT_TRUE(tender().IsTenderUnlocked());
    // The chapter without rows takes one, which has no row before it.
    select(emptyChapter);
    typeToFocusWindow(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(node(emptyChapter)->GetChildCount(), 1);
    const int first = node(emptyChapter)->GetFirstChild()->ID();
    TMeasureBaseRecord::UpdateStringValue(node(first)->GetBillsRecord()->Name(), QStringLiteral("新增项目"));
    pressEach({
        { "Ctrl+Left on a bill locked in level", locked, Command::UpLevel,
            QStringLiteral("“%1”的层级在开始计量后已固定，不能升级。").arg(l) },
        { "Ctrl+Right on a bill locked in level", locked, Command::DownLevel,
            QStringLiteral("“%1”的层级在开始计量后已固定，不能降级。").arg(l) },
        { "Ctrl+Left on a chapter", chapter, Command::UpLevel, atTheTop },
        { "Ctrl+Right on a chapter", chapter, Command::DownLevel, stillAtTheTop },
        { "Ctrl+Left on an item of level 1", item, Command::UpLevel, belowTheChapter },
        { "Ctrl+Up on a bill locked in level", locked, Command::UpMove,
            QStringLiteral("“%1”的位置在开始计量后已固定，不能上移。").arg(l) },
        { "Ctrl+Down on a bill locked in level", locked, Command::DownMove,
            QStringLiteral("“%1”的位置在开始计量后已固定，不能下移。").arg(l) },
        { "Ctrl+Right on the first row of a chapter", first, Command::DownLevel,
            QStringLiteral("“%1”前面没有同级项目可作它的上级，不能降级。").arg(name(first)) },
        { "Ctrl+Up on the first row of a chapter", first, Command::UpMove,
            QStringLiteral("“%1”已是同级的第一项，不能上移。").arg(name(first)) },
        { "Ctrl+Down on the last row of a chapter", first, Command::DownMove,
            QStringLiteral("“%1”已是同级的最后一项，不能下移。").arg(name(first)) },
    });
}

INSTANTIATE_TEST_SUITE_P(Pages, LedgerGateUnlock, testing::Values(Page::Ledger, Page::Measure),
    [](const testing::TestParamInfo<Page>& info) { return std::string(nameOf(info.param)); });

// A parent bill whose locked bills below begin with its code, as a tender
// may hold from before (a change bill that took them in): a new 清单编号
// typed on it would rename them and take their locks. While the tender is
// locked it is refused, naming the first of them, on either page; nothing is
// renamed, the locks stay, and Ctrl+Delete still keeps them. After 解锁 the
// code goes and renames them.
TEST_P(LedgerGateUnlock, ANewCodeOverLockedBillsBelowWaitsForTheUnlock)
{
    openLockedTender(*this);
    const QList<int> pair = billPairs(lockedAndUnmeasured, 1, unmeasured);
    ASSERT_FALSE(pair.isEmpty());
    const int locked = pair.front();
    const int parent = addChangeBill(locked);
    // The locked bill below the change bill, its code one segment below.
    TBillsRecord& below = *node(locked)->GetBillsRecord();
    TMeasureBaseRecord::UpdateStringValue(node(parent)->GetBillsRecord()->B_Code(), QStringLiteral("888-1"));
    TMeasureBaseRecord::UpdateStringValue(below.B_Code(), QStringLiteral("888-1-a"));
    ledger().MoveNode(locked, parent, -1, true);
    ASSERT_EQ(node(locked)->Parent(), node(parent));
    ASSERT_TRUE(node(locked)->LockedInfo());
    const QStringList before = ledgerRows();

    select(parent, "B_Code");
    typeInto(grid(), colOf("B_Code"), grid().GetCurRow(), QStringLiteral("888-2"));
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList {
            QStringLiteral("“%1”已被锁定，须先解锁：修改“%2”的编号会改变它的编号。").arg(name(locked), name(parent)) });
    EXPECT_EQ(ledgerRows(), before);
    EXPECT_EQ(below.B_Code()->AsString(), QStringLiteral("888-1-a"));
    EXPECT_TRUE(below.LockedInfo()->AsBoolean());
    ui.clear();
    select(locked);
    typeToFocusWindow(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_NE(node(locked), nullptr);

    unlock();
    ui.clear();
    select(parent, "B_Code");
    typeInto(grid(), colOf("B_Code"), grid().GetCurRow(), QStringLiteral("888-2"));
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    EXPECT_EQ(below.B_Code()->AsString(), QStringLiteral("888-2-a"));
}

// A bookmark changes no figure of a period: in a period finally approved,
// where every figure stays read-only, 设置/取消书签 of each page's pop-up
// sets and clears it without a word, on the measurement page both on a bill
// whose round holds a record and on one whose round holds none yet. The
// ledger keeps its rows and figures, and the bookmarks are saved and come
// back when the tender opens again, the period still approved.
TEST_F(LedgerGate, ABookmarkIsSetAndClearedInAnApprovedPeriod)
{
    TenderSpec spec;
    spec.bills = 200;
    spec.seed = 3;
    spec.periods = 1;
    open(spec);
    tender().PhaseData().Properties().SetFinalAudit(true);
    area().RefreshFrames();
    ASSERT_TRUE(tender().IsMeasureReadOnly());
    const QStringList before = ledgerRows();
    const auto stageRecordOf
        = [this](int id) { return TMeasureModule::Of(tender())->MeasureData()->GetStageData()->FindRecord(id); };
    const auto toggleBookmark = [this](int id) {
        select(id);
        Q_EMIT popup().aboutToShow();
        QAction* action = pageAction(page == Page::Ledger ? "actnSetBillsBookmark" : "actnSetStageBookmark");
        EXPECT_TRUE(popup().actions().contains(action));
        EXPECT_TRUE(action->isEnabled());
        action->trigger();
        Q_EMIT popup().aboutToHide();
    };

    page = Page::Measure;
    showPage();
    const auto leafBill = [](const TBillsIDTreeNode* n) {
        return !n->GetHasChildren() && !n->GetBillsRecord()->B_Code()->AsString().isEmpty();
    };
    const TBillsIDTreeNode* held = firstNode([&](const TBillsIDTreeNode* n) {
        return leafBill(n) && static_cast<const TMeasureBillsIDTreeNode*>(n)->StageRecord();
    });
    const TBillsIDTreeNode* without = firstNode([&](const TBillsIDTreeNode* n) {
        return leafBill(n) && !static_cast<const TMeasureBillsIDTreeNode*>(n)->StageRecord();
    });
    ASSERT_NE(held, nullptr);
    ASSERT_NE(without, nullptr);
    const int heldID = held->ID(), withoutID = without->ID();
    ui.clear();
    toggleBookmark(heldID);
    toggleBookmark(withoutID);
    toggleBookmark(heldID);
    EXPECT_TRUE(ui.messages().isEmpty());
    ASSERT_NE(stageRecordOf(withoutID), nullptr);
    EXPECT_TRUE(stageRecordOf(withoutID)->HasBookMark()->AsBoolean());
    EXPECT_FALSE(stageRecordOf(heldID)->HasBookMark()->AsBoolean());

    page = Page::Ledger;
    showPage();
    toggleBookmark(heldID);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_TRUE(node(heldID)->GetBillsRecord()->HasBookMark()->AsBoolean());
    EXPECT_EQ(ledgerRows(), before);

    saveAndReopen();
    ASSERT_TRUE(tender().IsMeasureReadOnly());
    EXPECT_EQ(ledgerRows(), before);
    ASSERT_NE(stageRecordOf(withoutID), nullptr);
    EXPECT_TRUE(stageRecordOf(withoutID)->HasBookMark()->AsBoolean());
    EXPECT_FALSE(stageRecordOf(heldID)->HasBookMark()->AsBoolean());
    EXPECT_TRUE(node(heldID)->GetBillsRecord()->HasBookMark()->AsBoolean());
}

// While a read-only view is shown (an earlier period, or an earlier audit
// round of the open period), a key typed, F2 or a double click on any cell
// of a bill, Space on a check box, and a text typed into the empty rows
// below the last one, say once that the data is read-only, opening no
// editor, and nothing changes.
TEST_F(LedgerGate, TypingIntoAReadOnlyPeriodSaysWhyOnce)
{
    TenderSpec spec;
    spec.bills = 200;
    spec.seed = 3;
    spec.periods = 2;
    spec.auditRounds = 1;
    open(spec);
    tender().Properties().SetShowPriceChange(true);
    area().ApplyDisplaySettings();
    const QList<int> pair = billPairs([](const TBillsIDTreeNode*) { return true; });
    ASSERT_FALSE(pair.isEmpty());
    const int bill = pair.front();

    enum class View { EarlierPeriod, EarlierRound };
    enum class Ask { Key, F2, DoubleClick };
    const struct {
        const char* name;
        View view;
        Page page;
        const char* field;
        Ask ask;
        int key;
        bool belowTheLastRow;
    } cases[] = {
        { "a digit into 单价", View::EarlierPeriod, Page::Ledger, "Price", Ask::Key, Qt::Key_5, false },
        { "F2 on 项目节编号", View::EarlierPeriod, Page::Ledger, "Code", Ask::F2, 0, false },
        { "a double click on 名称", View::EarlierPeriod, Page::Ledger, "Name", Ask::DoubleClick, 0, false },
        { "a digit into 0号台账 数量", View::EarlierPeriod, Page::Ledger, "OrgQuantity", Ask::Key, Qt::Key_5, false },
        { "F2 on 设计错漏增减 数量", View::EarlierPeriod, Page::Ledger, "MisQuantity", Ask::F2, 0, false },
        { "a double click on 其他错漏增减 数量", View::EarlierPeriod, Page::Ledger, "OthQuantity", Ask::DoubleClick, 0,
            false },
        { "Space on 计量汇总", View::EarlierPeriod, Page::Ledger, "IsGatherZJJL", Ask::Key, Qt::Key_Space, false },
        { "a letter below the last row of 台账分解", View::EarlierPeriod, Page::Ledger, "MemoStr", Ask::Key, Qt::Key_A,
            true },
        { "a digit into 0号台账 数量 of an earlier round", View::EarlierRound, Page::Ledger, "OrgQuantity", Ask::Key,
            Qt::Key_5, false },
        { "a digit into 单价 of an earlier round", View::EarlierRound, Page::Ledger, "Price", Ask::Key, Qt::Key_5,
            false },
        { "a letter into 备注 of an earlier round", View::EarlierRound, Page::Ledger, "MemoStr", Ask::Key, Qt::Key_A,
            false },
        { "a digit into 本期合同计量", View::EarlierPeriod, Page::Measure, "CurDealQuantity", Ask::Key, Qt::Key_5,
            false },
        { "F2 on 本期合同计量金额", View::EarlierPeriod, Page::Measure, "CurDealTotalPrice", Ask::F2, 0, false },
        { "a double click on 本期合同计量", View::EarlierPeriod, Page::Measure, "CurDealQuantity", Ask::DoubleClick, 0,
            false },
        { "a digit on 本期数量变更计量", View::EarlierPeriod, Page::Measure, "CurQcQuantity", Ask::Key, Qt::Key_3,
            false },
        { "a letter below the last row of 计量台账", View::EarlierPeriod, Page::Measure, "MemoStr", Ask::Key, Qt::Key_A,
            true },
        { "a letter into 名称 of an earlier round", View::EarlierRound, Page::Measure, "Name", Ask::Key, Qt::Key_A,
            false },
        { "a digit into 变更单价 of an earlier round", View::EarlierRound, Page::Measure, "NewPrice", Ask::Key,
            Qt::Key_5, false },
        { "F2 on 单位 of an earlier round", View::EarlierRound, Page::Measure, "Units", Ask::F2, 0, false },
        { "a double click on 备注 of an earlier round", View::EarlierRound, Page::Measure, "MemoStr", Ask::DoubleClick,
            0, false },
    };
    const QStringList before = ledgerRows();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.view == View::EarlierPeriod) {
            area().PhaseChosen(0);
        } else {
            area().PhaseChosen(1);
            area().AuditChosen(0);
            ASSERT_FALSE(tender().IsPhaseApproved());
        }
        ASSERT_TRUE(tender().IsMeasureReadOnly());
        page = c.page;
        showPage();
        select(bill, c.field);
        if (c.belowTheLastRow)
            grid().Selection().SetCurrent({ colOf(c.field), tree().GetCount() + grid().FixedRowCount() });
        const QPoint cell = grid().Selection().GetCurrent();
        const QString shown = grid().GetDisplayTextAt(cell.x(), cell.y());
        ui.clear();
        switch (c.ask) {
        case Ask::Key:
            typeToFocusWindow(c.key);
            break;
        case Ask::F2:
            typeToFocusWindow(Qt::Key_F2);
            break;
        case Ask::DoubleClick:
            doubleClickAt(grid().viewport(),
                TKxGridGeometry(grid()).CellRectToClient(grid().GetUnionRect(cell.x(), cell.y())).center());
            break;
        }
        EXPECT_EQ(ui.texts(Kind::Error), QStringList { TStageData::ReadOnlyMessage() });
        EXPECT_EQ(ui.messages().size(), 1);
        EXPECT_FALSE(grid().Editing());
        EXPECT_EQ(grid().GetDisplayTextAt(cell.x(), cell.y()), shown);
        EXPECT_EQ(ledgerRows(), before);
        if (grid().Editing())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

// The lock ticks of 台账分解 follow the tender's locks in the same opening:
// before any period a click ticks and unticks them; 新增一期计量 ticks every
// bill, and from then on the ticks look read-only (greyed, where the tick was
// black) and a click, a double click, Space, a paste onto one tick or onto
// two and the fill handle each say the column's rule once and leave every
// tick, also the one of a change bill added since; after 解锁 the ticks look
// as before and a click takes one off; the next 新增一期计量 locks again,
// ticks, looks and all.
TEST_F(LedgerGate, TheLockTicksFollowTheLocksInTheSameOpening)
{
    TenderSpec spec;
    spec.bills = 200;
    spec.seed = 3;
    open(spec);
    const QList<int> pair = billPairs([](const TBillsIDTreeNode*) { return true; });
    ASSERT_FALSE(pair.isEmpty());
    const int bill = pair.front();
    const QString rule = QStringLiteral("开始计量后，锁定列不可编辑，如需修改，请先解锁。");
    const auto ticked = [this, bill] { return node(bill)->LockedInfo(); };
    // The pixels of a row's tick box in the grid as shown.
    const auto tickRect = [this](int id) {
        select(id, "LockedInfo");
        const QPoint cell = grid().Selection().GetCurrent();
        return TKxGridGeometry(grid()).CellRectToClient(grid().GetUnionRect(cell.x(), cell.y()));
    };
    const auto click
        = [&](int id) { QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::NoModifier, tickRect(id).center()); };
    // How the tick of the bill is drawn: its black and its grey pixels
    // inside the box.
    const auto tickLook = [&](const QString& shot) {
        const QRect cell = tickRect(bill);
        const QImage image = grid().viewport()->grab().toImage();
        saveShot(image, QStringLiteral("ledger-lock-ticks-%1-%2").arg(shot, QGuiApplication::platformName()));
        const QColor grey = grid().palette().color(QPalette::Disabled, QPalette::Text);
        const int cx = (cell.x() + 1 + RightOf(cell)) / 2;
        const int cy = (cell.y() + 1 + BottomOf(cell)) / 2;
        std::pair<int, int> pixels { 0, 0 };
        for (int y = cy - 4; y < cy + 5; ++y) {
            for (int x = cx - 4; x < cx + 5; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                pixels.first += pixel.lightness() < 60 ? 1 : 0;
                pixels.second += pixel.rgb() == grey.rgb() ? 1 : 0;
            }
        }
        return pixels;
    };
    // Each way a tick could change, on the bill, on a change bill added
    // right after it (not ticked) and on the bill after that: the column
    // says its rule once, and no tick changes.
    const auto tryToUntick = [&] {
        const int added = addChangeBill(bill);
        ASSERT_GT(added, 0);
        const int next = node(added)->GetNextSibling()->ID();
        ASSERT_FALSE(node(added)->LockedInfo());
        ASSERT_TRUE(node(next)->LockedInfo());
        const auto paste = [&](int id, const QString& text) {
            QApplication::clipboard()->setText(text);
            select(id, "LockedInfo");
            typeToFocusWindow(Qt::Key_V, Qt::ControlModifier);
        };
        const struct {
            const char* name;
            std::function<void()> run;
            QString said;
        } ways[] = {
            { "a click", [&] { click(bill); }, rule },
            { "a click on the change bill's tick", [&] { click(added); }, rule },
            { "a double click", [&] { doubleClickAt(grid().viewport(), tickRect(bill).center()); }, rule },
            { "Space",
                [&] {
                    select(bill, "LockedInfo");
                    typeToFocusWindow(Qt::Key_Space);
                },
                rule },
            { "a paste onto the tick", [&] { paste(bill, QStringLiteral("False")); }, rule },
            { "a paste onto two ticks", [&] { paste(bill, QStringLiteral("False\r\nTrue\r\n")); },
                rule + QStringLiteral("\n共 2 个单元格，其中 2 个不能修改，未修改任何单元格。") },
            { "the fill handle from the change bill's tick",
                [&] {
                    const QRect onto = tickRect(next);
                    const QRect from = tickRect(added);
                    const QPoint handle(RightOf(from), BottomOf(from));
                    ASSERT_EQ(grid().Selection().HitTest(handle.x(), handle.y()), 2);
                    const QPoint below(from.center().x(), BottomOf(onto) - 3);
                    QWidget* viewport = grid().viewport();
                    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, handle);
                    QTest::mouseMove(viewport, below);
                    ASSERT_TRUE(grid().Selection().IsFilling());
                    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, below);
                },
                rule },
        };
        const QStringList before = ledgerRows();
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            ui.clear();
            way.run();
            EXPECT_EQ(ui.texts(Kind::Error), QStringList { way.said });
            EXPECT_EQ(ui.messages().size(), 1);
            EXPECT_FALSE(grid().Editing());
            ASSERT_EQ(ledgerRows(), before) << "a tick changed";
        }
    };

    click(bill);
    EXPECT_TRUE(ticked()) << "before any period the ticks are the user's";
    click(bill);
    ASSERT_FALSE(ticked());

    addPeriod();
    ASSERT_TRUE(ticked());
    const std::pair<int, int> locked = tickLook(QStringLiteral("locked"));
    EXPECT_EQ(locked.first, 0) << "no black tick";
    EXPECT_GE(locked.second, 12) << "the tick in grey";
    ui.clear();
    tryToUntick();

    unlock();
    EXPECT_GE(tickLook(QStringLiteral("unlocked")).first, 12) << "the tick in black";
    ui.clear();
    click(bill);
    EXPECT_FALSE(ticked()) << "unlocked";
    EXPECT_TRUE(ui.messages().isEmpty());
    click(bill);
    ASSERT_TRUE(ticked());

    addPeriod();
    EXPECT_FALSE(tender().IsTenderUnlocked());
    EXPECT_EQ(tickLook(QStringLiteral("locked-again")).first, 0);
    ui.clear();
    tryToUntick();
}

// A selection that holds a row whose place keeps it (a bill locked in level
// by 新增一期计量) moves as a whole or not at all: Ctrl+Down says the place
// of that row once, naming no lock of another selected row, for the move
// could not go after 解锁 either.
TEST_F(LedgerGate, ASelectionARowsPlaceKeepsMovesNothingAndSaysWhy)
{
    openLockedTender(*this);
    const QList<int> pair = billPairs(lockedAndUnmeasured, 1, unmeasured);
    ASSERT_FALSE(pair.isEmpty());
    const int first = pair.front();
    const int bill = addChangeBill(first);
    select(first);
    ASSERT_TRUE(node(first)->LockedLevel());
    grid().Selection().Extend({ adapter().TreeCellCol(), node(bill)->FlatIndex() + grid().FixedRowCount() });
    const QStringList before = ledgerRows();
    typeToFocusWindow(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList { QStringLiteral("“%1”已被锁定，且开始计量后位置已固定，解锁后也不能下移。").arg(name(first)) });
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ledgerRows(), before);
}
