#include "reports/memory/ChapterGatherTender.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TStageData.h"
#include "measure/payment/PaymentColumns.h"
#include "measure/payment/TDealPaymentData.h"
#include "measure/payment/TPayFormula.h"
#include "measure/payment/TPaymentModules.h"
#include "measure/payment/TPhasePayData.h"
#include "platform/QmError.h"
#include "platform/SqlDatabase.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TPhaseData.h"
#include "project/tender/TProjectData.h"
#include "reports/memory/ReportTenderParts.h"
#include "reports/memory/TReportTable.h"

#include <algorithm>

namespace
{

TChapterStageValues stageValuesOf(const TStageRecord& record)
{
    TChapterStageValues v;
    v.GatherQuantity = FloatOf(record.GatherQuantity());
    v.GatherTotalPrice = FloatOf(record.GatherTotalPrice());
    v.EndGatherQuantity = FloatOf(record.EndGatherQuantity());
    v.EndGatherTotalPrice = FloatOf(record.EndGatherTotalPrice());
    v.PreGatherQuantity = FloatOf(record.PreGatherQuantity());
    v.PreGatherTotalPrice = FloatOf(record.PreGatherTotalPrice());
    v.DealQuantity = FloatOf(record.DealQuantity());
    v.EndQcQuantity = FloatOf(record.EndQcQuantity());
    v.EndChangeTotalPrice = FloatOf(record.EndQcTotalPrice()) + FloatOf(record.EndPcTotalPrice());
    return v;
}

} // namespace

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TChapterPayItem PayItemOf(const TDealPaymentData& data, const TndDataRecord& record)
{
    TChapterPayItem item;
    item.ID = record.ValueByName(DealPaymentColumns::kID)->AsInteger();
    item.Name = TextOf(record.ValueByName(DealPaymentColumns::kName));
    item.IsMinus = data.IsMinusOf(record);
    item.CalcType = data.CalcTypeOf(record);
    const QString formula = TextOf(record.ValueByName(DealPaymentColumns::kFormula)).trimmed();
    const QString limit = TextOf(record.ValueByName(DealPaymentColumns::kRFormula));
    item.IsCompletion = formula.compare(QStringLiteral("bqwc"), Qt::CaseInsensitive) == 0;
    // The advance and the retention are items of their own amount (CalcType
    // 0); the advance is recovered up to what was paid (limit kgyfk).
    const bool own = item.CalcType == 0;
    item.PaysAdvance = own && !item.IsMinus && PayVariables::UsesCommencementAdvance(formula);
    item.RecoversAdvance = own && item.IsMinus
        && (PayVariables::UsesCommencementAdvance(formula) || PayVariables::UsesCommencementAdvance(limit));
    item.RetainsCompletion = own && item.IsMinus && PayVariables::UsesCompletion(formula)
        && !PayVariables::UsesAdvance(formula) && !PayVariables::UsesAdvance(limit);
    return item;
}

bool PlaysRole(const TChapterPayItem& item, TPayRole role)
{
    switch (role) {
    case TPayRole::Completion:
        return item.IsCompletion;
    case TPayRole::Payable:
        return item.CalcType == 1;
    case TPayRole::Advance:
        return item.PaysAdvance;
    case TPayRole::AdvanceRecovery:
        return item.RecoversAdvance;
    case TPayRole::Retention:
        return item.RetainsCompletion;
    case TPayRole::None:
        break;
    }
    return false;
}

const TChapterPayItem* RoleItem(const std::vector<TChapterPayItem>& items, TPayRole role)
{
    const auto it
        = std::find_if(items.begin(), items.end(), [&](const TChapterPayItem& i) { return PlaysRole(i, role); });
    return it != items.end() ? &*it : nullptr;
}

namespace
{

const TChapterPayItem* itemOf(const std::vector<TChapterPayItem>& items, const QString& name, TPayRole role)
{
    const auto it
        = std::find_if(items.begin(), items.end(), [&](const TChapterPayItem& i) { return SameName(i.Name, name); });
    return it != items.end() ? &*it : RoleItem(items, role);
}

} // namespace

const TChapterPayItem* CompletionItem(const std::vector<TChapterPayItem>& items)
{
    return itemOf(items, kCompleted, TPayRole::Completion);
}

const TChapterPayItem* PayableItem(const std::vector<TChapterPayItem>& items)
{
    return itemOf(items, kPayable, TPayRole::Payable);
}

double PercentOf(double part, double whole)
{
    return whole != 0 ? part / whole * 100 : 0.0;
}

TChapterGatherTender::TChapterGatherTender(TMemoryReportManager& manager, const TSelectProject& entry)
{
    const std::optional<TTenderListRecord> record
        = manager.FindTenderRecord ? manager.FindTenderRecord(entry.ProjectID) : std::nullopt;
    if (!record)
        throw EQmError(QStringLiteral("标段列表中找不到所选的标段（ID %1），报表未生成。").arg(entry.ProjectID));
    m_name = record->Name;
    m_opened = manager.OpenSelectedTender(*record);
}

