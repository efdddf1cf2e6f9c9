// excel.import_deal: "导入签约合同清单Excel" of a 50,000-row bill list (.xlsx,
// a title row, the six columns, some bills refined by lettered sub-bills)
// into a tender whose ledger holds 50,000 bills, the whole import as the
// window runs it; against reading the same workbook alone with the same
// reader (LoadExcelSheet), in the same run. Goal ratio <= 3.
//
// excel.import_prices, excel.import_gcl, excel.import_flat and
// excel.import_ledger: the other imports of 50,000 rows into the same tender,
// each once against reading its workbook: unit prices by bill code, a bill
// list under an item, a flat ledger of level names under an item, and the
// 0号台账 by level codes (as it replaces the ledger, after the others).
//
// excel.import_itemised_one_item: the 0号台账 in the itemised format, 50,000
// rows of bills under one work item, against the same rows over 50 work
// items, in the same run.
#include "bench/BenchReport.h"
#include "dataset/TndDataSet.h"
#include "exchange/excel/ExcelSheet.h"
#include "exchange/excel/TBillsPriceExcelImport.h"
#include "exchange/excel/TDEI_GclBills.h"
#include "exchange/excel/TDealBillsExcelImport.h"
#include "exchange/excel/TPlaneFxBillsExcelImport.h"
#include "exchange/excel/Tdei_CustomBills.h"
#include "measure/TenderModules.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <xlsxwriter.h>

namespace
{

constexpr int kRows = 50000;
constexpr int kLedgerBills = 50000;

// Chapters of items "<chapter>-<item>"; every fifth item is refined by two
// lettered sub-bills that follow it, so the import drops about a tenth of
// the rows it reads.
void writeDealWorkbook(const QString& path)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "某高速公路第一合同段工程量清单", nullptr);
    const char* headers[] = { "清单编号", "名称", "单位", "单价", "数量", "合价" };
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 1, lxw_col_t(c), headers[c], nullptr);
    const auto bill = [&](lxw_row_t row, const QByteArray& code, int n) {
        const double price = 10.5 + n % 97;
        const double quantity = 100.25 * (1 + n % 13);
        worksheet_write_string(sheet, row, 0, code.constData(), nullptr);
        worksheet_write_string(sheet, row, 1, ("清单子目 " + code).constData(), nullptr);
        worksheet_write_string(sheet, row, 2, "m3", nullptr);
        worksheet_write_number(sheet, row, 3, price, nullptr);
        worksheet_write_number(sheet, row, 4, quantity, nullptr);
        worksheet_write_number(sheet, row, 5, price * quantity, nullptr);
    };
    int n = 0;
    lxw_row_t row = 2;
    for (int chapter = 100; n < kRows; chapter += 100) {
        for (int item = 1; item <= 500 && n < kRows; ++item) {
            const QByteArray code = QByteArray::number(chapter + item / 100) + '-' + QByteArray::number(item);
            bill(row++, code, n++);
            for (char letter = 'a'; item % 5 == 0 && letter <= 'b' && n < kRows; ++letter)
                bill(row++, code + '-' + letter, n++);
        }
    }
    workbook_close(book);
}

// A sheet of kRows rows below a header, each row's cells from rowCells
// (a double is a number cell).
void writeRows(const QString& path, const std::vector<const char*>& header,
    const std::function<std::vector<QVariant>(int row)>& rowCells)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (size_t c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    for (int r = 0; r < kRows; ++r) {
        const std::vector<QVariant> cells = rowCells(r);
        for (size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].typeId() == QMetaType::Double)
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cells[c].toDouble(), nullptr);
            else if (cells[c].isValid())
                worksheet_write_string(
                    sheet, lxw_row_t(r + 1), lxw_col_t(c), cells[c].toString().toUtf8().constData(), nullptr);
        }
    }
    workbook_close(book);
}

QString billCode(int n)
{
    return QStringLiteral("%1-%2").arg(100 + n / 500).arg(n % 500 + 1);
}

