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
// An amount the payment digits cannot hold, or one that would make such an
// end, accumulated or result amount, is refused and nothing is stored.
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
    // Refuses, with its message, an amount the payment digits cannot hold
    // (FigureRangeError); true when refused.
    bool refuseAmountBeyondDigits(double amount, bool& allow);
    // The first amount the payment digits cannot hold once the item's row
    // (nullptr: none yet) holds amount at the stage: the amount, its end
    // amount, the item's accumulated amount and the result item's amounts.
    QString periodFiguresError(const TndDataRecord& item, TndDataRecord* row, int stage, double amount);

    TDealPaymentData& m_items;
    IPaymentOwner& m_tender;
};
