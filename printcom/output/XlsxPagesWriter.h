#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TPrintComOutputData;
struct TPageItem;

// The column letters of a 0-based column index in A1 naming: "A" to "Z",
// "AA" to "ZZ", "AAA" onwards up to index 17601; a larger or negative
// index gives "A".
QString ColumnName(int index);

// A merged range of a sheet, rows and columns from 0.
struct TXlsxMerge {
    int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;
    QString Ref; // "A1:C1"
};

// The grid one sheet lays over the cells of its pages: the column edges of
// all its pages and the row edges of each page. Edge i (from 1) starts
// column or row i; edge 0 is the page's corner.
struct TXlsxSheetGrid {
    std::vector<int> X;
    std::vector<std::vector<int>> Y; // per page
    std::vector<int> RowOffsets; // per page: the sheet rows before it
    std::vector<TXlsxMerge> Merges; // all pages, in the order written
    std::vector<size_t> MergeStarts; // per page: its first merge
};

// The grid of these pages on one sheet.
TXlsxSheetGrid LayOutXlsxSheet(const std::vector<const TPageItem*>& pages);

// Writes every page of the output data as a workbook: on one sheet "全部页"
// or on one sheet per page (named from sheetNames when it names every page,
// else "第n页" by the page's number in the report). paperName, as the
// template names it ("A3 297 x 420 mm"), gives the sheets' paper
// (SpreadsheetPaperCode). Every sheet prints one sheet of paper wide, and
// each page on a sheet of paper of its own. The file is written aside and replaces fileName only once complete; raises
// EXlsxFile when it cannot be written.
void ExportPagesToXlsx(TPrintComOutputData& data, const QString& paperName, bool oneSheet,
    const QStringList& sheetNames, const QString& fileName);
