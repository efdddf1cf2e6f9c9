/*
 * Holds report rows with one set of figures plus five arrays that have an entry per slot, and
 * derives sums, unit prices and percentages on request. The tree fixes the slot count at
 * construction and passes it to the rows NewNode makes, which lets CalculateTotal add the arrays
 * index by index. Child look-ups go to the CacheChildren templates. The total row stands outside
 * the tree as a snapshot: later changes to the rows reach it only through another CalculateTotal.
 */
#include "project/cache/TReportCacheTree.h"

#include "project/cache/CacheCodeOrder.h"
#include "project/util/BillsCodeParts.h"

#include <algorithm>
#include <numeric>

namespace
{

// Differs from the root's -1 and from the counter's IDs, which start at 1.
constexpr int kTotalNodeID = -2;

} // namespace

// ---- a row -----------------------------------------------------------------------

TReportCacheNode::TReportCacheNode(TCacheTree* tree, int slotCount, int id)
    : TCacheNode(tree, id)
    , SlotTotalPrice(static_cast<size_t>(std::max(0, slotCount)), 0.0)
    , SlotQuantity(SlotTotalPrice.size(), 0.0)
    , SlotPrice(SlotTotalPrice.size(), 0.0)
    , SlotDgnQuantity1(SlotTotalPrice.size(), 0.0)
    , SlotDgnQuantity2(SlotTotalPrice.size(), 0.0)
{
}

// Writing the public Code field directly leaves the four level codes as they were. Here all four
// are reassigned, so none survives from an earlier code.
void TReportCacheNode::SetCode(const QString& code)
{
    Code = code;
    const BillsCodeParts parts = SplitBillsCodeParts(code);
    XiangCode = parts.xiangCode;
    MuCode = parts.muCode;
    JieCode = parts.jieCode;
    XimuCode = parts.ximuCode;
}

void TReportCacheNode::CopyValuesFrom(const TReportCacheNode& other)
{
    // Pointers to members let one loop copy the plain figures; a double field added to the class
    // is copied only if it is listed here too.
    for (double TReportCacheNode::*value : { &TReportCacheNode::Price, &TReportCacheNode::Quantity,
             &TReportCacheNode::TotalPrice, &TReportCacheNode::RatioPercent, &TReportCacheNode::AddRatioPercent,
             &TReportCacheNode::DgnQuantity1, &TReportCacheNode::DgnQuantity2, &TReportCacheNode::AddQcQuantity,
             &TReportCacheNode::AddPcTotalPrice, &TReportCacheNode::AddQcTotalPrice, &TReportCacheNode::AddDealQuantity,
             &TReportCacheNode::AddDealTotalPrice, &TReportCacheNode::AddPcQuantity,
             &TReportCacheNode::DealDgnQuantity1, &TReportCacheNode::DealDgnQuantity2, &TReportCacheNode::CDgnQuantity1,
             &TReportCacheNode::CDgnQuantity2, &TReportCacheNode::PASQuantity, &TReportCacheNode::PASTotalPrice,
             &TReportCacheNode::PASDgnQuantity1, &TReportCacheNode::PASDgnQuantity2, &TReportCacheNode::PASDgnPrice,
             &TReportCacheNode::PDQuantity, &TReportCacheNode::PDTotalPrice, &TReportCacheNode::PDDgnQuantity1,
             &TReportCacheNode::PDDgnQuantity2, &TReportCacheNode::PDDgnPrice, &TReportCacheNode::CDDQuantity,
             &TReportCacheNode::CDDTotalPrice, &TReportCacheNode::CDDDgnQuantity1, &TReportCacheNode::CDDDgnQuantity2,
             &TReportCacheNode::CDDDgnPrice, &TReportCacheNode::ABTotalPrice, &TReportCacheNode::ABQuantity,
             &TReportCacheNode::ABDgnQuantity1, &TReportCacheNode::ABDgnQuantity2, &TReportCacheNode::ABDgnPrice })
        this->*value = other.*value;
    // These assignments also take over other's slot count. It has to match the tree's, because
    // CalculateTotal reads m_slotCount entries from each row it visits.
    SlotTotalPrice = other.SlotTotalPrice;
    SlotQuantity = other.SlotQuantity;
    SlotPrice = other.SlotPrice;
    SlotDgnQuantity1 = other.SlotDgnQuantity1;
    SlotDgnQuantity2 = other.SlotDgnQuantity2;
}

