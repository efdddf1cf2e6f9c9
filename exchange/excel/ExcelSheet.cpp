#include "exchange/excel/ExcelSheet.h"

#include "exchange/excel/XlsxReader.h"
#include "platform/XlsReader.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <unordered_map>

const ExcelRow& ExcelSheet::Row(int index) const
{
    static const ExcelRow empty;
    return index >= 0 && index < RowCount() ? m_rows[size_t(index)] : empty;
}

QString ExcelSheet::Text(int row, int column) const
{
    const ExcelRow& r = Row(row);
    return column >= 0 && column < r.CellCount() ? r.cells[size_t(column)].text : QString();
}

ExcelCell& ExcelSheet::CellAt(int row, int column)
{
    if (row >= RowCount())
        m_rows.resize(size_t(row) + 1);
    std::vector<ExcelCell>& cells = m_rows[size_t(row)].cells;
    if (column >= static_cast<int>(cells.size()))
        cells.resize(size_t(column) + 1);
    return cells[size_t(column)];
}

bool ExcelSheet::MarkMergedAreas(const std::vector<ExcelMergedArea>& areas, qint64 maxCells)
{
    if (qint64(areas.size()) > maxCells)
        return false; // each area has a first cell of its own
    qint64 cells = 0;
    for (const ExcelRow& row : m_rows)
        cells += row.CellCount();
    std::unordered_map<int, int> widths; // per row, the width the areas need
    for (const ExcelMergedArea& area : areas) {
        int& width = widths[area.row];
        width = std::max(width, area.column + 1);
    }
    for (const auto& [row, width] : widths)
        cells += std::max(0, width - Row(row).CellCount());
    if (cells > maxCells)
        return false;
    for (const ExcelMergedArea& area : areas) {
        ExcelCell& first = CellAt(area.row, area.column);
        first.rowSpan = area.rowSpan;
        first.colSpan = area.colSpan;
    }
    return true;
}

int ExcelColumnIndex(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int index = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        index = index * 26 + (u - u'A' + 1);
    }
    return index - 1;
}

QString ExcelColumnName(int index)
{
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString ExcelNumberText(double value)
{
    return QString::number(value, 'g', 15);
}

namespace
{

ExcelSheet loadXls(const QString& path, const ExcelReadLimits& limits)
{
    const XlsReader reader(path, limits.maxCells);
    if (reader.rowCount() > limits.maxRows || reader.columnCount() > limits.maxColumns
        || qint64(reader.rowCount()) * reader.columnCount() > limits.maxCells)
        throw EExcelFile(QStringLiteral("Excel文件“%1”的行数或列数超出了可以导入的范围。").arg(path));
    ExcelSheet sheet;
    sheet.Rows().resize(size_t(reader.rowCount()));
    for (int r = 0; r < reader.rowCount(); ++r) {
        // A row ends at its last cell that holds something.
        int last = reader.columnCount() - 1;
        while (last >= 0 && reader.cellText(r, last).isEmpty())
            --last;
        std::vector<ExcelCell>& cells = sheet.Rows()[size_t(r)].cells;
        cells.resize(size_t(last + 1));
        for (int c = 0; c <= last; ++c) {
            const std::optional<double> number = reader.cellNumber(r, c);
            const QString text = reader.cellText(r, c);
            // Numbers read as an .xlsx number reads; texts stay as stored
            // ("1.10" keeps its zero).
            const bool plain = number && text == QString::number(*number, 'g', QLocale::FloatingPointShortest);
            cells[size_t(c)].text = plain ? ExcelNumberText(*number) : text;
        }
    }
    std::vector<ExcelMergedArea> areas;
    for (const XlsMergedRange& range : reader.mergedRanges()) {
        if (range.lastRow >= limits.maxRows || range.lastColumn >= limits.maxColumns)
            continue; // as the .xlsx reader: a merge it cannot place leaves its cells plain
        areas.push_back({ range.firstRow, range.firstColumn, range.lastRow - range.firstRow + 1,
            range.lastColumn - range.firstColumn + 1 });
    }
    if (!sheet.MarkMergedAreas(areas, limits.maxCells))
        throw EExcelFile(QStringLiteral("无法导入Excel文件“%1”：单元格超过%2个。").arg(path).arg(limits.maxCells));
    return sheet;
}

} // namespace

ExcelSheet LoadExcelSheet(const QString& path, const ExcelReadLimits& limits)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw EExcelFile(QStringLiteral("文件“%1”不存在。").arg(path));
    if (info.size() > limits.maxFileBytes)
        throw EExcelFile(
            QStringLiteral("Excel文件“%1”太大，无法导入（最大%2 MB）。").arg(path).arg(limits.maxFileBytes >> 20));
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return XlsxReader(path, limits).TakeSheet();
    if (suffix == QLatin1String("xls")) {
        try {
            return loadXls(path, limits);
        } catch (const EXlsReader& error) {
            throw EExcelFile(error.userMessage(), error.detail());
        }
    }
    throw EExcelFile(QStringLiteral("无法识别文件“%1”的格式，请选择Excel文件(*.xls、*.xlsx)。").arg(path));
}
