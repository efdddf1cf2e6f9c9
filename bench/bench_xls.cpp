// xls.read_dates: reading an .xls sheet of 20,000 rows of 5 numbers, every
// one of them in a cell style that shows a date (half of them days, half
// 2,000,000,000, which is no day and reads as the number), against reading
// the same sheet with the numbers in the plain style, in the same run. A
// number shown as a date must cost about what any number costs.
#include "bench/BenchReport.h"
#include "platform/XlsReader.h"
#include "tests/support/XlsBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace
{

constexpr int kRows = 20000;
constexpr int kColumns = 5;

QByteArray record(uint16_t type, const QByteArray& data)
{
    return BiffRecord(type, data);
}

QByteArray le16(uint16_t value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value & 0xFF);
    bytes[1] = char(value >> 8);
    return bytes;
}

// The number format "yyyy-mm-dd" as format 164 and one cell style (the
// first, which every cell of the builder names) showing it.
QByteArray dateStyle()
{
    const QByteArray code = "yyyy-mm-dd";
    const QByteArray format = le16(164) + le16(uint16_t(code.size())) + QByteArray(1, '\0') + code;
    const QByteArray style = le16(0) + le16(164) + QByteArray(16, '\0');
    return record(0x041E, format) + record(0x00E0, style);
}

void writeSheet(const QString& path, bool dates)
{
    XlsTestSheet sheet { "S", {}, {} };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            sheet.numbers.push_back({ r, c, (r + c) % 2 ? 45413.0 + r % 1000 : 2e9 });
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(BuildXlsCompoundFile(BuildBiffWorkbook({ sheet }, 0, dates ? dateStyle() : QByteArray())).bytes);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    const QString dated = home.filePath(QStringLiteral("dates.xls"));
    const QString plain = home.filePath(QStringLiteral("plain.xls"));
    writeSheet(dated, true);
    writeSheet(plain, false);
    noteBench("xls.read_dates", "20000 rows of 5 numbers shown as dates, against plain numbers; goal ratio <= 2");
    QString first;
    int rows = 0;
    const BenchTimes times = bestAlternating(
        { [&] { first = XlsReader(dated).cellText(0, 1); } }, { [&] { rows = XlsReader(plain).rowCount(); } }, 5);
    if (first != QLatin1String("2024-05-01") || rows != kRows)
        noteBench("xls.read_dates", "unexpected cells: " + first.toStdString() + ", " + std::to_string(rows) + " rows");
    reportBench("xls.read_dates", times.ours, times.base);
    return 0;
}
