#include "project/records/TBillsIDTree.h"

#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "platform/UserInteraction.h"
#include "project/records/TBillsRecord.h"

#include <initializer_list>

namespace
{

const TBillsIDTreeNode* asBills(const TndIDTreeNode* node)
{
    return dynamic_cast<const TBillsIDTreeNode*>(node);
}

bool nonZero(const TndValue* value)
{
    return value && value->AsFloat() != 0;
}

bool anyNonZero(std::initializer_list<const TndValue*> values)
{
    for (const TndValue* value : values) {
        if (nonZero(value))
            return true;
    }
    return false;
}

bool isTrue(const TndValue* value)
{
    return value && value->AsBoolean();
}

TBillsIDTree* billsTree(const TndIDTreeNode* node)
{
    return dynamic_cast<TBillsIDTree*>(node->Tree());
}

} // namespace

// ---- TBillsIDTreeNode

TBillsRecord* TBillsIDTreeNode::GetBillsRecord() const
{
    return dynamic_cast<TBillsRecord*>(GetRecord());
}

bool TBillsIDTreeNode::HasQuantityOrPrice() const
{
    const TBillsRecord* r = GetBillsRecord();
    return r
        && anyNonZero({ r->Price(), r->OrgQuantity(), r->MisQuantity(), r->OthQuantity(), r->AddDealQuantity(),
            r->AddQcQuantity(), r->AddPcQuantity() });
}

bool TBillsIDTreeNode::HasPriceOrQuantity() const
{
    const TBillsRecord* r = GetBillsRecord();
    return r && anyNonZero({ r->Price(), r->Quantity() });
}

bool TBillsIDTreeNode::HasTotalPrice() const
{
    const TBillsRecord* r = GetBillsRecord();
    return r
        && anyNonZero({ r->OrgTotalPrice(), r->MisTotalPrice(), r->OthTotalPrice(), r->AddDealTotalPrice(),
            r->AddQcTotalPrice(), r->AddPcTotalPrice() });
}

bool TBillsIDTreeNode::HasMeasured() const
{
    const TBillsRecord* r = GetBillsRecord();
    if (!r)
        return false;
    return anyNonZero({ r->AddDealQuantity(), r->AddDealTotalPrice(), r->AddQcQuantity(), r->AddQcTotalPrice(),
               r->AddPcQuantity(), r->AddPcTotalPrice() })
        || isTrue(r->HisHasMeasure()) || isTrue(r->CurHasMeasure());
}

bool TBillsIDTreeNode::CanInputQuantity() const
{
    return HasQuantityOrPrice() || !HasTotalPrice();
}

bool TBillsIDTreeNode::CanInputTotalPrice() const
{
    return !HasQuantityOrPrice();
}

TBillsIDTreeNode* TBillsIDTreeNode::GetChapterParent() const
{
    if (GetLevel() < 2)
        return nullptr;
    const TndIDTreeNode* node = this;
    while (node->Parent()->Parent())
        node = node->Parent();
    return const_cast<TBillsIDTreeNode*>(asBills(node));
}

int TBillsIDTreeNode::GetChapterParentID() const
{
    const TBillsIDTreeNode* chapter = GetChapterParent();
    return chapter ? chapter->ID() : -1;
}

bool TBillsIDTreeNode::LockedLevel() const
{
    const TBillsRecord* r = GetBillsRecord();
    return r && isTrue(r->LockedLevel());
}

bool TBillsIDTreeNode::LockedInfo() const
{
    const TBillsRecord* r = GetBillsRecord();
    return r && isTrue(r->LockedInfo());
}

bool TBillsIDTreeNode::CanUpLevel() const
{
    if (!TndIDTreeNode::CanUpLevel() || GetLevel() < 2 || LockedLevel() || HasMeasured())
        return false;
    // The following siblings become its children: a measured one would end
    // up below a new parent.
    for (const TndIDTreeNode* next = GetNextSibling(); next; next = next->GetNextSibling()) {
        const TBillsIDTreeNode* sibling = asBills(next);
        if (sibling && sibling->HasMeasured())
            return false;
    }
    return true;
}

bool TBillsIDTreeNode::CanDownLevel() const
{
    if (!TndIDTreeNode::CanDownLevel() || GetLevel() < 1 || LockedLevel() || HasMeasured())
        return false;
    // A measured leaf never becomes a parent.
    const TBillsIDTreeNode* newParent = asBills(GetPrevSibling());
    return newParent && (newParent->GetHasChildren() || !newParent->HasMeasured());
}

bool TBillsIDTreeNode::CanUpMove() const
{
    return TndIDTreeNode::CanUpMove() && !LockedLevel();
}

bool TBillsIDTreeNode::CanDownMove() const
{
    return TndIDTreeNode::CanDownMove() && !LockedLevel();
}

void TBillsIDTreeNode::clearOwnQuantities() const
{
    // A parent carries no quantities or price of its own.
    if (TBillsRecord* r = GetBillsRecord()) {
        for (TndValue* value : { r->OrgQuantity(), r->MisQuantity(), r->OthQuantity(), r->Quantity(), r->Price() }) {
            if (value)
                value->SetAsFloat(0);
        }
    }
}

bool TBillsIDTreeNode::UpLevel()
{
    const int formerParentID = GetParentID();
    if (!TndIDTreeNode::UpLevel())
        return false;
    if (GetHasChildren())
        clearOwnQuantities();
    if (TBillsIDTree* tree = billsTree(this)) {
        tree->CalculateByID(formerParentID);
        tree->CalculateByID(GetParentID());
    }
    return true;
}

