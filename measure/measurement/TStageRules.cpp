// The change rules of the stage records: what a changed current quantity,
// formula or amount of a leaf does to its own amounts, to every ancestor, to
// the gather, to the ledger and to the neighbours.

#include "measure/measurement/TStageData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/Formula.h"

namespace
{

bool isTypedAmount(const StageKindColumns& c)
{
    return integerOf(c.flag) == int(MeasureFlag::Amount);
}

} // namespace

// ---- the value handlers --------------------------------------------------------

void TStageData::beforeValueChange(TndValue* value)
{
    const RuleField* rule = ruleFieldOf(value);
    if (!rule)
        return;
    const StageKindColumns c = stageKindColumns(*static_cast<TStageRecord*>(value->DataRecord()), rule->kind);
    m_oldQuantity = floatOf(c.quantity);
    m_oldTotalPrice = floatOf(c.totalPrice);
}

void TStageData::afterValueChanged(TndValue* value)
{
    auto& record = *static_cast<TStageRecord*>(value->DataRecord());
    const int billsID = integerOf(record.BillsID());
    TMeasureBillsIDTreeNode* node = nodeOf(billsID);
    // Parents' values are sums the rules write themselves.
    if (!node || node->GetHasChildren())
        return;
    if (!node->StageRecord())
        node->SetStageRecord(&record);
    if (const RuleField* rule = ruleFieldOf(value))
        applyKindRule(rule->kind, record, *node);
    if (value->Field() == m_dealQuantityField || value->Field() == m_qcQuantityField)
        if (IMaterialHook* materials = m_owner.Materials())
            materials->BillsQuantityChanged(billsID);
    // The ledger's flags follow the latest round, as its accumulated columns do.
    if (m_owner.IsLatestStage())
        updateCurHasMeasure(*node);
}

// ---- the rules of the three kinds ----------------------------------------------

void TStageData::applyKindRule(MeasureKind kind, TStageRecord& record, TMeasureBillsIDTreeNode& node)
{
    const RoundingDigits digits = m_owner.MeasureDigits();
    const TBillsRecord* bills = node.GetBillsRecord();
    const StageKindColumns c = stageKindColumns(record, kind);
    const int calcType = bills ? integerOf(bills->CalcType()) : 0;
    const double price = bills ? floatOf(bills->Price()) : 0;
    // A typed amount is kept as typed.
    if (!isTypedAmount(c)) {
        if (kind != MeasureKind::Pc && calcType == 0)
            updateFloat(c.totalPrice, RoundTotalPrice(digits, price * floatOf(c.quantity)));
        else if (kind == MeasureKind::Pc && calcType < 2) {
            const double newPrice = bills ? floatOf(bills->NewPrice()) : 0;
            updateFloat(c.totalPrice, RoundTotalPrice(digits, (newPrice - price) * floatOf(c.quantity)));
        }
    }
    const double dQ = floatOf(c.quantity) - m_oldQuantity;
    const double dA = floatOf(c.totalPrice) - m_oldTotalPrice;
    updateFloat(c.endQuantity, RoundQuantity(digits, floatOf(c.endQuantity) + dQ));
    updateFloat(c.endTotalPrice, RoundTotalPrice(digits, floatOf(c.endTotalPrice) + dA));

    const int id = node.ID();
    TBillsMeasureData* measure = m_owner.MeasureData();
    const bool latest = m_owner.IsLatestStage();
    switch (kind) {
    case MeasureKind::Deal:
        addToAncestors(node, &TStageRecord::DealTotalPrice, &TStageRecord::EndDealTotalPrice, dA);
        addGatherChange(node, record, dA, dQ);
        if (latest && measure)
            measure->AddDealChange(id, dA, dQ);
        break;
    case MeasureKind::Qc:
        addToAncestors(node, &TStageRecord::QcTotalPrice, &TStageRecord::EndQcTotalPrice, dA);
        addGatherChange(node, record, dA, dQ);
        if (latest && measure)
            measure->AddQcChange(id, dA, dQ);
        break;
    case MeasureKind::Pc:
        addToAncestors(node, &TStageRecord::PcTotalPrice, &TStageRecord::EndPcTotalPrice, dA);
        // The unit-price change has no quantity of its own in the gather.
        addGatherChange(node, record, dA, 0);
        if (latest && measure)
            measure->AddPcChange(id, dA, dQ);
        break;
    }
    if (kind != MeasureKind::Pc) {
        CalculatePriceMargin(id);
        if (id == kMaterialAdjustmentID)
            RecalculateNode54Gather();
    }
    if (IPhasePayHook* pay = m_owner.PhasePay())
        pay->CalculateAll();
}

