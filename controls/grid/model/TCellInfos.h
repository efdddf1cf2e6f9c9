#pragma once

// One integer per cell (a colour, an alignment code), with an optional value
// per column and per row and a default: reading a cell answers its own value,
// else its column's, else its row's, else the default. The tables are keyed
// by position: inserting or deleting rows and columns does not move them.

#include "controls/grid/model/TColor.h"
#include "controls/grid/slist/TListSList.h"

#include <functional>

class TCellInfos
{
public:
    // Called after every write with (column, row); -1 stands for a whole
    // column or row, both -1 for everything.
    using ChangeHook = std::function<void(int col, int row)>;

    explicit TCellInfos(int defaultValue);

    int GetValue(int col, int row) const;
    // The cell's own value, when one was set.
    bool GetCellValue(int col, int row, int& value) const;
    // Stores the cell's own value, also when it equals the default.
    void SetValue(int col, int row, int value);
    // Removes the cell's own value.
    void ClearValue(int col, int row);
    // A column value equal to the default is removed.
    void SetColValue(int col, int value);
    void SetRowValue(int row, int value);
    int Default() const { return m_default; }
    // Changes the default and calls the hook for everything.
    void SetDefault(int value);
    void SetChangeHook(ChangeHook hook) { m_changed = std::move(hook); }
    std::size_t AllocatedBytes() const;

private:
    // Values are stored widened to 32 unsigned bits plus one, so no int,
    // -1 included, is ever stored as the nil item.
    static TSList::Item encode(int value) { return static_cast<TSList::Item>(static_cast<quint32>(value)) + 1; }
    static int decode(TSList::Item item) { return static_cast<int>(static_cast<quint32>(item - 1)); }
    void changed(int col, int row)
    {
        if (m_changed)
            m_changed(col, row);
    }

    TListSList<TSList> m_cells;
    TSList m_cols;
    TSList m_rows;
    int m_default;
    ChangeHook m_changed;
};

// The cell colours; the default is the grid's Color.
class TCellColors : public TCellInfos
{
public:
    explicit TCellColors(TColor defaultColor)
        : TCellInfos(defaultColor)
    {
    }
};

// The text alignment codes 0 to 8: rows top, middle, bottom of left, centre,
// right. Only the horizontal position affects drawing. The default is 4.
class TCellTextAligns : public TCellInfos
{
public:
    TCellTextAligns()
        : TCellInfos(4)
    {
    }
    // Left, right and centre become 3, 5 and 4.
    static int AlignmentToCode(Qt::Alignment alignment);
    // The horizontal alignment of a code.
    static Qt::Alignment CodeToAlignment(int code);
};
