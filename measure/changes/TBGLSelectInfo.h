#pragma once

#include <QString>
#include <QStringList>

class TBillsRecord;

// The change orders one measured change quantity of a ledger bill draws on:
// the bill's code, name, unit and price, whether the selection is being
// released (given back) or taken, the quantity, and two parallel lists, the
// change-order codes and the quantity drawn from each. Both lists travel as
// ";"-joined texts; an item holding a blank, a control character, a double
// quote or ";" is written in double quotes.
class TBGLSelectInfo
{
public:
    TBGLSelectInfo(const TBillsRecord& bills, bool release, double quantity);
    // The same for a bill given by its code, name, unit and price.
    TBGLSelectInfo(
        const QString& bCode, const QString& name, const QString& units, double price, bool release, double quantity);

    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    bool Release = false;
    double Quantity = 0;

    // The smaller of the two list counts.
    int GetCount() const;
    const QStringList& Codes() const { return m_codes; }
    const QStringList& Nums() const { return m_nums; }

    QString GetBGLCodeText() const;
    QString GetBGLNumText() const;
    // An empty text empties the list; any other replaces it by its items
    // (";" and, outside quotes, blanks separate them).
    void SetBGLCodeText(const QString& text);
    void SetBGLNumText(const QString& text);

private:
    QStringList m_codes;
    QStringList m_nums;
};
