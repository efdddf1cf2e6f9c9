#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

// One merged area of a worksheet: rows and columns count from 0, both ends
// included.
struct XlsMergedRange {
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// The sheet an import reads from an Excel 97-2003 workbook: the active one,
// which the workbook's window names (the first when none or no such sheet
// is named), counted over all the workbook's sheets in their order, and its
// merged areas as its MERGEDCELLS records hold them (the .xls cell reader
// gives no merged areas).
struct XlsActiveSheet {
    int index = 0;
    std::vector<XlsMergedRange> mergedRanges;
    // The cells the cell reader sets aside for all sheets together, as their
    // DIMENSIONS records declare them (or their cells reach, without one):
    // it holds them all in memory from the moment it opens the file.
    qint64 cellsSetAside = 0;
};

// Reads the active sheet's place and merged areas from the whole workbook
// file: an OLE compound file whose workbook stream holds the BIFF records.
// nullopt when the file's structure cannot be followed or would lead the cell
// reader astray (see ReadXlsWorkbookStream): then no one can tell which cells
// are merged, and the file must not be read. The first sheet without merged
// areas for a workbook protected by a password, which the cell reader refuses.
std::optional<XlsActiveSheet> ReadXlsActiveSheet(const QByteArray& file);
