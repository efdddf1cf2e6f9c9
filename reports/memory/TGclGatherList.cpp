/*
 * Sums the bills items of several tenders into one node per key, with overall sums and one entry
 * per tender slot, and does the same for fixed ledger items by ID. In both lists a deque owns the
 * nodes and a hash points to them; appending to a deque does not move its elements, so the
 * pointers hold while the list grows. The total node is not updated by Add, so CalculateTotal has
 * to run after the last item.
 */
#include "reports/memory/TGclGatherList.h"

#include "project/util/RoundUtils.h"

namespace
{

QString nodeKey(const TGclGatherItem& item, bool matchPrice)
{
    // A bill by its bill code; a priced work item by its own code, marked
    // apart so that it never joins a bill.
    const QString code = item.B_Code.isEmpty() ? QChar(2) + item.Code.toCaseFolded() : item.B_Code.toCaseFolded();
    QString key = code + QChar(1) + item.Name.toCaseFolded() + QChar(1) + item.Units.toCaseFolded();
    // Seventeen significant digits tell any two different doubles apart, and the test against 0
    // lets -0 and 0 share a key.
    if (matchPrice)
        key += QChar(1) + QString::number(item.Price == 0 ? 0.0 : item.Price, 'g', 17);
    return key;
}

std::vector<double> zeros(int count)
{
    return std::vector<double>(static_cast<size_t>(std::max(0, count)), 0.0);
}

} // namespace

TGclGatherList::TGclGatherList(int slotCount, bool matchPrice)
    : m_slotCount(std::max(0, slotCount))
    , m_matchPrice(matchPrice)
{
    // One empty name per slot, so that names can be set by slot index.
    for (int i = 0; i < m_slotCount; ++i)
        SlotNames.append(QString());
    // Gives the total node slot vectors of the right length even before CalculateTotal has run.
    m_total = makeNode({});
}

TGclGatherNode TGclGatherList::makeNode(const TGclGatherItem& item) const
{
    TGclGatherNode node;
    node.B_Code = item.B_Code;
    // The sort key comes from the bill code, else from the work item's code. Code itself is filled
    // only in the second case, so a node never shows both codes.
    const QString& code = item.B_Code.isEmpty() ? item.Code : item.B_Code;
    node.IndexCode = code.isEmpty() ? QString() : MakeCodeSortKey(code);
    node.Code = item.B_Code.isEmpty() ? item.Code : QString();
    node.Name = item.Name;
    node.Units = item.Units;
    node.Price = item.Price;
    node.SlotPrice = zeros(m_slotCount);
    node.SlotQuantity = zeros(m_slotCount);
    node.SlotTotalPrice = zeros(m_slotCount);
    node.SlotAddGatherQuantity = zeros(m_slotCount);
    node.SlotAddGatherTotalPrice = zeros(m_slotCount);
    return node;
}

void TGclGatherList::Add(const TGclGatherItem& item, int slot)
{
    // The reference points at the hash entry itself, which starts as nullptr for a new key, so one
    // lookup serves both finding and storing. The first item sets the node's name spelling, units
    // and price.
    TGclGatherNode*& found = m_byKey[nodeKey(item, m_matchPrice)];
    if (!found)
        found = &m_nodes.emplace_back(makeNode(item));
    TGclGatherNode& node = *found;
    node.Quantity += item.Quantity;
    node.TotalPrice += item.TotalPrice;
    node.AddDealQuantity += item.AddDealQuantity;
    node.AddDealTotalPrice += item.AddDealTotalPrice;
    node.AddQcQuantity += item.AddQcQuantity;
    node.AddQcTotalPrice += item.AddQcTotalPrice;
    node.AddPcQuantity += item.AddPcQuantity;
    node.AddPcTotalPrice += item.AddPcTotalPrice;
    // An item outside the slots, such as slot -1, counts in the overall sums only.
    if (slot < 0 || slot >= m_slotCount)
        return;
    const auto i = static_cast<size_t>(slot);
    node.SlotPrice[i] = item.Price; // the tender's last item of the node wins
    node.SlotQuantity[i] += item.Quantity;
    node.SlotTotalPrice[i] += item.TotalPrice;
    // The slot takes the item's own gather values, while the node's AddGatherQuantity() is derived
    // from its deal and Qc sums; the two agree only if the caller fills the item consistently.
    node.SlotAddGatherQuantity[i] += item.AddGatherQuantity;
    node.SlotAddGatherTotalPrice[i] += item.AddGatherTotalPrice;
}

void TGclGatherList::CalculateTotal()
{
    // Starting from an empty node lets this be called again after more items without counting any
    // twice.
    m_total = makeNode({});
    for (const TGclGatherNode& node : m_nodes) {
        m_total.Quantity += node.Quantity;
        m_total.TotalPrice += node.TotalPrice;
        m_total.AddDealQuantity += node.AddDealQuantity;
        m_total.AddDealTotalPrice += node.AddDealTotalPrice;
        m_total.AddQcQuantity += node.AddQcQuantity;
        m_total.AddQcTotalPrice += node.AddQcTotalPrice;
        m_total.AddPcQuantity += node.AddPcQuantity;
        m_total.AddPcTotalPrice += node.AddPcTotalPrice;
        for (size_t i = 0; i < static_cast<size_t>(m_slotCount); ++i) {
            m_total.SlotQuantity[i] += node.SlotQuantity[i];
            m_total.SlotTotalPrice[i] += node.SlotTotalPrice[i];
            m_total.SlotAddGatherQuantity[i] += node.SlotAddGatherQuantity[i];
            m_total.SlotAddGatherTotalPrice[i] += node.SlotAddGatherTotalPrice[i];
        }
    }
}

TFixedIDBillsList::TFixedIDBillsList(int slotCount)
    : m_slotCount(std::max(0, slotCount))
{
}

const TFixedIDBillsNode* TFixedIDBillsList::Find(int id) const
{
    // Looks up without inserting, so asking for an unknown ID leaves no empty node behind, unlike
    // FindOrAdd.
    return m_byID.value(id, nullptr);
}

TFixedIDBillsNode& TFixedIDBillsList::FindOrAdd(int id)
{
    TFixedIDBillsNode*& found = m_byID[id];
    if (!found) {
        found = &m_nodes.emplace_back();
        found->ID = id;
        found->SlotTotalPrice = zeros(m_slotCount);
        found->SlotAddGatherTotalPrice = zeros(m_slotCount);
    }
    return *found;
}

void TFixedIDBillsList::Add(int id, int slot, double totalPrice, double addGatherTotalPrice)
{
    TFixedIDBillsNode& node = FindOrAdd(id);
    node.TotalPrice += totalPrice;
    node.AddGatherTotalPrice += addGatherTotalPrice;
    if (slot >= 0 && slot < m_slotCount) {
        // The slot entry is set, while the overall sums above accumulate: 10 and then 5 for the
        // same ID and slot leave 15 overall and 5 in the slot.
        node.SlotTotalPrice[static_cast<size_t>(slot)] = totalPrice;
        node.SlotAddGatherTotalPrice[static_cast<size_t>(slot)] = addGatherTotalPrice;
    }
}
