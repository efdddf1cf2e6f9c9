#pragma once

#include <QString>
#include <memory>

class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndMemoryProvider;
class TstgGatherCacheData;

// The result of a sub-contract gather in four in-memory tables with a view
// each, for the result window, the gather file and the Excel outputs:
// nddGatherTree one row per gather node in creation order, nddSubTenders the
// gathered tenders (with the number of their error rows), nddBillsDetail
// every contribution to a leaf (the view shows those of the current gather
// row), nddErrorDetail every contribution to a leaf of a finding (the view
// shows those of the current sub tender).
class TstgGatherData
{
public:
    TstgGatherData();
    ~TstgGatherData();
    TstgGatherData(const TstgGatherData&) = delete;
    TstgGatherData& operator=(const TstgGatherData&) = delete;

    // Fills the empty tables from the gather and its findings and opens the
    // views.
    void LoadFromCache(const TstgGatherCacheData& cache);

    TndDataSet& nddGatherTree() const { return *m_gatherTree; }
    TndDataSet& nddSubTenders() const { return *m_subTenders; }
    TndDataSet& nddBillsDetail() const { return *m_billsDetail; }
    TndDataSet& nddErrorDetail() const { return *m_errorDetail; }
    TndDataView& ndvGatherTree() const { return *m_gatherTreeView; }
    TndDataView& ndvSubTenders() const { return *m_subTendersView; }
    TndDataView& ndvBillsDetail() const { return *m_billsDetailView; }
    TndDataView& ndvErrorDetail() const { return *m_errorDetailView; }

    // The name of a gathered sub tender; empty when none has the ID.
    QString SubTenderName(int tenderID) const;
    // The number of error rows of a sub tender.
    int ErrorCount(int tenderID) const;

private:
    void createTables();
    void attachViewHandlers();
    void loadTree(const TstgGatherCacheData& cache);
    void loadErrors(const TstgGatherCacheData& cache);
    static bool sameID(const TndDataRecord* record, const char* field, const TndDataRecord* current);

    // Created in this order, freed in reverse.
    std::unique_ptr<TndMemoryProvider> m_gatherTreeProvider;
    std::unique_ptr<TndMemoryProvider> m_subTendersProvider;
    std::unique_ptr<TndMemoryProvider> m_billsDetailProvider;
    std::unique_ptr<TndMemoryProvider> m_errorDetailProvider;
    std::unique_ptr<TndDataSet> m_gatherTree;
    std::unique_ptr<TndDataSet> m_subTenders;
    std::unique_ptr<TndDataSet> m_billsDetail;
    std::unique_ptr<TndDataSet> m_errorDetail;
    std::unique_ptr<TndDataView> m_gatherTreeView;
    std::unique_ptr<TndDataView> m_subTendersView;
    std::unique_ptr<TndDataView> m_billsDetailView;
    std::unique_ptr<TndDataView> m_errorDetailView;
};
