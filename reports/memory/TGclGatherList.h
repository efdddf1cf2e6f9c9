#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

// One bills item gathered over several tenders by code, name and unit.
struct TGclGatherNode {
    QString B_Code;
    QString IndexCode; // sort key of B_Code (of Code for an item without one)
    QString Code; // the work item's code of a priced item without a bill code
    QString Name;
    QString Units;
    double Price = 0; // of the item that made the node
    // Sums over all tenders.
    double Quantity = 0;
    double TotalPrice = 0;
    double AddDealQuantity = 0;
    double AddDealTotalPrice = 0;
    double AddQcQuantity = 0;
    double AddQcTotalPrice = 0;
    double AddPcQuantity = 0;
    double AddPcTotalPrice = 0;
    // One entry per tender slot.
    std::vector<double> SlotPrice;
    std::vector<double> SlotQuantity;
    std::vector<double> SlotTotalPrice;
    std::vector<double> SlotAddGatherQuantity;
    std::vector<double> SlotAddGatherTotalPrice;

    double AddGatherQuantity() const { return AddDealQuantity + AddQcQuantity; }
    double AddGatherTotalPrice() const { return AddDealTotalPrice + AddQcTotalPrice + AddPcTotalPrice; }
};

// The values of one leaf bills item a tender adds to the list.
struct TGclGatherItem {
    QString Code, B_Code, Name, Units;
    double Price = 0, Quantity = 0, TotalPrice = 0;
    double AddDealQuantity = 0, AddDealTotalPrice = 0;
    double AddQcQuantity = 0, AddQcTotalPrice = 0;
    double AddPcQuantity = 0, AddPcTotalPrice = 0;
    double AddGatherQuantity = 0, AddGatherTotalPrice = 0;
};

// The bills items of one request, in the order they were first met. Items
// join a node of equal code, name and unit (letter case ignored) and, when
// the list matches prices, the very same price. A priced leaf without a bill
// code counts as an item of its work item's code (never joining a bill). The nodes are found through
// a hash, not by walking the list.
class TGclGatherList
{
public:
    TGclGatherList(int slotCount, bool matchPrice);

    int SlotCount() const { return m_slotCount; }
    QStringList SlotNames;
    const std::deque<TGclGatherNode>& Nodes() const { return m_nodes; }
    const TGclGatherNode& Total() const { return m_total; }

    void Add(const TGclGatherItem& item, int slot);
    // The total node: the sums of every node, slot by slot; its prices 0.
    void CalculateTotal();

private:
    TGclGatherNode makeNode(const TGclGatherItem& item) const;

    int m_slotCount;
    bool m_matchPrice;
    std::deque<TGclGatherNode> m_nodes;
    QHash<QString, TGclGatherNode*> m_byKey;
    TGclGatherNode m_total;
};

// The amounts of one fixed ledger item (ID below 100; -1 the tenders' bills
// totals) over the tenders.
struct TFixedIDBillsNode {
    int ID = 0;
    double TotalPrice = 0;
    double AddGatherTotalPrice = 0;
    std::vector<double> SlotTotalPrice;
    std::vector<double> SlotAddGatherTotalPrice;
};

class TFixedIDBillsList
{
public:
    explicit TFixedIDBillsList(int slotCount);

    // nullptr when no tender had that item.
    const TFixedIDBillsNode* Find(int id) const;
    TFixedIDBillsNode& FindOrAdd(int id);
    // Adds a tender's amounts of the item in its slot.
    void Add(int id, int slot, double totalPrice, double addGatherTotalPrice);

private:
    int m_slotCount;
    std::deque<TFixedIDBillsNode> m_nodes;
    QHash<int, TFixedIDBillsNode*> m_byID;
};
