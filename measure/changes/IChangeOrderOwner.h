#pragma once

#include "project/util/RoundUtils.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a ledger bill gives a change bill that takes its code.
struct TLedgerBillInfo {
    QString Name;
    QString Units;
    double Price = 0;
};

// The open tender as its change orders see it: its digits, the viewed
// period, the ledger's bills and the web service.
class IChangeOrderOwner
{
public:
    virtual ~IChangeOrderOwner() = default;
    // The tender's digits for quantities, unit prices and amounts.
    virtual RoundingDigits ChangeOrderDigits() const = 0;
    // The number of the viewed period (0 when none).
    virtual int ViewedPhase() const = 0;
    // The first ledger bill with that bill code (letter case ignored).
    virtual std::optional<TLedgerBillInfo> FindLedgerBill(const QString& bCode) const = 0;
    // A request to the web service: 1 on success, else the service refused
    // (0) or could not be reached (-1); reply holds its answer.
    virtual int PostGetInfoJson(const QString& path, const QStringList& fields, QString& reply) = 0;
};
