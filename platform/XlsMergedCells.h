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

// The merged areas of the first worksheet of an Excel 97-2003 workbook, as its
// MERGEDCELLS records hold them (the .xls cell reader gives no merged areas).
// file is the whole workbook file: an OLE compound file whose "Workbook" (or
// "Book") stream holds the BIFF records. nullopt when the file's structure
// cannot be followed (then no one can tell which cells are merged); none for a
// workbook protected by a password, which the cell reader refuses.
std::optional<std::vector<XlsMergedRange>> ReadXlsMergedRanges(const QByteArray& file);
