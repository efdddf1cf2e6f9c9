#include "controls/kit/actions/GridEditActions.h"
#include "controls/grid/TKXGrid.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/IGridDBAAction.h"
#include "controls/kit/actions/IGridEditTarget.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/actions/TKxGridAction.h"
#include "platform/QmError.h"
#include "tests/controls/kit/KitTestSupport.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// A grid as the actions see it: a focusable widget with a cell editor child,
// a link list and a log of what was asked of it.
class FakeGrid : public QWidget, public IGridEditTarget
{
public:
    explicit FakeGrid(QWidget* parent)
        : QWidget(parent)
        , editor(new QLineEdit(this))
    {
        setFocusPolicy(Qt::StrongFocus);
        editor->hide();
    }
    // As every grid does, first thing.
    ~FakeGrid() override { WithdrawEditTarget(); }

    QWidget* EditTargetWidget() override { return this; }
    bool IsEditing() const override { return editor->isVisible(); }
    void CopySelection() override { log << QStringLiteral("copy"); }
    void CutSelection() override { log << QStringLiteral("cut"); }
    void PasteAtSelection() override { log << QStringLiteral("paste"); }
    void PasteRemappedAtSelection() override { log << QStringLiteral("paste remapped"); }
    int LinkCount() const override { return int(links.size()); }
    QObject* GetLink(int index) const override { return links[index]; }
    int GetCurRow() const override { return currentRow; }
    void SetCurRow(int row) override
    {
        currentRow = row;
        log << QStringLiteral("current %1").arg(row);
    }
    int SelectionAnchorRow() const override { return anchorRow; }
    void SelectRows(int fromRow, int toRow) override { log << QStringLiteral("select %1..%2").arg(fromRow).arg(toRow); }
    bool TakesPaste() const override { return takesPaste; }

    void startEditing()
    {
        editor->show();
        editor->setFocus();
    }

    QLineEdit* editor;
    QList<QObject*> links;
    QStringList log;
    int currentRow = 1;
    int anchorRow = 1;
    bool takesPaste = true;
};

// An adapter over a data view: every answer is a switch of the test.
class FakeViewAdapter : public QObject, public IGridDBAAction
{
public:
    bool GetActive() const override { return active; }
    bool CanInsert() override { return canInsert; }
    bool CanDelete() override { return canDelete; }
    bool CanUpMove() override { return canUpMove; }
    bool CanDownMove() override { return canDownMove; }
    bool Insert() override { return done(QStringLiteral("insert")); }
    bool Delete() override { return done(QStringLiteral("delete")); }
    bool UpMove() override { return done(QStringLiteral("up")); }
    bool DownMove() override { return done(QStringLiteral("down")); }

    bool done(const QString& what)
    {
        log << what;
        if (failWith)
            throw EQmError(QString::fromUtf16(failWith));
        return true;
    }

    bool active = true;
    bool canInsert = true;
    bool canDelete = true;
    bool canUpMove = true;
    bool canDownMove = true;
    QStringList log;
    const char16_t* failWith = nullptr;
};

class FakeTreeViewAdapter : public FakeViewAdapter, public IGridTreeDBAAction
{
public:
    bool CanUpLevel() override { return canUpLevel; }
    bool CanDownLevel() override { return canDownLevel; }
    bool UpLevel() override { return done(QStringLiteral("up level")); }
    bool DownLevel() override { return done(QStringLiteral("down level")); }

    bool canUpLevel = true;
    bool canDownLevel = false;
};

// The window of the action tests: a plain button and a fake grid; the
// updater and the ten actions as the main window holds them.
struct ActionsWindow {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("确定"), &window);
    FakeGrid* grid = new FakeGrid(&window);
    ActionUpdater updater;
    GridEditActions actions { &window, updater };

    ActionsWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(grid);
        window.resize(200, 160);
        EXPECT_TRUE(showActive(window));
        button->setFocus();
    }

    // Which of the ten actions are enabled, in the order of All().
    QString enabled() const
    {
        QString flags;
        for (QAction* action : actions.All())
            flags += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }
};

} // namespace

