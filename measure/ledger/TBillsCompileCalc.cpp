// The calculations of the ledger: one component after an edit (its change
// carried up through every ancestor), one branch after a structural change,
// and the whole ledger bottom-up ("台账计算").

#include "measure/ledger/TBillsCompileData.h"

#include "dataset/TndDataSet.h"
#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsData.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"

#include <utility>

namespace
{

TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    return node ? static_cast<TBillsRecord*>(node->GetRecord()) : nullptr;
}

double valueOf(const TndValue* value)
{
    return value ? value->AsFloat() : 0;
}

// How the amounts of a leaf come about: 0 price times quantity, 1 typed.
int calcTypeOf(const TBillsRecord& record)
{
    return record.CalcType() ? record.CalcType()->AsInteger() : 0;
}

void writeFloat(TndValue* value, double x)
{
    TMeasureBaseRecord::UpdateFloatValue(value, x);
}

// Detaches the view's value handlers for as long as it lives.
class DetachedValueHandlers
{
public:
    DetachedValueHandlers(TndDataView& view, bool before)
        : m_view(view)
        , m_before(before ? std::exchange(view.BeforeValueChange, nullptr) : nullptr)
        , m_after(std::exchange(view.AfterValueChanged, nullptr))
        , m_restoreBefore(before)
    {
    }
    ~DetachedValueHandlers()
    {
        if (m_restoreBefore)
            m_view.BeforeValueChange = std::move(m_before);
        m_view.AfterValueChanged = std::move(m_after);
    }
    DetachedValueHandlers(const DetachedValueHandlers&) = delete;
    DetachedValueHandlers& operator=(const DetachedValueHandlers&) = delete;

private:
    TndDataView& m_view;
    TndAllowValueEvent m_before;
    TndValueEvent m_after;
    bool m_restoreBefore;
};

} // namespace

// ---- one component after an edit ----------------------------------------------

void TBillsCompileData::RecalculateComponent(Component component, int id)
{
    const TBillsIDTreeNode* node = nodeOf(id);
    TBillsRecord* record = billsOf(node);
    if (!record)
        return;
    if (node->GetHasChildren()) {
        for (const TndIDTreeNode* child : node->Children())
            RecalculateComponent(component, child->ID());
        updateDgnPrice(*record);
        return;
    }

    const RoundingDigits digits = Digits();
    TndValue* amount = componentAmount(*record, component);
    if (calcTypeOf(*record) == 0)
        writeFloat(
            amount, RoundTotalPrice(digits, valueOf(record->Price()) * valueOf(componentQuantity(*record, component))));
    writeFloat(record->Quantity(),
        RoundQuantity(
            digits, valueOf(record->OrgQuantity()) + valueOf(record->MisQuantity()) + valueOf(record->OthQuantity())));
    const double now = valueOf(amount);
    const double before = rememberedAmount(*record, component);
    if (now != before) {
        addToAncestors(node->GetParentID(), component, now - before);
        writeFloat(record->TotalPrice(),
            RoundTotalPrice(digits,
                valueOf(record->OrgTotalPrice()) + valueOf(record->MisTotalPrice())
                    + valueOf(record->OthTotalPrice())));
        setRememberedAmount(*record, component, now);
    }
    updateDgnPrice(*record);
}

void TBillsCompileData::addToAncestors(int id, Component component, double change)
{
    const RoundingDigits digits = Digits();
    for (const TndIDTreeNode* node = nodeOf(id); node; node = node->Parent()) {
        TBillsRecord* record = billsOf(node);
        if (!record)
            continue;
        TndValue* amount = componentAmount(*record, component);
        writeFloat(amount, RoundTotalPrice(digits, valueOf(amount) + change));
        writeFloat(record->TotalPrice(), RoundTotalPrice(digits, change + valueOf(record->TotalPrice())));
        updateDgnPrice(*record);
    }
}

void TBillsCompileData::updateDgnPrice(TBillsRecord& record) const
{
    const RoundingDigits digits = Digits();
    TndValue* price = record.DgnPrice();
    if (!price)
        return;
    const double designQuantity = valueOf(record.DgnQuantity1());
    if (RoundQuantity(digits, designQuantity) == 0) {
        if (!price->IsNull())
            price->Clear();
        return;
    }
    writeFloat(price, RoundPrice(digits, valueOf(record.TotalPrice()) / designQuantity));
}

// ---- remembered amounts ----------------------------------------------------------

void TBillsCompileData::rememberAmounts(TBillsRecord& record)
{
    for (const Component component : kBillsComponents)
        setRememberedAmount(record, component, componentAmountValue(record, component));
}

