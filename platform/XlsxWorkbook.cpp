/*
 * Wraps libxlsxwriter so that its error codes become exceptions and equal cell styles share one
 * format. A caller adds a sheet, gets formats for its styles, writes cells and layout to the
 * current sheet, then closes, which is when the file is put together. Status codes of the library
 * go through check, which hands a failure to the raiser. WriteXlsxAside runs that sequence on a
 * side file and renames it over the target only after the close has succeeded.
 */
#include "platform/XlsxWorkbook.h"

#include "platform/DurableFile.h"
#include "platform/FileNames.h"
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <xlsxwriter.h>

namespace
{

[[noreturn]] void raiseXlsxFile(const QString& userMessage, const QString& detail)
{
    throw EXlsxFile(userMessage, detail);
}

uint8_t lineStyle(int line)
{
    switch (line) {
    case XlsxCellStyle::Thin:
        return LXW_BORDER_THIN;
    case XlsxCellStyle::Medium:
        return LXW_BORDER_MEDIUM;
    case XlsxCellStyle::Thick:
        return LXW_BORDER_THICK;
    default:
        return LXW_BORDER_NONE;
    }
}

void setBorders(lxw_format* f, const XlsxCellStyle& style)
{
    using Setter = void (*)(lxw_format*, uint8_t);
    using ColorSetter = void (*)(lxw_format*, lxw_color_t);
    static const Setter setters[4] = { format_set_left, format_set_right, format_set_top, format_set_bottom };
    static const ColorSetter colors[4]
        = { format_set_left_color, format_set_right_color, format_set_top_color, format_set_bottom_color };
    // The two tables and style.borders share one order, so a single index picks the setter, the
    // colour setter and the line of the same side.
    for (int side = 0; side < 4; ++side) {
        if (style.borders[side] == XlsxCellStyle::NoLine)
            continue;
        setters[side](f, lineStyle(style.borders[side]));
        colors[side](f, LXW_COLOR_BLACK);
    }
}

void setFont(lxw_format* f, const XlsxCellStyle& style)
{
    if (!style.fontName.isEmpty())
        format_set_font_name(f, style.fontName.toUtf8().constData());
    if (style.fontSize > 0)
        format_set_font_size(f, style.fontSize);
    if (style.charset >= 0)
        format_set_font_charset(f, uint8_t(style.charset));
    if (style.bold)
        format_set_bold(f);
    if (style.italic)
        format_set_italic(f);
    if (style.underline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (style.strikeOut)
        format_set_font_strikeout(f);
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const QString& path, Raiser raiser, const QString& shownName)
    : m_path(path)
    , m_shownName(shownName.isEmpty() ? path : shownName)
    , m_raiser(raiser ? raiser : raiseXlsxFile)
{
    // libxlsxwriter opens the output only when the book is closed, so a path that cannot be
    // written shows up there and not here.
    m_book = workbook_new(QFile::encodeName(path).constData());
    if (!m_book)
        m_raiser(QStringLiteral("无法创建Excel文件“%1”。").arg(m_shownName), {});
}

XlsxWorkbook::~XlsxWorkbook()
{
    // Closing is also how the library frees the book with its sheets and formats. The result is
    // dropped because a destructor must not throw. After Close the pointer is null and nothing is
    // left to do.
    if (m_book)
        workbook_close(m_book);
}

void XlsxWorkbook::check(int error, const char* step) const
{
    if (error != LXW_NO_ERROR)
        m_raiser(QStringLiteral("写入Excel文件“%1”失败。").arg(m_shownName),
            QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

lxw_worksheet* XlsxWorkbook::sheet() const
{
    // A cell or layout call made before the first AddSheet raises here, before the library gets a
    // null sheet.
    if (!m_sheet)
        m_raiser(QStringLiteral("写入Excel文件“%1”失败。").arg(m_shownName), QStringLiteral("no worksheet"));
    return m_sheet;
}

void XlsxWorkbook::AddSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    // The library numbers the sheet itself when given nullptr, and returns null for a name it
    // refuses, such as a duplicate or one that is too long.
    m_sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : utf8.constData());
    if (!m_sheet)
        m_raiser(QStringLiteral("写入Excel文件“%1”失败：工作表名“%2”不可用。").arg(m_shownName, name), {});
}

lxw_format* XlsxWorkbook::Format(const XlsxCellStyle& style)
{
    auto key = style.key();
    // Each style is turned into a format once per workbook. The pointer belongs to the workbook,
    // so a caller must neither free it nor use it after Close.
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
    if (style.shrink)
        format_set_shrink(f);
    if (style.rotation != 0)
        format_set_rotation(f, int16_t(style.rotation));
    setFont(f, style);
    setBorders(f, style);
    // A format code given outright wins over decimals. Otherwise decimals 0 gives "0", 2 gives
    // "0.00", and -1 sets no format.
    if (!style.numberFormat.isEmpty())
        format_set_num_format(f, style.numberFormat.toUtf8().constData());
    else if (style.decimals >= 0)
        format_set_num_format(f, style.decimals == 0 ? "0" : ("0." + QByteArray(style.decimals, '0')).constData());
    m_formats.emplace(std::move(key), f);
    return f;
}

void XlsxWorkbook::Text(int row, int col, const QString& text, lxw_format* format)
{
    // An empty text becomes a blank cell that still carries its format, so its borders show.
    if (text.isEmpty()) {
        Blank(row, col, format);
        return;
    }
    check(worksheet_write_string(sheet(), lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), format),
        "write_string");
}

void XlsxWorkbook::Number(int row, int col, double value, lxw_format* format)
{
    check(worksheet_write_number(sheet(), lxw_row_t(row), lxw_col_t(col), value, format), "write_number");
}

void XlsxWorkbook::Blank(int row, int col, lxw_format* format)
{
    check(worksheet_write_blank(sheet(), lxw_row_t(row), lxw_col_t(col), format), "write_blank");
}

void XlsxWorkbook::Merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, lxw_format* format)
{
    // The library refuses to merge a single cell, so a caller with a one-cell area has to use
    // Text.
    check(worksheet_merge_range(sheet(), lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow),
              lxw_col_t(lastCol), text.toUtf8().constData(), format),
        "merge_range");
}

