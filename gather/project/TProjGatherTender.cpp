/*
 * Reads one tender for the gather and turns its records into plain rows that no longer depend on
 * the tender's datasets. Open either borrows the project already open in the program or opens the
 * tender file itself; after that both kinds are read the same way. Bills come through a visitor
 * that carries the caller's parent pointer down the tree, while period figures are looked up by
 * bill or item ID in PeriodData objects, created on first request and kept. Pointers to those
 * periods are good only as long as the TProjGatherTender that gave them.
 */
#include "gather/project/TProjGatherTender.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "dataset/TndIndex.h"
#include "dataset/TndValue.h"
#include "gather/project/TGatherProjInfo.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/SqlDatabase.h"
#include "project/manager/TenderListNames.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"

namespace
{

// A null value counts as 0, so a missing field adds nothing to a sum; text() likewise gives an
// empty string.
double number(const TndValue* value)
{
    return value ? value->AsFloat() : 0.0;
}

QString text(const TndValue* value)
{
    return value ? value->AsString() : QString();
}

TGatherCell cell(const TndValue* quantity, const TndValue* totalPrice)
{
    return { number(quantity), number(totalPrice) };
}

TGatherBillsRow billsRow(const TBillsRecord& r)
{
    TGatherBillsRow row;
    row.ID = r.ID() ? r.ID()->AsInteger() : 0;
    row.Code = text(r.Code());
    row.B_Code = text(r.B_Code());
    row.Name = text(r.Name());
    row.Units = text(r.Units());
    row.Price = number(r.Price());
    row.XiangCode = text(r.XiangCode());
    row.MuCode = text(r.MuCode());
    row.JieCode = text(r.JieCode());
    row.XimuCode = text(r.XimuCode());
    row.IndexCode = text(r.IndexCode());
    // The cells are filled by position, here and in Add, Design and the stage values, so their
    // order must match the members of the row's types; a swap would still compile and put figures
    // in the wrong column.
    row.Compile = { cell(r.OrgQuantity(), r.OrgTotalPrice()), cell(r.MisQuantity(), r.MisTotalPrice()),
        cell(r.OthQuantity(), r.OthTotalPrice()), cell(r.Quantity(), r.TotalPrice()) };
    row.Add = { cell(r.AddDealQuantity(), r.AddDealTotalPrice()), cell(r.AddQcQuantity(), r.AddQcTotalPrice()),
        cell(r.AddGatherQuantity(), r.AddGatherTotalPrice()) };
    row.Design = { number(r.DgnQuantity1()), number(r.DgnQuantity2()), number(r.DealDgnQuantity1()),
        number(r.DealDgnQuantity2()), number(r.CDgnQuantity1()), number(r.CDgnQuantity2()) };
    return row;
}

TGatherStageValues stageValues(const TStageRecord& s)
{
    TGatherStageValues v;
    v.Cur = { cell(s.DealQuantity(), s.DealTotalPrice()), cell(s.QcQuantity(), s.QcTotalPrice()),
        cell(s.GatherQuantity(), s.GatherTotalPrice()) };
    v.Pre = { cell(s.PreDealQuantity(), s.PreDealTotalPrice()), cell(s.PreQcQuantity(), s.PreQcTotalPrice()),
        cell(s.PreGatherQuantity(), s.PreGatherTotalPrice()) };
    v.End = { cell(s.EndDealQuantity(), s.EndDealTotalPrice()), cell(s.EndQcQuantity(), s.EndQcTotalPrice()),
        cell(s.EndGatherQuantity(), s.EndGatherTotalPrice()) };
    return v;
}

// Visits depth first, a parent before its children. What visit returns for a row is passed as the
// parent of that row's children, while siblings share the parent given to this call: for A with
// children B and C, both B and C receive the result of A.
void walk(TndIDTreeNode* node, const IProjGatherTender::BillsVisit& visit, void* parent)
{
    for (; node; node = node->GetNextSibling()) {
        const auto* bills = static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord();
        // A node with no record is skipped together with its whole subtree, since the descent
        // below is not reached.
        if (!bills)
            continue;
        TGatherBillsRow row = billsRow(*bills);
        // Leaf means no child node in this tender's own tree; the same bill may have children in
        // another tender.
        row.IsLeaf = !node->GetFirstChild();
        void* gathered = visit(row, parent);
        walk(node->GetFirstChild(), visit, gathered);
    }
}

} // namespace

