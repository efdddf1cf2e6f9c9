#pragma once

#include "printcom/draw/TPageCellSink.h"

#include <QString>
#include <memory>
#include <vector>

// A small workbook of the report export: sheets of rows of cells with their
// look, row heights and column widths in pixels, and a page set-up; saved
// as an .xlsx file, each sheet printed one sheet of paper wide. Cells are texts or numbers: nothing written here
// becomes a formula.

struct TWorkbookCell {
    enum Line { NoLine = 0, Thin = 1, Medium = 2, Thick = 3 };

    QString Text;
    bool Filled = false; // set by the export; other cells stay blank
    // A figure of the report kept as a number: its value and format code
    // (Text is then what the format shows).
    bool IsNumber = false;
    double Number = 0;
    QString NumberFormat;
    int ColSpan = 1;
    int RowSpan = 1;
    bool Wrap = false;
    bool Shrink = false;
    QString FontName;
    int FontSize = 0; // points
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    int Borders[4] = { NoLine, NoLine, NoLine, NoLine }; // left, right, top, bottom; black
    int Rotation = 0; // the spreadsheet's text rotation: 1..90 upward, 91..180 downward
    int HAlign = -1; // 0 left, 1 centre, 2 right; -1 not set
    int VAlign = -1; // 0 top, 1 centre, 2 bottom
};

struct TWorkbookRow {
    int Height = -1; // pixels; -1 the default
    std::vector<TWorkbookCell> Cells;
};

class TWorkbookSheet
{
public:
    explicit TWorkbookSheet(const QString& name)
        : Name(name)
    {
    }

    QString Name;
    TWorkbookPageSetup Setup;
    std::vector<TWorkbookRow> Rows;
    std::vector<int> ColumnWidths; // pixels; -1 the default
    // The rows (from 0) where a report page after the first starts: each
    // prints on a sheet of paper of its own.
    std::vector<int> PageStarts;

    // Row n (from 0), made with the rows before it when missing.
    TWorkbookRow& Row(int n);
    // Cell (row, col), made when missing.
    TWorkbookCell& Cell(int row, int col);
    // Removes row n; the rows below move up. A missing row changes nothing.
    void DeleteRow(int n);
    void SetColumnWidth(int col, int pixels);
};

class TWorkbook
{
public:
    TWorkbookSheet& AddSheet(const QString& name);
    const std::vector<std::unique_ptr<TWorkbookSheet>>& Sheets() const { return m_sheets; }
    // Writes the workbook aside and puts it in place of fileName when
    // complete; raises EXlsxFile when it cannot.
    void SaveToFile(const QString& fileName) const;

private:
    std::vector<std::unique_ptr<TWorkbookSheet>> m_sheets;
};
