/*
 * Builds a tree of rows keyed by segmented codes and finds a row by walking down from the root
 * through the prefixes of its key. An index from parent and key to nodes serves each step, and
 * every parent keeps a count of irregular children and a sort state that choose between a fast and
 * a general path. The placing, freeing and key-change hooks keep all this in step. The Add methods
 * set only the key of a new node; callers fill Code and B_Code before adding the next row, because
 * its place is worked out from the last one.
 */
#include "project/cache/TBillsCacheTree.h"

#include "project/cache/CacheCodeOrder.h"
#include "project/util/UtilityLib.h"

#include <QHashFunctions>
#include <algorithm>

namespace
{

// Fee rows of a workbook stand at the top level whatever came before them.
bool isTopLevelFeeRow(const QString& name)
{
    // The first two names must match as a whole; the third may stand anywhere in the name.
    return name == QStringLiteral("其他费用项目") || name == QStringLiteral("建设期贷款利息")
        || name.contains(QStringLiteral("公路功能以外的工程费用"));
}

// prefix followed by separator begins text.
bool isCodePrefix(const QString& prefix, QChar separator, const QString& text)
{
    // The separator test keeps "1-1" from counting as a prefix of "1-10", while "1-1-2" passes.
    return text.size() > prefix.size() && text.startsWith(prefix) && text[prefix.size()] == separator;
}

} // namespace

// ---- a node ----------------------------------------------------------------------

TBillsCacheTree* TBillsCacheNode::billsTree() const
{
    // Null when the node has no tree or one of another kind; SetKey then changes the text alone.
    return dynamic_cast<TBillsCacheTree*>(Tree());
}

void TBillsCacheNode::SetKey(const QString& key)
{
    if (key == m_key)
        return;
    // The key is part of the index entry's address, so the node has to leave under the old key
    // before the text changes and return under the new one.
    TBillsCacheTree* tree = billsTree();
    if (tree)
        tree->keyChanging(this);
    m_key = key;
    m_sortKeyValid = false;
    if (tree)
        tree->keyChanged(this);
}

// ---- the key index ---------------------------------------------------------------

size_t TBillsCacheTree::IndexHash::hashOf(const TCacheNode* parent, QStringView key)
{
    // Hashes a view, so that m_index can be searched with an IndexKeyView without building a
    // QString.
    return qHashMulti(0, parent, key);
}

// A child is regular when its key is the parent's key plus one segment: under "1-2", "1-2-3" is
// regular, but "1-3" and "1-2-3-4" are not. At the top level the key must have no separator. An
// empty key is irregular everywhere.
bool TBillsCacheTree::isRegularChild(const TCacheNode* parent, const QString& key) const
{
    if (key.isEmpty())
        return false;
    if (parent == Root())
        return !key.contains(m_separator);
    const QString& parentKey = static_cast<const TBillsCacheNode*>(parent)->m_key;
    return isCodePrefix(parentKey, m_separator, key) && key.indexOf(m_separator, parentKey.size() + 1) < 0;
}

int& TBillsCacheTree::irregularChildren(const TCacheNode* parent)
{
    if (parent == Root())
        return m_rootIrregularChildren;
    return const_cast<TBillsCacheNode*>(static_cast<const TBillsCacheNode*>(parent))->m_irregularChildren;
}

int TBillsCacheTree::irregularChildren(const TCacheNode* parent) const
{
    if (parent == Root())
        return m_rootIrregularChildren;
    return static_cast<const TBillsCacheNode*>(parent)->m_irregularChildren;
}

void TBillsCacheTree::index(TBillsCacheNode* node)
{
    // A node without a parent has no address in the index yet; NodePlaced files it later. The
    // m_indexed test prevents a second entry and a double count.
    if (node->m_indexed || !node->Parent())
        return;
    m_index[IndexKey { node->Parent(), node->m_key }].append(node);
    node->m_indexed = true;
    // Remembered in the node so that unindex takes back exactly what was counted here.
    node->m_regular = isRegularChild(node->Parent(), node->m_key);
    if (!node->m_regular)
        ++irregularChildren(node->Parent());
}

