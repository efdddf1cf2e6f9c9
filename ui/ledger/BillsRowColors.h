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

} // namespace billscolors
