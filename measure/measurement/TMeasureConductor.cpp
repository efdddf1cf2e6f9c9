// The road of one measured quantity, from the typed text to the last figure
// it moves:
//
//  a. The measurement grid hands the text to TBillsMeasureText: the text
//     passes the bill's locks and state, a formula is evaluated, the number
//     is rounded to the tender's quantity digits, the kind's flag and
//     formula are written and the bill's CalcType becomes 0
//     (TBillsMeasureText::quantityInput; Qc and Pc ask the change-order
//     picker first).
//  b. The view stores the quantity in the stage record. The stage's rules
//     (TStageRules) take the stored value: AmountOfQuantity below gives the
//     kind's amount, the differences of quantity and amount go into the End
//     values, every ancestor's sums and the gather, and the rules announce
//     one TStageValueChange.
//  c. StageValueChanged below runs everything else, in order.

#include "measure/measurement/TMeasureConductor.h"

#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "measure/measurement/TStageValueChange.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"

TMeasureConductor::TMeasureConductor(IMeasureOwner& owner, TBillsMeasureData& measure)
    : m_owner(owner)
    , m_measure(measure)
{
}

// ---- b. the amount of a stored quantity ----------------------------------------

std::optional<double> TMeasureConductor::AmountOfQuantity(
    MeasureKind kind, const TBillsRecord* bills, double quantity, int flag, const RoundingDigits& digits)
{
    if (flag == int(MeasureFlag::Amount))
        return std::nullopt;
    const int calcType = bills ? integerOf(bills->CalcType()) : 0;
    const double price = bills ? floatOf(bills->Price()) : 0;
    switch (kind) {
    case MeasureKind::Deal:
    case MeasureKind::Qc:
        if (calcType == 0)
            return RoundTotalPrice(digits, price * quantity);
        return std::nullopt;
    case MeasureKind::Pc:
        if (calcType < 2) {
            const double newPrice = bills ? floatOf(bills->NewPrice()) : 0;
            return RoundTotalPrice(digits, (newPrice - price) * quantity);
        }
        return std::nullopt;
    case MeasureKind::Gather:
        break;
    }
    return std::nullopt;
}

// ---- c. everything that follows ------------------------------------------------

void TMeasureConductor::StageValueChanged(const TStageValueChange& change)
{
    if (change.IsMeasured()) {
        accumulateLedger(change); // 1
        if (change.kind != MeasureKind::Pc) {
            CalculatePriceMargin(change.billsID); // 2
            rebuildMaterialNodeGather(change); // 3
        }
        notifyCertificates(change); // 4
        recalculatePayment(change); // 5
        recalculateMaterials(change); // 6
    }
    updateMeasuredFlags(change); // 7
}

// 1. The ledger's accumulated columns (累计) mirror the latest round's End
// values: the differences go to the bill and every ancestor.
void TMeasureConductor::accumulateLedger(const TStageValueChange& change)
{
    if (change.latestStage)
        m_measure.AddKindChange(change.billsID, change.kind, change.amountChange, change.quantityChange);
}

// 2. The price margin follows the gather quantity; the ledger's accumulated
// margin follows the latest round only, as its other accumulated columns do.
void TMeasureConductor::CalculatePriceMargin(int billsID)
{
    TStageData* stage = m_owner.StageData();
    if (!stage)
        return;
    const double change = stage->UpdatePriceMargin(billsID);
    if (change != 0 && m_owner.IsLatestStage())
        m_measure.AddPriceMarginChange(billsID, change);
}

// 3. Node 54 (材料调差) gathers its own kinds.
void TMeasureConductor::rebuildMaterialNodeGather(const TStageValueChange& change)
{
    if (change.billsID != TStageData::kMaterialAdjustmentID)
        return;
    if (TStageData* stage = m_owner.StageData())
        stage->RecalculateNode54Gather();
}

// 4. The intermediate certificates of the period.
void TMeasureConductor::notifyCertificates(const TStageValueChange& change)
{
    if (ICertificateHook* certificates = m_owner.Certificates())
        certificates->StageValueChanged(change);
}

// 5. The period's payment items, read last of the money: they read the
// stage's and the ledger's totals as 1 to 4 left them.
void TMeasureConductor::recalculatePayment(const TStageValueChange& change)
{
    if (IPhasePayHook* pay = m_owner.PhasePay())
        pay->StageValueChanged(change);
}

// 6. A stored Deal or Qc quantity recalculates the bill's materials; their
// adjustment goes to node 54.
void TMeasureConductor::recalculateMaterials(const TStageValueChange& change)
{
    if (change.column != StageColumn::Quantity || change.kind == MeasureKind::Pc)
        return;
    IMaterialHook* materials = m_owner.Materials();
    if (!materials)
        return;
    materials->BillsQuantityChanged(change.billsID);
    ApplyMaterialAdjustment();
}

void TMeasureConductor::ApplyMaterialAdjustment()
{
    const IMaterialHook* materials = m_owner.Materials();
    TStageData* stage = m_owner.StageData();
    if (!materials || !stage || stage->InUpdate() || m_owner.IsMeasureReadOnly())
        return;
    const std::optional<double> total = materials->MaterialAdjustmentTotal();
    TMeasureBillsIDTreeNode* node = m_measure.NodeOf(TStageData::kMaterialAdjustmentID);
    // A node 54 with children sums them like any parent.
    if (!total || !node || node->GetHasChildren())
        return;
    const double amount = RoundTotalPrice(m_owner.MeasureDigits(), *total);
    if (amount == 0 && !stage->FindRecord(TStageData::kMaterialAdjustmentID))
        return;
    TStageRecord* record = stage->LinkedRecord(*node);
    // Inside node 54's own rules its values would be stored unannounced.
    if (!record || record->IsEventLocked())
        return;
    if (integerOf(record->DealFlag()) != int(MeasureFlag::Amount))
        record->DealFlag()->SetAsInteger(int(MeasureFlag::Amount));
    if (record->DealTotalPrice()->IsNull() || floatOf(record->DealTotalPrice()) != amount)
        record->DealTotalPrice()->SetAsFloat(amount);
}

// 7. CurHasMeasure of the bill and its ancestors; the ledger's flags follow
// the latest round, as its accumulated columns do.
void TMeasureConductor::updateMeasuredFlags(const TStageValueChange& change)
{
    if (change.latestStage && change.node)
        m_measure.UpdateCurHasMeasure(*change.node);
}
