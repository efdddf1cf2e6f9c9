/*
 * Fills the design-stage figures of gathered rows and turns the finished rows into records of the
 * estimate table. HoldsRole and CarryRole both pick a value group through groupOf, which returns
 * one of four accessors; CarryRole writes an item through it, and writeGroup later reads the same
 * members back. Write comes last, when rows and total are complete: it appends the plain rows,
 * then the optional copy of the first top row and the optional total. Gathered sums, differences
 * and comparisons are worked out while writing and are not stored in the row.
 */
#include "reports/memory/EstimateBillsOutput.h"

#include "project/cache/TReportCacheTree.h"
#include "reports/TMemoryReportModule.h"
#include "reports/memory/BillsGatherKinds.h"
#include "reports/memory/BillsGatherRows.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmBillsGatherData.h"

#include <array>

using BillsGatherText::PairText;
using BillsGatherText::Pct;
using BillsGatherText::WriteRowCodes;

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "XiangCode", kText, 10 }, { "MuCode", kText, 10 }, { "JieCode", kText, 20 }, { "XiMuCode", kText, 30 },
    { "Code", kText, 50 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Quantity", kFloat }, { "TotalPrice", kFloat }, { "DgnQuantity", kText, 20 }, { "DgnQuantity1", kFloat },
    { "DgnQuantity2", kFloat },
    { "AddDealQuantity", kFloat }, { "AddDealTotalPrice", kFloat }, { "AddCQuantity", kFloat },
    { "AddCTotalPrice", kFloat }, { "AddGatherQuantity", kFloat }, { "AddGatherTotalPrice", kFloat },
    { "DealDgnQuantity", kText, 20 }, { "DealDgnQuantity1", kFloat }, { "DealDgnQuantity2", kFloat },
    { "CDgnQuantity", kText, 20 }, { "CDgnQuantity1", kFloat }, { "CDgnQuantity2", kFloat },
    { "GatherDgnQuantity", kText, 20 }, { "GatherDgnQuantity1", kFloat }, { "GatherDgnQuantity2", kFloat },
    { "PDQuantity", kFloat }, { "PDTotalPrice", kFloat }, { "PDDgnQuantity", kText, 20 },
    { "PDDgnQuantity1", kFloat }, { "PDDgnQuantity2", kFloat },
    { "CDDQuantity", kFloat }, { "CDDTotalPrice", kFloat }, { "CDDDgnQuantity", kText, 20 },
    { "CDDDgnQuantity1", kFloat }, { "CDDDgnQuantity2", kFloat },
    { "QuantityAdjust", kFloat }, { "TotalPriceAdjust", kFloat }, { "MemoStr", kWide, 100 },
    { "ABQuantity", kFloat }, { "ABTotalPrice", kFloat }, { "ABDgnQuantity", kText, 20 },
    { "ABDgnQuantity1", kFloat }, { "ABDgnQuantity2", kFloat },
    { "QuantityCompare1", kFloat }, { "TotalPriceCompare1", kFloat }, { "DgnQuantityCompare1", kText, 20 },
    { "DgnQuantity1Compare1", kFloat }, { "DgnQuantity2Compare1", kFloat },
    { "QuantityCompare2", kFloat }, { "TotalPriceCompare2", kFloat }, { "DgnQuantityCompare2", kText, 20 },
    { "DgnQuantity1Compare2", kFloat }, { "DgnQuantity2Compare2", kFloat },
    { "QuantityCompare3", kFloat }, { "TotalPriceCompare3", kFloat }, { "DgnQuantity1Compare3", kFloat },
    { "DgnQuantity2Compare3", kFloat }, { "DgnQuantityCompare3", kText, 20 },
    { "B_Code", kText, 50 }, { "Price", kFloat }, { "PDDgnPrice", kFloat }, { "CDDDgnPrice", kFloat },
    { "ABDgnPrice", kFloat },
    { "FinalDgnQty", kText, 20 }, { "FinalDgnQty1", kFloat }, { "FinalDgnQty2", kFloat },
    { "FinalDgnQtyA", kText, 50 }, { "FinalDgnQtyA1", kFloat }, { "FinalDgnQtyA2", kFloat },
    { "PASQuantity", kFloat }, { "PASTotalPrice", kFloat }, { "PASDgnQuantity", kText, 50 },
    { "PASDgnQuantity1", kFloat }, { "PASDgnQuantity2", kFloat }, { "PASDgnPrice", kFloat },
    { "DgnPrice", kFloat }, { "FinalDgnPriceA", kFloat }, { "DifferPercent1", kFloat },
};
// clang-format on

