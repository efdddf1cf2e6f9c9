/*
 * Merges the ledgers of the picked tenders into one tree and derives the chainage list, the tree
 * of rows outside chainages and its table from it. Each ledger is walked depth first: a row goes
 * through GatherRow, and the node it lands in is handed to the chainage list and becomes the
 * parent for the row's children. CopyNoPegRows leaves rows out by their InPeg flag, so it runs
 * after the last tender is gathered and the chainage list is finished. The table is filled last,
 * from that copy.
 */
#include "gather/partition/TtpBaseGatherData.h"

#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{

QString textOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsString() : QString();
}

double floatOf(const TndValue* value)
{
    return value && !value->IsNull() ? value->AsFloat() : 0.0;
}

TtpGatherRow rowOf(const TBillsRecord& record)
{
    TtpGatherRow row;
    row.Code = textOf(record.Code());
    row.B_Code = textOf(record.B_Code());
    row.Name = textOf(record.Name());
    row.Units = textOf(record.Units());
    row.Price = floatOf(record.Price());
    row.Quantity = floatOf(record.Quantity());
    row.TotalPrice = floatOf(record.TotalPrice());
    row.DrawingCode = textOf(record.DrawingCode());
    return row;
}

const TCompileBillsIDTree& ledgerOf(const TProjectData& tender)
{
    TLedgerModules* ledger = TLedgerModules::Of(tender);
    // A tender without an open ledger stops the whole gather; it is not counted as an empty one.
    if (!ledger || !ledger->BillsData().IsOpen())
        throw EQmError(QStringLiteral("标段[%1]没有台账数据！").arg(tender.Name()), QStringLiteral("ledger closed"));
    return ledger->CompileData().Tree();
}

} // namespace

TtpBaseGatherData::TtpBaseGatherData(const TOpenProjectManager* openProjects)
    : m_openProjects(openProjects)
{
}

void TtpBaseGatherData::Gather(TtpSelectTenderList& tenders)
{
    // Two steps for each tender, matching the two increments of step in gatherTender: three
    // tenders make 6.
    ProgressHintScope progress(QStringLiteral("正在汇总项目"), int(tenders.size()) * 2);
    m_tree.Clear();
    m_pegs.Clear();
    int step = 0;
    for (const auto& tender : tenders)
        gatherTender(*tender, step);
    m_pegs.Finish(m_tree);
    m_noPegTree.CopyNoPegRows(m_tree);
    m_noPegData.Fill(m_noPegTree);
}

void TtpBaseGatherData::gatherTender(TtpSelectTenderNode& tender, int& step)
{
    UpdateProgressPro(QStringLiteral("正在打开项目： ") + tender.Name, step, 1, 2);
    TProjectData* open = m_openProjects ? m_openProjects->FindProject(tender.ID) : nullptr;
    // Stays empty for a tender that was already open. The ledger reference below points into the
    // project, so this owner has to live until GatherLedger returns.
    std::unique_ptr<TProjectData> opened;
    if (!open) {
        opened = std::make_unique<TProjectData>();
        opened->OpenCompileData(GetProjectsPath() + tender.FileName);
        open = opened.get();
    }
    const TCompileBillsIDTree& ledger = ledgerOf(*open);
    // Counts the ledger's own nodes before merging, so the counts of several tenders can add up to
    // more than the gather tree holds.
    tender.NodeCount = ledger.GetCount();
    UpdateProgressPro(QStringLiteral("正在汇总项目： ") + tender.Name, ++step, 1, 2);
    GatherLedger(ledger);
    UpdateProgressPro(QString(), ++step, 0, 2);
}

void TtpBaseGatherData::GatherLedger(const TCompileBillsIDTree& ledger)
{
    // Depth first without recursion: each ledger node with the gather node
    // its children go under.
    std::vector<std::pair<const TndIDTreeNode*, TtpGatherTreeNode*>> pending;
    for (const TndIDTreeNode* top = ledger.GetFirstNode(); top; top = top->GetNextSibling())
        pending.emplace_back(top, nullptr);
    // The stack is popped from the back, so the first top node must lie last. Children are pushed
    // last to first for the same reason: siblings A and B come out as A, the rows below A, then B.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        // A node without a bills record is passed over together with everything below it, because
        // its children are pushed only further down.
        const auto* record = dynamic_cast<const TBillsRecord*>(node->GetRecord());
        if (!record)
            continue;
        TtpGatherTreeNode* gathered = m_tree.GatherRow(parent, rowOf(*record));
        // GatherRow may return a node that an earlier row created, so the list can be given the
        // same node more than once.
        m_pegs.AddPeg(gathered);
        const auto& children = node->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, gathered);
    }
}
