#pragma once

#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgStageData.h"
#include "gather/subcontract/TstgSubTenderSource.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class TBillsRecord;
class TMeasureBillsIDTree;
class TndIDTreeNode;

// One price the bills of a gathered item carry, with the rows that carry it
// as (tender-list ID, row in that tender), in the order gathered.
struct TstgGclPriceSource {
    double Price = 0;
    std::vector<std::pair<int, int>> Rows;
};

// One gathered bills item of the bills-of-quantities gather: one per
// distinct bills number, name and unit (exact texts), at the price of the
// first item that gave it.
struct TstgGatherGcl {
    int ID = 0; // creation number from 1
    QString IndexCode; // the sort key of B_Code
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    TstgStageData StageData;
    TstgSubTenderStages SubTenderStages;
    // Every price its bills carry, Price first: more than one when bills of
    // the same number, name and unit are priced apart, which the one row of
    // the item (at Price) cannot show.
    std::vector<TstgGclPriceSource> PriceSources;

    void AddPriceSource(double price, int tenderID, int serialNo);
};

// A measured leaf whose measure the gather cannot carry: kept so that its
// measure is told, not dropped. Either a leaf without a bills number, which
// the gather cannot place in its list by number, a leaf under a fixed item
// of the ledger template that holds no bills, or a bills item measured by
// an amount without a quantity, which the list and the gather file hold
// only as quantities (the main tender takes the quantity and prices it).
struct TstgGclUngathered {
    int TenderID = 0;
    QString Code; // the work-breakdown code, or the bills number of a bill
    QString Name;
    QString Units;
    TstgSubTenderDetailData Detail;
};

// The bills-of-quantities gather in memory: the items in creation order,
// the sub tenders in the order they were gathered, the measured leaves left
// out for want of a bills number or as no bills, and the bills whose amount
// the gather cannot carry for want of a quantity.
class TstgGatherGclCacheData
{
public:
    const std::vector<std::unique_ptr<TstgGatherGcl>>& Items() const { return m_items; }
    const std::vector<TstgGatherSubTender>& SubTenders() const { return m_subTenders; }
    const std::vector<TstgGclUngathered>& Ungathered() const { return m_ungathered; }
    void AddUngathered(TstgGclUngathered leaf) { m_ungathered.push_back(std::move(leaf)); }
    // Measured leaves under a fixed item of the ledger template other than
    // 清单合计 and 计日工合计 (奖励, 索赔...): no bills, coded or not.
    const std::vector<TstgGclUngathered>& OutsideBills() const { return m_outsideBills; }
    void AddOutsideBills(TstgGclUngathered leaf) { m_outsideBills.push_back(std::move(leaf)); }
    // Bills gathered with an amount (contract or quantity-change measure)
    // but no quantity of that measure; the contribution stays in its item.
    const std::vector<TstgGclUngathered>& AmountsWithoutQuantity() const { return m_amountsWithoutQuantity; }
    void AddAmountWithoutQuantity(TstgGclUngathered bill) { m_amountsWithoutQuantity.push_back(std::move(bill)); }

    const TstgGatherSubTender& GetOrAddSubTender(int id, const QString& name);
    // The item of these three texts; a new one (with this price) when none.
    TstgGatherGcl& GetOrAddGcl(const QString& bCode, const QString& name, const QString& units, double price);
    // Each entry's sum of its details; each item's sum of its entries.
    void CalculateTotals();

private:
    std::vector<std::unique_ptr<TstgGatherGcl>> m_items;
    QHash<QString, TstgGatherGcl*> m_byKey;
    std::vector<TstgGatherSubTender> m_subTenders;
    std::vector<TstgGclUngathered> m_ungathered;
    std::vector<TstgGclUngathered> m_outsideBills;
    std::vector<TstgGclUngathered> m_amountsWithoutQuantity;
};

// The warning that lists the measures the gather cannot carry, with their
// tender, row, code and measures: the leaves without a bills number, the
// leaves that are no bills, then the amounts without a quantity; empty when
// there are none.
QString UngatheredLeavesText(const TstgGatherGclCacheData& cache);

// The warning that names every item whose bills carry more than one price,
// with the tenders and rows of each price; empty when there is none.
QString PriceDifferencesText(const TstgGatherGclCacheData& cache);

// The one warning of the gather: the measures it cannot carry, then the
// items of more than one price; empty when there is nothing to tell.
QString GclGatherWarningText(const TstgGatherGclCacheData& cache);

// Gathers the leaf bills of each sub tender's measurement tree into the
// items; parent bills give nothing, a leaf without a number or under a fixed
// item that holds no bills is only noted when it holds a measure, and a bill
// measured by an amount without a quantity is gathered and noted.
class TstgSubTenderFileGatherGcl
{
public:
    explicit TstgSubTenderFileGatherGcl(TstgGatherGclCacheData& cache);

    TstgSubTenderSource::Progress OnProgress;

    // Every tender of ids in order, then the totals.
    void Execute(const QList<int>& ids);
    void GatherTender(int id, const QString& name, const TMeasureBillsIDTree& tree);

private:
    void noteUngathered(int id, const TndIDTreeNode& node, const TBillsRecord& bills, bool outsideBills);
    void noteAmountWithoutQuantity(
        int id, const QString& bCode, const TBillsRecord& bills, const TstgSubTenderDetailData& detail);

    TstgGatherGclCacheData& m_cache;
};
