/*
 * Applies the ledger's rules to structural changes of the bills rows. A node reads its record's
 * figures and locks, checks whether its place permits a move, and then asks the change gate; the
 * tree answers for adds and deletes from the same gate. After a level move, a delete or a leaf's
 * first row, the parents concerned are recalculated. A leaf's own figures have to be read before
 * it gains that row, because they are then cleared and named to the user. The measure tree passes
 * its calculations on to the compile tree it points to.
 */
#include "project/records/TBillsIDTree.h"

#include "dataset/TndDataView.h"
#include "dataset/TndValue.h"
#include "platform/UserInteraction.h"
#include "project/records/BillsChangeGate.h"
#include "project/records/TBillsRecord.h"

#include <initializer_list>

namespace
{

const TBillsIDTreeNode* asBills(const TndIDTreeNode* node)
{
    return dynamic_cast<const TBillsIDTreeNode*>(node);
}

// A field the record lacks counts as zero, and a negative figure counts as non-zero.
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

// Gives nullptr for a tree of another kind, and the level moves then skip their recalculation. The
// node itself must not be null.
TBillsIDTree* billsTree(const TndIDTreeNode* node)
{
    return dynamic_cast<TBillsIDTree*>(node->Tree());
}

// The figures of its own a node loses when rows go below it: none when it
// has rows already.
QString figuresLostBelow(const TndIDTreeNode* node)
{
    return node && !node->GetHasChildren() ? BillsOwnFigures(node) : QString();
}

} // namespace

// ---- TBillsIDTreeNode

TBillsRecord* TBillsIDTreeNode::GetBillsRecord() const
{
    return dynamic_cast<TBillsRecord*>(GetRecord());
}

// Looks at the quantities one by one, not at their sum: an OrgQuantity of 5 with a MisQuantity of
// -5 still counts.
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
    // The two flags count by themselves, so a row whose six figures are all zero can still be
    // measured.
    return anyNonZero({ r->AddDealQuantity(), r->AddDealTotalPrice(), r->AddQcQuantity(), r->AddQcTotalPrice(),
               r->AddPcQuantity(), r->AddPcTotalPrice() })
        || isTrue(r->HisHasMeasure()) || isTrue(r->CurHasMeasure());
}

// Together with CanInputTotalPrice this keeps a row to one way of entry. An empty row takes
// either; a row with just an amount takes no quantity; a row with a quantity or price takes no
// amount, even if it has amounts as well.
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
    // The level check above guarantees a parent and a grandparent at the start. From level 4 the
    // loop climbs to 3, 2 and 1 and stops there, as the level 1 node's parent is a top-level node,
    // which has no parent.
    while (node->Parent()->Parent())
        node = node->Parent();
    return const_cast<TBillsIDTreeNode*>(asBills(node));
}

