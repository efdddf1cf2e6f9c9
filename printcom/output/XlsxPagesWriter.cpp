/*
 * Writes the report's output pages into an xlsx workbook, either all on one sheet or one sheet per
 * page. LayOutXlsxSheet first gathers the cell edges into a grid with shared columns, rows per
 * page and the merged ranges. SheetWriter then writes the pages cell by cell and afterwards the
 * merges, which need the first cells that writePage has stored. writeBook chooses the sheets and
 * their page setup, and the row breaks for a single sheet come out of SheetWriter, so that setup
 * is applied after the cells. Grid indexes count from 1, while the workbook's rows and columns
 * count from 0.
 */
#include "printcom/output/XlsxPagesWriter.h"

#include "platform/XlsxWorkbook.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/WorkbookCells.h"
#include "printcom/template/PaperSizes.h"
#include "printcom/template/PrintComUtils.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace
{

double round3(double value)
{
    return RoundEven(value * 1000) / 1000.0;
}

double roundDecimals2(double value)
{
    return RoundEven(value * 100) / 100.0;
}

// Pixels of a 96 dpi page to the spreadsheet's column width and row height.
double columnWidth(int pixels)
{
    // A width of 96 pixels gives 25.4 / 2.117, rounded to 11.998.
    return round3(pixels / 96.0 * 25.4 / 2.117);
}

double rowHeight(int pixels)
{
    // A height of 96 pixels gives 25.4 / 0.3612, rounded to 70.321.
    return round3(pixels / 96.0 * 25.4 / 0.3612);
}

int edgeIndex(const std::vector<int>& edges, int value)
{
    // Needs sorted edges. The layout has put the edges of its cells into the lists, so the first
    // edge not below the value is the value itself.
    return int(std::lower_bound(edges.begin(), edges.end(), value) - edges.begin());
}

void sortUnique(std::vector<int>& edges)
{
    std::sort(edges.begin(), edges.end());
    // std::unique removes only neighbouring repeats, hence the sort before it.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

std::vector<int> rowEdges(const TPageItem& page)
{
    // Edge 0 is there even for a page without cells, so the list is not empty and indexes from 1
    // mean the same on each page.
    std::vector<int> y { 0 };
    int lowest = 0;
    for (const TOutputCellRecord& cell : page.Cells) {
        y.push_back(cell.Top);
        y.push_back(cell.Bottom);
        lowest = std::max(lowest, cell.Bottom);
    }
    // Space below the content becomes one blank row after the lowest cell: lowest 900 and
    // BottomSpace 60 add an edge at 950, a row 50 pixels high. Up to 10 pixels add nothing.
    if (page.BottomSpace > 10)
        y.push_back(lowest + page.BottomSpace - 10);
    sortUnique(y);
    return y;
}

// The grid position of a cell: columns and rows count from 1 (edge 0 is the
// page's corner, before the first column).
struct GridSpan {
    int r, c, r2, c2;
};

// Finds the half-open range of rows r to r2 and columns c to c2 a cell covers, so r2 and c2 lie
// just past it.
GridSpan spanOf(const TXlsxSheetGrid& grid, size_t page, const TOutputCellRecord& cell)
{
    const std::vector<int>& y = grid.Y[page];
    GridSpan s { edgeIndex(y, cell.Top), edgeIndex(grid.X, cell.Left), edgeIndex(y, cell.Bottom),
        edgeIndex(grid.X, cell.Right) };
    // A cell starting at the page's corner has index 0 and is moved to the first row or column.
    // The ends are then raised so that each cell covers at least one row and one column, even one
    // of no height or width.
    s.r = std::max(s.r, 1);
    s.c = std::max(s.c, 1);
    s.r2 = std::max(s.r2, s.r + 1);
    s.c2 = std::max(s.c2, s.c + 1);
    return s;
}

bool overlaps(const TXlsxMerge& a, const TXlsxMerge& b)
{
    // Both ends are inclusive, so ranges sharing a single row and column count as overlapping.
    return a.FirstRow <= b.LastRow && b.FirstRow <= a.LastRow && a.FirstCol <= b.LastCol && b.FirstCol <= a.LastCol;
}

// The merges of one page, sorted by their text and without repeats; a
// range overlapping one kept before is dropped, since a workbook with
// overlapping merges does not open.
void addPageMerges(TXlsxSheetGrid& grid, size_t page, const TPageItem& item)
{
    const int offset = grid.RowOffsets[page];
    std::vector<TXlsxMerge> merges;
    for (const TOutputCellRecord& cell : item.Cells) {
        const GridSpan s = spanOf(grid, page, cell);
        if (s.r2 - s.r <= 1 && s.c2 - s.c <= 1)
            continue;
        // Goes from the grid's indexes from 1 with an open end to sheet positions from 0 with an
        // inclusive end. With offset 10, rows 2 to 4 and columns 1 to 4 become rows 11 to 12 and
        // columns 0 to 2, "A12:C13".
        TXlsxMerge m { s.r + offset - 1, s.c - 1, s.r2 - 2 + offset, s.c2 - 2, {} };
        m.Ref = ColumnName(m.FirstCol) + QString::number(m.FirstRow + 1) + QLatin1Char(':') + ColumnName(m.LastCol)
            + QString::number(m.LastRow + 1);
        merges.push_back(std::move(m));
    }
    // This is text order, so "A10:B10" comes before "A2:B2". The order also decides which of two
    // overlapping ranges is kept: the earlier one.
    std::sort(merges.begin(), merges.end(), [](const auto& a, const auto& b) { return a.Ref < b.Ref; });
    const size_t pageStart = grid.Merges.size();
    // Stored for a page without merges too, since writePage looks the start up by page index.
    grid.MergeStarts.push_back(pageStart);
    for (TXlsxMerge& m : merges) {
        if (grid.Merges.size() > pageStart && grid.Merges.back().Ref == m.Ref)
            continue;
        // Pages hold rows of their own: only this page's ranges can overlap.
        if (std::none_of(grid.Merges.begin() + std::ptrdiff_t(pageStart), grid.Merges.end(),
                [&](const auto& kept) { return overlaps(kept, m); }))
            grid.Merges.push_back(std::move(m));
    }
}

} // namespace

QString ColumnName(int index)
{
    if (index < 0 || index > 17601)
        return QStringLiteral("A");
    QString name;
    // The letters have no zero digit, hence the n - 1 in each step. Index 27 starts with n = 28:
    // 27 % 26 gives B, then n = 1 gives A, so the name is "AB".
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

TXlsxSheetGrid LayOutXlsxSheet(const std::vector<const TPageItem*>& pages)
{
    TXlsxSheetGrid grid;
    grid.X.push_back(0);
    // The columns of all pages go into one list, because a sheet has only one set of column
    // widths. An edge used by one page therefore splits the columns of the others, whose cells
    // then span more of them.
    for (const TPageItem* page : pages) {
        for (const TOutputCellRecord& cell : page->Cells) {
            grid.X.push_back(cell.Left);
            grid.X.push_back(cell.Right);
        }
    }
    sortUnique(grid.X);
    int offset = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Y and RowOffsets of the page must be in place before addPageMerges, which reads both.
        grid.Y.push_back(rowEdges(*pages[i]));
        grid.RowOffsets.push_back(offset);
        // The strip above the first cell and the last edge start no row, so edges 0, 40, 60, 90
        // make two rows. A page without cells has one edge and adds nothing.
        offset += std::max(0, int(grid.Y.back().size()) - 2);
        addPageMerges(grid, i, *pages[i]);
    }
    return grid;
}

namespace
{

int lineOf(int width)
{
    if (width <= 0)
        return XlsxCellStyle::NoLine;
    if (width == 2)
        return XlsxCellStyle::Medium;
    return width > 2 ? XlsxCellStyle::Thick : XlsxCellStyle::Thin;
}

int alignIndex(const QString& word, const char* first, const char* last)
{
    if (word == QLatin1String(first))
        return 0;
    if (word == QLatin1String("center"))
        return 1;
    // -1 stands for a word that is not known; turnAlignment treats it like the centre.
    return word == QLatin1String(last) ? 2 : -1;
}

// Turned text: the alignment turns with it (a positive angle reads
// downward, a negative one upward).
void turnAlignment(int angle, XlsxCellStyle& style)
{
    // Both values are copied first, since each new one comes from the other old one. Text at the
    // left and top (0, 0) goes to the right and top for a positive angle, and to the left and
    // bottom for a negative one.
    const int h = style.hAlign, v = style.vAlign;
    if (angle > 0) {
        style.rotation = -90;
        style.vAlign = h == 0 ? 0 : (h == 2 ? 2 : 1);
        style.hAlign = v == 0 ? 2 : (v == 2 ? 0 : 1);
    } else {
        style.rotation = 90;
        style.vAlign = h == 0 ? 2 : (h == 2 ? 0 : 1);
        style.hAlign = v == 0 ? 0 : (v == 2 ? 2 : 1);
    }
}

// The look of every grid cell without a report cell of its own.
XlsxCellStyle baseStyle()
{
    XlsxCellStyle style;
    style.fontName = QStringLiteral("宋体");
    style.fontSize = 12;
    style.charset = 134;
    style.hAlign = 0;
    style.vAlign = 1;
    style.wrap = true;
    return style;
}

XlsxCellStyle cellStyle(const TPrintComOutputData& data, const TOutputCellRecord& cell)
{
    XlsxCellStyle style;
    style.charset = 134;
    // A key without a record leaves the style's own defaults; the same goes for borders and
    // alignment below.
    if (const TOutputFontRec* font = data.FontByKey(cell.FontKey)) {
        style.fontName = font->Name;
        // Three quarters of the size, rounded to a whole number: 16 gives 12.
        style.fontSize = RoundEven(font->Size * 3 / 4.0);
        style.bold = YesWord(font->Bold);
        style.underline = YesWord(font->Underline);
    }
    if (const TStyleRec* lines = data.StyleByKey(cell.BorderKey)) {
        const TLineRec* sides[4] = { &lines->Left, &lines->Right, &lines->Top, &lines->Bottom };
        for (int side = 0; side < 4; ++side)
            style.borders[side] = lineOf(sides[side]->Width);
    }
    if (const TCtrlRec* control = data.ControlByKey(cell.AlignKey)) {
        const bool lineBreaks = cell.Text.contains(QLatin1Char('|'));
        // A "|" becomes a line feed in the cell, so it forces wrapping whatever the template says,
        // and wrapping in turn rules out shrinking.
        const bool wrap = lineBreaks || YesWord(control->Wrap);
        style.wrap = wrap;
        style.shrink = YesWord(control->Shrink) && !wrap;
        style.hAlign = alignIndex(control->Horizontal, "left", "right");
        style.vAlign = alignIndex(control->Vertical, "top", "bottom");
    }
    // Comes after the alignment block because it turns the values set there.
    if (const TOutputFontRec* font = data.FontByKey(cell.FontKey); font && font->Angle != 0)
        turnAlignment(font->Angle, style);
    if (cell.Number.Valid)
        style.numberFormat = ExcelNumberFormat(cell.Number);
    return style;
}

// One grid cell of a page: its format and text, or the number its text is
// the figure of.
struct GridCell {
    lxw_format* format = nullptr;
    QString text;
    std::optional<double> number;

    void writeTo(XlsxWorkbook& book, int row, int col, lxw_format* base) const
    {
        // A number wins over the text, and a cell without a format of its own takes the base
        // format.
        if (number)
            book.Number(row, col, *number, format ? format : base);
        else
            book.Text(row, col, text, format ? format : base);
    }
};

class SheetWriter
{
public:
    SheetWriter(XlsxWorkbook& book, const TPrintComOutputData& data)
        : m_book(book)
        , m_data(data)
        , m_base(book.Format(baseStyle()))
    {
    }

    // Returns the rows (from 0) where the pages after the first start.
    std::vector<int> write(const std::vector<const TPageItem*>& pages)
    {
        const TXlsxSheetGrid grid = LayOutXlsxSheet(pages);
        // As with the rows, neither the strip before the first edge nor the last edge makes a
        // column.
        const int columns = std::max(0, int(grid.X.size()) - 2);
        for (int j = 1; j <= columns; ++j)
            m_book.ColumnWidth(j - 1, columnWidth(grid.X[j + 1] - grid.X[j]));
        m_book.ColumnWidth(columns, 20);
        for (size_t p = 0; p < pages.size(); ++p)
            writePage(grid, p, *pages[p], columns);
        for (const TXlsxMerge& m : grid.Merges) {
            // value() returns a copy, which this reference keeps alive for the loop body. A
            // position not stored gives an empty GridCell, and so the base format.
            const GridCell& first = m_firstCells.value(cellKey(m.FirstRow, m.FirstCol));
            m_book.Merge(m.FirstRow, m.FirstCol, m.LastRow, m.LastCol, first.number ? QString() : first.text,
                first.format ? first.format : m_base);
            // Merge takes only text, so a figure is written over the range's first cell
            // afterwards; the other way round the merge's empty text would replace it.
            if (first.number)
                first.writeTo(m_book, m.FirstRow, m.FirstCol, m_base);
        }
        std::vector<int> starts;
        for (size_t p = 1; p < grid.RowOffsets.size(); ++p) {
            // A page without rows starts nowhere.
            if (grid.RowOffsets[p] > (starts.empty() ? 0 : starts.back()))
                starts.push_back(grid.RowOffsets[p]);
        }
        return starts;
    }

private:
    // The column takes the low 20 bits, so it must stay below 1048576 for keys to be unique: row
    // 1, column 2 gives 1048578.
    static qint64 cellKey(int row, int col) { return (qint64(row) << 20) | col; }

    lxw_format* formatOf(const TOutputCellRecord& cell)
    {
        // The key must hold everything cellStyle reads from the cell: the three record keys,
        // whether the text breaks lines, and the number format. If cellStyle comes to depend on
        // more, it belongs in here too, or cells will share a wrong format.
        const QString key = cell.FontKey + QLatin1Char('/') + cell.BorderKey + QLatin1Char('/') + cell.AlignKey
            + (cell.Text.contains(QLatin1Char('|')) ? QLatin1String("/|") : QLatin1String())
            + (cell.Number.Valid ? QLatin1Char('/') + ExcelNumberFormat(cell.Number) : QString());
        if (lxw_format* known = m_formats.value(key))
            return known;
        lxw_format* format = m_book.Format(cellStyle(m_data, cell));
        m_formats.insert(key, format);
        return format;
    }

    void writePage(const TXlsxSheetGrid& grid, size_t p, const TPageItem& page, int columns)
    {
        const std::vector<int>& y = grid.Y[p];
        const int rows = std::max(0, int(y.size()) - 2);
        const int offset = grid.RowOffsets[p];
        std::vector<GridCell> cells(size_t(rows) * size_t(columns));
        // Maps a grid position from 1 to the row-by-row vector, and gives nullptr outside the
        // page's grid, where a span raised by spanOf can end up.
        auto at = [&](int r, int c) -> GridCell* {
            return r >= 1 && r <= rows && c >= 1 && c <= columns ? &cells[size_t(r - 1) * columns + (c - 1)] : nullptr;
        };
        for (const TOutputCellRecord& cell : page.Cells) {
            const GridSpan s = spanOf(grid, p, cell);
            lxw_format* format = formatOf(cell);
            for (int r = s.r; r < s.r2; ++r) {
                for (int c = s.c; c < s.c2; ++c) {
                    // Each position a cell covers gets its format, so borders also reach the inner
                    // cells of a merge. Where cells overlap the later one wins, and the earlier
                    // one's text and number are cleared.
                    if (GridCell* g = at(r, c))
                        *g = { format, {} };
                }
            }
            // The content goes into the top-left position only. A blank text leaves the cell empty
            // even when it has a valid number.
            if (GridCell* first = at(s.r, s.c); first && !cell.Text.trimmed().isEmpty()) {
                first->text = QString(cell.Text).replace(QLatin1Char('|'), QLatin1Char('\n'));
                if (cell.Number.Valid)
                    first->number = cell.Number.Value;
            }
        }
        for (int r = 1; r <= rows; ++r) {
            const int row = r + offset - 1;
            m_book.RowHeight(row, rowHeight(y[r + 1] - y[r]));
            // Positions no report cell covers are written too, with the base format.
            for (int c = 1; c <= columns; ++c)
                at(r, c)->writeTo(m_book, row, c - 1, m_base);
        }
        const size_t end = p + 1 < grid.MergeStarts.size() ? grid.MergeStarts[p + 1] : grid.Merges.size();
        for (size_t i = grid.MergeStarts[p]; i < end; ++i) {
            const TXlsxMerge& m = grid.Merges[i];
            // The cell is copied because the vector ends with this page, while the merges are
            // written after the last page.
            m_firstCells.insert(cellKey(m.FirstRow, m.FirstCol), *at(m.FirstRow - offset + 1, m.FirstCol + 1));
        }
    }

    XlsxWorkbook& m_book;
    const TPrintComOutputData& m_data;
    lxw_format* m_base;
    QHash<QString, lxw_format*> m_formats;
    QHash<qint64, GridCell> m_firstCells;
};

XlsxPageSetup pageSetup(const TPrintComOutputData& data, const QString& paperName, const QString& orientation)
{
    XlsxPageSetup setup;
    setup.paper = SpreadsheetPaperCode(paperName);
    setup.landscape = orientation == QLatin1String("landscape");
    // A margin of 2 gives 0.7875, rounded to 0.79.
    setup.left = roundDecimals2(data.PageInfo.LeftMargin * 0.39375);
    setup.right = roundDecimals2(data.PageInfo.RightMargin * 0.39375);
    setup.top = 0.315;
    setup.bottom = 0.315;
    // A report page is as wide as the paper less the template's margins;
    // the sheet's column widths and margins make it a little wider, which
    // must not put its right columns on a sheet of paper of their own.
    setup.fitToWidth = true;
    return setup;
}

QStringList sheetNamesOf(const TPrintComOutputData& data, bool oneSheet, const QStringList& given)
{
    if (oneSheet)
        return { QStringLiteral("全部页") };
    const int count = int(data.Pages().size());
    // The given names count only if there is exactly one per page; otherwise all of them are
    // replaced.
    if (given.size() == count)
        return given;
    QStringList names;
    // With PageOffset 10 the first sheet is "第11页".
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("第%1页").arg(data.PageOffset + i + 1);
    return names;
}

void writeBook(
    XlsxWorkbook& book, TPrintComOutputData& data, const QString& paperName, bool oneSheet, const QStringList& names)
{
    if (oneSheet) {
        std::vector<const TPageItem*> pages;
        for (const TPageItem& page : data.Pages())
            pages.push_back(&page);
        // One sheet has one orientation, so it comes from the paper's size and not from the single
        // pages.
        const bool landscape = data.PageInfo.PaperWidth > data.PageInfo.PaperHeight;
        book.AddSheet(names.first());
        XlsxPageSetup setup = pageSetup(data, paperName, landscape ? QStringLiteral("landscape") : QString());
        // Each report page on a sheet of paper of its own.
        setup.rowBreaks = SheetWriter(book, data).write(pages);
        // Set after writing, because the row breaks are known only then.
        book.PageSetup(setup);
        return;
    }
    for (size_t i = 0; i < data.Pages().size(); ++i) {
        TPageItem& page = data.Pages()[i];
        // On a sheet of its own a page needs no blank row towards the next one. This must come
        // before write, which lays out the rows, and the change stays in the caller's data.
        page.BottomSpace = 0;
        book.AddSheet(names[int(i)]);
        book.PageSetup(pageSetup(data, paperName, page.Orientation));
        // Each sheet gets a new writer: rows start again at 0, so first cells stored for one sheet
        // would be found for another.
        SheetWriter(book, data).write({ &page });
    }
}

} // namespace

void ExportPagesToXlsx(TPrintComOutputData& data, const QString& paperName, bool oneSheet,
    const QStringList& sheetNames, const QString& fileName)
{
    // The list is empty only when there is one sheet per page and no page at all. One empty sheet
    // is then added, since a workbook needs at least one.
    const QStringList names = sheetNamesOf(data, oneSheet, sheetNames);
    WriteXlsxAside(fileName, [&](XlsxWorkbook& book) {
        book.Properties(QStringLiteral("Quarvelix"), QStringLiteral("Quarvelix"));
        if (names.isEmpty())
            book.AddSheet(QStringLiteral("全部页"));
        else
            writeBook(book, data, paperName, oneSheet, names);
    });
}
