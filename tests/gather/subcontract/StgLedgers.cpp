/*
 * Supplies the two ledgers and the measures that the sub-contract gather tests share, and a
 * fixture that has already gathered them. StgGathered lists both tenders, loads the exported base
 * file into the cache tree, merges the sub tender into it, and then totals, checks and copies the
 * cache into data. Expected values in the tests depend on the IDs, codes and order of these rows.
 */
#include "tests/gather/subcontract/StgLedgers.h"

#include "gather/subcontract/TstgErrorChecker.h"
#include "gather/subcontract/TstgSubGatherImporter.h"
#include "gather/subcontract/TstgSubTenderFileGather.h"
#include "gather/subcontract/TstgSumBaseFileLoader.h"
#include "project/tender/ITenderDataHooks.h"
#include "project/tender/TProjectData.h"

namespace
{

// Fills code and leaves bCode, units and price empty; gcl() does the reverse, with bCode and a
// price of 10 unless told otherwise.
StgBill xmj(int id, int parent, const QString& code, const QString& name)
{
    return { id, parent, code, {}, name, {}, 0 };
}

StgBill gcl(int id, int parent, const QString& bCode, const QString& name, const QString& units, double price = 10)
{
    return { id, parent, {}, bCode, name, units, price };
}

} // namespace

QList<StgBill> BaseLedger()
{
    return {
        xmj(1, -1, "1", "第一部分 建筑安装工程费"),
        xmj(100, 1, "1-2", "路基工程"),
        xmj(101, 100, "1-2-3", "路基填方"),
        gcl(102, 101, "203-1-a", "挖土方", "m3"),
        gcl(103, 101, "203-1-b", "挖石方", "m3"),
        xmj(104, 100, "1-2-4", "排水工程"),
        gcl(105, 104, "204-1", "浆砌片石", "m3"),
        gcl(106, 104, "204-2", "碎石垫层", ""),
        gcl(107, 106, "204-2-a", "厚10cm", "m2"),
        xmj(108, 1, "1-3", "路面工程"),
        xmj(109, 108, "1-3-1", "底基层"),
        gcl(110, 109, "304-1", "级配碎石", "m2"),
    };
}

QList<StgBill> SubLedger()
{
    return {
        xmj(1, -1, "1", "第一部分 建筑安装工程费"),
        xmj(200, 1, "1-2", "路基工程"),
        xmj(201, 200, "1-2-3", "路基填方"),
        xmj(202, 201, "1-2-3-1", "K0+000~K1+000"),
        gcl(203, 202, "203-1-a", "挖土方", "m3"),
        gcl(204, 201, "203-1", "挖方", "m3"),
        xmj(205, 200, "1-2-4", "排水工程"),
        gcl(206, 205, " 204-1 ", "浆砌片石", "M3"),
        gcl(207, 205, "204-1-a", "浆砌片石A", "m3"),
        gcl(208, 205, "204-3", "盲沟", "m"),
        gcl(209, 205, "204-1", "浆砌块石", "m3"),
        gcl(210, 205, "204-2", "碎石垫层", ""),
        gcl(211, 200, "999-1", "临时便道", "km"),
        xmj(212, 200, "1-2-4", "排水工程二"),
        gcl(213, 212, "205-1", "边沟", "m"),
        xmj(214, 1, "1-3-9", "面层"),
        gcl(215, 214, "309-1", "沥青面层", "m2"),
    };
}

// Bill 207 stores an amount of 24.5 although 2 x 10 is 20, so a stored amount can be told from a
// recomputed one. Bill 206 splits its change quantity 2 over two orders, 1 each.
QList<StgMeasure> SubMeasures()
{
    return {
        { 203, 10, 1, "BG-1", "1" },
        { 204, 5 },
        { 206, 7, 2, "BG-1;BG-2", "1;1" },
        { 207, 2, 0, {}, {}, 24.5 },
        { 213, 3 },
    };
}

StgGathered::StgGathered()
{
    baseID = AddTender(QStringLiteral("总包"), BaseLedger(), { { 110, 3 }, { 103, 4, 1 } });
    subID = AddTender(QStringLiteral("分包一"), SubLedger(), SubMeasures());
    TstgSumBaseFileLoader(cache.Tree(), ExportBase(baseID)).Load();
    {
        // The sub tender is needed only while it is merged and is released before the totals.
        const auto sub = OpenListed(subID);
        TstgSubTenderFileGather merge(cache);
        merge.GatherTender(subID, sub->Name(), TstgSubTenderSource::MeasureTreeOf(*sub));
    }
    // Totals come after the merge so that they cover the base rows and the sub tender's rows
    // alike.
    cache.Tree().CalculateTotals();
    TstgErrorChecker().Check(cache);
    data.LoadFromCache(cache);
    InstallSubGatherImporter();
}

StgGathered::~StgGathered()
{
    installSubGatherImporter(nullptr);
}

// Zero rows are left out, so a missing key means nothing was measured. If a bill has several
// non-zero rows, the last one wins.
QMap<int, double> StgDealQuantities(TProjectData& tender)
{
    QMap<int, double> quantities;
    for (const TStageDealQuantity& row : tender.DataHooks()->ViewedStageDealQuantities()) {
        if (row.DealQuantity != 0)
            quantities.insert(row.BillsID, row.DealQuantity);
    }
    return quantities;
}
