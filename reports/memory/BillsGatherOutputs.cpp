// The output tables of the multi-tender bills gather.
#include "dataset/TndDataSet.h"
#include "project/util/RoundUtils.h"
#include "reports/memory/BillsGatherKinds.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TGclGatherList.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmBillsGatherData.h"

using BillsGatherText::PairText;
using BillsGatherText::RoundedRatio;
using BillsGatherText::WriteRowCodes;

namespace
{

// Fills the design quantities and unit prices of one row in four groups: design, contract (Deal),
// changes (C) and final. A unit price is the group's amount over its design quantity, worked out
// for each of the two quantities and again as one combined text.
void writeDesignColumns(TReportRowWriter& out, const TReportCacheNode& row, const RoundingDigits& digits)
{
    out.Float("DgnQuantity1", row.DgnQuantity1);
    out.Float("DgnQuantity2", row.DgnQuantity2);
    out.Text("DgnQuantity", PairText(row.DgnQuantity1, row.DgnQuantity2));
    // TotalPrice 1000 over DgnQuantity1 8 gives 125 before rounding. With a zero quantity the 0.0
    // only marks that there is no price: DgnPrice1 is then left unset.
    const double dgnPrice1 = row.DgnQuantity1 != 0 ? RoundPrice(digits, row.TotalPrice / row.DgnQuantity1) : 0.0;
    if (row.DgnQuantity1 != 0)
        out.Float("DgnPrice1", dgnPrice1);
    if (row.DgnQuantity2 != 0)
        out.Float("DgnPrice2", RoundPrice(digits, row.TotalPrice / row.DgnQuantity2));
    // The combined text hangs on the first price. With DgnQuantity1 0 and DgnQuantity2 4,
    // DgnPrice2 is written but DgnPrice stays unset; with only the second quantity 0, the text is
    // built with 0 as its second part.
    if (dgnPrice1 != 0) {
        const double dgnPrice2 = row.DgnQuantity2 != 0 ? RoundPrice(digits, row.TotalPrice / row.DgnQuantity2) : 0.0;
        out.Text("DgnPrice", PairText(dgnPrice1, dgnPrice2));
    }
    out.Float("RatioPercent", 0);
    out.Float("AddRatioPercent", 0);

    // The groups below write their columns for every row, zeros included, unlike the design prices
    // above, which are skipped when there is no quantity.
    const auto pairOf = [&out](const char* q1, const char* q2, const char* q, double v1, double v2) {
        out.Float(q1, v1);
        out.Float(q2, v2);
        out.Text(q, PairText(v1, v2));
    };
    const double gathered = row.GetGatheredTotal();
    pairOf("DealDgnQuantity1", "DealDgnQuantity2", "DealDgnQuantity", row.DealDgnQuantity1, row.DealDgnQuantity2);
    pairOf("DealDgnPrice1", "DealDgnPrice2", "DealDgnPrice",
        RoundedRatio(row.AddDealTotalPrice, row.DealDgnQuantity1, digits),
        RoundedRatio(row.AddDealTotalPrice, row.DealDgnQuantity2, digits));
    pairOf("CDgnQuantity1", "CDgnQuantity2", "CDgnQuantity", row.CDgnQuantity1, row.CDgnQuantity2);
    pairOf("CDgnPrice1", "CDgnPrice2", "CDgnPrice", RoundedRatio(row.AddQcTotalPrice, row.CDgnQuantity1, digits),
        RoundedRatio(row.AddQcTotalPrice, row.CDgnQuantity2, digits));
    // The final price is the gathered total over the summed quantities, not the sum or mean of the
    // two prices above. Quantities 10 and 3 with a gathered total of 1300 give 1300 / 13 = 100
    // before rounding.
    const double final1 = row.DealDgnQuantity1 + row.CDgnQuantity1;
    const double final2 = row.DealDgnQuantity2 + row.CDgnQuantity2;
    pairOf("FinalDgnQuantity1", "FinalDgnQuantity2", "FinalDgnQuantity", final1, final2);
    pairOf("FinalDgnPrice1", "FinalDgnPrice2", "FinalDgnPrice", RoundedRatio(gathered, final1, digits),
        RoundedRatio(gathered, final2, digits));
}

// The share of the contract amount completed, in percent (0 without one).
double completedPercent(double gathered, double contract)
{
    // 50 gathered of a contract of 200 gives 25. The result isn't capped, so work beyond the
    // contract amount shows more than 100, and it isn't rounded here.
    return contract != 0 ? gathered / contract * 100 : 0.0;
}

// Writes one row of the hierarchy into a record that the caller has already appended. The gathered
// quantity is contract plus change quantity; the AddPc figures have columns of their own and don't
// enter it.
void writeFxRow(TReportRowWriter& out, const TReportCacheNode& row, const RoundingDigits& digits)
{
    WriteRowCodes(out, row);
    out.Float("Price", row.Price);
    out.Float("AddDealQuantity", row.AddDealQuantity);
    out.Float("AddDealTotalPrice", row.AddDealTotalPrice);
    out.Float("AddQcQuantity", row.AddQcQuantity);
    out.Float("AddQcTotalPrice", row.AddQcTotalPrice);
    out.Float("AddPcQuantity", row.AddPcQuantity);
    out.Float("AddPcTotalPrice", row.AddPcTotalPrice);
    out.Float("AddGatherQuantity", row.AddDealQuantity + row.AddQcQuantity);
    out.Float("AddGatherTotalPrice", row.GetGatheredTotal());
    out.Float("Percent", completedPercent(row.GetGatheredTotal(), row.TotalPrice));
    out.Float("Quantity", row.Quantity);
    out.Float("TotalPrice", row.TotalPrice);
    writeDesignColumns(out, row, digits);
}

// An amount record of a tender's block of cdsProjectGclBills.
struct AmountRecord {
    QString Caption;
    // Tells a row that shows its caption alone from one whose amounts happen to be 0: without it
    // the amount columns are left unset.
    bool HasValues = false;
    // The P_ fields are the figures of the one tender whose block is written, the others those of
    // the whole gather.
    double TotalPrice = 0, P_TotalPrice = 0, AddGatherTotalPrice = 0, P_AddGatherTotalPrice = 0;

