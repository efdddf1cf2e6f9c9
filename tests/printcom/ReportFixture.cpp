/*
 * Loads the flow-list template and fills its three flow fields with values that follow from the
 * row number, so that tests can work out what must be printed. A template must be loaded before
 * rows are filled, since the fields are found by ID. Each fill ends by paginating, and the page
 * capacity is read from that result.
 */
#include "tests/printcom/ReportFixture.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

bool FlowListReport::load(bool landscape)
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/flow_list.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray xml = file.readAll();
    if (landscape)
        xml.replace(QByteArray("[A4][纵]"), QByteArray("[A4][横]"));
    return LoadFromStream(xml);
}

void FlowListReport::fill(int rows)
{
    TFieldRec* number = FindFieldByID(1);
    TFieldRec* code = FindFieldByID(2);
    TFieldRec* amount = FindFieldByID(3);
    ASSERT_TRUE(number && code && amount);
    for (TFieldRec* field : { number, code, amount })
        SetValueCount(*field, rows);
    for (int i = 0; i < rows; ++i) {
        number->Values[i] = i + 1;
        code->Values[i] = QStringLiteral("BG-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        amount->Values[i] = 1000.0 + i * 12.5;
    }
    MarkDataFetched();
    Paginate();
}

void FlowListReport::fillPages(int pages)
{
    fill(1);
    ASSERT_GT(rowsPerPage(), 0);
    // One row beyond the full pages opens the last page: at 20 rows a page, 3 pages take 20 * 2 +
    // 1 = 41 rows.
    fill(rowsPerPage() * (pages - 1) + 1);
    ASSERT_EQ(GetPageCount(), pages);
}

int FlowListReport::rowsPerPage() const
{
    // A column count below 1 is taken as one column.
    return GetRowsPerPage() * std::max(1, Settings.ColumnsPerPage);
}
