#pragma once

#include <QString>
#include <optional>

class IPaymentOwner;
class TDealPaymentData;
class TndDataRecord;
class TndValue;
class TndViewColumn;

// The rules of the payment grid (ndvDealPayment): the display and edit texts
// of its amount cells, the typed texts with their refusals and messages (the
// result item, locked items and formulas, thresholds and limits after
// measuring), the current amount typed with its start, limit and plan, and
// an amount typed for an item that has no row in the viewed period yet.
class TDealPaymentEditing
{
public:
    explicit TDealPaymentEditing(TDealPaymentData& items);
    TDealPaymentEditing(const TDealPaymentEditing&) = delete;
    TDealPaymentEditing& operator=(const TDealPaymentEditing&) = delete;

    // The view's handlers.
    void BeforeAddRecord(TndDataRecord* record, bool& allow);
    void GetText(QString& text, TndDataRecord* item, TndValue* value, TndViewColumn* column, bool display);
    void SetText(QString& text, TndDataRecord* item, TndValue* value, TndViewColumn* column, bool& allow);
    void NeedLookupRecord(TndDataRecord* item, TndViewColumn* column, const QString& text);

private:
    // The steps of an edit; each refuses through allow.
    bool refuseLocked(TndDataRecord* item, const QString& field, bool& allow);
    void setLimitText(QString& text, TndDataRecord* item, bool started, bool& allow);
    void setCurrentAmountText(QString& text, TndDataRecord* item, TndValue* value, bool& allow);
    // The amount a typed text gives, or nothing (the edit was refused).
    std::optional<double> typedAmount(const QString& text, double previous, TndDataRecord* item, bool& allow);
    // Applies start and limit to a typed amount and tells the user what
    // they changed; nothing when the item has not started.
    std::optional<double> limitTypedAmount(TndDataRecord* item, double amount, double previous);

    TDealPaymentData& m_items;
    IPaymentOwner& m_tender;
};