TChapterGatherTender::~TChapterGatherTender()
{
    m_lastPeriod.reset();
    TMemoryReportManager::ReleaseTender(m_opened);
}

TPhaseData* TChapterGatherTender::period()
{
    TProjectData& tender = Tender();
    if (m_opened.Owned == nullptr || tender.PhaseData().IsConnected())
        return tender.PhaseData().IsConnected() ? &tender.PhaseData() : nullptr;
    if (!m_periodTried) {
        m_periodTried = true;
        if (tender.PhaseCount() > 0) {
            auto phase = std::make_unique<TPhaseData>(tender);
            phase->OpenBasic(tender.GetPhaseFilePath(tender.PhaseCount()));
            m_lastPeriod = std::move(phase);
            readStageTable();
        }
    }
    return m_lastPeriod.get();
}

void TChapterGatherTender::readStageTable()
{
    const QString table = TPhaseData::GetStageTableName(m_lastPeriod->GetAuditCount());
    SqlStatement select = m_lastPeriod->GetConnection().prepare(
        QStringLiteral("SELECT BillsID, GatherQuantity, GatherTotalPrice, EndGatherQuantity, EndGatherTotalPrice, "
                       "PreGatherQuantity, PreGatherTotalPrice, DealQuantity, EndQcQuantity, "
                       "COALESCE(EndQcTotalPrice, 0) + COALESCE(EndPcTotalPrice, 0) FROM \"%1\"")
            .arg(table));
    while (select.step()) {
        TChapterStageValues v { select.real(1), select.real(2), select.real(3), select.real(4), select.real(5),
            select.real(6), select.real(7), select.real(8), select.real(9) };
        m_stage.insert(static_cast<int>(select.int64(0)), v);
    }
}

void TChapterGatherTender::ForEachBill(const BillVisit& visit)
{
    TProjectData& tender = Tender();
    if (TMeasureBillsIDTree* tree = MeasureTreeOf(tender)) {
        const TStageData* stage = ViewedStageOf(tender);
        ForEachLeaf(*tree, [&](TndIDTreeNode* node) {
            const TBillsRecord* bills = BillsRecordOf(node);
            if (!bills || TextOf(bills->B_Code()).isEmpty())
                return;
            const TStageRecord* record = stage ? stage->FindRecord(node->ID()) : nullptr;
            if (record) {
                const TChapterStageValues values = stageValuesOf(*record);
                visit(*bills, &values);
            } else {
                visit(*bills, nullptr);
            }
        });
        return;
    }
    const TLedgerModules* ledger = TLedgerModules::Of(tender);
    if (!ledger)
        return;
    period();
    const TndDataSet& records = ledger->BillsData().nddBills();
    for (int i = 0; i < records.RecordCount(); ++i) {
        const auto* bills = dynamic_cast<const TBillsRecord*>(records.Records(i));
        if (!bills || !bills->IsLeaf() || !bills->IsLeaf()->AsBoolean() || TextOf(bills->B_Code()).isEmpty())
            continue;
        const int id = bills->ID() ? bills->ID()->AsInteger() : 0;
        const auto it = m_stage.constFind(id);
        visit(*bills, it != m_stage.constEnd() ? &*it : nullptr);
    }
}

std::vector<TChapterPayItem> TChapterGatherTender::PayItems()
{
    std::vector<TChapterPayItem> items;
    const auto* module = Tender().FindModule<TDealPaymentModule>();
    if (!module)
        return items;
    TPhaseData* phase = period();
    const TPhasePayModule* payModule = phase ? phase->FindModule<TPhasePayModule>() : nullptr;
    const TPhasePayData* pay
        = payModule && payModule->Data() && payModule->Data()->IsOpen() ? payModule->Data() : nullptr;
    const int stage = phase ? phase->GetAuditCount() : 0;
    const QString cur = TPhasePayData::TotalPriceField(stage);
    const QString end = TPhasePayData::EndTotalPriceField(stage);
    const QString pre = TPhasePayData::PreTotalPriceField(stage);
    const TDealPaymentData& data = module->Data();
    const TndDataSet& records = data.nddDealPayment();
    for (int i = 0; i < records.RecordCount(); ++i) {
        const TndDataRecord* record = records.Records(i);
        const TndValue* id = record->ValueByName(DealPaymentColumns::kID);
        if (!id || id->IsNull())
            continue;
        TChapterPayItem item = PayItemOf(data, *record);
        if (const TndDataRecord* row = pay ? pay->FindRecord(item.ID) : nullptr) {
            item.HasRow = true;
            item.Cur = FloatOf(row->ValueByName(cur));
            item.End = FloatOf(row->ValueByName(end));
            item.Pre = FloatOf(row->ValueByName(pre));
        }
        items.push_back(item);
    }
    return items;
}
