#pragma once

#include <QString>
#include <functional>
#include <memory>

class SqlDatabase;
class TPhaseData;
class TndADOProvider;
class TndDataSet;

// The measured quantity and amount of every bill in each stage of a period
// side by side (the contractor's report, stage 0, and each audit round):
// the work table "StageCompare" of the period database, rebuilt from the
// stage tables whenever the comparison opens, with columns for stages 0 to
// 14. A bill has a row when the latest stage holds it and some stage gives
// it a figure other than 0.
class TStageCompareData
{
public:
    // The stages the table has columns for.
    static constexpr int kStageColumns = 15;

    // Over the period's database and its audit rounds.
    explicit TStageCompareData(TPhaseData& phase);
    // Over a database and the number of audit rounds the function gives.
    TStageCompareData(SqlDatabase& connection, std::function<int()> auditCount);
    ~TStageCompareData();
    TStageCompareData(const TStageCompareData&) = delete;
    TStageCompareData& operator=(const TStageCompareData&) = delete;

    // Rebuilds the table and loads it; the index "idxID" on BillsID is added
    // when missing. The rebuild is one transaction: on failure the table is
    // as it was and the error reaches the caller.
    void Open();
    void Close();
    bool IsOpen() const;
    TndDataSet& nddStageCompare() const { return *m_stageCompare; }

    // The bill has a row with some amount other than 0.
    bool HasAmounts(int billsID) const;

    // Rebuilds "StageCompare" in the database from the stage tables of
    // stages 0 .. auditCount. More rounds than the table has columns for are
    // refused with EQmError.
    static void RebuildTable(SqlDatabase& db, int auditCount);

private:
    SqlDatabase& m_connection;
    std::function<int()> m_auditCount;
    // Created in this order, freed in reverse.
    std::unique_ptr<TndADOProvider> m_provider;
    std::unique_ptr<TndDataSet> m_stageCompare;
};
