// The routes that add rows below a ledger row, driven through the main
// window as a user drives them: "批量插入子项" and both imports under a
// node from the ledger's pop-up, a bills block pasted with Ctrl+V, a bill of
// the standard library and a signed-contract bill double-clicked in their
// panes. Below a leaf locked by "新增一期计量", below a measured leaf and in
// a read-only period they are greyed or refused naming the row, and the
// ledger keeps its rows and its total; after "解锁" the locked row takes
// them as before.

#include "controls/adapters/TndGridDBA.h"
#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/GridEditActions.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "controls/kit/tree/TExTreeView.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/BillsChangeGate.h"
#include "project/records/LedgerTemplateItems.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/ledger/BillsBlockClipboard.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/ledger/TBillsPasteSelectForm.h"
#include "ui/main/TMainCommands.h"
#include "ui/main/TMainForm.h"
#include "ui/main/TProjectTabs.h"
#include "ui/panes/TDealBillsFrame.h"
#include "ui/project/TProjectFrame.h"
#include "ui/project/TStandardBillsFrame.h"
#include "ui/project/TStandardLibsFrame.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

const QStringList kBelowCommands = { QStringLiteral("actnBatchAddChild"), QStringLiteral("actnImportGclBillsToXmj"),
    QStringLiteral("actnImportPlaneFxBillsToXmj") };

// The refusal below a locked leaf, naming the figures of its own it would lose.
QString lockedMessage(const QString& label, const QString& figures = QStringLiteral("数量、单价与金额"))
{
    return QStringLiteral("“%1”已被锁定，须先解锁：在它下面添加子项会使它成为上级项，它的%2将被子项合计取代。")
        .arg(label, figures);
}

QString measuredMessage(const QString& label)
{
    return QStringLiteral("“%1”已计量，不能在它下面添加子项：它将成为上级项，已计量的数量与金额将被子项合计取代。")
        .arg(label);
}

const QString kReadOnly = QStringLiteral("当前查看的计量数据为只读（往期、非最新一轮审核或已审批的期），不能修改。");

class LedgerRoutes : public MainWindowUiTest
{
protected:
    LedgerRoutes()
    {
        // The program's two standard libraries, and the options naming them.
        context.reset();
        for (const auto& [from, folder] :
            { std::pair { QStringLiteral(QM_XM_LIB), QStringLiteral("标准清单/项目节清单/") },
                std::pair { QStringLiteral(QM_GCL_LIB), QStringLiteral("标准清单/工程量清单/") } }) {
            QDir().mkpath(GetExePath() + folder);
            QFile::copy(from, GetExePath() + folder + QFileInfo(from).fileName());
        }
        const QString options = GetExePath() + QStringLiteral("ZazuveDor.ini");
        QFile::remove(options);
        EXPECT_TRUE(QFile::copy(QStringLiteral(QM_DATA_SOURCE_DIR "/ZazuveDor.ini"), options));
        QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        context = std::make_unique<TProgramContext>();
        showMainWindow(1300, 760);
    }

    // A generated tender with its periods (each with one audit round, the
    // bills partly measured) opened in its tab, 台账分解 shown, a signed
    // contract bill at hand.
    void open(int periods)
    {
        TenderSpec spec;
        spec.bills = 240;
        spec.seed = 11;
        spec.periods = periods;
        spec.auditRounds = periods > 0 ? 1 : 0;
        TndIDTreeNode* node = addTender(QStringLiteral("一标段"), folder);
        writeTenderFile(GetProjectsPath() + recordOf(node).FileName, spec);
        record = recordOf(node);
        window->OpenProject(record);
        area = window->GetActiveProjectFrame();
        ASSERT_NE(area, nullptr);
        addSignedBill();
        showLedger();
        ui.clear();
    }
    void showLedger()
    {
        area->SideBarClick(TProjectFrame::vBillsCompile);
        QApplication::processEvents();
    }

    TProjectData& tender() const { return area->Tender(); }
    TBillsCompileFrame& ledger() const { return *area->BillsCompileFrame(); }
    TKXGrid& grid() const { return *ledger().Grid(); }
    TCompileBillsIDTree& tree() const { return TLedgerModules::Of(tender())->CompileData().Tree(); }

