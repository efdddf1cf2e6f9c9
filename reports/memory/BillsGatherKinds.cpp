#include "reports/memory/BillsGatherKinds.h"

#include <iterator>

namespace
{

using Read = TGatherRead;
using Out = TGatherOutput;

// Fixed items of the ledger template the kinds start at.
constexpr int kFixedMeasureItems = 2;
constexpr int kFixedOtherItems = 3;
constexpr int kFixedLand = 21; // land acquisition and demolition compensation
constexpr int kFixedDaywork = 40;
constexpr int kFixedCompensation = 47;
constexpr int kFixedOther48 = 48;

// clang-format off
constexpr TBillsGatherKind kKinds[] = {
    /*  0 */ { .Output = Out::FxBills },
    /*  1 */ { .WithoutBills = true, .Output = Out::FxBills },
    /*  2 */ { .Read = Read::BillsList, .Output = Out::GclBills },
    /*  3 */ { .WithoutBills = true, .Output = Out::ProjectBills },
    /*  4 */ { .WithoutBills = true, .Output = Out::EstimateBills, .RowTotal = true },
    /*  5 */ { .WithoutBills = true, .Output = Out::EstimateBills, .RowTotal = true },
    /*  6 */ { .Read = Read::BillsList, .FixedItems = true, .SplitByPrice = false, .Output = Out::ProjectGclBills,
               .ListTotal = true },
    /*  7 */ { .Read = Read::FixedChildren, .FixedItem = kFixedMeasureItems, .WithoutBills = true,
               .Output = Out::FxBills, .RowTotal = true },
    /*  8 */ { .Read = Read::FixedAndAfter, .FixedItem = kFixedOtherItems, .WithoutBills = true,
               .Output = Out::FxBills },
    /*  9 */ { .Read = Read::BillsList, .PricedBillsOnly = true, .FixedItems = true, .TenderTotals = true,
               .SplitByPrice = false, .Output = Out::ProjectGclBills, .ListTotal = true },
    /* 10 */ { .Read = Read::ChangeOrders, .Output = Out::BGLFlow },
    /* 11 */ { .Read = Read::FixedSubtree, .FixedItem = kFixedDaywork, .Output = Out::ProjectBills,
               .RowTotal = true },
    /* 12 */ { .Read = Read::FixedSubtree, .FixedItem = kFixedCompensation, .Output = Out::FxBills },
    /* 13 */ { .Read = Read::FixedSubtree, .FixedItem = kFixedOther48, .Output = Out::FxBills },
    /* 14 */ { .Read = Read::BillsList, .FixedItems = true, .SplitByPrice = false, .Output = Out::ProjectGclBills,
               .ListTotal = true },
    /* 15 */ { .Read = Read::FixedSubtree, .FixedItem = kFixedLand, .Output = Out::EstimateBills },
    /* 16 */ { .Output = Out::FxBills, .RowTotal = true },
    /* 17 */ { .WithoutBills = true, .Output = Out::EstimateBills },
};
// clang-format on

} // namespace

const TBillsGatherKind* BillsGatherKindOf(int kind)
{
    return kind >= 0 && kind < int(std::size(kKinds)) ? &kKinds[kind] : nullptr;
}
