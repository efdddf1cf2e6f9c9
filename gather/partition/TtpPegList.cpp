#include "gather/partition/TtpPegList.h"

#include "project/util/TPegFilter.h"

#include <algorithm>

TtpPegNode::TtpPegNode(TtpGatherTreeNode* node, QString beginPeg, double beginValue, QString endPeg, double endValue)
    : m_node(node)
    , m_beginPeg(std::move(beginPeg))
    , m_beginValue(beginValue)
    , m_endPeg(std::move(endPeg))
    , m_endValue(endValue)
{
}

namespace
{

void collectLeaves(TtpGatherTreeNode* node, QList<TtpGatherTreeNode*>& bills)
{
    for (int i = 0; i < node->Children().GetCount(); ++i) {
        TtpGatherTreeNode* child = node->ChildNode(i);
        if (child->Children().GetCount() > 0) {
            collectLeaves(child, bills);
        } else if (!child->B_Code.isEmpty()) {
            child->InPeg = true;
            bills.append(child);
        }
    }
}

// Bottom-up: a parent lies in chainages when all its children do.
bool markInPeg(TtpGatherTreeNode* node)
{
    const int count = node->Children().GetCount();
    if (count == 0)
        return node->InPeg;
    bool all = true;
    for (int i = 0; i < count; ++i)
        all = markInPeg(node->ChildNode(i)) && all;
    if (all)
        node->InPeg = true;
    return node->InPeg;
}

} // namespace

void TtpPegNode::CollectBills()
{
    m_bills.clear();
    collectLeaves(m_node, m_bills);
}

TtpPegNode* TtpPegList::AddPeg(TtpGatherTreeNode* node)
{
    for (const auto& peg : m_pegs) {
        if (peg->Node() == node)
            return peg.get();
    }
    TPegFilter filter;
    if (!filter.ParsePegRange(node->Name))
        return nullptr;
    // A single station is a range of no length.
    const bool single = filter.EndPeg().isEmpty();
    const QString endPeg = single ? filter.BeginPeg() : filter.EndPeg();
    const double endValue = single ? filter.BeginValue() : filter.EndValue();
    const bool first = m_pegs.empty();
    m_pegs.push_back(std::make_unique<TtpPegNode>(node, filter.BeginPeg(), filter.BeginValue(), endPeg, endValue));
    m_minPeg = first ? filter.BeginValue() : std::min(m_minPeg, filter.BeginValue());
    m_maxPeg = first ? endValue : std::max(m_maxPeg, endValue);
    return m_pegs.back().get();
}

void TtpPegList::Clear()
{
    m_pegs.clear();
    m_minPeg = 0;
    m_maxPeg = 0;
}

void TtpPegList::Finish(const TtpGatherTree& tree)
{
    for (const auto& peg : m_pegs)
        peg->CollectBills();
    sortAlongRoad();
    const TCacheNodeList& top = tree.Root()->Children();
    for (int i = 0; i < top.GetCount(); ++i)
        markInPeg(static_cast<TtpGatherTreeNode*>(top.GetItem(i)));
}

double TtpPegList::Total() const
{
    double total = 0;
    for (const auto& peg : m_pegs)
        total += peg->TotalPrice();
    return total;
}

double TtpPegList::SumInside(double from, double to) const
{
    double total = 0;
    for (const auto& peg : m_pegs) {
        if (peg->BeginValue() >= from && peg->EndValue() <= to)
            total += peg->TotalPrice();
    }
    return total;
}

void TtpPegList::sortAlongRoad()
{
    std::stable_sort(m_pegs.begin(), m_pegs.end(), [](const auto& a, const auto& b) {
        if (a->BeginValue() != b->BeginValue())
            return a->BeginValue() < b->BeginValue();
        return a->EndValue() - a->BeginValue() < b->EndValue() - b->BeginValue();
    });
}
