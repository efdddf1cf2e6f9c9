/*
 * Keeps the ledger's accumulated columns in step with the measured stage, in two ways. A single
 * edit adds its difference to the bill and walks up the parents, while the full calculation
 * overwrites the columns of every bill from the End values of its linked stage record. The derived
 * rate and design price read the accumulated amounts, so they are computed after those are
 * written. The stage records are reached through the tree's nodes, so the links must be current
 * before the full calculation or the measured flags run.
 */
#include "measure/measurement/TBillsMeasureCalc.h"

#include "dataset/TndValue.h"
#include "measure/measurement/IMeasureOwner.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/UtilityLib.h"

namespace
{

// A value that is already null is left alone, so clearing it again causes no write.
void clear(TndValue* value)
{
    if (value && !value->IsNull())
        value->Clear();
}

// Null is carried over as null instead of 0. A source of 0 leaves a null target null, because
// updateFloat counts null as 0 and sees no difference.
void copyFloat(TndValue* target, const TndValue* source)
{
    if (!source || source->IsNull())
        clear(target);
    else
        updateFloat(target, floatOf(source));
}

// The raw texts are compared first, so an unchanged list is neither converted nor written.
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
    // Prefetching is only a hint to the processor: a wrong distance or range costs time but cannot
    // change a result. One request is made per 64 bytes.
    for (const char* p = reinterpret_cast<const char*>(first); p <= reinterpret_cast<const char*>(last); p += 64)
        __builtin_prefetch(p);
}

// Asks for the memory of an object ahead of its use.
void prefetchObject(const void* object, size_t size)
{
    if (!object)
        return;
    const char* p = static_cast<const char*>(object);
    for (size_t at = 0; at < size; at += 64)
        __builtin_prefetch(p + at);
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
    case MeasureKind::Gather:
        return { bills.AddGatherQuantity(), bills.AddGatherTotalPrice() };
    }
    return { nullptr, nullptr };
}

} // namespace

TBillsMeasureCalc::TBillsMeasureCalc(IMeasureOwner& owner, TMeasureBillsIDTree& tree)
    : m_owner(owner)
    , m_tree(tree)
{
}

// ---- one edit ------------------------------------------------------------------

void TBillsMeasureCalc::AddKindChange(int id, MeasureKind kind, double amountChange, double quantityChange)
{
    TndIDTreeNode* leaf = m_tree.FindNode(id);
    if (!leaf)
        return;
    // Read once, so the whole walk up to the root rounds with the same digits.
    const RoundingDigits digits = m_owner.MeasureDigits();
    // The unit-price change has no quantity of its own in the gather.
    const double gatherQuantityChange = kind == MeasureKind::Pc ? 0.0 : quantityChange;
    // The same difference is added at every level instead of summing the children again: an amount
    // raised from 100 to 130 adds 30 to the bill, its parent and so on to the root. A node without
    // a record is passed over and the walk goes on above it.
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
        // Rounding after each addition keeps binary remainders from building up over many edits.
        updateFloat(add.totalPrice, RoundTotalPrice(digits, floatOf(add.totalPrice) + amountChange));
        updateFloat(bills->AddGatherTotalPrice(),
            RoundTotalPrice(digits, floatOf(bills->AddGatherTotalPrice()) + amountChange));
        // Both read the gather amount stored just above, and the rate also reads the Qc and Pc
        // amounts, so they come after the writes.
        UpdateAddDgnPrice(node);
        UpdateAddCompleteRate(node);
    }
}

void TBillsMeasureCalc::AddPriceMarginChange(int id, double change)
{
    for (TndIDTreeNode* node = m_tree.FindNode(id); node; node = node->Parent())
        if (TBillsRecord* bills = static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord())
            updateFloat(bills->PM_AddTotalPrice(), floatOf(bills->PM_AddTotalPrice()) + change);
}

void TBillsMeasureCalc::UpdateAddCompleteRate(TndIDTreeNode* node)
{
    TBillsRecord* bills = node ? billsOf(node) : nullptr;
    if (!bills)
        return;
    // The base is the contract amount plus the accumulated changes of quantity and unit price.
    // With 1000 + 200 + 0 = 1200 and a gather of 300, the rate is 300 / 1200 * 100 = 25.
    const double base = RoundTotalPrice(m_owner.MeasureDigits(),
        floatOf(bills->TotalPrice()) + floatOf(bills->AddQcTotalPrice()) + floatOf(bills->AddPcTotalPrice()));
    // Without a base there is no rate: the column becomes null, which also avoids dividing by
    // zero.
    if (base == 0)
        clear(bills->AddCompleteRate());
    else
        updateFloat(bills->AddCompleteRate(), AdvRoundTo(floatOf(bills->AddGatherTotalPrice()) / base * 100, -2));
}

