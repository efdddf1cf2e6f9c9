// excel.import_deal: "导入签约合同清单Excel" of a 50,000-row bill list (.xlsx,
// a title row, the six columns, some bills refined by lettered sub-bills)
// into a tender whose ledger holds 50,000 bills, the whole import as the
// window runs it; against reading the same workbook alone with the same
// reader (LoadExcelSheet), in the same run. Goal ratio <= 3.
#include "bench/BenchReport.h"
#include "dataset/TndDataSet.h"
#include "exchange/excel/ExcelSheet.h"
#include "exchange/excel/TDealBillsExcelImport.h"
#include "measure/TenderModules.h"
#include "measure/contract/TContractModules.h"
#include "measure/contract/TDealBillsData.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "tools/TenderGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    QDir().mkpath(GetDataPath());
    QDir().mkpath(GetProjectsPath());
    QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath());
    InstallTenderModules();
    {
        TenderSpec spec;
        spec.bills = kLedgerBills;
        spec.seed = 3;
        writeTenderFile(GetProjectsPath() + QStringLiteral("bench.tnd"), spec);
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
    }
    UninstallTenderModules();
    return 0;
}
