#include "platform/XlsReader.h"

#include "platform/XlsCells.h"
#include "platform/XlsCompoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace
{

QString damagedMessage(const QString& path)
{
    return QStringLiteral("无法读取Excel文件“%1”，文件已损坏或不是Excel 97-2003工作簿(.xls)。").arg(path);
}

QString rangeMessage(const QString& path)
{
    return QStringLiteral("Excel文件“%1”的行数或列数超出了可以导入的范围。").arg(path);
}

QString excel95Message(const QString& path)
{
    return QStringLiteral(
        "无法读取Excel文件“%1”：这是较早的Excel 5.0/95工作簿。请在Excel中将它另存为Excel 97-2003工作簿(.xls)"
        "或Excel工作簿(.xlsx)后再导入。")
        .arg(path);
}

// The workbook stream starts with the BOF record of its globals, whose first
// field is the format's version: 0x0500 for Excel 5.0/95, 0x0600 for Excel
// 97-2003.
bool isExcel95(const QByteArray& stream)
{
    constexpr uint16_t kBof = 0x0809;
    constexpr uint16_t kBiff5 = 0x0500;
    return stream.size() >= 6 && XlsField16(stream, 0) == kBof && XlsField16(stream, 2) >= 2
        && XlsField16(stream, 4) == kBiff5;
}

// Thrown out of the cell reader's hands when a sheet holds more cells than
// the reader keeps.
struct CellsBeyondLimit {
};

std::optional<double> plainNumber(const QString& text)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::vector<XlsMergedRange> ReadXlsActiveSheetCells(const QString& path, qint64 maxStrings,
    const std::function<void(int row, int column, XlsCellValue&& value)>& onCell)
{
    if (!QFileInfo(path).isFile())
        throw EXlsReader(QStringLiteral("文件“%1”不存在。").arg(path));

    // Cells under a merged area read as empty: a sheet whose merged areas
    // cannot be found is refused rather than read in part.
    QFile file(path);
    std::optional<QByteArray> stream;
    if (file.open(QIODevice::ReadOnly))
        stream = ReadXlsWorkbookStream(file.readAll());
    if (stream && isExcel95(*stream))
        throw EXlsReader(excel95Message(path), QStringLiteral("BIFF5 workbook stream"));
    std::optional<XlsActiveSheet> active;
    if (stream)
        active = ReadXlsActiveSheetOfStream(*stream);
    if (!active)
        throw EXlsReader(damagedMessage(path), QStringLiteral("compound file or BIFF records unreadable"));
    if (active->enciphered)
        throw EXlsReader(QStringLiteral("Excel文件“%1”设有密码保护，无法读取。").arg(path));

    try {
        ReadXlsSheetCells(*stream, active->offset, maxStrings, onCell);
    } catch (const XlsStructureBroken&) {
        throw EXlsReader(damagedMessage(path), QStringLiteral("cell records unreadable"));
    } catch (const XlsTooManyStrings&) {
        throw EXlsReader(rangeMessage(path), QStringLiteral("more than %1 shared strings").arg(maxStrings));
    }
    return std::move(active->mergedRanges);
}

XlsReader::XlsReader(const QString& path, qint64 maxCells)
{
    try {
        m_merged = ReadXlsActiveSheetCells(path, maxCells,
            [&](int row, int column, XlsCellValue&& value) { keep(row, column, std::move(value), maxCells); });
    } catch (const CellsBeyondLimit&) {
        throw EXlsReader(rangeMessage(path), QStringLiteral("more than %1 cells").arg(maxCells));
    }
    m_rowCount = int(m_rows.size());
}

void XlsReader::keep(int row, int column, XlsCellValue&& value, qint64 maxCells)
{
    // The rows grow as cells come; the cells they hold, counted up to each
    // row's last cell, never pass maxCells, however often a hostile file
    // stores one cell.
    if (!value.numeric && value.text.isEmpty())
        return;
    if (row >= int(m_rows.size()))
        m_rows.resize(size_t(row) + 1);
    std::vector<Cell>& line = m_rows[size_t(row)];
    if (column >= int(line.size())) {
        m_slots += qint64(column) + 1 - qint64(line.size());
        if (m_slots > maxCells)
            throw CellsBeyondLimit {};
        line.resize(size_t(column) + 1);
    }
    line[size_t(column)] = Cell { value.numeric, value.number, std::move(value.text) };
    m_columnCount = std::max(m_columnCount, column + 1);
}

const XlsReader::Cell* XlsReader::cellAt(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount)
        return nullptr;
    const std::vector<Cell>& line = m_rows[static_cast<size_t>(row)];
    if (column >= static_cast<int>(line.size()))
        return nullptr;
    return &line[static_cast<size_t>(column)];
}

QString XlsReader::cellText(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    if (!cell)
        return {};
    if (cell->numeric)
        return QString::number(cell->number, 'g', QLocale::FloatingPointShortest);
    return cell->text;
}

std::optional<double> XlsReader::cellNumber(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    if (!cell)
        return std::nullopt;
    if (cell->numeric)
        return cell->number;
    return plainNumber(cell->text);
}
