#pragma once

#include "dataset/TndValue.h"

#include <QString>
#include <array>

class TStageRecord;

// The three kinds of measurement of a period: against the contract (合同计量),
// quantity changes drawn on change orders (数量变更计量) and unit-price
// changes (单价变更计量). Their sum is the gather (完成计量), which is read
// like a kind but never typed.
enum class MeasureKind { Deal = 1, Qc = 2, Pc = 3, Gather = 4 };

// The kinds that are typed, in the order the rules visit them.
inline constexpr std::array<MeasureKind, 3> kMeasureKinds { MeasureKind::Deal, MeasureKind::Qc, MeasureKind::Pc };

// Which of a stage record's values of a kind is read: the period's own (本期),
// up to the end of the period (End, 截止本期) or up to the previous period
// (Pre, 截止上期).
enum class StagePeriod { Current = 1, End = 2, Pre = 3 };

// "Deal", "Qc", "Pc" or "Gather": the prefix of the kind's columns.
QString measureKindName(MeasureKind kind);

// The columns of one kind in a stage record: the period's values, the values
// up to the end of the period and those up to the previous period. The
// change-order lists are nullptr for Deal and Gather, the flag and formula
// for Gather.
struct StageKindColumns {
    TndValue* quantity = nullptr;
    TndValue* totalPrice = nullptr;
    TndValue* flag = nullptr;
    TndValue* formula = nullptr;
    TndValue* bglCode = nullptr;
    TndValue* bglNum = nullptr;
    TndValue* endQuantity = nullptr;
    TndValue* endTotalPrice = nullptr;
    TndValue* endBglCode = nullptr;
    TndValue* endBglNum = nullptr;
    TndValue* preQuantity = nullptr;
    TndValue* preTotalPrice = nullptr;
    TndValue* preBglCode = nullptr;
    TndValue* preBglNum = nullptr;
};

StageKindColumns stageKindColumns(const TStageRecord& record, MeasureKind kind);
// The names of a kind's current columns in the stage table (Gather has no
// flag and formula: empty names).
struct StageKindColumnNames {
    QString quantity;
    QString totalPrice;
    QString flag;
    QString formula;
};
StageKindColumnNames stageKindColumnNames(MeasureKind kind);

// The amount column of the kind in the period's values.
TndValue* stageAmountColumn(const TStageRecord& record, StagePeriod period, MeasureKind kind);

// What the kind's flag says was typed last.
enum class MeasureFlag {
    Quantity = 0, // a number as the quantity
    Formula = 1, // a formula as the quantity
    Amount = 2, // the amount itself
};

// The value as a float, 0 for nullptr or null. Float columns, which the
// calculations read most, are read in place.
inline double floatOf(const TndValue* value)
{
    if (!value || value->IsNull())
        return 0.0;
    return value->DataType() == TndFieldType::Float ? value->RawReal() : value->AsFloat();
}

inline int integerOf(const TndValue* value)
{
    if (!value || value->IsNull())
        return 0;
    return ndIsIntegerType(value->DataType()) ? static_cast<int>(value->RawInteger()) : value->AsInteger();
}

inline bool booleanOf(const TndValue* value)
{
    return value && !value->IsNull() && value->AsBoolean();
}

QString textOf(const TndValue* value);

// Writes x unless the value holds exactly x (null counts as 0).
inline void updateFloat(TndValue* value, double x)
{
    if (value && floatOf(value) != x)
        value->SetAsFloat(x);
}
