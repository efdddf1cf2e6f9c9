// The main window's tender commands on generated tenders, reached as a user
// reaches them: unlocking from the ledger's pop-up and the tool bar, the
// batch-insert count of the ledger's pop-up, the one rule of a new period in
// the tool bar and the measurement's pop-up, and the imports of a ledger
// file, a take-off file and another tender's period.

#include "controls/adapters/TndGridTreeDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "dataset/TndIDTree.h"
#include "exchange/TTenderExport.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/imports/ImportDialogRules.h"
#include "project/manager/TProjectManagerData.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/dialogs/TrmfImportForm.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TBarButtonPool.h"
#include "ui/main/TMainCommandHandlers.h"
#include "ui/main/TMainForm.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// Each test gets a project folder and a shown main window of its own. It lists generated tenders
// in the folder, opens them in tabs, triggers the window's or the frames' actions and reads the
// messages that the base fixture's ui recorded. The accessors look up the active tab on each call,
// so they follow the tender opened last.
class MainCommands : public UiTest
{
protected:
    MainCommands()
    {
        folder = addFolder(QStringLiteral("京港高速公路"));
        window = std::make_unique<TMainForm>();
        window->resize(1200, 700);
        window->show();
    }
    // Dropping the window in the body makes it go before the other members and before the UiTest
    // base.
    ~MainCommands() override { window.reset(); }

    // A listed tender whose file is a generated one.
    TndIDTreeNode* listTender(const QString& name, const TenderSpec& spec)
    {
        // The record has to be listed first: the name under which the generated file is written
        // comes from it.
        TndIDTreeNode* node = addTender(name, folder);
        writeTenderFile(GetProjectsPath() + recordOf(node).FileName, spec);
        return node;
    }
    // Opens a listed tender in its tab; answers the tender of that tab.
    TProjectData& open(TndIDTreeNode* node)
    {
        // Messages raised while opening are dropped, so a test counts only those of its own steps.
        // The returned reference stays with this tender, while frame() moves on at the next
        // open().
        window->OpenProject(recordOf(node));
        ui.clear();
        return frame().Tender();
    }
    // The active frame is dereferenced unchecked, so a tender tab must be active before this or
    // the accessors built on it are called.
    TProjectFrame& frame() const { return *window->GetActiveProjectFrame(); }
    TBillsCompileFrame& ledger() const { return *frame().BillsCompileFrame(); }
    TBillsCompileData& compile() const { return TLedgerModules::Of(frame().Tender())->CompileData(); }
    // Separators are listed as "-", so a test can compare a slice of the menu with its order and
    // dividers.
    QStringList actionNames(const QMenu* menu) const
    {
        QStringList names;
        for (const QAction* action : menu->actions())
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return names;
    }
    // Walks the ledger in tree order and takes the first bill without children whose code is not
    // empty. It answers null when there is none, so callers assert on the result before using it.
    TBillsIDTreeNode* firstLeafBill() const
    {
        TndIDTree& tree = compile().Tree();
        for (int i = 0; i < tree.GetCount(); ++i) {
            auto* node = static_cast<TBillsIDTreeNode*>(tree.GetItem(i));
            if (!node->GetHasChildren() && !node->GetBillsRecord()->B_Code()->AsString().isEmpty())
                return node;
        }
        return nullptr;
    }
    // Makes the node's row the current one, in column 4. The ancestors are expanded first, so that
    // the row is on show and FlatIndex is read from the tree as the grid then displays it. The
    // fixed rows come before the data: with one fixed row, flat index 0 is grid row 1.
    void selectInLedger(const TndIDTreeNode* node)
    {
        for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
            p->SetExpanded(true);
        TKXGrid& grid = *ledger().Grid();
        grid.Selection().SetCurrent({ 4, node->FlatIndex() + grid.FixedRowCount() });
    }

    TndIDTreeNode* folder = nullptr;
    std::unique_ptr<TMainForm> window;
};