    // What "新增一期计量" does to the ledger: every row locked.
    void lockForNewPhase() { TLedgerModules::Of(tender())->BillsData().LockForNewPhase(); }
    // "解锁" of the ledger's pop-up (the tender has no unlock password).
    void unlock()
    {
        ledger().UpdateActions();
        ledger().Action(QStringLiteral("actnUnlockInfo"))->trigger();
        ASSERT_TRUE(tender().IsTenderUnlocked());
        ui.clear();
    }

    // The first node the test takes.
    TBillsIDTreeNode* firstNode(const std::function<bool(const TBillsIDTreeNode*)>& test) const
    {
        return firstBillsNode(tree(), test);
    }
    // A new work-breakdown item without rows of its own below the first
    // item of the ledger ("新增部位"); measured in a period when asked.
    TBillsIDTreeNode* addLeafItem(bool measured)
    {
        const TBillsIDTreeNode* first = firstNode([](const TBillsIDTreeNode* n) {
            return n->Parent() && !n->GetBillsRecord()->Code()->AsString().isEmpty();
        });
        auto* item = static_cast<TBillsIDTreeNode*>(tree().AddNodeWithID(first->ID(), -1, 0));
        if (!item)
            return nullptr;
        TBillsRecord* record = item->GetBillsRecord();
        TMeasureBaseRecord::UpdateStringValue(
            record->Code(), first->GetBillsRecord()->Code()->AsString() + QStringLiteral("-99"));
        TMeasureBaseRecord::UpdateStringValue(record->Name(), QStringLiteral("新增部位"));
        TMeasureBaseRecord::UpdateBooleanValue(record->HisHasMeasure(), measured);
        return item;
    }
    static QString labelOf(const TBillsIDTreeNode* node)
    {
        const TBillsRecord* record = node->GetBillsRecord();
        QStringList parts;
        for (const TndValue* value : { record->Code(), record->B_Code(), record->Name() }) {
            if (!value->AsString().isEmpty())
                parts << value->AsString();
        }
        return parts.join(QLatin1Char(' '));
    }

    // Makes the node's row current (its name, or its tree cell, where the
    // keys move rows), its branch opened, the grid focused.
    void select(const TndIDTreeNode* node, bool treeCell = false)
    {
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        const int col = treeCell ? ledger().Adapter()->TreeCellCol()
                                 : ledger().Adapter()->VisibleIndexOfField(QStringLiteral("Name")) + 1;
        // Onto the row from another one, as a click or an arrow comes.
        const int row = node->FlatIndex() + grid().FixedRowCount();
        if (grid().GetCurRow() == row)
            grid().Selection().SetCurrent({ col, row > grid().FixedRowCount() ? row - 1 : row + 1 });
        // A pane double-clicked may have taken the window's activation.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }
        grid().setFocus(Qt::MouseFocusReason);
        grid().Selection().SetCurrent({ col, node->FlatIndex() + grid().FixedRowCount() });
        ASSERT_EQ(tree().GetSelected(), node);
        ASSERT_TRUE(waitFor([this] { return QApplication::focusWidget() == &grid(); }));
    }

    // The commands below a row that the ledger's pop-up offers enabled over
    // the current row: the menu opened with the context-menu key as the user
    // opens it, then closed.
    QStringList enabledBelowCommands()
    {
        grid().setFocus();
        QTest::keyClick(&grid(), Qt::Key_Menu);
        QMenu* menu = ledger().PopupMenu();
        EXPECT_TRUE(menu->isVisible()) << "the context-menu key opens the pop-up";
        QStringList enabled;
        for (const QString& name : kBelowCommands) {
            QAction* action = ledger().Action(name);
            EXPECT_TRUE(menu->actions().contains(action)) << name.toStdString();
            if (action->isEnabled())
                enabled << name;
        }
        menu->hide();
        return enabled;
    }

    // The ledger's rows (ID below its parent's) in tree order and its total
    // (the top-level amounts): what a refused route leaves as it was.
    QString ledgerState() const
    {
        QStringList rows;
        for (int i = 0; i < tree().GetCount(); ++i) {
            const TndIDTreeNode* node = tree().GetItem(i);
            rows << QStringLiteral("%1<%2").arg(node->ID()).arg(node->GetParentID());
        }
        return rows.join(QLatin1Char(' ')) + QStringLiteral(" total ") + ledgerTotal();
    }
    // The 0号台账 total: the amounts of the top-level rows.
    QString ledgerTotal() const
    {
        double total = 0;
        for (const TndIDTreeNode* top : tree().Root()->Children())
            total += static_cast<const TBillsIDTreeNode*>(top)->GetBillsRecord()->TotalPrice()->AsFloat();
        return QString::number(total, 'f', 2);
    }