// One period database: its stage data (the viewed round of the open period,
// the latest round of any other) and its payment rows, read in the columns
// of one audit round. A period opened here is owned and freed with it.
class TProjGatherTender::PeriodData : public IGatherPeriod
{
public:
    // payStage picks the three payment columns once, and their names are kept for each later
    // lookup. Without an owned phase the object only borrows it, and the caller must keep that
    // phase alive.
    PeriodData(TPhaseData& phase, TStageData* stage, int payStage, std::unique_ptr<TPhaseData> owned = {})
        : m_owned(std::move(owned))
        , m_phase(phase)
        , m_stage(stage)
        , m_total(TPhasePayData::TotalPriceField(payStage))
        , m_pre(TPhasePayData::PreTotalPriceField(payStage))
        , m_end(TPhasePayData::EndTotalPriceField(payStage))
    {
        if (const auto* pay = m_phase.FindModule<TPhasePayModule>())
            m_pay = pay->Data();
    }

    std::optional<TGatherStageValues> StageValues(int billsID) const override
    {
        const TStageRecord* record = m_stage ? m_stage->FindRecord(billsID) : nullptr;
        // No record is reported as nullopt rather than as zeros, so the caller can tell an
        // unmeasured bill from one measured as 0. PayValues does the same, also when the payment
        // data is absent or not open.
        if (!record)
            return std::nullopt;
        return stageValues(*record);
    }

    std::optional<TGatherPayValues> PayValues(int itemID) const override
    {
        const TndDataRecord* row = m_pay && m_pay->IsOpen() ? m_pay->FindRecord(itemID) : nullptr;
        if (!row)
            return std::nullopt;
        return TGatherPayValues { number(row->ValueByName(m_total)), number(row->ValueByName(m_pre)),
            number(row->ValueByName(m_end)) };
    }

private:
    // Declared first and so destroyed last: the members below refer into this phase.
    std::unique_ptr<TPhaseData> m_owned;
    TPhaseData& m_phase;
    TStageData* m_stage;
    TPhasePayData* m_pay = nullptr;
    QString m_total;
    QString m_pre;
    QString m_end;
};

std::unique_ptr<TProjGatherTender> TProjGatherTender::Open(const TGatherProjInfo& entry)
{
    // The open project manager is asked only when a program context exists; without one the tender
    // is read from its file.
    if (ProgramContext()) {
        if (TProjectData* open = GetOpenProjectManager().FindProject(entry.ID))
            return std::make_unique<TProjGatherTender>(*open);
    }
    const QString file = ListFilePath(GetProjectsPath(), entry.FileName);
    if (file.isEmpty())
        throw EQmError(QStringLiteral("标段文件名“%1”无效。").arg(entry.FileName));
    // Held by a unique_ptr from the start, so an exception while opening frees the half-opened
    // tender.
    auto tender = std::make_unique<TProjectData>();
    tender->OpenMeasureReportData(file);
    // The owning constructor is private, which make_unique cannot call, hence the plain new.
    return std::unique_ptr<TProjGatherTender>(new TProjGatherTender(std::move(tender)));
}

TProjGatherTender::TProjGatherTender(TProjectData& tender)
    : m_tender(tender)
{
}

// m_tender refers to the object m_owned holds, which works because m_owned is declared, and so
// initialised, first.
TProjGatherTender::TProjGatherTender(std::unique_ptr<TProjectData> owned)
    : m_owned(std::move(owned))
    , m_tender(*m_owned)
{
}

TProjGatherTender::~TProjGatherTender()
{
    // The periods opened here go before the tender they belong to.
    m_periods.clear();
    m_openPeriod.reset();
}

// The audit round whose payment columns are read, 0 when no period is connected. It is taken from
// the open period and used for the other periods too, so one tender's payment figures come from
// the same columns throughout.
int TProjGatherTender::payStage() const
{
    return m_tender.PhaseData().IsConnected() ? m_tender.PhaseData().StageIndex() : 0;
}

void TProjGatherTender::WalkBills(const BillsVisit& visit, void* parent)
{
    const TMeasureModule* measure = TMeasureModule::Of(m_tender);
    // A tender without measurement data has no bills to offer: visit is not called and the
    // caller's tree stays as it was.
    if (!measure || !measure->MeasureData())
        return;
    walk(measure->MeasureData()->Tree().GetFirstNode(), visit, parent);
}

