#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QList>
#include <vector>

struct TCrossTabSettings;

// The engine's arrays of integers one to three levels deep.
using intArray = std::vector<int>;
using intBioArray = std::vector<intArray>;
using intTriArray = std::vector<intBioArray>;

// The cross table of a cross-tab template: per group (a bill's flow rows, or
// all flow rows), the rows that represent the distinct row-head tuples and
// column-head tuples in sorted order, and the flow row of every cell. Works
// on index lists; the only values added are the totals column's.
class TCrossTab
{
public:
    struct Objects {
        QList<TCrossContentRec*> RowHeads; // role 0
        QList<TCrossContentRec*> ColumnHeads; // role 1
        QList<TCrossContentRec*> Cells; // role 2
    };
    // A group's flow rows [Begin, End).
    struct RowSpan {
        int Begin = 0;
        int End = 0;
    };

    // Builds the tables; groups empty means one group of all flow rows.
    // Raises EPrintComError when row or column heads are missing.
    void Build(const Objects& objects, const TCrossTabSettings& settings, std::vector<RowSpan> groups);

    intBioArray CrossRows;
    intBioArray CrossCols;
    intTriArray CrossCells;

    // Pages of group g: row pages × column pages.
    int RowPages(int g, int rowsPerPage) const;
    int ColumnPages(int g, int columnsPerPage) const;
    int PageCount(int rowsPerPage, int columnsPerPage) const;
    // The page drawn for report page a (1-based) in the display order
    // (0: row by row as stored; otherwise column by column). extraAfter tells
    // whether an extra page follows a group's rows.
    int MapPage(int page, int displayOrder, int rowsPerPage, int columnsPerPage,
        const std::vector<bool>& extraAfter = {}) const;
};
