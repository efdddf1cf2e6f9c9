/*
 * Merges the payment items and properties of several tenders into shared lists, by linear search
 * with insertion on a miss. Nodes are sized for the run's tenders and special types when created,
 * so callers can fill a cell by index at once.
 */
#include "gather/project/TProjGatherDealPay.h"

#include "gather/project/IProjGatherTender.h"

TProjGatherDealPayNode::TProjGatherDealPayNode(int id, int projectCount, int specialCount)
    : ID(id)
    , SerialNo(id)
    , ProjectCalcs(size_t(projectCount))
    , SpecialCalcs(size_t(specialCount))
{
}

TProjGatherDealPayList::TProjGatherDealPayList(int projectCount, int specialCount)
    : m_projectCount(projectCount)
    , m_specialCount(specialCount)
{
}

TProjGatherDealPayList::~TProjGatherDealPayList() = default;

TProjGatherDealPayNode& TProjGatherDealPayList::FindOrAdd(const TGatherPayItem& item)
{
    // Types 0 and 3 can have many items, told apart by name and sign; for another type the first
    // node of that type takes them all, whatever its name.
    const bool byName = item.CalcType == 0 || item.CalcType == 3;
    for (const auto& node : m_nodes) {
        if (node->CalcType != item.CalcType)
            continue;
        if (!byName)
            return *node;
        if (node->IsMinus == item.IsMinus && node->Name.compare(item.Name, Qt::CaseInsensitive) == 0)
            return *node;
    }
    auto node = std::make_unique<TProjGatherDealPayNode>(m_nextID++, m_projectCount, m_specialCount);
    node->Name = item.Name;
    node->CalcType = item.CalcType;
    node->IsMinus = item.IsMinus;
    m_nodes.push_back(std::move(node));
    return *m_nodes.back();
}

TProjGatherProperty& TProjGatherProperties::FindOrAdd(const QString& name)
{
    for (TProjGatherProperty& item : m_items)
        if (item.Name == name)
            return item;
    // Items are held by value, so this may move them and end references returned earlier.
    m_items.push_back({ name, {} });
    return m_items.back();
}

void TProjGatherProperties::AddAmount(const QString& name, double amount)
{
    TProjGatherProperty& property = FindOrAdd(name);
    bool ok = false;
    double value = property.Value.toDouble(&ok);
    if (!ok)
        value = 0;
    // Fifteen significant digits hide binary noise: "0.1" plus 0.2 is stored as "0.3".
    property.Value = QString::number(value + amount, 'g', 15);
}
