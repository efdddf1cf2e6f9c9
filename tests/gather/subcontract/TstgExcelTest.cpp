/*
 * Runs the workbook exports on gathered data and reads the files back through openpyxl, so cells,
 * merges and colours are checked as a separate reader sees them. The longer scripts print one line
 * per fact and the tests index into those lines, so an expected index depends on the order of the
 * prints. The fixture tests take data and scripted answers from StgGathered; the sheet name tests
 * build their own input.
 */
#include "dataset/TndDataSet.h"
#include "gather/subcontract/TstgExcelExport.h"
#include "project/util/AppPaths.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/gather/subcontract/StgLedgers.h"

#include <QFile>

namespace
{

using Kind = IUserInteraction::Kind;

class TstgExcel : public StgGathered
{
protected:
    QString path(const QString& name) const { return GetExePath() + name; }
};

TEST_F(TstgExcel, TheGatherSheetListsTheTreeInTreeOrderWithNewRowsGrey)
{
    const QString target = path(QStringLiteral("汇总.xlsx"));
    EXPECT_EQ(TstgGatherExcelExport(data).ExportGather(target), target);
    const QString out = openpyxl(target, QStringLiteral(R"(
print(wb.sheetnames)
for row in ws.iter_rows(min_row=1, max_row=7):
    print([c.value for c in row])
c = ws.cell(row=5, column=2)
print(c.value, c.font.color.rgb if c.font.color else None)
n = ws.cell(row=5, column=5)
print(n.value, n.number_format, ws.cell(row=4, column=5).value)
)"));
    // One line for the sheet names, seven for the rows, one for the colour and one for the number
    // make ten. Sheet row n is therefore lines[n], and the colour is lines[8].
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 10) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("['分包数据汇总']"));
    EXPECT_EQ(lines[1], QStringLiteral("['项目节编号', '清单编号', '名称', '单位', '合同计量', '数量变更计量']"));
    // Tree order: the new 203-1 comes first under 1-2-3, before 203-1-a.
    EXPECT_EQ(lines[5], QStringLiteral("[None, '203-1', '挖方', 'm3', 5, None]"));
    EXPECT_EQ(lines[6], QStringLiteral("[None, '203-1-a', '挖土方', 'm3', 10, 1]"));
    EXPECT_EQ(lines[8], QStringLiteral("203-1 FFD5D5D5"));
    // Zero quantities are empty cells; numbers have two decimals.
    EXPECT_EQ(lines[9], QStringLiteral("5 0.00 None"));
}

TEST_F(TstgExcel, TheErrorSheetsHaveTwoHeaderRowsAndTheRowsOfEachTender)
{
    const QString target = path(QStringLiteral("错误.xlsx"));
    TstgErrorExcelExport(data).ExportAllErrors(target);
    const QString out = openpyxl(target, QStringLiteral(R"(
print(wb.sheetnames)
print(sorted(str(r) for r in ws.merged_cells.ranges))
for row in ws.iter_rows(min_row=1, max_row=4):
    print([c.value for c in row])
print(ws.max_row, ws.cell(row=3, column=2).alignment.horizontal)
)"));
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("['分包一']"));
    // E1:E2 is merged downwards, which is why the second header row reads None in its last column.
    // The script sorts the ranges so that their order in the workbook does not matter.
    EXPECT_EQ(lines[1], QStringLiteral("['A1:B1', 'C1:D1', 'E1:E2']"));
    EXPECT_EQ(lines[2], QStringLiteral("['出错源', None, '可计量清单', None, '错误原因']"));
    EXPECT_EQ(lines[3], QStringLiteral("['编号', '行号', '编号', '行号', None]"));
    EXPECT_EQ(lines[4], QStringLiteral("['203-1', '6', '203-1', '6', '工程量清单，层次多于总包']"));
    // Two header rows and one row for each of the eight findings give 10.
    EXPECT_EQ(lines[6], QStringLiteral("10 center"));
}

TEST_F(TstgExcel, ATenderWithoutFindingsGetsTheHeaderOnly)
{
    const QString target = path(QStringLiteral("单标段.xlsx"));
    // No finding belongs to ID 999, yet the sheet is still made, named by the second argument and
    // holding its two header rows.
    TstgErrorExcelExport(data).ExportTenderErrors(999, QStringLiteral("无错误"), target);
    EXPECT_EQ(
        openpyxl(target, QStringLiteral("print(wb.sheetnames, ws.max_row)")).trimmed(), QStringLiteral("['无错误'] 2"));
}

TEST_F(TstgExcel, AnExistingTargetIsKeptWhenTheUserSaysNo)
{
    const QString target = path(QStringLiteral("汇总.xlsx"));
    writeXlsx(target, { { "旧文件" } });
    // The answer has to be queued before the export asks. A refusal shows as an empty returned
    // path, while a written file returns its target.
    ui.answerQuestions({ false });
    EXPECT_EQ(TstgGatherExcelExport(data).ExportGather(target), QString());
    EXPECT_EQ(openpyxl(target, QStringLiteral("print(ws['A1'].value)")).trimmed(), QStringLiteral("旧文件"));
    EXPECT_EQ(ui.texts(Kind::Question).size(), 1);
}

TEST(TstgSheetNames, TenderNamesBecomeValidDistinctSheetNames)
{
    // Each of [, ] and / turns into an underscore, so "]/" gives two. Excel allows 31 characters
    // and compares names without regard to case: the second long name is cut to 28 to leave room
    // for "(2)", and abc clashes with ABC.
    const QStringList names = MakeSheetNames({ QStringLiteral("一标段[K0+000~K5+000]/路基"), QStringLiteral("'二标段'"),
        QString(), QStringLiteral("history"), QString(40, u'长'), QString(40, u'长'), QStringLiteral("ABC"),
        QStringLiteral("abc") });
    EXPECT_EQ(names[0], QStringLiteral("一标段_K0+000~K5+000__路基"));
    EXPECT_EQ(names[1], QStringLiteral("二标段"));
    EXPECT_EQ(names[2], QStringLiteral("Sheet"));
    EXPECT_EQ(names[3], QStringLiteral("history_"));
    EXPECT_EQ(names[4], QString(31, u'长'));
    EXPECT_EQ(names[5], QString(28, u'长') + QStringLiteral("(2)"));
    EXPECT_EQ(names[7], QStringLiteral("abc(2)"));
}

TEST(TstgSheetNames, AllErrorsOfTendersWhoseNamesClashStillMakeAWorkbook)
{
    ScriptedInteraction ui;
    TstgGatherCacheData cache;
    cache.GetOrAddSubTender(1, QStringLiteral("K1[路基]/一"));
    cache.GetOrAddSubTender(2, QStringLiteral("K1[路基]\\一"));
    cache.GetOrAddSubTender(3, QString(40, u'长'));
    TstgGatherData data;
    data.LoadFromCache(cache);
    const QString target = GetExePath() + QStringLiteral("全部错误.xlsx");
    TstgErrorExcelExport(data).ExportAllErrors(target);
    // The slash and the backslash both become underscores, so the first two names clash. Tenders
    // without findings still get a sheet.
    EXPECT_EQ(openpyxl(target, QStringLiteral("print(wb.sheetnames)")).trimmed(),
        QStringLiteral("['K1_路基__一', 'K1_路基__一(2)', '%1']").arg(QString(31, u'长')));
}

} // namespace