void XlsxWorkbook::ColumnWidth(int col, double width)
{
    check(worksheet_set_column(sheet(), lxw_col_t(col), lxw_col_t(col), width, nullptr), "set_column");
}

void XlsxWorkbook::RowHeight(int row, double points)
{
    check(worksheet_set_row(sheet(), lxw_row_t(row), points, nullptr), "set_row");
}

// Up to 12 pixels, one character with its padding, the width scales in proportion: 6 pixels give
// 0.5. Above that the padding comes off first: 75 pixels give (75 - 5) / 7 = 10.
void XlsxWorkbook::ColumnWidthPixels(int col, int pixels)
{
    // The spreadsheet's character widths of its default font: 7 pixels a
    // character and 5 of padding.
    ColumnWidth(col, pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0);
}

void XlsxWorkbook::RowHeightPixels(int row, int pixels)
{
    // 96 pixels and 72 points both make an inch, so 20 pixels become 15 points.
    RowHeight(row, pixels * 0.75);
}

void XlsxWorkbook::PageSetup(const XlsxPageSetup& setup)
{
    lxw_worksheet* ws = sheet();
    if (setup.paper > 0)
        worksheet_set_paper(ws, uint8_t(setup.paper));
    if (setup.landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    // The library keeps its own default for a margin below 0, so -1 can be passed on as it is.
    worksheet_set_margins(ws, setup.left, setup.right, setup.top, setup.bottom);
    if (setup.fitToWidth)
        worksheet_fit_to_pages(ws, 1, 0);
    // Row 0 cannot start a page of its own, and the list ends at a 0.
    std::vector<lxw_row_t> breaks;
    // The first kMaxRowBreaks usable rows are kept and the rest dropped without an error.
    for (int row : setup.rowBreaks) {
        if (row > 0 && int(breaks.size()) < XlsxPageSetup::kMaxRowBreaks)
            breaks.push_back(lxw_row_t(row));
    }
    if (!breaks.empty()) {
        breaks.push_back(0);
        check(worksheet_set_h_pagebreaks(ws, breaks.data()), "set_h_pagebreaks");
    }
}

void XlsxWorkbook::Properties(const QString& author, const QString& company)
{
    // libxlsxwriter copies the texts.
    QByteArray authorText = author.toUtf8();
    QByteArray companyText = company.toUtf8();
    // The struct only borrows its pointers, so both byte arrays have to outlive the call below.
    lxw_doc_properties properties {};
    properties.author = authorText.data();
    properties.company = companyText.data();
    check(workbook_set_properties(m_book, &properties), "set_properties");
}

void XlsxWorkbook::Close()
{
    lxw_workbook* book = m_book;
    // workbook_close frees the book even when it reports an error. The member is cleared first, or
    // a raise from check would let the destructor close the book a second time.
    m_book = nullptr;
    check(workbook_close(book), "close");
}

void WriteXlsxAside(const QString& fileName, const std::function<void(XlsxWorkbook&)>& fill)
{
    const QString aside = ClaimedSideFileName(fileName);
    // The book lives inside the try block, so when fill throws, its destructor closes it, possibly
    // writing the side file, before the handler removes that file.
    try {
        XlsxWorkbook book(aside, nullptr, fileName);
        fill(book);
        book.Close();
    } catch (...) {
        QFile::remove(aside);
        throw;
    }
    // An empty side file counts as a failure even when Close reported none, so it cannot replace
    // the user's file.
    if (QFileInfo(aside).size() > 0 && SyncAndRename(aside, fileName) == 0)
        return;
    QFile::remove(aside);
    throw EXlsxFile(QStringLiteral("无法写入文件“%1”。").arg(fileName));
}
