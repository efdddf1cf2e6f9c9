/*
 * Checks the windows and the import command of the subcontract gather against small ledgers built
 * by shared fixtures. The suites cover the working steps in turn: ticking the tenders, showing and
 * exporting the gathered result, and importing a saved result into a tender. Forms are mostly
 * driven by calling their handlers directly. Answers for file pickers and questions are put into a
 * scripted interaction before the action that asks for them, and the messages shown are read back
 * from it by kind. Exported workbooks are read again through openpyxl, so that cell types are
 * checked as well as values.
 */
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "gather/subcontract/TstgExcelExport.h"
#include "gather/subcontract/TstgGatherControl.h"
#include "gather/subcontract/TstgGclFailList.h"
#include "gather/subcontract/TstgGclGather.h"
#include "gather/subcontract/TstgGclGatherControl.h"
#include "gather/subcontract/TstgGclGatherData.h"
#include "gather/subcontract/TstgSubGatherFileHelper.h"
#include "project/manager/TProjectManagerData.h"
#include "project/properties/TPhaseProperties.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/gather/subcontract/StgLedgers.h"
#include "tests/support/Shots.h"
#include "ui/main/TSubGatherCommands.h"
#include "ui/subgather/TstgGclImportHintForm.h"
#include "ui/subgather/TstgGclResultForm.h"
#include "ui/subgather/TstgResultForm.h"
#include "ui/subgather/TstgSelectFileForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTreeWidget>

namespace
{

using Kind = IUserInteraction::Kind;

// The column comes before the row, as in GetCell. Row 0 is a header row in these grids, so data
// begins at row 1, or at row 2 where the header has two rows.
QString cellText(TKXGrid& grid, int col, int row)
{
    return grid.GetCell(col, row)->GetDisplayText();
}

// Reads column 0 of the result table from top to bottom, so comparisons also check the order of
// the names.
QStringList selectedNames(const TstgSelectFileForm& form)
{
    QStringList names;
    for (int r = 0; r < form.zgResult()->rowCount(); ++r)
        names << form.zgResult()->item(r, 0)->text();
    return names;
}

// Sets up one main tender and a folder with two sub tenders. The control already has an exported
// base file, so a test that wants the base file refused has to change the path in the form itself.
class SubGatherSelect : public StgFixture
{
protected:
    SubGatherSelect()
    {
        baseID = AddTender(QStringLiteral("总包"), BaseLedger());
        folder = AddFolder(QStringLiteral("分包单位"));
        auto& list = GetProjectManagerData();
        // Both sub tenders are added under the folder's node, which is what makes ticking the
        // folder reach them.
        a = list.AddTender(QStringLiteral("路基分包"), list.Tree().FindNode(folder))->ID();
        b = list.AddTender(QStringLiteral("桥梁分包"), list.Tree().FindNode(folder))->ID();
        control.SetBaseFile(ExportBase(baseID));
    }

