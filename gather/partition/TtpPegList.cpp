/*
 * Collects the gather nodes whose names parse as chainages and answers which of them, and what
 * amount, lie in a stretch of road. AddPeg is called for the nodes first, then Finish gives each
 * item its bills and own amount and sorts the list. Range queries use arrays sorted by begin with
 * running totals, rebuilt on demand after a change. The gather nodes are not owned and must
 * outlive the list.
 */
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

// The leaves below node, and the amount of the nearest nested chainage
// items, whose leaves are their own.
void collectLeaves(TtpGatherTreeNode* node, const std::function<bool(const TtpGatherTreeNode*)>& isPeg,
    QList<TtpGatherTreeNode*>& bills, double& nestedTotal)
{
    // The walk stops at a nested chainage item, whose gathered amount already includes anything
    // nested deeper. A leaf without a bill code is neither listed nor marked, which also keeps its
    // parents from being marked.
    for (int i = 0; i < node->Children().GetCount(); ++i) {
        TtpGatherTreeNode* child = node->ChildNode(i);
        if (isPeg(child)) {
            nestedTotal += child->TotalPrice;
        } else if (child->Children().GetCount() > 0) {
            collectLeaves(child, isPeg, bills, nestedTotal);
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
    // The recursive call stands before "&& all" so that it runs for each child; the other way
    // round, one unmarked child would leave its later siblings' subtrees unvisited.
    for (int i = 0; i < count; ++i)
        all = markInPeg(node->ChildNode(i)) && all;
    if (all)
        node->InPeg = true;
    return node->InPeg;
}

} // namespace

void TtpPegNode::CollectBills(const std::function<bool(const TtpGatherTreeNode*)>& isPeg)
{
    m_bills.clear();
    double nestedTotal = 0;
    collectLeaves(m_node, isPeg, m_bills, nestedTotal);
    // With a gathered 100 holding a nested item of 30, which itself holds one of 10, the own
    // amounts are 70, 20 and 10, together 100 again.
    m_ownTotal = m_node->TotalPrice - nestedTotal;
    m_finished = true;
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
    // The first item sets both limits outright; starting from the initial 0, a road from 1000 to
    // 2000 would get 0 as its lowest chainage.
    const bool first = m_pegs.empty();
    m_pegs.push_back(std::make_unique<TtpPegNode>(node, beginPeg, filter.BeginValue(), endPeg, endValue));
    m_minPeg = first ? filter.BeginValue() : std::min(m_minPeg, filter.BeginValue());
    m_maxPeg = first ? endValue : std::max(m_maxPeg, endValue);
    // The pointer stays valid when the list grows or is sorted, since only the unique_ptrs move.
    m_byNode.insert(node, m_pegs.back().get());
    m_sumsValid = false;
    m_sorted = false;
    return m_pegs.back().get();
}

void TtpPegList::Clear()
{
    m_pegs.clear();
    m_byNode.clear();
    // The arrays still hold pointers to deleted items; this flag makes the next query rebuild them
    // first.
    m_sumsValid = false;
    m_minPeg = 0;
    m_maxPeg = 0;
}

void TtpPegList::Finish(const TtpGatherTree& tree)
{
    // Nested items are recognised by being listed, so all AddPeg calls must come before Finish.
    const auto isPeg = [this](const TtpGatherTreeNode* node) { return m_byNode.contains(node); };
    for (const auto& peg : m_pegs)
        peg->CollectBills(isPeg);
    // Also drops sums built from gathered amounts, as CollectBills has just switched TotalPrice to
    // own amounts.
    sortAlongRoad();
    // Runs last because it needs the leaf marks of all items.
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
    // Sorting by begin alone is enough: being stable, it keeps the order of ties, so on a list
    // sorted by sortAlongRoad index i means the same item in the arrays and in m_pegs. Classify
    // relies on that.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const TtpPegNode* a, const TtpPegNode* b) { return a->BeginValue() < b->BeginValue(); });
    m_pointers.clear();
    m_begins.clear();
    m_ends.clear();
    m_totals.clear();
    // Amounts 10, 20 and 5 give 0, 10, 30, 35; items 1 to 2 then sum to 35 - 10 = 25.
    m_runningTotals.assign(1, 0.0);
    m_longest = 0;
    for (const TtpPegNode* peg : sorted) {
        m_pointers.push_back(const_cast<TtpPegNode*>(peg));
        m_begins.push_back(peg->BeginValue());
        m_ends.push_back(peg->EndValue());
        m_totals.push_back(peg->TotalPrice());
        m_runningTotals.push_back(m_runningTotals.back() + peg->TotalPrice());
        m_longest = std::max(m_longest, peg->EndValue() - peg->BeginValue());
    }
    m_sumsValid = true;
}

double TtpPegList::SumInside(double from, double to, bool toOpen) const
{
    if (to < from)
        return 0;
    if (!m_sumsValid || m_begins.size() != m_pegs.size())
        buildSums();
    // The items beginning within from .. to (before to when it is open),
    // less those of them that end beyond to; only an item beginning after
    // to - longest can.
    const auto first = std::lower_bound(m_begins.begin(), m_begins.end(), from);
    const auto last
        = toOpen ? std::lower_bound(first, m_begins.end(), to) : std::upper_bound(first, m_begins.end(), to);
    const size_t lo = size_t(first - m_begins.begin());
    const size_t hi = size_t(last - m_begins.begin());
    // Take items 0-50, 40-120 and a station at 100 with amounts 10, 20 and 5, summed from 0 to
    // 100. Closed, all three begin in range, 35; the longest is 80, so only begins after 20 are
    // checked, and 40-120 is taken off, leaving 15. Open, the station drops out too, leaving 10.
    double total = m_runningTotals[hi] - m_runningTotals[lo];
    const auto crossFrom = std::upper_bound(first, last, to - m_longest);
    for (size_t i = size_t(crossFrom - m_begins.begin()); i < hi; ++i) {
        if (m_ends[i] > to)
            total -= m_totals[i];
    }
    return total;
}

TtpPegList::InsideSum::InsideSum(const TtpPegList& pegs, double from)
    : m_pegs(pegs)
    , m_from(from)
    , m_lastTo(from)
{
    // The sums are checked only here. Upto reads the arrays by stored index, so the list must not
    // change while an InsideSum is in use.
    if (!pegs.m_sumsValid || pegs.m_begins.size() != pegs.m_pegs.size())
        pegs.buildSums();
    const auto& begins = pegs.m_begins;
    m_lo = size_t(std::lower_bound(begins.begin(), begins.end(), from) - begins.begin());
    m_hi = m_lo;
    m_crossFrom = m_lo;
}

double TtpPegList::InsideSum::Upto(double to, bool toOpen)
{
    if (to < m_from)
        return 0;
    const auto& begins = m_pegs.m_begins;
    // An open end equal to the last one also needs a new search, since a closed call may have
    // moved m_hi past items beginning exactly there.
    if (m_hi == m_lo || to < m_lastTo || (toOpen && to == m_lastTo)) {
        // The first step, or back along the road: search afresh.
        const auto from = begins.begin() + qsizetype(m_lo);
        m_hi = size_t((toOpen ? std::lower_bound(from, begins.end(), to) : std::upper_bound(from, begins.end(), to))
            - begins.begin());
        m_crossFrom = size_t(
            std::upper_bound(begins.begin() + qsizetype(m_lo), begins.begin() + qsizetype(m_hi), to - m_pegs.m_longest)
            - begins.begin());
    } else {
        // Both indexes only move forward here, to where the searches above would put them. With
        // the items of the SumInside example, Upto(100, true) gives 10; Upto(120) then moves m_hi
        // to 3 and m_crossFrom to 2 and gives 35, as 40-120 now fits.
        while (m_hi < begins.size() && (begins[m_hi] < to || (!toOpen && begins[m_hi] == to)))
            ++m_hi;
        while (m_crossFrom < m_hi && begins[m_crossFrom] <= to - m_pegs.m_longest)
            ++m_crossFrom;
    }
    m_lastTo = to;
    double total = m_pegs.m_runningTotals[m_hi] - m_pegs.m_runningTotals[m_lo];
    for (size_t i = m_crossFrom; i < m_hi; ++i) {
        if (m_pegs.m_ends[i] > to)
            total -= m_pegs.m_totals[i];
    }
    return total;
}

void TtpPegList::Classify(double begin, double end, RangeItems& items, bool endOpen) const
{
    items = RangeItems();
    // Inside: lying fully within begin .. end; with an open end not
    // beginning at end (a single station on the end is the next range's).
    const auto inside = [&](double pb, double pe) { return pb >= begin && pe <= end && (!endOpen || pb < end); };
    // After a late AddPeg the arrays no longer match the list order, so each item is tested by the
    // same rules.
    if (!m_sorted) {
        for (const auto& peg : m_pegs) {
            const double pb = peg->BeginValue();
            const double pe = peg->EndValue();
            // For 100 to 200, 50-150 and 50-250 cross, while 50-100 only touches and is in neither
            // list. A station at 200 is inside with a closed end and in neither list with an open
            // one.
            if (inside(pb, pe)) {
                items.inside.append(peg.get());
                items.insideTotal += peg->TotalPrice();
            } else if ((pb < begin && pe > begin) || (pb < end && pe > end)) {
                items.cross.append(peg.get());
                items.crossTotal += peg->TotalPrice();
            }
        }
        return;
    }
    if (!m_sumsValid || m_begins.size() != m_pegs.size())
        buildSums();
    // Sorted the same way, the sums' arrays line up with the list; only the
    // items beginning after begin - longest and not after end can be in
    // or cross the range.
    const auto first = std::upper_bound(m_begins.begin(), m_begins.end(), begin - m_longest - 1);
    // The 1 taken off above merely widens the candidates; classifyOne still tests those before
    // begin exactly.
    const auto last = std::upper_bound(first, m_begins.end(), end);
    // With an open end, the items beginning at end are never inside.
    const auto insideLast = endOpen ? std::lower_bound(first, last, end) : last;
    const size_t lo = size_t(first - m_begins.begin());
    const size_t hi = size_t(last - m_begins.begin());
    // Those beginning within begin .. end - longest lie inside, whatever
    // their length: taken in one go.
    const auto sureFirst = std::lower_bound(first, last, begin);
    const size_t sureFrom = size_t(sureFirst - m_begins.begin());
    // The max keeps the search from running backwards when end lies before begin.
    const size_t sureTo
        = size_t(std::upper_bound(sureFirst, std::max(sureFirst, insideLast), end - m_longest) - m_begins.begin());
    const auto classifyOne = [&](size_t i) {
        const double pb = m_begins[i];
        const double pe = m_ends[i];
        if (inside(pb, pe)) {
            items.inside.append(m_pegs[i].get());
            items.insideTotal += m_totals[i];
        } else if ((pb < begin && pe > begin) || (pb < end && pe > end)) {
            items.cross.append(m_pegs[i].get());
            items.crossTotal += m_totals[i];
        }
    };
    // These begin before the range, so they can cross it but never lie inside. Going through the
    // three spans in index order keeps both results in list order.
    for (size_t i = lo; i < sureFrom; ++i)
        classifyOne(i);
    items.inside.reserve(qsizetype(hi - sureFrom));
    for (size_t i = sureFrom; i < sureTo; ++i)
        items.inside.append(m_pointers[i]);
    items.insideTotal += m_runningTotals[sureTo] - m_runningTotals[sureFrom];
    // These begin too late to be sure of fitting, or exactly at an open end. For 40 to 120 with
    // the items of the SumInside example, 0-50 crosses, 40-120 is taken in bulk, and the station
    // at 100 is found inside here.
    for (size_t i = sureTo; i < hi; ++i)
        classifyOne(i);
}

void TtpPegList::sortAlongRoad()
{
    m_sumsValid = false;
    m_sorted = true;
    // At the same begin the shorter item comes first, a station at 100 before 100-300; equal
    // ranges keep the order they were added in.
    std::stable_sort(m_pegs.begin(), m_pegs.end(), [](const auto& a, const auto& b) {
        if (a->BeginValue() != b->BeginValue())
            return a->BeginValue() < b->BeginValue();
        return a->EndValue() - a->BeginValue() < b->EndValue() - b->BeginValue();
    });
}
