/*
 * Exports ledgers and a small grid to Excel workbooks and checks the result by reading the files
 * back with short openpyxl scripts. Ledger data takes the whole route: a test writes an .xlsx,
 * imports it into the tender, exports from the tender's tree or data set, then compares the
 * printed cells as lines of text. The grid tests skip the import and also cover what happens to
 * the target file: replacing, declining and renaming. Answers to the user's questions have to be
 * queued in `ui` before the export that asks them.
 */
#include "dataset/TndValue.h"
#include "exchange/excel/ExcelColumnTables.h"
#include "exchange/excel/TBillsPosExcelExportor.h"
#include "exchange/excel/TExcelExportor.h"
#include "exchange/excel/TIDTreeExcelExportor.h"
#include "exchange/excel/TMasterExcelExportor.h"
#include "exchange/excel/Tdei_CustomBills.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "tests/exchange/excel/ExcelTender.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/support/DiskSyncRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <map>

using Kind = IUserInteraction::Kind;

namespace
{

// Wraps the text as a string QVariant, so a code such as "2.1" goes into the workbook rows as
// text, while a bare 12.5 beside it stays a double.
QVariant t(const char* text)
{
    return QString::fromUtf8(text);
}

// A grid of plain cells with one merged area of 2 rows × 3 columns at
// (row 1, column 0) and one cell aligned bottom-right.
class SampleGrid : public IExcelGridSource
{
public:
    int RowCount() const override { return 4; }
    int ColCount() const override { return 4; }
    Cell GetCell(int col, int row) const override
    {
        Cell cell;
        cell.col = col;
        cell.row = row;
        cell.text = QStringLiteral("r%1c%2").arg(row).arg(col);
        cell.fontName = QStringLiteral("宋体");
        cell.fontSize = 9;
        // Any position inside the merged area answers with the area's origin and spans: GetCell(2,
        // 2) gives column 0, row 1, 3 columns by 2 rows. An exporter walking the grid therefore
        // meets the same area six times and must write it once, as A2:C3.
        if (row >= 1 && row <= 2 && col <= 2) {
            cell.col = 0;
            cell.row = 1;
            cell.colSpan = 3;
            cell.rowSpan = 2;
            cell.text = QStringLiteral("合并");
        }
        if (row == 3 && col == 3)
            cell.textAlign = 8;
        return cell;
    }
    // Widths and heights are pixels here: column 1 is 80 wide and row 0 is 30 high, the two sizes
    // the grid test reads back in Excel's own units.
    int ColWidth(int col) const override { return 40 + 40 * col; }
    int RowHeight(int row) const override { return row == 0 ? 30 : 20; }
    bool WrapText() const override { return false; }
};

// GoogleTest builds a new fixture object for each test, so a test that needs a ledger has to
// import it itself before it exports.
class ExcelExport : public ExcelTender
{
protected:
    // A ledger of level codes 1, 2, 2.1, 2.2, 2.2.1 by the ledger import.
    void importLevels()
    {
        // Only 2.2.1 has a price and a quantity, so every amount seen later comes from 12.5 × 3.25
        // = 40.625. Rows may stop early; the cells left out at their end are simply absent.
        const QString path = file(QStringLiteral("levels.xlsx"));
        writeXlsx(path,
            {
                { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量") },
                { t("1"), t("1"), QVariant(), t("第100章至700章清单合计") },
                { t("2"), t("2"), QVariant(), t("第二部分") },
                { t("2.1"), t("2-1"), QVariant(), t("分项一") },
                { t("2.2"), t("2-2"), QVariant(), t("分项二") },
                { t("2.2.1"), QVariant(), t("201-1"), t("清单甲"), t("m3"), 12.5, 3.25 },
            });
        Tdei_CustomBills(*tender).ImportFileWithOptions(path, true, false);
    }

    // Reads from the same tender the import fills, so call it after the import.
    const TndIDTree& ledgerTree() const { return TLedgerModules::Of(*tender)->CompileData().Tree(); }
};

TEST_F(ExcelExport, TheLedgerExportWritesNumbersWithTheTendersDigitsCodesAsTextAndEmptyZeros)
{
    importLevels();
    TIDTreeExcelExportor exportor;
    exportor.SetColumns(LedgerExportCols());
    exportor.ExportLevelCode = true;
    // The order is quantity, unit price, amount: the number formats read back are 0.000 for 3.25,
    // 0.00 for 12.5 and 0 for the amount.
    exportor.Digits = RoundingDigits { 3, 2, 0 };
    exportor.ExportTree(ledgerTree(), file(QStringLiteral("ledger.xlsx")));
    EXPECT_EQ(exportor.WrittenFile(), file(QStringLiteral("ledger.xlsx")));
    // Row 6 is the bill 2.2.1, the one row with unit, price, quantity and amount all filled, so
    // types, formats and alignment are sampled there. Column J holds the level code that
    // ExportLevelCode adds after the other columns.
    const QString out = openpyxl(file(QStringLiteral("ledger.xlsx")),
        QStringLiteral("for row in ws.iter_rows(min_row=1):\n"
                       "    print('|'.join('' if c.value is None else str(c.value) for c in row))\n"
                       "h = ws['A1']\n"
                       "print(h.font.name, h.alignment.horizontal, h.alignment.vertical)\n"
                       "e = ws['E6']\n"
                       "print(e.data_type, e.alignment.horizontal, ws['D6'].alignment.horizontal, e.font.name)\n"
                       "print(ws['E6'].number_format, ws['F6'].number_format, ws['G6'].number_format)\n"
                       "print(ws['F6'].data_type, ws['G6'].data_type, ws['A2'].data_type, ws['B6'].data_type, "
                       "ws['J6'].data_type)\n"
                       "print(sum(ws.cell(row=r, column=6).value or 0 for r in range(2, 7)))\n"));
    // Sums in Excel take the number cells as they are.
    EXPECT_EQ(out.split(u'\n'),
        QStringList({ "项目节编号|清单编号|名称|单位|单价|数量|金额|图号|备注|层次编号",
            "1||第100章至700章清单合计|||||||1", "2||第二部分||||41|||2", "2-1||分项一|||||||2.1",
            "2-2||分项二||||41|||2.2", "|201-1|清单甲|m3|12.5|3.25|41|||2.2.1", "黑体 center center",
            "n right center TolvaSimSun", "0.00 0.000 0", "n n s s s", "3.25" }))
        << out.toStdString();
}

TEST_F(ExcelExport, TheGridExportKeepsMergedAreasAlignmentAndSizes)
{
    TExcelExportor exportor;
    exportor.ExportGrid(SampleGrid(), file(QStringLiteral("grid.xlsx")));
    // openpyxl may give None for a bottom alignment, which is Excel's default, so the script reads
    // None as bottom.
    const QString out = openpyxl(file(QStringLiteral("grid.xlsx")),
        QStringLiteral("print(sorted(str(r) for r in ws.merged_cells.ranges))\n"
                       "print(ws['A2'].value, ws['B2'].value, ws['A3'].value, ws['D2'].value)\n"
                       "d = ws['D4'].alignment\n"
                       "print(d.horizontal, d.vertical or 'bottom', ws['D4'].font.name, ws['D4'].font.sz)\n"
                       "print(ws.row_dimensions[1].height, round(ws.column_dimensions['B'].width, 2))\n"));
    // Only the top left cell of the merged area carries the text, hence None for B2 and A3. The 30
    // pixel row becomes 30 × 0.75 = 22.5 points, and the 80 pixel column becomes 80 / 7 = 11.43
    // character widths.
    EXPECT_EQ(
        out.split(u'\n'), QStringList({ "['A2:C3']", "合并 None None r1c3", "right bottom 宋体 9.0", "22.5 11.43" }))
        << out.toStdString();
}

TEST_F(ExcelExport, AnExistingFileIsReplacedOnlyAfterTheQuestion)
{
    const QString target = file(QStringLiteral("old.xlsx"));
    writeFile(target, "the user's old file");
    ui.answerQuestions({ false });
    {
        TExcelExportor exportor;
        exportor.ExportGrid(SampleGrid(), target);
        // An empty WrittenFile is how a caller learns that the user declined and nothing was
        // written.
        EXPECT_TRUE(exportor.WrittenFile().isEmpty());
    }
    EXPECT_EQ(readFile(target), QByteArray("the user's old file"));
    EXPECT_EQ(ui.texts(Kind::Question), QStringList({ "存在同名文件，是否替换？" }));
    ui.answerQuestions({ true });
    // Created after the declined export, so it records the accepted one alone.
    DiskSyncRecorder recorder;
    {
        TExcelExportor exportor;
        exportor.ExportGrid(SampleGrid(), target);
    }
    EXPECT_TRUE(recorder.replacedDurably(target)) << "on the disk before it takes the name";
    EXPECT_EQ(openpyxl(target, QStringLiteral("print(ws['A1'].value)\n")), QStringLiteral("r0c0"));
    // The filter takes names that begin with a dot, and QDir lists those only with the Hidden
    // flag; a temporary file of that kind left by the replacement would show up here.
    EXPECT_EQ(QDir(QFileInfo(target).absolutePath()).entryList({ QStringLiteral(".*") }, QDir::Files | QDir::Hidden),
        QStringList())
        << "nothing is left beside it";
}

TEST_F(ExcelExport, AnXlsTargetGetsAnXlsxWithANote)
{
    TExcelExportor exportor;
    exportor.ExportGrid(SampleGrid(), file(QStringLiteral("grid.xls")));
    EXPECT_EQ(exportor.WrittenFile(), file(QStringLiteral("grid.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("grid.xls"))));
    // An assertion rather than an expectation, because the next line indexes the first message and
    // must not run on an empty list.
    ASSERT_EQ(ui.texts(Kind::Info).size(), 1);
    EXPECT_TRUE(ui.texts(Kind::Info)[0].contains(file(QStringLiteral("grid.xlsx"))));
    EXPECT_EQ(openpyxl(exportor.WrittenFile(), QStringLiteral("print(ws['B1'].value)\n")), QStringLiteral("r0c1"));
}

// A workbook named .xls goes out under the .xlsx name: where a file of that
// name stands the user is asked about it by its name (the file dialog asked
// about the .xls name only); declining keeps it and writes nothing.
TEST_F(ExcelExport, AnXlsTargetOverAnExistingXlsxAsksAboutTheXlsx)
{
    const QString kept = file(QStringLiteral("grid.xlsx"));
    writeFile(kept, "the user's old file");
    // Declining has to come first: the old file must survive that pass so that the second one
    // finds it and asks again.
    for (const bool replace : { false, true }) {
        SCOPED_TRACE(replace);
        // Drops the messages of the previous pass, so the counts below belong to this pass alone.
        ui.clear();
        ui.answerQuestions({ replace });
        TExcelExportor exportor;
        exportor.ExportGrid(SampleGrid(), file(QStringLiteral("grid.xls")));
        const QStringList asked = ui.texts(Kind::Question);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("“%1”").arg(kept))) << asked[0].toStdString();
        // The note about the changed name belongs to a finished export, so declining gives neither
        // a written file nor a note.
        EXPECT_EQ(exportor.WrittenFile(), replace ? kept : QString());
        EXPECT_EQ(ui.texts(Kind::Info).size(), replace ? 1 : 0);
        EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("grid.xls"))));
        if (!replace)
            EXPECT_EQ(readFile(kept), QByteArray("the user's old file"));
    }
    EXPECT_EQ(openpyxl(kept, QStringLiteral("print(ws['B1'].value)\n")), QStringLiteral("r0c1"));
}

