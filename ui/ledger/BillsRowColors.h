#pragma once

#include "controls/grid/model/TColor.h"

// The palette the bills tree frames share for their rows.
namespace billscolors
{

// A colour from its red, green and blue bytes, as the grid stores it.
constexpr TColor rgb(int red, int green, int blue)
{
    return TColor(red) | (TColor(green) << 8) | (TColor(blue) << 16);
}

// Children of the fixed node 1.
inline constexpr TColor kChapterChild = rgb(196, 202, 251);
// Other work-breakdown rows below the top level.
inline constexpr TColor kXmj = rgb(223, 232, 249);
inline constexpr TColor kBookmarked = rgb(249, 226, 207);
// Bills added after the viewed period, and in it.
inline constexpr TColor kAddedLater = rgb(213, 213, 213);
inline constexpr TColor kAddedNow = rgb(253, 253, 167);
// Out of range, or stages that disagree.
inline constexpr TColor kOverRange = rgb(254, 106, 100);
// The row of the selected node in the measurement.
inline constexpr TColor kSelectedRow = rgb(255, 250, 205);

// A row by its place in the tree: a child of the fixed node 1, or another
// work-breakdown row (no bill code) below the top level. Other rows keep
// their colour.
inline void ColorByTreePlace(int parentID, bool workBreakdown, int level, TColor& color)
{
    if (parentID == 1)
        color = kChapterChild;
    else if (workBreakdown && level > 0)
        color = kXmj;
}

// A bill by the period that added it (0: the ledger) as the period `viewed`
// shows it: `later` when added after it, `now` when added in it.
inline void ColorByAddingPeriod(int created, int viewed, TColor later, TColor now, TColor& color)
{
    if (created <= 0)
        return;
    if (viewed < created)
        color = later;
    else if (viewed == created)
        color = now;
}

} // namespace billscolors
