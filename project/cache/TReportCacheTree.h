#pragma once

#include "project/cache/TCacheTree.h"

#include <QString>
#include <QStringList>
#include <vector>

// A row of a report that merges the bills of several sources (tenders,
// periods) into one tree, keyed by Code and B_Code. Each source has a slot:
// the five per-slot arrays hold its values.
class TReportCacheNode : public TCacheNode
{
public:
    TReportCacheNode(TCacheTree* tree, int slotCount, int id);

    QString Code;
    // Stores the code and derives the level codes from its "-" segments:
    // two segments give XiangCode, the second in Chinese numerals; three
    // MuCode, the third; four JieCode, the fourth; five or more XimuCode,
    // the fifth on joined with "-". The other level codes stay empty.
    void SetCode(const QString& code);

    QString B_Code;
    QString Name;
    QString Units;
    QString XiangCode;
    QString MuCode;
    QString JieCode;
    QString XimuCode;

    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;
    double RatioPercent = 0;
    double AddRatioPercent = 0;
    double DgnQuantity1 = 0;
    double DgnQuantity2 = 0;
    double AddQcQuantity = 0;
    double AddPcTotalPrice = 0;
    double AddQcTotalPrice = 0;
    double AddDealQuantity = 0;
    double AddDealTotalPrice = 0;
    double AddPcQuantity = 0;
    double DealDgnQuantity1 = 0;
    double DealDgnQuantity2 = 0;
    double CDgnQuantity1 = 0;
    double CDgnQuantity2 = 0;
    // Four groups the report modules fill from further sources.
    double PASQuantity = 0;
    double PASTotalPrice = 0;
    double PASDgnQuantity1 = 0;
    double PASDgnQuantity2 = 0;
    double PASDgnPrice = 0;
    double PDQuantity = 0;
    double PDTotalPrice = 0;
    double PDDgnQuantity1 = 0;
    double PDDgnQuantity2 = 0;
    double PDDgnPrice = 0;
    double CDDQuantity = 0;
    double CDDTotalPrice = 0;
    double CDDDgnQuantity1 = 0;
    double CDDDgnQuantity2 = 0;
    double CDDDgnPrice = 0;
    double ABTotalPrice = 0;
    double ABQuantity = 0;
    double ABDgnQuantity1 = 0;
    double ABDgnQuantity2 = 0;
    double ABDgnPrice = 0;

    int SlotCount() const { return static_cast<int>(SlotTotalPrice.size()); }
    // One entry per slot, 0 at creation.
    std::vector<double> SlotTotalPrice;
    std::vector<double> SlotQuantity;
    std::vector<double> SlotPrice;
    std::vector<double> SlotDgnQuantity1;
    std::vector<double> SlotDgnQuantity2;

    // Takes over every value of other: the price, the figures and the
    // slots' values (not the codes, the name or the units).
    void CopyValuesFrom(const TReportCacheNode& other);

    // AddDealTotalPrice + AddQcTotalPrice + AddPcTotalPrice.
    double GetGatheredTotal() const;
    // TotalPrice / DgnQuantity1; 0 when DgnQuantity1 is 0.
    double GetDgnPrice() const;
    // (gathered total - TotalPrice) / TotalPrice x 100; 0 when TotalPrice is 0.
    double GetDifferPercent() const;
    // gathered total / (DealDgnQuantity1 + CDgnQuantity1); 0 when that is 0.
    double GetFinalDgnPrice() const;
    // The sum of SlotTotalPrice.
    double GetPhaseTotalPrice() const;
};

class TReportCacheTree : public TCacheTree
{
public:
    explicit TReportCacheTree(int slotCount);
    ~TReportCacheTree() override;

    int SlotCount() const { return m_slotCount; }
    // The slots' captions, for the caller.
    QStringList SlotNames;
    // The total row, ID -2, outside the tree.
    TReportCacheNode& TotalNode() const { return *m_totalNode; }

    // A new row with the next ID: before nextSibling when given, else last
    // under parent (the top level when nullptr).
    TReportCacheNode* AddNode(TCacheNode* parent, TCacheNode* nextSibling);

    // The child before which a row of these codes keeps the children in code
    // order (numeric segments compared by value); nullptr to append, and
    // when both codes are empty.
    TReportCacheNode* FindNextSibling(TCacheNode* parent, const QString& code, const QString& bCode) const;
    // The first child with exactly these codes.
    TReportCacheNode* FindChildByCode(TCacheNode* parent, const QString& code, const QString& bCode) const;
    // The first child of that name, letter case ignored.
    TReportCacheNode* FindChildByName(TCacheNode* parent, const QString& name) const;
    // The first child with these codes and name, letter case ignored.
    TReportCacheNode* FindChildByCodeName(
        TCacheNode* parent, const QString& code, const QString& name, const QString& bCode) const;

    // A new total row summing, over the rows from GetFirstNode along their
    // next siblings, TotalPrice, the three accumulated amounts, the amount of
    // each further group and the slots' amounts slot by slot.
    void CalculateTotal();

protected:
    std::unique_ptr<TCacheNode> NewNode(int id) override;

private:
    int m_slotCount;
    std::unique_ptr<TReportCacheNode> m_totalNode;
};
