#pragma once

#include "dataset/TndValue.h"

#include <QString>
#include <array>

class TStageRecord;

// The three kinds of measurement of a period: against the contract (合同计量),
// quantity changes drawn on change orders (数量变更计量) and unit-price
// changes (单价变更计量). Their sum is the gather (完成计量).
enum class MeasureKind { Deal, Qc, Pc };

inline constexpr std::array<MeasureKind, 3> kMeasureKinds { MeasureKind::Deal, MeasureKind::Qc, MeasureKind::Pc };

// "Deal", "Qc" or "Pc": the prefix of the kind's columns.
QString measureKindName(MeasureKind kind);

// The columns of one kind in a stage record: the period's values, the values
// up to the end of the period and those up to the previous period. The
// change-order lists are nullptr for Deal.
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
