// The ledger's tree commands: merging standard library nodes, adding signed
// contract bills, renumbering codes, expanding and the JSON export.

#include "measure/ledger/TBillsCompileData.h"

#include "dataset/TndDataRecord.h"
#include "dataset/TndValue.h"
#include "measure/ledger/TBillsData.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/records/BillsChangeGate.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/util/BillsJsonExport.h"
#include "project/util/RoundUtils.h"
#include "project/util/UtilityLib.h"

#include <QStringList>

#include <vector>

namespace
{

// The cast is unchecked, so this is only for nodes of the ledger's own tree; library and signed
// contract records are read by field name instead. A null node, or a node without a record, gives
// null, and callers must test for it.
TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    return node ? static_cast<TBillsRecord*>(node->GetRecord()) : nullptr;
}

// A missing field reads as an empty text, so the code comparisons below treat a field that is
// absent and one that is blank alike.
QString textOf(const TndValue* value)
{
    return value ? value->AsString() : QString();
}

// A field of a record of another data set (a library or signed contract
// bill), read by name.
QString textField(const TndDataRecord& record, const char* name)
{
    return textOf(record.ValueByName(QLatin1String(name)));
}

// Missing and null both give 0, which findMatch never takes for an ID.
int integerField(const TndDataRecord& record, const char* name)
{
    const TndValue* value = record.ValueByName(QLatin1String(name));
    return value && !value->IsNull() ? value->AsInteger() : 0;
}

// A library node as the user reads it in its pane: its codes and name.
QString libraryLabel(const TndDataRecord& record)
{
    QStringList parts;
    for (const char* field : { "Code", "B_Code", "Name" }) {
        // Blank parts are left out before joining, so a record with Code 1-2, no B_Code and the
        // name 桥梁 reads "1-2 桥梁" with a single space.
        if (const QString text = textField(record, field).trimmed(); !text.isEmpty())
            parts << text;
    }
    return parts.join(QLatin1Char(' '));
}

// The library path begins at a top-level item the ledger lacks; the
// library adds no top-level item, so nothing of the path goes in.
QString missingTopMessage(const std::vector<const TndDataRecord*>& path)
{
    // The path must hold at least one record; InsertStandardBills tests for that before calling.
    const QString top = libraryLabel(*path.front());
    if (path.size() == 1)
        return QStringLiteral("台账中没有顶层项目“%1”，项目节清单不添加顶层项目。").arg(top);
    // Both texts go in through one arg call, so a percent sign in the first label cannot be taken
    // for the second placeholder.
    return QStringLiteral("台账中没有顶层项目“%1”，不能添加其下的“%2”：项目节清单不添加顶层项目。")
        .arg(top, libraryLabel(*path.back()));
}

} // namespace

// ---- standard library nodes ------------------------------------------------------

TndIDTreeNode* TBillsCompileData::findMatch(const TndIDTreeNode* parent, const TndDataRecord& library) const
{
    // Looks only at the direct children of the parent, or at the top level when there is none. A
    // child matches by ID or by Code, B_Code and Name all being equal; the first child in order
    // that meets either test wins.
    const int staticID = integerField(library, "StaticID");
    const QString code = textField(library, "Code");
    const QString bCode = textField(library, "B_Code");
    const QString name = textField(library, "Name");
    const TndIDTreeNode* owner = parent ? parent : m_tree->Root();
    for (TndIDTreeNode* child : owner->Children()) {
        // An ID match holds even when the row's codes or name have since been edited in the
        // ledger. A StaticID of 0 skips this test and leaves the decision to the texts.
        if (staticID > 0 && staticID == child->ID())
            return child;
        const TBillsRecord* record = billsOf(child);
        if (record && textOf(record->Code()) == code && textOf(record->B_Code()) == bCode
            && textOf(record->Name()) == name)
            return child;
    }
    return nullptr;
}