TEST(GridEditActions, EnablingFollowsTheFocusedGridAndItsAdapter)
{
    ScriptedInteraction user;
    ActionsWindow w;
    QGuiApplication::clipboard()->clear();
    FakeTreeViewAdapter adapter;
    adapter.canDownMove = false;
    w.grid->links << &adapter;

    // Order of the flags: copy, cut, paste, vertical paste, insert, delete,
    // up, down, promote, demote.
    struct Step {
        const char* name;
        std::function<void()> change;
        QString enabled;
    };
    const Step steps[] = {
        { "no grid focused", [] {}, QStringLiteral("0000000000") },
        { "grid focused", [&] { w.grid->setFocus(); }, QStringLiteral("1100111010") },
        { "clipboard holds text", [] { QGuiApplication::clipboard()->setText(QStringLiteral("K1+000\t12.5")); },
            QStringLiteral("1111111010") },
        { "cell editor has the focus", [&] { w.grid->startEditing(); }, QStringLiteral("0000000000") },
        { "editing ended",
            [&] {
                w.grid->editor->hide();
                w.grid->setFocus();
            },
            QStringLiteral("1111111010") },
        { "adapter inactive",
            [&] {
                adapter.active = false;
                w.updater.UpdateNow();
            },
            QStringLiteral("1111000000") },
        { "clipboard cleared",
            [&] {
                adapter.active = true;
                QGuiApplication::clipboard()->clear();
            },
            QStringLiteral("1100111010") },
        { "focus back on the button", [&] { w.button->setFocus(); }, QStringLiteral("0000000000") },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(w.enabled(), step.enabled);
    }
}

TEST(GridEditActions, GridWithoutAdapterOffersOnlyTheClipboard)
{
    ActionsWindow w;
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QObject unrelated;
    w.grid->links << &unrelated;
    w.grid->setFocus();
    EXPECT_EQ(w.enabled(), QStringLiteral("1111000000"));

    // A view adapter without the tree interface leaves the level commands off.
    FakeViewAdapter adapter;
    w.grid->links << &adapter;
    w.updater.UpdateNow();
    EXPECT_EQ(w.enabled(), QStringLiteral("1111111100"));
    QGuiApplication::clipboard()->clear();
}

// A grid whose cells take no text (a list read and picked from) leaves the
// two pastes off, whatever the clipboard holds, and "剪切", which would only
// copy there; "复制" stays.
TEST(GridEditActions, AGridThatTakesNoTextLeavesThePastesAndCutOff)
{
    ActionsWindow w;
    QGuiApplication::clipboard()->setText(QStringLiteral("别处复制的文字"));
    w.grid->takesPaste = false;
    w.grid->setFocus();
    w.updater.UpdateNow();
    EXPECT_EQ(w.enabled(), QStringLiteral("1000000000"));
    w.grid->takesPaste = true;
    w.updater.UpdateNow();
    EXPECT_EQ(w.enabled(), QStringLiteral("1111000000"));
    QGuiApplication::clipboard()->clear();
}

TEST(GridEditActions, TriggersReachTheGridAndTheFirstAdapter)
{
    ActionsWindow w;
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    FakeViewAdapter first;
    FakeTreeViewAdapter tree;
    w.grid->links << &first << &tree;
    w.grid->setFocus();
    for (QAction* action : w.actions.All())
        action->trigger();
    EXPECT_EQ(w.grid->log, QStringList({ "copy", "cut", "paste", "paste remapped" }));
    // The record commands take the first adapter; the level commands the
    // first one with the tree interface.
    EXPECT_EQ(first.log, QStringList({ "insert", "delete", "up", "down" }));
    EXPECT_EQ(tree.log, QStringList({ "up level" }));
    QGuiApplication::clipboard()->clear();
}

TEST(GridEditActions, FailureOfACommandIsShownAndNothingEscapes)
{
    ScriptedInteraction user;
    ActionsWindow w;
    FakeViewAdapter adapter;
    adapter.failWith = u"清单已锁定，不能插入";
    w.grid->links << &adapter;
    w.grid->setFocus();
    w.actions.KxDbaInsert->trigger();
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Error), QStringList({ "清单已锁定，不能插入" }));
}

TEST(GridEditActions, FixedGridIsTheTargetWithoutFocus)
{
    ActionsWindow w;
    TKxGridCopy copy(&w.window);
    copy.SetGrid(w.grid);
    copy.UpdateAction();
    EXPECT_TRUE(copy.isEnabled());
    copy.trigger();
    EXPECT_EQ(w.grid->log, QStringList({ "copy" }));
    delete w.grid;
    w.grid = nullptr;
    EXPECT_EQ(copy.Grid(), nullptr);
    copy.UpdateAction();
    EXPECT_FALSE(copy.isEnabled());
}

namespace
{

// A real grid with an adapter, added to the action window.
struct LinkedGrid {
    explicit LinkedGrid(ActionsWindow& w)
        : grid(new TKXGrid(&w.window))
    {
        grid->SetRowCount(4);
        grid->SetColCount(3);
        grid->AddLink(&adapter);
        w.window.layout()->addWidget(grid);
        grid->show();
    }
    ~LinkedGrid() { delete grid; }