std::vector<TGatherPayItem> TProjGatherTender::PayItems()
{
    std::vector<TGatherPayItem> items;
    const auto* module = m_tender.FindModule<TDealPaymentModule>();
    if (!module || !module->Data().IsOpen())
        return items;
    TDealPaymentData& data = module->Data();
    // Items follow the idxView index when there is one, otherwise the order of the records; count
    // and access must use the same source.
    const TndIndex* order = data.nddDealPayment().FindIndex(QStringLiteral("idxView"));
    const int count = order ? order->RecordCount() : data.nddDealPayment().RecordCount();
    for (int i = 0; i < count; ++i) {
        const TndDataRecord* item = order ? order->Records(i) : data.nddDealPayment().Records(i);
        items.push_back({ data.IDOf(*item), text(item->ValueByName(QStringLiteral("Name"))), data.CalcTypeOf(*item),
            data.IsMinusOf(*item), number(item->ValueByName(QStringLiteral("TotalPrice"))) });
    }
    return items;
}

// Gives nullptr when no period is connected. The object is built on the first call and returned
// again by later ones.
const IGatherPeriod* TProjGatherTender::OpenPeriod()
{
    TPhaseData& phase = m_tender.PhaseData();
    if (!phase.IsConnected())
        return nullptr;
    if (!m_openPeriod) {
        const TMeasureModule* measure = TMeasureModule::Of(m_tender);
        m_openPeriod = std::make_unique<PeriodData>(phase, measure ? measure->StageData() : nullptr, payStage());
    }
    return m_openPeriod.get();
}

// With period 5 open, Period(5) gives the same object as OpenPeriod, with its live data, while
// Period(3) opens that period's file and keeps it. Numbers below 1 give nullptr.
const IGatherPeriod* TProjGatherTender::Period(int n)
{
    if (n < 1)
        return nullptr;
    if (m_tender.PhaseData().IsConnected() && n == m_tender.PhaseIndex())
        return OpenPeriod();
    // The lookup adds an empty slot for a new number. If opening then throws, the slot stays null
    // and the next call tries again.
    std::unique_ptr<PeriodData>& period = m_periods[n];
    if (!period) {
        auto phase = std::make_unique<TPhaseData>(m_tender);
        phase->OpenWithStages(m_tender.GetPhaseFilePath(n));
        const auto* stage = phase->FindModule<TStageModule>();
        // Moving the unique_ptr hands over ownership but leaves the phase where it is, so this
        // reference and the stage pointer remain good.
        TPhaseData& opened = *phase;
        period = std::make_unique<PeriodData>(opened, stage ? stage->Data() : nullptr, payStage(), std::move(phase));
    }
    return period.get();
}

int TProjGatherTender::PhaseCount() const
{
    return m_tender.PhaseCount();
}

int TProjGatherTender::OpenPeriodIndex() const
{
    // 0 stands for no open period, as Period numbers start at 1.
    return m_tender.PhaseData().IsConnected() ? m_tender.PhaseIndex() : 0;
}

double TProjGatherTender::ReadProperty(const QString& name)
{
    return m_tender.Properties().ReadFloat(name, 0);
}

TGatherTenderExtras TProjGatherTender::Extras()
{
    TGatherTenderExtras extras;
    SqlDatabase& db = m_tender.GetConnection();
    // The table is checked first, so a tender without it simply yields no change orders.
    if (db.hasTable(QStringLiteral("BGL"))) {
        SqlStatement orders = db.prepare(QStringLiteral("SELECT ID, Code, Name, TotalPrice, Pos_Reason, Direction, "
                                                        "DrawingCode, ApprovalCode, BGLType FROM BGL ORDER BY ID"));
        // Columns are read by their place in the SELECT, counted from 0: TotalPrice is 3. A change
        // to the column list must be carried into these numbers.
        while (orders.step())
            extras.ChangeOrders.push_back({ int(orders.int64(0)), orders.text(1), orders.text(2), orders.real(3),
                orders.text(4), orders.text(5), orders.text(6), orders.text(7), orders.text(8) });
    }
    SqlStatement properties = db.prepare(QStringLiteral("SELECT ID, Name, PropValue FROM ProjProperties ORDER BY ID"));
    while (properties.step())
        extras.Properties.push_back({ int(properties.int64(0)), properties.text(1), properties.text(2) });
    return extras;
}
