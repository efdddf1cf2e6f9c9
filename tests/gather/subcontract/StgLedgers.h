#pragma once

// The ledgers the sub-contract gather tests share: a main contract and a sub
// tender that fits it in some places and breaks it in every way the checks
// know.

#include "gather/subcontract/TstgGatherCacheData.h"
#include "gather/subcontract/TstgGatherData.h"
#include "tests/gather/subcontract/StgFixture.h"

#include <QMap>

// 1 第一部分
//   100 1-2 路基工程
//     101 1-2-3 路基填方: 102 203-1-a 挖土方, 103 203-1-b 挖石方
//     104 1-2-4 排水工程: 105 204-1 浆砌片石, 106 204-2 碎石垫层 (107 204-2-a)
//   108 1-3 路面工程
//     109 1-3-1 底基层: 110 304-1 级配碎石
QList<StgBill> BaseLedger();

// Merges into the base at 1, 1-2, 1-2-3 (its sub-item 1-2-3-1 absorbed, its
// 203-1-a into 102), 1-2-4 and " 204-1 " / "M3" (into 105); and adds
// 204 "203-1" (type 13), 207 "204-1-a" (14), 208 "204-3" (11),
// 209 "204-1" 浆砌块石 (12), 210 "204-2" as a leaf (13), 211 "999-1" beside
// work items (3), 212 "1-2-4" 排水工程二 with 213 "205-1" (2), 214 "1-3-9"
// with 215 "309-1" (1).
QList<StgBill> SubLedger();
QList<StgMeasure> SubMeasures();

class TProjectData;

// The base tender (103 and 110 measured) and the sub tender gathered against
// its base file, checked, loaded into the result data, with the gather-file
// importer installed.
class StgGathered : public StgFixture
{
protected:
    StgGathered();
    ~StgGathered() override;

    TstgGatherCacheData cache;
    TstgGatherData data;
    int baseID = 0;
    int subID = 0;
};

// The viewed stage's non-zero contract quantities by bill.
QMap<int, double> StgDealQuantities(TProjectData& tender);