void TBillsMeasureCalc::UpdateAddDgnPrice(TndIDTreeNode* node)
{
    TBillsRecord* bills = node ? static_cast<TBillsIDTreeNode*>(node)->GetBillsRecord() : nullptr;
    if (!bills)
        return;
    // Both design quantities together form the divisor: 40 + 10 = 50 with a gather amount of 300
    // gives 6. A sum of 0 leaves the price null.
    const double design = floatOf(bills->DealDgnQuantity1()) + floatOf(bills->CDgnQuantity1());
    if (design == 0)
        clear(bills->AddDgnPrice());
    else
        updateFloat(bills->AddDgnPrice(), AdvRoundTo(floatOf(bills->AddGatherTotalPrice()) / design, -2));
}

// ---- "全部计算" ----------------------------------------------------------------

void TBillsMeasureCalc::CalculateAddValues()
{
    // A read-only view must not overwrite the ledger: the End values of an earlier period would
    // replace those of the latest one.
    if (m_owner.IsMeasureReadOnly())
        return;
    const int count = m_tree.GetCount();
    // Each node leads to its records, and they to their values: the memory
    // of each is asked for a step ahead of the one that needs it.
    constexpr int kAhead = 4;
    for (int i = 0; i < count; ++i) {
        // The three distances form a chain: at i = 0 the node at 12, the records of the node at 8
        // and the values of the node at 4 are requested. Each step reads pointers that an earlier
        // step has asked for, and each has its own bound for the end of the list.
        if (i + 3 * kAhead < count)
            __builtin_prefetch(m_tree.GetItem(i + 3 * kAhead));
        if (i + 2 * kAhead < count) {
            const auto* ahead = static_cast<const TMeasureBillsIDTreeNode*>(m_tree.GetItem(i + 2 * kAhead));
            prefetchObject(ahead->GetRecord(), sizeof(TBillsRecord));
            prefetchObject(ahead->StageRecord(), sizeof(TStageRecord));
        }
        if (i + kAhead < count) {
            const auto* ahead = static_cast<const TMeasureBillsIDTreeNode*>(m_tree.GetItem(i + kAhead));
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
        auto* node = static_cast<TMeasureBillsIDTreeNode*>(m_tree.GetItem(i));
        TBillsRecord* bills = billsOf(node);
        if (!bills)
            continue;
        // May be nullptr for a bill without a stage record; the copies below then clear their
        // targets.
        const TStageRecord* stage = node->StageRecord();
        const bool leaf = !node->GetHasChildren();
        // Quantities and change-order lists are copied on leaves only; those of a parent stay as
        // they are, while amounts are copied at every level.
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
            // There is no End column to copy for the margin, so it is the earlier total plus the
            // current one: 12.5 + 3.25 = 15.75. A null part counts as 0.
            updateFloat(
                bills->PM_AddTotalPrice(), floatOf(stage->PM_PreTotalPrice()) + floatOf(stage->PM_TotalPrice()));
            UpdateAddCompleteRate(node);
        } else {
            clear(bills->AddCompleteRate());
            clear(bills->PM_AddTotalPrice());
        }
    }
}

// ---- measured flags ------------------------------------------------------------

void TBillsMeasureCalc::UpdateCurHasMeasure(TndIDTreeNode& node)
{
    // Goes from the node upwards because a parent reads its children's flags, which must already
    // be settled at the level below.
    for (TndIDTreeNode* n = &node; n; n = n->Parent()) {
        auto* current = static_cast<TMeasureBillsIDTreeNode*>(n);
        TBillsRecord* bills = billsOf(current);
        if (!bills)
            continue;
        // Worked out afresh instead of only being set, so removing the last measured value also
        // takes the flag back from the ancestors, unless another child still has it.
        bool measured = false;
        if (current->GetHasChildren()) {
            for (const TndIDTreeNode* child : current->Children()) {
                const TBillsRecord* childBills = billsOf(child);
                if (childBills && booleanOf(childBills->CurHasMeasure())) {
                    measured = true;
                    break;
                }
            }
        } else if (const TStageRecord* record = current->StageRecord()) {
            // The six values are tested one by one, not as a sum: amounts of 100 in Qc and -100 in
            // Pc cancel out but still count as measured. Amounts are included because one can be
            // typed without a quantity.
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