// The five values of a design group of a row.
struct Group {
    // The members point into the row they were taken from, so a Group is usable only while that
    // row lives, and assigning through it changes the row.
    double* Quantity;
    double* TotalPrice;
    double* DgnQuantity1;
    double* DgnQuantity2;
    double* DgnPrice;
};

// The braces fill Group by position. All five members are double pointers, so two swapped entries
// would still compile and put values under the wrong columns; keep the order of Group in all four
// accessors.
Group pd(TReportCacheNode& r)
{
    return { &r.PDQuantity, &r.PDTotalPrice, &r.PDDgnQuantity1, &r.PDDgnQuantity2, &r.PDDgnPrice };
}
Group cdd(TReportCacheNode& r)
{
    return { &r.CDDQuantity, &r.CDDTotalPrice, &r.CDDDgnQuantity1, &r.CDDDgnQuantity2, &r.CDDDgnPrice };
}
Group pas(TReportCacheNode& r)
{
    return { &r.PASQuantity, &r.PASTotalPrice, &r.PASDgnQuantity1, &r.PASDgnQuantity2, &r.PASDgnPrice };
}
Group ab(TReportCacheNode& r)
{
    return { &r.ABQuantity, &r.ABTotalPrice, &r.ABDgnQuantity1, &r.ABDgnQuantity2, &r.ABDgnPrice };
}

using GroupOf = Group (*)(TReportCacheNode&);

// The group the entry fills among the roles a kind takes; nullptr when it
// holds none of them.
GroupOf groupOf(TGatherRoles roles, const TSelectProject& entry)
{
    // The kind decides which marks of the entry count. An entry marked only ApprovedEstimate gets
    // nullptr under DesignStages, and one marked only PreliminaryDesign gets nullptr under
    // ApprovedEstimate.
    switch (roles) {
    case TGatherRoles::None:
        return nullptr;
    case TGatherRoles::ApprovedEstimate:
        return entry.ApprovedEstimate ? ab : nullptr;
    case TGatherRoles::DesignStages:
        // The first mark set wins, so an entry fills one group at most: with both
        // PreliminaryDesign and ConstructionDesign set it fills the PD values and leaves the CDD
        // ones alone.
        if (entry.PreliminaryDesign)
            return pd;
        if (entry.ConstructionDesign)
            return cdd;
        if (entry.Feasibility)
            return pas;
        return nullptr;
    }
    // Reached only by a value that none of the cases names; it then counts as holding no role.
    return nullptr;
}

// The columns of a group: Quantity, TotalPrice, DgnQuantity1, DgnQuantity2,
// DgnPrice and the DgnQuantity text. The report table keys its fields by
// the address of the name, so the names are literals.
using GroupColumns = std::array<const char*, 6>;
// writeGroup addresses these names by index, 0 to 4 for the numbers and 5 for the text, so the
// order must be the same in all four arrays.
const GroupColumns kPasColumns
    = { "PASQuantity", "PASTotalPrice", "PASDgnQuantity1", "PASDgnQuantity2", "PASDgnPrice", "PASDgnQuantity" };
const GroupColumns kPdColumns
    = { "PDQuantity", "PDTotalPrice", "PDDgnQuantity1", "PDDgnQuantity2", "PDDgnPrice", "PDDgnQuantity" };