    TstgGatherControl control;
    int baseID = 0;
    int folder = 0;
    int a = 0;
    int b = 0;
};

TEST_F(SubGatherSelect, TickingAFolderTicksEverythingBelowAndListsOnlyTenders)
{
    // The form takes its starting ticks and base file from the control, so the IDs must be set
    // before the form is built.
    control.SetIDs({ baseID });
    TstgSelectFileForm form(control);
    EXPECT_EQ(form.leSumBaseFile()->text(), control.BaseFile());
    EXPECT_EQ(selectedNames(form), QStringList({ "总包" }));
    form.SetTicked(folder, true);
    // The selection holds the folder's own ID as well, while the table of names leaves the folder
    // out.
    EXPECT_EQ(form.Selection(), QList<int>({ baseID, folder, a, b }));
    EXPECT_EQ(selectedNames(form), QStringList({ "总包", "路基分包", "桥梁分包" }));
    form.SetTicked(a, false);
    // Unticking one child removes just that ID; the folder and the other child stay ticked.
    EXPECT_EQ(form.Selection(), QList<int>({ baseID, folder, b }));
    form.SetTicked(a, true);
    // The selection keeps the order of ticking: a was removed and ticked again, so it now comes
    // after b.
    EXPECT_EQ(selectedNames(form), QStringList({ "总包", "桥梁分包", "路基分包" }));
    form.show();
    saveShot(form, QStringLiteral("stg-select-files"));
    // Cancel leaves the control's choice as it was.
    EXPECT_EQ(control.IDs(), QList<int>({ baseID }));
    // The choice reaches the control through ApplyTo, which hands over the IDs in ticking order,
    // folder included.
    form.ApplyTo(control);
    EXPECT_EQ(control.IDs(), QList<int>({ baseID, folder, b, a }));
}

TEST_F(SubGatherSelect, OkRefusesAMissingBaseFileOrAnEmptySelection)
{
    TstgSelectFileForm form(control);
    const QString folderPath = GetExePath() + QStringLiteral("目录.sbf");
    // A directory with the name of a base file: the path exists but is no file, and it must be
    // refused like a missing one.
    QDir().mkpath(folderPath);
    form.leSumBaseFile()->setText(folderPath);
    form.SetTicked(a, true);
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    form.leSumBaseFile()->setText(control.BaseFile());
    form.SetTicked(a, false);
    // Ticking the folder ticks both children, and unticking them again leaves the folder as the
    // sole entry of the selection.
    form.SetTicked(folder, true);
    form.SetTicked(a, false);
    form.SetTicked(b, false);
    form.btnOkClick(); // the folder alone is no tender
    // The selection still holds no tender here, yet the message is about the base file: the path
    // is checked before the selection.
    form.leSumBaseFile()->clear();
    form.btnOkClick();
    EXPECT_EQ(ui.texts(Kind::Warning),
        QStringList(
            { "当前选择的总包基准文件不存在，请重新选择。", "请选择需要汇总的分包标段。", "请选择总包基准文件。" }));
    form.leSumBaseFile()->setText(control.BaseFile());
    // With an existing file and one real tender both checks pass, and the form closes as accepted.
    form.SetTicked(b, true);
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(SubGatherSelect, TheBillsOfQuantitiesTwinHasNoBaseFile)
{
    TstgGclGatherControl gcl;
    TstgGclSelectFileForm form(gcl);
    // This form has no edit for a base file, so the accessor returns null and OK checks the
    // selection alone.
    EXPECT_EQ(form.leSumBaseFile(), nullptr);
    form.btnOkClick();
    EXPECT_EQ(ui.texts(Kind::Warning), QStringList({ "请选择需要汇总的分包标段。" }));
    form.SetTicked(b, true);
    form.btnOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.ApplyTo(gcl);
    EXPECT_EQ(gcl.IDs(), QList<int>({ b }));
}

// Shows the fixture's gathered data in the result form. The form is a member of this class and is
// destroyed before the base class with its data; the destructor detaches the data while both still
// exist.
class SubGatherResult : public StgGathered
{
protected:
    SubGatherResult() { form.SetGatherData(&data); }
    ~SubGatherResult() override { form.SetGatherData(nullptr); }

    TstgResultForm form;
};

TEST_F(SubGatherResult, TheTreeShowsNewRowsGreyAndTheContributionsOfTheCurrentRow)
{
    TKXGrid& tree = form.zgGatherTree();
    // One header row is added to the records of the gather tree, so record n stands in row n of
    // the grid.
    ASSERT_GE(tree.RowCount(), 1 + data.nddGatherTree().RecordCount());
    EXPECT_EQ(cellText(tree, 1, 1), QStringLiteral("1"));
    // Row 4 is the new 203-1 placed before 203-1-a under 1-2-3.
    EXPECT_EQ(cellText(tree, 2, 4), QStringLiteral("203-1"));
    EXPECT_EQ(tree.GetCell(3, 4)->GetColor(), TColor(TstgResultForm::kSubTenderColor));
    // 203-1-a is in the main ledger too, so its row must not carry the colour for rows that come
    // from a sub tender.
    EXPECT_NE(tree.GetCell(3, 5)->GetColor(), TColor(TstgResultForm::kSubTenderColor));
    EXPECT_EQ(cellText(tree, 4, 5), QStringLiteral("m3"));
    // Moving the current row also moves the record behind it, and the detail view then holds the
    // contributions to that one bill.
    tree.SetCurRow(5); // 203-1-a
    ASSERT_EQ(data.ndvBillsDetail().RecordCount(), 1);
    EXPECT_EQ(cellText(form.zgBillsDetail(), 1, 1), QStringLiteral("分包一"));
    form.show();
    saveShot(form, QStringLiteral("stg-result-gather"));

    // The tab bar and the stacked pages are separate widgets; changing the tab has to switch the
    // page with it.
    form.jtsGatherData().setCurrentIndex(1);
    EXPECT_EQ(form.jpsResult().currentIndex(), 1);
    EXPECT_EQ(cellText(form.zgErrorInfo(), 2, 1), QStringLiteral("8"));
    // Choosing a sub tender in the upper list fills the lower one with its errors. The count of 8
    // agrees with the number shown in column 2 of the upper row.
    form.zgErrorInfo().SetCurRow(1);
    EXPECT_EQ(data.ndvErrorDetail().RecordCount(), 8);
    EXPECT_EQ(cellText(form.zgErrorDetail(), 5, 2), QStringLiteral("工程量清单，层次多于总包"));
    saveShot(form, QStringLiteral("stg-result-errors"));
}

TEST_F(SubGatherResult, TheErrorListShowsTheContractMeasureLeftOut)
{
    form.jtsGatherData().setCurrentIndex(1);
    form.zgErrorInfo().SetCurRow(1);
    TKXGrid& errors = form.zgErrorDetail();
    // The header takes two rows here: row 0 has the group title over columns 6 and 7, row 1 the
    // titles for quantity and amount.
    EXPECT_EQ(cellText(errors, 6, 0), QStringLiteral("未汇总合同计量"));
    EXPECT_EQ(cellText(errors, 6, 1), QStringLiteral("数量"));
    EXPECT_EQ(cellText(errors, 7, 1), QStringLiteral("金额"));
    // Finds the row by its code in column 3, starting below the two header rows. It returns -1 for
    // an unknown code, which the ASSERT_GE checks catch before the row is used for a cell.
    const auto rowOf = [&errors](const QString& code) {
        for (int r = 2; r < errors.RowCount(); ++r) {
            if (cellText(errors, 3, r) == code)
                return r;
        }
        return -1;
    };
    // 204-1-a, new in the sub tender, measured 2 for 24.5; 204-3 unmeasured.
    const int measured = rowOf(QStringLiteral("204-1-a"));
    ASSERT_GE(measured, 2);
    EXPECT_EQ(cellText(errors, 6, measured), QStringLiteral("2"));
    EXPECT_EQ(cellText(errors, 7, measured), QStringLiteral("24.5"));
    const int unmeasured = rowOf(QStringLiteral("204-3"));
    ASSERT_GE(unmeasured, 2);
    // A bill without measurement shows empty cells, not "0".
    EXPECT_EQ(cellText(errors, 6, unmeasured), QString());
    EXPECT_EQ(cellText(errors, 7, unmeasured), QString());
}

TEST_F(SubGatherResult, TheExportsWriteTheFilesAndReuseTheErrorExporter)
{
    const QString sgf = GetExePath() + QStringLiteral("结果.sgf");
    // The picker's answer has to be in place before the action runs, since the action asks for the
    // path while it is executing.
    ui.answerPicker(sgf);
    form.actnExportStgResultExecute();
    // Reading the file back must give one row for each record of the gather tree.
    EXPECT_EQ(TstgSubGatherFileHelper::ReadRows(sgf).size(), size_t(data.nddGatherTree().RecordCount()));

    const QString book = GetExePath() + QStringLiteral("错误.xlsx");
    // Makes the first sub tender the current record before the export of a single tender's errors.
    ASSERT_TRUE(data.ndvSubTenders().GotoRecord(data.nddSubTenders().Records(0)));
    ui.answerPicker(book);
    form.actnExportTenderErrorExecute();
    TstgErrorExcelExport* first = form.ErrorExporter();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(QFile::exists(book));
    ui.answerPicker(book);
    // The workbook exists by now, so the second run gets a yes for its question along with the
    // path.
    ui.answerQuestions({ true });
    form.actnExportTenderErrorExecute();
    // The same pointer after two runs shows that the form keeps its exporter instead of making a
    // new one.
    EXPECT_EQ(form.ErrorExporter(), first);
}

// Uses no fixture, so the scripted interaction is created here, before the form, to receive the
// message.
TEST(SubGatherResultEmpty, ExportsWithoutDataSaySo)
{
    ScriptedInteraction ui;
    TstgResultForm form;
    form.actnExportAllErrorExecute();
    EXPECT_EQ(ui.texts(Kind::Error), QStringList({ "当前无汇总数据，无法导出" }));
}

// Adds nothing to the fixture; the class gives these tests a suite name of their own.
class SubGatherGcl : public StgFixture
{
};

TEST_F(SubGatherGcl, TheItemsShowInBillsNumberOrderAndTheFailuresInTheirWindow)
{
    const int sub = AddTender(QStringLiteral("分包一"), SubLedger(), SubMeasures());
    TstgGclGatherControl control;
    control.SetIDs({ sub });
    control.Execute();
    TstgGclResultForm form;
    form.SetGatherData(&control.Data());
    TKXGrid& grid = form.zgGatherGcl();
    // One row for each item of the control's cache, plus the header row.
    ASSERT_EQ(grid.RowCount(), 1 + int(control.Cache().Items().size()));
    EXPECT_EQ(cellText(grid, 1, 1), QStringLiteral("203-1"));
    EXPECT_EQ(cellText(grid, 1, 2), QStringLiteral("203-1-a"));
    form.show();
    saveShot(form, QStringLiteral("stg-gcl-result"));
    form.SetGatherData(nullptr);

    TstgGclFailList fails;
    fails.Add({ QStringLiteral("999-1"), QStringLiteral("临时便道"), QStringLiteral("km"), 12.5, 3 });
    // The second item has an extreme price and quantity, to test how the grid and the workbook
    // write such numbers.
    fails.Add({ QStringLiteral("999-2"), QStringLiteral("测量放样"), QStringLiteral("m"), 0.00005, 1e15 });
    TstgGclImportHintForm hint(fails);
    EXPECT_EQ(hint.windowTitle(), QStringLiteral("s未导入清单项"));
    EXPECT_EQ(cellText(hint.zgFails(), 1, 0), QStringLiteral("清单编号"));
    EXPECT_EQ(cellText(hint.zgFails(), 4, 1), QStringLiteral("12.5"));
    // Tiny prices and huge quantities in plain digits, not "5e-05".
    EXPECT_EQ(cellText(hint.zgFails(), 4, 2), QStringLiteral("0.00005"));
    EXPECT_EQ(cellText(hint.zgFails(), 5, 2), QStringLiteral("1000000000000000"));
    hint.show();
    saveShot(hint, QStringLiteral("stg-gcl-fails"));
    // An empty answer stands for a cancelled picker: nothing is saved and the form is not
    // accepted. The next attempt, with a path, closes it as accepted.
    ui.answerPicker(std::nullopt);
    hint.btnSaveClick();
    EXPECT_EQ(hint.result(), QDialog::Rejected);
    const QString book = GetExePath() + QStringLiteral("未导入.xlsx");
    ui.answerPicker(book);
    hint.btnSaveClick();
    EXPECT_EQ(hint.result(), QDialog::Accepted);
    // The saved list carries the five titles the workbook import looks for,
    // the price and the quantity as number cells holding the items' figures.
    const QString rows = openpyxl(book,
        QStringLiteral("for r in ws.iter_rows(values_only=True): print([v for v in r if v is not None])\n"
                       "print(all(c.data_type == 'n' for r in ws.iter_rows(min_row=2, min_col=5) for c in r))"));
    EXPECT_EQ(rows.trimmed(),
        QStringLiteral("['清单编号', '名称', '单位', '单价', '合同计量']\n['999-1', '临时便道', 'km', 12.5, 3]\n"
                       "['999-2', '测量放样', 'm', 5e-05, 1000000000000000]\nTrue"))
        << rows.toStdString();
}

// "导出分包汇总Excel格式" writes the grid as the window shows it: codes,
// names and units as text, the unit price and the quantities as number cells
// holding the gather's figures (a zero an empty cell), so that Excel sums
// them to the gather's totals.
TEST_F(SubGatherGcl, TheExcelExportWritesTheFiguresAsNumbers)
{
    const int sub = AddTender(QStringLiteral("分包一"), SubLedger(), SubMeasures());
    TstgGclGatherControl control;
    control.SetIDs({ sub });
    control.Execute();
    TstgGclResultForm form;
    form.SetGatherData(&control.Data());
    const QString book = GetExePath() + QStringLiteral("分包汇总.xlsx");
    ui.answerPicker(book);
    form.actnExportStgResultExcel()->trigger();
    form.SetGatherData(nullptr);
    // Adds up the contract quantities in the cache; the sum of column F in the workbook must come
    // to the same 27.
    double dealTotal = 0;
    for (const auto& item : control.Cache().Items())
        dealTotal += item->StageData.DealQuantity;
    ASSERT_EQ(dealTotal, 27);
    // Column A holds the grid's row numbers.
    const QStringList lines = openpyxl(book, QStringLiteral(R"(
for row in ws.iter_rows(min_row=1, max_row=3):
    print('|'.join(repr(c.value) for c in row[1:]))
print(ws.max_row, all(c.data_type == 'n' for r in ws.iter_rows(min_row=2, min_col=5, max_col=7) for c in r),
      all(c.data_type == 's' for r in ws.iter_rows(min_row=2, min_col=2, max_col=3) for c in r))
print(sum(c.value or 0 for c in ws['F'][1:]), sum(c.value or 0 for c in ws['G'][1:]))
)"))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("'清单编号'|'名称'|'单位'|'单价'|'合同计量'|'数量变更计量'"));
    EXPECT_EQ(lines[1], QStringLiteral("'203-1'|'挖方'|'m3'|10|5|None"));
    EXPECT_EQ(lines[2], QStringLiteral("'203-1-a'|'挖土方'|'m3'|10|10|1"));
    // The last used row is the header plus one row for each cached item.
    EXPECT_EQ(lines[3], QStringLiteral("%1 True True").arg(1 + control.Cache().Items().size()));
    EXPECT_EQ(lines[4], QStringLiteral("27 3"));
}

} // namespace

namespace
{

class SubGatherImportCommand : public StgGathered
{
};

TEST_F(SubGatherImportCommand, RefusesWithoutPeriodOrOnAnOlderOneAsksAndImports)
{
    const QString sgf = GetExePath() + QStringLiteral("汇总.sgf");
    // Saves the gathered data as the file that the last import in this test reads.
    TstgSubGatherFileHelper::ExportGatherData(data, sgf);

    // The last argument is the number of periods. With 0 the tender has not started measuring, so
    // the import is refused.
    const auto unmeasured = OpenListed(AddTender(QStringLiteral("未计量"), BaseLedger(), {}, 0));
    ImportSubGatherData(*unmeasured, TSubGatherFileKind::Sgf);
    const auto twoPeriods = OpenListed(AddTender(QStringLiteral("两期"), BaseLedger(), { { 102, 1 } }, 2));
    // Goes back to the first of two periods, which makes the tender show data that is not the
    // latest.
    twoPeriods->SwitchPhase(1);
    ImportSubGatherData(*twoPeriods, TSubGatherFileKind::Sgf);
    // The last period approved: refused before the question, nothing changed.
    const auto approved = OpenListed(AddTender(QStringLiteral("已审批"), BaseLedger(), { { 102, 1 } }, 1));
    approved->PhaseData().Properties().SetFinalAudit(true);
    ASSERT_TRUE(approved->IsMeasureReadOnly());
    ImportSubGatherData(*approved, TSubGatherFileKind::Sgf);
    EXPECT_EQ(StgDealQuantities(*approved), (QMap<int, double>({ { 102, 1 } })));
    EXPECT_EQ(ui.texts(Kind::Warning),
        QStringList({ "未开始计量，请在开始计量后再导入分包汇总数据。",
            "当前正在查看数据非最新数据，请切换至最新一期再导入分包汇总数据。",
            "当前查看的计量数据为只读（往期、非最新一轮审核或已审批的期），不能修改。" }));
    // The three refusals come before any question, so the user is not asked about an import that
    // cannot run.
    EXPECT_TRUE(ui.texts(Kind::Question).isEmpty());

    const auto tender = OpenListed(baseID);
    // No picker answer is set for this run: a no to the question ends the command before a file is
    // chosen, and the quantities stay as they were.
    ui.answerQuestions({ false });
    ImportSubGatherData(*tender, TSubGatherFileKind::Sgf);
    EXPECT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 103, 4 }, { 110, 3 } })));
    ui.answerQuestions({ true });
    ui.answerPicker(sgf);
    ImportSubGatherData(*tender, TSubGatherFileKind::Sgf);
    // The import replaces the period's quantities and does not add to them: bills 103 and 110 had
    // values before and are gone, while 102 and 105 come from the file.
    EXPECT_EQ(StgDealQuantities(*tender), (QMap<int, double>({ { 102, 10 }, { 105, 7 } })));
    EXPECT_EQ(ui.texts(Kind::Question).size(), 2);
    EXPECT_TRUE(ui.texts(Kind::Error).isEmpty());
}

} // namespace