TEST_F(ExcelExport, TheBillsPositionExportSumsPositions)
{
    // In the ledger the positions K0 to K3 stand above their bills, each with its own copy of
    // 203-1-a. Two copies cost 8 and the third costs 9, which decides what may be added together.
    const QString path = file(QStringLiteral("units.xlsx"));
    writeXlsx(path,
        {
            { t("层次编号"), t("项目节编号"), t("清单编号"), t("名称"), t("单位"), t("单价"), t("数量"), t("图号") },
            { t("1"), t("1"), QVariant(), t("第100章至700章清单合计") },
            { t("1.1"), t("1-1"), QVariant(), t("第100章 总则") },
            { t("1.1.1"), t("1-1-1"), QVariant(), t("通则") },
            { t("1.1.1.1"), QVariant(), t("101-1"), t("保险费"), t("总额"), 500.0, 1.0 },
            { t("1.2"), t("1-2"), QVariant(), t("第200章 路基") },
            { t("1.2.1"), t("1-2-2"), QVariant(), t("挖方路基") },
            { t("1.2.1.1"), QVariant(), QVariant(), t("K0+000~K1+000"), QVariant(), QVariant(), QVariant(), t("S-1") },
            { t("1.2.1.1.1"), QVariant(), t("203-1-a"), t("挖土方"), t("m3"), 8.0, 10.0 },
            { t("1.2.1.2"), QVariant(), QVariant(), t("K1+000~K2+000") },
            { t("1.2.1.2.1"), QVariant(), t("203-1-a"), t("挖土方"), t("m3"), 8.0, 5.5 },
            { t("1.2.1.3"), QVariant(), QVariant(), t("K2+000~K3+000") },
            { t("1.2.1.3.1"), QVariant(), t("203-1-a"), t("挖土方"), t("m3"), 9.0, 2.0 },
        });
    Tdei_CustomBills(*tender).ImportFileWithOptions(path, true, false);
    TBillsPosExcelExportor exportor;
    exportor.ExportToFile(ledgerTree(), file(QStringLiteral("pos.xlsx")));
    // Starts below the heading row and compares the first ten columns; F5 is the quantity of
    // 101-1.
    const QString out = openpyxl(file(QStringLiteral("pos.xlsx")),
        QStringLiteral("for row in ws.iter_rows(min_row=2):\n"
                       "    print('|'.join('' if c.value is None else str(c.value) for c in row[:10]))\n"
                       "print(ws['F5'].data_type, ws['F5'].number_format)\n"));
    // The export turns the nesting round: a bill comes first and its positions follow, numbered
    // from 1 again under each bill. Copies with the same price merge, 10 + 5.5 = 15.5 at 8 giving
    // 124, while the one at 9 stays a separate row with 2 × 9 = 18. Parents add these up: 124 + 18
    // = 142, and with the 500 of 101-1 the top row shows 642.
    EXPECT_EQ(out.split(u'\n'),
        QStringList({ "1|||第100章至700章清单合计||||||642", "1-1|||第100章 总则||||||500", "1-1-1|||通则||||||500",
            "|101-1||保险费|总额|1|||500|500", "1-2|||第200章 路基||||||142", "1-2-2|||挖方路基||||||142",
            "|203-1-a||挖土方|m3|15.5|||8|124", "||1|K0+000~K1+000||10||||", "||2|K1+000~K2+000||5.5||||",
            "|203-1-a||挖土方|m3|2|||9|18", "||1|K2+000~K3+000||2||||", "n 0.00" }))
        << out.toStdString();
}

