#include "gather/partition/TtpPartTender.h"

#include "project/util/RoundUtils.h"
#include "project/util/TPegFilter.h"

void TtpPartTender::SetRange(const TPegFilter& filter, const TtpPegList& pegs)
{
    m_beginPeg = filter.BeginPeg();
    m_beginValue = filter.BeginValue();
    // A single station is a range of no length.
    const bool single = filter.EndPeg().isEmpty();
    m_endPeg = single ? filter.BeginPeg() : filter.EndPeg();
    m_endValue = single ? filter.BeginValue() : filter.EndValue();
    classify(pegs);
}

void TtpPartTender::SetRangeValues(const TtpPegList& pegs, double beginValue, double endValue)
{
    m_beginPeg = FormatPegText(beginValue);
    m_beginValue = beginValue;
    m_endPeg = FormatPegText(endValue);
    m_endValue = endValue;
    classify(pegs);
}

void TtpPartTender::classify(const TtpPegList& pegs)
{
    m_inside.clear();
    m_cross.clear();
    m_insideTotal = 0;
    m_crossTotal = 0;
    m_gcls.Clear();
    const double b = m_beginValue;
    const double e = m_endValue;
    for (int i = 0; i < pegs.GetCount(); ++i) {
        TtpPegNode* peg = pegs.GetItem(i);
        const double pb = peg->BeginValue();
        const double pe = peg->EndValue();
        if (pb >= b && pe <= e) {
            m_inside.append(peg);
            m_insideTotal += peg->TotalPrice();
        } else if ((pb < b && pe > b) || (pb < e && pe > e)) {
            m_cross.append(peg);
            m_crossTotal += peg->TotalPrice();
        }
    }
    for (TtpPegNode* peg : m_inside) {
        for (TtpGatherTreeNode* bills : peg->Bills())
            m_gcls.Add(bills, peg->Node());
    }
}
