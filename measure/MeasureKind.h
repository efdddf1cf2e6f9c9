#pragma once

#include <QString>
#include <array>

class TStageRecord;
class TndValue;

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

// The value as a float, 0 for nullptr or null.
double floatOf(const TndValue* value);
int integerOf(const TndValue* value);
QString textOf(const TndValue* value);
bool booleanOf(const TndValue* value);
