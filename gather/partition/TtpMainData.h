#pragma once

#include "gather/partition/TtpBaseGatherData.h"
#include "gather/partition/TtpPartTender.h"
#include "gather/partition/TtpPartTenderSet.h"
#include "gather/partition/TtpSelectTenderData.h"

#include <QList>

class TProjectManagerData;

// What the partition window works on: the picked tenders, their gather, the
// trial range and the partition.
class TtpMainData
{
public:
    TtpMainData(const TProjectManagerData& tenderList, const TOpenProjectManager* openProjects);

    // The tenders among the IDs (folders are passed over) in tender-list
    // order; gathers them unless they are the tenders of the last gather.
    // True when it gathered; the trial range and the partition are then
    // emptied.
    bool GatherSelected(const QList<int>& ids);
    // The trial range from a typed range text (one TPegFilter reads); false,
    // and nothing changes, when it holds no chainage.
    bool Trial(const QString& text);

    // " 汇总后，共含桩号节点…": what the gather found.
    QString GatherResultText() const;

    const TtpSelectTenderList& Tenders() const { return m_current; }
    TtpSelectTenderData& SelectTenderData() { return m_tenderData; }
    TtpBaseGatherData& GatherData() { return m_gather; }
    const TtpPegList& Pegs() const { return m_gather.Pegs(); }
    TtpPartTender& TrialRange() { return m_trial; }
    TtpPartTenderSet& PartSet() { return m_partSet; }

private:
    bool sameAsCurrent(const TtpSelectTenderList& picked) const;

    const TProjectManagerData& m_tenderList;
    TtpSelectTenderList m_current;
    TtpSelectTenderData m_tenderData;
    TtpBaseGatherData m_gather;
    TtpPartTender m_trial;
    TtpPartTenderSet m_partSet;
};