    // Double-clicks the first row a standard library (kind 0 the 项目节清单,
    // 1 the 工程量清单) shows that the test takes, in its pane of the work
    // area.
    void doubleClickLibraryRow(int kind, const std::function<bool(const QTreeWidgetItem*)>& take)
    {
        area->AssistantButton(TProjectFrame::aStandardBills)->click();
        TStandardLibsFrame* libs = window->Tabs().StandardLibsFrame();
        libs->Pages()->SetActivePageIndex(kind);
        TExTreeView* library = libs->Pane(kind)->Tree();
        library->expandAll();
        QTreeWidgetItem* row = nullptr;
        for (QTreeWidgetItemIterator it(library); *it && !row; ++it) {
            if (take(*it))
                row = *it;
        }
        ASSERT_NE(row, nullptr);
        library->scrollToItem(row);
        const QPoint at = library->visualItemRect(row).center();
        QTest::mouseClick(library->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(library->viewport(), Qt::LeftButton, {}, at);
    }
    // Double-clicks the first bill of the standard bills library.
    void doubleClickLibraryBill()
    {
        doubleClickLibraryRow(
            1, [](const QTreeWidgetItem* row) { return !row->text(0).isEmpty() && row->childCount() == 0; });
    }
    // Double-clicks the signed-contract bill in the 签约清单 pane.
    void doubleClickSignedBill()
    {
        area->AssistantButton(TProjectFrame::aDealBills)->click();
        TDealBillsFrame* pane = area->DealBillsFrame();
        ASSERT_NE(pane, nullptr);
        TKXGrid& bills = pane->Grid();
        const int col = pane->Adapter().VisibleIndexOfField(QStringLiteral("B_Code")) + pane->Adapter().FirstGridCol();
        const QPoint at = TKxGridGeometry(bills).CellRectToClient(CellBlock(col, bills.FixedRowCount())).center();
        const QPoint global = bills.viewport()->mapToGlobal(at);
        for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                 QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease }) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(bills.viewport(), &event);
        }
    }

    // Every route below the selected item by the user's hand: the pop-up's
    // commands below it (answered: those enabled), 批量插入子项 reached all
    // the same, the library bill and the signed-contract bill double-clicked.
    // Answers the error texts of the routes that ran.
    QStringList refusalsBelow(const TBillsIDTreeNode* item)
    {
        select(item);
        EXPECT_EQ(enabledBelowCommands().join(u' ').toStdString(), "") << "greyed in the pop-up";
        ui.clear();
        // A dialog that opens where the route is refused is noted and
        // closed, so that the test goes on.
        QStringList dialogs;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialogs << dialog->windowTitle();
                dialog->reject();
            }
        });
        watch.start(20);
        select(item);
        ledger().BatchAdd(true);
        doubleClickLibraryBill();
        select(item);
        doubleClickSignedBill();
        EXPECT_EQ(dialogs.join(u' ').toStdString(), "") << "refused before any dialog";
        return ui.texts(Kind::Error);
    }

    // A new tender of the list, made from the shipped ledger template, opened
    // in its tab with 台账分解 shown.
    void openFromTemplate()
    {
        TndIDTreeNode* node = addTender(QStringLiteral("二标段"), folder);
        record = recordOf(node);
        window->OpenProject(record);
        area = window->GetActiveProjectFrame();
        ASSERT_NE(area, nullptr);
        showLedger();
        ui.clear();
    }
    // 新增一期计量 from the tool bar, its question answered.
    void addPeriod()
    {
        window->UpdateCommands();
        QAction* add = window->Action(TCommandId::AddPhase);
        ASSERT_TRUE(add->isEnabled());
        ui.answerQuestions({ true });
        add->trigger();
        showLedger();
        ui.clear();
    }
    // The row of the ledger with that item code, or that bill code.
    TBillsIDTreeNode* rowOf(const QString& code) const
    {
        return firstNode([&code](const TBillsIDTreeNode* n) {
            return n->GetBillsRecord()->Code()->AsString() == code || n->GetBillsRecord()->B_Code()->AsString() == code;
        });
    }
    double amountOf(const QString& code) const { return rowOf(code)->GetBillsRecord()->TotalPrice()->AsFloat(); }
    // Imports a workbook of bills below the row by the pop-up's
    // 导入工程量清单至项目节.
    void importBillsBelow(const QString& code, const std::vector<std::vector<QVariant>>& bills)
    {
        std::vector<std::vector<QVariant>> rows { { QStringLiteral("编号"), QStringLiteral("名称"),
            QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价") } };
        rows.insert(rows.end(), bills.begin(), bills.end());
        const QString workbook = dir.filePath(code + QStringLiteral(".xlsx"));
        writeXlsx(workbook, rows);
        ui.answerPicker(workbook);
        select(rowOf(code));
        ledger().UpdateActions();
        ledger().Action(QStringLiteral("actnImportGclBillsToXmj"))->trigger();
    }

    // The signed-contract bill 403-2 带肋钢筋 kg at 5.6 in the 签约清单.
    void addSignedBill()
    {
        TndDataRecord* signedBill = TDealBillsModule::Of(tender())->Data().ndvDealBills().AddRecord();
        signedBill->ValueByName(QStringLiteral("B_Code"))->SetAsString(QStringLiteral("403-2"));
        signedBill->ValueByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("带肋钢筋"));
        signedBill->ValueByName(QStringLiteral("Units"))->SetAsString(QStringLiteral("kg"));
        signedBill->ValueByName(QStringLiteral("Price"))->SetAsFloat(5.6);
    }
    // Types a value into the row's cell of the field as a user does.
    void typeIntoRow(const TndIDTreeNode* node, const char* field, const QString& text)
    {
        select(node);
        const int col = ledger().Adapter()->VisibleIndexOfField(QLatin1String(field)) + 1;
        typeInto(grid(), col, node->FlatIndex() + grid().FixedRowCount(), text);
    }

    // Saves the tender, closes its tab and opens it again.
    void saveAndReopen()
    {
        tender().SaveProject();
        window->CloseProjectTab(0);
        ASSERT_EQ(window->GetActiveProjectFrame(), nullptr);
        window->OpenProject(record);
        area = window->GetActiveProjectFrame();
        ASSERT_NE(area, nullptr);
    }

    TTenderListRecord record;
    TProjectFrame* area = nullptr;
    QTemporaryDir dir;
};

} // namespace

