#pragma once

// The totals a saved tender leaves in its row of the tender list. The tender
// fills its counts, status and digits and the viewed period's totals; the
// ledger and change-order modules add the contract amounts.
struct TTenderListSummary {
    double DealTotalPrice = 0; // the ledger's contract total
    double Deal_BGLTotalPrice = 0; // the contract total with the change orders
    double PhaseTotalPrice = 0; // the last period's measured amount
    double EndDealTotalPrice = 0;
    double EndChangeTotalPrice = 0; // quantity and price changes to date
    double EndTotalPrice = 0;
    double PreTotalPrice = 0;
    double PhasePay = 0;
    int PhaseCount = 0;
    int AuditStatus = 0;
    int CommonDigit = 0; // the digits of the tender's amounts
    int DealPayDigit = 0; // the digits of its payment amounts
};
