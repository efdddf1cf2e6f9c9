/*
 * Answers which class a cell gets by trying four sparse tables and settings in order of
 * precedence, and rebuilds existing cells when an answer changes. The tables hold bare class
 * pointers cast to list items, with 0 for none, so a class must outlive its entry. The setters for
 * a cell, column or row write the table first and then call RecreateCells, which compares each
 * existing cell in the block with what GetCellClass now answers.
 */
#include "controls/grid/model/TCellClassManager.h"

#include "controls/grid/cells/TKxProEditCell.h"
#include "controls/grid/cells/TKxProFixedCell.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TkxCell.h"

#include <vector>

TCellClassManager::TCellClassManager(TKxGridModel& grid)
    : m_grid(grid)
    , m_fixedClass(&TKxProFixedCell::Class())
{
}

const TkxCellClass& TCellClassManager::GetDefaultCellClass() const
{
    return TKxProEditCell::Class();
}

const TkxCellClass& TCellClassManager::GetCellClass(int col, int row) const
{
    if (const TSList* cells = m_cells.GetObject(row)) {
        if (const TkxCellClass* own = classOf(cells->Get(col)))
            return *own;
    }
    // Tested before the column and row classes, so those never reach a fixed position: with one
    // fixed row, a class set for column 2 leaves cell (2, 0) on m_fixedClass. A cell's own class,
    // tested above, does win there.
    if (col < m_grid.FixedColCount() || row < m_grid.FixedRowCount())
        return *m_fixedClass;
    if (const TkxCellClass* colClass = classOf(m_cols.Get(col)))
        return *colClass;
    if (const TkxCellClass* rowClass = classOf(m_rows.Get(row)))
        return *rowClass;
    return GetDefaultCellClass();
}

void TCellClassManager::SetCellClass(int col, int row, const TkxCellClass* cellClass)
{
    if (col < 0 || row < 0)
        return;
    // Clearing looks the row up without creating it, so removing a class that was never set adds
    // no empty row list.
    if (cellClass)
        m_cells.GetOrCreate(row)->Put(col, itemOf(cellClass));
    else if (TSList* cells = m_cells.GetObject(row))
        cells->Put(col, 0);
    RecreateCells(CellBlock(col, row));
}

void TCellClassManager::SetColCellClass(int col, const TkxCellClass* cellClass)
{
    if (col < 0)
        return;
    m_cols.Put(col, itemOf(cellClass));
    RecreateCells({ col, m_grid.FixedRowCount(), col + 1, m_grid.RowCount() });
}

void TCellClassManager::SetRowCellClass(int row, const TkxCellClass* cellClass)
{
    if (row < 0)
        return;
    m_rows.Put(row, itemOf(cellClass));
    RecreateCells({ m_grid.FixedColCount(), row, m_grid.ColCount(), row + 1 });
}

void TCellClassManager::SetFixedCellClass(const TkxCellClass* cellClass)
{
    m_fixedClass = cellClass ? cellClass : &TKxProFixedCell::Class();
}

void TCellClassManager::InsertColClass(int col)
{
    m_cols.ShiftItems(col, 1);
}

void TCellClassManager::DeleteColClass(int col)
{
    m_cols.ShiftItems(col, -1);
}

void TCellClassManager::RecreateCells(const TGridRect& block)
{
    if (block.IsEmpty())
        return;
    // Collect first: re-creating changes the rows being walked.
    std::vector<TkxCell*> stale;
    // Both walks count on ascending indexes: returning 0 goes on, and returning 1 ends the walk
    // once the block is passed.
    m_grid.CellRows().ForAll([&](int row, TSList::Item item) {
        if (row < block.Top)
            return 0;
        if (row >= block.Bottom)
            return 1;
        reinterpret_cast<const TKxGridRow*>(item)->ForAll([&](int col, TSList::Item cellItem) {
            if (col < block.Left)
                return 0;
            if (col >= block.Right)
                return 1;
            TkxCell* cell = reinterpret_cast<TkxCell*>(cellItem);
            if (&cell->ClassType() != &GetCellClass(col, row))
                stale.push_back(cell);
            return 0;
        });
        return 0;
    });
    for (TkxCell* cell : stale)
        recreate(cell);
}

void TCellClassManager::recreate(TkxCell* cell)
{
    // Position, text and active state are all read before the delete, as the cell cannot be asked
    // afterwards.
    const int col = cell->GetCol();
    const int row = cell->GetRow();
    const QString text = cell->GetDisplayText();
    const bool wasActive = m_grid.ActiveCell() == cell;
    // The old cell must be gone before GetCell, which then makes a new one of the class the tables
    // now give.
    delete cell;
    TKxGridModel::UpdateGuard update(m_grid);
    TkxCell* fresh = m_grid.GetCell(col, row);
    fresh->SetText(text);
    if (wasActive)
        m_grid.SetActiveCell(fresh);
}
