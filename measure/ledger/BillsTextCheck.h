#pragma once

#include "project/records/BillsChangeGate.h"

#include <QString>
#include <QStringList>

// What a bills module answers about a text before it goes into one of its
// cells (typed, pasted or cleared), without showing or changing anything:
// whether the text changes nothing, or whether the cell refuses it and why,
// in the words the edit shows. A text the cell takes may still fail to read
// as a number or formula; that is for the edit itself to say.
struct TBillsTextCheck {
    // The text changes nothing (the cell's own text, an empty one where the
    // cell holds 0, an empty amount of a parent): no edit, nothing said.
    bool noEdit = false;
    // Why the cell refuses the text, each message as the edit shows it (one
    // as a rule, two where a rule lets the next one speak too); empty when
    // the cell takes it.
    QStringList refusals;
    // The refusal is said as it is, without the rows it keeps beside it: a
    // rule of change that names its row itself, or one of a whole column
    // (the lock ticks).
    bool standsAlone = false;

    bool Refused() const { return !refusals.isEmpty(); }
    // The refusal as one text.
    QString Message() const { return refusals.join(QString()); }

    static TBillsTextCheck NoEdit() { return { true, {}, false }; }
    static TBillsTextCheck Refuse(const QString& why) { return { false, { why }, false }; }
    // The ledger's rules of change: the locked and measured rows are named
    // in their sentences, the lock ticks' rule holds for the column.
    static TBillsTextCheck Refuse(const TBillsRefusal& gate)
    {
        const bool alone = gate.rule == TBillsRule::Locked || gate.rule == TBillsRule::Measured
            || gate.rule == TBillsRule::FixedItem || gate.rule == TBillsRule::LockColumn;
        return { false, { gate.Message() }, alone };
    }
};
