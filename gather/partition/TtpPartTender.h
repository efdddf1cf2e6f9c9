#pragma once

#include "gather/partition/TtpGatherGcl.h"
#include "gather/partition/TtpPegList.h"

#include <QList>
#include <QString>

class TPegFilter;

// One range of the road [begin, end] with the chainage items lying fully
// inside it, the items crossing one of its ends and the bills of the inside
// items merged by bill.
class TtpPartTender
{
public:
    // Takes the range from a parsed filter.
    void SetRange(const TPegFilter& filter, const TtpPegList& pegs);
    // The same from values; the texts are made from them.
    void SetRangeValues(const TtpPegList& pegs, double beginValue, double endValue);

    const QString& BeginPeg() const { return m_beginPeg; }
    double BeginValue() const { return m_beginValue; }
    const QString& EndPeg() const { return m_endPeg; }
    double EndValue() const { return m_endValue; }

    const QList<TtpPegNode*>& InsidePegs() const { return m_inside; }
    double InsideTotal() const { return m_insideTotal; }
    const QList<TtpPegNode*>& CrossPegs() const { return m_cross; }
    double CrossTotal() const { return m_crossTotal; }
    const TtpGatherGclList& GclList() const { return m_gcls; }

private:
    void classify(const TtpPegList& pegs);

    QString m_beginPeg;
    double m_beginValue = 0;
    QString m_endPeg;
    double m_endValue = 0;
    QList<TtpPegNode*> m_inside;
    double m_insideTotal = 0;
    QList<TtpPegNode*> m_cross;
    double m_crossTotal = 0;
    TtpGatherGclList m_gcls;
};