// One import against reading its workbook, once each.
void benchOnce(const char* name, const QString& workbook, const std::function<void()>& import)
{
    const BenchTimes times = bestAlternating({ import }, { [&] { LoadExcelSheet(workbook); } }, 1);
    noteBench(name, std::to_string(kRows) + " rows into the tender of the figures before");
    reportBench(name, times.ours, times.base);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    QDir().mkpath(GetDataPath());
    QDir().mkpath(GetProjectsPath());
    QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath());
    QFile::copy(QStringLiteral(QM_TEMPLATE_XLS), GetTemplateXlsPath());
    InstallTenderModules();
    {
        TenderSpec spec;
        spec.bills = kLedgerBills;
        spec.seed = 3;
        const GeneratedTender generated = writeTenderFile(GetProjectsPath() + QStringLiteral("bench.tnd"), spec);
        TProjectData tender;
        TTenderListRecord record;
        record.ID = 1;
        record.Name = QStringLiteral("bench");
        record.FileName = QStringLiteral("bench.tnd");
        tender.Open(record);

        const QString workbook = home.filePath(QStringLiteral("deal.xlsx"));
        writeDealWorkbook(workbook);
        int imported = 0;
        int read = 0;
        const BenchTimes times = bestAlternating({ [&] {
            TDealBillsExcelImport(tender).ImportFile(workbook);
            imported = TDealBillsModule::Of(tender)->Data().nddDealBills().RecordCount();
        } },
            { [&] { read = LoadExcelSheet(workbook).RowCount(); } }, 3);
        noteBench("excel.import_deal",
            QStringLiteral("%1 rows read, %2 contract bills kept, into a ledger of %3 bills; goal ratio <= 3")
                .arg(read)
                .arg(imported)
                .arg(kLedgerBills)
                .toStdString());
        reportBench("excel.import_deal", times.ours, times.base);

        const int itemID = std::find_if(generated.bills.begin(), generated.bills.end(), [](const GeneratedBill& b) {
            return b.level == 2 && !b.isLeaf;
        })->id;
        const QString prices = home.filePath(QStringLiteral("prices.xlsx"));
        writeRows(prices, { "子目号", "名称", "单价" }, [](int r) {
            return std::vector<QVariant> { billCode(r), QStringLiteral("子目"), 12.5 + r % 7 };
        });
        benchOnce("excel.import_prices", prices, [&] { TBillsPriceExcelImport(tender).ImportFile(prices); });

        const QString gcl = home.filePath(QStringLiteral("gcl.xlsx"));
        writeRows(gcl, { "清单编号", "名称", "单位", "数量", "单价" }, [](int r) {
            return std::vector<QVariant> { billCode(r), QStringLiteral("子目"), QStringLiteral("m3"), 3.0, 12.5 };
        });
        benchOnce("excel.import_gcl", gcl, [&] { TDEI_GclBills(tender).ImportFileToParent(gcl, itemID); });

        const QString flat = home.filePath(QStringLiteral("flat.xlsx"));
        writeRows(flat, { "第1层", "第2层", "清单号", "清单名称", "单位", "数量", "单价" }, [](int r) {
            return std::vector<QVariant> { QStringLiteral("第%1段").arg(r / 5000), QStringLiteral("K%1").arg(r / 500),
                billCode(r), QStringLiteral("子目"), QStringLiteral("m3"), 3.0, 12.5 };
        });
        benchOnce("excel.import_flat", flat, [&] {
            TPlaneFxBillsExcelImport importer(tender);
            importer.ParentID = itemID;
            importer.ImportFile(flat);
        });

        const QString ledger = home.filePath(QStringLiteral("ledger.xlsx"));
        writeRows(ledger, { "层次编号", "项目节编号", "清单编号", "名称", "单位", "单价", "数量" }, [](int r) {
            const QString item = QStringLiteral("%1.%2").arg(r / 1000 + 1).arg(r / 50 % 20 + 1);
            if (r % 1000 == 0)
                return std::vector<QVariant> { QString::number(r / 1000 + 1), QString::number(r / 1000 + 1), QVariant(),
                    QStringLiteral("第%1章").arg(r / 1000 + 1) };
            if (r % 50 == 0)
                return std::vector<QVariant> { item, QVariant(), QVariant(), QStringLiteral("分项") };
            return std::vector<QVariant> { item + QStringLiteral(".%1").arg(r % 50), QVariant(), billCode(r),
                QStringLiteral("子目"), QStringLiteral("m3"), 12.5, 3.0 };
        });
        benchOnce("excel.import_ledger", ledger,
            [&] { Tdei_CustomBills(tender).ImportFileWithOptions(ledger, true, false); });

        // The itemised 0号台账: the bills of one work item against the same
        // number of rows over 50 items, where every bill's check sees few.
        const std::vector<const char*> itemisedHeader { "项目节编号", "清单编号", "名称", "单位", "数量", "单价" };
        const auto itemised = [&](const QString& path, int billsPerItem) {
            writeRows(path, itemisedHeader, [billsPerItem](int r) {
                if (r % billsPerItem == 0)
                    return std::vector<QVariant> { QStringLiteral("1-2-%1").arg(r / billsPerItem + 20), QVariant(),
                        QStringLiteral("分项") };
                return std::vector<QVariant> { QVariant(), billCode(r), QStringLiteral("子目"), QStringLiteral("m3"),
                    3.0, 12.5 };
            });
        };
        const QString oneItem = home.filePath(QStringLiteral("one_item.xlsx"));
        const QString spread = home.filePath(QStringLiteral("spread.xlsx"));
        itemised(oneItem, kRows);
        itemised(spread, kRows / 50);
        int oneItemNodes = 0;
        int spreadNodes = 0;
        const auto nodes = [&] { return TLedgerModules::Of(tender)->BillsData().nddBills().RecordCount(); };
        const BenchTimes placed = bestAlternating({ [&] {
            Tdei_CustomBills(tender).ImportFileWithOptions(oneItem, false, false);
            oneItemNodes = nodes();
        } },
            { [&] {
                Tdei_CustomBills(tender).ImportFileWithOptions(spread, false, false);
                spreadNodes = nodes();
            } },
            2);
        noteBench("excel.import_itemised_one_item",
            QStringLiteral("%1 rows, %2 bills under one work item (%3 ledger nodes) against 50 items of them (%4); "
                           "goal ratio <= 1.5")
                .arg(kRows)
                .arg(kRows - 1)
                .arg(oneItemNodes)
                .arg(spreadNodes)
                .toStdString());
        reportBench("excel.import_itemised_one_item", placed.ours, placed.base);
    }
    UninstallTenderModules();
    return 0;
}
