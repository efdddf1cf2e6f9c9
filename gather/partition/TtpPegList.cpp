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
    if (TtpPegNode* listed = m_byNode.value(node))
        return listed;
    TPegFilter filter;
    if (!filter.ParsePegRange(node->Name))
        return nullptr;
    // A single station is a range of no length.
    const bool single = filter.EndPeg().isEmpty();
    // The parser gives its texts in lower case; stations are written "K".
    const QString beginPeg = filter.BeginPeg().toUpper();
    const QString endPeg = (single ? filter.BeginPeg() : filter.EndPeg()).toUpper();
    const double endValue = single ? filter.BeginValue() : filter.EndValue();
    const bool first = m_pegs.empty();
    m_pegs.push_back(std::make_unique<TtpPegNode>(node, beginPeg, filter.BeginValue(), endPeg, endValue));
    m_minPeg = first ? filter.BeginValue() : std::min(m_minPeg, filter.BeginValue());
    m_maxPeg = first ? endValue : std::max(m_maxPeg, endValue);
    m_byNode.insert(node, m_pegs.back().get());
    m_sumsValid = false;
    m_sorted = false;
    return m_pegs.back().get();
}

void TtpPegList::Clear()
{
    m_pegs.clear();
    m_byNode.clear();
    m_sumsValid = false;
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

void TtpPegList::buildSums() const
{
    std::vector<const TtpPegNode*> sorted;
    sorted.reserve(m_pegs.size());
    for (const auto& peg : m_pegs)
        sorted.push_back(peg.get());
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const TtpPegNode* a, const TtpPegNode* b) { return a->BeginValue() < b->BeginValue(); });
    m_begins.clear();
    m_ends.clear();
    m_totals.clear();
    m_runningTotals.assign(1, 0.0);
    m_longest = 0;
    for (const TtpPegNode* peg : sorted) {
        m_begins.push_back(peg->BeginValue());
        m_ends.push_back(peg->EndValue());
        m_totals.push_back(peg->TotalPrice());
        m_runningTotals.push_back(m_runningTotals.back() + peg->TotalPrice());
        m_longest = std::max(m_longest, peg->EndValue() - peg->BeginValue());
    }
    m_sumsValid = true;
}

double TtpPegList::SumInside(double from, double to) const
{
    if (to < from)
        return 0;
    if (!m_sumsValid || m_begins.size() != m_pegs.size())
        buildSums();
    // The items beginning within from .. to, less those of them that end
    // beyond to; only an item beginning after to - longest can.
    const auto first = std::lower_bound(m_begins.begin(), m_begins.end(), from);
    const auto last = std::upper_bound(first, m_begins.end(), to);
    const size_t lo = size_t(first - m_begins.begin());
    const size_t hi = size_t(last - m_begins.begin());
    double total = m_runningTotals[hi] - m_runningTotals[lo];
    const auto crossFrom = std::upper_bound(first, last, to - m_longest);
    for (size_t i = size_t(crossFrom - m_begins.begin()); i < hi; ++i) {
        if (m_ends[i] > to)
            total -= m_totals[i];
    }
    return total;
}

std::pair<int, int> TtpPegList::Candidates(double begin, double end) const
{
    if (!m_sorted)
        return { 0, GetCount() };
    if (!m_sumsValid || m_begins.size() != m_pegs.size())
        buildSums();
    // Sorted the same way, the sums' begins are the list's.
    const auto first = std::upper_bound(m_begins.begin(), m_begins.end(), begin - m_longest - 1);
    const auto last = std::upper_bound(first, m_begins.end(), end);
    return { int(first - m_begins.begin()), int(last - m_begins.begin()) };
}

void TtpPegList::sortAlongRoad()
{
    m_sumsValid = false;
    m_sorted = true;
    std::stable_sort(m_pegs.begin(), m_pegs.end(), [](const auto& a, const auto& b) {
        if (a->BeginValue() != b->BeginValue())
            return a->BeginValue() < b->BeginValue();
        return a->EndValue() - a->BeginValue() < b->EndValue() - b->BeginValue();
    });
}