    FakeViewAdapter adapter;
    TKXGrid* grid;
};

} // namespace

// ~QWidget moves the focus away from a grid being destroyed when the grid's
// own parts have gone, and the actions update on that: the grid has
// withdrawn from them at the start of its destructor, the fixed action lets
// it go and the focused-grid rule does not find it.
TEST(GridEditActions, AGridBeingDestroyedWithTheFocusIsNoTarget)
{
    ActionsWindow w;
    LinkedGrid linked(w);
    TKxDbaDelete fixed(&w.window);
    fixed.SetGrid(linked.grid);
    w.updater.AddAction(&fixed);
    linked.grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == linked.grid; }));
    EXPECT_EQ(FocusedGridTarget(), static_cast<IGridEditTarget*>(linked.grid));
    ASSERT_TRUE(fixed.isEnabled());
    ASSERT_TRUE(w.actions.KxDbaInsert->isEnabled());

    const int updates = w.updater.UpdateCount();
    delete linked.grid;
    linked.grid = nullptr;
    EXPECT_GT(w.updater.UpdateCount(), updates) << "the focus moved while the grid went";
    EXPECT_EQ(fixed.Grid(), nullptr);
    EXPECT_FALSE(fixed.isEnabled());
    EXPECT_FALSE(w.actions.KxDbaInsert->isEnabled());
    EXPECT_EQ(FocusedGridTarget(), nullptr);
}

// The grid last worked in is remembered while the focus is in a menu; when
// that grid goes with the focus in a box of its own (a child the focus
// leaves last, once the grid's parts have gone), the memory has forgotten
// it first.
TEST(GridEditActions, TheMemoryOfTheLastGridForgetsAGridBeingDestroyed)
{
    ActionsWindow w;
    LinkedGrid linked(w);
    auto* box = new QLineEdit(linked.grid);
    box->show();
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
    EXPECT_EQ(FocusedGridTarget(), static_cast<IGridEditTarget*>(linked.grid));
    w.updater.UpdateNow();
    ASSERT_TRUE(w.actions.KxDbaInsert->isEnabled());

    const int updates = w.updater.UpdateCount();
    delete linked.grid;
    linked.grid = nullptr;
    EXPECT_GT(w.updater.UpdateCount(), updates) << "the focus left the box as it went";
    EXPECT_FALSE(w.actions.KxDbaInsert->isEnabled());
    EXPECT_EQ(FocusedGridTarget(), nullptr);
}

TEST(ActionUpdater, MenusAndInputRerunTheRules)
{
    ActionsWindow w;
    int runs = 0;
    QObject owner;
    w.updater.AddRule(&owner, [&] { ++runs; });
    QMenu menu;
    w.updater.WatchMenu(&menu);
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(runs, 1);

    // Several key releases in a row give one update after the interval.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w.button, Qt::Key_A);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 1; }, w.updater.CoalesceInterval() * 20));
    EXPECT_EQ(runs, 2);

    // A rule whose owner is gone no longer runs.
    {
        QObject gone;
        w.updater.AddRule(&gone, [&] { runs += 100; });
    }
    w.updater.UpdateNow();
    EXPECT_EQ(runs, 3);
}

// A sub-menu of a watched menu is off when every command it shows, in its
// own sub-menus too, is off, and on again as soon as one of them is; a
// hidden command and a separator count for nothing.
TEST(ActionUpdater, ASubMenuWhoseCommandsAreAllOffIsOff)
{
    ActionsWindow w;
    QMenu file;
    QMenu* imports = file.addMenu(QStringLiteral("导入Excel"));
    QAction* ledger = imports->addAction(QStringLiteral("导入0号台账Excel"));
    imports->addSeparator();
    QAction* hidden = imports->addAction(QStringLiteral("隐藏的命令"));
    hidden->setVisible(false);
    QMenu* nested = imports->addMenu(QStringLiteral("导入分包汇总数据"));
    QAction* gather = nested->addAction(QStringLiteral("导入分包汇总数据（工程量清单）"));
    QMenu* exports = file.addMenu(QStringLiteral("导出Excel"));
    QAction* exportLedger = exports->addAction(QStringLiteral("导出0号台账Excel"));
    QMenu empty;
    file.addMenu(&empty);
    bool tenderShown = false;
    QObject owner;
    w.updater.AddRule(&owner, [&] {
        ledger->setEnabled(false);
        gather->setEnabled(tenderShown);
        exportLedger->setEnabled(tenderShown);
    });
    w.updater.WatchMenu(&file);
    const auto on = [](QMenu* menu) { return menu->menuAction()->isEnabled(); };

    hidden->setEnabled(true);
    Q_EMIT file.aboutToShow();
    EXPECT_FALSE(on(nested));
    EXPECT_FALSE(on(imports)) << "its only command shown is off";
    EXPECT_FALSE(on(exports));
    EXPECT_FALSE(on(&empty)) << "nothing to choose";

    tenderShown = true;
    w.updater.UpdateNow();
    EXPECT_TRUE(on(nested));
    EXPECT_TRUE(on(imports)) << "a command of its sub-menu is on";
    EXPECT_TRUE(on(exports));
    EXPECT_FALSE(on(&empty));
}

