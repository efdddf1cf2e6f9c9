/*
 * Lays report pages onto a grid of cell edges and passes their cells to a workbook or to the
 * output data. The report is asked for a page's grid before that page is drawn into a sink, whose
 * AddCell forwards text cells and drops pictures. ExportToWorkbook chooses between one shared
 * sheet and a sheet per page, while OutputPages fills the output data. Both hold an
 * ExportFrameScope from before the first grid is collected until the last page is drawn.
 */
#include "printcom/output/TWorkbookExport.h"

#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TWorkbook.h"
#include "printcom/output/WorkbookCells.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QLocale>
#include <algorithm>
#include <memory>

namespace
{

// Sets the report's export state for the length of one export.
class ExportFrameScope
{
public:
    ExportFrameScope(TPrintCom& report, const TBorderRec& border)
        : m_report(report)
    {
        m_report.FrameBorder = border;
        m_report.ExportFrame = true;
    }
    // Only the flag is cleared; FrameBorder keeps its last value. The flag goes to false whatever
    // it was before, so scopes must not be nested.
    ~ExportFrameScope() { m_report.ExportFrame = false; }
    ExportFrameScope(const ExportFrameScope&) = delete;
    ExportFrameScope& operator=(const ExportFrameScope&) = delete;

private:
    TPrintCom& m_report;
};

// The page's cells into workbook cells over the grid the export chose: on
// one sheet the column edges of all pages and the page's own row list.
class WorkbookSink : public TPageCellSink
{
public:
    WorkbookSink(
        QPaintDevice* canvas, TWorkbookSheet& sheet, const QList<int>& columns, const QList<int>& rows, int rowOffset)
        : m_canvas(canvas)
        , m_sheet(sheet)
        , m_columns(columns)
        , m_rows(rows)
        , m_rowOffset(rowOffset)
    {
    }

    void BeginPage(int, const QList<int>&, const QList<int>&, const TWorkbookPageSetup& setup) override
    {
        // Each call replaces the sheet's set-up, so on a shared sheet the last one decides.
        m_sheet.Setup = setup;
    }

    void AddCell(const TPageCell& cell) override
    {
        if (!cell.PictureFile.isEmpty())
            return; // pictures are not exported to workbooks
        FillWorkbookCell(m_canvas, cell.Rect, m_sheet, m_rowOffset, cell.Align, cell.Border, cell.ShowInfo, cell.Font,
            cell.Text, m_columns, m_rows, cell.Number, cell.Figure);
    }

private:
    QPaintDevice* m_canvas;
    TWorkbookSheet& m_sheet;
    // The edge lists are held by reference and must outlive the sink.
    const QList<int>& m_columns;
    const QList<int>& m_rows;
    int m_rowOffset;
};

// The page's text cells into the output data.
class OutputDataSink : public TPageCellSink
{
public:
    OutputDataSink(TPrintComOutputData& data, QPaintDevice* canvas, int pageIndex, const TCellPadding& padding)
        : m_data(data)
        , m_canvas(canvas)
        , m_pageIndex(pageIndex)
        , m_padding(padding)
    {
    }

    void AddCell(const TPageCell& cell) override
    {
        if (!cell.PictureFile.isEmpty())
            return; // the output data holds texts only
        m_data.AddCell(m_canvas, m_pageIndex, cell.Text, cell.Rect, cell.Font, cell.ShowInfo, cell.Border, cell.Align,
            m_padding, cell.Number, cell.Figure);
    }

