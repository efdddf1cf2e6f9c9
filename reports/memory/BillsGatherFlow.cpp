/*
 * Turns a tender's change orders into flat records and writes such records as rows of a report
 * table. The reader appends to the caller's vector and clears nothing, so several tenders can be
 * read one after another before one write. The two flags of a record, Head and HasBill, decide how
 * many columns its row gets, and rows come out in the order the records were read.
 */
#include "reports/memory/BillsGatherFlow.h"

#include "measure/changes/TBGLData.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

void ReadChangeOrderFlow(TProjectData& tender, std::vector<TBGLFlowRecord>& records)
{
    TBGLFlowRecord head;
    head.Head = true;
    head.MergeBGLCode = tender.Properties().Contract().DealIndex;
    records.push_back(head);
    const TBGLData* changes = OpenChangeOrdersOf(tender);
    // The head is already in the list at this point, so a tender whose change orders can't be
    // opened still gives its one row.
    if (!changes)
        return;
    const auto billsByOrder = ChangeBillsByOrder(*changes);
    ForEachChangeOrder(*changes, [&](const TRecordSet&, int orderID) {
        const TndDataRecord* order = changes->FindOrder(orderID);
        TBGLFlowRecord base;
        base.MergeBGLCode = ColumnText(order, "Code");
        base.BGLName = ColumnText(order, "Name");
        base.ApprovalCode = ColumnText(order, "ApprovalCode");
        base.BGReason = ColumnText(order, "Pos_Reason");
        base.BGTotalPrice = ColumnFloat(order, "TotalPrice");
        const auto bills = billsByOrder.constFind(orderID);
        // An order with three bills gives three records, each repeating BGTotalPrice, so that
        // column can't simply be summed over the rows.
        if (bills == billsByOrder.constEnd() || bills->empty()) {
            records.push_back(base);
            return;
        }
        for (const TndDataRecord* bill : *bills) {
            TBGLFlowRecord record = base;
            record.HasBill = true;
            record.B_Code = ColumnText(bill, "B_Code");
            record.Name = ColumnText(bill, "Name");
            record.Units = ColumnText(bill, "Units");
            record.Quantity = ColumnFloat(bill, "Quantity");
            record.Price = ColumnFloat(bill, "Price");
            record.TotalPrice = ColumnFloat(bill, "TotalPrice");
            records.push_back(record);
        }
    });
}

void WriteChangeOrderFlow(TReportTable& table, const std::vector<TBGLFlowRecord>& records)
{
    for (const TBGLFlowRecord& record : records) {
        TReportRowWriter out(table, table.Append());
        out.Text("MergeBGLCode", record.MergeBGLCode);
        // The columns not reached here stay unset instead of being written as empty text or 0.
        if (record.Head)
            continue;
        out.Text("BGLName", record.BGLName);
        out.Text("ApprovalCode", record.ApprovalCode);
        out.Text("Suggestion", QStringLiteral("同意"));
        out.Text("BGReason", record.BGReason);
        out.Float("BGTotalPrice", record.BGTotalPrice);
        if (!record.HasBill)
            continue;
        out.Text("B_Code", record.B_Code);
        out.Text("Name", record.Name);
        out.Text("Units", record.Units);
        out.Float("Quantity", record.Quantity);
        out.Float("Price", record.Price);
        out.Float("TotalPrice", record.TotalPrice);
    }
}
