/*
 * Sets the figures of stage 0 of the viewed period beside those of its last audit stage, one row
 * per distinct bills item. Two walks over the same measurement tree, one per stage, add into one
 * shared set of groups, so an item that passes in either stage gets its row. The groups are then
 * sorted by index code and written to a table the module owns. Each call resets that table, so a
 * data set returned earlier changes with the next call.
 */
#include "reports/memory/TrmGclBillsAuditCompareData.h"

#include "dataset/TndDataSet.h"
#include "measure/ledger/TBillsData.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportStageValues.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <deque>

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "B_Code", kText, 50 }, { "IndexCode", kText, 20 }, { "Name", kWide, 200 }, { "Units", kWide, 20 },
    { "Price", kFloat }, { "NewPrice", kFloat },
    { "ReferCurDealQuantity", kFloat }, { "ReferCurDealTotalPrice", kFloat }, { "ReferCurQcQuantity", kFloat },
    { "ReferCurQcTotalPrice", kFloat }, { "ReferCurPcQuantity", kFloat }, { "ReferCurPcTotalPrice", kFloat },
    { "ReferCurGatherQuantity", kFloat }, { "ReferCurGatherTotalPrice", kFloat },
    { "ReferCurQcBGLCode", kWide, 100 }, { "ReferCurPcBGLCode", kWide, 100 },
    { "ReplyCurDealQuantity", kFloat }, { "ReplyCurDealTotalPrice", kFloat }, { "ReplyCurQcQuantity", kFloat },
    { "ReplyCurQcTotalPrice", kFloat }, { "ReplyCurPcQuantity", kFloat }, { "ReplyCurPcTotalPrice", kFloat },
    { "ReplyCurGatherQuantity", kFloat }, { "ReplyCurGatherTotalPrice", kFloat },
    { "ReplyCurQcBGLCode", kWide, 100 }, { "ReplyCurPcBGLCode", kWide, 100 },
    { "FlowIndex", kInt },
};
// The names stand in the order of the Cur values, because the writing loop pairs both by index:
// Cur[3] goes to ReferCurQcTotalPrice here and to ReplyCurQcTotalPrice in the list below. A name
// moved in one list alone would put amounts under the wrong heading.
const std::array<const char*, 8> kReferFields = { "ReferCurDealQuantity", "ReferCurDealTotalPrice",
    "ReferCurQcQuantity", "ReferCurQcTotalPrice", "ReferCurPcQuantity", "ReferCurPcTotalPrice",
    "ReferCurGatherQuantity", "ReferCurGatherTotalPrice" };
const std::array<const char*, 8> kReplyFields = { "ReplyCurDealQuantity", "ReplyCurDealTotalPrice",
    "ReplyCurQcQuantity", "ReplyCurQcTotalPrice", "ReplyCurPcQuantity", "ReplyCurPcTotalPrice",
    "ReplyCurGatherQuantity", "ReplyCurGatherTotalPrice" };
// clang-format on

struct StageSums {
    // Starts at zero, so a group met in only one of the two stages shows 0 on the other side.
    std::array<double, 8> Cur {};
    QString Qc, Pc;
};

// One output row in the making. The texts and prices come from the first leaf of the group; the
// two sums are filled by separate walks.
struct Group {
    QString B_Code, IndexCode, Name, Units;
    double Price = 0, NewPrice = 0;
    StageSums Refer, Reply;
};

// The rows of one stage of the viewed period: from memory when the tender
// shows that stage, else from its table in the period database.
TReportStageTable stageRows(TProjectData& tender, int stage)
{
    TPhaseData& phase = tender.PhaseData();
    if (const TStageData* viewed = ViewedStageOf(tender); viewed && phase.StageIndex() == stage)
        return ReadStageTable(*viewed);
    // This way needs the period database open, which GetDataSet checks before it asks for a stage.
    return ReadStageTable(phase.GetConnection(), TPhaseData::GetStageTableName(stage));
}

} // namespace

TrmGclBillsAuditCompareData::TrmGclBillsAuditCompareData()
    : m_table(std::make_unique<TReportTable>(QStringLiteral("cdsBills"), kFields))
{
    m_table->SetIndexFieldNames(QStringLiteral("IndexCode"));
}

TrmGclBillsAuditCompareData::~TrmGclBillsAuditCompareData() = default;

