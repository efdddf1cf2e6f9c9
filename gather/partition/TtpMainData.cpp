/*
 * Keeps the gather, the trial range and the partition in step with the picked tenders.
 * GatherSelected turns IDs into an ordered tender list and gathers again only when that list
 * differs from the last one. Trial and GatherResultText then read the chainage list of that
 * gather, so they say something useful only after it.
 */
#include "gather/partition/TtpMainData.h"

#include "dataset/TndIDTree.h"
#include "gather/partition/TtpAmountText.h"
#include "project/manager/TProjectManagerData.h"
#include "project/manager/TTenderListRow.h"
#include "project/util/RoundUtils.h"
#include "project/util/TPegFilter.h"

#include <algorithm>

TtpMainData::TtpMainData(const TProjectManagerData& tenderList, const TOpenProjectManager* openProjects)
    : m_tenderList(tenderList)
    , m_gather(openProjects)
{
}

bool TtpMainData::sameAsCurrent(const TtpSelectTenderList& picked) const
{
    // Compares IDs pairwise and fails on different lengths. Both lists were sorted by tree
    // position, so the order in which tenders were picked does not matter.
    return std::equal(picked.begin(), picked.end(), m_current.begin(), m_current.end(),
        [](const auto& a, const auto& b) { return a->ID == b->ID; });
}

bool TtpMainData::GatherSelected(const QList<int>& ids)
{
    // Comes before the comparison, so the trial range is emptied even when the tenders are
    // unchanged and the partition stays.
    m_trial.Clear();
    TtpSelectTenderList picked;
    for (const int id : ids) {
        const std::optional<TTenderListRow> row = m_tenderList.GetRow(id);
        const TndIDTreeNode* node = m_tenderList.Tree().FindNode(id);
        // An ID that the list or its tree no longer knows is passed over too.
        if (!row || !node || row->Type != 1)
            continue;
        auto tender = std::make_unique<TtpSelectTenderNode>();
        tender->ID = id;
        tender->TreeIndex = node->FlatIndex();
        tender->Name = row->Name;
        tender->FileName = row->FileName;
        tender->DealTotalPrice = row->DealTotalPrice;
        picked.push_back(std::move(tender));
    }
    std::stable_sort(
        picked.begin(), picked.end(), [](const auto& a, const auto& b) { return a->TreeIndex < b->TreeIndex; });
    // Without the check for empty, a first call that picks no tender would equal the empty start
    // state and skip the gather.
    if (!m_current.empty() && sameAsCurrent(picked))
        return false;
    // The ranges point into the chainage items the gather replaces.
    m_partSet.Clear();
    m_gather.Gather(picked);
    // Gather writes NodeCount into the picked tenders, so the table is filled from them
    // afterwards.
    m_tenderData.Fill(picked);
    m_current = std::move(picked);
    return true;
}

bool TtpMainData::Trial(const QString& text)
{
    TPegFilter filter;
    // Parsing into a local filter leaves the present trial range untouched when the text is
    // refused.
    if (!filter.ParsePegRange(text))
        return false;
    m_trial.SetRange(filter, Pegs());
    m_trial.FillData();
    return true;
}

QString TtpMainData::GatherResultText() const
{
    return QStringLiteral(" 汇总后，共含桩号节点%1个，起点桩号为%2，终点桩号为%3，桩号节点总金额为%4")
        .arg(Pegs().GetCount())
        .arg(FormatPegText(Pegs().MinPeg()), FormatPegText(Pegs().MaxPeg()), FormatAmountText(Pegs().Total()));
}
