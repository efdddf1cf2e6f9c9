// excel.import: reading a 20,000-row ledger workbook (.xlsx, by level codes)
// as the ledger import reads it — the sheet into memory, then every row's
// cells into the import's cache tree — against unzipping the sheet and one
// bare QXmlStreamReader pass over it, in the same run. The writing into the
// tender's ledger is not part of the figure.
//
// excel.export: the ledger export of a 20,000-node ledger tree (level codes,
// the ledger's column table) to a finished .xlsx, against libxlsxwriter
// writing the same cell texts in a bare loop.
#include "bench/BenchHome.h"
#include "bench/BenchMeasure.h"
#include "bench/BenchReport.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndValue.h"
#include "exchange/excel/ExcelColumnTables.h"
#include "exchange/excel/ExcelSheet.h"
#include "exchange/excel/TDetailExcelImport.h"
#include "exchange/excel/TIDTreeExcelExportor.h"
#include "exchange/excel/Tdei_CustomBills.h"
#include "platform/ZipArchive.h"
#include "project/cache/TBillsCacheTree.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <xlsxwriter.h>

namespace
{

constexpr int kRows = 20000;

// A ledger by level codes: 20 chapters of 50 items of 19 bills.
void writeLedgerWorkbook(const QString& path)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const char* headers[] = { "层次编号", "项目节编号", "清单编号", "名称", "单位", "单价", "数量", "图号", "备注" };
    for (int c = 0; c < 9; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c], nullptr);
    int row = 1;
    for (int chapter = 1; row <= kRows; ++chapter) {
        const QByteArray code = QByteArray::number(chapter);
        worksheet_write_string(sheet, lxw_row_t(row), 0, code.constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 1, ("1-" + code).constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(row++), 3, ("第" + code + "章").constData(), nullptr);
        for (int item = 1; item <= 50 && row <= kRows; ++item) {
            const QByteArray itemKey = code + '.' + QByteArray::number(item);
            worksheet_write_string(sheet, lxw_row_t(row), 0, itemKey.constData(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(row++), 3, ("分项 " + itemKey).constData(), nullptr);
            for (int bill = 1; bill <= 19 && row <= kRows; ++bill, ++row) {
                const QByteArray key = itemKey + '.' + QByteArray::number(bill);
                worksheet_write_string(sheet, lxw_row_t(row), 0, key.constData(), nullptr);
                worksheet_write_string(sheet, lxw_row_t(row), 2,
                    (QByteArray::number(chapter * 100 + item) + "-" + QByteArray::number(bill)).constData(), nullptr);
                worksheet_write_string(sheet, lxw_row_t(row), 3, ("清单子目 " + key).constData(), nullptr);
                worksheet_write_string(sheet, lxw_row_t(row), 4, "m3", nullptr);
                worksheet_write_number(sheet, lxw_row_t(row), 5, 10.5 + bill, nullptr);
                worksheet_write_number(sheet, lxw_row_t(row), 6, 1000.25 * bill, nullptr);
                worksheet_write_string(sheet, lxw_row_t(row), 7, "S-1-2", nullptr);
            }
        }
    }
    workbook_close(book);
}

// The import's reading: the sheet, the header, every row into the tree.
int readAsTheImportDoes(const QString& path)
{
    const ExcelSheet sheet = LoadExcelSheet(path);
    const Tdei_CustomBills::Columns cols = Tdei_CustomBills::ReadHeader(sheet.Row(0));
    TBillsCacheTree tree;
    tree.AdjustNewID(101);
    tree.SetSeparator(u'.');
    tree.SetOrdered(true);
    for (int r = 1; r < sheet.RowCount(); ++r) {
        const ExcelRow& row = sheet.Row(r);
        const QString key = TDetailExcelImport::GetCellText(row, cols.levelCode);
        if (key.isEmpty())
            continue;
        TBillsCacheNode* node = tree.AddXmjNode(key, -1);
        node->Code = TDetailExcelImport::GetCellText(row, cols.code);
        node->B_Code = TDetailExcelImport::GetCellText(row, cols.bCode);
        node->Name = TDetailExcelImport::GetCellText(row, cols.name);
        node->Units = TDetailExcelImport::GetCellText(row, cols.units);
        node->DrawingCode = TDetailExcelImport::GetCellText(row, cols.drawingCode);
        node->MemoStr = TDetailExcelImport::GetCellText(row, cols.memo);
        node->Price = TDetailExcelImport::GetCellFloat(row, cols.price);
        node->Quantity = TDetailExcelImport::GetCellFloat(row, cols.quantity);
    }
    return tree.Nodes().GetCount();
}

// Unzipping the sheet and one pass of the bare XML reader over it.
int bareXmlPass(const QString& path)
{
    const ZipReader zip(path);
    int tokens = 0;
    for (const ZipEntry& entry : zip.entries()) {
        if (entry.name != QLatin1String("xl/worksheets/sheet1.xml")
            && entry.name != QLatin1String("xl/sharedStrings.xml"))
            continue;
        QXmlStreamReader xml(zip.read(entry));
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
    }
    return tokens;
}

