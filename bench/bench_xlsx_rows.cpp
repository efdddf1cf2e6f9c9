// excel.rows: reading a 60,000-row sheet of a signed-contract bills list
// (.xlsx, every row its own texts and numbers) against reading a 6,000-row
// sheet of the same kind ten times, in the same run: a reader whose time
// grows with the rows alone stays near 1. Goal ratio <= 1.3.
#include "bench/BenchHome.h"
#include "bench/BenchReport.h"
#include "exchange/excel/ExcelSheet.h"

#include <QCoreApplication>
#include <QFile>
#include <xlsxwriter.h>

namespace
{

// A signed-contract bills list: code, name, unit, quantity, price, amount,
// drawing, place, measuring rule, work content, remark.
void writeBillsWorkbook(const QString& path, int rows)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    const char* headers[]
        = { "清单编号", "名称", "单位", "数量", "单价", "合价", "图号", "部位", "计量规则", "工程内容", "备注" };
    for (int c = 0; c < 11; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r);
        const QByteArray number = QByteArray::number(r);
        const QByteArray code = QByteArray::number(200 + r % 90) + "-" + QByteArray::number(r % 17 + 1) + "-" + number;
        worksheet_write_string(sheet, row, 0, code.constData(), nullptr);
        worksheet_write_string(
            sheet, row, 1, ("路基挖方（含土石方调配及弃方运输）第" + number + "段").constData(), nullptr);
        worksheet_write_string(sheet, row, 2, r % 3 ? "m3" : "m2", nullptr);
        worksheet_write_number(sheet, row, 3, 1000.25 + r, nullptr);
        worksheet_write_number(sheet, row, 4, 12.5 + r % 50, nullptr);
        worksheet_write_number(sheet, row, 5, (1000.25 + r) * (12.5 + r % 50), nullptr);
        worksheet_write_string(sheet, row, 6, ("S-" + QByteArray::number(r % 40) + "-" + number).constData(), nullptr);
        worksheet_write_string(
            sheet, row, 7, ("K" + QByteArray::number(r / 100) + "+" + number + "左幅").constData(), nullptr);
        worksheet_write_string(sheet, row, 8, "按设计图示尺寸以天然密实体积计算", nullptr);
        worksheet_write_string(sheet, row, 9, ("挖、装、运、卸及整修边坡，编号" + code).constData(), nullptr);
        if (r % 4 == 0)
            worksheet_write_string(sheet, row, 10, "含运距", nullptr);
    }
    workbook_close(book);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchHome home;

    constexpr int kSmall = 6000;
    constexpr int kLarge = 60000;
    const QString small = home.filePath(QStringLiteral("small.xlsx"));
    const QString large = home.filePath(QStringLiteral("large.xlsx"));
    writeBillsWorkbook(small, kSmall);
    writeBillsWorkbook(large, kLarge);
    noteBench("excel.rows", "a 60000-row .xlsx sheet against ten 6000-row ones; goal ratio <= 1.3");
    int largeRows = 0;
    int smallRows = 0;
    const BenchTimes read = bestAlternating({ [&] { largeRows = LoadExcelSheet(large).RowCount(); } }, { [&] {
        for (int i = 0; i < 10; ++i)
            smallRows += LoadExcelSheet(small).RowCount();
    } },
        5);
    if (largeRows != kLarge + 1 || smallRows != 5 * 10 * (kSmall + 1))
        noteBench("excel.rows", "unexpected rows: " + std::to_string(largeRows) + ", " + std::to_string(smallRows));
    reportBench("excel.rows", read.ours, read.base);
    return 0;
}
