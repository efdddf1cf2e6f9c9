/*
 * Stores a sparse table as a list of rows, each a list of strings, with separate column and row
 * counts. SetCellText creates rows on demand and only ever raises the counts; Clear, RecountRows
 * and Transpose set them anew.
 */
#include "controls/grid/clipboard/TKxSheet.h"

#include <algorithm>

void TKxSheet::Clear()
{
    m_rows.Clear();
    m_colCount = 0;
    m_rowCount = 0;
}

QString TKxSheet::GetCellText(int col, int row) const
{
    // A row that was never created has no list and reads as empty.
    const TStringSList* cells = m_rows.GetObject(row);
    return cells ? cells->GetString(col) : QString();
}

void TKxSheet::SetCellText(int col, int row, const QString& text)
{
    if (col < 0 || row < 0)
        return;
    m_rows.GetOrCreate(row)->SetString(col, text);
    m_colCount = std::max(m_colCount, col + 1);
    m_rowCount = std::max(m_rowCount, row + 1);
}

void TKxSheet::RecountRows()
{
    m_rowCount = m_rows.HighBound() + 1;
}

namespace
{

// Calls apply(col, row, text) for every cell set in rows.
template <class Apply> void forEachCell(const TListSList<TStringSList>& rows, Apply&& apply)
{
    rows.ForAll([&apply](int row, TSList::Item item) {
        const auto* cells = reinterpret_cast<const TStringSList*>(item);
        cells->ForAll([&](int col, TSList::Item) {
            apply(col, row, cells->GetString(col));
            return 0;
        });
        return 0;
    });
}

} // namespace

void TKxSheet::Transpose()
{
    // Turning in place would overwrite cells not yet read, so the cells go through a second sheet.
    TKxSheet turned;
    forEachCell(m_rows, [&turned](int col, int row, const QString& text) { turned.SetCellText(row, col, text); });
    const int cols = m_rowCount;
    const int rows = m_colCount;
    Clear();
    forEachCell(turned.m_rows, [this](int col, int row, const QString& text) { SetCellText(col, row, text); });
    // The counts may have been set larger than the stored cells, so the swapped values replace
    // those SetCellText arrived at.
    m_colCount = cols;
    m_rowCount = rows;
}