    // A null entry, for a fixed item that isn't in the list, gives a record with the caption and
    // no values.
    static AmountRecord Of(const QString& caption, const TFixedIDBillsNode* entry, size_t slot)
    {
        AmountRecord record { caption };
        if (entry) {
            record.HasValues = true;
            record.TotalPrice = entry->TotalPrice;
            record.P_TotalPrice = entry->SlotTotalPrice[slot];
            record.AddGatherTotalPrice = entry->AddGatherTotalPrice;
            record.P_AddGatherTotalPrice = entry->SlotAddGatherTotalPrice[slot];
        }
        return record;
    }
    void Add(const AmountRecord& other, double sign = 1)
    {
        // Adding marks the record as valued even if it began as a caption alone. Its amounts start
        // at 0, and so do those of a caption row passed as other, which therefore changes no sum.
        HasValues = true;
        TotalPrice += sign * other.TotalPrice;
        P_TotalPrice += sign * other.P_TotalPrice;
        AddGatherTotalPrice += sign * other.AddGatherTotalPrice;
        P_AddGatherTotalPrice += sign * other.P_AddGatherTotalPrice;
    }
};

// The amount row of a tender's block (slot) valued as the row says; above
// are the amount rows before it.
AmountRecord amountOf(const TGatherAmountRow& row, const TGclGatherNode& listTotal, const TFixedIDBillsList& fixed,
    size_t slot, const std::vector<AmountRecord>& above)
{
    const QString caption = QString::fromUtf8(row.Caption);
    AmountRecord record { caption };
    switch (row.Value) {
    case TGatherAmount::ListTotal:
        // The values follow the order in which AmountRecord declares its members. Reordering those
        // fields would put amounts in the wrong columns without a compile error, as four of them
        // are doubles.
        return { caption, true, listTotal.TotalPrice, listTotal.SlotTotalPrice[slot], listTotal.AddGatherTotalPrice(),
            listTotal.SlotAddGatherTotalPrice[slot] };
    case TGatherAmount::Caption:
        break;
    case TGatherAmount::FixedItem:
        record = AmountRecord::Of(caption, fixed.Find(row.FixedItem), slot);
        break;
    case TGatherAmount::FixedItemLessAbove:
        record = AmountRecord::Of(caption, fixed.Find(row.FixedItem), slot);
        // Only rows listed earlier are taken off, so the order of the kind's amount rows matters.
        // With a list total of 1000, daywork 50, provisional sums 30 and tender totals of 1100,
        // the remainder is 1100 - 1000 - 50 - 30 = 20; a 金额合计 row placed after it has no effect on
        // it.
        for (const AmountRecord& other : above)
            record.Add(other, -1);
        break;
    }
    return record;
}

} // namespace

