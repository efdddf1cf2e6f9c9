// The ledger's accumulated columns as the measurement keeps them: the
// changes of one edit carried up, "全部计算" copying them from the stage, the
// completion rate, the design-quantity indicator, and the tree walks of the
// measurement grid.

#include "measure/measurement/TBillsMeasureData.h"

#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "measure/measurement/IStageHooks.h"
#include "measure/measurement/TStageData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/TextUtils.h"
#include "project/util/UtilityLib.h"

namespace
{

void clear(TndValue* value)
{
    if (value && !value->IsNull())
        value->Clear();
}

void copyFloat(TndValue* target, const TndValue* source)
{
    if (!source || source->IsNull())
        clear(target);
    else
        updateFloat(target, floatOf(source));
}

void copyText(TndValue* target, const TndValue* source)
{
    if (!source || source->IsNull())
        clear(target);
    else if (!target || target->IsNull() || target->RawText() != source->RawText())
        TMeasureBaseRecord::UpdateStringValue(target, source->AsString());
}

// Asks for the memory of a run of values ahead of their use: the values of
// a record lie together in column order.
void prefetchValues(const TndValue* first, const TndValue* last)
{
    if (!first || !last)
        return;
    for (const char* p = reinterpret_cast<const char*>(first); p <= reinterpret_cast<const char*>(last); p += 64)
        __builtin_prefetch(p);
}

// The tree's records are the ledger's bills records.
TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    return static_cast<TBillsRecord*>(node->GetRecord());
}

// The accumulated columns of one kind in a ledger record.
struct AddColumns {
    TndValue* quantity;
    TndValue* totalPrice;
};

AddColumns addColumns(const TBillsRecord& bills, MeasureKind kind)
{
    switch (kind) {
    case MeasureKind::Deal:
        return { bills.AddDealQuantity(), bills.AddDealTotalPrice() };
    case MeasureKind::Qc:
        return { bills.AddQcQuantity(), bills.AddQcTotalPrice() };
    case MeasureKind::Pc:
        return { bills.AddPcQuantity(), bills.AddPcTotalPrice() };
    }
    return { nullptr, nullptr };
}

} // namespace

// ---- one edit ------------------------------------------------------------------

void TBillsMeasureData::AddDealChange(int id, double amountChange, double quantityChange)
{
    addChange(id, MeasureKind::Deal, amountChange, quantityChange);
}

void TBillsMeasureData::AddQcChange(int id, double amountChange, double quantityChange)
{
    addChange(id, MeasureKind::Qc, amountChange, quantityChange);
}

void TBillsMeasureData::AddPcChange(int id, double amountChange, double quantityChange)
{
    addChange(id, MeasureKind::Pc, amountChange, quantityChange);
}

void TBillsMeasureData::addChange(int id, MeasureKind kind, double amountChange, double quantityChange)
{
    TMeasureBillsIDTreeNode* leaf = nodeOf(id);
    if (!leaf)
        return;
    const RoundingDigits digits = m_owner.MeasureDigits();
    // The unit-price change has no quantity of its own in the gather.
    const double gatherQuantityChange = kind == MeasureKind::Pc ? 0.0 : quantityChange;
    for (TndIDTreeNode* node = leaf; node; node = node->Parent()) {
        TBillsRecord* bills = static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord();
        if (!bills)
            continue;
        const AddColumns add = addColumns(*bills, kind);
        if (node == leaf) {
            updateFloat(add.quantity, RoundQuantity(digits, floatOf(add.quantity) + quantityChange));
            updateFloat(bills->AddGatherQuantity(),
                RoundQuantity(digits, floatOf(bills->AddGatherQuantity()) + gatherQuantityChange));
        }
        updateFloat(add.totalPrice, RoundTotalPrice(digits, floatOf(add.totalPrice) + amountChange));
        updateFloat(bills->AddGatherTotalPrice(),
            RoundTotalPrice(digits, floatOf(bills->AddGatherTotalPrice()) + amountChange));
        UpdateAddDgnPrice(node);
        UpdateAddCompleteRate(node);
    }
}

