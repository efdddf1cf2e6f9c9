#pragma once

// A small table of strings: the block a paste writes into the grid, parsed
// from the clipboard's text or built by code. A cell never set reads as the
// empty string; setting a cell, also to the empty string, makes the counts
// cover it.

#include "controls/grid/slist/TListSList.h"
#include "controls/grid/slist/TStringSList.h"

#include <QString>

class TKxSheet
{
public:
    void Clear();
    QString GetCellText(int col, int row) const;
    // Ignored for a negative column or row.
    void SetCellText(int col, int row, const QString& text);
    // RowCount := the highest row holding a cell + 1.
    void RecountRows();
    int ColCount() const { return m_colCount; }
    int RowCount() const { return m_rowCount; }
    // Set the counts without touching the cells.
    void SetColCount(int value) { m_colCount = value < 0 ? 0 : value; }
    void SetRowCount(int value) { m_rowCount = value < 0 ? 0 : value; }
    // Exchanges columns and rows: the text of (c, r) goes to (r, c); the
    // counts swap.
    void Transpose();

private:
    TListSList<TStringSList> m_rows;
    int m_colCount = 0;
    int m_rowCount = 0;
};
