#pragma once

#include "exchange/excel/TDetailExcelImport.h"

#include <QHash>
#include <QStringList>
#include <utility>
#include <vector>

class TBillsRecord;

// "导入清单单价Excel": every ledger bill whose item code stands in the sheet
// takes the sheet's unit price (all bills of that code, under any item); the
// ledger is then calculated. A bill with rows below it takes none: a
// parent's price and amount are its rows' sums, and the import names the
// codes it left so. The code column is headed "清单编号" or "子目号",
// the price column by a header beginning "单价"; they may stand in different
// header rows.
class TBillsPriceExcelImport : public TDetailExcelImport
{
public:
    using TDetailExcelImport::TDetailExcelImport;

    // The prices read, in sheet order (a later row of a code wins).
    const std::vector<std::pair<QString, double>>& Prices() const { return m_prices; }
    // After the import: the ledger bills that took a price.
    int PricedBills() const { return m_pricedBills; }
    // What the import did, told to the user at its end: how many bills took
    // a price, or that the sheet gave none or matched no bill, and the codes
    // whose bills were left as parents.
    QString ResultText() const;

protected:
    void BeginImport() override;
    void EndImport() override;
    void ReadData() override;
    QString ProgressCaption() const override { return QStringLiteral("导入Excel清单单价"); }

private:
    void write();
    // Refuses the sheet (EExcelFile) when a price makes an amount of a bill
    // of its code that the tender's digits cannot hold.
    void checkAmounts(const QHash<QString, std::vector<TBillsRecord*>>& byCode, const RoundingDigits& digits) const;

    int m_row = 0;
    int m_codeCol = -1;
    int m_nameCol = -1;
    int m_priceCol = -1;
    std::vector<std::pair<QString, double>> m_prices;
    int m_pricedBills = 0;
    // The codes of the sheet, each counted once, that found a bill or none.
    int m_matchedCodes = 0;
    int m_unmatchedCodes = 0;
    // The codes, as the ledger writes them, of bills left because they have
    // rows below them, in sheet order.
    QStringList m_parentCodes;
};