const GroupColumns kCddColumns
    = { "CDDQuantity", "CDDTotalPrice", "CDDDgnQuantity1", "CDDDgnQuantity2", "CDDDgnPrice", "CDDDgnQuantity" };
const GroupColumns kAbColumns
    = { "ABQuantity", "ABTotalPrice", "ABDgnQuantity1", "ABDgnQuantity2", "ABDgnPrice", "ABDgnQuantity" };

// Writes one design group of a row: the five numbers as they stand and the text put together from
// the two design quantities, so the text cannot differ from its numbers.
void writeGroup(TReportRowWriter& out, const GroupColumns& columns, const TReportCacheNode& row, GroupOf of)
{
    // The accessors take a row that can be changed because CarryRole assigns through them; here
    // the pointers are only read, so the const row stays as it was.
    const Group g = of(const_cast<TReportCacheNode&>(row));
    out.Float(columns[0], *g.Quantity);
    out.Float(columns[1], *g.TotalPrice);
    out.Float(columns[2], *g.DgnQuantity1);
    out.Float(columns[3], *g.DgnQuantity2);
    out.Float(columns[4], *g.DgnPrice);
    out.Text(columns[5], PairText(*g.DgnQuantity1, *g.DgnQuantity2));
}

// The comparison columns n = 1, 2, 3: QuantityCompare, TotalPriceCompare,
// DgnQuantity1Compare, DgnQuantity2Compare and the DgnQuantityCompare text.
using CompareColumns = std::array<const char*, 5>;
// The index is one below the digit in the names: element 0 holds the columns ending in 1.
const CompareColumns kCompareColumns[] = {
    { "QuantityCompare1", "TotalPriceCompare1", "DgnQuantity1Compare1", "DgnQuantity2Compare1", "DgnQuantityCompare1" },
    { "QuantityCompare2", "TotalPriceCompare2", "DgnQuantity1Compare2", "DgnQuantity2Compare2", "DgnQuantityCompare2" },
    { "QuantityCompare3", "TotalPriceCompare3", "DgnQuantity1Compare3", "DgnQuantity2Compare3", "DgnQuantityCompare3" },
};

// Filled by position at the calls in writeRow, in the order of the first four names of
// CompareColumns.
struct Comparison {
    double Quantity, TotalPrice, Dgn1, Dgn2;
};

void writeCompare(TReportRowWriter& out, const CompareColumns& columns, const Comparison& c)
{
    out.Float(columns[0], c.Quantity);
    out.Float(columns[1], c.TotalPrice);
    out.Float(columns[2], c.Dgn1);
    out.Float(columns[3], c.Dgn2);
    out.Text(columns[4], PairText(c.Dgn1, c.Dgn2));
}