void TStageData::addGatherChange(TMeasureBillsIDTreeNode& node, TStageRecord& record, double dA, double dQ)
{
    const RoundingDigits digits = m_owner.MeasureDigits();
    updateFloat(record.GatherQuantity(), RoundQuantity(digits, floatOf(record.GatherQuantity()) + dQ));
    updateFloat(record.GatherTotalPrice(), RoundTotalPrice(digits, floatOf(record.GatherTotalPrice()) + dA));
    updateFloat(record.EndGatherQuantity(), RoundQuantity(digits, floatOf(record.EndGatherQuantity()) + dQ));
    updateFloat(record.EndGatherTotalPrice(), RoundTotalPrice(digits, floatOf(record.EndGatherTotalPrice()) + dA));
    addToAncestors(node, &TStageRecord::GatherTotalPrice, &TStageRecord::EndGatherTotalPrice, dA);
}

void TStageData::addToAncestors(TMeasureBillsIDTreeNode& node, Column column, Column endColumn, double x)
{
    const RoundingDigits digits = m_owner.MeasureDigits();
    for (auto* ancestor = static_cast<TMeasureBillsIDTreeNode*>(node.Parent()); ancestor;
         ancestor = static_cast<TMeasureBillsIDTreeNode*>(ancestor->Parent())) {
        TStageRecord* record = linkedRecord(ancestor);
        if (!record)
            continue;
        TndValue* value = (record->*column)();
        TndValue* end = (record->*endColumn)();
        updateFloat(value, RoundTotalPrice(digits, floatOf(value) + x));
        updateFloat(end, RoundTotalPrice(digits, x + floatOf(end)));
    }
}

void TStageData::updateCurHasMeasure(TMeasureBillsIDTreeNode& node)
{
    for (TndIDTreeNode* n = &node; n; n = n->Parent()) {
        auto* current = static_cast<TMeasureBillsIDTreeNode*>(n);
        TBillsRecord* bills = current->GetBillsRecord();
        if (!bills)
            continue;
        bool measured = false;
        if (current->GetHasChildren()) {
            for (const TndIDTreeNode* child : current->Children()) {
                const TBillsRecord* childBills = static_cast<const TBillsIDTreeNode*>(child)->GetBillsRecord();
                if (childBills && booleanOf(childBills->CurHasMeasure())) {
                    measured = true;
                    break;
                }
            }
        } else if (const TStageRecord* record = current->StageRecord()) {
            for (const TndValue* value : { record->DealQuantity(), record->DealTotalPrice(), record->QcQuantity(),
                     record->QcTotalPrice(), record->PcQuantity(), record->PcTotalPrice() }) {
                if (floatOf(value) != 0) {
                    measured = true;
                    break;
                }
            }
        }
        TMeasureBaseRecord::UpdateBooleanValue(bills->CurHasMeasure(), measured);
    }
}

// ---- price margin and node 54 --------------------------------------------------

double TStageData::materialDeltaSum(int billsID) const
{
    const IMaterialHook* materials = m_owner.Materials();
    return materials ? materials->BillsMaterialDeltaSum(billsID) : 0.0;
}