// Must run while the node still has the parent and key it was filed under, since both are needed
// to find its entry. A second call does nothing.
void TBillsCacheTree::unindex(TBillsCacheNode* node)
{
    if (!node->m_indexed)
        return;
    node->m_indexed = false;
    if (!node->m_regular)
        --irregularChildren(node->Parent());
    const auto found = m_index.find(IndexKeyView { node->Parent(), node->m_key });
    if (found == m_index.end())
        return;
    IndexEntry& entry = found->second;
    // A node just placed is usually the last of its entry.
    for (qsizetype i = entry.size() - 1; i >= 0; --i) {
        if (entry[i] == node) {
            entry.remove(i);
            break;
        }
    }
    if (entry.isEmpty())
        m_index.erase(found);
}

// Gives a writable state even from const methods: it is a cached answer that childrenSorted fills
// in on demand.
TBillsCacheNode::ChildOrder& TBillsCacheTree::childOrder(const TCacheNode* parent) const
{
    if (parent == Root())
        return m_rootChildOrder;
    return static_cast<const TBillsCacheNode*>(parent)->m_childOrder;
}

void TBillsCacheTree::NodePlaced(TCacheNode* node)
{
    auto* bills = static_cast<TBillsCacheNode*>(node);
    index(bills);
    // A node put at its place in code order keeps sorted siblings sorted; any
    // other placing leaves it to be checked when the order is next needed.
    TBillsCacheNode::ChildOrder& order = childOrder(node->Parent());
    // Unsorted may stay: a node added between two siblings in wrong order is itself out of order
    // with at least one of them.
    if (order == TBillsCacheNode::ChildOrder::Sorted && !m_placingInOrder)
        order = TBillsCacheNode::ChildOrder::Unknown;
}

void TBillsCacheTree::NodeUnplacing(TCacheNode* node)
{
    unindex(static_cast<TBillsCacheNode*>(node));
    // Taking a node out cannot disturb sorted siblings, but it may remove the one that made them
    // unsorted, so only that state is checked anew.
    TBillsCacheNode::ChildOrder& order = childOrder(node->Parent());
    if (order == TBillsCacheNode::ChildOrder::Unsorted)
        order = TBillsCacheNode::ChildOrder::Unknown;
}

void TBillsCacheTree::keyChanging(TBillsCacheNode* node)
{
    unindex(node);
}

void TBillsCacheTree::keyChanged(TBillsCacheNode* node)
{
    index(node);
    // A new key can break the order among the siblings or mend it, so neither earlier answer
    // holds.
    if (node->Parent())
        childOrder(node->Parent()) = TBillsCacheNode::ChildOrder::Unknown;
    // Whether its children extend its key changed with it.
    node->m_irregularChildren = 0;
    // The children's index entries stay valid, as they are filed under the parent's address and
    // not its key. Only the regular marks and their count are redone, and only one level down,
    // because deeper nodes are judged by keys that did not change.
    for (TCacheNode* child : node->Children()) {
        auto* bills = static_cast<TBillsCacheNode*>(child);
        if (!bills->m_indexed)
            continue;
        bills->m_regular = isRegularChild(node, bills->m_key);
        if (!bills->m_regular)
            ++node->m_irregularChildren;
    }
}

void TBillsCacheTree::NodeFreeing(TCacheNode* node)
{
    auto* bills = static_cast<TBillsCacheNode*>(node);
    unindex(bills);
    // The remembered rows steer where the next row goes, so they must not outlive their nodes.
    // With m_lastNode null, AddGclNodeUnderXmj throws until another row is added.
    if (m_lastNode == bills)
        m_lastNode = nullptr;
    if (m_lastNoCodeNode == bills)
        m_lastNoCodeNode = nullptr;
}

