/*
 * Merges the work items of the selected tenders into one tree of rows and adds up a set of figures
 * for each row. GetDataSet walks the tenders one after another: a design tender sets the figures
 * of its own stage, any other tender adds to running sums. The figures sit in a hash keyed by row
 * address, apart from the rows themselves, so the row store has to live until the table is filled.
 * Writing starts only after the last tender, because any tender may still add rows or change
 * figures.
 */
#include "reports/memory/TrmBillsPhaseGatherData.h"

#include "dataset/TndIDTree.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportFieldTypes.h"
#include "reports/memory/ReportTenderAccess.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"
#include "reports/memory/TrmBillsGatherData.h"

#include <QHash>
#include <array>

using BillsGatherText::PairText;

namespace
{

// clang-format off
const TReportField kFields[] = {
    { "ID", kInt }, { "ParentID", kInt }, { "NextSiblingID", kInt },
    { "Code", kWide, 50 }, { "Name", kWide, 255 }, { "Units", kWide, 20 },
    { "cbDgnQty1", kFloat }, { "cbDgnQty2", kFloat }, { "cbTotalPrice", kFloat }, { "cbDgnQty", kText, 50 },
    { "sscDgnQty1", kFloat }, { "sscDgnQty2", kFloat }, { "sscTotalPrice", kFloat }, { "sscDgnQty", kText, 50 },
    { "shtDgnQty1", kFloat }, { "shtDgnQty2", kFloat }, { "shtTotalPrice", kFloat }, { "shtDgnQty", kText, 50 },
    { "DgnQty1", kFloat }, { "DgnQty2", kFloat }, { "TotalPrice", kFloat }, { "DgnQty", kText, 50 },
    { "htDgnQty1", kFloat }, { "htDgnQty2", kFloat }, { "htDgnQty", kText, 50 },
    { "bgDgnQty1", kFloat }, { "bgDgnQty2", kFloat }, { "bgDgnQty", kText, 50 },
    { "EndDealTotalPrice", kFloat }, { "EndQcTotalPrice", kFloat },
    { "sumDgnQty1", kFloat }, { "sumDgnQty2", kFloat }, { "sumDgnQty", kText, 50 },
    { "DgnQtyA1", kFloat }, { "DgnQtyA2", kFloat }, { "DgnQtyA", kText, 50 },
    { "MemoStr", kWide, 255 },
};
// clang-format on

// One design stage's figures of a work item: DgnQuantity1, DgnQuantity2,
// TotalPrice.
using StageFigures = std::array<double, 3>;

// The figures of a merged work item.
struct PhaseValues {
    // Set by assignment, never summed, unlike the fields below.
    StageFigures Preliminary {}, Review {}, Contract {};
    // Design, contract and change quantities and the cumulative amounts, summed over the tenders
    // that have no design role.
    double Dgn1 = 0, Dgn2 = 0, TotalPrice = 0;
    double Deal1 = 0, Deal2 = 0, Change1 = 0, Change2 = 0;
    double EndDeal = 0, EndQc = 0;
};

// The design stage the entry stands for; nullptr for a tender under
// construction.
StageFigures PhaseValues::*roleOf(const TSelectProject& entry)
{
    // The order of the tests decides for an entry with more than one mark: the first that holds
    // wins, so a tender fills one stage at most.
    if (entry.PreliminaryDesign)
        return &PhaseValues::Preliminary;
    if (entry.DesignReview)
        return &PhaseValues::Review;
    if (entry.DesignContract)
        return &PhaseValues::Contract;
    return nullptr;
}

// Adds one ledger item of a tender under construction. Several items can reach the same merged
// row, from one tender or from many, so everything here accumulates.
void addFigures(PhaseValues& values, const TGatherLedgerItem& item)
{
    values.Dgn1 += item.DgnQuantity1;
    values.Dgn2 += item.DgnQuantity2;
    values.TotalPrice += item.TotalPrice;
    values.Deal1 += item.DealDgnQuantity1;
    values.Deal2 += item.DealDgnQuantity2;
    values.Change1 += item.CDgnQuantity1;
    values.Change2 += item.CDgnQuantity2;
    // The cumulative amounts come from the stage record of a measurement node. A node of another
    // kind, or one without a stage record, still adds its quantities but leaves both amounts as
    // they are.
    const auto* measured = dynamic_cast<const TMeasureBillsIDTreeNode*>(item.Node);
    if (const TStageRecord* stage = measured ? measured->StageRecord() : nullptr) {
        values.EndDeal += FloatOf(stage->EndDealTotalPrice());
        values.EndQc += FloatOf(stage->EndQcTotalPrice());
    }
}

// The four columns are named in the order quantity 1, quantity 2, amount, pair text. The text
// follows PairText: 100 and 20 give "100/20", 100 and 0 give "100", and a first quantity of 0
// gives an empty text whatever the second is.
void writeStage(TReportRowWriter& out, const std::array<const char*, 4>& columns, const StageFigures& figures)
{
    out.Float(columns[0], figures[0]);
    out.Float(columns[1], figures[1]);
    out.Float(columns[2], figures[2]);
    out.Text(columns[3], PairText(figures[0], figures[1]));
}

void writeRow(TReportTable& table, const TReportCacheNode& row, const PhaseValues& v)
{
    TReportRowWriter out(table, table.Append());
    out.Int("ID", row.ID());
    out.Int("ParentID", row.GetParentID());
    out.Int("NextSiblingID", row.GetNextSiblingID());
    out.Text("Code", row.Code);
    out.Text("Name", row.Name);
    out.Text("Units", row.Units);
    writeStage(out, { "cbDgnQty1", "cbDgnQty2", "cbTotalPrice", "cbDgnQty" }, v.Preliminary);
    writeStage(out, { "sscDgnQty1", "sscDgnQty2", "sscTotalPrice", "sscDgnQty" }, v.Review);
    writeStage(out, { "shtDgnQty1", "shtDgnQty2", "shtTotalPrice", "shtDgnQty" }, v.Contract);
    writeStage(out, { "DgnQty1", "DgnQty2", "TotalPrice", "DgnQty" }, { v.Dgn1, v.Dgn2, v.TotalPrice });
    const auto pair = [&out](const char* f1, const char* f2, const char* text, double x1, double x2) {
        out.Float(f1, x1);
        out.Float(f2, x2);
        out.Text(text, PairText(x1, x2));
    };
    pair("htDgnQty1", "htDgnQty2", "htDgnQty", v.Deal1, v.Deal2);
    pair("bgDgnQty1", "bgDgnQty2", "bgDgnQty", v.Change1, v.Change2);
    out.Float("EndDealTotalPrice", v.EndDeal);
    out.Float("EndQcTotalPrice", v.EndQc);
    // Both totals add the changes, but to different bases: sumDgnQty to the contract quantity,
    // DgnQtyA to the design quantity. With a design quantity of 110, a contract quantity of 100
    // and a change of 20, sumDgnQty1 is 120 and DgnQtyA1 is 130.
    pair("sumDgnQty1", "sumDgnQty2", "sumDgnQty", v.Deal1 + v.Change1, v.Deal2 + v.Change2);
    pair("DgnQtyA1", "DgnQtyA2", "DgnQtyA", v.Dgn1 + v.Change1, v.Dgn2 + v.Change2);
}

// The default of OpenTenderFile. The caller owns the tender it returns. The role decides what is
// loaded, and it has to agree with the tree that GetDataSet later reads from the tender: the
// compile tree for a design role, the measurement tree otherwise.
std::unique_ptr<TProjectData> openLight(const QString& tenderFile, bool designRole)
{
    auto tender = std::make_unique<TProjectData>();
    if (designRole)
        tender->OpenCompileData(tenderFile);
    else
        tender->OpenMeasureReportData(tenderFile);
    return tender;
}

} // namespace

