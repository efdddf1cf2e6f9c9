#pragma once

#include "printcom/data/TCrossTab.h"

#include <array>
#include <optional>
#include <vector>

using douArray = std::vector<double>;
using douBioArray = std::vector<douArray>;

// Kinds of layout rows.
namespace LayoutRowKind
{
inline constexpr int Blank = -1;
inline constexpr int Data = 0;
inline constexpr int GroupTotal = 1;
} // namespace LayoutRowKind

// One row of the page plan.
struct TLayoutRow {
    int Kind = LayoutRowKind::Data;
    int Group = 0; // group-total rows: the group object's index
    int Source = 0; // data rows: the flow (or bill) value; total rows: the sum's index
    int Lines = 0; // wrapped flow objects: the row slots it takes, its text lines up to a page
};

// Page kinds (PageKind).
namespace PageKindCode
{
inline constexpr int Outside = -1;
inline constexpr int Other = 0;
inline constexpr int BillLast = 1;
inline constexpr int CrossLastRow = 2;
inline constexpr int ReportLast = 10;
inline constexpr int First = 11;
} // namespace PageKindCode

// What Paginate makes of the fetched data: the layout rows, the group sums
// and the rows planned for each page. Drawing only reads it.
struct TPagePlan {
    int LayoutKind = 0; // 0 not laid out, 2 flow, 3 bill rows, 4 bill and flow, 5 cross-tab
    intArray BillRowSpans; // flow rows per bill (master/detail reports)
    std::vector<bool> EmptyBills; // per bill: it got an inserted empty row alone
    intArray BillLastEntries; // per bill: the 1-based page entry of its last page
    intArray BillSlots; // per bill: the row slots of its layout rows (before the page fill)
    std::vector<TLayoutRow> RowLayout;
    douBioArray GroupSums; // per group object, its sums in order
    intArray PageRows; // per page: rows planned, 0 (or -1) a page without flow rows
    int PageCount = 0;
    std::array<int, 12> AreaHeights {}; // summed heights of the areas by type
    int Pitch = 0; // whole-row pitch, Round(RowHeight - 0.5)
    // Flow rows of a page (of one column) this run fits in the page's room
    // over the pitch; unset until pagination has fitted them.
    std::optional<int> RowsPerPage;
    int TotalRows = 0; // rows to place: layout rows, or their summed lines
    int LastBillRows = 0;
    int LastPageRows = 0;
    intArray WrapStarts; // per layout row: the first row slot it covers (wrapped rows)
    TCrossTab Cross;
    std::vector<TCrossTab::RowSpan> CrossGroups;
};