namespace
{

// An adapter over a data set: records with serial numbers, a selection of
// bookmarks, and a delete that may take a linked record with it.
class FakeDataSetAdapter : public FakeTreeViewAdapter, public IGridDataSetDBA, public IGridDataSetTreeDBA
{
public:
    struct Record {
        QString id;
        int serial;
        int descendants; // of the node shown in this row
    };

    class Marks : public IDBABookMarkList
    {
    public:
        Marks(FakeDataSetAdapter& owner, QStringList ids)
            : m_owner(owner)
            , m_ids(std::move(ids))
        {
        }
        int Count() const override { return int(m_ids.size()); }
        bool GotoIndex(int index) override
        {
            const int at = m_owner.indexOf(m_ids[index]);
            if (at < 0)
                return false;
            m_owner.current = at;
            return true;
        }

    private:
        FakeDataSetAdapter& m_owner;
        QStringList m_ids;
    };

    int indexOf(const QString& id) const
    {
        for (int i = 0; i < records.size(); ++i) {
            if (records[i].id == id)
                return i;
        }
        return -1;
    }

    std::unique_ptr<IDBABookMarkList> CreateBookMarkList() override
    {
        return std::make_unique<Marks>(*this, selection);
    }
    void RenumberSerialNo() override
    {
        log << QStringLiteral("renumber");
        for (int i = 0; i < records.size(); ++i)
            records[i].serial = i + 1;
    }
    bool Delete() override
    {
        const QString id = records[current].id;
        log << QStringLiteral("delete ") + id;
        records.removeAt(current);
        // Deleting this record takes its linked record with it.
        if (const QString linked = links.value(id); !linked.isEmpty() && indexOf(linked) >= 0)
            records.removeAt(indexOf(linked));
        return true;
    }
    void LockTree() override { log << QStringLiteral("lock"); }
    void UnlockTree() override { log << QStringLiteral("unlock"); }
    int SelectedNodeDescendantCount() const override { return records[current].descendants; }
    bool UpLevel() override { return done(QStringLiteral("up level ") + records[current].id); }
    bool DownLevel() override { return done(QStringLiteral("down level ") + records[current].id); }

    QList<Record> records;
    QStringList selection;
    QHash<QString, QString> links;
    int current = 0;
};

QStringList ids(const FakeDataSetAdapter& adapter)
{
    QStringList result;
    for (const auto& record : adapter.records)
        result << QStringLiteral("%1:%2").arg(record.id).arg(record.serial);
    return result;
}

} // namespace

TEST(GridEditActions, DeletingDataSetRowsDeletesEachOnceAndRenumbers)
{
    ActionsWindow w;
    FakeDataSetAdapter adapter;
    adapter.records = { { "a", 1, 0 }, { "b", 2, 0 }, { "c", 3, 0 }, { "d", 4, 0 }, { "e", 5, 0 } };
    adapter.selection = { "b", "c", "d" };
    adapter.links.insert(QStringLiteral("b"), QStringLiteral("c"));
    w.grid->links << &adapter;
    w.grid->currentRow = 3;
    w.grid->setFocus();

    QStringList events;
    w.actions.KxDbaDelete->OnBeforeDelete = [&](TKxDbaAction*, IGridEditTarget&, bool& allow) {
        events << QStringLiteral("before");
        allow = true;
    };
    w.actions.KxDbaDelete->OnAfterDelete = [&](TKxDbaAction*, IGridEditTarget&) { events << QStringLiteral("after"); };
    w.actions.KxDbaDelete->trigger();

    // "c" went with "b", so only "b" and "d" are deleted, each once.
    EXPECT_EQ(adapter.log, QStringList({ "delete b", "delete d", "renumber" }));
    EXPECT_EQ(ids(adapter), QStringList({ "a:1", "e:2" }));
    EXPECT_EQ(w.grid->log, QStringList({ "current 3" }));
    EXPECT_EQ(events, QStringList({ "before", "after" }));

    // A veto stops before anything is deleted.
    w.actions.KxDbaDelete->OnBeforeDelete = [](TKxDbaAction*, IGridEditTarget&, bool& allow) { allow = false; };
    adapter.selection = { "a" };
    w.actions.KxDbaDelete->trigger();
    EXPECT_EQ(ids(adapter), QStringList({ "a:1", "e:2" }));
}