// "新增一期计量" locks every row: below a locked leaf item 批量插入子项 and
// both imports are greyed in the pop-up, 批量插入子项 reached all the same,
// the library bill and the signed-contract bill each say once that the item
// must be unlocked first, before any dialog, and the ledger keeps every row
// and its total. After "解锁" the same commands act as before: the pop-up
// offers them and a workbook, a library bill and a signed bill go below the
// item.
TEST_F(LedgerRoutes, ALockedLeafTakesNoRowsUntilTheTenderIsUnlocked)
{
    open(1);
    TBillsIDTreeNode* item = addLeafItem(false);
    ASSERT_NE(item, nullptr);
    // An amount of its own, typed without quantity or price.
    for (TndValue* amount : { item->GetBillsRecord()->OrgTotalPrice(), item->GetBillsRecord()->TotalPrice() })
        TMeasureBaseRecord::UpdateFloatValue(amount, 500);
    lockForNewPhase();
    ASSERT_TRUE(item->LockedInfo());
    ASSERT_FALSE(tender().IsTenderUnlocked());
    const QString before = ledgerState();

    EXPECT_EQ(refusalsBelow(item).join(u'\n').toStdString(),
        QStringList(3, lockedMessage(labelOf(item), QStringLiteral("金额"))).join(u'\n').toStdString());
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
    EXPECT_EQ(ledgerState(), before);

    unlock();
    showLedger();
    select(item);
    EXPECT_EQ(enabledBelowCommands().join(u' ').toStdString(), kBelowCommands.join(u' ').toStdString());
    const QString workbook = dir.filePath(QStringLiteral("gcl.xlsx"));
    writeXlsx(workbook,
        { { QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("数量"),
              QStringLiteral("单价") },
            { QStringLiteral("204-1"), QStringLiteral("填方"), QStringLiteral("m3"), 30.0, 6.0 } });
    ui.answerPicker(workbook);
    select(item);
    const int id = item->ID();
    ledger().Action(QStringLiteral("actnImportGclBillsToXmj"))->trigger();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    // The import builds the trees again.
    item = static_cast<TBillsIDTreeNode*>(tree().FindNode(id));
    ASSERT_EQ(item->GetChildCount(), 1) << "the workbook's bill goes below the item";
    doubleClickLibraryBill();
    select(item);
    doubleClickSignedBill();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    EXPECT_EQ(item->GetChildCount(), 3) << "and so do the library bill and the signed bill";
}

