/*
 * Keeps the sums of a stage table in step when a leaf bill's value is stored. The handler that
 * runs before a change refuses writes the round does not take and remembers the kind's quantity
 * and amount. The one that runs after it derives the new amount, carries the differences into the
 * End columns, the ancestors and the gather, and then announces the change to the conductor. Both
 * handlers share that one remembered pair, and they react only to fields resolved beforehand and
 * only while no suspension is open.
 */
#include "measure/measurement/TStageRules.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureConductor.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/Formula.h"

TStageRules::TStageRules(TStageData& stage, IMeasureOwner& owner)
    : m_stage(stage)
    , m_owner(owner)
{
}

// ---- fields and handlers -------------------------------------------------------

void TStageRules::ResolveFields()
{
    TndDataSet& data = m_stage.nddStage();
    size_t i = 0;
    // Three kinds with three columns each fill the nine entries. An entry whose field is null is
    // passed over by ruleFieldOf.
    for (MeasureKind kind : kMeasureKinds) {
        const StageKindColumnNames names = stageKindColumnNames(kind);
        m_ruleFields[i++] = { data.FindField(names.quantity), kind, StageColumn::Quantity };
        m_ruleFields[i++] = { data.FindField(names.formula), kind, StageColumn::Formula };
        m_ruleFields[i++] = { data.FindField(names.totalPrice), kind, StageColumn::TotalPrice };
    }
    // The table may be opened inside a suspension; the last Resume then attaches the handlers
    // instead.
    if (!Suspended())
        attach();
}

void TStageRules::ForgetFields()
{
    m_ruleFields = {};
}

void TStageRules::Suspend()
{
    ++m_suspended;
    detach();
}

void TStageRules::Resume()
{
    // After two Suspend calls the first Resume only lowers the count from 2 to 1, and the second
    // attaches. A Resume without a matching Suspend does nothing, so the count cannot go negative.
    if (m_suspended > 0 && --m_suspended == 0)
        attach();
}

void TStageRules::attach()
{
    TndDataSet& data = m_stage.nddStage();
    data.BeforeValueChange = [this](TndValue* value, const QVariant&, bool&) {
        // The refusal raises EReadOnlyStage before any old figure is read. Only a bookmark column
        // gets past it in a read-only round, and only while the round takes bookmarks.
        if (!TStageData::IsBookmarkValue(value) || !m_stage.TakesBookmarks())
            m_stage.RefuseIfReadOnly();
        beforeValueChange(value);
    };
    data.AfterValueChanged = [this](TndValue* value) { afterValueChanged(value); };
}

void TStageRules::detach()
{
    TndDataSet& data = m_stage.nddStage();
    data.BeforeValueChange = nullptr;
    data.AfterValueChanged = nullptr;
}

const TStageRules::RuleField* TStageRules::ruleFieldOf(const TndValue* value) const
{
    const TndField* field = value->Field();
    // Fields are matched by pointer, so the entries must come from the data set that is currently
    // open.
    for (const RuleField& rule : m_ruleFields)
        if (rule.field && rule.field == field)
            return &rule;
    return nullptr;
}

// ---- the value handlers --------------------------------------------------------

void TStageRules::beforeValueChange(TndValue* value)
{
    const RuleField* rule = ruleFieldOf(value);
    if (!rule)
        return;
    const StageKindColumns c = stageKindColumns(*static_cast<TStageRecord*>(value->DataRecord()), rule->kind);
    // Both figures are kept whichever of the kind's columns changes, because a new quantity or
    // formula can move the amount as well.
    m_oldQuantity = floatOf(c.quantity);
    m_oldTotalPrice = floatOf(c.totalPrice);
}

void TStageRules::afterValueChanged(TndValue* value)
{
    auto& record = *static_cast<TStageRecord*>(value->DataRecord());
    const int billsID = integerOf(record.BillsID());
    // Without a node in the viewed measurement tree the value stays stored, but nothing is summed
    // or announced.
    TMeasureBillsIDTreeNode* node = m_stage.MeasureNodeOf(billsID);
    // Parents' values are sums the rules write themselves.
    if (!node || node->GetHasChildren())
        return;
    if (!node->StageRecord())
        node->SetStageRecord(&record);
    // The table's own sums are finished before the conductor hears of the change.
    if (const RuleField* rule = ruleFieldOf(value)) {
        announce(applyKindRule(*rule, record, *node));
        return;
    }
    // kind keeps its default and both differences stay 0 here, so a receiver has to look at the
    // column before using them.
    TStageValueChange other;
    other.billsID = billsID;
    other.column = StageColumn::Other;
    other.stage = m_stage.Stage();
    other.latestStage = m_owner.IsLatestStage();
    other.record = &record;
    other.node = node;
    announce(other);
}

void TStageRules::announce(const TStageValueChange& change)
{
    if (TBillsMeasureData* measure = m_owner.MeasureData())
        measure->Conductor().StageValueChanged(change);
}

// ---- the rule of a kind --------------------------------------------------------