void TBillsCompileData::rememberAmounts() const
{
    TndDataSet& bills = m_bills.nddBills();
    for (int i = 0; i < bills.RecordCount(); ++i)
        rememberAmounts(*static_cast<TBillsRecord*>(bills.Records(i)));
}

void TBillsCompileData::rememberBranch(const TndIDTreeNode& node) const
{
    const int last = node.FlatIndex() + node.GetDescendantCount();
    for (int i = node.FlatIndex(); i <= last; ++i) {
        if (TBillsRecord* record = billsOf(m_tree->GetItem(i)))
            rememberAmounts(*record);
    }
}

// ---- bottom-up recalculation ---------------------------------------------------

void TBillsCompileData::calculateLeaf(TBillsRecord& record) const
{
    const RoundingDigits digits = Digits();
    // A leaf whose amounts were typed (CalcType 1) keeps them.
    if (calcTypeOf(record) == 0) {
        const double price = valueOf(record.Price());
        for (const Component component : kBillsComponents)
            writeFloat(componentAmount(record, component),
                RoundTotalPrice(digits, price * valueOf(componentQuantity(record, component))));
    }
    writeFloat(record.Quantity(),
        RoundQuantity(
            digits, valueOf(record.OrgQuantity()) + valueOf(record.MisQuantity()) + valueOf(record.OthQuantity())));
    writeFloat(record.TotalPrice(),
        RoundTotalPrice(digits,
            valueOf(record.OrgTotalPrice()) + valueOf(record.MisTotalPrice()) + valueOf(record.OthTotalPrice())));
    updateDgnPrice(record);
}

void TBillsCompileData::calculateParent(const TndIDTreeNode& node) const
{
    TBillsRecord* record = billsOf(&node);
    if (!record)
        return;
    double org = 0;
    double mis = 0;
    double oth = 0;
    for (const TndIDTreeNode* child : node.Children()) {
        if (const TBillsRecord* childRecord = billsOf(child)) {
            org += valueOf(childRecord->OrgTotalPrice());
            mis += valueOf(childRecord->MisTotalPrice());
            oth += valueOf(childRecord->OthTotalPrice());
        }
    }
    const RoundingDigits digits = Digits();
    writeFloat(record->OrgTotalPrice(), RoundTotalPrice(digits, org));
    writeFloat(record->MisTotalPrice(), RoundTotalPrice(digits, mis));
    writeFloat(record->OthTotalPrice(), RoundTotalPrice(digits, oth));
    writeFloat(record->TotalPrice(), RoundTotalPrice(digits, oth + (org + mis)));
    updateDgnPrice(*record);
}

void TBillsCompileData::calculateBranch(const TndIDTreeNode& node) const
{
    if (node.GetHasChildren()) {
        for (const TndIDTreeNode* child : node.Children())
            calculateBranch(*child);
        calculateParent(node);
    } else if (TBillsRecord* record = billsOf(&node)) {
        calculateLeaf(*record);
    }
}

void TBillsCompileData::CalculateAll()
{
    DetachedValueHandlers detached(*m_view, true);
    for (const TndIDTreeNode* top : m_tree->Root()->Children())
        calculateBranch(*top);
    rememberAmounts();
}

void TBillsCompileData::RecalculateNode(int id)
{
    const TBillsIDTreeNode* node = nodeOf(id);
    TBillsRecord* record = billsOf(node);
    if (!record)
        return;
    double before[3];
    for (const Component component : kBillsComponents)
        before[static_cast<int>(component)] = componentAmountValue(*record, component);
    calculateBranch(*node);
    rememberBranch(*node);

    double change[3];
    for (const Component component : kBillsComponents)
        change[static_cast<int>(component)]
            = componentAmountValue(*record, component) - before[static_cast<int>(component)];
    const double total = change[0] + change[1] + change[2];
    const RoundingDigits digits = Digits();
    for (const TndIDTreeNode* ancestor = node->Parent(); ancestor; ancestor = ancestor->Parent()) {
        TBillsRecord* above = billsOf(ancestor);
        if (!above)
            continue;
        for (const Component component : kBillsComponents) {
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

void TBillsCompileData::FixLockFlags()
{
    DetachedValueHandlers detached(*m_view, false);
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        TBillsRecord* record = billsOf(m_tree->GetItem(i));
        if (record && record->LockedLevel() && record->LockedLevel()->AsBoolean() && record->LockedInfo()
            && !record->LockedInfo()->AsBoolean())
            record->LockedInfo()->SetAsBoolean(true);
    }
}
