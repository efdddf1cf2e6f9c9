/*
 * Turns a grid source into a workbook: the column widths first, then the cells row by row, each
 * with its alignment and font converted to a style. The book is built in the base's temporary file
 * and has to be closed before Finish passes that file to the target.
 */
#include "exchange/excel/TExcelExportor.h"

#include "exchange/excel/XlsxBook.h"
#include "platform/UserInteraction.h"

namespace
{

struct ProgressGuard {
    ~ProgressGuard() { CloseProgressHint(); }
};

XlsxStyle styleOf(const IExcelGridSource::Cell& cell, bool wrap)
{
    XlsxStyle style;
    // Bits above the low seven are dropped: 133 (128 + 5) reads as 5, vertical 1 and horizontal 2.
    const int align = cell.textAlign & 0x7f;
    if (cell.textAlign >= 0 && align <= 8) {
        style.vAlign = align / 3;
        style.hAlign = align % 3;
    }
    style.wrap = wrap;
    style.fontName = cell.fontName;
    style.fontSize = cell.fontSize;
    return style;
}

} // namespace

void TExcelExportor::ExportGrid(const IExcelGridSource& grid, const QString& fileName)
{
    const int rows = grid.RowCount();
    const int cols = grid.ColCount();
    ShowProgressHint(QStringLiteral("导出Excel表格数据"), rows, QString(), 0);
    // Declared before the book, so it is destroyed after it, also when an exception leaves the
    // export.
    const ProgressGuard progress;
    XlsxBook book(TempFile());
    for (int c = 0; c < cols; ++c)
        book.ColumnWidth(c, grid.ColWidth(c));
    for (int r = 0; r < rows; ++r) {
        if (r % 100 == 0 || r == rows - 1)
            UpdateProgressPro(QStringLiteral("导出第%1行数据").arg(r + 1), r + 1, 2, 2);
        book.RowHeight(r, grid.RowHeight(r));
        for (int c = 0; c < cols; ++c) {
            const IExcelGridSource::Cell cell = grid.GetCell(c, r);
            if (cell.col != c || cell.row != r)
                continue; // covered by a merged area written at its first cell
            const XlsxStyle style = styleOf(cell, grid.WrapText());
            // The merge test comes first, so a merged number cell is written as its displayed
            // text.
            if (cell.colSpan > 1 || cell.rowSpan > 1)
                book.Merge(r, c, r + cell.rowSpan - 1, c + cell.colSpan - 1, cell.text, style);
            else if (cell.number)
                book.Number(r, c, *cell.number, style);
            else
                book.Text(r, c, cell.text, style);
        }
    }
    book.Close();
    Finish(fileName);
}
