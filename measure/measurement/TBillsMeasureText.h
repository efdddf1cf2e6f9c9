#pragma once

#include "measure/ledger/BillsTextCheck.h"
#include "measure/measurement/MeasureKind.h"

#include <QString>

class IMeasureOwner;
class TBillsIDTreeNode;
class TBillsMeasureData;
class TBillsRecord;
class TMeasureBillsIDTreeNode;
class TndDataRecord;
class TndValue;
class TndViewColumn;
class TStageRecord;

// What the measurement grid shows and what a typed text becomes: the
// display and edit texts of the measurement view, the chain of rules a typed
// text passes before the view stores it (locks, the bill's state, its place
// in the tree, change orders), the conversion of the text into a rounded
// quantity or amount with its flag and formula, and the first input on a
// bill without a stage record. The stored value then runs the stage's rules
// (TStageRules) and the conductor (TMeasureConductor).
class TBillsMeasureText
{
public:
    explicit TBillsMeasureText(TBillsMeasureData& measure);
    TBillsMeasureText(const TBillsMeasureText&) = delete;
    TBillsMeasureText& operator=(const TBillsMeasureText&) = delete;

    // The view's handlers (ndvBillsMeasureGetText, ndvBillsMeasureSetText,
    // ndvBillsMeasureNeedLookupRecord).
    void GetText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool displayText) const;
    void SetText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool& allow);
    void NeedLookupRecord(TndDataRecord* record, TndViewColumn* column, const QString& newText);

    // What SetText (value given) or the first input on a bill without a
    // record of the round (value nullptr, the round's record not found)
    // would answer to a text before reading it, without showing or changing
    // anything.
    TBillsTextCheck Check(
        TndDataRecord* record, TndValue* value, bool notFound, TndViewColumn* column, const QString& text) const;

private:
    // The bill a typed value belongs to: for a value of the round's record
    // its BillsID, otherwise the row's bill.
    struct TypedBill {
        TMeasureBillsIDTreeNode* node = nullptr;
        TBillsRecord* bills = nullptr;
    };
    TypedBill typedBill(TndDataRecord* record, TndValue* value, const QString& field) const;
    // The rules of the typed-text chain, in the order SetText asks them.
    TBillsTextCheck typedTextCheck(
        TndDataRecord* record, TndValue* value, TndViewColumn* column, const QString& text) const;
    QString currentEditText(TndDataRecord* record, TndValue* value, TndViewColumn* column) const;
    // The rules of the bill's state (node: its row of the tree, whose locks
    // say whether a ticked 锁定 may be cleared).
    TBillsTextCheck stateRulesCheck(
        const TBillsRecord& bills, const TBillsIDTreeNode* node, const QString& field) const;
    TBillsTextCheck nodeRulesCheck(const TBillsIDTreeNode& node, const QString& field, const QString& text) const;
    // The first input: the bill's node when the column is a current
    // quantity or amount of a bill without a record of the open round;
    // then the rules that text meets.
    TMeasureBillsIDTreeNode* firstInputNode(TndDataRecord* record, const QString& field) const;
    TBillsTextCheck firstInputCheck(
        const TMeasureBillsIDTreeNode& node, const QString& field, const QString& newText) const;
    bool quantityInput(TBillsRecord& bills, TStageRecord& record, MeasureKind kind, QString& text);
    bool amountInput(TBillsRecord& bills, TStageRecord& record, MeasureKind kind, QString& text);
    bool convertPlainInput(
        const TBillsRecord& bills, const TStageRecord* stage, const QString& field, QString& text) const;

    TBillsMeasureData& m_measure;
    IMeasureOwner& m_owner;
};
