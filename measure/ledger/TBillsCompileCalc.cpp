/*
 * Keeps the amounts, quantities and design prices of the bill tree in step between leaves and
 * ancestors. An edit enters at RecalculateComponent, which works out the leaves of the branch and
 * adds the difference between new and remembered amount to the ancestors. RecalculateNode
 * recomputes a branch bottom-up and carries the change at its top upwards, while CalculateAll sums
 * the tree afresh. Carried differences are right only while the remembered amounts equal what the
 * ancestors already contain, so they are stored before an edit and again after each recalculation.
 */
#include "measure/ledger/TBillsCompileCalc.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TBillsData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

#include <utility>

namespace
{

TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    // The cast is unchecked: the records behind this tree have to be TBillsRecord objects. A null
    // node gives null, so callers test the result only.
    return node ? static_cast<TBillsRecord*>(node->GetRecord()) : nullptr;
}

double valueOf(const TndValue* value)
{
    // A missing value counts as 0, so the sums below need no test for each field.
    return value ? value->AsFloat() : 0;
}

// How the amounts of a leaf come about: 0 price times quantity, 1 typed.
int calcTypeOf(const TBillsRecord& record)
{
    // A record without a CalcType value is treated as price times quantity.
    return record.CalcType() ? record.CalcType()->AsInteger() : 0;
}

const TBillsIDTreeNode* billsNodeOf(const TBillsCompileData& compile, int id)
{
    return static_cast<const TBillsIDTreeNode*>(compile.Tree().FindNode(id));
}

void writeFloat(TndValue* value, double x)
{
    TMeasureBaseRecord::UpdateFloatValue(value, x);
}

// Detaches the view's value handlers for as long as it lives.
class DetachedValueHandlers
{
public:
    // AfterValueChanged is always taken off; BeforeValueChange only if `before` is true.
    // std::exchange leaves the view with an empty handler, and this object owns the original until
    // it is destroyed.
    DetachedValueHandlers(TndDataView& view, bool before)
        : m_view(view)
        , m_before(before ? std::exchange(view.BeforeValueChange, nullptr) : nullptr)
        , m_after(std::exchange(view.AfterValueChanged, nullptr))
        , m_restoreBefore(before)
    {
    }
    ~DetachedValueHandlers()
    {
        // If BeforeValueChange was left attached, m_before is empty, and putting it back would
        // wipe out the handler still in use.
        if (m_restoreBefore)
            m_view.BeforeValueChange = std::move(m_before);
        m_view.AfterValueChanged = std::move(m_after);
    }
    // A copy would give the handlers back at the end of its own life, while the original still
    // needs them detached.
    DetachedValueHandlers(const DetachedValueHandlers&) = delete;
    DetachedValueHandlers& operator=(const DetachedValueHandlers&) = delete;

private:
    TndDataView& m_view;
    TndAllowValueEvent m_before;
    TndValueEvent m_after;
    bool m_restoreBefore;
};

} // namespace

TBillsCompileCalc::TBillsCompileCalc(TBillsCompileData& compile)
    : m_compile(compile)
{
}

// ---- one component after an edit ----------------------------------------------

void TBillsCompileCalc::RecalculateComponent(BillsComponent component, int id)
{
    const TBillsIDTreeNode* node = billsNodeOf(m_compile, id);
    if (!billsOf(node))
        return;
    // The branch's nodes follow each other in the flat list in tree order:
    // the leaves are done in that order, then every parent's design price,
    // which depends only on its own sums (a tree may be very deep, so no
    // recursion).
    const TndIDTree& tree = m_compile.Tree();
    // Flat position 5 with 3 descendants covers 5 to 8; a leaf has no descendants and covers only
    // itself.
    const int first = node->FlatIndex();
    const int last = first + node->GetDescendantCount();
    for (int i = first; i <= last; ++i) {
        const TndIDTreeNode* item = tree.GetItem(i);
        if (!item->GetHasChildren())
            recalculateLeafComponent(*item, component);
    }
    for (int i = last; i >= first; --i) {
        const TndIDTreeNode* item = tree.GetItem(i);
        if (TBillsRecord* record = billsOf(item); record && item->GetHasChildren())
            UpdateDgnPrice(*record);
    }
}

