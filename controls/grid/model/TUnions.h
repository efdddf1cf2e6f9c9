#pragma once

// The merged areas of a grid. Each area is a block of cells whose head, its
// top-left cell, paints across the whole area. Areas never overlap: setting
// an area absorbs every other area that meets it. Inserting and deleting rows
// or columns moves, stretches and cuts the areas.

#include "controls/grid/model/TGridTypes.h"

#include <vector>

struct TUnion {
    TGridRect Rect;

    int HeadCol() const { return Rect.Left; }
    int HeadRow() const { return Rect.Top; }
};

class TUnions
{
public:
    int Count() const { return static_cast<int>(m_areas.size()); }
    const TUnion& Item(int index) const { return m_areas[static_cast<std::size_t>(index)]; }

    // The area headed by the cell, or -1.
    int IndexOfHead(int col, int row) const;
    // The area holding the cell, or -1.
    int IndexContaining(int col, int row) const;
    // The areas that meet the block, in list order.
    std::vector<TGridRect> Intersecting(const TGridRect& block) const;
    // The block widened by every area it touches, until no further area
    // touches it.
    TGridRect Expand(const TGridRect& block) const;

    // Sets the area of the head (Left, Top) of rect, replacing the head's
    // present area; every other area that meets it is absorbed (the area
    // becomes the union of both, again until none meets it). Returns the
    // final area.
    TGridRect Set(const TGridRect& rect);
    // Removes the area headed by the cell; false when there is none.
    bool RemoveHead(int col, int row);
    // Removes every area meeting the block and answers them.
    std::vector<TGridRect> RemoveIntersecting(const TGridRect& block);
    void Clear() { m_areas.clear(); }

    // count rows (columns) were inserted at index: areas starting at or after
    // it move, areas running across it grow.
    void InsertRows(int index, int count);
    void InsertCols(int index, int count);
    // count rows (columns) were deleted from index: areas after them move
    // back, areas overlapping them lose the overlap, empty areas go.
    void DeleteRows(int index, int count);
    void DeleteCols(int index, int count);

private:
    std::vector<TUnion> m_areas;
};