void TBillsMeasureData::AddPriceMarginChange(int id, double change)
{
    for (TndIDTreeNode* node = nodeOf(id); node; node = node->Parent())
        if (TBillsRecord* bills = static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord())
            updateFloat(bills->PM_AddTotalPrice(), floatOf(bills->PM_AddTotalPrice()) + change);
}

void TBillsMeasureData::UpdateAddCompleteRate(TndIDTreeNode* node)
{
    TBillsRecord* bills = node ? billsOf(node) : nullptr;
    if (!bills)
        return;
    const double base = RoundTotalPrice(m_owner.MeasureDigits(),
        floatOf(bills->TotalPrice()) + floatOf(bills->AddQcTotalPrice()) + floatOf(bills->AddPcTotalPrice()));
    if (base == 0)
        clear(bills->AddCompleteRate());
    else
        updateFloat(bills->AddCompleteRate(), AdvRoundTo(floatOf(bills->AddGatherTotalPrice()) / base * 100, -2));
}

void TBillsMeasureData::UpdateAddDgnPrice(TndIDTreeNode* node)
{
    TBillsRecord* bills = node ? static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord() : nullptr;
    if (!bills)
        return;
    const double design = floatOf(bills->DealDgnQuantity1()) + floatOf(bills->CDgnQuantity1());
    if (design == 0)
        clear(bills->AddDgnPrice());
    else
        updateFloat(bills->AddDgnPrice(), AdvRoundTo(floatOf(bills->AddGatherTotalPrice()) / design, -2));
}

// ---- "全部计算" ----------------------------------------------------------------

void TBillsMeasureData::CalculateAddValues()
{
    if (m_owner.IsMeasureReadOnly())
        return;
    const int count = m_tree->GetCount();
    constexpr int kAhead = 6;
    for (int i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count)
            __builtin_prefetch(m_tree->GetItem(i + 2 * kAhead)->GetRecord());
        if (i + kAhead < count) {
            const auto* ahead = static_cast<const TMeasureBillsIDTreeNode*>(m_tree->GetItem(i + kAhead));
            if (const TBillsRecord* b = billsOf(ahead)) {
                prefetchValues(b->TotalPrice(), b->AddGatherTotalPrice());
                __builtin_prefetch(b->PM_AddTotalPrice());
                __builtin_prefetch(b->AddCompleteRate());
            }
            if (const TStageRecord* r = ahead->StageRecord()) {
                prefetchValues(r->EndDealQuantity(), r->EndGatherTotalPrice());
                prefetchValues(r->PM_PreTotalPrice(), r->PM_TotalPrice());
            }
        }
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(m_tree->GetItem(i));
        TBillsRecord* bills = billsOf(node);
        if (!bills)
            continue;
        const TStageRecord* stage = node->StageRecord();
        const bool leaf = !node->GetHasChildren();
        if (leaf) {
            copyFloat(bills->AddDealQuantity(), stage ? stage->EndDealQuantity() : nullptr);
            copyFloat(bills->AddQcQuantity(), stage ? stage->EndQcQuantity() : nullptr);
            copyText(bills->AddQcBGLCode(), stage ? stage->EndQcBGLCode() : nullptr);
            copyText(bills->AddQcBGLNum(), stage ? stage->EndQcBGLNum() : nullptr);
            copyFloat(bills->AddPcQuantity(), stage ? stage->EndPcQuantity() : nullptr);
            copyText(bills->AddPcBGLCode(), stage ? stage->EndPcBGLCode() : nullptr);
            copyText(bills->AddPcBGLNum(), stage ? stage->EndPcBGLNum() : nullptr);
            copyFloat(bills->AddGatherQuantity(), stage ? stage->EndGatherQuantity() : nullptr);
        }
        copyFloat(bills->AddDealTotalPrice(), stage ? stage->EndDealTotalPrice() : nullptr);
        copyFloat(bills->AddQcTotalPrice(), stage ? stage->EndQcTotalPrice() : nullptr);
        copyFloat(bills->AddPcTotalPrice(), stage ? stage->EndPcTotalPrice() : nullptr);
        copyFloat(bills->AddGatherTotalPrice(), stage ? stage->EndGatherTotalPrice() : nullptr);
        if (stage) {
            updateFloat(
                bills->PM_AddTotalPrice(), floatOf(stage->PM_PreTotalPrice()) + floatOf(stage->PM_TotalPrice()));
            UpdateAddCompleteRate(node);
        } else {
            clear(bills->AddCompleteRate());
            clear(bills->PM_AddTotalPrice());
        }
    }
}