bool TBillsIDTreeNode::DownLevel()
{
    const int formerParentID = GetParentID();
    if (!TndIDTreeNode::DownLevel())
        return false;
    if (const TBillsIDTreeNode* newParent = asBills(Parent()))
        newParent->clearOwnQuantities();
    if (TBillsIDTree* tree = billsTree(this)) {
        tree->CalculateByID(GetParentID());
        tree->CalculateByID(formerParentID);
    }
    return true;
}

// ---- TBillsIDTree

TBillsIDTree::TBillsIDTree()
{
    SetKeyFieldName(QStringLiteral("ID"));
    SetParentFieldName(QStringLiteral("ParentID"));
    SetNextSiblingFieldName(QStringLiteral("NextSiblingID"));
    SetAutoCreateKey(true);
}

std::unique_ptr<TndIDTreeNode> TBillsIDTree::CreateNode()
{
    return std::make_unique<TBillsIDTreeNode>(this);
}

TndIDTreeNode* TBillsIDTree::Add(int parentID, int nextSiblingID)
{
    if (const TndIDTreeNode* selected = GetSelected(); selected && !selected->Parent()) {
        parentID = selected->ID();
        nextSiblingID = -1;
    }
    return TndIDTree::Add(parentID, nextSiblingID);
}

TndIDTreeNode* TBillsIDTree::AddNodeWithID(int parentID, int nextSiblingID, int id)
{
    if (!DataView() || !DataView()->Active()) {
        ShowWarning(QStringLiteral("无法在一个关闭的数据集上执行该操作"));
        return nullptr;
    }
    if (!CanAdd(parentID, nextSiblingID))
        return nullptr;
    return appendRecordNode(parentID, nextSiblingID, false, GetFixedOrNewID(id));
}

int TBillsIDTree::GetFixedOrNewID(int id)
{
    if (id >= 1 && id <= 99 && !FindNode(id))
        return id;
    return GetNewID();
}

TBillsDeleteRefusal TBillsIDTree::DeleteRefusalOf(const TndIDTreeNode* node)
{
    if (!node)
        return TBillsDeleteRefusal::None;
    const TBillsIDTree* tree = billsTree(node);
    if (tree && tree->ShowsReadOnlyView())
        return TBillsDeleteRefusal::ReadOnlyView;
    if (!node->Parent() && node->ID() < 100)
        return TBillsDeleteRefusal::FixedItem;
    const TBillsIDTreeNode* bills = asBills(node);
    if (bills && bills->HasMeasured())
        return TBillsDeleteRefusal::Measured;
    if (bills && bills->LockedInfo() && (!tree || tree->LocksHold()))
        return TBillsDeleteRefusal::Locked;
    return TBillsDeleteRefusal::None;
}

bool TBillsIDTree::CanAdd(int parentID, int nextSiblingID)
{
    return !ShowsReadOnlyView() && TndIDTree::CanAdd(parentID, nextSiblingID);
}

bool TBillsIDTree::CanDelete(TndIDTreeNode* node)
{
    return node && DeleteRefusalOf(node) == TBillsDeleteRefusal::None;
}

bool TBillsIDTree::DeleteNode(TndIDTreeNode* node)
{
    if (!node)
        return false;
    TndIDTreeNode* formerParent = node->Parent();
    const bool deleted = TndIDTree::DeleteNode(node);
    CalculateNode(formerParent);
    return deleted;
}

void TBillsIDTree::ReplaceChildB_CodePrefix(TndIDTreeNode* node, const QString& oldCode, const QString& newCode)
{
    replaceChildPrefix(node, oldCode, newCode, CodeColumn::B_Code);
}

void TBillsIDTree::ReplaceChildCodePrefix(TndIDTreeNode* node, const QString& oldCode, const QString& newCode)
{
    replaceChildPrefix(node, oldCode, newCode, CodeColumn::Code);
}

void TBillsIDTree::replaceChildPrefix(
    TndIDTreeNode* node, const QString& oldCode, const QString& newCode, CodeColumn column)
{
    if (!node || oldCode.isEmpty() || newCode.isEmpty() || oldCode == newCode)
        return;
    const QString oldPrefix = oldCode + QLatin1Char('-');
    const QString newPrefix = newCode + QLatin1Char('-');
    const int first = node->FlatIndex() + 1;
    const int end = first + node->GetDescendantCount();
    for (int position = first; position < end; ++position) {
        const TBillsIDTreeNode* descendant = asBills(GetItem(position));
        TBillsRecord* record = descendant ? descendant->GetBillsRecord() : nullptr;
        TndValue* code = !record ? nullptr : column == CodeColumn::B_Code ? record->B_Code() : record->Code();
        if (!code)
            continue;
        const QString text = code->AsString();
        if (text.isEmpty() || !text.startsWith(oldPrefix))
            continue;
        code->SetAsString(newPrefix + text.mid(oldPrefix.size()));
        TMeasureBaseRecord::UpdateBooleanValue(record->LockedInfo(), false);
    }
}

// ---- TCompileBillsIDTree

void TCompileBillsIDTree::CalculateByID(int id)
{
    if (id != -1 && OnCalculate)
        OnCalculate(id);
}

void TCompileBillsIDTree::CalculateNode(TndIDTreeNode* node)
{
    if (node)
        CalculateByID(node->ID());
}

// ---- TMeasureBillsIDTree

std::unique_ptr<TndIDTreeNode> TMeasureBillsIDTree::CreateNode()
{
    return std::make_unique<TMeasureBillsIDTreeNode>(this);
}

void TMeasureBillsIDTree::CalculateByID(int id)
{
    if (m_compileTree)
        m_compileTree->CalculateByID(id);
}

void TMeasureBillsIDTree::CalculateNode(TndIDTreeNode* node)
{
    if (m_compileTree)
        m_compileTree->CalculateNode(node);
}