// 新增一期计量 locks every row of a tender made from the ledger template, its
// rows without figures of their own too. These take new rows without 解锁,
// by the routes that need no unlock: a claim below 9 索赔 by Ctrl+Insert, a
// signed daywork bill below 4-1 劳务, a library bill below 1-2-12 抗滑桩, a
// row inserted after 1-2-2 挖方路基 and demoted below it with Ctrl+Right;
// the commands below a row are offered there (they ask for the unlock as
// before). Each row keeps its code, name and lock, and the totals rise by
// exactly the new bills' amounts, typed as a user types them. A new row
// after a locked bill with figures of its own still takes no 降级, naming the
// bill. After save and reopen the same.
TEST_F(LedgerRoutes, TheTemplatesRowsWithoutFiguresTakeNewRowsWhileLocked)
{
    openFromTemplate();
    ASSERT_NE(rowOf(QStringLiteral("9")), nullptr) << "the ledger template";
    addSignedBill();
    importBillsBelow(QStringLiteral("1-2-3"),
        { { QStringLiteral("203-1-a"), QStringLiteral("挖土方"), QStringLiteral("m3"), 45.0, 40.0 },
            { QStringLiteral("203-1-b"), QStringLiteral("挖石方"), QStringLiteral("m3"), 10.0, 100.0 } });
    ASSERT_EQ(rowOf(QStringLiteral("1-2-3"))->GetChildCount(), 2);
    addPeriod();
    ASSERT_FALSE(tender().IsTenderUnlocked());
    const QStringList empty { QStringLiteral("9"), QStringLiteral("4-1"), QStringLiteral("1-2-12"),
        QStringLiteral("1-2-2") };
    for (const QString& code : empty) {
        ASSERT_TRUE(rowOf(code)->LockedInfo()) << code.toStdString();
        ASSERT_FALSE(rowOf(code)->GetHasChildren()) << code.toStdString();
    }
    const double bills = amountOf(QStringLiteral("1")), daywork = amountOf(QStringLiteral("4"));

    select(rowOf(QStringLiteral("1-2-12")));
    EXPECT_EQ(enabledBelowCommands().join(u' ').toStdString(), kBelowCommands.join(u' ').toStdString());
    // A row inserted after 1-2-2 and demoted below it.
    select(rowOf(QStringLiteral("1-2-2")), true);
    typeToFocusWindow(Qt::Key_Insert, Qt::ControlModifier);
    const int inserted = rowOf(QStringLiteral("1-2-2"))->GetNextSibling()->ID();
    ASSERT_NE(inserted, rowOf(QStringLiteral("1-2-3"))->ID()) << "a row after 1-2-2";
    select(tree().FindNode(inserted), true);
    typeToFocusWindow(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(tree().FindNode(inserted)->Parent(), rowOf(QStringLiteral("1-2-2"))) << "demoted below 1-2-2";
    // A new row after the locked 203-1-a with figures of its own: no 降级.
    const TBillsIDTreeNode* priced = rowOf(QStringLiteral("203-1-a"));
    select(priced, true);
    typeToFocusWindow(Qt::Key_Insert, Qt::ControlModifier);
    const int after = priced->GetNextSibling()->ID();
    ASSERT_NE(after, rowOf(QStringLiteral("203-1-b"))->ID()) << "a row after 203-1-a";
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
    select(tree().FindNode(after), true);
    typeToFocusWindow(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList { QStringLiteral("“203-1-a 挖土方”已被锁定，须先解锁：降级“%1”会使它成为“%1”的上级项，"
                                     "它的数量、单价与金额将被子项合计取代。")
                          .arg(BillsRowLabel(tree().FindNode(after))) });
    EXPECT_EQ(tree().FindNode(after)->Parent(), priced->Parent());
    EXPECT_FALSE(priced->GetHasChildren());
    ui.clear();
    // A claim, a daywork bill from the signed bills and a library bill.
    select(rowOf(QStringLiteral("9")));
    typeToFocusWindow(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(rowOf(QStringLiteral("9"))->GetChildCount(), 1);
    typeIntoRow(rowOf(QStringLiteral("9"))->GetChild(0), "B_Code", QStringLiteral("9-1"));
    select(rowOf(QStringLiteral("4-1")));
    doubleClickSignedBill();
    select(rowOf(QStringLiteral("1-2-12")));
    doubleClickLibraryBill();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();

    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const QString& code : empty) {
            SCOPED_TRACE(code.toStdString());
            const TBillsIDTreeNode* row = rowOf(code);
            ASSERT_NE(row, nullptr) << "the row keeps its code";
            EXPECT_TRUE(row->GetHasChildren());
            EXPECT_TRUE(row->LockedInfo());
        }
        EXPECT_EQ(rowOf(QStringLiteral("4-1"))->GetBillsRecord()->Name()->AsString(), QStringLiteral("劳务"));
        EXPECT_EQ(rowOf(QStringLiteral("9-1"))->Parent(), rowOf(QStringLiteral("9")));
        EXPECT_EQ(rowOf(QStringLiteral("403-2"))->Parent(), rowOf(QStringLiteral("4-1")));
        // New bills of a period are change bills, without quantities of the
        // contract ledger: the totals stay as they were.
        EXPECT_DOUBLE_EQ(amountOf(QStringLiteral("9")), 0);
        EXPECT_DOUBLE_EQ(amountOf(QStringLiteral("4")), daywork);
        EXPECT_DOUBLE_EQ(amountOf(QStringLiteral("1")), bills);
    };
    check("in the window");
    saveAndReopen();
    showLedger();
    check("after save and reopen");
}

