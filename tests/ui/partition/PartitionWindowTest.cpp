/*
 * Runs the partition window over generated tender files, from picking the tenders to the exported
 * workbook. Prepare gathers the picked tenders into window->Data(); the trial, the length mode and
 * the amount mode then work on the stations held there, and the frames show the resulting ranges.
 * Dialogs the window opens go through its ExecDialog hook, which the fixture replaces, so an
 * answer has to be set before the call that opens the dialog. Expected texts and totals are mostly
 * built from the gathered data, as the generated figures are not written out in the tests.
 */
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "gather/partition/TtpAmountText.h"
#include "gather/partition/TtpMainData.h"
#include "gather/partition/TtpPeg_GclData.h"
#include "project/manager/TProjectManagerData.h"
#include "project/util/AppPaths.h"
#include "project/util/RoundUtils.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/Shots.h"
#include "tests/ui/RealSizeFigures.h"
#include "tests/ui/UiFixture.h"
#include "tools/TenderGenerator.h"
#include "ui/partition/TSelectTendersForm.h"
#include "ui/partition/TTrialPegInputForm.h"
#include "ui/partition/TtpMainForm.h"
#include "ui/partition/TtpPartTenderFrame.h"
#include "ui/partition/TtpPartTenderSetFrame.h"
#include "ui/partition/TtpPegFrames.h"
#include "ui/partition/TtpPegPartSettingForm.h"
#include "ui/partition/TtpPricePartSettingForm.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

using Kind = IUserInteraction::Kind;

// A road of two generated tenders in a folder of the tender list; their
// work items carry stations between K0 and K120.
class PartitionWindow : public UiTest
{
protected:
    // The folder comes first because tender() adds its nodes under road, and the window comes
    // last, when the list already holds both tenders. The two seeds differ so that the tenders are
    // generated separately.
    PartitionWindow()
    {
        road = addFolder(QStringLiteral("某高速公路"));
        first = tender(QStringLiteral("一标段"), 3);
        second = tender(QStringLiteral("二标段"), 4);
        window = std::make_unique<TtpMainForm>(list(), nullptr);
        // Laid out at its size, as the user sees it.
        window->show();
    }

    // Adds a tender to the road, writes its generated file at the path its list row names, and
    // copies the generated total into the list. The total matters: the selection dialog refuses
    // tenders whose amounts add up to 0.
    TndIDTreeNode* tender(const QString& name, unsigned seed)
    {
        TndIDTreeNode* node = addTender(name, road);
        TenderSpec spec;
        spec.bills = 900;
        spec.seed = seed;
        const GeneratedTender generated
            = writeTenderFile(GetProjectsPath() + list().GetRow(node->ID())->FileName, spec);
        list().FindRecord(node->ID())->ValueByName(QStringLiteral("DealTotalPrice"))->SetAsFloat(generated.totalPrice);
        return node;
    }

    // Answers the next dialogs in turn: each answer sets the dialog up and
    // says whether to confirm it.
    void answer(std::function<bool(QDialog&)> next)
    {
        // The hook holds its own copy of next, since it runs after answer() has returned. It stays
        // in place for each later dialog until another answer replaces it.
        window->ExecDialog = [next](QDialog& dialog) {
            // The cast gives both returns of the lambda the type int; without it the enum and the
            // int would not agree and the return type could not be deduced.
            if (!next(dialog))
                return int(QDialog::Rejected);
            dialog.accept();
            // The dialog's own result is passed on instead of a fixed Accepted, so a dialog that
            // does not let itself be accepted is reported to the window as it stands.
            return dialog.result();
        };
    }

    // Picks the road's folder in the selection dialog.
    bool prepare()
    {
        // The cast is unchecked: this answer fits the selection dialog and has to be replaced
        // before a call that opens another kind of dialog.
        answer([this](QDialog& dialog) {
            static_cast<TSelectTendersForm&>(dialog).SetTicked(road->ID(), true);
            return true;
        });
        return window->Prepare();
    }

