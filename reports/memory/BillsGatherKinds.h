#pragma once

// The gather kinds of the bills gather, one descriptor per kind: what is
// read of each tender, which table is filled and which totals it adds.

// What a kind reads of each tender's ledger tree.
enum class TGatherRead {
    WholeTree, // the hierarchy walk from the first top-level item
    FixedChildren, // the hierarchy walk from the first child of the fixed item
    FixedAndAfter, // the hierarchy walk from the fixed item, the items after it on its level included
    FixedSubtree, // the fixed item and everything below it
    BillsList, // every leaf bills item into the flat list of bills
    ChangeOrders, // the change orders with their bills
};

// The table a kind fills.
enum class TGatherOutput { FxBills, GclBills, ProjectBills, EstimateBills, ProjectGclBills, BGLFlow };

struct TBillsGatherKind {
    TGatherRead Read = TGatherRead::WholeTree;
    int FixedItem = 0; // the ledger template's item the read starts at
    bool WithoutBills = false; // a bills item ends the walk of its chain of siblings
    bool PricedBillsOnly = false; // bills items of TotalPrice 0 stay out of the list
    bool FixedItems = false; // the totals of the fixed items are listed too
    bool TenderTotals = false; // and the tender's bills totals
    bool SplitByPrice = true; // bills items of other prices keep rows of their own
    TGatherOutput Output = TGatherOutput::FxBills;
    bool RowTotal = false; // the hierarchy's total row is computed
    bool ListTotal = false; // the bills list's total is computed
};

// The descriptor of a kind (0..17); nullptr for no kind.
const TBillsGatherKind* BillsGatherKindOf(int kind);
