#include "gather/partition/TtpPartTenderSet.h"

#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/util/TPegFilter.h"

#include <algorithm>
#include <cmath>

void TtpPartTenderSet::CheckPartCount(int count)
{
    if (count > kMaxPartCount)
        throw EQmError(QStringLiteral("最多仅支持划分为%1个标段。").arg(kMaxPartCount));
}

TtpPartTender* TtpPartTenderSet::addTender()
{
    m_tenders.push_back(std::make_unique<TtpPartTender>());
    return m_tenders.back().get();
}

void TtpPartTenderSet::PartByRanges(const TtpPegList& pegs)
{
    CheckPartCount(static_cast<int>(RangeTexts.size()));
    m_tenders.clear();
    std::vector<TPegFilter> ranges;
    for (const QString& text : RangeTexts) {
        TPegFilter filter;
        if (filter.ParsePegRange(text))
            ranges.push_back(std::move(filter));
    }
    // Where one range ends and another begins, the boundary is the later
    // range's: a single station on it lies inside that one only. A range
    // whose end no other range begins at keeps its end.
    for (size_t i = 0; i < ranges.size(); ++i) {
        const double end = ranges[i].EndPeg().isEmpty() ? ranges[i].BeginValue() : ranges[i].EndValue();
        bool endOpen = false;
        for (size_t j = 0; j < ranges.size() && !endOpen; ++j)
            endOpen = j != i && ranges[j].BeginValue() == end && ranges[i].BeginValue() < end;
        addTender()->SetRange(ranges[i], pegs, endOpen);
    }
}

void TtpPartTenderSet::checkPriceInfo() const
{
    if (PriceInfo.MinLengthKm <= 0)
        throw EQmError(QStringLiteral("标段最小长度必须大于0公里。"));
    if (PriceInfo.StepMetres <= 0)
        throw EQmError(QStringLiteral("划分步长必须大于0米。"));
}

QString TtpPartTenderSet::AmountModeRefusal(const TtpPegList& pegs)
{
    if (pegs.GetCount() == 0)
        return QStringLiteral("所选标段中没有带桩号的项目节，不能按金额模式划分标段。");
    return {};
}

void TtpPartTenderSet::PartByAmount(const TtpPegList& pegs)
{
    checkPriceInfo();
    if (const QString refusal = AmountModeRefusal(pegs); !refusal.isEmpty())
        throw EQmError(refusal);
    ProgressHintScope progress(QStringLiteral("正在进行标段划分(金额模式)运算..."));
    m_tenders.clear();
    double start = pegs.MinPeg();
    double end = start;
    // At least one tender: a road of a single station is one.
    int n = 1;
    do {
        UpdateProgressPro(QStringLiteral("正在划分第%1个标段...").arg(n), 0, 2, 0);
        end = NextEnd(pegs, start);
        UpdateProgressPro(QStringLiteral("正在确认第%1个标段数据...").arg(n), 0, 2, 0);
        // The next range begins at the end: a single station there is its.
        // The last range runs to the road's end, which it keeps.
        addTender()->SetRangeValues(pegs, start, end, end < pegs.MaxPeg());
        start = end;
        ++n;
    } while (end < pegs.MaxPeg());
}

double TtpPartTenderSet::NextEnd(const TtpPegList& pegs, double start) const
{
    checkPriceInfo();
    const double maxPeg = pegs.MaxPeg();
    const double target = PriceInfo.TargetAmount;
    const double step = PriceInfo.StepMetres;
    double end = start + PriceInfo.MinLengthKm * 1000.0;
    if (end >= maxPeg)
        return maxPeg;
    // The amount of the tender as it would be cut at an end: an end before
    // the road's end is where the next tender begins, and the items
    // beginning there are that tender's.
    TtpPegList::InsideSum inside(pegs, start);
    double amount = inside.Upto(end, end < maxPeg);
    while (amount < target && end < maxPeg) {
        end = std::min(end + step, maxPeg);
        amount = inside.Upto(end, end < maxPeg);
    }
    // A short rest of the road joins this tender.
    if (maxPeg - end <= step)
        return maxPeg;
    // One step back when that lands closer to the target, unless it falls
    // back onto the start.
    const double prev = end - step;
    if (prev > start && std::abs(pegs.SumInside(start, prev, true) - target) < std::abs(amount - target))
        return prev;
    return end;
}