void TBillsCompileCalc::recalculateLeafComponent(const TndIDTreeNode& node, BillsComponent component)
{
    TBillsRecord* record = billsOf(&node);
    if (!record)
        return;
    const RoundingDigits digits = m_compile.Digits();
    TndValue* amount = componentAmount(*record, component);
    if (calcTypeOf(*record) == 0)
        writeFloat(
            amount, RoundTotalPrice(digits, valueOf(record->Price()) * valueOf(componentQuantity(*record, component))));
    // The total quantity is written even if the amount stays the same: at price 0 a quantity going
    // from 5 to 8 changes no amount and would be missed by the test below.
    writeFloat(record->Quantity(),
        RoundQuantity(
            digits, valueOf(record->OrgQuantity()) + valueOf(record->MisQuantity()) + valueOf(record->OthQuantity())));
    const double now = valueOf(amount);
    // The remembered amount is compared, not the value found on entry, because a typed amount
    // already stands in the record by now. With 100 remembered and 120 typed, the ancestors
    // receive 20.
    const double before = rememberedAmount(*record, component);
    if (now != before) {
        addToAncestors(node.GetParentID(), component, now - before);
        writeFloat(record->TotalPrice(),
            RoundTotalPrice(digits,
                valueOf(record->OrgTotalPrice()) + valueOf(record->MisTotalPrice())
                    + valueOf(record->OthTotalPrice())));
        // Stored once the difference has been passed up; otherwise the next recalculation would
        // add the same difference to the ancestors again.
        setRememberedAmount(*record, component, now);
    }
    UpdateDgnPrice(*record);
}

void TBillsCompileCalc::addToAncestors(int id, BillsComponent component, double change)
{
    const RoundingDigits digits = m_compile.Digits();
    // A node without a record is skipped, but the walk goes on, so the ancestors above it still
    // get the change.
    for (const TndIDTreeNode* node = billsNodeOf(m_compile, id); node; node = node->Parent()) {
        TBillsRecord* record = billsOf(node);
        if (!record)
            continue;
        TndValue* amount = componentAmount(*record, component);
        // Siblings are not read again: if a child rises by 20, a parent amount of 350 becomes 370,
        // whatever the other children hold.
        writeFloat(amount, RoundTotalPrice(digits, valueOf(amount) + change));
        writeFloat(record->TotalPrice(), RoundTotalPrice(digits, change + valueOf(record->TotalPrice())));
        UpdateDgnPrice(*record);
    }
}

void TBillsCompileCalc::UpdateDgnPrice(TBillsRecord& record) const
{
    const RoundingDigits digits = m_compile.Digits();
    TndValue* price = record.DgnPrice();
    if (!price)
        return;
    const double designQuantity = valueOf(record.DgnQuantity1());
    // The test uses the rounded quantity, the division below the unrounded one. With two decimals
    // kept, 0.004 counts as 0 and the price is emptied instead of becoming a huge figure.
    if (RoundQuantity(digits, designQuantity) == 0) {
        if (!price->IsNull())
            price->Clear();
        return;
    }
    writeFloat(price, RoundPrice(digits, valueOf(record.TotalPrice()) / designQuantity));
}

// ---- remembered amounts ----------------------------------------------------------

void TBillsCompileCalc::RememberAmounts(TBillsRecord& record)
{
    for (const BillsComponent component : kBillsComponents)
        setRememberedAmount(record, component, componentAmountValue(record, component));
}

void TBillsCompileCalc::RememberAmounts() const
{
    // This goes over the data set and not the tree, so it does not depend on the tree's nodes.
    TndDataSet& bills = m_compile.BillsData().nddBills();
    for (int i = 0; i < bills.RecordCount(); ++i)
        RememberAmounts(*static_cast<TBillsRecord*>(bills.Records(i)));
}

void TBillsCompileCalc::rememberBranch(const TndIDTreeNode& node) const
{
    const int last = node.FlatIndex() + node.GetDescendantCount();
    for (int i = node.FlatIndex(); i <= last; ++i) {
        if (TBillsRecord* record = billsOf(m_compile.Tree().GetItem(i)))
            RememberAmounts(*record);
    }
}

// ---- bottom-up recalculation ---------------------------------------------------

void TBillsCompileCalc::calculateLeaf(TBillsRecord& record) const
{
    // Nothing is passed up from here. The ancestors are either summed later in the same range or
    // get the branch's difference from RecalculateNode.
    const RoundingDigits digits = m_compile.Digits();
    // A leaf whose amounts were typed (CalcType 1) keeps them.
    if (calcTypeOf(record) == 0) {
        const double price = valueOf(record.Price());
        for (const BillsComponent component : kBillsComponents)
            writeFloat(componentAmount(record, component),
                RoundTotalPrice(digits, price * valueOf(componentQuantity(record, component))));
    }
    writeFloat(record.Quantity(),
        RoundQuantity(
            digits, valueOf(record.OrgQuantity()) + valueOf(record.MisQuantity()) + valueOf(record.OthQuantity())));
    writeFloat(record.TotalPrice(),
        RoundTotalPrice(digits,
            valueOf(record.OrgTotalPrice()) + valueOf(record.MisTotalPrice()) + valueOf(record.OthTotalPrice())));
    UpdateDgnPrice(record);
}

