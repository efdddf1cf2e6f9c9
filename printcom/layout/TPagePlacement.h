#pragma once

#include "printcom/template/TPrintCom.h"

#include <unordered_map>

// Where the objects of one page stand: the bands stacked for the page with
// the page's row shifts, the active areas and each object the page layout
// places (area items, page numbers, shapes, column strips' captions, objects
// following a column). Made for each page drawn, so that drawing never moves
// the template's own rectangles; an object not placed here stands where the
// template has it.
struct TPagePlacement {
    TTemplateBands Bands;
    int RowsWithAreas = 0; // rows of the flow band with the areas, times the columns per page
    std::unordered_map<const TActiveAreaRec*, TAreaPlacement> Areas;
    std::unordered_map<const void*, TPixelRect> Rects; // by the object's record

    template <class Record> TPixelRect rectOf(const Record& record) const
    {
        const auto it = Rects.find(&record);
        return it == Rects.end() ? record.Rect : it->second;
    }
    TAreaPlacement areaOf(const TActiveAreaRec& area) const
    {
        const auto it = Areas.find(&area);
        return it == Areas.end() ? TAreaPlacement { area.Rect, area.MovesWithTotals, area.MovesWithFlow } : it->second;
    }
    // The column's rectangle (nullptr: none) or else the object's own.
    TPixelRect columnOr(const TColumnRec* column, const TContentRec& object) const
    {
        return column ? rectOf(*column) : rectOf(object);
    }
};
