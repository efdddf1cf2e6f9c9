#pragma once

#include "gather/partition/TtpGatherGcl.h"
#include "gather/partition/TtpPegList.h"

#include <QList>
#include <QString>
#include <memory>

class TPegFilter;
class TtpPeg_GclData;
class TtpPegGclGatherData;

// One range of the road [begin, end] with the chainage items lying fully
// inside it, the items crossing one of its ends and the bills of the inside
// items merged by bill. The ranges of a partition that meet share their
// boundary: a range whose end is open, [begin, end), leaves an item
// beginning at its end (a single station there) to the range beginning
// there, so that no item lies inside two ranges.
class TtpPartTender
{
public:
    TtpPartTender();
    ~TtpPartTender();
    TtpPartTender(const TtpPartTender&) = delete;
    TtpPartTender& operator=(const TtpPartTender&) = delete;

    // Takes the range from a parsed filter.
    void SetRange(const TPegFilter& filter, const TtpPegList& pegs, bool endOpen = false);
    // The same from values; the texts are made from them.
    void SetRangeValues(const TtpPegList& pegs, double beginValue, double endValue, bool endOpen = false);

    // Texts of ranges set from values are written when first asked for.
    const QString& BeginPeg() const;
    double BeginValue() const { return m_beginValue; }
    const QString& EndPeg() const;
    double EndValue() const { return m_endValue; }

    const QList<TtpPegNode*>& InsidePegs() const { return m_inside; }
    double InsideTotal() const { return m_insideTotal; }
    const QList<TtpPegNode*>& CrossPegs() const { return m_cross; }
    double CrossTotal() const { return m_crossTotal; }
    // The bills of the inside items merged by bill; merged when first
    // asked for after the range was set.
    const TtpGatherGclList& GclList() const;
    // Empties both chainage lists and the tables.
    void Clear();

    // The tables the range frames show: the inside items with their bills,
    // the merged bills with their items, the crossing items. FillData
    // writes the range into them; the window calls it when it shows the
    // range.
    void FillData();
    TtpPeg_GclData& InsideData();
    TtpPegGclGatherData& GclGatherData();
    TtpPeg_GclData& CrossData();

private:
    void classify(const TtpPegList& pegs, bool endOpen);

    mutable QString m_beginPeg;
    double m_beginValue = 0;
    mutable QString m_endPeg;
    mutable bool m_textsFromValues = false;
    double m_endValue = 0;
    QList<TtpPegNode*> m_inside;
    double m_insideTotal = 0;
    QList<TtpPegNode*> m_cross;
    double m_crossTotal = 0;
    mutable TtpGatherGclList m_gcls;
    mutable bool m_merged = false;
    std::unique_ptr<TtpPeg_GclData> m_insideData;
    std::unique_ptr<TtpPegGclGatherData> m_gatherData;
    std::unique_ptr<TtpPeg_GclData> m_crossData;
};
