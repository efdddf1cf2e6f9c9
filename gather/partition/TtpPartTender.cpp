#include "gather/partition/TtpPartTender.h"

#include "gather/partition/TtpPegGclGatherData.h"
#include "gather/partition/TtpPeg_GclData.h"
#include "project/util/RoundUtils.h"
#include "project/util/TPegFilter.h"

TtpPartTender::TtpPartTender() = default;
TtpPartTender::~TtpPartTender() = default;

void TtpPartTender::SetRange(const TPegFilter& filter, const TtpPegList& pegs)
{
    // The parser gives its texts in lower case; stations are written "K".
    m_beginPeg = filter.BeginPeg().toUpper();
    m_beginValue = filter.BeginValue();
    // A single station is a range of no length.
    const bool single = filter.EndPeg().isEmpty();
    m_endPeg = (single ? filter.BeginPeg() : filter.EndPeg()).toUpper();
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
    m_merged = false;
    const double b = m_beginValue;
    const double e = m_endValue;
    const auto [first, last] = pegs.Candidates(b, e);
    for (int i = first; i < last; ++i) {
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
}

const TtpGatherGclList& TtpPartTender::GclList() const
{
    if (!m_merged) {
        m_gcls.Clear();
        for (TtpPegNode* peg : m_inside) {
            for (TtpGatherTreeNode* bills : peg->Bills())
                m_gcls.Add(bills, peg->Node());
        }
        m_merged = true;
    }
    return m_gcls;
}

void TtpPartTender::Clear()
{
    m_inside.clear();
    m_cross.clear();
    m_insideTotal = 0;
    m_crossTotal = 0;
    m_gcls.Clear();
    m_merged = true;
    FillData();
}

void TtpPartTender::FillData()
{
    InsideData().Fill(m_inside);
    GclGatherData().Fill(GclList());
    CrossData().Fill(m_cross);
}

TtpPeg_GclData& TtpPartTender::InsideData()
{
    if (!m_insideData)
        m_insideData = std::make_unique<TtpPeg_GclData>();
    return *m_insideData;
}

TtpPegGclGatherData& TtpPartTender::GclGatherData()
{
    if (!m_gatherData)
        m_gatherData = std::make_unique<TtpPegGclGatherData>();
    return *m_gatherData;
}

TtpPeg_GclData& TtpPartTender::CrossData()
{
    if (!m_crossData)
        m_crossData = std::make_unique<TtpPeg_GclData>();
    return *m_crossData;
}