double TReportCacheNode::GetGatheredTotal() const
{
    return AddDealTotalPrice + AddQcTotalPrice + AddPcTotalPrice;
}

double TReportCacheNode::GetDgnPrice() const
{
    return DgnQuantity1 == 0 ? 0.0 : TotalPrice / DgnQuantity1;
}

double TReportCacheNode::GetDifferPercent() const
{
    // Positive when more was gathered than TotalPrice: 250 against 200 gives 50 / 200 x 100 = 25,
    // and 150 gives -25.
    return TotalPrice == 0 ? 0.0 : (GetGatheredTotal() - TotalPrice) / TotalPrice * 100;
}

double TReportCacheNode::GetFinalDgnPrice() const
{
    const double quantity = DealDgnQuantity1 + CDgnQuantity1;
    return quantity == 0 ? 0.0 : GetGatheredTotal() / quantity;
}

double TReportCacheNode::GetPhaseTotalPrice() const
{
    // The start value 0.0 makes the sum a double; an int 0 would cut off the fraction at each
    // step. Without slots the result is 0.
    return std::accumulate(SlotTotalPrice.begin(), SlotTotalPrice.end(), 0.0);
}

// ---- the tree --------------------------------------------------------------------

TReportCacheTree::TReportCacheTree(int slotCount)
    : m_slotCount(std::max(0, slotCount))
    , m_totalNode(std::make_unique<TReportCacheNode>(nullptr, m_slotCount, kTotalNodeID))
{
    for (int i = 0; i < m_slotCount; ++i)
        SlotNames.append(QString());
}

TReportCacheTree::~TReportCacheTree() = default;

std::unique_ptr<TCacheNode> TReportCacheTree::NewNode(int id)
{
    return std::make_unique<TReportCacheNode>(this, m_slotCount, id);
}

TReportCacheNode* TReportCacheTree::AddNode(TCacheNode* parent, TCacheNode* nextSibling)
{
    // The cast holds because the base creates its nodes through the NewNode override above.
    return static_cast<TReportCacheNode*>(TCacheTree::AddNode(parent, nextSibling));
}

TReportCacheNode* TReportCacheTree::FindNextSibling(TCacheNode* parent, const QString& code, const QString& bCode) const
{
    return CacheChildren::FindNextSibling<TReportCacheNode>(*this, parent, code, bCode);
}

TReportCacheNode* TReportCacheTree::FindChildByCode(TCacheNode* parent, const QString& code, const QString& bCode) const
{
    return CacheChildren::FindChildByCode<TReportCacheNode>(*this, parent, code, bCode);
}

TReportCacheNode* TReportCacheTree::FindChildByName(TCacheNode* parent, const QString& name) const
{
    return CacheChildren::FindChildByName<TReportCacheNode>(*this, parent, name);
}

TReportCacheNode* TReportCacheTree::FindChildByCodeName(
    TCacheNode* parent, const QString& code, const QString& name, const QString& bCode) const
{
    return CacheChildren::FindChildByCodeName<TReportCacheNode>(*this, parent, code, name, bCode);
}

void TReportCacheTree::CalculateTotal()
{
    // A fresh node starts every sum at 0, so repeated calls do not add up. The old one is freed,
    // which ends the life of any reference taken from TotalNode before.
    m_totalNode = std::make_unique<TReportCacheNode>(nullptr, m_slotCount, kTotalNodeID);
    TReportCacheNode& total = *m_totalNode;
    // Children are not entered: a parent row counts with its own amounts.
    for (TCacheNode* node = GetFirstNode(); node; node = node->NextSibling()) {
        const auto& row = *static_cast<const TReportCacheNode*>(node);
        // Only amounts are summed. The total row's quantities stay 0, so its GetDgnPrice and
        // GetFinalDgnPrice return 0, while GetDifferPercent works on the sums.
        total.TotalPrice += row.TotalPrice;
        total.AddDealTotalPrice += row.AddDealTotalPrice;
        total.AddQcTotalPrice += row.AddQcTotalPrice;
        total.AddPcTotalPrice += row.AddPcTotalPrice;
        total.PASTotalPrice += row.PASTotalPrice;
        total.PDTotalPrice += row.PDTotalPrice;
        total.CDDTotalPrice += row.CDDTotalPrice;
        total.ABTotalPrice += row.ABTotalPrice;
        for (int i = 0; i < m_slotCount; ++i)
            total.SlotTotalPrice[static_cast<size_t>(i)] += row.SlotTotalPrice[static_cast<size_t>(i)];
    }
}
