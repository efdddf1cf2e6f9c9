#pragma once

#include <span>

// The gather kinds of the bills gather, one descriptor per kind: what is
// read of each tender, which table is filled, which totals it adds and the
// rows and captions its output adds after the gathered rows.

// What a kind reads of each tender's ledger tree.
enum class TGatherRead {
    WholeTree, // the hierarchy walk from the first top-level item
    FixedChildren, // the hierarchy walk from the first child of the fixed item
    FixedSubtree, // the fixed item and everything below it
    BillsList, // every leaf bills item into the flat list of bills
    ChangeOrders, // the change orders with their bills
};

// The table a kind fills.
enum class TGatherOutput { FxBills, GclBills, ProjectBills, EstimateBills, ProjectGclBills, BGLFlow };

// The design roles of the tender list a kind takes: a tender marked with
// one fills its group of the cdsEstimateBills row and adds nothing to the
// sums; in any other kind such a tender is gathered as usual.
enum class TGatherRoles {
    None,
    DesignStages, // preliminary design, else construction design, else feasibility
    ApprovedEstimate,
};

// The fixed-item ID under which the bills list keeps the tender's bills
// totals (no ledger item has it).
constexpr int kGatherTenderTotals = -1;

// How an amount row of a tender's block of cdsProjectGclBills is valued.
enum class TGatherAmount {
    ListTotal, // the total of the bills list
    Caption, // the caption alone, no amounts
    FixedItem, // the totals of the fixed item (kGatherTenderTotals: the tender's bills totals)
    FixedItemLessAbove, // the fixed item's totals less the amount rows above it
};

// An amount row added after a tender's bills in cdsProjectGclBills.
struct TGatherAmountRow {
    const char* Caption;
    int SerialNo; // the table is ordered by it within a tender's block
    TGatherAmount Value;
    int FixedItem = 0; // for FixedItem and FixedItemLessAbove
};

struct TBillsGatherKind {
    TGatherRead Read = TGatherRead::WholeTree;
    int FixedItem = 0; // the ledger template's item the read starts at
    bool WithoutBills = false; // a bills item ends the walk of its chain of siblings
    bool PricedBillsOnly = false; // bills items of TotalPrice 0 stay out of the list
    bool FixedItems = false; // the totals of the fixed items are listed too
    bool TenderTotals = false; // and the tender's bills totals
    // Bills items of other prices keep rows of their own (in the list and in
    // the hierarchy); the design estimates set a tender's price against
    // another's in one row.
    bool SplitByPrice = true;
    TGatherOutput Output = TGatherOutput::FxBills;
    TGatherRoles Roles = TGatherRoles::None;
    // The hierarchy's total row added after the rows under this caption (in
    // cdsProjectBills after each tender's block); none when null.
    const char* TotalCaption = nullptr;
    // cdsProjectBills: a line after each tender's total row with the total
    // of all tenders in place of %1; none when null.
    const char* GrandTotalCaption = nullptr;
    // cdsEstimateBills: a copy of the first top-level row, its codes and
    // units cleared, under this caption; none when null.
    const char* FirstTopCaption = nullptr;
    // cdsProjectGclBills: the amount rows after each tender's bills.
    std::span<const TGatherAmountRow> AmountRows;
    // The bills list leaves out the bills under these top-level items of
    // the template: an amount row shows them, and the totals would count
    // them twice.
    std::span<const int> OwnRowItems;

    // The hierarchy's total is computed when a total row is written.
    constexpr bool ComputesRowTotal() const { return TotalCaption != nullptr; }
    // The bills list's total is computed when an amount row shows it.
    constexpr bool ComputesListTotal() const
    {
        for (const TGatherAmountRow& row : AmountRows)
            if (row.Value == TGatherAmount::ListTotal)
                return true;
        return false;
    }
};

// The descriptor of a kind (0..17); nullptr for no kind.
const TBillsGatherKind* BillsGatherKindOf(int kind);
