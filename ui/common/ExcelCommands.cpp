/*
 * Presents a grid as cells that a table export can read, and runs the Excel import and export
 * commands. The commands share one shape: get a file from the user, return early on cancel, put up
 * the wait cursor, then hand the work to an importer or exporter made for that call. The plain
 * grid source reads text and layout through the grid reference it holds; the data-bound source
 * calls it first and adds the record's number. The two tree exports fetch the ledger's compile
 * data before asking for a file, so a tender without a ledger fails before any dialog shows.
 */
#include "ui/common/ExcelCommands.h"

#include "controls/adapters/TndGridDBA.h"
#include "controls/grid/TKXGrid.h"
#include "controls/grid/model/TkxCell.h"
#include "dataset/TndDataRecord.h"
#include "dataset/TndDataView.h"
#include "dataset/TndField.h"
#include "dataset/TndValue.h"
#include "dataset/TndViewColumn.h"
#include "exchange/excel/ExcelLedgerWriter.h"
#include "exchange/excel/TBillsPosExcelExportor.h"
#include "exchange/excel/TBillsPriceExcelImport.h"
#include "exchange/excel/TDEI_GclBills.h"
#include "exchange/excel/TDealBillsExcelImport.h"
#include "exchange/excel/TIDTreeExcelExportor.h"
#include "exchange/excel/TPlaneFxBillsExcelImport.h"
#include "exchange/excel/Tdei_CustomBills.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/records/TBillsIDTree.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/FilePickers.h"
#include "ui/common/ExportFiles.h"
#include "ui/common/WaitCursor.h"
#include "ui/dialogs/TImportExcelHintForm.h"

int TGridExcelSource::RowCount() const
{
    return m_grid.RowCount();
}

int TGridExcelSource::ColCount() const
{
    return m_grid.ColCount();
}

// Lets a merged area be written once. Any position inside it reports the area's first cell and
// span, but only that first cell carries text and font. With an area over columns 2 and 3 of row
// 0, asking for (3, 0) returns column 2 and no text.
IExcelGridSource::Cell TGridExcelSource::GetCell(int col, int row) const
{
    Cell cell;
    const int area = m_grid.Unions().IndexContaining(col, row);
    // Right and bottom are exclusive, so a cell outside any area becomes a rectangle of width and
    // height 1.
    const TGridRect rect = area >= 0 ? m_grid.Unions().Item(area).Rect : TGridRect { col, row, col + 1, row + 1 };
    cell.col = rect.Left;
    cell.row = rect.Top;
    cell.colSpan = std::max(1, rect.Width());
    cell.rowSpan = std::max(1, rect.Height());
    if (cell.col != col || cell.row != row)
        return cell; // covered: written with its area's first cell
    TkxCell* source = m_grid.GetCell(col, row);
    // A position without a cell object still returns its place and span, just with no text.
    if (!source)
        return cell;
    cell.text = source->GetDisplayText();
    cell.textAlign = source->GetTextAlign();
    cell.fontName = source->Font().family();
    cell.fontSize = source->Font().pointSize();
    return cell;
}

// Starts from the plain cell and only ever adds a number to it; each check that fails returns the
// text version unchanged.
IExcelGridSource::Cell TGridDBAExcelSource::GetCell(int col, int row) const
{
    Cell cell = TGridExcelSource::GetCell(col, row);
    const TndDataView* view = m_adapter.DataView();
    // Fixed rows come before the records: with 2 of them, grid row 5 is record 3, while rows 0 and
    // 1 give a negative index and so stay text.
    const int index = row - Grid().FixedRowCount();
    TndViewColumn* column = nullptr;
    // A cell shown empty (a zero) stays empty.
    if (cell.text.isEmpty() || cell.col != col || cell.row != row || !view || index < 0 || index >= view->RecordCount()
        || !m_adapter.ViewColumnAtGridCol(col, column) || !column)
        return cell;
    const TndField* field = column->Field();
    if (!field || !FieldShowsFigures(field->DataType(), column->DisplayFormat()))
        return cell;
    const TndValue* value = view->Records(index)->ValueByName(field->FieldName());
    // The number comes from the record's value, not from parsing the display text. A null value
    // leaves the number unset.
    if (value && !value->IsNull())
        cell.number = value->AsFloat();
    return cell;
}

int TGridExcelSource::ColWidth(int col) const
{
    return m_grid.GetColWidths(col);
}

int TGridExcelSource::RowHeight(int row) const
{
    return m_grid.GetRowHeights(row);
}

