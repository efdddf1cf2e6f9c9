#pragma once

#include "dataset/TndMemoryTable.h"

#include <QString>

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

    TndDataSet& nddGatherGcl() const { return m_gatherGcl.DataSet(); }
    TndDataSet& nddSubTenders() const { return m_subTenders.DataSet(); }
    TndDataSet& nddBillsDetail() const { return m_billsDetail.DataSet(); }
    // Ordered by the index idxIndexCode.
    TndDataView& ndvGatherGcl() const { return m_gatherGcl.View(); }
    TndDataView& ndvSubTenders() const { return m_subTenders.View(); }
    TndDataView& ndvBillsDetail() const { return m_billsDetail.View(); }

    QString SubTenderName(int tenderID) const;

private:
    void attachViewHandlers();

    // Each with its view.
    TndMemoryTable m_gatherGcl;
    TndMemoryTable m_subTenders;
    TndMemoryTable m_billsDetail;
};
