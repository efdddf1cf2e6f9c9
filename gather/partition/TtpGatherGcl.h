#pragma once

#include "gather/partition/TtpGatherTree.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// A bill below a chainage item, merged into a TtpGatherGcl.
struct TtpGatherGclRela {
    TtpGatherTreeNode* Bills = nullptr;
    TtpGatherTreeNode* PegNode = nullptr; // the chainage item it lies under
};

// The bills of several chainage items merged by code, name, units and price.
class TtpGatherGcl
{
public:
    int ID = 0;
    QString IndexCode; // sort key of B_Code
    QString B_Code;
    QString Name;
    QString Units;
    double Price = 0;
    double Quantity = 0;
    double TotalPrice = 0;
    QList<TtpGatherGclRela> Relas;

    // Same code, name and units in any letter case and a price within 0.0001.
    bool Matches(const TtpGatherTreeNode& bills) const;
};

class TtpGatherGclList
{
public:
    // Adds the bill to the first merged bill it matches, else to a new one.
    TtpGatherGcl* Add(TtpGatherTreeNode* bills, TtpGatherTreeNode* pegNode);
    void Clear();

    int GetCount() const { return static_cast<int>(m_items.size()); }
    TtpGatherGcl* GetItem(int index) const { return m_items[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<TtpGatherGcl>> m_items;
    // The merged bills by code, name and units in lower case, in order of
    // creation; the price decides among them.
    QHash<QString, QList<TtpGatherGcl*>> m_byText;
    int m_nextID = 0;
};
