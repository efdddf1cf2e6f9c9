#pragma once

#include <memory>

class IPaymentOwner;
class SqlDatabase;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;

// The final amounts of every payment item per period, the table DealPayFinal
// of the main database: one row per period and item, written from the last
// period at its latest stage.
class TDealPayFinalData
{
public:
    explicit TDealPayFinalData(IPaymentOwner& tender);
    ~TDealPayFinalData();
    TDealPayFinalData(const TDealPayFinalData&) = delete;
    TDealPayFinalData& operator=(const TDealPayFinalData&) = delete;

    void Open(SqlDatabase& connection);
    bool IsOpen() const;
    void Save();
    void Close();

    // When the last period is viewed at its latest stage: each item's row of
    // that period (added when missing) takes the item's amounts of the
    // period's latest stage.
    void UpdateCurrentPhase();
    // The row of a period and item; nullptr when none.
    TndDataRecord* FindRecord(int phaseID, int dealID) const;

    TndDataSet& nddDealPayFinal() const { return *m_rows; }

private:
    IPaymentOwner& m_tender;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_rows;
};