    // The nodes come from the tender list and are not deleted here. The window is owned, and as a
    // member it is destroyed before the UiTest base whose list it was built on.
    TndIDTreeNode* road = nullptr;
    TndIDTreeNode* first = nullptr;
    TndIDTreeNode* second = nullptr;
    std::unique_ptr<TtpMainForm> window;
};

TEST_F(PartitionWindow, TickingTheFolderPicksItsTenders)
{
    TSelectTendersForm select(list(), {});
    EXPECT_FALSE(select.Confirm());
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList({ "请勾选需统一划分的标段。" }));
    select.SetTicked(road->ID(), true);
    EXPECT_TRUE(select.IsTicked(first->ID()));
    EXPECT_TRUE(select.IsTicked(second->ID()));
    EXPECT_EQ(select.ResultNames(), QStringList({ "一标段", "二标段" }));
    // Only the beginning is compared, as the sum that follows depends on the generated tenders.
    EXPECT_TRUE(select.ResultText().startsWith(QStringLiteral("共选中标段 2 个，金额合计 ")));
    saveShot(select, QStringLiteral("partition-select-tenders"));
    select.SetTicked(first->ID(), false);
    EXPECT_EQ(select.ResultNames(), QStringList({ "二标段" }));
    EXPECT_TRUE(select.Confirm());

    // Tenders of no contract amount are refused.
    TndIDTreeNode* empty = addTender(QStringLiteral("空标段"), road);
    // The second argument holds the IDs ticked at the start. This tender was given no
    // DealTotalPrice, so something is ticked but the sum is 0, which is a different refusal from
    // ticking nothing.
    TSelectTendersForm zero(list(), { empty->ID() });
    EXPECT_FALSE(zero.Confirm());
    EXPECT_EQ(ui.texts(Kind::Warning).last(), QStringLiteral("当前勾选的标段，合计金额为0，请检查标段数据是否正确。"));
}

TEST_F(PartitionWindow, PrepareGathersThePickedTendersOnce)
{
    // Cancelling the selection makes Prepare return false.
    answer([](QDialog&) { return false; });
    EXPECT_FALSE(window->Prepare());

    ASSERT_TRUE(prepare());
    const TtpPegList& pegs = window->Data().Pegs();
    ASSERT_GT(pegs.GetCount(), 20);
    EXPECT_EQ(window->GatherResultText(),
        QStringLiteral(" 汇总后，共含桩号节点%1个，起点桩号为%2，终点桩号为%3，桩号节点总金额为%4")
            .arg(pegs.GetCount())
            .arg(FormatPegText(pegs.MinPeg()), FormatPegText(pegs.MaxPeg()))
            .arg(FormatAmountText(pegs.Total())));
    TndDataView& tenders = window->Data().SelectTenderData().ndvTenders();
    ASSERT_EQ(tenders.RecordCount(), 2);
    EXPECT_EQ(tenders.Records(0)->ValueByName(QStringLiteral("Name"))->AsString(), QStringLiteral("一标段"));
    // Each tender was generated with 900 bills; the bound stays below that because the test needs
    // a well-filled tender, not an exact count.
    EXPECT_GT(tenders.Records(0)->ValueByName(QStringLiteral("NodeCount"))->AsInteger(), 800);
    EXPECT_GT(window->Data().GatherData().NoPegData().Tree().GetCount(), 0);
    // The choice keeps the ticked folder itself, not just the tenders under it.
    EXPECT_EQ(window->ChosenIDs().first(), road->ID());
    window->ShowPage(TtpMainForm::BasicPage);
    saveShot(*window, QStringLiteral("partition-window-basic"));

    // The same tenders again gather nothing anew.
    EXPECT_FALSE(window->Data().GatherSelected(window->ChosenIDs()));
    // Leaving out the second tender changes the selection, so this call gathers again and returns
    // true.
    EXPECT_TRUE(window->Data().GatherSelected({ first->ID() }));
}

