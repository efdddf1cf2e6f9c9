#pragma once

#include "exchange/excel/TExcelExportBase.h"

#include <QString>
#include <optional>

// A grid as the table export reads it, so that the export needs no widget:
// the window layer adapts its grid to this.
class IExcelGridSource
{
public:
    struct Cell {
        // The cell's first row and column: for a position covered by a
        // merged area, those of the area's first cell.
        int col = 0;
        int row = 0;
        int colSpan = 1;
        int rowSpan = 1;
        QString text; // as displayed
        // The figure a cell of a number column shows: written as a number
        // cell, so that Excel sums it. None: the text.
        std::optional<double> number;
        int textAlign = -1; // 0 … 8: vertical × 3 + horizontal; else none
        QString fontName;
        int fontSize = 0;
    };

    virtual ~IExcelGridSource() = default;
    virtual int RowCount() const = 0; // fixed rows included
    virtual int ColCount() const = 0;
    virtual Cell GetCell(int col, int row) const = 0;
    virtual int ColWidth(int col) const = 0; // pixels
    virtual int RowHeight(int row) const = 0; // pixels; 0 for a hidden row
    virtual bool WrapText() const = 0;
};

// "导出表格数据": a grid as shown, with its texts, merged areas, alignment,
// fonts, column widths and row heights.
class TExcelExportor : public TExcelExportBase
{
public:
    void ExportGrid(const IExcelGridSource& grid, const QString& fileName);
};
