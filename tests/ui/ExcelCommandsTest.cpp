// The Excel commands as the windows run them: the hint dialog of the ledger
// import, the ledger frame's table export and its imports under the selected
// node, refused while the tender is locked; a long signed-contract list
// imported and shown whole.
#include "ui/common/ExcelCommands.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TKxGridGeometry.h"
#include "controls/grid/model/TSelection.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/ListedTender.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/ui/RealSizeFigures.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/dialogs/TImportExcelHintForm.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/panes/TDealBillsFrame.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using Kind = IUserInteraction::Kind;

namespace
{

// Answers the next hint dialog: ticks "分项清单格式" when asked, then OK or
// Cancel.
void answerHint(bool itemised, bool ok)
{
    // The dialog runs its own event loop inside the call that opens it, so this must be called
    // before that call; the zero timer then fires once the loop runs.
    QTimer::singleShot(0, [itemised, ok] {
        // A failed ASSERT here leaves only the lambda, not the test that queued the answer.
        auto* form = dynamic_cast<TImportExcelHintForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        if (itemised)
            form->cbWithoutLevelCode()->click();
        form->findChild<QPushButton*>(ok ? QStringLiteral("btnOk") : QStringLiteral("btnCancel"))->click();
    });
}

// The second box depends on the first: it is enabled only while the first is ticked, and unticking
// the first clears it as well as disabling it, so no hidden tick survives. The clicks walk through
// that cycle once.
TEST(ImportExcelHint, OnlyItemsGoesWithTheItemisedFormat)
{
    TImportExcelHintForm form;
    form.show();
    EXPECT_FALSE(form.cbWithoutLevelCode()->isChecked());
    EXPECT_FALSE(form.cbWithoutGclBills()->isChecked());
    EXPECT_FALSE(form.cbWithoutGclBills()->isEnabled());
    form.cbWithoutLevelCode()->click();
    EXPECT_TRUE(form.cbWithoutGclBills()->isEnabled());
    form.cbWithoutGclBills()->click();
    saveShot(form, QStringLiteral("import-excel-hint"));
    form.cbWithoutLevelCode()->click();
    EXPECT_FALSE(form.cbWithoutGclBills()->isChecked());
    EXPECT_FALSE(form.cbWithoutGclBills()->isEnabled());
}

TEST(ImportExcelHint, OkGivesTheOptionsAndCancelLeavesThem)
{
    // Both flags start at the opposite of what OK must give with nothing ticked, so a call that
    // wrote neither would fail the checks below.
    bool withLevelCode = false;
    bool onlyXmj = true;
    answerHint(false, true);
    EXPECT_TRUE(ExecuteImportExcelHint(withLevelCode, onlyXmj));
    EXPECT_TRUE(withLevelCode);
    EXPECT_FALSE(onlyXmj);
    // The box is ticked before Cancel, so a dialog that handed over its state anyway would show up
    // as a changed withLevelCode.
    answerHint(true, false);
    EXPECT_FALSE(ExecuteImportExcelHint(withLevelCode, onlyXmj));
    EXPECT_TRUE(withLevelCode);
}

// Each test calls open() first, since tender and frame are null until then and the helpers
// dereference them. The frame is built on a reference to the tender, so it is released before the
// tender.
class ExcelInFrame : public UiTest
{
protected:
    void open(int periods)
    {
        TenderSpec spec;
        spec.bills = 60;
        spec.periods = periods;
        // open(0) gives a tender without periods or audit rounds, which the import tests can edit;
        // open(1) gives one period with one audit round, the state in which the imports are
        // refused.
        spec.auditRounds = periods > 0 ? 1 : 0;
        writeTenderFile(GetProjectsPath() + QStringLiteral("{EXCEL}"), spec);
        tender = OpenListedTender(QStringLiteral("{EXCEL}"), QStringLiteral("{EXCEL}"));
        frame = std::make_unique<TBillsCompileFrame>(*tender, TLedgerModules::Of(*tender)->CompileData());
        frame->resize(900, 400);
        frame->show();
        // Drops what was recorded while opening, so a test sees only the messages its own actions
        // cause.
        ui.clear();
    }
    ~ExcelInFrame() override
    {
        frame.reset();
        tender.reset();
    }
    TndIDTree& tree() { return TLedgerModules::Of(*tender)->CompileData().Tree(); }
    // The first work-breakdown item without children, made current.
    TBillsIDTreeNode* selectEmptyItem()
    {
        for (int i = 0; i < tree().GetCount(); ++i) {
            auto* node = static_cast<TBillsIDTreeNode*>(tree().GetItem(i));
            if (node->GetHasChildren() || node->GetBillsRecord()->Code()->AsString().isEmpty())
                continue;
            // The branch is opened before FlatIndex() is used to find the grid row, so that the
            // node has a row to be selected on.
            for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
                p->SetExpanded(true);
            // Grid rows count the fixed header rows too: with one header row, flat index 7 is grid
            // row 8.
            frame->Grid()->Selection().SetCurrent({ 2, node->FlatIndex() + frame->Grid()->FixedRowCount() });
            return node;
        }
        return nullptr;
    }
    QString flatSheet()
    {
        const QString path = dir.filePath(QStringLiteral("flat.xlsx"));
        // One header row and one data row: the level column names the parent to be created, the
        // other columns describe the bill beneath it.
        writeXlsx(path,
            { { QStringLiteral("第1层"), QStringLiteral("清单号"), QStringLiteral("清单名称"), QStringLiteral("数量") },
                { QStringLiteral("新分部"), QStringLiteral("203-1-a"), QStringLiteral("挖土方"), 5.0 } });
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<TProjectData> tender;
    std::unique_ptr<TBillsCompileFrame> frame;
};

TEST_F(ExcelInFrame, TheTableExportWritesTheGridAsShown)
{
    open(0);
    const QString target = dir.filePath(QStringLiteral("grid.xlsx"));
    // The answer is queued first because the picker is asked for while trigger() runs.
    ui.answerPicker(target);
    QAction* action = frame->Action(QStringLiteral("actnExportGridToExcel"));
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    TKXGrid& grid = *frame->Grid();
    // The script prints three lines: the row count, whether any cells are merged, and the heading
    // in the third column.
    const QString out = openpyxl(target,
        QStringLiteral("print(ws.max_row)\n"
                       "print(len(ws.merged_cells.ranges) > 0)\n"
                       "print(ws.cell(row=1, column=3).value)\n"));
    // The grid counts columns and rows from 0 and openpyxl from 1, so GetCell(2, 0) is the sheet's
    // column 3, row 1. RowCount() includes the header rows, which are exported too.
    EXPECT_EQ(out.split(u'\n'),
        QStringList({ QString::number(grid.RowCount()), QStringLiteral("True"), grid.GetCell(2, 0)->GetDisplayText() }))
        << out.toStdString();
}

TEST_F(ExcelInFrame, AFlatLedgerImportsUnderTheSelectedItem)
{
    open(0);
    TBillsIDTreeNode* item = selectEmptyItem();
    ASSERT_NE(item, nullptr);
    // The ID is kept so the node can be found afresh after the import, without relying on the old
    // pointer.
    const int id = item->ID();
    ui.answerPicker(flatSheet());
    frame->Action(QStringLiteral("actnImportPlaneFxBillsToXmj"))->trigger();
    TndIDTreeNode* node = tree().FindNode(id);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetChildCount(), 1);
    EXPECT_EQ(static_cast<TBillsIDTreeNode*>(node->GetChild(0))->GetBillsRecord()->Name()->AsString(),
        QStringLiteral("新分部"));
}

TEST_F(ExcelInFrame, ALockedTenderRefusesTheImportsUnderANode)
{
    open(1);
    // With a valid item selected, a missing selection cannot be the reason for the refusal.
    ASSERT_NE(selectEmptyItem(), nullptr);
    const int before = tree().GetCount();
    frame->Action(QStringLiteral("actnImportPlaneFxBillsToXmj"))->trigger();
    frame->Action(QStringLiteral("actnImportGclBillsToXmj"))->trigger();
    // QStringList(2, text) holds the text twice: one message for each of the two actions.
    EXPECT_EQ(ui.texts(Kind::Info), QStringList(2, QStringLiteral("当前标段未解锁，如需使用此功能，请先解锁标段")));
    EXPECT_EQ(tree().GetCount(), before);
}

} // namespace