int TBillsIDTreeNode::GetChapterParentID() const
{
    const TBillsIDTreeNode* chapter = GetChapterParent();
    // -1 stands for no chapter, as for a row at the top two levels.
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

// Names the first rule of place that forbids the move, with this row as both the subject and the
// row kept. The level lock is tested before the position among the siblings, so a locked first
// child is refused for its lock. For a delete, an add or an edit the answer is empty, because
// place has no say in them.
TBillsRefusal TBillsIDTreeNode::PlaceRefusal(TBillsChange move) const
{
    const auto kept = [this, move](TBillsRule rule) { return TBillsRefusal { rule, move, this, this }; };
    switch (move) {
    case TBillsChange::UpLevel:
        // Level 1 stays below its chapter (a top-level node has no parent).
        if (GetLevel() < 2)
            return kept(TBillsRule::TopLevel);
        return LockedLevel() ? kept(TBillsRule::LevelLocked) : TBillsRefusal {};
    case TBillsChange::DownLevel:
        // Chapters stay at the top level.
        if (GetLevel() < 1)
            return kept(TBillsRule::TopLevel);
        if (LockedLevel())
            return kept(TBillsRule::LevelLocked);
        // The base class is named explicitly: this class's own CanDownLevel comes back here
        // through placeAllows and would recurse without end. The same holds for the two moves
        // below.
        return TndIDTreeNode::CanDownLevel() ? TBillsRefusal {} : kept(TBillsRule::FirstChild);
    case TBillsChange::UpMove:
        if (LockedLevel())
            return kept(TBillsRule::LevelLocked);
        return TndIDTreeNode::CanUpMove() ? TBillsRefusal {} : kept(TBillsRule::FirstChild);
    case TBillsChange::DownMove:
        if (LockedLevel())
            return kept(TBillsRule::LevelLocked);
        return TndIDTreeNode::CanDownMove() ? TBillsRefusal {} : kept(TBillsRule::LastChild);
    case TBillsChange::Delete:
    case TBillsChange::AddChild:
    case TBillsChange::Edit:
        break;
    }
    return {};
}

// Turns the refusal into a yes or no for the four moves. Other changes give false, so that their
// empty PlaceRefusal is not read as permission to move.
bool TBillsIDTreeNode::placeAllows(TBillsChange move) const
{
    switch (move) {
    case TBillsChange::UpLevel:
    case TBillsChange::DownLevel:
    case TBillsChange::UpMove:
    case TBillsChange::DownMove:
        return !PlaceRefusal(move);
    case TBillsChange::Delete:
    case TBillsChange::AddChild:
    case TBillsChange::Edit:
        break;
    }
    return false;
}

// Also empty when the place itself forbids the move, so an empty answer is no permission:
// PlaceRefusal has to be asked for that reason, or the matching Can method for the verdict.
TBillsRefusal TBillsIDTreeNode::MoveRefusal(TBillsChange move) const
{
    return placeAllows(move) ? BillsMoveRefusal(this, move) : TBillsRefusal {};
}

// The place first, then the ledger's rules of change (measured and locked
// rows, a read-only view).
bool TBillsIDTreeNode::CanUpLevel() const
{
    // The order matters: the gate expects the row's structural conditions to hold already, and the
    // short circuit keeps it from being asked otherwise.
    return placeAllows(TBillsChange::UpLevel) && !BillsMoveRefusal(this, TBillsChange::UpLevel);
}

bool TBillsIDTreeNode::CanDownLevel() const
{
    return placeAllows(TBillsChange::DownLevel) && !BillsMoveRefusal(this, TBillsChange::DownLevel);
}

bool TBillsIDTreeNode::CanUpMove() const
{
    return placeAllows(TBillsChange::UpMove) && !BillsMoveRefusal(this, TBillsChange::UpMove);
}

bool TBillsIDTreeNode::CanDownMove() const
{
    return placeAllows(TBillsChange::DownMove) && !BillsMoveRefusal(this, TBillsChange::DownMove);
}

// Changes the record although the node is const. Amount fields are not touched here; the callers
// recalculate afterwards.
void TBillsIDTreeNode::ClearOwnFigures() const
{
    TBillsRecord* r = GetBillsRecord();
    if (!r)
        return;
    for (TndValue* value : { r->OrgQuantity(), r->MisQuantity(), r->OthQuantity(), r->Quantity(), r->Price() }) {
        if (value)
            value->SetAsFloat(0);
    }
    // Its change price (变更单价) goes with its price, and the lock a new
    // period put on that price with it: a price kept hidden on the parent
    // would come back if its rows went again.
    TMeasureBaseRecord::UpdateFloatValue(r->NewPrice(), 0);
    TMeasureBaseRecord::UpdateBooleanValue(r->LockedNewPrice(), false);
    // The formulas typed for its quantities or amounts would stand beside
    // the sums, and a typed amount would stay when its rows go again.
    for (const char* formula : { "OrgFormula", "MisFormula", "OthFormula" })
        TMeasureBaseRecord::UpdateStringValue(r->ValueByName(QLatin1String(formula)), QString());
    TMeasureBaseRecord::UpdateIntegerValue(r->CalcType(), 0);
}

bool TBillsIDTreeNode::UpLevel()
{
    // Both are read before the base class moves the row, since the parent changes with it and a
    // leaf may come out with children.
    const int formerParentID = GetParentID();
    const QString ownFigures = figuresLostBelow(this);
    if (!TndIDTreeNode::UpLevel())
        return false;
    // Moving up can give this row children it did not have. A row that was a parent before is
    // cleared too, but it has no figures to report, so no message follows.
    if (GetHasChildren())
        ClearOwnFigures();
    if (TBillsIDTree* tree = billsTree(this)) {
        // One parent lost a row and the other gained it, so both need new sums.
        tree->CalculateByID(formerParentID);
        tree->CalculateByID(GetParentID());
    }
    if (GetHasChildren() && !ownFigures.isEmpty())
        ShowInfo(BillsFiguresReplacedMessage(this, ownFigures));
    return true;
}

bool TBillsIDTreeNode::DownLevel()
{
    const int formerParentID = GetParentID();
    // The previous sibling is about to become the parent, so its figures are taken while it may
    // still be a leaf.
    const QString ownFigures = figuresLostBelow(GetPrevSibling());
    if (!TndIDTreeNode::DownLevel())
        return false;
    if (TBillsIDTree* tree = billsTree(this)) {
        // The new parent is calculated before the former one, which stands above it.
        tree->ParentGainedRows(Parent(), ownFigures);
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

// A selected top-level row overrides the place the caller asked for. With chapter 1 selected, a
// request for parent 20 before row 31 becomes parent 1 with no next sibling.
void TBillsIDTree::placeOfAdd(int& parentID, int& nextSiblingID) const
{
    if (const TndIDTreeNode* selected = GetSelected(); selected && !selected->Parent()) {
        parentID = selected->ID();
        nextSiblingID = -1;
    }
}

TndIDTreeNode* TBillsIDTree::addBelow(int parentID, const std::function<TndIDTreeNode*()>& add)
{
    TndIDTreeNode* parent = parentID == -1 ? nullptr : FindNode(parentID);
    // Taken before the add, after which the parent would already have a child. If the add fails,
    // the parent keeps its figures.
    const bool firstRow = parent && !parent->GetHasChildren();
    const QString ownFigures = figuresLostBelow(parent);
    TndIDTreeNode* node = add();
    if (node && firstRow)
        ParentGainedRows(parent, ownFigures);
    return node;
}

void TBillsIDTree::ParentGainedRows(TndIDTreeNode* node, const QString& ownFigures)
{
    const TBillsIDTreeNode* parent = asBills(node);
    if (!parent)
        return;
    // The figures go before the calculation, so that it meets the row as a parent without entries
    // of its own. The message uses the text saved earlier, as the record no longer holds them.
    parent->ClearOwnFigures();
    CalculateNode(node);
    if (!ownFigures.isEmpty())
        ShowInfo(BillsFiguresReplacedMessage(node, ownFigures));
}

TndIDTreeNode* TBillsIDTree::Add(int parentID, int nextSiblingID)
{
    // Resolved here so that addBelow watches the parent the row really goes below.
    placeOfAdd(parentID, nextSiblingID);
    return addBelow(parentID, [&] { return TndIDTree::Add(parentID, nextSiblingID); });
}

TndIDTreeNode* TBillsIDTree::AddNodeWithID(int parentID, int nextSiblingID, int id)
{
    if (!DataView() || !DataView()->Active()) {
        ShowWarning(QStringLiteral("无法在一个关闭的数据集上执行该操作"));
        return nullptr;
    }
    // The node goes exactly where it is asked, so the rules are asked of that
    // parent, not of the one Add would take with a chapter selected.
    if (BillsAddRefusal(*this, parentID == -1 ? nullptr : FindNode(parentID))
        || !TndIDTree::CanAdd(parentID, nextSiblingID))
        return nullptr;
    // The new node may carry another ID than the one asked for, so callers should read it from the
    // node returned.
    return addBelow(parentID, [&] { return appendRecordNode(parentID, nextSiblingID, false, GetFixedOrNewID(id)); });
}

int TBillsIDTree::GetFixedOrNewID(int id)
{
    // A free 54 is kept as it is; a 54 already in the tree, or a 120, gets a new ID instead.
    if (id >= 1 && id <= 99 && !FindNode(id))
        return id;
    return GetNewID();
}

TBillsRefusal TBillsIDTree::DeleteRefusalOf(const TndIDTreeNode* node)
{
    return BillsDeleteRefusal(node);
}

TBillsRefusal TBillsIDTree::AddRefusalOf(int parentID, int nextSiblingID) const
{
    // Makes the same substitution as Add, so a refusal concerns the parent the row would really
    // get. The parameters are copies, and the caller's values stay as they were.
    placeOfAdd(parentID, nextSiblingID);
    return BillsAddRefusal(*this, parentID == -1 ? nullptr : FindNode(parentID));
}

bool TBillsIDTree::CanAdd(int parentID, int nextSiblingID)
{
    return !AddRefusalOf(parentID, nextSiblingID) && TndIDTree::CanAdd(parentID, nextSiblingID);
}

bool TBillsIDTree::CanDelete(TndIDTreeNode* node)
{
    return node && !DeleteRefusalOf(node);
}

bool TBillsIDTree::DeleteNode(TndIDTreeNode* node)
{
    if (!node)
        return false;
    // Fetched first, because the node cannot be asked for its parent once it is deleted. It is
    // null for a top-level row, which CalculateNode has to accept.
    TndIDTreeNode* formerParent = node->Parent();
    const bool deleted = TndIDTree::DeleteNode(node);
    CalculateNode(formerParent);
    return deleted;
}

bool TBillsIDTree::ReplaceChildB_CodePrefix(TndIDTreeNode* node, const QString& oldCode, const QString& newCode)
{
    return replaceChildPrefix(node, oldCode, newCode, CodeColumn::B_Code);
}

bool TBillsIDTree::ReplaceChildCodePrefix(TndIDTreeNode* node, const QString& oldCode, const QString& newCode)
{
    return replaceChildPrefix(node, oldCode, newCode, CodeColumn::Code);
}

// Renames the whole branch or nothing. True also covers the cases with nothing to rename, such as
// an empty or unchanged code; false means that a lock keeps one of the rows.
bool TBillsIDTree::replaceChildPrefix(
    TndIDTreeNode* node, const QString& oldCode, const QString& newCode, CodeColumn column)
{
    if (!node || oldCode.isEmpty() || newCode.isEmpty() || oldCode == newCode)
        return true;
    // A locked row keeps its code: then no row is renamed.
    if (BillsLockedAmongRenamed(node, column == CodeColumn::B_Code, oldCode, newCode))
        return false;
    // The hyphen keeps similar codes apart. From 1-2 to 1-3, the row 1-2-4 becomes 1-3-4, while
    // 1-20-1 does not begin with “1-2-” and stays.
    const QString oldPrefix = oldCode + QLatin1Char('-');
    const QString newPrefix = newCode + QLatin1Char('-');
    // In tree order the descendants follow their node without a gap, so this range is exactly the
    // branch below it, without the node itself.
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
        // A renamed row loses its lock tick. The check above has already ruled out rows whose lock
        // still holds.
        TMeasureBaseRecord::UpdateBooleanValue(record->LockedInfo(), false);
    }
    return true;
}

// ---- TCompileBillsIDTree

void TCompileBillsIDTree::CalculateByID(int id)
{
    // -1 is the parent ID of a top-level row, which has nothing above it to calculate. Without a
    // handler the call does nothing.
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
    // Until a compile tree is set, changes in this tree recalculate nothing.
    if (m_compileTree)
        m_compileTree->CalculateByID(id);
}

void TMeasureBillsIDTree::CalculateNode(TndIDTreeNode* node)
{
    // The node belongs to this tree, but the compile tree takes just its ID, so an ID must mean
    // the same row in both.
    if (m_compileTree)
        m_compileTree->CalculateNode(node);
}
