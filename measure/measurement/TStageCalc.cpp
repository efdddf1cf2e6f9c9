#include "measure/measurement/TStageCalc.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/Formula.h"

#include <vector>

namespace
{

// Asks for the memory of a run of values ahead of their use: the values of
// a record lie together in column order.
bool isNull(const TndValue* value)
{
    return !value || value->IsNull();
}

void prefetchValues(const TndValue* first, const TndValue* last)
{
    if (!first || !last)
        return;
    for (const char* p = reinterpret_cast<const char*>(first); p <= reinterpret_cast<const char*>(last); p += 64)
        __builtin_prefetch(p);
}

void prefetchObject(const void* object, size_t size)
{
    if (!object)
        return;
    const char* p = static_cast<const char*>(object);
    for (size_t at = 0; at < size; at += 64)
        __builtin_prefetch(p + at);
}

// The record objects of a node, whose column tables lead to the values.
void prefetchRecords(const TndIDTreeNode* node)
{
    const auto* measureNode = static_cast<const TMeasureBillsIDTreeNode*>(node);
    prefetchObject(measureNode->StageRecord(), sizeof(TStageRecord));
    if (!node->GetHasChildren())
        prefetchObject(node->GetRecord(), sizeof(TBillsRecord));
}

void prefetchNode(const TndIDTreeNode* node)
{
    const auto* measureNode = static_cast<const TMeasureBillsIDTreeNode*>(node);
    const TStageRecord* record = measureNode->StageRecord();
    if (!record)
        return;
    prefetchValues(record->DealQuantity(), record->EndGatherTotalPrice());
    if (!node->GetHasChildren()) {
        const auto* bills = static_cast<const TBillsRecord*>(node->GetRecord());
        prefetchValues(bills->Price(), bills->NewPrice());
        __builtin_prefetch(bills->CalcType());
    }
}

} // namespace

TStageCalc::TStageCalc(TStageData& stage)
    : m_stage(stage)
    , m_digits(stage.Owner().MeasureDigits())
{
}

void TStageCalc::CalculateXmjTotals()
{
    TBillsMeasureData* measure = m_stage.Owner().MeasureData();
    // A read-only round keeps the figures it was reported with.
    if (!m_stage.IsOpen() || !m_stage.IsViewedStage() || !measure || !measure->Tree().Active() || m_stage.IsReadOnly())
        return;
    TMeasureBillsIDTree& tree = measure->Tree();
    // Every parent gets a record; new ones are added in one bracket, so the
    // index is sorted once.
    std::vector<TMeasureBillsIDTreeNode*> withoutRecord;
    for (int i = 0; i < tree.GetCount(); ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        if (node->GetHasChildren() && !node->StageRecord())
            withoutRecord.push_back(node);
    }
    if (!withoutRecord.empty()) {
        TStageData::UpdateGuard bracket(m_stage);
        for (TMeasureBillsIDTreeNode* node : withoutRecord)
            node->SetStageRecord(m_stage.LocateOrAddRecord(node->ID()));
    }
    // The rules stay out of the way; the data set's views hear of the
    // changed rows once at the end. Nothing below changes an index key, so
    // the indexes need no rebuilding.
    TStageData::RulesOff rulesOff(m_stage);
    struct ControlsGuard {
        TndDataSet& dataSet;
        explicit ControlsGuard(TndDataSet& d)
            : dataSet(d)
        {
            dataSet.DisableControls();
        }
        ~ControlsGuard() { dataSet.EnableControls(); }
    } controls(m_stage.nddStage());
    // Backwards through the tree order every node comes after all of its
    // descendants: children are done before their parent sums them.
    // Each node leads to its records, and they to their values: the memory
    // of each is asked for a step ahead of the one that needs it.
    constexpr int kAhead = 4;
    for (int i = tree.GetCount() - 1; i >= 0; --i) {
        if (i >= 3 * kAhead)
            __builtin_prefetch(tree.GetItem(i - 3 * kAhead));
        if (i >= 2 * kAhead)
            prefetchRecords(tree.GetItem(i - 2 * kAhead));
        if (i >= kAhead)
            prefetchNode(tree.GetItem(i - kAhead));
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(tree.GetItem(i));
        if (node->GetHasChildren())
            calculateParent(*node);
        else if (TStageRecord* record = node->StageRecord())
            calculateLeaf(*node, *record);
    }
}