// A signed contract of 47,000 bills, each of 1,234,567.890 units and
// 12,345,678,901.23 yuan: the pane shows every figure and row number in
// view whole, at the top and at the end of the list.
TEST_F(ExcelInFrame, ALongSignedContractShowsItsFiguresWholeToTheEnd)
{
    constexpr int kBills = 47'000;
    open(0);
    std::vector<std::vector<QVariant>> rows { { QStringLiteral("清单编号"), QStringLiteral("名称"),
        QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("合价") } };
    rows.reserve(kBills + 1);
    // Numbers run from 400-0000 to 404-6999: for i = 46,999 the quotient is 4 and the remainder
    // 6,999, so no two bills share one.
    for (int i = 0; i < kBills; ++i)
        rows.push_back({ QStringLiteral("%1-%2").arg(400 + i / 10'000).arg(i % 10'000, 4, 10, QLatin1Char('0')),
            QStringLiteral("钢筋混凝土盖板涵"), QStringLiteral("m3"), 10'000.0, 1'234'567.89, 12'345'678'901.23 });
    const QString path = dir.filePath(QStringLiteral("deal.xlsx"));
    writeXlsx(path, rows);
    ui.answerPicker(path);
    ImportDealBillsExcel(*tender);
    ASSERT_EQ(TDealBillsModule::Of(*tender)->Data().ndvDealBills().RecordCount(), kBills);

    TDealBillsFrame pane(*tender);
    pane.resize(520, 420);
    pane.show();
    // Lets pending layout and paint events run before the visible cells are examined.
    QApplication::processEvents();
    TKXGrid& grid = pane.Grid();
    QList<int> cols;
    for (int col = 0; col < grid.ColCount(); ++col)
        cols << col;
    EXPECT_EQ(FiguresShownAsMarks(grid, cols), "");
    saveShot(pane, QStringLiteral("deal-bills-47000-top"));

    // Row index of the last bill, after the fixed rows: with one fixed row it is 1 + 47,000 - 1 =
    // 47,000.
    const int last = grid.FixedRowCount() + kBills - 1;
    grid.MakeCellVisible(QPoint(grid.FixedColCount(), last));
    QApplication::processEvents();
    // Without this check a scroll that stopped short would let the figure check below pass on rows
    // from the middle of the list.
    ASSERT_LE(last, TKxGridGeometry(grid).GetLastVisibleCoord(false, false).y()) << "the end is in view";
    EXPECT_EQ(grid.RowNumberText(last), QStringLiteral("47000"));
    EXPECT_EQ(FiguresShownAsMarks(grid, cols), "");
    saveShot(pane, QStringLiteral("deal-bills-47000-end"));
}