void TBillsCacheTree::Clearing()
{
    m_index.clear();
    m_lastNode = nullptr;
    m_lastNoCodeNode = nullptr;
    m_rootChildOrder = TBillsCacheNode::ChildOrder::Sorted;
    m_rootIrregularChildren = 0;
}

// ---- the tree --------------------------------------------------------------------

TBillsCacheTree::TBillsCacheTree() = default;

TBillsCacheTree::~TBillsCacheTree()
{
    // The nodes go while the index still exists.
    Clear();
}

std::unique_ptr<TCacheNode> TBillsCacheTree::NewNode(int id)
{
    return std::make_unique<TBillsCacheNode>(this, id);
}

TBillsCacheNode* TBillsCacheTree::placeNew(TCacheNode* parent, TCacheNode* nextSibling, int id, const QString& key)
{
    auto* node = static_cast<TBillsCacheNode*>(Adopt(NewNode(id == -1 ? GetNewID() : id)));
    // Set before Place, so that NodePlaced files the node under its final key at once. SetKey is
    // not needed here, as the new node is not in the index yet.
    node->m_key = key;
    Place(node, parent, nextSibling);
    return node;
}

// The empty key makes the node an irregular child, which puts look-ups at its level on the general
// path. m_lastNode stays as it was.
TBillsCacheNode* TBillsCacheTree::AddBillsNode(TCacheNode* parent, TCacheNode* nextSibling, int id)
{
    return placeNew(parent, nextSibling, id, QString());
}

// Sibling positions are looked up only when several children share the key.
TBillsCacheNode* TBillsCacheTree::firstChildKeyed(const TCacheNode* parent, QStringView key) const
{
    const auto found = m_index.find(IndexKeyView { parent, key });
    if (found == m_index.end())
        return nullptr;
    const IndexEntry& entry = found->second;
    if (entry.size() == 1)
        return entry.front();
    // Siblings with one key: the first in sibling order.
    TBillsCacheNode* first = nullptr;
    int firstPosition = -1;
    for (TBillsCacheNode* node : entry) {
        const int position = parent->Children().IndexOf(node);
        if (!first || position < firstPosition) {
            first = node;
            firstPosition = position;
        }
    }
    return first;
}

// Finds the first child, in sibling order, whose key is the given key or a code prefix of it. For
// "1-2-3" it asks the index for "1", "1-2" and "1-2-3" instead of comparing every child.
TBillsCacheNode* TBillsCacheTree::firstMatchingChild(const TCacheNode* parent, const QString& key) const
{
    TBillsCacheNode* best = nullptr;
    // -1 means not worked out yet; the position is needed only once a second match turns up.
    int bestPosition = -1;
    const auto consider = [&](QStringView candidate) {
        TBillsCacheNode* node = firstChildKeyed(parent, candidate);
        if (!node)
            return;
        if (!best) {
            best = node;
            return;
        }
        // Several children match: the first in sibling order wins.
        if (bestPosition < 0)
            bestPosition = parent->Children().IndexOf(best);
        const int position = parent->Children().IndexOf(node);
        if (position < bestPosition) {
            best = node;
            bestPosition = position;
        }
    };
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key[i] == m_separator)
            consider(QStringView(key).left(i));
    }
    consider(key);
    return best;
}

// Holds only for a parent without irregular children, where a single key can match. With parent
// "1-2" and key "1-2-3-4", start is 4, the next separator is at 5, and "1-2-3" is looked up.
TBillsCacheNode* TBillsCacheTree::childOfNextSegment(const TCacheNode* parent, const QString& key) const
{
    // The walk went into parent because its key and the separator begin key.
    const qsizetype start = parent == Root() ? 0 : static_cast<const TBillsCacheNode*>(parent)->m_key.size() + 1;
    const qsizetype end = key.indexOf(m_separator, start);
    return firstChildKeyed(parent, end < 0 ? QStringView(key) : QStringView(key).left(end));
}