bool TGridExcelSource::WrapText() const
{
    return m_grid.Options().testFlag(TGridOption::goWarpText);
}

namespace
{

// Throws instead of returning null, so callers can use the reference without a check.
TBillsCompileData& compileOf(TProjectData& tender)
{
    TLedgerModules* ledger = TLedgerModules::Of(tender);
    if (!ledger)
        throw EQmError(QStringLiteral("标段[%1]没有台账数据！").arg(tender.Name()));
    return ledger->CompileData();
}

} // namespace

namespace
{

// Asks for the workbook, then writes the source's cells into it.
void exportSourceToExcel(const IExcelGridSource& source)
{
    // Passed in empty, so no name is proposed here, unlike in the tree exports below.
    QString target;
    if (!SelectSaveExcelFile(target))
        return;
    WaitCursor wait;
    TExcelExportor exportor;
    exportor.ExportGrid(source, target);
}

} // namespace

void ExportGridToExcel(TKXGrid& grid)
{
    // The temporary source lives until the call returns, which covers the whole export.
    exportSourceToExcel(TGridExcelSource(grid));
}

void ExportGridToExcel(TKXGrid& grid, const TndCustomGridDBA& adapter)
{
    exportSourceToExcel(TGridDBAExcelSource(grid, adapter));
}

void ImportPlaneFxBillsToXmj(TProjectData& tender, int parentID)
{
    QString file;
    if (!SelectExcelFile(file))
        return;
    WaitCursor wait;
    TPlaneFxBillsExcelImport importer(tender);
    // The parent has to be set before the import starts, since ImportFile is given only the path.
    importer.ParentID = parentID;
    importer.ImportFile(file);
}

void ImportGclBillsToXmj(TProjectData& tender, int parentID)
{
    QString file;
    if (!SelectExcelFile(file))
        return;
    WaitCursor wait;
    TDEI_GclBills(tender).ImportFileToParent(file, parentID);
}

void ImportLedgerExcel(TProjectData& tender)
{
    bool withLevelCode = true;
    bool onlyXmj = false;
    // The options are settled before the file is picked; cancelling at either step leaves the
    // tender as it was.
    if (!ExecuteImportExcelHint(withLevelCode, onlyXmj))
        return;
    QString file;
    if (!SelectExcelFile(file))
        return;
    WaitCursor wait;
    Tdei_CustomBills(tender).ImportFileWithOptions(file, withLevelCode, onlyXmj);
}

void ImportPriceExcel(TProjectData& tender)
{
    QString file;
    if (!SelectExcelFile(file))
        return;
    TBillsPriceExcelImport importer(tender);
    {
        // The inner block ends the wait cursor before the result box shows; the importer stays
        // outside it because its result text is read afterwards.
        WaitCursor wait;
        importer.ImportFile(file);
    }
    ShowInfo(importer.ResultText());
}

void ImportDealBillsExcel(TProjectData& tender)
{
    QString file;
    if (!SelectExcelFile(file))
        return;
    WaitCursor wait;
    TDealBillsExcelImport(tender).ImportFile(file);
}

void ExportLedgerExcel(TProjectData& tender, bool withLevelCode)
{
    TBillsCompileData& compile = compileOf(tender);
    // Goes in as the proposed path and comes back as the user's choice.
    QString target = OutputFileOf(tender.Name());
    if (!SelectSaveExcelFile(target))
        return;
    WaitCursor wait;
    const bool withMis = GetSupportManager().ConfigInfo().Values().ExcelWithMis;
    TIDTreeExcelExportor exportor;
    // Two flags pick one of four column lists: with or without level codes, each with or without
    // the extra columns the ExcelWithMis option asks for.
    if (withLevelCode)
        exportor.SetColumns(withMis ? LedgerExportColsWithMis() : LedgerExportCols());
    else
        exportor.SetColumns(withMis ? FxBillsExportColsWithMis() : FxBillsExportCols());
    exportor.ExportLevelCode = withLevelCode;
    exportor.Digits = LedgerDigits(tender);
    exportor.ExportTree(compile.Tree(), target);
}

void ExportBillsPosExcel(TProjectData& tender)
{
    TBillsCompileData& compile = compileOf(tender);
    QString target = OutputFileOf(tender.Name());
    if (!SelectSaveExcelFile(target))
        return;
    WaitCursor wait;
    TBillsPosExcelExportor().ExportToFile(compile.Tree(), target);
}
