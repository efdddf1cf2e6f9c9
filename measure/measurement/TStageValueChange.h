#pragma once

#include "measure/measurement/MeasureKind.h"

class TMeasureBillsIDTreeNode;
class TStageRecord;

// Which of a kind's current values was stored: the quantity, its formula or
// the amount itself; Other for any other value of the record (a flag, a
// change-order list, a bookmark), which only the measured flags follow.
enum class StageColumn { Quantity, Formula, TotalPrice, Other };

// What the stage's change rules announce once a leaf's current value of one
// kind has been stored and carried through the stage table: the bill, the
// kind, the audit round and the differences of the period's quantity and
// amount (both 0 for Other). The measurement's conductor (TMeasureConductor) takes it from
// there. record and node are the bill's stage record and measurement node,
// valid only during the announcement.
struct TStageValueChange {
    int billsID = -1;
    MeasureKind kind = MeasureKind::Deal;
    StageColumn column = StageColumn::Quantity;
    // The audit round of the stage table: 0 the contractor's report (原报), n
    // audit round n.
    int stage = 0;
    // The round is the latest of its period: the ledger's accumulated
    // columns follow it.
    bool latestStage = false;
    // The period's quantity and amount after the change less before it.
    double quantityChange = 0;
    double amountChange = 0;
    TStageRecord* record = nullptr;
    TMeasureBillsIDTreeNode* node = nullptr;

    // A quantity, formula or amount of the kind changed (not Other).
    bool IsMeasured() const { return column != StageColumn::Other; }
};