// ---- checks and walks ----------------------------------------------------------

bool TBillsMeasureData::CheckNodeTotals(const TndIDTreeNode* node) const
{
    const auto* measureNode = static_cast<const TMeasureBillsIDTreeNode*>(node);
    const TStageRecord* record = measureNode ? measureNode->StageRecord() : nullptr;
    // A leaf is its own sum.
    if (!record || !node->GetHasChildren())
        return true;
    double deal = 0;
    double qc = 0;
    double gather = 0;
    const int first = node->FlatIndex() + 1;
    const int end = first + node->GetDescendantCount();
    for (int i = first; i < end; ++i) {
        const auto* below = static_cast<const TMeasureBillsIDTreeNode*>(m_tree->GetItem(i));
        const TStageRecord* leaf = below ? below->StageRecord() : nullptr;
        if (!leaf || below->GetHasChildren())
            continue;
        deal += floatOf(leaf->DealTotalPrice());
        qc += floatOf(leaf->QcTotalPrice());
        gather += floatOf(leaf->GatherTotalPrice());
    }
    return m_owner.SameTotalPrice(deal, floatOf(record->DealTotalPrice()))
        && m_owner.SameTotalPrice(qc, floatOf(record->QcTotalPrice()))
        && m_owner.SameTotalPrice(gather, floatOf(record->GatherTotalPrice()));
}

QString TBillsMeasureData::GetBGLCodes(const TndIDTreeNode* node) const
{
    if (!node)
        return {};
    if (!node->GetHasChildren()) {
        const TStageRecord* record = static_cast<const TMeasureBillsIDTreeNode*>(node)->StageRecord();
        return record ? MergeSemicolonList(textOf(record->QcBGLCode()), textOf(record->PcBGLCode())) : QString();
    }
    QString codes;
    for (const TndIDTreeNode* child : node->Children())
        codes = MergeSemicolonList(codes, GetBGLCodes(child));
    return codes;
}

TndIDTreeNode* TBillsMeasureData::FindZJJLNode(TndIDTreeNode* node) const
{
    const ICertificateHook* certificates = m_owner.Certificates();
    if (!node || !certificates)
        return nullptr;
    if (certificates->HasCertificate(node->ID()))
        return node;
    const int first = node->FlatIndex() + 1;
    const int end = first + node->GetDescendantCount();
    for (int i = first; i < end; ++i)
        if (TndIDTreeNode* below = m_tree->GetItem(i); below && certificates->HasCertificate(below->ID()))
            return below;
    for (TndIDTreeNode* p = node->Parent(); p; p = p->Parent())
        if (certificates->HasCertificate(p->ID()))
            return p;
    return nullptr;
}

void TBillsMeasureData::MoveCurMeasureFlagsToHistory()
{
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        TBillsRecord* bills = static_cast<TBillsIDTreeNode*>(m_tree->GetItem(i))->GetBillsRecord();
        if (!bills)
            continue;
        if (booleanOf(bills->CurHasMeasure()))
            TMeasureBaseRecord::UpdateBooleanValue(bills->HisHasMeasure(), true);
        TMeasureBaseRecord::UpdateBooleanValue(bills->CurHasMeasure(), false);
    }
}

void TBillsMeasureData::ExpandToLevel(int level)
{
    m_tree->SetExpandLevel(level);
}

void TBillsMeasureData::ExpandToLeafXmj()
{
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        TndIDTreeNode* node = m_tree->GetItem(i);
        TndIDTreeNode* parent = node->Parent();
        if (!parent)
            continue;
        const TBillsRecord* bills = static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord();
        parent->SetExpanded(!bills || textOf(bills->B_Code()).isEmpty());
    }
}

void TBillsMeasureData::ExpandMeasured()
{
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(m_tree->GetItem(i));
        if (!node->Parent())
            continue;
        const TStageRecord* record = node->StageRecord();
        node->SetExpanded(record && floatOf(record->GatherTotalPrice()) != 0);
    }
}
