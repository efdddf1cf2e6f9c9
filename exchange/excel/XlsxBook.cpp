/*
 * Fills an export's single sheet through the shared workbook writer, turning each XlsxStyle into
 * that writer's format on the way, then puts the finished file in place. Overloads with a style
 * look the format up on every call, those with a lxw_format* skip that. Callers write cells, call
 * Close, and only then pass the same path to FinishExcelExport, which copies the file from disk.
 */
#include "exchange/excel/XlsxBook.h"

#include "exchange/excel/ExcelSheet.h"
#include "platform/DurableFile.h"
#include "platform/FileNames.h"
#include "platform/XlsxTarget.h"

#include <QFile>
#include <cstdio>

namespace
{

// Handed to m_book as its error callback, so failures it reports arrive as EExcelFile; it must
// throw, never return.
[[noreturn]] void raiseExcelFile(const QString& userMessage, const QString& detail)
{
    throw EExcelFile(userMessage, detail);
}

} // namespace

XlsxBook::XlsxBook(const QString& path)
    : m_book(path, raiseExcelFile)
{
    m_book.AddSheet();
}

lxw_format* XlsxBook::Format(const XlsxStyle& style)
{
    XlsxCellStyle cell;
    cell.hAlign = style.hAlign;
    cell.vAlign = style.vAlign;
    cell.wrap = style.wrap;
    cell.fontName = style.fontName;
    cell.fontSize = style.fontSize;
    cell.decimals = style.decimals;
    return m_book.Format(cell);
}

void XlsxBook::Text(int row, int col, const QString& text, const XlsxStyle& style)
{
    m_book.Text(row, col, text, Format(style));
}

void XlsxBook::Text(int row, int col, const QString& text, lxw_format* format)
{
    m_book.Text(row, col, text, format);
}

void XlsxBook::Number(int row, int col, double value, const XlsxStyle& style, bool zeroEmpty)
{
    // Compares the unrounded value: with two decimals 0.004 is still written as a number, while 0
    // becomes a blank cell that keeps its style.
    if (zeroEmpty && value == 0) {
        Blank(row, col, style);
        return;
    }
    m_book.Number(row, col, value, Format(style));
}

void XlsxBook::Blank(int row, int col, const XlsxStyle& style)
{
    m_book.Blank(row, col, Format(style));
}

void XlsxBook::Number(int row, int col, double value, lxw_format* format)
{
    m_book.Number(row, col, value, format);
}

void XlsxBook::Blank(int row, int col, lxw_format* format)
{
    m_book.Blank(row, col, format);
}

void XlsxBook::Merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, const XlsxStyle& style)
{
    m_book.Merge(firstRow, firstCol, lastRow, lastCol, text, Format(style));
}

void XlsxBook::ColumnWidth(int col, int pixels)
{
    m_book.ColumnWidthPixels(col, pixels);
}

void XlsxBook::RowHeight(int row, int pixels)
{
    m_book.RowHeightPixels(row, pixels);
}

void XlsxBook::Close()
{
    m_book.Close();
}

QString FinishExcelExport(const QString& tempFile, const QString& target)
{
    // Must write to the path it is given, which can differ from target when ".xls" becomes
    // ".xlsx".
    const auto copy = [&tempFile](const QString& file) {
        // Written beside the target, then moved over it in one step.
        const QString aside = ClaimedSideFileName(file);
        if (!QFile::copy(tempFile, aside))
            throw EExcelFile(QStringLiteral("无法写入文件“%1”。").arg(file));
        if (SyncAndRename(aside, file) != 0) {
            QFile::remove(aside);
            throw EExcelFile(QStringLiteral("无法写入文件“%1”。").arg(file));
        }
        return QStringList { file };
    };
    // value(0) yields an empty string for an empty list, where indexing would be invalid.
    return WriteXlsxNamed(target, copy, XlsxReplace::Always).value(0);
}
