#pragma once

#include <QSet>
#include <QString>

class IChangeOrderOwner;
class TBGLData;
class TRecordField;
class TRecordSet;

// The rules of typed change orders and change bills, on the two views the
// change-order page edits: new IDs and the order of a new bill, a code that
// is unique and free of ";", rows taken from the web service or drawn upon
// by the measurement kept as they are, the numbers of a typed bill rounded to
// the tender's digits and refused when the digits cannot hold them (or the
// amount and order total they make), a bill's total and its order's total
// and execution rate following its price and quantity. A refused post shows its message
// and aborts silently (EAbort); a refused delete raises its message.
class TBGLDataRules
{
public:
    TBGLDataRules(TBGLData& data, IChangeOrderOwner& owner);
    TBGLDataRules(const TBGLDataRules&) = delete;
    TBGLDataRules& operator=(const TBGLDataRules&) = delete;

    // Hooks the rules into the order view and the bill view.
    void Attach(TRecordSet& orders, TRecordSet& bills);

private:
    // Rules of the order view.
    void bglNewRecord(TRecordSet& set);
    void bglBeforePost(TRecordSet& set, bool& allow);
    void bglBeforeDelete(TRecordSet& set);
    // Rules of the bill view.
    void billsAfterInsert(TRecordSet& set);
    void billsBeforePost(TRecordSet& set, bool& allow);
    void billsAfterPost(TRecordSet& set);
    // The first figure of the bill being posted, or of its order's total,
    // that the tender's digits cannot hold; empty when all fit.
    QString figuresError(TRecordSet& set) const;
    void billsBeforeDelete(TRecordSet& set);
    void billsAfterDelete(TRecordSet& set);
    void quantitySetText(TRecordField& field, const QString& text);
    void priceSetText(TRecordField& field, const QString& text);

    TBGLData& m_data;
    IChangeOrderOwner& m_owner;
    // The fields whose value changed in the pending edit of a view.
    bool m_codeChanged = false;
    QSet<QString> m_billChanges;
    // The order of the bill being deleted, until its totals follow.
    int m_deletedBillOrder = -1;
};