void TStageData::CalculatePriceMargin(int billsID)
{
    TStageRecord* record = FindRecord(billsID);
    if (!record)
        return;
    const RoundingDigits digits = m_owner.MeasureDigits();
    const double margin = RoundTotalPrice(digits, floatOf(record->GatherQuantity()) * materialDeltaSum(billsID));
    const double old = floatOf(record->PM_TotalPrice());
    if (margin == old)
        return;
    updateFloat(record->PM_TotalPrice(), margin);
    const double change = margin - old;
    TMeasureBillsIDTreeNode* node = nodeOf(billsID);
    if (!node)
        return;
    for (auto* ancestor = static_cast<TMeasureBillsIDTreeNode*>(node->Parent()); ancestor;
         ancestor = static_cast<TMeasureBillsIDTreeNode*>(ancestor->Parent())) {
        if (TStageRecord* parent = linkedRecord(ancestor))
            updateFloat(parent->PM_TotalPrice(), RoundTotalPrice(digits, floatOf(parent->PM_TotalPrice()) + change));
    }
    // The ledger's accumulated margin follows the latest round only, as its
    // other accumulated columns do.
    if (m_owner.IsLatestStage())
        if (TBillsMeasureData* measure = m_owner.MeasureData())
            measure->AddPriceMarginChange(billsID, change);
}

void TStageData::RecalculateNode54Gather()
{
    TStageRecord* record = FindRecord(kMaterialAdjustmentID);
    TMeasureBillsIDTreeNode* node = nodeOf(kMaterialAdjustmentID);
    if (!record || !node)
        return;
    const RoundingDigits digits = m_owner.MeasureDigits();
    const double quantity = RoundQuantity(digits, floatOf(record->DealQuantity()) + floatOf(record->QcQuantity()));
    const double amount = RoundTotalPrice(
        digits, floatOf(record->DealTotalPrice()) + floatOf(record->QcTotalPrice()) + floatOf(record->PcTotalPrice()));
    const double dA = amount - floatOf(record->GatherTotalPrice());
    const double dQ = quantity - floatOf(record->GatherQuantity());
    if (dA != 0 || dQ != 0)
        addGatherChange(*node, *record, dA, dQ);
}

// ---- price changes -------------------------------------------------------------

void TStageData::RecalculateForPriceChange(int billsID)
{
    // A read-only round keeps the amounts it was reported with.
    TStageRecord* record = IsReadOnly() ? nullptr : FindRecord(billsID);
    if (!record)
        return;
    const TMeasureBillsIDTreeNode* node = nodeOf(billsID);
    const TBillsRecord* bills = node ? node->GetBillsRecord() : nullptr;
    if (!bills)
        return;
    const double price = floatOf(bills->Price());
    const double newPrice = floatOf(bills->NewPrice());
    for (MeasureKind kind : { MeasureKind::Deal, MeasureKind::Qc, MeasureKind::Pc })
        recalculateKindForPrice(*record, kind, price, newPrice);
}

void TStageData::recalculateKindForPrice(TStageRecord& record, MeasureKind kind, double price, double newPrice)
{
    const RoundingDigits digits = m_owner.MeasureDigits();
    const StageKindColumns c = stageKindColumns(record, kind);
    const int flag = integerOf(c.flag);
    if (flag == int(MeasureFlag::Formula)) {
        const FormulaResult result = EvaluateFormula(textOf(c.formula));
        if (result.value)
            c.quantity->SetAsFloat(RoundQuantity(digits, *result.value));
    }
    if (flag < int(MeasureFlag::Amount)) {
        // The unit-price change's rule turns NewPrice x quantity at once into
        // its own amount.
        const double unitPrice = kind == MeasureKind::Pc ? newPrice : price;
        c.totalPrice->SetAsFloat(RoundTotalPrice(digits, unitPrice * floatOf(c.quantity)));
    }
    updateFloat(c.endQuantity, RoundQuantity(digits, floatOf(c.quantity) + floatOf(c.preQuantity)));
    updateFloat(c.endTotalPrice, RoundTotalPrice(digits, floatOf(c.totalPrice) + floatOf(c.preTotalPrice)));
}