// Tenders made with the same seed and bill count share these inputs and differ only in what a test
// sets afterwards. A count of 0 gives a ledger without a measured period, which the ledger imports
// need.
TenderSpec periods(int count, unsigned seed = 3)
{
    TenderSpec spec;
    spec.bills = 200;
    spec.seed = seed;
    spec.periods = count;
    return spec;
}

} // namespace

TEST_F(MainCommands, UnlockIsOnTheToolBarAndTheLedgerPopupAndEnablesTheContractBills)
{
    open(listTender(QStringLiteral("一标段"), periods(1)));
    EXPECT_TRUE(window->ToolBar()->actions().contains(window->Action(TCommandId::Unlock)));

    QMenu* popup = ledger().PopupMenu();
    // The pop-up is brought up to date on aboutToShow. Emitting the signal does that without
    // opening a menu on the screen.
    Q_EMIT popup->aboutToShow();
    const QStringList items = actionNames(popup);
    const int bookmark = int(items.indexOf(QStringLiteral("actnSetBillsBookmark")));
    // indexOf gives -1 for a missing item, and a slice taken from there would compare the wrong
    // entries.
    ASSERT_GE(bookmark, 0);
    EXPECT_EQ(items.mid(bookmark, 3),
        (QStringList {
            QStringLiteral("actnSetBillsBookmark"), QStringLiteral("-"), QStringLiteral("actnUnlockInfo") }));
    QAction* unlock = ledger().Action(QStringLiteral("actnUnlockInfo"));
    EXPECT_EQ(unlock->text(), QStringLiteral("解锁"));
    EXPECT_TRUE(unlock->isEnabled());
    EXPECT_FALSE(ledger().Action(QStringLiteral("actnModifiedDealBills"))->isEnabled());
    Q_EMIT popup->aboutToHide();

    // The tender has no unlock password: unlocking asks nothing and says
    // that it is done.
    unlock->trigger();
    EXPECT_TRUE(frame().Tender().IsTenderUnlocked());
    // The whole list is compared, so a second info message would fail as well as a different text.
    EXPECT_EQ(ui.texts(Kind::Info),
        QStringList {
            QStringLiteral("标段已解锁：锁定的清单可以移动和删除，“锁定”列可以勾选，直至关闭标段或新增一期计量。"
                           "清单的编号、名称、单位、单价、数量与金额等信息，须先取消该清单“锁定”列的勾选方可修改。") });
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());
    // The pop-up is shown again so that its items are refreshed: actnModifiedDealBills was off at
    // the first showing and must now be on.
    Q_EMIT popup->aboutToShow();
    EXPECT_TRUE(ledger().Action(QStringLiteral("actnModifiedDealBills"))->isEnabled());
    Q_EMIT popup->aboutToHide();
}

TEST_F(MainCommands, TheBatchInsertCountOfTheLedgerPopupInsertsThatManyRows)
{
    TProjectData& first = open(listTender(QStringLiteral("一标段"), periods(0)));
    QMenu* popup = ledger().PopupMenu();
    Q_EMIT popup->aboutToShow();
    const QStringList items = actionNames(popup);
    const int insert = int(items.indexOf(QStringLiteral("actnInsert")));
    ASSERT_GE(insert, 0);
    EXPECT_EQ(items.mid(insert, 3),
        (QStringList {
            QStringLiteral("actnInsert"), QStringLiteral("dxseBatchInsert"), QStringLiteral("actnDelete") }));
    // The box comes from the window's pool, not from the ledger frame, so the same one is met
    // again in the second tender's pop-up below.
    QSpinBox* spin = window->ButtonPool().BatchInsertSpin();
    EXPECT_EQ(spin->minimum(), 2);
    EXPECT_EQ(spin->maximum(), 200);
    EXPECT_EQ(spin->value(), 2);

    TBillsIDTreeNode* bill = firstLeafBill();
    ASSERT_NE(bill, nullptr);
    selectInLedger(bill);
    const int before = compile().Tree().GetCount();
    // The count differs from the 2 the box starts with, so three new rows show that the value set
    // was the one used.
    spin->setValue(3);
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(compile().Tree().GetCount(), before + 3);
    // One spin edit serves every tender: it leaves a pop-up as it closes.
    Q_EMIT popup->aboutToHide();
    EXPECT_FALSE(actionNames(popup).contains(QStringLiteral("dxseBatchInsert")));

    open(listTender(QStringLiteral("二标段"), periods(0)));
    // Without two different tenders the check below would only look at the first pop-up again.
    ASSERT_NE(&frame().Tender(), &first);
    Q_EMIT ledger().PopupMenu()->aboutToShow();
    EXPECT_TRUE(actionNames(ledger().PopupMenu()).contains(QStringLiteral("dxseBatchInsert")));
    Q_EMIT ledger().PopupMenu()->aboutToHide();
}

