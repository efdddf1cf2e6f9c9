#pragma once

#include <QString>
#include <memory>
#include <vector>

struct TGatherPayItem;

struct TDealPayCalcData {
    double Cur = 0;
    double Pre = 0;
    double End = 0;
    double Add = 0;
    double Zone = 0;
};

// One merged payment item: the sum over the ordinary tenders, one cell per
// ordinary tender and one per special type.
class TProjGatherDealPayNode
{
public:
    TProjGatherDealPayNode(int id, int projectCount, int specialCount);

    int ID;
    QString Name;
    int CalcType = 0;
    bool IsMinus = false;
    int SerialNo;
    int LinkSerialNo = 0;
    TDealPayCalcData Total;
    std::vector<TDealPayCalcData> ProjectCalcs;
    std::vector<TDealPayCalcData> SpecialCalcs; // by type number - 1
};

class TProjGatherDealPayList
{
public:
    TProjGatherDealPayList(int projectCount, int specialCount);
    ~TProjGatherDealPayList();
    TProjGatherDealPayList(const TProjGatherDealPayList&) = delete;
    TProjGatherDealPayList& operator=(const TProjGatherDealPayList&) = delete;

    // The node an item merges into: the first of the same CalcType for a
    // result or manual item (CalcType neither 0 nor 3), the first of the same
    // name (any letter case), IsMinus and CalcType otherwise; a new node with
    // the next ID when none matches.
    TProjGatherDealPayNode& FindOrAdd(const TGatherPayItem& item);

    int GetCount() const { return int(m_nodes.size()); }
    TProjGatherDealPayNode& GetItem(int index) const { return *m_nodes[size_t(index)]; }

private:
    int m_projectCount;
    int m_specialCount;
    int m_nextID = 1;
    std::vector<std::unique_ptr<TProjGatherDealPayNode>> m_nodes;
};

struct TProjGatherProperty {
    QString Name;
    QString Value;
};

class TProjGatherProperties
{
public:
    TProjGatherProperty& FindOrAdd(const QString& name);
    // Value := Value read as a number (0 when not one) + amount.
    void AddAmount(const QString& name, double amount);
    const std::vector<TProjGatherProperty>& Items() const { return m_items; }

private:
    std::vector<TProjGatherProperty> m_items;
};