// Returns the node with exactly this key, or nullptr with deepest set to the longest existing
// prefix, nullptr if there is none. With only "1" and "1-2" in the tree, "1-2-3" passes through
// both and ends with deepest at "1-2". The walk does not turn back to try another branch.
TBillsCacheNode* TBillsCacheTree::descend(const QString& key, TBillsCacheNode*& deepest) const
{
    deepest = nullptr;
    bool longerEachStep = true;
    const TCacheNode* level = Root();
    for (;;) {
        TBillsCacheNode* match
            = irregularChildren(level) == 0 ? childOfNextSegment(level, key) : firstMatchingChild(level, key);
        if (!match)
            break;
        if (match->m_key == key)
            return match;
        // A code prefix: the node lies below this child or nowhere.
        if (deepest && match->m_key.size() <= deepest->m_key.size())
            longerEachStep = false;
        level = match;
        deepest = match;
    }
    // Through ever longer prefixes the last one is the longest that exists;
    // a walk through repeated or shorter keys asks again.
    if (!longerEachStep)
        deepest = FindParentByKey(key);
    return nullptr;
}

TBillsCacheNode* TBillsCacheTree::FindByKey(const QString& key) const
{
    TBillsCacheNode* deepest = nullptr;
    return descend(key, deepest);
}

// Shortens the key until FindByKey knows the prefix. Callers take nullptr as the top level.
TBillsCacheNode* TBillsCacheTree::FindParentByKey(const QString& key) const
{
    TBillsCacheNode* found = nullptr;
    QString prefix = GetPrefixOfCode(key, m_separator);
    while (!found && !prefix.isEmpty()) {
        found = FindByKey(prefix);
        prefix = GetPrefixOfCode(prefix, m_separator);
    }
    return found;
}

QString TBillsCacheTree::SortKeyOf(const QString& key) const
{
    return PaddedCode(key, 3, m_separator);
}

// Computed on first use, since sorting checks ask for the same keys again and again. Code that
// changes m_key of a node already in use must reset m_sortKeyValid, as SetKey and SetSeparator do.
const QString& TBillsCacheTree::sortKey(TBillsCacheNode* node) const
{
    if (!node->m_sortKeyValid) {
        node->m_sortKey = SortKeyOf(node->m_key);
        node->m_sortKeyValid = true;
    }
    return node->m_sortKey;
}

// Compares neighbours only when the state is Unknown and stores the answer for later calls. Equal
// keys count as sorted, and so do no children or one.
bool TBillsCacheTree::childrenSorted(const TCacheNode* parent) const
{
    TBillsCacheNode::ChildOrder& order = childOrder(parent);
    if (order == TBillsCacheNode::ChildOrder::Unknown) {
        order = TBillsCacheNode::ChildOrder::Sorted;
        const TCacheNodeList& children = parent->Children();
        for (int i = 1; i < children.GetCount(); ++i) {
            if (CompareCodeOrder(sortKey(static_cast<TBillsCacheNode*>(children.GetItem(i - 1))),
                    sortKey(static_cast<TBillsCacheNode*>(children.GetItem(i))))
                > 0) {
                order = TBillsCacheNode::ChildOrder::Unsorted;
                break;
            }
        }
    }
    return order == TBillsCacheNode::ChildOrder::Sorted;
}

// Returns the sibling to insert before, or nullptr for the end. Among "1-1", "1-2" and "1-10", the
// key "1-3" goes before "1-10", because "001-010" sorts after "001-003". A key equal to existing
// ones goes behind them if the siblings are sorted.
TBillsCacheNode* TBillsCacheTree::insertPositionUnder(const TCacheNode* parent, const QString& key) const
{
    const QString wanted = SortKeyOf(key);
    const TCacheNodeList& children = parent->Children();
    const auto after = [&](TCacheNode* child) {
        return CompareCodeOrder(sortKey(static_cast<TBillsCacheNode*>(child)), wanted) > 0;
    };
    // The binary search is valid only on sorted siblings; otherwise the scan below takes the first
    // one that sorts after the key.
    if (childrenSorted(parent)) {
        // The first that sorts after the key, by a binary search.
        const auto found
            = std::partition_point(children.begin(), children.end(), [&](TCacheNode* child) { return !after(child); });
        return found == children.end() ? nullptr : static_cast<TBillsCacheNode*>(*found);
    }
    for (TCacheNode* child : children) {
        if (after(child))
            return static_cast<TBillsCacheNode*>(child);
    }
    return nullptr;
}

