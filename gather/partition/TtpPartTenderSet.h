#pragma once

#include "gather/partition/TtpPartTender.h"

#include <QStringList>
#include <memory>
#include <vector>

// The settings of the partition by amount.
struct TPricePartInfo {
    double TargetAmount = 0; // per tender
    int MinLengthKm = 5; // every tender runs at least this far
    int StepMetres = 100; // the end moves on by this much until the target is met
};

// Cuts the road into tenders, by typed ranges or by amount.
class TtpPartTenderSet
{
public:
    // The most tenders one partition by ranges may make.
    static constexpr int kMaxPartCount = 30;
    // Raises EQmError "最多仅支持划分为30个标段。" above the limit.
    static void CheckPartCount(int count);

    // Range texts of the length mode, each "station~station".
    QStringList RangeTexts;
    TPricePartInfo PriceInfo;

    // One tender per range text. Texts holding no chainage are skipped;
    // more than kMaxPartCount texts are refused. A range ending where
    // another begins leaves that boundary to the other (its end is open).
    void PartByRanges(const TtpPegList& pegs);
    // Tenders from the lowest to the highest chainage, each closing near the
    // target amount; each but the last ends where the next begins, open,
    // so that no chainage item lies inside two. A road of one station is
    // one tender; without chainage items there is nothing to cut and the
    // user is told (AmountModeRefusal). A minimum length or step not above
    // zero is refused.
    void PartByAmount(const TtpPegList& pegs);
    // Why the amount mode cannot cut these chainage items (there are none);
    // empty when it can.
    static QString AmountModeRefusal(const TtpPegList& pegs);
    // The end of the tender that starts at start; always beyond start.
    double NextEnd(const TtpPegList& pegs, double start) const;

    // Frees the ranges (their chainage items are about to go); the range
    // texts and the settings stay.
    void Clear() { m_tenders.clear(); }

    int GetCount() const { return static_cast<int>(m_tenders.size()); }
    TtpPartTender* GetItem(int index) const { return m_tenders[static_cast<size_t>(index)].get(); }

private:
    void checkPriceInfo() const;
    TtpPartTender* addTender();

    std::vector<std::unique_ptr<TtpPartTender>> m_tenders;
};
