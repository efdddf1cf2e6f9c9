#pragma once

#include "measure/measurement/MeasureKind.h"

#include <QString>

class IMeasureOwner;
class TBillsIDTreeNode;
class TBillsMeasureData;
class TBillsRecord;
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
    void GetText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool displayText);
    void SetText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool& allow);
    void NeedLookupRecord(TndDataRecord* record, TndViewColumn* column, const QString& newText);

private:
    // Parts of the typed-text chain; each false when it refused.
    QString currentEditText(TndDataRecord* record, TndValue* value, TndViewColumn* column);
    bool passesStateRules(const TBillsRecord& bills, const QString& field, bool& allow) const;
    bool passesNodeRules(const TBillsIDTreeNode& node, const QString& field, const QString& text, bool& allow) const;
    bool quantityInput(TBillsRecord& bills, TStageRecord& record, MeasureKind kind, QString& text);
    bool amountInput(TBillsRecord& bills, TStageRecord& record, MeasureKind kind, QString& text);
    bool convertPlainInput(
        const TBillsRecord& bills, const TStageRecord* stage, const QString& field, QString& text) const;

    TBillsMeasureData& m_measure;
    IMeasureOwner& m_owner;
};