TBillsCacheNode* TBillsCacheTree::FindInsertPosition(const QString& key) const
{
    const TCacheNode* parent = FindParentByKey(key);
    return insertPositionUnder(parent ? parent : Root(), key);
}

// An existing node with this key is returned as it is, and id is then ignored. Either way the node
// becomes the last row.
TBillsCacheNode* TBillsCacheTree::AddXmjNode(const QString& key, int id)
{
    TBillsCacheNode* deepest = nullptr;
    TBillsCacheNode* node = descend(key, deepest);
    if (!node) {
        // The longest code prefix of the key that exists.
        TCacheNode* parent = deepest;
        TCacheNode* position = m_ordered ? insertPositionUnder(parent ? parent : Root(), key) : nullptr;
        // Read by NodePlaced during placeNew. It has to be reset afterwards, or a later node put
        // at an arbitrary place would leave the siblings marked as sorted.
        m_placingInOrder = m_ordered;
        node = placeNew(parent, position, id, key);
        m_placingInOrder = false;
    }
    m_lastNode = node;
    return node;
}

TBillsCacheNode* TBillsCacheTree::AddGclNodeUnderXmj(const QString& bCode)
{
    // Climbs from the last row to the nearest item that has a Code and no B_Code. Item "1-2" with
    // bill "101-1" gives the key "1-2-101-1". The bill then is the last row itself, and once its
    // B_Code is filled the next call climbs past it to the same item.
    for (TCacheNode* node = m_lastNode; node && node != Root(); node = node->Parent()) {
        const auto* item = static_cast<const TBillsCacheNode*>(node);
        if (item->B_Code.isEmpty() && !item->Code.isEmpty())
            return AddXmjNode(item->Code + QLatin1Char('-') + bCode, -1);
    }
    throw EBillsCacheTree(QStringLiteral("清单子目[%1]之上没有带编号的项目节，无法确定它在台账中的位置。").arg(bCode),
        QStringLiteral("no work-breakdown item with a code above bill %1").arg(bCode));
}

TBillsCacheNode* TBillsCacheTree::findByCodeName(const QString& code, const QString& name) const
{
    if (code.isEmpty()) {
        // Without a code only the name can tell rows apart, so the whole tree is searched.
        for (TCacheNode* node : Nodes()) {
            auto* bills = static_cast<TBillsCacheNode*>(node);
            if (bills->Code.isEmpty() && bills->Name == name)
                return bills;
        }
        return nullptr;
    }
    for (TCacheNode* child : Root()->Children()) {
        auto* bills = static_cast<TBillsCacheNode*>(child);
        if (bills->Code == code && bills->Name == name)
            return bills;
        // Name and Code are compared at the top level only; further down the key alone decides.
        if (isCodePrefix(bills->m_key, m_separator, code)) {
            // The row lies below this child or nowhere.
            const TCacheNode* level = bills;
            while (TBillsCacheNode* match = firstMatchingChild(level, code)) {
                if (match->m_key == code)
                    return match;
                level = match;
            }
            return nullptr;
        }
    }
    return nullptr;
}