// A measured leaf never becomes a parent: below a measured item the routes
// are greyed or refused naming it, with the tender unlocked. A block pasted
// onto a measured change bill without a ledger quantity, where the position
// dialog used to offer 子项, offers only 后项 and 前项, 子项 saying why; the
// block then goes after the bill.
TEST_F(LedgerRoutes, AMeasuredLeafNeverBecomesAParent)
{
    open(1);
    unlock();
    TBillsIDTreeNode* item = addLeafItem(true);
    ASSERT_NE(item, nullptr);
    TBillsIDTreeNode* bill = firstNode([](const TBillsIDTreeNode* n) {
        return !n->GetHasChildren() && !n->GetBillsRecord()->B_Code()->AsString().isEmpty() && n->GetNextSibling();
    });
    ASSERT_NE(bill, nullptr);
    // A change bill measured in an earlier period, without a quantity of
    // its own in the ledger.
    for (TndValue* value : { bill->GetBillsRecord()->OrgQuantity(), bill->GetBillsRecord()->Quantity() })
        TMeasureBaseRecord::UpdateFloatValue(value, 0);
    TMeasureBaseRecord::UpdateBooleanValue(bill->GetBillsRecord()->IsMeasureAdd(), true);
    TMeasureBaseRecord::UpdateBooleanValue(bill->GetBillsRecord()->HisHasMeasure(), true);
    const QString before = ledgerState();

    EXPECT_EQ(refusalsBelow(item).join(u'\n').toStdString(),
        QStringList(3, measuredMessage(labelOf(item))).join(u'\n').toStdString());
    EXPECT_EQ(ledgerState(), before);

    const TBillsIDTreeNode* source = firstNode([bill](const TBillsIDTreeNode* n) {
        return n != bill && !n->GetHasChildren() && !n->GetBillsRecord()->B_Code()->AsString().isEmpty();
    });
    CopyBillsBlock(TLedgerModules::Of(tender())->BillsData(), source, 1);
    showLedger();
    ui.clear();
    for (const int position : { -1, 1 }) { // cancelled, then 后项
        SCOPED_TRACE(position);
        bool shown = false;
        QTimer answer;
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* form = dynamic_cast<TBillsPasteSelectForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            shown = true;
            EXPECT_FALSE(form->rbChild().isEnabled());
            EXPECT_EQ(form->rbChild().toolTip(), measuredMessage(labelOf(bill)));
            if (position < 0) {
                form->reject();
                return;
            }
            form->rbNext().setChecked(true);
            form->btnOkClick();
        });
        select(bill);
        answer.start(0);
        QTest::keyClick(&grid(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
        EXPECT_FALSE(bill->GetHasChildren());
        if (position < 0)
            EXPECT_EQ(ledgerState(), before);
    }
    const auto* pasted = static_cast<const TBillsIDTreeNode*>(bill->GetNextSibling());
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetBillsRecord()->B_Code()->AsString(), source->GetBillsRecord()->B_Code()->AsString())
        << "the block went after the bill";
}