TEST_F(ExcelExport, TheMasterExportWritesDetailsAfterTheirMaster)
{
    // With no columns and no data sets given, the export leaves no file behind, not even an empty
    // workbook.
    TMasterExcelExportor none;
    none.ExportToFile(file(QStringLiteral("none.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("none.xlsx"))));

    importLevels();
    TndDataSet& bills = TLedgerModules::Of(*tender)->BillsData().nddBills();
    TMasterExcelExportor exportor;
    exportor.SetColumns(PegExportCols());
    // One data set serves as both master and detail, joined to itself by ParentID = ID, so a child
    // bill is written twice: under its parent and again as a master.
    exportor.SetMasterDataSet(bills, QStringLiteral("ID"));
    exportor.SetDetailDataSet(bills, QStringLiteral("ParentID"));
    exportor.ExportToFile(file(QStringLiteral("master.xlsx")));
    // Below the heading the rows run 1, 2, 2.1, 2.2, 2.1, 2.2, 2.2.1, 2.2.1, which makes 1 + 5 + 3
    // = 9. Row 5 is thus 2.2 as a detail of 2, and row 8 is 2.2.1 as a detail of 2.2.
    const QString out = openpyxl(file(QStringLiteral("master.xlsx")),
        QStringLiteral("print(ws.max_row)\n"
                       "print(ws['C1'].value, ws['C5'].value, ws['C8'].value, ws['E8'].value, ws['E8'].data_type)\n"));
    // 5 bills and, after each, its children: 2 has 2.1 and 2.2, 2.2 has 201-1.
    EXPECT_EQ(out.split(u'\n'), QStringList({ "9", "名称 分项二 清单甲 12.5 n" })) << out.toStdString();
}

} // namespace