namespace
{

// An adapter that asks before a delete (its answer a switch of the test) and
// says why when it cannot delete.
class FakeQuestionAdapter : public FakeViewAdapter, public IGridDeleteQuestion
{
public:
    bool AskDelete() override
    {
        log << QStringLiteral("ask");
        return answer;
    }
    void TellCannotDelete() override { log << QStringLiteral("why not"); }

    bool answer = true;
};

} // namespace

// The one delete of the selection asks an adapter's question only while the
// adapter can delete; an adapter that cannot (its data closed or its deletes
// off) is asked nothing and says why instead, by the tool bar's command as
// by the grid's Ctrl+Delete.
TEST(GridEditActions, AGridThatCannotDeleteAsksNothingAndSaysWhy)
{
    const struct {
        const char* name;
        bool active;
        bool canDelete;
        bool answer;
        QStringList log;
    } cases[] = {
        { "confirmed", true, true, true, { "ask", "delete" } },
        { "cancelled", true, true, false, { "ask" } },
        { "deletes off", true, false, true, { "why not" } },
        { "data closed", false, true, true, { "why not" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ActionsWindow w;
        FakeQuestionAdapter adapter;
        adapter.active = c.active;
        adapter.canDelete = c.canDelete;
        adapter.answer = c.answer;
        w.grid->links << &adapter;
        EXPECT_EQ(DeleteSelectedRows(&adapter, *w.grid), c.log.contains(QStringLiteral("delete")));
        EXPECT_EQ(adapter.log, c.log);
        adapter.log.clear();
        w.actions.KxDbaDelete->ExecuteTarget(*w.grid);
        EXPECT_EQ(adapter.log, c.log);
    }
}

TEST(GridEditActions, FailedDeletePutsTheRowBackAndStillRunsTheAfterEvent)
{
    ScriptedInteraction user;
    ActionsWindow w;
    // A data set that refuses to delete.
    struct Refusing : FakeDataSetAdapter {
        bool Delete() override { throw EQmError(QStringLiteral("记录已锁定")); }
    } refusing;
    refusing.records = { { "a", 1, 0 }, { "b", 2, 0 } };
    refusing.selection = { "a", "b" };
    w.grid->links << &refusing;
    w.grid->currentRow = 2;
    w.grid->setFocus();
    int after = 0;
    w.actions.KxDbaDelete->OnAfterDelete = [&](TKxDbaAction*, IGridEditTarget&) { ++after; };
    w.actions.KxDbaDelete->trigger();
    EXPECT_EQ(w.grid->log, QStringList({ "current 2" }));
    EXPECT_EQ(after, 1);
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Error), QStringList({ "记录已锁定" }));
    EXPECT_EQ(ids(refusing), QStringList({ "a:1", "b:2" }));
}

TEST(GridEditActions, PromotingAParentWithItsChildrenMovesTheParentOnce)
{
    ActionsWindow w;
    FakeDataSetAdapter adapter;
    // Rows: p with its children c1 and c2, then q; all four selected.
    adapter.records = { { "p", 1, 2 }, { "c1", 2, 0 }, { "c2", 3, 0 }, { "q", 4, 0 } };
    adapter.selection = { "p", "c1", "c2", "q" };
    adapter.canDownLevel = true;
    w.grid->links << &adapter;
    w.grid->currentRow = 4;
    w.grid->anchorRow = 1;
    w.grid->setFocus();
    w.actions.KxTreeDbaUpLevel->trigger();
    EXPECT_EQ(adapter.log, QStringList({ "lock", "up level p", "up level q", "unlock" }));
    EXPECT_EQ(w.grid->log, QStringList({ "select 4..1" }));

    // A tree adapter over an ID tree moves the selected block itself: once.
    FakeTreeViewAdapter view;
    view.canDownLevel = true;
    w.grid->links = { &view };
    w.updater.UpdateNow();
    EXPECT_TRUE(w.actions.KxTreeDbaDownLevel->isEnabled());
    w.actions.KxTreeDbaDownLevel->trigger();
    EXPECT_EQ(view.log, QStringList({ "down level" }));
}