TndIDTreeNode* TBillsCompileData::insertLibraryNode(TndIDTreeNode* parent, const TndDataRecord& library)
{
    const QString code = textField(library, "Code");
    const QString bCode = textField(library, "B_Code");
    // Before the first child whose code is not below the library node's.
    int nextSiblingID = -1;
    // The scan relies on the children already standing in code order. For a new 1-2 between 1-1
    // and 1-3, 1-1 is below and passed over, 1-3 is not, so the node goes in before 1-3. If every
    // child is below, the ID stays -1 and no next sibling is named.
    const TndIDTreeNode* owner = parent ? parent : m_tree->Root();
    for (const TndIDTreeNode* child : owner->Children()) {
        const TBillsRecord* record = billsOf(child);
        const QString childCode = textOf(record ? record->Code() : nullptr);
        const QString childBCode = textOf(record ? record->B_Code() : nullptr);
        bool below = false;
        // A child's Code decides before its B_Code. A child with neither stays "not below", so the
        // new node goes in front of it, as it does in front of a child with an equal code.
        if (!childCode.isEmpty())
            below = CompareCode(childCode, code, QLatin1Char('-')) < 0;
        else if (!childBCode.isEmpty())
            below = CompareCode(childBCode, bCode, QLatin1Char('-')) < 0;
        if (!below) {
            nextSiblingID = child->ID();
            break;
        }
    }
    TndIDTreeNode* node
        = m_tree->AddNodeWithID(parent ? parent->ID() : -1, nextSiblingID, integerField(library, "StaticID"));
    TBillsRecord* record = billsOf(node);
    if (!record)
        return nullptr;
    TMeasureBaseRecord::UpdateStringValue(record->Code(), code);
    TMeasureBaseRecord::UpdateStringValue(record->B_Code(), bCode);
    TMeasureBaseRecord::UpdateStringValue(record->Name(), textField(library, "Name"));
    // Library records call this field Unit, while the records given to AddGclFromRecord call it
    // Units; the two names are not interchangeable.
    TMeasureBaseRecord::UpdateStringValue(record->Units(), textField(library, "Unit"));
    return node;
}

// The ledger's rules are asked first, so their message wins when both apply. The second test
// exists because a parent's amounts are summed from its children: a row with figures of its own
// has to stay a leaf.
QString TBillsCompileData::RefusalOfBillsBelow(const TBillsIDTreeNode* item) const
{
    if (const TBillsRefusal refusal = BillsAddRefusal(*m_tree, item))
        return refusal.Message();
    if (item && item->HasPriceOrQuantity())
        return QStringLiteral("“%1”有单价或数量，不能在它下面添加子项。").arg(BillsRowLabel(item));
    return {};
}

// Climbs from the selected row to the item that will take the bill, and throws instead of
// returning null, so callers may use the result directly.
TBillsIDTreeNode* TBillsCompileData::checkedLeafXmj(TBillsIDTreeNode* selected) const
{
    if (m_tree->ShowsReadOnlyView())
        throw EQmError(BillsReadOnlyViewMessage());
    // The selected row or one of its ancestors must carry a Code. With nothing selected the loop
    // does not run and the test below throws.
    bool inWorkBreakdown = false;
    for (const TndIDTreeNode* n = selected; n && !inWorkBreakdown; n = n->Parent())
        inWorkBreakdown = !textOf(billsOf(n) ? billsOf(n)->Code() : nullptr).isEmpty();
    bool codeBelow = false;
    if (selected) {
        // Descendants follow their node directly in the flat list: a row at position 4 with 3
        // descendants is checked over 5 to 7. A Code among them means the selected row still has
        // items below it and is no leaf item.
        const int last = selected->FlatIndex() + selected->GetDescendantCount();
        for (int i = selected->FlatIndex() + 1; i <= last && !codeBelow; ++i) {
            const TBillsRecord* record = billsOf(m_tree->GetItem(i));
            codeBelow = record && !textOf(record->Code()).isEmpty();
        }
    }
    if (!inWorkBreakdown || codeBelow)
        throw EQmError(QStringLiteral("当前节点下不可添加工程量清单！"));

    // Passes over bills to the first row without a B_Code. With bill 203-1 selected below bill 203
    // below item 1-2, the result is item 1-2.
    TBillsIDTreeNode* item = selected;
    while (item && !textOf(billsOf(item) ? billsOf(item)->B_Code() : nullptr).isEmpty())
        item = static_cast<TBillsIDTreeNode*>(item->Parent());
    if (!item)
        throw EQmError(QStringLiteral("当前节点不可添加工程量清单！"));
    if (const QString refusal = RefusalOfBillsBelow(item); !refusal.isEmpty())
        throw EQmError(refusal);
    return item;
}

// The reached node is both input and output. With a path of three records of which the ledger has
// the first two, the result is 2 and reached ends on the second row; with no match at all it keeps
// the value it came in with.
size_t TBillsCompileData::matchedPath(const std::vector<const TndDataRecord*>& path, TndIDTreeNode*& reached) const
{
    size_t matched = 0;
    for (; matched < path.size(); ++matched) {
        TndIDTreeNode* match = findMatch(reached, *path[matched]);
        if (!match)
            break;
        reached = match;
    }
    return matched;
}

// Each inserted node becomes the parent of the next, so the records must run from the top down.
// The loop ends early if insertLibraryNode gives no node.
void TBillsCompileData::insertLibraryPath(
    const std::vector<const TndDataRecord*>& path, size_t from, TndIDTreeNode* parent)
{
    // Below the first new node every parent is new: nothing else can refuse.
    for (size_t i = from; i < path.size() && parent; ++i)
        parent = insertLibraryNode(parent, *path[i]);
}