// Every cell text the ledger export writes, header included.
std::vector<std::vector<QByteArray>> exportTexts(const TndIDTree& tree)
{
    std::vector<std::vector<QByteArray>> rows;
    std::vector<QByteArray> header;
    for (const TColInfo& col : LedgerExportCols())
        header.push_back(col.Caption.toUtf8());
    header.push_back(QByteArrayLiteral("层次编号"));
    rows.push_back(header);
    const auto walk = [&](auto& self, const TndIDTreeNode* first, const QString& code) -> void {
        QString levelCode = code;
        for (const TndIDTreeNode* node = first; node; node = node->GetNextSibling()) {
            std::vector<QByteArray> row;
            for (const TColInfo& col : LedgerExportCols()) {
                const TndValue* value = node->GetRecord()->ValueByName(col.FieldName);
                const QString text = value ? value->AsString() : QString();
                row.push_back(text == QLatin1String("0") ? QByteArray() : text.toUtf8());
            }
            row.push_back(levelCode.toUtf8());
            rows.push_back(std::move(row));
            self(self, node->GetFirstChild(), levelCode + QStringLiteral(".1"));
            levelCode = TIDTreeExcelExportor::NextLevelCode(levelCode);
        }
    };
    walk(walk, tree.Root()->GetFirstChild(), QStringLiteral("1"));
    return rows;
}

// The same cells as the export writes them (formats, blanks, column widths
// and row heights), straight through libxlsxwriter.
void bareWrite(const QString& path, const std::vector<std::vector<QByteArray>>& rows)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* header = workbook_add_format(book);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    format_set_font_name(header, "黑体");
    format_set_font_size(header, 10);
    std::vector<lxw_format*> formats;
    for (const TColInfo& col : LedgerExportCols()) {
        lxw_format* f = workbook_add_format(book);
        const uint8_t align[] = { LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT };
        format_set_align(f, align[col.Alignment - 1]);
        format_set_font_name(f, "TolvaSimSun");
        format_set_font_size(f, 9);
        formats.push_back(f);
        worksheet_set_column(
            sheet, lxw_col_t(formats.size() - 1), lxw_col_t(formats.size() - 1), (col.Width - 5) / 7.0, nullptr);
    }
    formats.push_back(formats.front());
    for (size_t r = 0; r < rows.size(); ++r) {
        worksheet_set_row(sheet, lxw_row_t(r), 15, nullptr);
        for (size_t c = 0; c < rows[r].size(); ++c) {
            lxw_format* f = r == 0 ? header : formats[c];
            if (rows[r][c].isEmpty())
                worksheet_write_blank(sheet, lxw_row_t(r), lxw_col_t(c), f);
            else
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].constData(), f);
        }
    }
    workbook_close(book);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchHome home;

    const QString workbook = home.filePath(QStringLiteral("ledger.xlsx"));
    writeLedgerWorkbook(workbook);
    noteBench("excel.import", "20000 rows by level codes, read into the import's tree; goal ratio <= 3");
    int nodes = 0;
    int tokens = 0;
    const BenchTimes read = bestAlternating(
        { [&] { nodes = readAsTheImportDoes(workbook); } }, { [&] { tokens = bareXmlPass(workbook); } }, 5);
    if (nodes != kRows || tokens == 0)
        noteBench("excel.import", "unexpected counts: " + std::to_string(nodes) + " nodes");
    reportBench("excel.import", read.ours, read.base);

    TenderSpec spec;
    spec.bills = 20000;
    const QString folder = home.filePath(QStringLiteral("tender"));
    QDir().mkpath(folder);
    writeTenderFolder(folder, spec);
    BenchLedger ledger(folder);
    const TndIDTree& tree = ledger.compileTree;
    noteBench(
        "excel.export", std::to_string(tree.GetCount()) + " nodes, ledger columns with level codes; goal ratio <= 1.5");
    const std::vector<std::vector<QByteArray>> texts = exportTexts(tree);
    const QString ours = home.filePath(QStringLiteral("ours.xlsx"));
    const QString base = home.filePath(QStringLiteral("base.xlsx"));
    const BenchTimes write = bestAlternating({ [&] {
                                                  TIDTreeExcelExportor exportor;
                                                  exportor.SetColumns(LedgerExportCols());
                                                  exportor.ExportLevelCode = true;
                                                  exportor.ExportTree(tree, ours);
                                              },
                                                 [] {}, [&] { QFile::remove(ours); } },
        { [&] { bareWrite(base, texts); }, [] {}, [&] { QFile::remove(base); } }, 5);
    reportBench("excel.export", write.ours, write.base);
    return 0;
}
