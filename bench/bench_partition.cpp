// The partition by amount (ranges along the road that close near a target
// amount) over 10,000 chainage items of 10 m covering 100 km, minimum length
// 5 km, step 100 m, against a reference that finds the same ends from running
// totals over the items in road order and lists each range's items by
// position (it knows the items neither overlap nor leave gaps).
#include "bench/BenchReport.h"
#include "gather/partition/TtpPartTenderSet.h"
#include "project/util/RoundUtils.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kItems = 10'000;
constexpr double kItemLength = 10; // metres
constexpr double kMinLength = 5'000;
constexpr double kStep = 100;

struct ReferenceRange {
    double begin = 0;
    double end = 0;
    std::vector<const TtpPegNode*> inside;
    double insideTotal = 0;
};

// Items i .. j - 1 lie in [begin, end] exactly when begin ≤ i × 10 and
// (j) × 10 ≤ end: the amount is a difference of running totals.
class Reference
{
public:
    Reference(const TtpPegList& pegs, double target)
        : m_pegs(pegs)
        , m_target(target)
    {
        m_running.push_back(0);
        for (int i = 0; i < pegs.GetCount(); ++i)
            m_running.push_back(m_running.back() + pegs.GetItem(i)->TotalPrice());
    }

    std::vector<ReferenceRange> Partition() const
    {
        std::vector<ReferenceRange> ranges;
        const double maxPeg = m_pegs.MaxPeg();
        double start = m_pegs.MinPeg();
        double end = start;
        while (end < maxPeg) {
            end = nextEnd(start, maxPeg);
            ReferenceRange range;
            range.begin = start;
            range.end = end;
            const int lo = firstFrom(start);
            const int hi = endingBy(end);
            for (int i = lo; i < hi; ++i)
                range.inside.push_back(m_pegs.GetItem(i));
            range.insideTotal = m_running[size_t(hi)] - m_running[size_t(lo)];
            ranges.push_back(std::move(range));
            start = end;
        }
        return ranges;
    }

private:
    int firstFrom(double from) const { return std::clamp(int(std::ceil(from / kItemLength)), 0, kItems); }
    int endingBy(double to) const { return std::clamp(int(std::floor(to / kItemLength)), 0, kItems); }
    double sum(double from, double to) const
    {
        const int lo = firstFrom(from);
        const int hi = endingBy(to);
        return hi > lo ? m_running[size_t(hi)] - m_running[size_t(lo)] : 0;
    }
    double nextEnd(double start, double maxPeg) const
    {
        double end = start + kMinLength;
        if (end >= maxPeg)
            return maxPeg;
        double amount = sum(start, end);
        while (amount < m_target && end < maxPeg) {
            end = std::min(end + kStep, maxPeg);
            amount = sum(start, end);
        }
        if (maxPeg - end <= kStep)
            return maxPeg;
        const double prev = end - kStep;
        if (prev > start && std::abs(sum(start, prev) - m_target) < std::abs(amount - m_target))
            return prev;
        return end;
    }

    const TtpPegList& m_pegs;
    double m_target;
    std::vector<double> m_running;
};

} // namespace

int main()
{
    // The road: one item per 10 m, each with two bills of a few dozen kinds.
    TtpGatherTree tree;
    TtpPegList pegs;
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> quantity(50, 400);
    std::uniform_int_distribution<int> kind(1, 40);
    TtpGatherTreeNode* road = tree.AddGatherNode(nullptr);
    road->Name = QStringLiteral("路基工程");
    for (int i = 0; i < kItems; ++i) {
        TtpGatherTreeNode* item = tree.AddGatherNode(road);
        item->Name = FormatPegText(i * kItemLength) + QLatin1Char('~') + FormatPegText((i + 1) * kItemLength);
        for (int b = 0; b < 2; ++b) {
            TtpGatherTreeNode* bill = tree.AddGatherNode(item);
            bill->B_Code = QStringLiteral("20%1-1-a").arg(kind(random));
            bill->Name = QStringLiteral("清单") + bill->B_Code;
            bill->Units = QStringLiteral("m3");
            bill->Price = 25;
            bill->Quantity = quantity(random);
            bill->TotalPrice = bill->Price * bill->Quantity;
            item->TotalPrice += bill->TotalPrice;
        }
        pegs.AddPeg(item);
    }
    pegs.Finish(tree);

    TtpPartTenderSet set;
    set.PriceInfo.TargetAmount = std::round(pegs.Total() / 12);
    set.PriceInfo.MinLengthKm = int(kMinLength / 1000);
    set.PriceInfo.StepMetres = int(kStep);
    const Reference reference(pegs, set.PriceInfo.TargetAmount);

    std::vector<ReferenceRange> expected;
    const BenchTimes times
        = bestAlternating({ [&] { set.PartByAmount(pegs); } }, { [&] { expected = reference.Partition(); } }, 9);

    // Both must make the same ranges with the same items and totals.
    bool same = int(expected.size()) == set.GetCount();
    for (int i = 0; same && i < set.GetCount(); ++i) {
        const TtpPartTender& ours = *set.GetItem(i);
        same = ours.BeginValue() == expected[size_t(i)].begin && ours.EndValue() == expected[size_t(i)].end
            && ours.InsidePegs().size() == qsizetype(expected[size_t(i)].inside.size())
            && std::abs(ours.InsideTotal() - expected[size_t(i)].insideTotal) < 0.01;
    }
    reportBench("partition.by_amount", times.ours, times.base);
    noteBench("partition.by_amount",
        std::to_string(set.GetCount()) + " ranges, "
            + (same ? "the same as the reference" : "DIFFERENT from the reference") + "; goal: ratio at most 3");
    return same ? 0 : 1;
}
