/*
 * Holds sheets of rows and cells in memory and writes them out through XlsxWorkbook. Callers fill
 * a sheet through Row and Cell, which grow the vectors as needed, and SaveToFile then passes each
 * sheet to writeSheet. That sends the page set-up and column widths first, then goes down the
 * rows, turning each filled cell into a format and a text, number or merge.
 */
#include "printcom/output/TWorkbook.h"

#include "platform/XlsxWorkbook.h"
#include "printcom/template/PrintComUtils.h"

#include <algorithm>

// Growing Rows may move the rows, so a reference from an earlier call must not be used after one
// that adds rows. n must not be negative.
TWorkbookRow& TWorkbookSheet::Row(int n)
{
    if (int(Rows.size()) <= n)
        Rows.resize(size_t(n) + 1);
    return Rows[size_t(n)];
}

TWorkbookCell& TWorkbookSheet::Cell(int row, int col)
{
    std::vector<TWorkbookCell>& cells = Row(row).Cells;
    if (int(cells.size()) <= col)
        cells.resize(size_t(col) + 1);
    return cells[size_t(col)];
}

void TWorkbookSheet::DeleteRow(int n)
{
    if (n >= 0 && n < int(Rows.size()))
        Rows.erase(Rows.begin() + n);
}

void TWorkbookSheet::SetColumnWidth(int col, int pixels)
{
    // Columns skipped over get -1, for which writeSheet sets no width.
    if (int(ColumnWidths.size()) <= col)
        ColumnWidths.resize(size_t(col) + 1, -1);
    ColumnWidths[size_t(col)] = pixels;
}

TWorkbookSheet& TWorkbook::AddSheet(const QString& name)
{
    // Each sheet is allocated on its own, so the returned reference stays valid when more sheets
    // are added.
    m_sheets.push_back(std::make_unique<TWorkbookSheet>(name));
    return *m_sheets.back();
}

namespace
{

// The spreadsheet's rotation (91..180 downward) as libxlsxwriter's angle.
int rotationAngle(int rotation)
{
    // 45 stays 45, while 135 becomes -45 and 180 becomes -90.
    return rotation > 90 ? -(rotation - 90) : rotation;
}

XlsxCellStyle styleOf(const TWorkbookCell& cell)
{
    XlsxCellStyle style;
    style.hAlign = cell.HAlign;
    style.vAlign = cell.VAlign;
    style.wrap = cell.Wrap;
    style.shrink = cell.Shrink && !cell.Wrap;
    style.fontName = cell.FontName;
    style.fontSize = cell.FontSize;
    style.bold = cell.Bold;
    style.italic = cell.Italic;
    style.underline = cell.Underline;
    style.strikeOut = cell.StrikeOut;
    style.rotation = rotationAngle(cell.Rotation);
    if (cell.IsNumber)
        style.numberFormat = cell.NumberFormat;
    std::copy(std::begin(cell.Borders), std::end(cell.Borders), std::begin(style.borders));
    return style;
}

double inches(const QString& centimetres)
{
    // An empty or unreadable text gives -1 in place of a margin; 2.54 gives 1.
    bool ok = false;
    const double cm = centimetres.toDouble(&ok);
    return ok ? cm / 2.54 : -1;
}

XlsxPageSetup pageSetupOf(const TWorkbookPageSetup& setup)
{
    XlsxPageSetup page;
    page.paper = setup.PaperCode;
    page.landscape = setup.Landscape;
    page.left = inches(setup.MarginLeft);
    page.right = inches(setup.MarginRight);
    page.top = inches(setup.MarginTop);
    page.bottom = inches(setup.MarginBottom);
    // A report page is as wide as the paper less the template's margins;
    // the spreadsheet's own column widths and margins make it a little
    // wider, which must not put its right columns on a sheet of their own.
    page.fitToWidth = true;
    return page;
}

struct Area {
    int row, col, lastRow, lastCol;
    bool overlaps(const Area& o) const
    {
        // The last row and column belong to the area, so two areas that share a single cell
        // overlap.
        return row <= o.lastRow && o.row <= lastRow && col <= o.lastCol && o.col <= lastCol;
    }
};

void writeSheet(XlsxWorkbook& book, const TWorkbookSheet& sheet)
{
    book.AddSheet(sheet.Name);
    XlsxPageSetup page = pageSetupOf(sheet.Setup);
    page.rowBreaks = sheet.PageStarts;
    book.PageSetup(page);
    for (size_t c = 0; c < sheet.ColumnWidths.size(); ++c) {
        if (sheet.ColumnWidths[c] >= 0)
            book.ColumnWidthPixels(int(c), sheet.ColumnWidths[c]);
    }
    // A workbook with overlapping merges does not open: only merges reaching
    // the current row can overlap the ones starting in it.
    std::vector<Area> merged;
    for (size_t r = 0; r < sheet.Rows.size(); ++r) {
        // Rows are visited in order, so an area ending in row 4 cannot matter from row 5 on.
        std::erase_if(merged, [&](const Area& a) { return a.lastRow < int(r); });
        const TWorkbookRow& row = sheet.Rows[r];
        if (row.Height >= 0)
            book.RowHeightPixels(int(r), row.Height);
        for (size_t c = 0; c < row.Cells.size(); ++c) {
            const TWorkbookCell& cell = row.Cells[c];
            if (!cell.Filled)
                continue;
            lxw_format* format = book.Format(styleOf(cell));
            // A span below 1 counts as 1; RowSpan 2 at row 3 gives lastRow 4.
            const Area area { int(r), int(c), int(r) + std::max(1, cell.RowSpan) - 1,
                int(c) + std::max(1, cell.ColSpan) - 1 };
            const bool spans = area.lastRow > area.row || area.lastCol > area.col;
            // A cell whose span would overlap an earlier merge is written alone, in its own place.
            if (spans && std::none_of(merged.begin(), merged.end(), [&](const Area& a) { return a.overlaps(area); })) {
                merged.push_back(area);
                book.Merge(
                    area.row, area.col, area.lastRow, area.lastCol, cell.IsNumber ? QString() : cell.Text, format);
            } else if (!cell.IsNumber) {
                book.Text(int(r), int(c), cell.Text, format);
            }
            // Comes after Merge, which is given an empty text for a number, so that the value is
            // what the first cell ends up with.
            if (cell.IsNumber)
                book.Number(int(r), int(c), cell.Number, format);
        }
    }
}

} // namespace

void TWorkbook::SaveToFile(const QString& fileName) const
{
    WriteXlsxAside(fileName, [&](XlsxWorkbook& book) {
        for (const auto& sheet : m_sheets)
            writeSheet(book, *sheet);
        // The file gets a blank sheet even when none was added.
        if (m_sheets.empty())
            book.AddSheet();
    });
}
