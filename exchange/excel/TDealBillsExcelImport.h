#pragma once

#include "exchange/excel/TDetailExcelImport.h"

#include <QHash>
#include <QList>
#include <memory>
#include <vector>

// One bill of the signed contract as read from a workbook.
class TDealBill
{
public:
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;
};

// The read bills in sheet order. A bill whose code continues an earlier
// one's (101-1-a after 101-1) replaces that earlier one: only the most
// detailed bills are kept. Of several earlier bills it continues, the one
// read first goes; a repeated code is kept as often as it comes.
class TDealBillList
{
public:
    void Add(std::unique_ptr<TDealBill> bill);
    int Count() const { return static_cast<int>(kept().size()); }
    const TDealBill& Items(int index) const { return *kept()[size_t(index)]; }

private:
    const std::vector<const TDealBill*>& kept() const;

    // Every bill added, in order; a replaced one is null.
    std::vector<std::unique_ptr<TDealBill>> m_added;
    // Per code, the places in m_added of its bills still kept, first first,
    // so that a bill finds the one it replaces without a scan.
    QHash<QString, QList<qsizetype>> m_keptByCode;
    // The kept bills in order, made again after an Add.
    mutable std::vector<const TDealBill*> m_kept;
    mutable bool m_keptValid = true;
};

// "导入签约合同清单Excel": the signed-contract bills (DealBills) are replaced
// by the bills of a workbook. The header must name six columns (code, name,
// unit, unit price, quantity, total); without them "导入的Excel格式有误！" is
// shown and the contract bills stay as they were.
class TDealBillsExcelImport : public TDetailExcelImport
{
public:
    explicit TDealBillsExcelImport(TProjectData& tender);
    ~TDealBillsExcelImport() override;

    // The column a header cell names (0 code, 1 name, 2 unit, 3 price, 4
    // quantity, 5 total); -1 for none.
    static int HeaderRole(const QString& cellText);

protected:
    void BeginImport() override;
    void EndImport() override;
    void ReadData() override;

private:
    bool findHeader();
    void write();

    TDealBillList m_bills;
    int m_row = 0;
    int m_cols[6] = { -1, -1, -1, -1, -1, -1 };
};