TStageValueChange TStageRules::applyKindRule(const RuleField& rule, TStageRecord& record, TMeasureBillsIDTreeNode& node)
{
    const MeasureKind kind = rule.kind;
    const RoundingDigits digits = m_owner.MeasureDigits();
    const StageKindColumns c = stageKindColumns(record, kind);
    // The stored quantity becomes the kind's amount; a typed amount is kept.
    if (const std::optional<double> amount = TMeasureConductor::AmountOfQuantity(
            kind, node.GetBillsRecord(), floatOf(c.quantity), integerOf(c.flag), digits))
        updateFloat(c.totalPrice, *amount);
    // The differences are taken only after the amount has been rewritten. If the quantity goes
    // from 10 to 12 and the amount from 50 to 60, dQ is 2 and dA is 10, and an End amount of 150
    // becomes 160.
    const double dQ = floatOf(c.quantity) - m_oldQuantity;
    const double dA = floatOf(c.totalPrice) - m_oldTotalPrice;
    updateFloat(c.endQuantity, RoundQuantity(digits, floatOf(c.endQuantity) + dQ));
    updateFloat(c.endTotalPrice, RoundTotalPrice(digits, floatOf(c.endTotalPrice) + dA));

    // Ancestors receive amounts only; the quantity difference goes no further than the call for
    // the gather.
    switch (kind) {
    case MeasureKind::Deal:
        m_stage.AddToAncestors(node, &TStageRecord::DealTotalPrice, &TStageRecord::EndDealTotalPrice, dA);
        m_stage.AddGatherChange(node, record, dA, dQ);
        break;
    case MeasureKind::Qc:
        m_stage.AddToAncestors(node, &TStageRecord::QcTotalPrice, &TStageRecord::EndQcTotalPrice, dA);
        m_stage.AddGatherChange(node, record, dA, dQ);
        break;
    case MeasureKind::Pc:
        m_stage.AddToAncestors(node, &TStageRecord::PcTotalPrice, &TStageRecord::EndPcTotalPrice, dA);
        // The unit-price change has no quantity of its own in the gather.
        m_stage.AddGatherChange(node, record, dA, 0);
        break;
    case MeasureKind::Gather:
        break;
    }

    TStageValueChange change;
    change.billsID = node.ID();
    change.kind = kind;
    change.column = rule.column;
    change.stage = m_stage.Stage();
    change.latestStage = m_owner.IsLatestStage();
    change.quantityChange = dQ;
    change.amountChange = dA;
    change.record = &record;
    change.node = &node;
    return change;
}

// ---- price changes -------------------------------------------------------------

void TStageRules::RecalculateForPriceChange(int billsID)
{
    // A read-only round keeps the amounts it was reported with.
    TStageRecord* record = m_stage.IsReadOnly() ? nullptr : m_stage.FindRecord(billsID);
    if (!record)
        return;
    // The prices come from the node's bill, so a bill outside the viewed measurement tree is left
    // as it is.
    const TMeasureBillsIDTreeNode* node = m_stage.MeasureNodeOf(billsID);
    const TBillsRecord* bills = node ? node->GetBillsRecord() : nullptr;
    if (!bills)
        return;
    const double price = floatOf(bills->Price());
    const double newPrice = floatOf(bills->NewPrice());
    for (MeasureKind kind : kMeasureKinds)
        recalculateKindForPrice(*record, kind, price, newPrice);
}

void TStageRules::recalculateKindForPrice(TStageRecord& record, MeasureKind kind, double price, double newPrice)
{
    const RoundingDigits digits = m_owner.MeasureDigits();
    const StageKindColumns c = stageKindColumns(record, kind);
    const int flag = integerOf(c.flag);
    if (flag == int(MeasureFlag::Formula)) {
        const FormulaResult result = EvaluateFormula(textOf(c.formula));
        // A formula that yields no value leaves the stored quantity standing, and the amount below
        // is then made from that quantity.
        if (result.value)
            c.quantity->SetAsFloat(RoundQuantity(digits, *result.value));
    }
    // From the Amount flag upwards the amount does not follow the quantity, so a new price leaves
    // it alone.
    if (flag < int(MeasureFlag::Amount)) {
        // The unit-price change's rule turns NewPrice x quantity at once into
        // its own amount.
        const double unitPrice = kind == MeasureKind::Pc ? newPrice : price;
        c.totalPrice->SetAsFloat(RoundTotalPrice(digits, unitPrice * floatOf(c.quantity)));
    }
    // The End values are set here from current plus Pre rather than moved by a difference: a
    // current amount of 60 and a Pre amount of 100 give 160, whatever End held before. This has to
    // follow the writes above, which can change the current figures.
    updateFloat(c.endQuantity, RoundQuantity(digits, floatOf(c.quantity) + floatOf(c.preQuantity)));
    updateFloat(c.endTotalPrice, RoundTotalPrice(digits, floatOf(c.totalPrice) + floatOf(c.preTotalPrice)));
}
