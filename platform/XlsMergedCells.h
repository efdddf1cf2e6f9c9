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
// merged areas as its MERGEDCELLS records hold them.
struct XlsActiveSheet {
    int index = 0;
    // Where the sheet's records start in the workbook stream.
    qint64 offset = 0;
    // The workbook is protected by a password: its records are enciphered
    // and nothing else is known.
    bool enciphered = false;
    std::vector<XlsMergedRange> mergedRanges;
};

// Reads the active sheet's place and merged areas from the whole workbook
// file: an OLE compound file whose workbook stream holds the BIFF records.
// nullopt when the file's structure cannot be followed (see
// ReadXlsWorkbookStream): then no one can tell which cells are merged, and
// the file must not be read. Only enciphered set for a workbook protected by
// a password.
std::optional<XlsActiveSheet> ReadXlsActiveSheet(const QByteArray& file);
// The same from the workbook stream.
std::optional<XlsActiveSheet> ReadXlsActiveSheetOfStream(const QByteArray& stream);