QString TBillsCompileData::alreadyInLedgerMessage(const TndIDTreeNode* existing)
{
    if (const TndIDTreeNode* parent = existing->Parent())
        return QStringLiteral("“%1”已在“%2”之下，未重复添加。").arg(BillsRowLabel(existing), BillsRowLabel(parent));
    return QStringLiteral("“%1”已在台账中，未重复添加。").arg(BillsRowLabel(existing));
}

// Every refusal is thrown before insertLibraryPath makes the first change, so a refused merge
// leaves the ledger as it was. Keep new checks above that call.
void TBillsCompileData::InsertStandardBills(const TndIDTreeNode* libraryNode, int kind)
{
    if (!libraryNode || (kind != 0 && kind != 1))
        return;
    // Asked here as well as in checkedLeafXmj, because a work-breakdown item (kind 0) does not
    // pass through that method.
    if (m_tree->ShowsReadOnlyView())
        throw EQmError(BillsReadOnlyViewMessage());
    // The library path from its top-level node down to the node; for a
    // bill, only the bills on it.
    std::vector<const TndDataRecord*> path;
    // The climb runs upwards, so each record is put at the front to get the order from top to
    // node. For a bill, library rows without a B_Code are dropped: the item found from the
    // selection takes their place.
    for (const TndIDTreeNode* n = libraryNode; n; n = n->Parent()) {
        const TndDataRecord* record = n->GetRecord();
        if (record && (kind == 0 || !textField(*record, "B_Code").isEmpty()))
            path.insert(path.begin(), record);
    }
    // The path is matched down as far as the ledger has it; the row reached
    // is the only existing one that the insert makes a parent.
    TndIDTreeNode* reached
        = kind == 0 ? nullptr : checkedLeafXmj(static_cast<TBillsIDTreeNode*>(m_tree->GetSelected()));
    // Keeps the starting row, since matchedPath moves reached. Comparing the two later shows
    // whether the path went on into an existing bill.
    TndIDTreeNode* const item = reached;
    const size_t matched = matchedPath(path, reached);
    if (matched == path.size() && reached) {
        ShowInfo(alreadyInLedgerMessage(reached));
        return;
    }
    // Only a kind 0 path can arrive here without a reached row, as a bill starts from a checked
    // item. An empty path is left to the next test, because the message needs a first record.
    if (!reached && !path.empty())
        throw EQmError(missingTopMessage(path));
    if (!reached)
        return;
    // For an item, the row reached has not been checked yet, so it meets the full set of rules.
    // For a bill, checkedLeafXmj has already checked the starting item, and only a deeper bill
    // still needs asking.
    if (kind == 0) {
        if (const QString refusal = RefusalOfBillsBelow(static_cast<TBillsIDTreeNode*>(reached)); !refusal.isEmpty())
            throw EQmError(refusal);
    } else if (reached != item) {
        if (const TBillsRefusal refusal = BillsAddRefusal(*m_tree, reached))
            throw EQmError(refusal.Message());
    }
    // With four records on the path and two matched, the third goes below the reached row and the
    // fourth below the third.
    insertLibraryPath(path, matched, reached);
}

void TBillsCompileData::AddGclFromRecord(const TndDataRecord& record)
{
    // No match is looked for here, unlike the library merge: adding the same record twice gives
    // two rows.
    TBillsIDTreeNode* item = checkedLeafXmj(static_cast<TBillsIDTreeNode*>(m_tree->GetSelected()));
    TBillsRecord* bill = billsOf(m_tree->Add(item->ID(), -1));
    if (!bill)
        return;
    TMeasureBaseRecord::UpdateStringValue(bill->B_Code(), textField(record, "B_Code"));
    TMeasureBaseRecord::UpdateStringValue(bill->Name(), textField(record, "Name"));
    TMeasureBaseRecord::UpdateStringValue(bill->Units(), textField(record, "Units"));
    const TndValue* price = record.ValueByName(QStringLiteral("Price"));
    // The price is rounded to the tender's digits before it is stored; a record without a Price
    // field gives 0.
    TMeasureBaseRecord::UpdateFloatValue(bill->Price(), RoundPrice(Digits(), price ? price->AsFloat() : 0));
}

// ---- codes ---------------------------------------------------------------------

int TBillsCompileData::GetLeafXmjParentID(int id) const
{
    // The node itself is tested first, so an item gives its own ID. Only B_Code is looked at: a
    // row with neither code also ends the climb.
    for (const TndIDTreeNode* node = nodeOf(id); node; node = node->Parent()) {
        if (textOf(billsOf(node) ? billsOf(node)->B_Code() : nullptr).isEmpty())
            return node->ID();
    }
    return -1;
}

