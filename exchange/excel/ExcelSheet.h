#pragma once

#include "platform/QmError.h"

#include <QString>
#include <functional>
#include <vector>

// A workbook that cannot be read: missing, damaged, too large, of an unknown
// kind or built to harm its reader. The message says which.
QM_DECLARE_ERROR(EExcelFile, EQmError);

// One cell of a sheet read into memory: its value as text and, for the first
// cell of a merged area, how many rows and columns the area covers.
struct ExcelCell {
    QString text;
    int rowSpan = 1;
    int colSpan = 1;
};

// The cells of one row up to its last stored cell.
struct ExcelRow {
    std::vector<ExcelCell> cells;
    int CellCount() const { return static_cast<int>(cells.size()); }
};

// A merged area by its first cell and the rows and columns it covers.
struct ExcelMergedArea {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int colSpan = 1;
};

// The sheet an import reads: its rows up to the last stored row. Rows and
// columns count from 0; a row past the end reads as a row without cells.
class ExcelSheet
{
public:
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const ExcelRow& Row(int index) const;
    // The cell's text; empty outside the stored cells.
    QString Text(int row, int column) const;

    // For the readers that fill it.
    std::vector<ExcelRow>& Rows() { return m_rows; }
    // A cell, adding rows and cells up to it.
    ExcelCell& CellAt(int row, int column);
    // Sets the spans of the merged areas' first cells. The cells this adds
    // (a first cell right of a row's end takes the cells left of it too)
    // count with the kept ones against maxCells: past it, nothing is changed
    // and false is returned, before any cell is made.
    bool MarkMergedAreas(const std::vector<ExcelMergedArea>& areas, qint64 maxCells);

private:
    std::vector<ExcelRow> m_rows;
};

// How much of a workbook a reader takes in; everything beyond is refused.
struct ExcelReadLimits {
    qint64 maxFileBytes = qint64(128) << 20; // the file on disk
    // One unpacked part of an .xlsx: at most maxPartBytes, and at most
    // maxPartRatio bytes per packed byte of the part beyond partFloorBytes,
    // so that a file of a few MB costs at most a few hundred MB to read.
    qint64 maxPartBytes = qint64(128) << 20;
    qint64 maxPartRatio = 100;
    qint64 partFloorBytes = qint64(8) << 20;
    int maxRows = 1048576; // Excel's own limits of a sheet
    int maxColumns = 16384;
    qint64 maxCells = 4000000; // kept cells, the empty ones left of a stored one too
    int maxSharedStrings = 1000000; // refused at the count the part declares
    int maxDepth = 64; // element nesting of a part
};

// Why a sheet past the limits is refused, as both readers word it: "单元格超过
// 4000000个", "列数超过16384列".
QString ExcelTooManyCells(const ExcelReadLimits& limits);
QString ExcelTooManyColumns(const ExcelReadLimits& limits);

// How far the reading of a workbook has come, in percent; told only when the
// figure grows, so that telling the user costs nothing measurable.
using ExcelReadProgress = std::function<void(int percent)>;

// Reads the sheet an import works on, with its merged areas: an .xlsx file's
// active sheet or an .xls file's active sheet. The kind goes by the file's
// extension. An .xlsx file's reading tells progress as its texts and its
// sheet are read. Throws EExcelFile.
ExcelSheet LoadExcelSheet(
    const QString& path, const ExcelReadLimits& limits = {}, const ExcelReadProgress& progress = {});

// The column index of letters such as "A", "AB"; -1 for anything else.
int ExcelColumnIndex(QStringView letters);
// The letters of a column index (0 is "A", 27 is "AB").
QString ExcelColumnName(int index);

// A number as an import reads its text: Excel's 15 significant digits,
// without trailing zeros ("0.3", "101", "1.5E-07" stays a number).
QString ExcelNumberText(double value);