// Writes the gathered rows in hierarchy order, then one total row if the kind has a caption for
// it. The total row carries amounts only, since quantities of different units have no meaningful
// sum.
void TrmBillsGatherData::writeFxBills(Request& request)
{
    for (const TReportCacheNode* row : request.Rows->RowsInOrder()) {
        TReportRowWriter out(*m_fxBills, m_fxBills->Append());
        writeFxRow(out, *row, request.Digits);
    }
    const char* caption = request.Spec->TotalCaption;
    // Total() may be read only past this check: the hierarchy's total is computed just for kinds
    // with a TotalCaption.
    if (!caption)
        return;
    const TReportCacheNode& total = request.Rows->Total();
    TReportRowWriter out(*m_fxBills, m_fxBills->Append());
    out.Text("Name", QString::fromUtf8(caption));
    out.Float("TotalPrice", total.TotalPrice);
    out.Float("AddDealTotalPrice", total.AddDealTotalPrice);
    out.Float("AddQcTotalPrice", total.AddQcTotalPrice);
    out.Float("AddPcTotalPrice", total.AddPcTotalPrice);
    out.Float("AddGatherTotalPrice", total.GetGatheredTotal());
    out.Float("Percent", completedPercent(total.GetGatheredTotal(), total.TotalPrice));
}

// Writes the whole hierarchy once per tender, so 3 tenders and 20 rows give 60 records before the
// total lines. Each block repeats the figures of all tenders beside the P_ figures of its own.
void TrmBillsGatherData::writeProjectBills(Request& request)
{
    const std::vector<TReportCacheNode*> rows = request.Rows->RowsInOrder();
    const TReportCacheNode& total = request.Rows->Total();
    for (int slot = 0; slot < request.SlotCount; ++slot) {
        const auto i = static_cast<size_t>(slot);
        int serial = 0;
        // Must be called exactly once for each record, as it also advances the serial number.
        const auto head = [&](TReportRowWriter& out) {
            out.Int("ProjectID", slot);
            out.Text("ProjectName", request.SlotNames[slot]);
            out.Int("SerialNo", serial++);
        };
        for (const TReportCacheNode* row : rows) {
            TReportRowWriter out(*m_projectBills, m_projectBills->Append());
            head(out);
            WriteRowCodes(out, *row);
            // Quantity and TotalPrice hold the gathered figures here, whereas writeFxBills puts
            // the row's own Quantity and TotalPrice in the columns of those names.
            out.Float("Quantity", row->AddDealQuantity + row->AddQcQuantity);
            out.Float("TotalPrice", row->GetGatheredTotal());
            out.Float("P_Quantity", row->SlotQuantity[i]);
            out.Float("P_TotalPrice", row->SlotTotalPrice[i]);
            out.Float("P_Price", row->SlotPrice[i]);
        }
        if (const char* caption = request.Spec->TotalCaption) {
            TReportRowWriter sum(*m_projectBills, m_projectBills->Append());
            head(sum);
            sum.Text("Name", QString::fromUtf8(caption));
            sum.Float("TotalPrice", total.GetGatheredTotal());
            sum.Float("P_TotalPrice", total.SlotTotalPrice[i]);
        }
        // A kind that sets this caption needs TotalCaption as well, because ComputesRowTotal looks
        // at that one alone and the total would otherwise not be computed.
        if (const char* caption = request.Spec->GrandTotalCaption) {
            TReportRowWriter grand(*m_projectBills, m_projectBills->Append());
            head(grand);
            // The amount goes into the Name text with two decimals, so 1234.5 appears as 1234.50.
            grand.Text("Name", QString::fromUtf8(caption).arg(total.GetPhaseTotalPrice(), 0, 'f', 2));
        }
    }
}

