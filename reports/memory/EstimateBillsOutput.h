#pragma once

#include "reports/memory/TReportTable.h"

#include <span>
#include <vector>

class TReportCacheNode;
enum class TGatherRoles;
struct TBillsGatherKind;
struct TGatherLedgerItem;
struct TSelectProject;

// The gathers against design-stage estimates (the kinds filling
// cdsEstimateBills): a tender marked with a role the kind takes fills its
// group of the row and adds nothing to the sums; the others are gathered as
// usual.
namespace EstimateBills
{
// The fields of cdsEstimateBills, in order.
std::span<const TReportField> Fields();

// Whether the tender of the entry carries a design group among the roles.
bool HoldsRole(TGatherRoles roles, const TSelectProject& entry);
// Assigns the item's values to the role's group of the row.
void CarryRole(TGatherRoles roles, const TSelectProject& entry, TReportCacheNode& row, const TGatherLedgerItem& item);

// One record per row (depth first), then the kind's copy of the first top
// row and its total row, each under the kind's caption where it has one.
void Write(TReportTable& table, const TBillsGatherKind& kind, const std::vector<TReportCacheNode*>& rows,
    const TReportCacheNode* firstTop, const TReportCacheNode& total);
} // namespace EstimateBills
