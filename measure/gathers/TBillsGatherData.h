#pragma once

#include "measure/gathers/TGclGatherModel.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TProjectData;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndMemoryProvider;

// The bills gather page of a tender (清单汇总): the gather model run with the
// signed-contract and change-order bills, shown in four in-memory tables —
// one row per gathered bill item (a priced leaf without a bill code on a row
// of its own, after the coded bills) and a totals row "合计", and for the
// selected item its ledger bills with their work-breakdown context, its
// signed-contract bills and its change-order bills. The tables hold the last
// refresh and are never saved.
class TBillsGatherData
{
public:
    // Over the tender's measurement tree and modules.
    explicit TBillsGatherData(TProjectData& tender);
    // Over the inputs the function gives at each refresh.
    explicit TBillsGatherData(std::function<TGatherSource()> source);
    ~TBillsGatherData();
    TBillsGatherData(const TBillsGatherData&) = delete;
    TBillsGatherData& operator=(const TBillsGatherData&) = delete;

    TndDataSet& nddGclBills() const { return *m_gclBills; }
    TndDataSet& nddDetailGclBills() const { return *m_detailGclBills; }
    TndDataSet& nddDetailDealBills() const { return *m_detailDealBills; }
    TndDataSet& nddDetailBGLBills() const { return *m_detailBGLBills; }
    // Ordered by IndexCode (the totals row first).
    TndDataView& ndvGclBills() const { return *m_gclView; }
    // The details of the gathered view's current row.
    TndDataView& ndvDetailGclBills() const { return *m_detailGclView; }
    TndDataView& ndvDetailDealBills() const { return *m_detailDealView; }
    TndDataView& ndvDetailBGLBills() const { return *m_detailBGLView; }

    // Gathers again and refills the tables; the selected item stays
    // selected when it still exists.
    void Refresh();
    // The gathered rows (the totals row too) in stored order as a JSON array
    // of {"lnum", "lname", "unit", "unitprice", "amount"}, for the web
    // service.
    QString ExportJson() const;

private:
    struct Selection {
        QString bCode, name, units, price;
    };

    void createTables();
    void attachViewHandlers();
    void refill(const std::vector<TGclNode*>& groups, const TGatherNode& totals);
    void writeGroup(const TGclNode& group);
    void writeDetail(const TGclNode& group, const TDetailGclNode& detail);
    void writeTotals(const TGatherNode& totals);
    void refilterDetails();
    bool isDetailOfCurrent(TndDataRecord* record) const;
    void selectAgain(const Selection* noted);

    std::function<TGatherSource()> m_source;
    // Created in this order, freed in reverse.
    std::unique_ptr<TndMemoryProvider> m_gclProvider;
    std::unique_ptr<TndMemoryProvider> m_detailGclProvider;
    std::unique_ptr<TndMemoryProvider> m_detailDealProvider;
    std::unique_ptr<TndMemoryProvider> m_detailBGLProvider;
    std::unique_ptr<TndDataSet> m_gclBills;
    std::unique_ptr<TndDataSet> m_detailGclBills;
    std::unique_ptr<TndDataSet> m_detailDealBills;
    std::unique_ptr<TndDataSet> m_detailBGLBills;
    std::unique_ptr<TndDataView> m_gclView;
    std::unique_ptr<TndDataView> m_detailGclView;
    std::unique_ptr<TndDataView> m_detailDealView;
    std::unique_ptr<TndDataView> m_detailBGLView;
    // While the tables are refilled the details are not filtered.
    bool m_refilling = false;
};
