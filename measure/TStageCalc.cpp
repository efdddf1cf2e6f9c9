// The stage's share of "全部计算": every measured leaf recalculated from its
// quantities, every parent summed from its children, bottom-up.

#include "measure/TStageData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/IMeasureOwner.h"
#include "measure/TBillsMeasureData.h"
#include "project/Formula.h"
#include "project/TBillsIDTree.h"
#include "project/TBillsRecord.h"
#include "project/TStageRecord.h"

namespace
{

void update(TndValue* value, double x)
{
    TMeasureBaseRecord::UpdateFloatValue(value, x);
}

} // namespace

// Does nothing unless this is the open, viewed stage and the measurement tree is active, because
// the walk reaches the records through that tree's nodes.
void TStageData::CalculateXmjTotals()
{
    TBillsMeasureData* measure = m_owner.MeasureData();
    if (!IsOpen() || !isViewedStage() || !measure || !measure->Tree().Active())
        return;
    const RoundingDigits digits = m_owner.MeasureDigits();
    // Holds for the whole walk and is released on leaving the function, also when a calculation
    // throws.
    UpdateGuard bracket(*this);
    for (TndIDTreeNode* node : measure->Tree().Root()->Children())
        calculateBranch(*static_cast<TMeasureBillsIDTreeNode*>(node), digits);
}

void TStageData::calculateBranch(TMeasureBillsIDTreeNode& node, const RoundingDigits& digits)
{
    // Children come first because a parent sums the totals stored in their records. A leaf without
    // a record is left alone, whereas calculateParent creates a missing one.
    if (node.GetHasChildren()) {
        for (TndIDTreeNode* child : node.Children())
            calculateBranch(*static_cast<TMeasureBillsIDTreeNode*>(child), digits);
        calculateParent(node, digits);
    } else if (TStageRecord* record = node.StageRecord()) {
        calculateLeaf(node, *record, digits);
    }
}

void TStageData::calculateLeaf(TMeasureBillsIDTreeNode& node, TStageRecord& record, const RoundingDigits& digits)
{
    const TBillsRecord* bills = node.GetBillsRecord();
    // Without a bills record the type and both prices count as 0, so amounts that follow a
    // quantity come out as 0.
    const int calcType = bills ? integerOf(bills->CalcType()) : 0;
    const double price = bills ? floatOf(bills->Price()) : 0;
    const double newPrice = bills ? floatOf(bills->NewPrice()) : 0;
    for (MeasureKind kind : { MeasureKind::Deal, MeasureKind::Pc, MeasureKind::Qc }) {
        const StageKindColumns c = stageKindColumns(record, kind);
        // A typed amount is kept as typed; the others follow their quantity.
        if (calcType == 0 && integerOf(c.flag) != int(MeasureFlag::Amount)) {
            const QString formula = textOf(c.formula);
            if (!formula.isEmpty()) {
                // A formula that cannot be evaluated leaves the stored quantity as it is, and the
                // amount is then worked out from that.
                const FormulaResult result = EvaluateFormula(formula);
                if (result.value)
                    update(c.quantity, RoundQuantity(digits, *result.value));
            }
            // The unit-price change is paid on the difference of the prices,
            // as its edit rule computes it.
            const double unitPrice = kind == MeasureKind::Pc ? newPrice - price : price;
            // With price 100, new price 120 and quantity 5, the Pc amount is 20 * 5 = 100, while a
            // Deal quantity of 5 gives 500.
            update(c.totalPrice, RoundTotalPrice(digits, unitPrice * floatOf(c.quantity)));
        }
        // Runs for typed amounts too, since the values to the end of the period depend on them
        // just the same: 300 now and 1000 before give 1300.
        update(c.endQuantity, RoundQuantity(digits, floatOf(c.quantity) + floatOf(c.preQuantity)));
        update(c.endTotalPrice, RoundTotalPrice(digits, floatOf(c.totalPrice) + floatOf(c.preTotalPrice)));
    }
    // Pc adds money but no quantity: Deal 10, Qc 2 and Pc 10 gather to a quantity of 12, while the
    // amount below takes in all three kinds.
    const double gatherQuantity = RoundQuantity(digits, floatOf(record.DealQuantity()) + floatOf(record.QcQuantity()));
    const double gatherTotal = RoundTotalPrice(
        digits, floatOf(record.DealTotalPrice()) + floatOf(record.QcTotalPrice()) + floatOf(record.PcTotalPrice()));
    update(record.GatherQuantity(), gatherQuantity);
    update(record.GatherTotalPrice(), gatherTotal);
    update(record.EndGatherQuantity(), RoundQuantity(digits, gatherQuantity + floatOf(record.PreGatherQuantity())));
    update(record.EndGatherTotalPrice(), RoundTotalPrice(digits, gatherTotal + floatOf(record.PreGatherTotalPrice())));
    // Uses the gathered quantity just computed, so it has to follow the steps above; parents sum
    // the result as their margin.
    update(record.PM_TotalPrice(), RoundTotalPrice(digits, gatherQuantity * materialDeltaSum(node.ID())));
}

// Sums amounts only; the quantity columns of a parent are not touched.
void TStageData::calculateParent(TMeasureBillsIDTreeNode& node, const RoundingDigits& digits)
{
    TStageRecord* record = node.StageRecord();
    if (!record) {
        record = LocateOrAddRecord(node.ID());
        // Hung on the node at once, so that the parent one level up finds the new record when it
        // sums its own children.
        node.SetStageRecord(record);
        if (!record)
            return;
    }
    double deal = 0;
    double qc = 0;
    double pc = 0;
    double margin = 0;
    for (const TndIDTreeNode* child : node.Children()) {
        const TStageRecord* c = static_cast<const TMeasureBillsIDTreeNode*>(child)->StageRecord();
        if (!c)
            continue;
        // Rounding after each addition keeps binary remainders from piling up over many children.
        // Children without a record count as nothing.
        deal = RoundTotalPrice(digits, deal + floatOf(c->DealTotalPrice()));
        qc = RoundTotalPrice(digits, qc + floatOf(c->QcTotalPrice()));
        pc = RoundTotalPrice(digits, pc + floatOf(c->PcTotalPrice()));
        margin = RoundTotalPrice(digits, margin + floatOf(c->PM_TotalPrice()));
    }
    const double gather = RoundTotalPrice(digits, pc + (deal + qc));
    const auto sum = [&digits](double total, TndValue* value, TndValue* end, TndValue* pre) {
        // An unchanged total is not written again, which spares the record a needless change. When
        // it differs, the value to the end of the period is rewritten with it.
        if (total == floatOf(value))
            return;
        value->SetAsFloat(total);
        end->SetAsFloat(RoundTotalPrice(digits, total + floatOf(pre)));
    };
    sum(deal, record->DealTotalPrice(), record->EndDealTotalPrice(), record->PreDealTotalPrice());
    sum(qc, record->QcTotalPrice(), record->EndQcTotalPrice(), record->PreQcTotalPrice());
    sum(pc, record->PcTotalPrice(), record->EndPcTotalPrice(), record->PrePcTotalPrice());
    sum(gather, record->GatherTotalPrice(), record->EndGatherTotalPrice(), record->PreGatherTotalPrice());
    if (margin != floatOf(record->PM_TotalPrice()))
        record->PM_TotalPrice()->SetAsFloat(margin);
}
