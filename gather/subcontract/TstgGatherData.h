#pragma once

#include "dataset/TndMemoryTable.h"

#include <QString>

class TstgGatherCacheData;

// The result of a sub-contract gather in four in-memory tables with a view
// each, for the result window, the gather file and the Excel outputs:
// nddGatherTree one row per gather node in creation order, nddSubTenders the
// gathered tenders (with the number of their error rows), nddBillsDetail
// every contribution to a leaf (the view shows those of the current gather
// row), nddErrorDetail every contribution to a leaf of a finding, with its
// contract measure (the view shows those of the current sub tender); for a
// base item only the contributions that do not reach the main tender.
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

    TndDataSet& nddGatherTree() const { return m_gatherTree.DataSet(); }
    TndDataSet& nddSubTenders() const { return m_subTenders.DataSet(); }
    TndDataSet& nddBillsDetail() const { return m_billsDetail.DataSet(); }
    TndDataSet& nddErrorDetail() const { return m_errorDetail.DataSet(); }
    TndDataView& ndvGatherTree() const { return m_gatherTree.View(); }
    TndDataView& ndvSubTenders() const { return m_subTenders.View(); }
    TndDataView& ndvBillsDetail() const { return m_billsDetail.View(); }
    TndDataView& ndvErrorDetail() const { return m_errorDetail.View(); }

    // The name of a gathered sub tender; empty when none has the ID.
    QString SubTenderName(int tenderID) const;
    // The number of error rows of a sub tender.
    int ErrorCount(int tenderID) const;

private:
    void attachViewHandlers();
    void loadTree(const TstgGatherCacheData& cache);
    void loadErrors(const TstgGatherCacheData& cache);
    static bool sameID(const TndDataRecord* record, const char* field, const TndDataRecord* current);

    // Each with its view.
    TndMemoryTable m_gatherTree;
    TndMemoryTable m_subTenders;
    TndMemoryTable m_billsDetail;
    TndMemoryTable m_errorDetail;
};