// A count typed into the box below its least, or cleared, is no count: Enter
// says which counts it takes and inserts nothing, where it inserted the last
// count the box had taken while showing the one typed. A count it takes
// goes in whole.
TEST_F(MainCommands, ACountTheBatchInsertBoxDoesNotTakeInsertsNothingAndSaysWhy)
{
    open(listTender(QStringLiteral("一标段"), periods(0)));
    QSpinBox* spin = window->ButtonPool().BatchInsertSpin();
    TBillsIDTreeNode* bill = firstLeafBill();
    ASSERT_NE(bill, nullptr);
    selectInLedger(bill);
    // Types as a user does: select all, delete, type, Enter. QSpinBox::setValue would clamp the
    // number into the range, so a 0 could never reach the box that way. For an empty text no key
    // follows the deletion and Enter meets an empty box.
    const auto typeCount = [spin](const QString& text) {
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(spin, Qt::Key_Backspace);
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    };
    const QString refusal = QStringLiteral("批量插入的行数须在 2 至 200 之间，未插入任何行。");
    // The cases run in order on one box and one ledger. The last "0" follows an accepted 5, so
    // falling back on the last accepted value would add five rows where none are expected.
    const struct {
        const char* typed;
        int inserted;
    } cases[] = {
        { "0", 0 },
        { "1", 0 },
        { "", 0 },
        { "5", 5 },
        { "0", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        // Read anew in each round, because the accepted 5 leaves the tree five rows longer for the
        // next case.
        const int before = compile().Tree().GetCount();
        typeCount(QString::fromLatin1(c.typed));
        EXPECT_EQ(compile().Tree().GetCount(), before + c.inserted);
        EXPECT_EQ(ui.texts(Kind::Error), c.inserted > 0 ? QStringList() : QStringList { refusal });
        // Counts messages of every kind: one for a refused count and none for an accepted one.
        EXPECT_EQ(ui.messages().size(), c.inserted > 0 ? 0 : 1);
    }
}

// A new period may begin only when none is under way: the tool bar's
// "新增一期计量" and the one of the measurement's pop-up ask the same rule.
TEST_F(MainCommands, ANewPeriodFollowsOneRuleOnTheToolBarAndInTheMeasurementPopup)
{
    TProjectData& tender = open(listTender(QStringLiteral("一标段"), periods(1)));
    TBillsMeasureFrame* measure = frame().BillsMeasureFrame();
    ASSERT_NE(measure, nullptr);
    QAction* popupItem = measure->Action(QStringLiteral("actnAddPhase"));
    QAction* toolBarItem = window->Action(TCommandId::AddPhase);
    struct Case {
        int auditStatus;
        bool allowed;
    };
    // Of these statuses only -1 leaves room for a new period; 0, 1, 13 and 14 each stand for one
    // under way.
    const Case cases[] = { { -1, true }, { 0, false }, { 1, false }, { 13, false }, { 14, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.auditStatus);
        tender.Properties().SetAuditStatus(c.auditStatus);
        // The window and the measurement frame refresh their own actions, so both are updated
        // after the status changes and before either item is read.
        window->UpdateCommands();
        measure->UpdateActions();
        EXPECT_EQ(toolBarItem->isEnabled(), c.allowed);
        EXPECT_EQ(popupItem->isEnabled(), c.allowed);
    }
    // Nor does the work area start one over a period under way.
    tender.Properties().SetAuditStatus(0);
    // Called directly, past the disabled actions: the frame itself must refuse, add no period and
    // stay silent.
    EXPECT_FALSE(frame().AddPhase());
    EXPECT_EQ(tender.PhaseCount(), 1);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(MainCommands, TheLedgerFileImportReplacesTheLedgerTheGridShows)
{
    // Another seed and 260 bills instead of 200 set the source apart from the ledger it replaces.
    TenderSpec other = periods(0, 11);
    other.bills = 260;
    TndIDTreeNode* source = listTender(QStringLiteral("来源标段"), other);
    const QString exchange = QDir(GetAppTempPath()).filePath(QStringLiteral("来源标段.ctf"));
    QDir().mkpath(GetAppTempPath());
    // The export works from the source's row in the project list; the source is not opened in a
    // tab.
    TTenderExport(*list().GetRow(source->ID()), exchange).ExportTo();

    open(listTender(QStringLiteral("一标段"), periods(0)));
    QAction* import = window->Action(TCommandId::ImportLedgerFile);
    window->UpdateCommands();
    ASSERT_TRUE(import->isEnabled());
    EXPECT_FALSE(import->toolTip().contains(QStringLiteral("尚未提供")));
    // The answer has to be in place before the trigger, since the import asks for its file while
    // it runs.
    ui.answerPicker(exchange);
    import->trigger();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    // The expected size comes from generating the same spec again. Equality with it shows a
    // replacement: appending would give the sum of both ledgers.
    EXPECT_EQ(compile().Tree().GetCount(), int(generateLedger(other).bills.size()));
    // The grid shows the imported ledger: a row per bill and the three
    // empty rows after them.
    TKXGrid& grid = *ledger().Grid();
    EXPECT_EQ(grid.RowCount(), grid.FixedRowCount() + compile().Tree().GetCount() + 3);
}

TEST_F(MainCommands, ATakeOffFileThatDoesNotReadLeavesTheLedgerAsItWas)
{
    open(listTender(QStringLiteral("一标段"), periods(0)));
    QAction* import = window->Action(TCommandId::ImportTakeOffFile);
    window->UpdateCommands();
    ASSERT_TRUE(import->isEnabled());
    const int before = compile().Tree().GetCount();
    const QString file = QDir(GetAppTempPath()).filePath(QStringLiteral("坏文件.dmf"));
    QDir().mkpath(GetAppTempPath());
    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 2048 equal bytes give the reader something to open but no take-off content. The file is
    // closed before the import so that the bytes are on disk.
    bad.write(QByteArray(2048, 'x'));
    bad.close();
    ui.answerPicker(file);
    import->trigger();
    EXPECT_FALSE(ui.messages().isEmpty()) << "the user is told";
    EXPECT_EQ(compile().Tree().GetCount(), before);
    // With a period measured both ledger imports are off.
    TProjectData& measured = open(listTender(QStringLiteral("二标段"), periods(1)));
    ASSERT_EQ(measured.PhaseCount(), 1);
    window->UpdateCommands();
    EXPECT_FALSE(window->Action(TCommandId::ImportLedgerFile)->isEnabled());
    // The action belongs to the window, not to a tender, so the pointer taken earlier now shows
    // the state for the second tender.
    EXPECT_FALSE(import->isEnabled());
}

TEST_F(MainCommands, AnotherTendersPeriodGoesIntoTheViewedStage)
{
    TenderSpec spec = periods(1);
    // Source and target share seed and bill count and differ in the measured share, 0.6 against
    // 0.1, so the bill IDs of one ledger can be looked for in the other.
    spec.measuredShare = 0.6;
    TndIDTreeNode* source = listTender(QStringLiteral("来源标段"), spec);
    const QString exchange = QDir(GetAppTempPath()).filePath(QStringLiteral("来源标段.mtf"));
    QDir().mkpath(GetAppTempPath());
    TTenderExport(*list().GetRow(source->ID()), exchange).ExportTo();
    const GeneratedTender generated = generateLedger(spec);
    // The closing 1 and 0 are the same values that are typed into the dialog further down. The
    // list is sorted because the order of the rows read back is not part of the check.
    QList<int> expected = measuredBillIds(generated, spec, 1, 0);
    std::sort(expected.begin(), expected.end());

    TenderSpec own = periods(1);
    own.measuredShare = 0.1;
    TProjectData& tender = open(listTender(QStringLiteral("一标段"), own));
    QAction* import = window->Action(TCommandId::ImportStageFile);
    window->UpdateCommands();
    ASSERT_TRUE(import->isEnabled());
    EXPECT_EQ(import->text(), QStringLiteral("导入标段文件的本期合同计量"));

    // The period-and-role dialog as the program installs it.
    const PeriodRoleInputScope dialog(&TrmfImportForm::Ask);
    // Queued before the trigger because the import waits in the modal form. The timer fires once
    // that form's event loop runs, fills in period 1 and role 0 and accepts. The ASSERT inside
    // leaves only the lambda, not the test.
    QTimer::singleShot(0, [] {
        auto* form = dynamic_cast<TrmfImportForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->PhaseEdit()->setText(QStringLiteral("1"));
        form->StageEdit()->setText(QStringLiteral("0"));
        form->accept();
    });
    ui.answerPicker(exchange);
    import->trigger();
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
    QList<int> taken;
    // Rows with a zero quantity do not count as taken. Comparing whole lists also fails if a bill
    // outside the source's measured ones still holds a quantity.
    for (const TStageDealQuantity& row : tender.DataHooks()->ViewedStageDealQuantities()) {
        if (row.DealQuantity != 0)
            taken << row.BillsID;
    }
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, expected);

    // On the tender list tab it is off.
    window->TabSet()->SetTabIndex(0);
    window->UpdateCommands();
    EXPECT_FALSE(import->isEnabled());
}

// "导入清单单价Excel" says at its end how many bills took a price, and that
// none did when no code of the sheet is a bill of the tender.
TEST_F(MainCommands, ThePriceImportSaysHowManyBillsTookAPriceOrThatNoneMatched)
{
    open(listTender(QStringLiteral("一标段"), periods(0)));
    TBillsIDTreeNode* bill = firstLeafBill();
    ASSERT_NE(bill, nullptr);
    const QString code = bill->GetBillsRecord()->B_Code()->AsString();
    // Several bills may carry the same code, so the ones that match are counted, ignoring case. If
    // two bills share it, the message must speak of two bills but of one code in the sheet.
    int ofCode = 0;
    for (int i = 0; i < compile().Tree().GetCount(); ++i) {
        const auto* node = static_cast<TBillsIDTreeNode*>(compile().Tree().GetItem(i));
        ofCode += node->GetBillsRecord()->B_Code()->AsString().compare(code, Qt::CaseInsensitive) == 0;
    }
    const QString priced = QStringLiteral("已导入清单单价：%1条台账清单设置了单价（表中1个清单编号与台账相符）。\n"
                                          "表中另有1个清单编号在台账中没有找到，未导入。")
                               .arg(ofCode);
    // The first row of each sheet holds the headings. Both cases run on the same tender, one after
    // the other, so the second starts from the price the first has set.
    const struct {
        const char* what;
        std::vector<std::vector<QVariant>> rows;
        QString info;
    } cases[] = {
        { "one code of the ledger and one it lacks",
            { { QStringLiteral("清单编号"), QStringLiteral("单价") }, { code, 12.5 }, { QStringLiteral("ZZ-9"), 1.0 } },
            priced },
        { "no code of the ledger",
            { { QStringLiteral("清单编号"), QStringLiteral("单价") }, { QStringLiteral("ZZ-1"), 1.0 },
                { QStringLiteral("ZZ-2"), 2.0 } },
            QStringLiteral("Excel表中的2个清单编号与本标段台账的清单均不相符，未设置任何清单单价。") },
    };
    QAction* import = window->Action(TCommandId::ImportPriceExcel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString book = QDir(GetAppTempPath()).filePath(QStringLiteral("单价.xlsx"));
        QDir().mkpath(GetAppTempPath());
        writeXlsx(book, c.rows);
        window->UpdateCommands();
        ASSERT_TRUE(import->isEnabled());
        // Clearing in each round keeps the message count below to this import alone.
        ui.clear();
        ui.answerPicker(book);
        import->trigger();
        EXPECT_TRUE(ui.texts(Kind::Error).isEmpty()) << ui.texts(Kind::Error).join(u'\n').toStdString();
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages()[0].kind, Kind::Info);
        EXPECT_EQ(ui.messages()[0].text, c.info);
        EXPECT_FALSE(ui.messages()[0].overProgress);
        // Holds in both rounds: the first import sets 12.5, and the second, matching nothing, must
        // leave it there.
        EXPECT_DOUBLE_EQ(bill->GetBillsRecord()->Price()->AsFloat(), 12.5);
    }
}

