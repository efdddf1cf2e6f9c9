#pragma once

// Chooses the class of the cell made for a position: the cell's own class
// when one was set, the fixed-cell class for a fixed position, the column's
// class, the row's class, else the default editable class. Changing a class
// re-creates the existing cells it concerns, carrying their text over;
// positions without a cell object take the new class when first asked for.
// The tables are keyed by position: inserting rows or columns does not move
// them (InsertColClass and DeleteColClass shift the column classes on
// request).

#include "controls/grid/model/TGridTypes.h"
#include "controls/grid/slist/TListSList.h"

class TKxGridModel;
class TkxCell;
class TkxCellClass;

class TCellClassManager
{
public:
    explicit TCellClassManager(TKxGridModel& grid);

    const TkxCellClass& GetCellClass(int col, int row) const;
    // nullptr removes the cell's own class.
    void SetCellClass(int col, int row, const TkxCellClass* cellClass);
    // Re-creates rows FixedRowCount .. RowCount - 1 of the column.
    void SetColCellClass(int col, const TkxCellClass* cellClass);
    // Re-creates columns FixedColCount .. ColCount - 1 of the row.
    void SetRowCellClass(int row, const TkxCellClass* cellClass);
    // nullptr restores TKxProFixedCell; existing cells keep their class.
    void SetFixedCellClass(const TkxCellClass* cellClass);
    const TkxCellClass& GetFixedCellClass() const { return *m_fixedClass; }
    const TkxCellClass* GetColCellClass(int col) const { return classOf(m_cols.Get(col)); }
    const TkxCellClass* GetRowCellClass(int row) const { return classOf(m_rows.Get(row)); }
    const TkxCellClass& GetDefaultCellClass() const;
    // A nil column class is inserted at col (the columns from col move right).
    void InsertColClass(int col);
    void DeleteColClass(int col);
    // Every existing cell of the block whose class is no longer the one
    // GetCellClass answers is made again with its display text.
    void RecreateCells(const TGridRect& block);

private:
    static const TkxCellClass* classOf(TSList::Item item) { return reinterpret_cast<const TkxCellClass*>(item); }
    static TSList::Item itemOf(const TkxCellClass* cellClass) { return reinterpret_cast<TSList::Item>(cellClass); }
    void recreate(TkxCell* cell);

    TKxGridModel& m_grid;
    const TkxCellClass* m_fixedClass;
    TListSList<TSList> m_cells;
    TSList m_cols;
    TSList m_rows;
};