    // Uses the index the report passes, not m_pageIndex; it must count the report's pages from 0
    // for pageAt to find the page.
    void EndPage(int pageIndex, int heightLeft) override { m_data.SetBottomSpace(pageIndex, heightLeft); }

private:
    TPrintComOutputData& m_data;
    QPaintDevice* m_canvas;
    int m_pageIndex;
    TCellPadding m_padding;
};

void addEdges(QList<int>& into, const QList<int>& edges)
{
    // Edges 0, 100, 300 joined with 0, 200, 300 leave 0, 100, 200, 300. std::unique removes only
    // neighbours, hence the sort first.
    into += edges;
    std::sort(into.begin(), into.end());
    into.erase(std::unique(into.begin(), into.end()), into.end());
}

void setColumnWidths(TWorkbookSheet& sheet, const QList<int>& columns)
{
    // Columns lie between edges: 0, 100, 300 gives widths 100 and 200, and an empty list gives
    // none.
    for (int i = 0; i + 1 < columns.size(); ++i)
        sheet.SetColumnWidth(i, columns[i + 1] - columns[i]);
}

bool exportOneSheet(
    TPrintCom& report, QPaintDevice* canvas, int fromPage, int toPage, TWorkbook& book, const QString& sheetName)
{
    // All grids are collected before the sheet is added, since an edge from a later page also
    // divides the columns of the earlier ones. A page without a grid therefore ends the export
    // before a given workbook gains a sheet.
    QList<int> rows, columns;
    for (int page = fromPage; page <= toPage; ++page) {
        QList<int> pageRows, pageColumns;
        if (report.CollectPageGrid(page, pageRows, pageColumns) <= 0)
            return false;
        addEdges(rows, pageRows);
        addEdges(columns, pageColumns);
    }
    TWorkbookSheet& sheet = book.AddSheet(sheetName);
    int rowOffset = 0;
    for (int page = fromPage; page <= toPage; ++page) {
        const QList<int> pageRows = rows;
        WorkbookSink sink(canvas, sheet, columns, pageRows, rowOffset);
        const int bottom = report.DrawPage(page, TDrawMode::Workbook, sink);
        const int placed = PlacePageRows(sheet, rowOffset, pageRows, bottom);
        // rowOffset still names this page's first row here and moves on only below. The first page
        // needs no break, and a page that placed no rows gets none.
        if (page > fromPage && placed > 0)
            sheet.PageStarts.push_back(rowOffset);
        rowOffset += placed;
    }
    setColumnWidths(sheet, columns);
    return true;
}

bool exportSheetPerPage(TPrintCom& report, QPaintDevice* canvas, int fromPage, int toPage, TWorkbook& book)
{
    for (int page = fromPage; page <= toPage; ++page) {
        QList<int> rows, columns;
        // Sheets already added stay in the book, which ExportToWorkbook then drops unsaved.
        if (report.CollectPageGrid(page, rows, columns) <= 0)
            return false;
        TWorkbookSheet& sheet = book.AddSheet(QStringLiteral("第%1页").arg(page));
        WorkbookSink sink(canvas, sheet, columns, rows, 0);
        report.DrawPage(page, TDrawMode::Workbook, sink);
        setColumnWidths(sheet, columns);
        // Row makes the rows that hold no cell yet, so that blank bands keep their height too.
        for (int i = 0; i + 1 < rows.size(); ++i)
            sheet.Row(i).Height = rows[i + 1] - rows[i];
    }
    return true;
}

} // namespace

bool ExportToWorkbook(TPrintCom& report, QPaintDevice* canvas, int fromPage, TWorkbook* workbook,
    const TBorderRec& border, bool oneSheet, const QString& fileName, int toPage)
{
    if (fromPage <= 0 || fromPage > toPage || toPage > report.GetPageCount())
        return false;
    ExportFrameScope scope(report, border);
    std::unique_ptr<TWorkbook> created;
    // A given workbook counts only for one sheet; otherwise a new one is made and owned here.
    TWorkbook* book = oneSheet ? workbook : nullptr;
    if (!book) {
        created = std::make_unique<TWorkbook>();
        book = created.get();
    }
    const bool done = oneSheet ? exportOneSheet(report, canvas, fromPage, toPage, *book,
                          workbook ? report.Settings.TemplateName : QStringLiteral("全部页"))
                               : exportSheetPerPage(report, canvas, fromPage, toPage, *book);
    if (done && created)
        created->SaveToFile(fileName);
    return done;
}

void OutputPages(TPrintCom& report, TPrintComOutputData& data, QPaintDevice* canvas, int fromPage,
    const TBorderRec& border, int toPage)
{
    const TTemplateSettings& s = report.Settings;
    // The output data keeps its margins in centimetres.
    const double toCm = UnitRatio(s.UnitName, QStringLiteral("厘米"));
    data.SetTitle(s.TemplateName);
    data.SetPaperSize(s.PageWidthCm, s.PageHeightCm);
    data.SetMargin(QStringLiteral("Left"), s.MarginLeft * toCm);
    data.SetMargin(QStringLiteral("Right"), s.MarginRight * toCm);
    data.SetMargin(QStringLiteral("Top"), s.MarginTop * toCm);
    data.SetMargin(QStringLiteral("Bottom"), s.MarginBottom * toCm);
    // Only the pages go: fonts, controls and styles from an earlier run keep their keys.
    data.ClearPages();
    // With fromPage 3 the offset is 2: report page 4 gets Number 2, its cells arrive with index 3,
    // and pageAt finds element 1.
    data.PageOffset = fromPage - 1;
    ExportFrameScope scope(report, border);
    for (int page = fromPage; page <= toPage; ++page) {
        QList<int> rows, columns;
        report.CollectPageGrid(page, rows, columns);
        data.AddPage(page - fromPage + 1);
        OutputDataSink sink(data, canvas, page - 1, s.CellPadding);
        report.DrawPage(page, TDrawMode::OutputData, sink);
    }
}

QString MarginInUnit(const TPrintCom& report, int index, const QString& unitName, int offset, int digits)
{
    const TTemplateSettings& s = report.Settings;
    const double margins[4] = { s.MarginLeft, s.MarginRight, s.MarginTop, s.MarginBottom };
    if (index < 0 || index > 3)
        return {};
    // The lower limit is applied before formatting: 0.3 less an offset worth 0.25 leaves 0.05,
    // which becomes 0.1.
    double value = margins[index] * UnitRatio(s.UnitName, unitName) - offset / UnitFactor(unitName);
    if (value <= 0.1)
        value = 0.1;
    return FormatDecimals(QString::number(value, 'g', QLocale::FloatingPointShortest), digits, s.PadDecimals);
}
