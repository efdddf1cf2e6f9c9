#pragma once

#include <QString>
#include <vector>

class TProjectData;
class TReportTable;

// One record of the change-order flow of the bills gather: a tender's head
// (its contract index alone), or a change order with one of its bills.
struct TBGLFlowRecord {
    bool Head = false;
    QString MergeBGLCode, BGLName, ApprovalCode, BGReason;
    double BGTotalPrice = 0;
    bool HasBill = false;
    QString B_Code, Name, Units;
    double Quantity = 0, Price = 0, TotalPrice = 0;
};

// The tender's head record, then its change orders in their order, each with
// its bills (one record per bill; the order alone when it has none).
void ReadChangeOrderFlow(TProjectData& tender, std::vector<TBGLFlowRecord>& records);
void WriteChangeOrderFlow(TReportTable& table, const std::vector<TBGLFlowRecord>& records);
