#pragma once

#include "reports/memory/TReportTable.h"

#include <span>
#include <vector>

class TReportCacheNode;
struct TGatherLedgerItem;
struct TSelectProject;

// The gathers against design-stage estimates (kinds 4, 5, 15 and 17): a
// tender marked with a design role fills its group of the row and adds
// nothing to the sums; the others are gathered as usual.
namespace EstimateBills
{
// The fields of cdsEstimateBills, in order.
std::span<const TReportField> Fields();

// Whether the tender of the entry carries a design group in the kind.
bool HoldsRole(int kind, const TSelectProject& entry);
// Assigns the item's values to the role's group of the row.
void CarryRole(int kind, const TSelectProject& entry, TReportCacheNode& row, const TGatherLedgerItem& item);

// One record per row (depth first), then kind 15's copy of the first top
// row and kinds 4 and 5's "公路基本造价" from the total row.
void Write(TReportTable& table, int kind, const std::vector<TReportCacheNode*>& rows, const TReportCacheNode* firstTop,
    const TReportCacheNode& total);
} // namespace EstimateBills
