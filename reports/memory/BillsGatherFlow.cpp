#include "reports/memory/BillsGatherFlow.h"

#include "dataset/TndDataRecord.h"
#include "dataset/recordset/TRecordField.h"
#include "dataset/recordset/TRecordSet.h"
#include "measure/changes/TBGLData.h"
#include "measure/changes/TBGLModule.h"
#include "project/properties/TProjProperties.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/TReportTable.h"

#include <QHash>

namespace
{

QString textOf(const TndDataRecord* record, const char* field)
{
    return record ? TextOf(record->ValueByName(QLatin1String(field))) : QString();
}

double floatOf(const TndDataRecord* record, const char* field)
{
    return record ? FloatOf(record->ValueByName(QLatin1String(field))) : 0.0;
}

} // namespace

void ReadChangeOrderFlow(TProjectData& tender, std::vector<TBGLFlowRecord>& records)
{
    TBGLFlowRecord head;
    head.Head = true;
    head.MergeBGLCode = tender.Properties().Contract().DealIndex;
    records.push_back(head);
    const TBGLModule* module = TBGLModule::Of(tender);
    if (!module || !module->Data().IsOpen())
        return;
    const TBGLData& data = module->Data();
    // The bills of each order in their stored order.
    QHash<int, std::vector<const TndDataRecord*>> billsByOrder;
    for (const TndDataRecord* bill : data.AllBills())
        billsByOrder[static_cast<int>(floatOf(bill, "BGID"))].push_back(bill);
    TRecordSet& orders = data.cdsBGL();
    const int position = orders.RecNo();
    for (orders.First(); !orders.Eof(); orders.Next()) {
        const TRecordField* idField = orders.FindField(QStringLiteral("ID"));
        const int orderID = idField ? idField->AsInteger() : -1;
        const TndDataRecord* order = data.FindOrder(orderID);
        TBGLFlowRecord base;
        base.MergeBGLCode = textOf(order, "Code");
        base.BGLName = textOf(order, "Name");
        base.ApprovalCode = textOf(order, "ApprovalCode");
        base.BGReason = textOf(order, "Pos_Reason");
        base.BGTotalPrice = floatOf(order, "TotalPrice");
        const auto bills = billsByOrder.constFind(orderID);
        if (bills == billsByOrder.constEnd() || bills->empty()) {
            records.push_back(base);
            continue;
        }
        for (const TndDataRecord* bill : *bills) {
            TBGLFlowRecord record = base;
            record.HasBill = true;
            record.B_Code = textOf(bill, "B_Code");
            record.Name = textOf(bill, "Name");
            record.Units = textOf(bill, "Units");
            record.Quantity = floatOf(bill, "Quantity");
            record.Price = floatOf(bill, "Price");
            record.TotalPrice = floatOf(bill, "TotalPrice");
            records.push_back(record);
        }
    }
    if (position > 0)
        orders.SetRecNo(position);
}

void WriteChangeOrderFlow(TReportTable& table, const std::vector<TBGLFlowRecord>& records)
{
    for (const TBGLFlowRecord& record : records) {
        TReportRowWriter out(table, table.Append());
        out.Text("MergeBGLCode", record.MergeBGLCode);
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
