/*
 * Resolves an integer for a position through sparse tables in which item 0 means unset. Each write
 * stores the encoded value before it calls the change hook, so a hook that reads the position back
 * gets the new state.
 */
#include "controls/grid/model/TCellInfos.h"

TCellInfos::TCellInfos(int defaultValue)
    : m_default(defaultValue)
{
}

bool TCellInfos::GetCellValue(int col, int row, int& value) const
{
    if (const TSList* cells = m_cells.GetObject(row)) {
        // A stored value of 0 is kept as item 1, so it passes this test and counts as set.
        if (const TSList::Item item = cells->Get(col)) {
            value = decode(item);
            return true;
        }
    }
    return false;
}

int TCellInfos::GetValue(int col, int row) const
{
    int value = 0;
    if (GetCellValue(col, row, value))
        return value;
    if (const TSList::Item item = m_cols.Get(col))
        return decode(item);
    if (const TSList::Item item = m_rows.Get(row))
        return decode(item);
    return m_default;
}

void TCellInfos::SetValue(int col, int row, int value)
{
    if (col < 0 || row < 0)
        return;
    m_cells.GetOrCreate(row)->Put(col, encode(value));
    changed(col, row);
}

// The hook runs whenever the row has a list, even if this cell had no value of its own in it.
void TCellInfos::ClearValue(int col, int row)
{
    if (TSList* cells = m_cells.GetObject(row)) {
        cells->Put(col, 0);
        changed(col, row);
    }
}

void TCellInfos::SetColValue(int col, int value)
{
    if (col < 0)
        return;
    // The comparison uses the default of this moment. With default 4, setting column 2 to 4 leaves
    // it unset, so a row value of 5 shows there, and a later SetDefault changes the column too.
    m_cols.Put(col, value == m_default ? 0 : encode(value));
    changed(col, -1);
}

void TCellInfos::SetRowValue(int row, int value)
{
    if (row < 0)
        return;
    m_rows.Put(row, value == m_default ? 0 : encode(value));
    changed(-1, row);
}

void TCellInfos::SetDefault(int value)
{
    if (value == m_default)
        return;
    m_default = value;
    changed(-1, -1);
}

std::size_t TCellInfos::AllocatedBytes() const
{
    std::size_t bytes = m_cells.AllocatedBytes() + m_cols.AllocatedBytes() + m_rows.AllocatedBytes();
    m_cells.ForAll([&bytes](int, TSList::Item item) {
        bytes += sizeof(TSList) + reinterpret_cast<const TSList*>(item)->AllocatedBytes();
        return 0;
    });
    return bytes;
}

int TCellTextAligns::AlignmentToCode(Qt::Alignment alignment)
{
    // Right is tested first and wins over centre when both flags are present; with neither, the
    // code is that of left.
    if (alignment & Qt::AlignRight)
        return 5;
    if (alignment & Qt::AlignHCenter)
        return 4;
    return 3;
}

Qt::Alignment TCellTextAligns::CodeToAlignment(int code)
{
    // The remainder is the place within a row of three: 5 gives 2, right, and 3 gives 0, left.
    switch (code % 3) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}