// Chooses the parent for a new row whose code has no "-"; nullptr means the top level.
TCacheNode* TBillsCacheTree::parentForCodeName(const QString& name) const
{
    if (isTopLevelFeeRow(name))
        return nullptr;
    if (m_lastNoCodeNode) {
        // Below the last row without code, unless that row stands among bills.
        for (TCacheNode* previous = m_lastNoCodeNode->PrevSibling(); previous; previous = previous->PrevSibling()) {
            // A bill among the earlier siblings makes the new row a sibling of the last row
            // without code, not its child.
            if (!static_cast<TBillsCacheNode*>(previous)->B_Code.isEmpty())
                return m_lastNoCodeNode->Parent();
        }
        return m_lastNoCodeNode;
    }
    for (TCacheNode* node = m_lastNode; node && node != Root(); node = node->Parent()) {
        const auto* item = static_cast<const TBillsCacheNode*>(node);
        if (!item->Code.isEmpty() && item->B_Code.isEmpty())
            return node;
    }
    return nullptr;
}

TBillsCacheNode* TBillsCacheTree::AddNodeByCodeName(const QString& code, const QString& name)
{
    TBillsCacheNode* node = findByCodeName(code, name);
    if (!node) {
        // Only a code with "-" has a prefix to find its parent by; other rows go last under the
        // parent chosen from the rows before.
        if (code.contains(QLatin1Char('-'))) {
            TCacheNode* parent = FindParentByKey(code);
            TCacheNode* position = m_ordered ? insertPositionUnder(parent ? parent : Root(), code) : nullptr;
            m_placingInOrder = m_ordered;
            node = placeNew(parent, position, -1, code);
            m_placingInOrder = false;
        } else {
            node = placeNew(parentForCodeName(name), nullptr, -1, code);
        }
    }
    m_lastNode = node;
    // A row without code becomes the starting point for the next such row; a row with a code ends
    // that run.
    m_lastNoCodeNode = code.isEmpty() ? node : nullptr;
    return node;
}

// Runs in two passes, because index judges a child by its parent's key: all keys must carry the
// new separator before the first node is filed, or children would be counted as irregular.
void TBillsCacheTree::SetSeparator(QChar c)
{
    const QChar old = m_separator;
    m_separator = c;
    m_index.clear();
    m_rootChildOrder = TBillsCacheNode::ChildOrder::Unknown;
    m_rootIrregularChildren = 0;
    for (TCacheNode* node : Nodes()) {
        auto* bills = static_cast<TBillsCacheNode*>(node);
        // A null old separator means there is nothing to replace in the keys.
        if (old != QChar() && old != c)
            bills->m_key.replace(old, c);
        bills->m_sortKeyValid = false;
        bills->m_childOrder = TBillsCacheNode::ChildOrder::Unknown;
        // Without this reset index would skip the node, and it would be missing from the emptied
        // index.
        bills->m_indexed = false;
        bills->m_irregularChildren = 0;
    }
    for (TCacheNode* node : Nodes())
        index(static_cast<TBillsCacheNode*>(node));
}

// Price must be exactly equal, so the same bill at 12.5 and at 12.51 is two different children. A
// null parent means the top level.
TBillsCacheNode* TBillsCacheTree::FindBillsChild(
    TCacheNode* parent, const QString& bCode, const QString& name, const QString& units, double price) const
{
    for (TCacheNode* child : (parent ? parent : Root())->Children()) {
        auto* bills = static_cast<TBillsCacheNode*>(child);
        if (bills->B_Code.compare(bCode, Qt::CaseInsensitive) == 0
            && bills->Name.compare(name, Qt::CaseInsensitive) == 0
            && bills->Units.compare(units, Qt::CaseInsensitive) == 0 && bills->Price == price)
            return bills;
    }
    return nullptr;
}

// Compares the Code field, not the key, and looks at direct children only.
TBillsCacheNode* TBillsCacheTree::FindChildByCodeName(
    TCacheNode* parent, const QString& code, const QString& name) const
{
    for (TCacheNode* child : (parent ? parent : Root())->Children()) {
        auto* bills = static_cast<TBillsCacheNode*>(child);
        if (bills->Code.compare(code, Qt::CaseInsensitive) == 0 && bills->Name.compare(name, Qt::CaseInsensitive) == 0)
            return bills;
    }
    return nullptr;
}
