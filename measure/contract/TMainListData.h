#pragma once

#include <memory>

class SqlDatabase;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;

// What the totals row of a period holds, read from its latest stage: the
// bills amounts of the period (current), up to its end (End) and before it
// (Pre) per kind, the payment and the material price adjustment.
struct TPhaseTotals {
    // By period (0 current, 1 End, 2 Pre) and kind (0 contract, 1 quantity
    // change, 2 unit-price change, 3 gather).
    double bills[3][4] = {};
    // Payment: current, End, Pre.
    double pay[3] = {};
    // Material price adjustment (node 54's gather): current, End, Pre.
    double jctz[3] = {};
};

// The totals of every period (table MainDataList of the main database, one
// row per PhaseID) that the tender list and the reports show.
class TMainListData
{
public:
    TMainListData();
    ~TMainListData();
    TMainListData(const TMainListData&) = delete;
    TMainListData& operator=(const TMainListData&) = delete;

    void Open(SqlDatabase& connection);
    void Close();
    bool IsOpen() const;
    void Save();

    // The row of the period; a new row with that PhaseID (totals empty) when
    // it has none.
    TndDataRecord* GetPhaseRecord(int phaseID);
    // The period's row takes the totals.
    void WritePhaseTotals(int phaseID, const TPhaseTotals& totals);

    TndDataSet& nddMainDataList() const { return *m_rows; }

private:
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_rows;
};