void TStageCalc::calculateLeaf(TMeasureBillsIDTreeNode& node, TStageRecord& record)
{
    const RoundingDigits& digits = m_digits;
    // The tree's records are the ledger's bills records.
    const auto* bills = static_cast<const TBillsRecord*>(node.GetRecord());
    const int calcType = bills ? integerOf(bills->CalcType()) : 0;
    const double price = bills ? floatOf(bills->Price()) : 0;
    const double newPrice = bills ? floatOf(bills->NewPrice()) : 0;
    for (MeasureKind kind : { MeasureKind::Deal, MeasureKind::Pc, MeasureKind::Qc }) {
        const StageKindColumns c = stageKindColumns(record, kind);
        // A kind without any value stays without: its amounts and End
        // values would all be 0.
        if (isNull(c.quantity) && isNull(c.totalPrice) && isNull(c.formula) && isNull(c.preQuantity)
            && isNull(c.preTotalPrice) && isNull(c.endQuantity) && isNull(c.endTotalPrice))
            continue;
        // A typed amount is kept as typed; the others follow their quantity.
        if (calcType == 0 && integerOf(c.flag) != int(MeasureFlag::Amount)) {
            if (c.formula && !c.formula->IsNull() && !c.formula->AsString().isEmpty()) {
                const FormulaResult result = EvaluateFormula(c.formula->AsString());
                if (result.value)
                    updateFloat(c.quantity, RoundQuantity(digits, *result.value));
            }
            // The unit-price change is paid on the difference of the prices,
            // as its edit rule computes it.
            const double unitPrice = kind == MeasureKind::Pc ? newPrice - price : price;
            updateFloat(c.totalPrice, RoundTotalPrice(digits, unitPrice * floatOf(c.quantity)));
        }
        updateFloat(c.endQuantity, RoundQuantity(digits, floatOf(c.quantity) + floatOf(c.preQuantity)));
        updateFloat(c.endTotalPrice, RoundTotalPrice(digits, floatOf(c.totalPrice) + floatOf(c.preTotalPrice)));
    }
    const double gatherQuantity = RoundQuantity(digits, floatOf(record.DealQuantity()) + floatOf(record.QcQuantity()));
    const double gatherTotal = RoundTotalPrice(
        digits, floatOf(record.DealTotalPrice()) + floatOf(record.QcTotalPrice()) + floatOf(record.PcTotalPrice()));
    updateFloat(record.GatherQuantity(), gatherQuantity);
    updateFloat(record.GatherTotalPrice(), gatherTotal);
    updateFloat(
        record.EndGatherQuantity(), RoundQuantity(digits, gatherQuantity + floatOf(record.PreGatherQuantity())));
    updateFloat(
        record.EndGatherTotalPrice(), RoundTotalPrice(digits, gatherTotal + floatOf(record.PreGatherTotalPrice())));
    updateFloat(record.PM_TotalPrice(), RoundTotalPrice(digits, gatherQuantity * m_stage.MaterialDeltaSum(node.ID())));
}

void TStageCalc::calculateParent(TMeasureBillsIDTreeNode& node)
{
    const RoundingDigits& digits = m_digits;
    TStageRecord* record = node.StageRecord();
    if (!record)
        return;
    double deal = 0;
    double qc = 0;
    double pc = 0;
    double margin = 0;
    for (const TndIDTreeNode* child : node.Children()) {
        const TStageRecord* c = static_cast<const TMeasureBillsIDTreeNode*>(child)->StageRecord();
        if (!c)
            continue;
        // A running sum is rounded already: adding 0 leaves it as it is.
        const auto add = [&digits](double& sum, const TndValue* value) {
            if (const double x = floatOf(value); x != 0)
                sum = RoundTotalPrice(digits, sum + x);
        };
        add(deal, c->DealTotalPrice());
        add(qc, c->QcTotalPrice());
        add(pc, c->PcTotalPrice());
        add(margin, c->PM_TotalPrice());
    }
    const double gather = RoundTotalPrice(digits, pc + (deal + qc));
    const auto sum = [&digits](double total, TndValue* value, TndValue* end, TndValue* pre) {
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
