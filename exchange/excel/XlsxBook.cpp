#include "exchange/excel/XlsxBook.h"

#include "exchange/excel/ExcelSheet.h"
#include "platform/UserInteraction.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <xlsxwriter.h>

XlsxBook::XlsxBook(const QString& path)
    : m_path(path)
{
    m_book = workbook_new(QFile::encodeName(path).constData());
    if (!m_book)
        throw EExcelFile(QStringLiteral("无法创建Excel文件“%1”。").arg(path));
    m_sheet = workbook_add_worksheet(m_book, nullptr);
}

XlsxBook::~XlsxBook()
{
    if (m_book)
        workbook_close(m_book);
}

void XlsxBook::check(int error, const char* step) const
{
    if (error != LXW_NO_ERROR)
        throw EExcelFile(QStringLiteral("写入Excel文件“%1”失败。").arg(m_path),
            QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

lxw_format* XlsxBook::format(const XlsxStyle& style)
{
    const auto key = style.key();
    if (auto it = m_formats.find(key); it != m_formats.end())
        return it->second;
    lxw_format* f = workbook_add_format(m_book);
    static const uint8_t horizontal[] = { LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT };
    static const uint8_t vertical[] = { LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER, LXW_ALIGN_VERTICAL_BOTTOM };
    if (style.hAlign >= 0 && style.hAlign <= 2)
        format_set_align(f, horizontal[style.hAlign]);
    if (style.vAlign >= 0 && style.vAlign <= 2)
        format_set_align(f, vertical[style.vAlign]);
    if (style.wrap)
        format_set_text_wrap(f);
    if (!style.fontName.isEmpty())
        format_set_font_name(f, style.fontName.toUtf8().constData());
    if (style.fontSize > 0)
        format_set_font_size(f, style.fontSize);
    if (style.decimals >= 0)
        format_set_num_format(f, style.decimals == 0 ? "0" : ("0." + QByteArray(style.decimals, '0')).constData());
    m_formats.emplace(key, f);
    return f;
}

void XlsxBook::Text(int row, int col, const QString& text, const XlsxStyle& style)
{
    Text(row, col, text, format(style));
}

void XlsxBook::Text(int row, int col, const QString& text, lxw_format* format)
{
    if (text.isEmpty()) {
        check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), format), "write_blank");
        return;
    }
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), format),
        "write_string");
}

void XlsxBook::Number(int row, int col, double value, const XlsxStyle& style, bool zeroEmpty)
{
    if (zeroEmpty && value == 0) {
        Blank(row, col, style);
        return;
    }
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, format(style)), "write_number");
}

void XlsxBook::Blank(int row, int col, const XlsxStyle& style)
{
    check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), format(style)), "write_blank");
}

void XlsxBook::Merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, const XlsxStyle& style)
{
    check(worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow),
              lxw_col_t(lastCol), text.toUtf8().constData(), format(style)),
        "merge_range");
}

void XlsxBook::ColumnWidth(int col, int pixels)
{
    // Excel's character widths of its default font: 7 pixels a character
    // and 5 of padding.
    const double width = pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
    check(worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), width, nullptr), "set_column");
}

void XlsxBook::RowHeight(int row, int pixels)
{
    check(worksheet_set_row(m_sheet, lxw_row_t(row), pixels * 0.75, nullptr), "set_row");
}

void XlsxBook::Close()
{
    lxw_workbook* book = m_book;
    m_book = nullptr;
    check(workbook_close(book), "close");
}

namespace
{

QString xlsxTarget(const QString& target)
{
    return target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive) ? target + QLatin1Char('x') : target;
}

} // namespace

QString FinishExcelExport(const QString& tempFile, const QString& target)
{
    const QString file = xlsxTarget(target);
    if (QFileInfo::exists(file) && !ShowQuestion(QStringLiteral("存在同名文件，是否替换？")))
        return {};
    // Written beside the target, then moved over it in one step.
    const QString aside = file + QStringLiteral(".part");
    QFile::remove(aside);
    if (!QFile::copy(tempFile, aside))
        throw EExcelFile(QStringLiteral("无法写入文件“%1”。").arg(file));
    if (std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(aside);
        throw EExcelFile(QStringLiteral("无法写入文件“%1”。").arg(file));
    }
    if (file != target)
        ShowInfo(QStringLiteral("本程序只写Excel 2007及以上格式的工作簿，已保存为“%1”。").arg(file));
    return file;
}