TrmBillsPhaseGatherData::TrmBillsPhaseGatherData(TMemoryReportManager& manager)
    : Settings(ReportIniGatherSettings)
    , OpenTenderFile(openLight)
    , m_manager(manager)
    , m_table(std::make_unique<TReportTable>(QStringLiteral("cdsZjtzBills"), kFields))
{
}

TrmBillsPhaseGatherData::~TrmBillsPhaseGatherData() = default;

TndDataSet* TrmBillsPhaseGatherData::GetDataSet(const TMemoryReportRequest& request)
{
    return GetDataSet(request.Selection);
}

TndDataSet* TrmBillsPhaseGatherData::GetDataSet(const QList<const TSelectProject*>& tenders)
{
    m_table->Reset();
    // An emptied Settings function gives default settings here instead of a failed call.
    TBillsGatherRows rows(0, Settings ? Settings() : TBillsGatherSettings {});
    QHash<const TReportCacheNode*, PhaseValues> values;
    const auto visit = [&](TProjectData& tender, const QString&, int slot) {
        // The slot is the tender's position in the selection, so it leads back to the entry that
        // carries the design marks.
        const auto role = roleOf(*tenders[slot]);
        // The two trees are different types, and the conditional needs one common type, hence the
        // casts to the base.
        const TndIDTree* tree = role ? static_cast<const TndIDTree*>(CompileTreeOf(tender))
                                     : static_cast<const TndIDTree*>(MeasureTreeOf(tender));
        if (!tree)
            return;
        rows.Walk(tree->GetFirstNode(), nullptr, true, [&](TReportCacheNode& row, const TGatherLedgerItem& item) {
            // The first visit of a row creates its figures as zeros. The reference is used at
            // once, since a later insertion into the hash may move the values.
            PhaseValues& merged = values[&row];
            if (role)
                merged.*role = { item.DgnQuantity1, item.DgnQuantity2, item.TotalPrice }; // the later item wins
            else
                addFigures(merged, item);
        });
    };
    ForEachSelectedTender(m_manager, tenders, visit, [this](const QString& file, const TSelectProject& entry) {
        return OpenTenderFile(file, roleOf(entry) != nullptr);
    });
    m_table->Fill([&] {
        // value() returns zero figures for a row without an entry and inserts nothing, so such a
        // row is still written.
        for (const TReportCacheNode* row : rows.RowsInOrder())
            writeRow(*m_table, *row, values.value(row));
    });
    return &m_table->DataSet();
}
