/*
 * Keeps the merged areas as a flat list of half-open rectangles, searched from front to back. Set
 * is the one method that adds an area, and its absorbing loop keeps the list free of overlaps, so
 * a cell lies in one area at most. Inserted and deleted lines rewrite the rectangles in place
 * through two span helpers shared by rows and columns.
 */
#include "controls/grid/model/TUnions.h"

namespace
{

// Moves the span [first, last) for count lines inserted at index.
void insertSpan(int& first, int& last, int index, int count)
{
    // Inserting 2 lines at 3 moves [3, 5) to [5, 7) and stretches [1, 5) to [1, 7); [1, 3) ends at
    // the index and stays.
    if (first >= index) {
        first += count;
        last += count;
    } else if (last > index) {
        last += count;
    }
}

// Moves the span [first, last) for count lines deleted at index.
void deleteSpan(int& first, int& last, int index, int count)
{
    const int end = index + count;
    // Ends past the cut move back, ends inside it fall to index. Deleting 3 lines at 4 turns [2,
    // 6) into [2, 4), [5, 9) into [4, 6) and [4, 7) into the empty [4, 4).
    auto map = [index, end, count](int line) { return line >= end ? line - count : (line > index ? index : line); };
    first = map(first);
    last = map(last);
}

} // namespace

int TUnions::IndexOfHead(int col, int row) const
{
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        if (m_areas[i].HeadCol() == col && m_areas[i].HeadRow() == row)
            return static_cast<int>(i);
    }
    return -1;
}

int TUnions::IndexContaining(int col, int row) const
{
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        if (m_areas[i].Rect.Contains(col, row))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<TGridRect> TUnions::Intersecting(const TGridRect& block) const
{
    std::vector<TGridRect> found;
    for (const TUnion& area : m_areas) {
        if (area.Rect.Intersects(block))
            found.push_back(area.Rect);
    }
    return found;
}

TGridRect TUnions::Expand(const TGridRect& block) const
{
    TGridRect result = block;
    // A grown result can reach an area already passed over, so passes repeat until one changes
    // nothing.
    bool grown = true;
    while (grown) {
        grown = false;
        for (const TUnion& area : m_areas) {
            if (!area.Rect.Intersects(result))
                continue;
            const TGridRect united = result.United(area.Rect);
            if (!(united == result)) {
                result = united;
                grown = true;
            }
        }
    }
    return result;
}

TGridRect TUnions::Set(const TGridRect& rect)
{
    // The head's old area is erased rather than united, so a smaller rect can shrink it.
    const int own = IndexOfHead(rect.Left, rect.Top);
    if (own >= 0)
        m_areas.erase(m_areas.begin() + own);
    TGridRect result = rect;
    bool absorbed = true;
    while (absorbed) {
        absorbed = false;
        for (auto it = m_areas.begin(); it != m_areas.end(); ++it) {
            if (it->Rect.Intersects(result)) {
                result = result.United(it->Rect);
                // Erasing invalidates the iterator, and the grown result may now meet areas
                // checked earlier, so the search starts over.
                m_areas.erase(it);
                absorbed = true;
                break;
            }
        }
    }
    m_areas.push_back({ result });
    return result;
}

bool TUnions::RemoveHead(int col, int row)
{
    const int index = IndexOfHead(col, row);
    if (index < 0)
        return false;
    m_areas.erase(m_areas.begin() + index);
    return true;
}

std::vector<TGridRect> TUnions::RemoveIntersecting(const TGridRect& block)
{
    std::vector<TGridRect> removed;
    for (auto it = m_areas.begin(); it != m_areas.end();) {
        if (it->Rect.Intersects(block)) {
            removed.push_back(it->Rect);
            it = m_areas.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

void TUnions::InsertRows(int index, int count)
{
    for (TUnion& area : m_areas)
        insertSpan(area.Rect.Top, area.Rect.Bottom, index, count);
}

void TUnions::InsertCols(int index, int count)
{
    for (TUnion& area : m_areas)
        insertSpan(area.Rect.Left, area.Rect.Right, index, count);
}

void TUnions::DeleteRows(int index, int count)
{
    for (auto it = m_areas.begin(); it != m_areas.end();) {
        deleteSpan(it->Rect.Top, it->Rect.Bottom, index, count);
        // Areas that lay wholly inside the deleted rows are empty by now.
        it = it->Rect.IsEmpty() ? m_areas.erase(it) : it + 1;
    }
}

void TUnions::DeleteCols(int index, int count)
{
    for (auto it = m_areas.begin(); it != m_areas.end();) {
        deleteSpan(it->Rect.Left, it->Rect.Right, index, count);
        it = it->Rect.IsEmpty() ? m_areas.erase(it) : it + 1;
    }
}
