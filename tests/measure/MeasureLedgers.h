#pragma once

#include "tests/measure/MeasureFixture.h"
#include "tests/support/QtPrinters.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

// The small ledger of the rule tests:
//   1 "1"                      chapter
//     100 "1-1"
//       101 "101-1"  Price 10
//       102 "102-1"  Price 10, NewPrice 12
//     110 "1-2"
//       111 "103-1"            a bill with sub-bills
//         112 "103-1-a"  Price 2.5
//   2 "2"                      chapter
//     200 "201-1"  Price 100
//   54 "3"  Price 1            the material adjustment node
inline std::vector<BillRow> smallLedger()
{
    return {
        { 1, -1, 2, QStringLiteral("1"), {}, 0, 0, 0, 0 },
        { 100, 1, 110, QStringLiteral("1-1"), {}, 0, 0, 0, 0 },
        { 101, 100, 102, {}, QStringLiteral("101-1"), 10, 0, 100, 1000 },
        { 102, 100, -1, {}, QStringLiteral("102-1"), 10, 12, 50, 500 },
        { 110, 1, -1, QStringLiteral("1-2"), {}, 0, 0, 0, 0 },
        { 111, 110, -1, {}, QStringLiteral("103-1"), 0, 0, 0, 0 },
        { 112, 111, -1, {}, QStringLiteral("103-1-a"), 2.5, 0, 40, 100 },
        { 2, -1, 54, QStringLiteral("2"), {}, 0, 0, 0, 0 },
        { 200, 2, -1, {}, QStringLiteral("201-1"), 100, 0, 10, 1000 },
        { 54, -1, -1, QStringLiteral("3"), {}, 1, 0, 0, 0 },
    };
}

using FieldValues = std::initializer_list<std::pair<const char*, QVariant>>;

// Writes values into a bill's stage record (made when missing) with the
// change rules off, and links it.
inline void putStage(MeasureTender& tender, int id, FieldValues values)
{
    TStageData::UpdateGuard bracket(*tender.stage);
    TStageRecord* record = tender.stage->FindOrAddRecord(id);
    for (const auto& [name, value] : values)
        record->ValueByName(QLatin1String(name))->SetAsVariant(value);
    if (TMeasureBillsIDTreeNode* node = tender.node(id))
        node->SetStageRecord(record);
}

// Writes values into a bill with the data set's rules in place.
inline void putBills(MeasureTender& tender, int id, FieldValues values)
{
    TBillsRecord* record = tender.bills(id);
    for (const auto& [name, value] : values)
        record->ValueByName(QLatin1String(name))->SetAsVariant(value);
}

inline double stageValue(const MeasureTender& tender, int id, const char* field)
{
    const TStageRecord* record = tender.stageRecord(id);
    return record ? floatOf(record->ValueByName(QLatin1String(field))) : 0.0;
}

inline double billsValue(const MeasureTender& tender, int id, const char* field)
{
    return floatOf(tender.bills(id)->ValueByName(QLatin1String(field)));
}

inline QString stageText(const MeasureTender& tender, int id, const char* field)
{
    const TStageRecord* record = tender.stageRecord(id);
    return record ? textOf(record->ValueByName(QLatin1String(field))) : QString();
}