// The largest amount of a generated ledger (the top chapter's) in a column too
// narrow for it: never drawn cut, and the hint gives the whole value.
TEST_F(MainCommands, TheLedgersLargestAmountIsNeverShownCut)
{
    open(listTender(QStringLiteral("一标段"), TenderSpec {}));
    TndIDTree& tree = compile().Tree();
    TBillsIDTreeNode* largest = nullptr;
    // The strict comparison keeps the first of equal amounts, and the null check takes the first
    // node whatever its amount.
    for (int i = 0; i < tree.GetCount(); ++i) {
        auto* node = static_cast<TBillsIDTreeNode*>(tree.GetItem(i));
        if (!largest
            || node->GetBillsRecord()->TotalPrice()->AsFloat() > largest->GetBillsRecord()->TotalPrice()->AsFloat())
            largest = node;
    }
    ASSERT_NE(largest, nullptr);
    TKXGrid& grid = *ledger().Grid();
    // The adapter counts fields from 0 while the grid's data columns start one further right, so
    // field index 5 would be column 6.
    const int col = ledger().Adapter()->VisibleIndexOfField(QStringLiteral("TotalPrice")) + 1;
    grid.SetColWidths(col, 40);
    // Called for expanding the ancestors, which gives the row its place. The next line moves the
    // selection along that row from column 4 to the amount.
    selectInLedger(largest);
    grid.Selection().SetCurrent({ col, largest->FlatIndex() + grid.FixedRowCount() });
    const QPoint coord(col, largest->FlatIndex() + grid.FixedRowCount());
    const QString text = grid.GetDisplayTextAt(coord.x(), coord.y());
    ASSERT_TRUE(IsNumericCellText(text)) << text.toStdString();
    // Measured after the column was narrowed, so the centre used for the hint lies inside the 40
    // wide cell.
    const QRect cell = TKxGridGeometry(grid).CellRectToClient(CellBlock(coord.x(), coord.y()));
    const TKXGrid::GridHint hint = grid.HintFor(cell.center());
    EXPECT_TRUE(hint.Show);
    // The hint must equal the cell's full display text, not what fits into the column.
    EXPECT_EQ(hint.Text, text);
    saveShot(*window, QStringLiteral("ledger-amount-as-marks"));
}

// The partition tool lives above the main window's library: its command
// is on once the program has set the tool, and runs it over the window.
TEST_F(MainCommands, ThePartitionCommandRunsTheToolTheProgramSet)
{
    QAction* partition = window->Action(TCommandId::Partition);
    // The tool is set on the handlers' class, not on this window, so the test starts by clearing
    // whatever may have been set before.
    TMainCommandHandlers::SetPartitionTool({});
    window->UpdateCommands();
    EXPECT_FALSE(partition->isEnabled());

    QWidget* owner = nullptr;
    TMainCommandHandlers::SetPartitionTool([&owner](QWidget* window) { owner = window; });
    window->UpdateCommands();
    EXPECT_TRUE(partition->isEnabled());
    EXPECT_FALSE(partition->toolTip().contains(QStringLiteral("尚未提供")));
    partition->trigger();
    EXPECT_EQ(owner, window.get());
    // The lambda refers to the local owner, so it must not stay set after the test returns.
    TMainCommandHandlers::SetPartitionTool({});
}
