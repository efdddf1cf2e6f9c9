#pragma once

#include "exchange/excel/TExcelExportor.h"

class TKXGrid;
class TndCustomGridDBA;
class TProjectData;

// The grid of a frame as the table export reads it: every cell's display
// text, merged area, alignment and font, the column widths and row heights.
class TGridExcelSource : public IExcelGridSource
{
public:
    explicit TGridExcelSource(TKXGrid& grid)
        : m_grid(grid)
    {
    }
    int RowCount() const override;
    int ColCount() const override;
    Cell GetCell(int col, int row) const override;
    int ColWidth(int col) const override;
    int RowHeight(int row) const override;
    bool WrapText() const override;

protected:
    TKXGrid& Grid() const { return m_grid; }

private:
    TKXGrid& m_grid;
};

// A grid bound to a data view as the table export reads it: as above, and
// each shown cell of a column that shows figures holds its record's figure
// as a number, so that Excel sums the figures; codes and texts stay text.
class TGridDBAExcelSource : public TGridExcelSource
{
public:
    TGridDBAExcelSource(TKXGrid& grid, const TndCustomGridDBA& adapter)
        : TGridExcelSource(grid)
        , m_adapter(adapter)
    {
    }
    Cell GetCell(int col, int row) const override;

private:
    const TndCustomGridDBA& m_adapter;
};

// The Excel commands of the frames and the main window. Each asks for the
// file first and does nothing when the user cancels.

// "导出表格数据" of the ledger and measurement frames.
void ExportGridToExcel(TKXGrid& grid);
// The same for a grid bound to a data view, its figures as number cells.
void ExportGridToExcel(TKXGrid& grid, const TndCustomGridDBA& adapter);
// "导入台账(平面结构)至项目节" and "导入工程量清单至项目节" of the ledger
// frame, under the bills node parentID.
void ImportPlaneFxBillsToXmj(TProjectData& tender, int parentID);
void ImportGclBillsToXmj(TProjectData& tender, int parentID);

// The main window's commands on the open tender.
void ImportLedgerExcel(TProjectData& tender); // "导入0号台账Excel"
void ImportPriceExcel(TProjectData& tender); // "导入清单单价Excel"
void ImportDealBillsExcel(TProjectData& tender); // "导入签约合同清单Excel"
// "导出0号台账Excel" (with level codes) and "导出分项清单Excel" (without).
void ExportLedgerExcel(TProjectData& tender, bool withLevelCode);
void ExportBillsPosExcel(TProjectData& tender); // "导出清单部位明细Excel数据"