void TBillsCompileCalc::calculateParent(const TndIDTreeNode& node) const
{
    TBillsRecord* record = billsOf(&node);
    if (!record)
        return;
    double org = 0;
    double mis = 0;
    double oth = 0;
    // Only direct children are read. Each must be finished already, since its amounts stand for
    // everything below it.
    for (const TndIDTreeNode* child : node.Children()) {
        if (const TBillsRecord* childRecord = billsOf(child)) {
            org += valueOf(childRecord->OrgTotalPrice());
            mis += valueOf(childRecord->MisTotalPrice());
            oth += valueOf(childRecord->OthTotalPrice());
        }
    }
    const RoundingDigits digits = m_compile.Digits();
    writeFloat(record->OrgTotalPrice(), RoundTotalPrice(digits, org));
    writeFloat(record->MisTotalPrice(), RoundTotalPrice(digits, mis));
    writeFloat(record->OthTotalPrice(), RoundTotalPrice(digits, oth));
    // The total is made from the unrounded sums, not from the three rounded amounts just written.
    // A parent's Quantity is not touched.
    writeFloat(record->TotalPrice(), RoundTotalPrice(digits, oth + (org + mis)));
    UpdateDgnPrice(*record);
}

void TBillsCompileCalc::calculateRange(int first, int last) const
{
    // Backwards through the tree order every node comes after all of its
    // descendants: children are done before their parent sums them, without
    // recursion however deep the tree is.
    const TndIDTree& tree = m_compile.Tree();
    for (int i = last; i >= first; --i) {
        const TndIDTreeNode* node = tree.GetItem(i);
        if (node->GetHasChildren())
            calculateParent(*node);
        else if (TBillsRecord* record = billsOf(node))
            calculateLeaf(*record);
    }
}

void TBillsCompileCalc::calculateBranch(const TndIDTreeNode& node) const
{
    calculateRange(node.FlatIndex(), node.FlatIndex() + node.GetDescendantCount());
}

void TBillsCompileCalc::CalculateAll()
{
    // With the handlers detached, the writes below cannot start RecalculateComponent, which would
    // add differences to ancestors that are being summed afresh.
    DetachedValueHandlers detached(m_compile.ndvBillsCompile(), true);
    // An empty tree gives the range 0 to -1, for which the loop does not run.
    calculateRange(0, m_compile.Tree().GetCount() - 1);
    RememberAmounts();
}

void TBillsCompileCalc::RecalculateNode(int id)
{
    const TBillsIDTreeNode* node = billsNodeOf(m_compile, id);
    TBillsRecord* record = billsOf(node);
    if (!record)
        return;
    // The old amounts must be read before calculateBranch overwrites them. The component serves as
    // the index, so its numeric values have to stay within 0 to 2.
    double before[3];
    for (const BillsComponent component : kBillsComponents)
        before[static_cast<int>(component)] = componentAmountValue(*record, component);
    calculateBranch(*node);
    // The branch's new amounts become the base for later edits, because the loop below brings the
    // ancestors up to them.
    rememberBranch(*node);

    // Amounts going from 100, 0, 50 to 130, 0, 40 give changes of 30, 0 and -10, so each
    // ancestor's total rises by 20.
    double change[3];
    for (const BillsComponent component : kBillsComponents)
        change[static_cast<int>(component)]
            = componentAmountValue(*record, component) - before[static_cast<int>(component)];
    const double total = change[0] + change[1] + change[2];
    const RoundingDigits digits = m_compile.Digits();
    for (const TndIDTreeNode* ancestor = node->Parent(); ancestor; ancestor = ancestor->Parent()) {
        TBillsRecord* above = billsOf(ancestor);
        if (!above)
            continue;
        for (const BillsComponent component : kBillsComponents) {
            TndValue* amount = componentAmount(*above, component);
            writeFloat(amount, RoundTotalPrice(digits, valueOf(amount) + change[static_cast<int>(component)]));
        }
        writeFloat(above->TotalPrice(), RoundTotalPrice(digits, valueOf(above->TotalPrice()) + total));
        const double designQuantity = valueOf(above->DgnQuantity1());
        if (designQuantity != 0)
            writeFloat(above->DgnPrice(), RoundPrice(digits, valueOf(above->TotalPrice()) / designQuantity));
    }
}

// ---- lock flags before a save --------------------------------------------------

void TBillsCompileCalc::FixLockFlags()
{
    // Only AfterValueChanged is detached: its handler spreads a changed LockedInfo to the nodes
    // below, whereas here each record is judged by its own flags.
    DetachedValueHandlers detached(m_compile.ndvBillsCompile(), false);
    for (int i = 0; i < m_compile.Tree().GetCount(); ++i) {
        TBillsRecord* record = billsOf(m_compile.Tree().GetItem(i));
        if (record && record->LockedLevel() && record->LockedLevel()->AsBoolean() && record->LockedInfo()
            && !record->LockedInfo()->AsBoolean())
            record->LockedInfo()->SetAsBoolean(true);
    }
}