TndDataSet* TrmGclBillsAuditCompareData::GetDataSet(const TMemoryReportRequest& request)
{
    // A request without arguments uses filter 3, the current gather amount. Without a tender the
    // result is null, not an empty table.
    return request.Tender ? GetDataSet(*request.Tender, request.Args.value(0, 3)) : nullptr;
}

TndDataSet* TrmGclBillsAuditCompareData::GetDataSet(TProjectData& tender, int filter)
{
    // Comes before the early return below, so a tender without a tree or an open period database
    // gives an empty table and not the rows of the previous call.
    m_table->Reset();
    TndDataSet::ControlsGuard controls(m_table->DataSet());
    const TMeasureBillsIDTree* tree = MeasureTreeOf(tender);
    if (!tree || !tender.PhaseData().IsConnected())
        return &m_table->DataSet();
    // byKey points into this deque. Appending to a deque leaves its elements where they are; a
    // vector could move them and leave those pointers dangling.
    std::deque<Group> groups;
    QHash<QString, Group*> byKey;
    // The member pointer picks the side a walk adds to, so both stages share the same grouping
    // code and the same groups.
    const auto walk = [&](const TReportStageTable& rows, StageSums Group::*sums) {
        ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
            // The leaves the lists of bills count: a measured leaf without a
            // code too, on a row of its own, none under the template's items
            // outside the bills.
            const TBillsRecord* bills = BillsRecordOf(node);
            const auto stage = rows.constFind(node->ID());
            // The filter is tested on each stage by itself. With filter 3, a leaf whose gather
            // amount is 0 in stage 0 and 120 in the last one adds nothing to Refer and 120 to
            // Reply.
            if (!bills || stage == rows.constEnd() || !stage->PassesFilter(filter) || !IsListedLeaf(*node, *stage))
                return;
            const QString bCode = TextOf(bills->B_Code());
            const QString name = TextOf(bills->Name());
            const QString units = TextOf(bills->Units());
            const double price = FloatOf(bills->Price());
            // A key not seen before gets a null pointer here, and the reference lets the new group
            // be stored in the same slot without a second lookup.
            Group*& group = byKey[ListedBillGroupKey(node->ID(), bCode, name, units, price)];
            if (!group) {
                // The index code is cut to the 20 characters its field holds, so the sort sees
                // what the table stores. NewPrice is not part of the key: the first leaf's value
                // stands for the group.
                group = &groups.emplace_back();
                *group = { bCode, ListedBillSortKey(bCode).left(20), name, units, price, FloatOf(bills->NewPrice()), {},
                    {} };
            }
            StageSums& sum = group->*sums;
            for (size_t i = 0; i < 8; ++i)
                sum.Cur[i] += stage->Cur[i];
            sum.Qc = MergeSemicolonList(sum.Qc, stage->QcBGLCode);
            sum.Pc = MergeSemicolonList(sum.Pc, stage->PcBGLCode);
        });
    };
    walk(stageRows(tender, 0), &Group::Refer);
    // With a single stage there is no audit round to compare, and the Reply columns stay 0 and
    // empty.
    if (tender.PhaseData().GetStageCount() > 1)
        walk(stageRows(tender, tender.PhaseData().GetAuditCount()), &Group::Reply);

    std::vector<const Group*> ordered;
    for (const Group& group : groups)
        ordered.push_back(&group);
    // Sorts pointers, so the groups themselves stay in place.
    SortByTextKey(ordered, [](const Group* g) -> const QString& { return g->IndexCode; });
    TndDataSet::UpdateGuard update(m_table->DataSet());
    for (const Group* g : ordered) {
        TReportRowWriter row(*m_table, m_table->Append());
        row.Text("B_Code", g->B_Code);
        row.Text("IndexCode", g->IndexCode);
        row.Text("Name", g->Name);
        row.Text("Units", g->Units);
        row.Float("Price", g->Price);
        row.Float("NewPrice", g->NewPrice);
        for (size_t i = 0; i < 8; ++i) {
            row.Float(kReferFields[i], g->Refer.Cur[i]);
            row.Float(kReplyFields[i], g->Reply.Cur[i]);
        }
        row.Text("ReferCurQcBGLCode", g->Refer.Qc);
        row.Text("ReferCurPcBGLCode", g->Refer.Pc);
        row.Text("ReplyCurQcBGLCode", g->Reply.Qc);
        row.Text("ReplyCurPcBGLCode", g->Reply.Pc);
        row.Int("FlowIndex", 0);
    }
    return &m_table->DataSet();
}