// An earlier period viewed is read-only: below any item the routes are
// greyed or say so, and the ledger keeps every row and its total.
TEST_F(LedgerRoutes, AReadOnlyPeriodTakesNoRowsBelowAnyRow)
{
    open(2);
    unlock();
    TBillsIDTreeNode* item = addLeafItem(false);
    ASSERT_NE(item, nullptr);
    area->PhaseChosen(0);
    showLedger();
    ASSERT_TRUE(tender().IsMeasureReadOnly());
    const QString before = ledgerState();

    EXPECT_EQ(refusalsBelow(item).join(u'\n').toStdString(), QStringList(3, kReadOnly).join(u'\n').toStdString());
    EXPECT_EQ(ledgerState(), before);
    saveAndReopen();
    EXPECT_EQ(ledgerState().toStdString(), before.toStdString()) << "and so it was saved";
}

// An item of the 项目节清单 goes in only where the ledger has the top-level
// item of its path: the library adds no top-level item. A tender made from
// the ledger template has its own 9 (索赔), no 9 其他工程, so a double click
// on 9-1 says so once, naming both, and the ledger keeps every row and its
// total.
TEST_F(LedgerRoutes, ALibraryItemWhoseTopLevelItemTheLedgerLacksSaysWhy)
{
    openFromTemplate();
    const TBillsIDTreeNode* chapter = rowOf(QStringLiteral("9"));
    ASSERT_NE(chapter, nullptr);
    ASSERT_NE(chapter->GetBillsRecord()->Name()->AsString(), QStringLiteral("其他工程"));
    select(chapter);
    const QString before = ledgerState();

    doubleClickLibraryRow(0, [](const QTreeWidgetItem* row) { return row->text(0) == QStringLiteral("9-1"); });
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList { QStringLiteral(
            "台账中没有顶层项目“9 其他工程”，不能添加其下的“9-1 连接线工程”：项目节清单不添加顶层项目。") });
    EXPECT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ledgerState(), before);
}

// 7-1 材料价差调整 of the ledger template holds the amount the material
// adjustment computes: below it the pop-up greys 批量插入子项 and both
// imports, 批量插入子项 reached all the same, the library bill and the
// signed-contract bill each say why before any dialog, and 降级 of the row
// after it is greyed and its key says the same; the ledger keeps every row.
TEST_F(LedgerRoutes, TheMaterialAdjustmentTakesNoRowsBelowIt)
{
    openFromTemplate();
    addSignedBill();
    const auto* material = static_cast<const TBillsIDTreeNode*>(tree().FindNode(kLedgerMaterialAdjustment));
    ASSERT_NE(material, nullptr);
    const auto* next = static_cast<const TBillsIDTreeNode*>(material->GetNextSibling());
    ASSERT_NE(next, nullptr);
    const QString why = QStringLiteral("“%1”的金额由材料调差计算得到，不能在它下面添加子项").arg(labelOf(material));
    const QString before = ledgerState();

    EXPECT_EQ(refusalsBelow(material).join(u'\n').toStdString(),
        QStringList(3, why + QStringLiteral("。")).join(u'\n').toStdString());
    EXPECT_EQ(ledgerState(), before);

    select(next, true);
    window->Updater().UpdateNow();
    EXPECT_FALSE(window->GridActions().KxTreeDbaDownLevel->isEnabled());
    ui.clear();
    typeToFocusWindow(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(ui.texts(Kind::Error),
        QStringList { why + QStringLiteral("：降级“%1”会使它成为“%1”的上级项。").arg(labelOf(next)) });
    EXPECT_EQ(ledgerState(), before);
}