// Writes one record per node of the bills list, with the figures of all tenders together and no
// split by tender.
void TrmBillsGatherData::writeGclBills(Request& request)
{
    // Pointers are sorted so that the list keeps its own order; they hold only while the list
    // isn't changed.
    std::vector<const TGclGatherNode*> nodes;
    for (const TGclGatherNode& node : request.GclList->Nodes())
        nodes.push_back(&node);
    SortByTextKey(nodes, [](const TGclGatherNode* node) -> const QString& { return node->IndexCode; });
    for (const TGclGatherNode* node : nodes) {
        TReportRowWriter out(*m_gclBills, m_gclBills->Append());
        out.Text("B_Code", node->B_Code);
        out.Text("IndexCode", node->IndexCode);
        out.Text("Name", node->Name);
        out.Text("Units", node->Units);
        out.Float("Price", node->Price);
        out.Float("AddDealQuantity", node->AddDealQuantity);
        out.Float("AddDealTotalPrice", node->AddDealTotalPrice);
        out.Float("AddQcQuantity", node->AddQcQuantity);
        out.Float("AddQcTotalPrice", node->AddQcTotalPrice);
        out.Float("AddPcQuantity", node->AddPcQuantity);
        out.Float("AddPcTotalPrice", node->AddPcTotalPrice);
        out.Float("AddGatherQuantity", node->AddGatherQuantity());
        out.Float("AddGatherTotalPrice", node->AddGatherTotalPrice());
        out.Float("Precent", completedPercent(node->AddGatherTotalPrice(), node->TotalPrice));
        out.Text("MemoStr", QString());
        out.Text("Code", node->Code);
    }
}

// Writes a block per tender: all bills of the list, then the amount rows of the kind. Both GclList
// and FixedList must be set, since they are dereferenced at once.
void TrmBillsGatherData::writeProjectGclBills(Request& request)
{
    const TGclGatherList& list = *request.GclList;
    const TFixedIDBillsList& fixed = *request.FixedList;
    std::vector<const TGclGatherNode*> nodes;
    for (const TGclGatherNode& node : list.Nodes())
        nodes.push_back(&node);
    // The table's index orders a tender's item records by IndexCode.
    SortByTextKey(nodes, [](const TGclGatherNode* node) -> const QString& { return node->IndexCode; });
    const TGclGatherNode& total = list.Total();
    for (int slot = 0; slot < request.SlotCount; ++slot) {
        const auto i = static_cast<size_t>(slot);
        // Appends a record with its tender and serial number and hands back the writer, so the
        // caller fills the rest of that same record.
        const auto start = [&](int serial) {
            TReportRowWriter out(*m_projectGclBills, m_projectGclBills->Append());
            out.Int("ProjectID", slot);
            out.Text("ProjectName", request.SlotNames[slot]);
            out.Int("SerialNo", serial);
            return out;
        };
        for (const TGclGatherNode* node : nodes) {
            // Bills share serial 0 and the amount rows are numbered from 1, which keeps the bills
            // first in the block and leaves their order to IndexCode.
            TReportRowWriter out = start(0);
            out.Text("B_Code", node->B_Code);
            out.Text("IndexCode", node->IndexCode);
            out.Text("Code", node->Code);
            out.Text("Name", node->Name);
            out.Text("Units", node->Units);
            out.Float("Quantity", node->Quantity);
            out.Float("TotalPrice", node->TotalPrice);
            // A node of one price shows it; one that gathers several shows
            // the price its amount and quantity give.
            if (request.Spec->SplitByPrice)
                out.Float("Price", node->Price);
            else if (node->Quantity != 0)
                out.Float("Price", node->TotalPrice / node->Quantity);
            out.Float("P_Price", node->SlotPrice[i]);
            out.Float("P_Quantity", node->SlotQuantity[i]);
            out.Float("P_TotalPrice", node->SlotTotalPrice[i]);
            out.Float("P_AddGatherQuantity", node->SlotAddGatherQuantity[i]);
            out.Float("P_AddGatherTotalPrice", node->SlotAddGatherTotalPrice[i]);
            out.Float("AddGatherQuantity", node->AddGatherQuantity());
            out.Float("AddGatherTotalPrice", node->AddGatherTotalPrice());
        }
        const auto amount = [&](const AmountRecord& record, int serial) {
            TReportRowWriter out = start(serial);
            out.Text("Name", record.Caption);
            if (!record.HasValues)
                return;
            out.Float("TotalPrice", record.TotalPrice);
            out.Float("P_TotalPrice", record.P_TotalPrice);
            out.Float("AddGatherTotalPrice", record.AddGatherTotalPrice);
            out.Float("P_AddGatherTotalPrice", record.P_AddGatherTotalPrice);
        };
        // Starts empty for each tender because the records hold that tender's P_ figures; carried
        // over, they would be subtracted from the next tender's remainder.
        std::vector<AmountRecord> above;
        for (const TGatherAmountRow& row : request.Spec->AmountRows) {
            AmountRecord record = amountOf(row, total, fixed, i, above);
            // The row is written before the record is moved into above, as the move may leave its
            // caption empty.
            amount(record, row.SerialNo);
            above.push_back(std::move(record));
        }
    }
}