// Writes one full record from a row. The row holds contract and change figures apart; their sums
// are formed here once and reused for the adjustments and comparisons, so those columns agree with
// the gathered ones.
void writeRow(TReportRowWriter& out, const TReportCacheNode& row)
{
    WriteRowCodes(out, row);
    out.Float("Price", row.Price);
    out.Float("Quantity", row.Quantity);
    out.Float("TotalPrice", row.TotalPrice);
    out.Float("DgnQuantity1", row.DgnQuantity1);
    out.Float("DgnQuantity2", row.DgnQuantity2);
    out.Text("DgnQuantity", PairText(row.DgnQuantity1, row.DgnQuantity2));
    out.Float("DgnPrice", row.GetDgnPrice());
    // Only AddQcQuantity changes the quantity, while the amount takes both change amounts. With a
    // deal of 10 for 100, a Qc change of 2 for 20 and a Pc amount of 5, the change is 2 for 25 and
    // the gathered figures are 12 and 125.
    const double cQuantity = row.AddQcQuantity;
    const double cTotal = row.AddQcTotalPrice + row.AddPcTotalPrice;
    const double gatherQuantity = row.AddDealQuantity + cQuantity;
    const double gatherTotal = row.AddDealTotalPrice + cTotal;
    out.Float("AddDealQuantity", row.AddDealQuantity);
    out.Float("AddDealTotalPrice", row.AddDealTotalPrice);
    out.Float("AddCQuantity", cQuantity);
    out.Float("AddCTotalPrice", cTotal);
    out.Float("AddGatherQuantity", gatherQuantity);
    out.Float("AddGatherTotalPrice", gatherTotal);
    // Gathered less preliminary design, so a negative value means less was gathered than designed:
    // 125 against a PDTotalPrice of 140 gives -15. Where the PD value is 0, the whole gathered
    // figure appears as the adjustment.
    out.Float("QuantityAdjust", gatherQuantity - row.PDQuantity);
    out.Float("TotalPriceAdjust", gatherTotal - row.PDTotalPrice);
    out.Float("DifferPercent1", row.GetDifferPercent());
    // Takes the text column first, then the two number columns and their values, and writes all
    // three from the same two numbers.
    const auto pair = [&out](const char* text, const char* f1, const char* f2, double v1, double v2) {
        out.Float(f1, v1);
        out.Float(f2, v2);
        out.Text(text, PairText(v1, v2));
    };
    pair("DealDgnQuantity", "DealDgnQuantity1", "DealDgnQuantity2", row.DealDgnQuantity1, row.DealDgnQuantity2);
    pair("CDgnQuantity", "CDgnQuantity1", "CDgnQuantity2", row.CDgnQuantity1, row.CDgnQuantity2);
    const double gather1 = row.DealDgnQuantity1 + row.CDgnQuantity1;
    const double gather2 = row.DealDgnQuantity2 + row.CDgnQuantity2;
    pair("GatherDgnQuantity", "GatherDgnQuantity1", "GatherDgnQuantity2", gather1, gather2);
    // FinalDgnQty starts from the ledger's design quantity, FinalDgnQtyA from the deal's; both add
    // the change. With ledger 8, deal 6 and change 1 the first gives 9 and the second 7, which is
    // also GatherDgnQuantity1.
    pair("FinalDgnQty", "FinalDgnQty1", "FinalDgnQty2", row.DgnQuantity1 + row.CDgnQuantity1,
        row.DgnQuantity2 + row.CDgnQuantity2);
    pair("FinalDgnQtyA", "FinalDgnQtyA1", "FinalDgnQtyA2", gather1, gather2);
    out.Float("FinalDgnPriceA", row.GetFinalDgnPrice());
    writeGroup(out, kPasColumns, row, pas);
    writeGroup(out, kPdColumns, row, pd);
    writeGroup(out, kCddColumns, row, cdd);
    writeGroup(out, kAbColumns, row, ab);
    // Against the approved estimate, gathered against it, gathered against
    // the ledger.
    writeCompare(out, kCompareColumns[0],
        { Pct(row.Quantity, row.ABQuantity), Pct(row.TotalPrice, row.ABTotalPrice),
            Pct(row.DgnQuantity1, row.ABDgnQuantity1), Pct(row.DgnQuantity2, row.ABDgnQuantity2) });
    // The divisors are the same AB values as in the first comparison; only the dividend moves from
    // the ledger to the gathered figures, so columns 1 and 2 can be read side by side.
    writeCompare(out, kCompareColumns[1],
        { Pct(gatherQuantity, row.ABQuantity), Pct(gatherTotal, row.ABTotalPrice), Pct(gather1, row.ABDgnQuantity1),
            Pct(gather2, row.ABDgnQuantity2) });
    // Here the ledger values, the dividends of the first comparison, become the divisors.
    writeCompare(out, kCompareColumns[2],
        { Pct(gatherQuantity, row.Quantity), Pct(gatherTotal, row.TotalPrice), Pct(gather1, row.DgnQuantity1),
            Pct(gather2, row.DgnQuantity2) });
}

