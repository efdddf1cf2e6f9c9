#pragma once

#include <QString>
#include <memory>

class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndMemoryProvider;
class TstgGatherGclCacheData;

// The result of a bills-of-quantities gather: nddGatherGcl one row per item
// in creation order (its view ordered by bills number), nddSubTenders the
// gathered tenders and nddBillsDetail every contribution (its view shows
// those of the current item). The error table of the other gather stays
// empty here and is left out.
class TstgGclGatherData
{
public:
    TstgGclGatherData();
    ~TstgGclGatherData();
    TstgGclGatherData(const TstgGclGatherData&) = delete;
    TstgGclGatherData& operator=(const TstgGclGatherData&) = delete;

    void LoadFromCache(const TstgGatherGclCacheData& cache);

    TndDataSet& nddGatherGcl() const { return *m_gatherGcl; }
    TndDataSet& nddSubTenders() const { return *m_subTenders; }
    TndDataSet& nddBillsDetail() const { return *m_billsDetail; }
    // Ordered by the index idxIndexCode.
    TndDataView& ndvGatherGcl() const { return *m_gatherGclView; }
    TndDataView& ndvSubTenders() const { return *m_subTendersView; }
    TndDataView& ndvBillsDetail() const { return *m_billsDetailView; }

    QString SubTenderName(int tenderID) const;

private:
    void createTables();
    void attachViewHandlers();

    std::unique_ptr<TndMemoryProvider> m_gatherGclProvider;
    std::unique_ptr<TndMemoryProvider> m_subTendersProvider;
    std::unique_ptr<TndMemoryProvider> m_billsDetailProvider;
    std::unique_ptr<TndDataSet> m_gatherGcl;
    std::unique_ptr<TndDataSet> m_subTenders;
    std::unique_ptr<TndDataSet> m_billsDetail;
    std::unique_ptr<TndDataView> m_gatherGclView;
    std::unique_ptr<TndDataView> m_subTendersView;
    std::unique_ptr<TndDataView> m_billsDetailView;
};
