/*
 * Cuts one range out of a chainage list and derives what is shown for it. Setting the range
 * classifies the items at once, while the merged bills, and the texts of a range set from values,
 * wait until they are asked for. The item pointers belong to the TtpPegList, so a tender must be
 * cleared or dropped before that list is emptied.
 */
#include "gather/partition/TtpPartTender.h"

#include "gather/partition/TtpPegGclGatherData.h"
#include "gather/partition/TtpPeg_GclData.h"
#include "project/util/RoundUtils.h"
#include "project/util/TPegFilter.h"

// Defined here because the header only forward-declares the table classes, and unique_ptr needs
// them complete to delete them.
TtpPartTender::TtpPartTender() = default;
TtpPartTender::~TtpPartTender() = default;

void TtpPartTender::SetRange(const TPegFilter& filter, const TtpPegList& pegs, bool endOpen)
{
    // The parser gives its texts in lower case; stations are written "K".
    m_textsFromValues = false;
    m_beginPeg = filter.BeginPeg().toUpper();
    m_beginValue = filter.BeginValue();
    // A single station is a range of no length.
    const bool single = filter.EndPeg().isEmpty();
    m_endPeg = (single ? filter.BeginPeg() : filter.EndPeg()).toUpper();
    m_endValue = single ? filter.BeginValue() : filter.EndValue();
    classify(pegs, endOpen);
}

void TtpPartTender::SetRangeValues(const TtpPegList& pegs, double beginValue, double endValue, bool endOpen)
{
    m_beginValue = beginValue;
    m_endValue = endValue;
    // The old texts stay in place but count as stale until BeginPeg or EndPeg is called.
    m_textsFromValues = true;
    classify(pegs, endOpen);
}

const QString& TtpPartTender::BeginPeg() const
{
    // One flag covers both texts, so both are written together.
    if (m_textsFromValues) {
        m_beginPeg = FormatPegText(m_beginValue);
        m_endPeg = FormatPegText(m_endValue);
        m_textsFromValues = false;
    }
    return m_beginPeg;
}

const QString& TtpPartTender::EndPeg() const
{
    // Called for its side effect of bringing m_endPeg up to date.
    BeginPeg();
    return m_endPeg;
}

void TtpPartTender::classify(const TtpPegList& pegs, bool endOpen)
{
    TtpPegList::RangeItems items;
    pegs.Classify(m_beginValue, m_endValue, items, endOpen);
    m_inside = std::move(items.inside);
    m_insideTotal = items.insideTotal;
    m_cross = std::move(items.cross);
    m_crossTotal = items.crossTotal;
    // The merge belonged to the former range; dropping the flag makes GclList merge again.
    m_gcls.Clear();
    m_merged = false;
}

const TtpGatherGclList& TtpPartTender::GclList() const
{
    if (!m_merged) {
        m_gcls.Clear();
        for (TtpPegNode* peg : m_inside) {
            // Crossing items add no bills here. Each bill goes in with its chainage item's node,
            // the source of the relation rows.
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
    // An empty list is already the merge of no items, so FillData below finds nothing to merge and
    // writes empty tables.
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