void TBillsCompileData::RenumberChildCodes(TndIDTreeNode* node)
{
    if (!billsOf(node))
        return;
    // In tree order each node numbers its children from its own code, which
    // its parent gave it just before; the branch follows the node in the flat
    // list, so no recursion however deep the ledger goes.
    const int end = node->FlatIndex() + 1 + node->GetDescendantCount();
    // The starting node's own Code is read but never changed; only the rows below it get new ones.
    for (int i = node->FlatIndex(); i < end; ++i) {
        const TndIDTreeNode* owner = node->Tree()->GetItem(i);
        const TBillsRecord* record = billsOf(owner);
        if (!record)
            continue;
        const QString code = textOf(record->Code());
        int number = 0;
        for (TndIDTreeNode* child : owner->Children()) {
            // Counts every child, also one without a Code. Below 1-2, children coded 1-2-1, blank
            // and 1-2-7 become 1-2-1, blank and 1-2-3.
            ++number;
            TBillsRecord* childRecord = billsOf(child);
            if (childRecord && !textOf(childRecord->Code()).isEmpty())
                TMeasureBaseRecord::UpdateStringValue(
                    childRecord->Code(), code + QLatin1Char('-') + QString::number(number));
        }
    }
}

// ---- expanding -----------------------------------------------------------------

void TBillsCompileData::ExpandToLevel(int level)
{
    m_tree->SetExpandLevel(level);
}

void TBillsCompileData::ExpandToLeafXmj()
{
    // Every child sets its parent's state anew, so where bills and items are mixed below one
    // parent, the last child decides.
    for (int i = 0; i < m_tree->GetCount(); ++i) {
        const TndIDTreeNode* node = m_tree->GetItem(i);
        if (node->Parent())
            node->Parent()->SetExpanded(textOf(billsOf(node) ? billsOf(node)->B_Code() : nullptr).isEmpty());
    }
}

void TBillsCompileData::ExpandToPegNodes()
{
    // pegBelow[i]: a descendant of the node at flat position i has a chainage
    // name. Children follow their parent, so a backward pass sees them first.
    const int count = m_tree->GetCount();
    std::vector<char> pegBelow(static_cast<size_t>(count), 0);
    for (int i = count - 1; i >= 0; --i) {
        const TndIDTreeNode* node = m_tree->GetItem(i);
        const TndIDTreeNode* parent = node->Parent();
        if (!parent)
            continue;
        const bool peg = IsPegText(textOf(billsOf(node) ? billsOf(node)->Name() : nullptr));
        // The flag climbs one parent at a time. With a chainage name at position 7 below 5 below
        // 2, row 7 marks 5, and 5, when its turn comes, marks 2. A row's own name opens its
        // ancestors, not itself.
        if (peg || pegBelow[static_cast<size_t>(i)])
            pegBelow[static_cast<size_t>(parent->FlatIndex())] = 1;
    }
    // Needs the finished flags, hence a second pass; a row without children has nothing to expand
    // and is skipped.
    for (int i = 0; i < count; ++i) {
        TndIDTreeNode* node = m_tree->GetItem(i);
        if (node->GetHasChildren())
            node->SetExpanded(pegBelow[static_cast<size_t>(i)] != 0);
    }
}

// ---- JSON export ---------------------------------------------------------------

void TBillsCompileData::ExportJson(const QString& fileName) const
{
    const int count = m_tree->GetCount();
    std::vector<BillsJsonNode> nodes;
    nodes.reserve(static_cast<size_t>(count));
    // Exactly one entry is added per node, so an entry's index equals the node's flat position,
    // and a parent's entry is complete before its children read it. Skipping a node here would
    // break the lookups by FlatIndex.
    for (int i = 0; i < count; ++i) {
        const TndIDTreeNode* node = m_tree->GetItem(i);
        const TndIDTreeNode* parent = node->Parent();
        const TBillsRecord* record = billsOf(node);
        BillsJsonNode out;
        out.id = node->ID();
        out.parentId = parent ? parent->ID() : -1;
        out.order = node->GetChildIndex() + 1;
        // Built from IDs, not codes: node 12 below 5 below the top node 1 gets 1-5-12 and level 3.
        out.fullPath = parent
            ? nodes[static_cast<size_t>(parent->FlatIndex())].fullPath + QLatin1Char('-') + QString::number(node->ID())
            : QString::number(node->ID());
        out.level = parent ? nodes[static_cast<size_t>(parent->FlatIndex())].level + 1 : 1;
        out.isLeaf = !node->GetHasChildren();
        // A node without a record is still written, with its texts left empty.
        if (record) {
            out.code = textOf(record->Code());
            out.bCode = textOf(record->B_Code());
            out.name = textOf(record->Name());
            out.unit = textOf(record->Units());
        }
        nodes.push_back(std::move(out));
    }
    WriteBillsJsonFile(fileName, nodes);
}