// The bills without stations show a price of 1,234,567.89 and an amount of
// 12,345,678,901.23 whole, as every grid of figures does.
TEST_F(PartitionWindow, TheBillsWithoutStationsShowRealSizeFiguresWhole)
{
    ASSERT_TRUE(prepare());
    TndIDTree& noPeg = window->Data().GatherData().NoPegData().Tree();
    ASSERT_GT(noPeg.GetCount(), 0);
    // The large figures are written straight into the gathered records, which spares the test a
    // tender file with such amounts.
    for (int i = 0; i < noPeg.GetCount(); ++i) {
        TndDataRecord* record = noPeg.GetItem(i)->GetRecord();
        record->ValueByName(QStringLiteral("Price"))->SetAsFloat(1'234'567.89);
        record->ValueByName(QStringLiteral("Quantity"))->SetAsFloat(1'234'567.89);
        record->ValueByName(QStringLiteral("TotalPrice"))->SetAsFloat(12'345'678'901.23);
    }
    window->ShowPage(TtpMainForm::BasicPage);
    TKXGrid& grid = window->NoPegGrid();
    // The records changed behind the grid, so it is invalidated and the pending events are run
    // before its texts are read.
    grid.InvalidateGrid();
    QApplication::processEvents();
    QList<int> cols;
    for (int col = 0; col < grid.ColCount(); ++col)
        cols << col;
    const int first = grid.FixedRowCount();
    // Makes sure the amount column really shows a figure; with blank cells the check for marks
    // below would pass without testing anything.
    EXPECT_TRUE(grid.GetDisplayTextAt(cols.size() - 2, first).contains(QLatin1String("12")));
    // An empty result means that no figure in the listed columns was replaced by marks.
    EXPECT_EQ(FiguresShownAsMarks(grid, cols), "");
    saveShot(*window, QStringLiteral("partition-window-no-peg-real-size"));
}

TEST_F(PartitionWindow, TheTrialShowsTheRangeAndItsTotals)
{
    ASSERT_TRUE(prepare());
    answer([](QDialog& dialog) {
        static_cast<TTrialPegInputForm&>(dialog).SetPegText(QStringLiteral("K10+000~K40+000"));
        return true;
    });
    ASSERT_TRUE(window->Trial());
    EXPECT_EQ(window->CurrentPage(), TtpMainForm::TrialPage);
    const TtpPartTender& trial = window->Data().TrialRange();
    // Stations are held in metres: K10+000 is 10 × 1000 + 0 = 10000, and K40+000 is 40000.
    EXPECT_EQ(trial.BeginValue(), 10000);
    EXPECT_EQ(trial.EndValue(), 40000);
    ASSERT_FALSE(trial.InsidePegs().isEmpty());
    TtpPartTenderFrame& frame = window->TrialFrame();
    EXPECT_TRUE(frame.ResultVisible());
    // These totals have two fixed decimals and no thousands separators, unlike the text shown
    // after gathering.
    EXPECT_EQ(frame.ResultText(),
        QStringLiteral(" 桩号K10+000~K40+000相关清单试算结果：范围内清单总金额%1，其他相关清单总金额%2")
            .arg(trial.InsideTotal(), 0, 'f', 2)
            .arg(trial.CrossTotal(), 0, 'f', 2));
    // The heading rows are taken off so that just the listed items are compared with those inside
    // the range.
    EXPECT_EQ(frame.InsideFrame().PegGrid().RowCount() - frame.InsideFrame().PegGrid().FixedRowCount(),
        trial.InsidePegs().size());
    saveShot(*window, QStringLiteral("partition-window-trial"));
    frame.ShowPage(TtpPartTenderFrame::MergedBills);
    // Showing a page checks its button and releases the one of the page before.
    EXPECT_TRUE(frame.PageButton(TtpPartTenderFrame::MergedBills).isChecked());
    EXPECT_FALSE(frame.PageButton(TtpPartTenderFrame::InsidePegs).isChecked());
    saveShot(*window, QStringLiteral("partition-window-trial-bills"));
}

TEST_F(PartitionWindow, TheLengthModeCutsTheRoadAtTheTypedEnds)
{
    ASSERT_TRUE(prepare());
    answer([](QDialog& dialog) {
        auto& form = static_cast<TtpPegPartSettingForm&>(dialog);
        // The count is set before the ends: with three tenders rows 1 and 2 have an end to type,
        // while the last row closes at the road's end.
        form.SetCount(3);
        form.SetEnd(1, QStringLiteral("K40+000"));
        form.SetEnd(2, QStringLiteral("K80+000"));
        return true;
    });
    ASSERT_TRUE(window->PartByLength());
    EXPECT_EQ(window->CurrentPage(), TtpMainForm::PartitionPage);
    const TtpPegList& pegs = window->Data().Pegs();
    const QString start = FormatPegText(pegs.MinPeg());
    const QString end = FormatPegText(pegs.MaxPeg());
    EXPECT_EQ(
        window->Data().PartSet().RangeTexts, QStringList({ start + "~K40+000", "K40+000~K80+000", "K80+000~" + end }));
    TKXGrid& grid = window->PartitionFrame().Grid();
    ASSERT_EQ(grid.RowCount(), 4);
    // Row 0 is the heading, so grid row 2 is the second range, which is item 1 of the set.
    EXPECT_EQ(grid.Cells(1, 2)->GetText(), QStringLiteral("K40+000~K80+000"));
    // The first range shows; every item of the road lies in one range.
    EXPECT_EQ(window->PartitionFrame().TenderFrame().PartTender(), window->Data().PartSet().GetItem(0));
    // An item lost at a cut or counted in two ranges would make this sum differ from the number of
    // gathered items.
    int inside = 0;
    for (int i = 0; i < 3; ++i)
        inside += window->Data().PartSet().GetItem(i)->InsidePegs().size();
    EXPECT_EQ(inside, pegs.GetCount());
    window->PartitionFrame().ShowRow(2);
    EXPECT_EQ(window->PartitionFrame().TenderFrame().PartTender(), window->Data().PartSet().GetItem(1));
    saveShot(*window, QStringLiteral("partition-window-length"));

    // Other tenders gathered anew leave no range of the old road.
    answer([this](QDialog& dialog) {
        // The dialog opens with the earlier choice ticked, so unticking the second tender leaves
        // the first alone.
        static_cast<TSelectTendersForm&>(dialog).SetTicked(second->ID(), false);
        return true;
    });
    ASSERT_TRUE(window->Prepare());
    EXPECT_EQ(window->Data().Tenders().size(), 1);
    EXPECT_EQ(window->Data().PartSet().GetCount(), 0);
    // The frame must let go of its range when the set is emptied, or it would point to an item
    // that no longer exists. The grid is back to its heading row.
    EXPECT_EQ(window->PartitionFrame().TenderFrame().PartTender(), nullptr);
    EXPECT_EQ(window->PartitionFrame().Grid().RowCount(), 1);
    EXPECT_TRUE(window->Data().TrialRange().InsidePegs().isEmpty());
}

TEST_F(PartitionWindow, TheAmountModeClosesEachTenderNearTheTarget)
{
    ASSERT_TRUE(prepare());
    const TtpPegList& pegs = window->Data().Pegs();
    // Rounded to a whole number, so the text typed without decimals reads back as exactly this
    // value and the comparisons further down can use equality.
    const double target = std::round(pegs.Total() / 4);
    answer([target](QDialog& dialog) {
        auto& form = static_cast<TtpPricePartSettingForm&>(dialog);
        form.TargetEdit()->setText(QString::number(target, 'f', 0));
        return true;
    });
    ASSERT_TRUE(window->PartByAmount());
    const TtpPartTenderSet& set = window->Data().PartSet();
    // A quarter of the total suggests about four tenders, but each closes near the target and not
    // exactly on it, so the test asks for at least three.
    ASSERT_GE(set.GetCount(), 3);
    // The ranges follow each other from the road's start to its end.
    EXPECT_EQ(set.GetItem(0)->BeginValue(), pegs.MinPeg());
    EXPECT_EQ(set.GetItem(set.GetCount() - 1)->EndValue(), pegs.MaxPeg());
    // Each range begins exactly where the one before ends, so the road is covered without gaps or
    // overlaps.
    for (int i = 1; i < set.GetCount(); ++i)
        EXPECT_EQ(set.GetItem(i)->BeginValue(), set.GetItem(i - 1)->EndValue());
    EXPECT_EQ(window->PartitionFrame().Grid().RowCount(), set.GetCount() + 1);
    saveShot(*window, QStringLiteral("partition-window-amount"));

    // The settings stay for the next run; a cancelled dialog changes nothing.
    answer([target](QDialog& dialog) {
        EXPECT_EQ(static_cast<TtpPricePartSettingForm&>(dialog).TargetEdit()->text().toDouble(), target);
        return false;
    });
    EXPECT_FALSE(window->PartByAmount());
    EXPECT_EQ(window->Data().PartSet().PriceInfo.TargetAmount, target);
}

// Tenders whose work items carry no chainage give the amount mode nothing
// to cut: it says so before asking for its settings, and makes no result.
TEST_F(PartitionWindow, TheAmountModeWithoutChainageItemsSaysWhy)
{
    TndIDTreeNode* plain = addFolder(QStringLiteral("无桩号路段"));
    TndIDTreeNode* node = addTender(QStringLiteral("三标段"), plain);
    // No tender file is written here. The amount alone gets the tender past the selection dialog's
    // refusal of a zero sum, so that the missing stations are what stops the amount mode.
    list().FindRecord(node->ID())->ValueByName(QStringLiteral("DealTotalPrice"))->SetAsFloat(1e6);
    answer([plain](QDialog& dialog) {
        static_cast<TSelectTendersForm&>(dialog).SetTicked(plain->ID(), true);
        return true;
    });
    ASSERT_TRUE(window->Prepare());
    ASSERT_EQ(window->Data().Pegs().GetCount(), 0);

    int settingsShown = 0;
    // Confirms whatever dialog comes and counts it, so a settings dialog opened too early shows up
    // in the count.
    answer([&settingsShown](QDialog&) {
        ++settingsShown;
        return true;
    });
    // Messages from Prepare are dropped, as the list compared below must hold just those of
    // PartByAmount.
    ui.clear();
    EXPECT_FALSE(window->PartByAmount());
    EXPECT_EQ(settingsShown, 0);
    EXPECT_EQ(
        ui.texts(Kind::Info), QStringList { QStringLiteral("所选标段中没有带桩号的项目节，不能按金额模式划分标段。") });
    EXPECT_EQ(window->Data().PartSet().GetCount(), 0);
}

TEST_F(PartitionWindow, TheExportWritesItemsWithTheirBillsOrBillsWithTheirItems)
{
    ASSERT_TRUE(prepare());
    answer([](QDialog& dialog) {
        // A single tender spans the whole road and has no end to type.
        static_cast<TtpPegPartSettingForm&>(dialog).SetCount(1);
        return true;
    });
    ASSERT_TRUE(window->PartByLength());
    TtpPartTenderSetFrame& frame = window->PartitionFrame();
    TtpPartTenderFrame& range = frame.TenderFrame();

    // Offered on the two pages that can be exported only.
    range.ShowPage(TtpPartTenderFrame::CrossPegs);
    // The action depends on the page shown and is refreshed by this call, so each page change is
    // followed by one before the action's text is read.
    EXPECT_FALSE(frame.UpdateExportAction());
    range.ShowPage(TtpPartTenderFrame::MergedBills);
    EXPECT_TRUE(frame.UpdateExportAction());
    EXPECT_EQ(frame.ExportAction()->text(), QStringLiteral("导出Excel(范围内清单)"));
    range.ShowPage(TtpPartTenderFrame::InsidePegs);
    EXPECT_TRUE(frame.UpdateExportAction());
    EXPECT_EQ(frame.ExportAction()->text(), QStringLiteral("导出Excel(范围内桩号)"));

    QTemporaryDir out;
    const QString pegsFile = out.filePath(QStringLiteral("桩号.xlsx"));
    // The answer for the file picker has to be waiting before the export starts, since ExportExcel
    // asks for the path.
    ui.answerPicker(pegsFile);
    ASSERT_TRUE(frame.ExportExcel());
    const TtpPeg_GclData& data = range.PartTender()->InsideData();
    // One heading row, then a row for each item and each bill: 2 items with 3 bills in all would
    // give 1 + 2 + 3 = 6.
    const int rows = 1 + data.nddPeg().RecordCount() + data.nddGclBills().RecordCount();
    const TndDataRecord* firstPeg = data.nddPeg().Records(0);
    // Row 3 is the first item's first bill, or the next item when it has none.
    bool firstHasBills = false;
    // A bill belongs to an item when its PegID equals the item's ID; one match is enough to know
    // what row 3 holds.
    for (int i = 0; i < data.nddGclBills().RecordCount(); ++i)
        firstHasBills = firstHasBills
            || data.nddGclBills().Records(i)->ValueByName(QStringLiteral("PegID"))->AsInteger()
                == firstPeg->ValueByName(QStringLiteral("ID"))->AsInteger();
    // The workbook is read back with Python's openpyxl, so the check does not rest on the
    // program's own reading of its files. Each print gives one line of the output compared below.
    const QString output = openpyxl(pegsFile,
        QStringLiteral("print(ws.max_row, ws.max_column)\n"
                       "print(ws['A1'].value, ws['H1'].value, ws['J1'].value)\n"
                       "print(ws['A2'].value, ws['H2'].value)\n"
                       "print(ws['B3'].value is not None, ws['G3'].data_type)\n"));
    // A bill row fills column B and an item row leaves it empty, hence True or False. G3 reads n
    // either way, because openpyxl gives an empty cell the numeric type too.
    EXPECT_EQ(output.split(u'\n'),
        QStringList({ QStringLiteral("%1 10").arg(rows), QStringLiteral("项目节编号 桩号 备注"),
            firstPeg->ValueByName(QStringLiteral("Code"))->AsString() + QLatin1Char(' ')
                + firstPeg->ValueByName(QStringLiteral("Peg"))->AsString(),
            firstHasBills ? QStringLiteral("True n") : QStringLiteral("False n") }))
        << output.toStdString();

    // The page shown decides what is exported: now the merged bills come first, with the codes of
    // their items in the second column.
    range.ShowPage(TtpPartTenderFrame::MergedBills);
    const QString billsFile = out.filePath(QStringLiteral("清单.xlsx"));
    ui.answerPicker(billsFile);
    ASSERT_TRUE(frame.ExportExcel());
    const QString merged
        = openpyxl(billsFile, QStringLiteral("print(ws['A1'].value, ws['B1'].value, ws['C1'].value)\n"));
    EXPECT_EQ(merged, QStringLiteral("清单编号 项目节编号 名称"));

    // A cancelled picker writes nothing.
    ui.answerPicker(std::nullopt);
    // A cancelled picker makes the export return false, as a cancelled dialog does for Prepare.
    EXPECT_FALSE(frame.ExportExcel());
}

} // namespace
