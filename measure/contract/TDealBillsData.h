#pragma once

#include <QString>
#include <memory>

class SqlDatabase;
class TCalcDecimal;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndValue;
class TndViewColumn;

// The bills list of the signed contract (签约清单, table DealBills of the main
// database): imported from Excel and shown beside the ledger. Typed numbers
// are rounded to the tender's digits; each bill's code sort key is kept up to
// date when it is saved.
class TDealBillsData
{
public:
    // decimal: the tender's digits for quantities, prices and amounts.
    explicit TDealBillsData(const TCalcDecimal& decimal);
    ~TDealBillsData();
    TDealBillsData(const TDealBillsData&) = delete;
    TDealBillsData& operator=(const TDealBillsData&) = delete;

    // Loads the table, adds the index "idxID" when missing and opens the view
    // in its order.
    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    // IndexCode := the sort key of B_Code wherever it differs, then writes
    // the changes.
    void Save();

    // 1 for an empty list, else the largest ID + 1.
    int GetNextID() const;
    // A new bill gets GetNextID as its ID unless switched off (an import that
    // brings its own IDs).
    void DisableAutoID();
    void EnableAutoID();
    // Deletes every bill (before an import).
    void ClearAll();
    // The first bill with that code; nullptr when none.
    TndDataRecord* LocateByB_Code(const QString& code) const;

    TndDataSet& nddDealBills() const { return *m_bills; }
    TndDataView& ndvDealBills() const { return *m_view; }

private:
    void beforeAddRecord(TndDataRecord* record);
    void setText(QString& text, TndValue* value, bool& allow);

    const TCalcDecimal& m_decimal;
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_bills;
    std::unique_ptr<TndDataView> m_view;
};
