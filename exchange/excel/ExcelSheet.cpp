/*
 * Reads a workbook's active sheet into rows of text cells and converts between column letters and
 * indexes. The loader checks that the file exists and its size, then picks a reader by the
 * extension. The .xls path fills the sheet cell by cell, counting what it will keep before it
 * makes room, and marks merged areas last. Failures on that path leave as EExcelFile, whichever
 * step raised them.
 */
#include "exchange/excel/ExcelSheet.h"

#include "exchange/excel/XlsxReader.h"
#include "platform/XlsReader.h"

#include <QFileInfo>
#include <algorithm>
#include <unordered_map>

const ExcelRow& ExcelSheet::Row(int index) const
{
    // Static, so that the reference handed out for a missing row stays valid after the call.
    static const ExcelRow empty;
    return index >= 0 && index < RowCount() ? m_rows[size_t(index)] : empty;
}

QString ExcelSheet::Text(int row, int column) const
{
    const ExcelRow& r = Row(row);
    return column >= 0 && column < r.CellCount() ? r.cells[size_t(column)].text : QString();
}

// Grows the sheet but never shrinks it; both indexes must be 0 or more. The reference may not hold
// after a later call that lengthens the same row, so use it at once.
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
    // Only the widest need of a row counts. A row of 3 cells with areas starting at columns 1 and
    // 6 needs 7 cells, so 4 are added to the count. A row past the end reads as empty and counts
    // in full.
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

// Takes small letters too. Three letters at most keep the number small: "ZZZ" is 18277, which is
// still past a sheet's last column, so callers check the range themselves.
int ExcelColumnIndex(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int index = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        // The letters are digits from 1 to 26, there is no zero: "AB" gives 1 * 26 + 2 = 28, less
        // 1 is 27.
        index = index * 26 + (u - u'A' + 1);
    }
    return index - 1;
}

QString ExcelColumnName(int index)
{
    QString letters;
    // The reverse, taking 1 off at each step for the missing zero. Index 27 starts with n = 28: 27
    // % 26 gives B, 27 / 26 leaves 1, which gives A. A negative index yields an empty text.
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString ExcelNumberText(double value)
{
    // Fifteen digits hide the binary remainder: 0.1 + 0.2 comes out as "0.3", not as
    // 0.30000000000000004.
    return QString::number(value, 'g', 15);
}

namespace
{

[[noreturn]] void refuse(const QString& path, const QString& why)
{
    throw EExcelFile(QStringLiteral("无法导入Excel文件“%1”：%2。").arg(path, why));
}

// The .xls reader hands the cells over one by one; the sheet keeps them as
// the .xlsx reader does, under the same limits on what it keeps: numbers as
// an .xlsx number reads, texts as stored ("1.10" keeps its zero).
ExcelSheet loadXls(const QString& path, const ExcelReadLimits& limits)
{
    ExcelSheet sheet;
    qint64 slots = 0; // kept cells, the empty ones left of a stored one too
    const std::vector<XlsMergedRange> merged
        = ReadXlsActiveSheetCells(path, limits.maxSharedStrings, [&](int row, int column, XlsCellValue&& value) {
              if (!value.numeric && value.text.isEmpty())
                  return;
              if (column >= limits.maxColumns)
                  refuse(path, ExcelTooManyColumns(limits));
              // Counts only what this cell adds to its row: at column 5 of a row with 2 cells that
              // is 4. The check comes before CellAt, so a sheet past the limit is refused before
              // the memory is taken.
              slots += std::max(0, column + 1 - sheet.Row(row).CellCount());
              if (slots > limits.maxCells)
                  refuse(path, ExcelTooManyCells(limits));
              sheet.CellAt(row, column).text = value.numeric ? ExcelNumberText(value.number) : std::move(value.text);
          });
    std::vector<ExcelMergedArea> areas;
    for (const XlsMergedRange& range : merged) {
        if (range.lastRow >= limits.maxRows || range.lastColumn >= limits.maxColumns)
            continue; // as the .xlsx reader: a merge it cannot place leaves its cells plain
        // First and last are both inside the range, hence the 1 added: rows 2 to 4 span 3.
        areas.push_back({ range.firstRow, range.firstColumn, range.lastRow - range.firstRow + 1,
            range.lastColumn - range.firstColumn + 1 });
    }
    if (!sheet.MarkMergedAreas(areas, limits.maxCells))
        refuse(path, ExcelTooManyCells(limits));
    return sheet;
}

} // namespace

QString ExcelTooManyCells(const ExcelReadLimits& limits)
{
    return QStringLiteral("单元格超过%1个").arg(limits.maxCells);
}

QString ExcelTooManyColumns(const ExcelReadLimits& limits)
{
    return QStringLiteral("列数超过%1列").arg(limits.maxColumns);
}

ExcelSheet LoadExcelSheet(const QString& path, const ExcelReadLimits& limits, const ExcelReadProgress& progress)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw EExcelFile(QStringLiteral("文件“%1”不存在。").arg(path));
    // Checked before the file is opened for reading. The shift by 20 turns bytes into the MB of
    // the message.
    if (info.size() > limits.maxFileBytes)
        throw EExcelFile(
            QStringLiteral("Excel文件“%1”太大，无法导入（最大%2 MB）。").arg(path).arg(limits.maxFileBytes >> 20));
    const QString suffix = info.suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return XlsxReader(path, limits, progress).TakeSheet();
    if (suffix == QLatin1String("xls")) {
        // Gives the reader's own errors the type callers expect. The refusals of loadXls have it
        // already and pass through.
        try {
            return loadXls(path, limits);
        } catch (const EXlsReader& error) {
            throw EExcelFile(error.userMessage(), error.detail());
        }
    }
    throw EExcelFile(QStringLiteral("无法识别文件“%1”的格式，请选择Excel文件(*.xls、*.xlsx)。").arg(path));
}
