#include "platform/XlsReader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <freexl.h>

namespace
{

QString damagedMessage(const QString& path)
{
    return QStringLiteral("无法读取Excel文件“%1”，文件已损坏或不是Excel 97-2003工作簿(.xls)。").arg(path);
}

QString codeDetail(const char* step, int code)
{
    return QStringLiteral("freexl %1 failed with code %2").arg(QLatin1String(step)).arg(code);
}

// Closes the freexl handle on every way out of the constructor.
class FreexlHandle
{
public:
    ~FreexlHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    const void* get() const { return m_handle; }
    const void** out() { return &m_handle; }

private:
    const void* m_handle = nullptr;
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

XlsReader::XlsReader(const QString& path, qint64 maxCells)
{
    if (!QFileInfo(path).isFile())
        throw EXlsReader(QStringLiteral("文件“%1”不存在。").arg(path));

    // Cells under a merged area read as empty: a sheet whose merged areas
    // cannot be found is refused rather than read in part. The structure is
    // checked before freexl opens the file: freexl trusts it, and a damaged
    // or hostile one makes it read outside its buffers or fill all memory.
    QFile file(path);
    std::optional<XlsActiveSheet> active;
    if (file.open(QIODevice::ReadOnly))
        active = ReadXlsActiveSheet(file.readAll());
    if (!active)
        throw EXlsReader(damagedMessage(path), QStringLiteral("compound file or BIFF records unreadable"));
    m_merged = std::move(active->mergedRanges);
    // freexl sets every declared cell aside when it opens the file.
    if (active->cellsSetAside > maxCells)
        throw EXlsReader(QStringLiteral("Excel文件“%1”的行数或列数超出了可以导入的范围。").arg(path),
            QStringLiteral("%1 cells declared").arg(active->cellsSetAside));

    FreexlHandle handle;
    int rc = freexl_open(QFile::encodeName(path).constData(), handle.out());
    if (rc != FREEXL_OK)
        throw EXlsReader(damagedMessage(path), codeDetail("open", rc));

    unsigned int info = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw EXlsReader(QStringLiteral("Excel文件“%1”设有密码保护，无法读取。").arg(path));
    unsigned int sheets = 0;
    rc = freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc != FREEXL_OK)
        throw EXlsReader(damagedMessage(path), codeDetail("get_info", rc));
    if (sheets == 0)
        throw EXlsReader(QStringLiteral("Excel文件“%1”中没有工作表。").arg(path));

    // freexl lists every sheet of the workbook, as the window's tab index
    // counts them.
    if (unsigned(active->index) >= sheets)
        throw EXlsReader(damagedMessage(path), QStringLiteral("active sheet %1 of %2").arg(active->index).arg(sheets));
    rc = freexl_select_active_worksheet(handle.get(), static_cast<unsigned short>(active->index));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(handle.get(), &rows, &columns);
    if (rc != FREEXL_OK)
        throw EXlsReader(damagedMessage(path), codeDetail("worksheet", rc));

    m_rowCount = static_cast<int>(rows);
    m_columnCount = columns;
    m_rows.resize(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        std::vector<Cell>& line = m_rows[r];
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            rc = freexl_get_cell_value(handle.get(), r, c, &value);
            if (rc != FREEXL_OK)
                throw EXlsReader(damagedMessage(path), codeDetail("get_cell_value", rc));
            Cell cell;
            switch (value.type) {
            case FREEXL_CELL_NULL:
                continue;
            case FREEXL_CELL_INT:
                cell.numeric = true;
                cell.number = value.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.numeric = true;
                cell.number = value.value.double_value;
                break;
            default: // texts, dates and times come as UTF-8 text
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            }
            if (line.empty())
                line.resize(columns);
            line[c] = std::move(cell);
        }
    }
}

const XlsReader::Cell* XlsReader::cellAt(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columnCount)
        return nullptr;
    const std::vector<Cell>& line = m_rows[static_cast<size_t>(row)];
    if (line.empty())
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