// Writes a caption and amounts only. Quantities and design quantities are left out because the
// rows may be in different units, whose sum would mean nothing.
void writeTotal(TReportRowWriter& out, const QString& caption, const TReportCacheNode& total)
{
    // Same formulas as in writeRow; a change to how gathered amounts are formed there must be made
    // here too, or the total row stops matching the rows above it.
    const double cTotal = total.AddQcTotalPrice + total.AddPcTotalPrice;
    const double gathered = cTotal + total.AddDealTotalPrice;
    out.Text("Name", caption);
    out.Float("TotalPrice", total.TotalPrice);
    out.Float("AddDealTotalPrice", total.AddDealTotalPrice);
    out.Float("AddCTotalPrice", cTotal);
    out.Float("AddGatherTotalPrice", gathered);
    out.Float("TotalPriceAdjust", gathered - total.PDTotalPrice);
    out.Float("PDTotalPrice", total.PDTotalPrice);
    out.Float("CDDTotalPrice", total.CDDTotalPrice);
    out.Float("ABTotalPrice", total.ABTotalPrice);
    out.Float("TotalPriceCompare1", Pct(total.TotalPrice, total.ABTotalPrice));
    out.Float("TotalPriceCompare2", Pct(gathered, total.ABTotalPrice));
    out.Float("TotalPriceCompare3", Pct(gathered, total.TotalPrice));
}

} // namespace

// The span refers to the static array of this source, so it stays valid after the call and the
// caller has nothing to free.
std::span<const TReportField> EstimateBills::Fields()
{
    return kFields;
}

// Uses the same choice as CarryRole, so a true result means CarryRole will fill a group for this
// entry. No row is needed or touched.
bool EstimateBills::HoldsRole(TGatherRoles roles, const TSelectProject& entry)
{
    return groupOf(roles, entry) != nullptr;
}

// Puts one ledger item into the group its tender's mark selects. Values are assigned, not added: a
// second item carried to the same row and group replaces the first.
void EstimateBills::CarryRole(
    TGatherRoles roles, const TSelectProject& entry, TReportCacheNode& row, const TGatherLedgerItem& item)
{
    // Without a role there is no accessor to call, and the row is left unchanged.
    const GroupOf of = groupOf(roles, entry);
    if (!of)
        return;
    const Group g = of(row);
    *g.Quantity = item.Quantity;
    *g.TotalPrice = item.TotalPrice;
    *g.DgnQuantity1 = item.DgnQuantity1;
    *g.DgnQuantity2 = item.DgnQuantity2;
    *g.DgnPrice = item.DgnPrice;
}

// Appends in a fixed order: rows, first top copy, total. Three rows with both captions set and a
// first top row give five records; without captions only the three remain.
void EstimateBills::Write(TReportTable& table, const TBillsGatherKind& kind, const std::vector<TReportCacheNode*>& rows,
    const TReportCacheNode* firstTop, const TReportCacheNode& total)
{
    // The pointers are dereferenced unchecked, so the list must hold no nullptr; firstTop, in
    // contrast, may be null.
    for (const TReportCacheNode* row : rows) {
        TReportRowWriter out(table, table.Append());
        writeRow(out, *row);
    }
    // Both are needed: a caption without a top row, as when nothing was gathered, adds no record.
    if (kind.FirstTopCaption && firstTop) {
        TReportRowWriter out(table, table.Append());
        writeRow(out, *firstTop);
        // Must follow writeRow, which fills the record from the row: the codes and unit are then
        // blanked and the name replaced, while the figures stay those of the first top row.
        for (const char* field : { "XiangCode", "MuCode", "JieCode", "XiMuCode", "Code", "Units" })
            out.Text(field, QString());
        out.Text("Name", QString::fromUtf8(kind.FirstTopCaption));
    }
    // Depends on the caption alone, so an empty list of rows still gets its total record.
    if (kind.TotalCaption) {
        TReportRowWriter out(table, table.Append());
        writeTotal(out, QString::fromUtf8(kind.TotalCaption), total);
    }
}
