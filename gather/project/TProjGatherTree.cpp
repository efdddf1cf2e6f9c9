/*
 * Merges the bills of several tenders into one tree and sums it. The Find methods look for a row
 * already there, FindInsertPosition says where a new one goes, AddNode fills, places and indexes
 * it, and OwnRowFor has to be asked before figures are added to a row's cells. Calculate comes
 * after all of that, since it sums what the cells hold by then. Each parent node keeps two hashes
 * of its children, with m_rootIndex standing in for the root, and these must change in step with
 * the sibling lists. Cells live in chunks owned by the tree, so nodes hold plain pointers to them.
 */
#include "gather/project/TProjGatherTree.h"

#include "project/records/LedgerTemplateItems.h"
#include "project/util/UtilityLib.h"

#include <cmath>

namespace
{

constexpr int kFixedIdLimit = TProjGatherTree::kFirstOrdinaryID;
constexpr int kFirstNewId = 101;

// The bound itself is outside: 10.000004 equals 10, 10.00002 does not. Nearness can't be hashed,
// so a price is no part of a look-up key and is compared on the candidates the key finds.
bool samePrice(double a, double b)
{
    return std::fabs(a - b) < TProjGatherTree::kPriceTolerance;
}

// With digit segments brought to a fixed width, comparing two keys as text follows the numbers:
// segment 10 comes after segment 9.
QString codeKey(const QString& code)
{
    return ConvertDigitCode(code, 3, QLatin1Char('-'));
}

QString billCodeKey(const QString& bCode)
{
    return ConvertDigitCode(bCode, 4, QLatin1Char('-'));
}

const TCacheNode* containerOf(const TCacheTree& tree, const TCacheNode* parent)
{
    return parent ? parent : tree.Root();
}

template <class Match> TProjGatherTreeNode* findChild(const TCacheTree& tree, const TCacheNode* parent, Match match)
{
    for (TCacheNode* child : containerOf(tree, parent)->Children()) {
        auto* node = static_cast<TProjGatherTreeNode*>(child);
        if (match(*node))
            return node;
    }
    return nullptr;
}

// A bill's key is its bill code as it stands (no new text is made for it).
QString codesKey(const QString& code, const QString& bCode)
{
    // The separator keeps the two codes apart: 1 with 23 and 12 with 3 would both read 123 without
    // it.
    return code.isEmpty() ? bCode : code + QChar(0x1f) + bCode;
}

// Cells per block of the store: small enough to be taken from the heap that
// the tenders read before freed (pages the system has handed out already).
constexpr int kCalcChunk = 64;

// Grows the vector just far enough for index and leaves nullptr in the gaps. The reference
// returned points into a chunk of the tree, not into the vector, so it stays valid when the vector
// grows later. index must not be negative.
TProjCalc& calcAt(TCacheTree* tree, std::vector<TProjCalc*>& calcs, int index)
{
    if (index >= int(calcs.size()))
        calcs.resize(size_t(index) + 1, nullptr);
    TProjCalc*& calc = calcs[size_t(index)];
    if (!calc)
        calc = static_cast<TProjGatherTree*>(tree)->NewCalc();
    return *calc;
}

const TProjCalc* findCalc(const std::vector<TProjCalc*>& calcs, int index)
{
    return index >= 0 && index < int(calcs.size()) ? calcs[size_t(index)] : nullptr;
}

} // namespace

// ---- node ---------------------------------------------------------------------

TProjGatherTreeNode::TProjGatherTreeNode(TCacheTree* tree, int id)
    : TCacheNode(tree, id)
{
}

TProjGatherTreeNode::~TProjGatherTreeNode() = default;

TProjCalc& TProjGatherTreeNode::ProjectCalc(int index)
{
    return calcAt(Tree(), m_projectCalcs, index);
}

const TProjCalc* TProjGatherTreeNode::FindProjectCalc(int index) const
{
    return findCalc(m_projectCalcs, index);
}

// Types count from 1 and slots from 0, so type 1 lies in slot 0.
TProjCalc& TProjGatherTreeNode::SpecialCalc(int type)
{
    return calcAt(Tree(), m_specialCalcs, type - 1);
}

const TProjCalc* TProjGatherTreeNode::FindSpecialCalc(int type) const
{
    return findCalc(m_specialCalcs, type - 1);
}

// ---- tree ---------------------------------------------------------------------

TProjGatherTree::TProjGatherTree(int projectCount, int specialCount)
    : m_projectCount(projectCount)
    , m_specialCount(specialCount)
    , m_fixedNodes(kFixedIdLimit, nullptr)
    , m_totalNode(std::make_unique<TProjGatherTreeNode>(this, -2))
    , m_rootIndex(std::make_unique<TProjGatherTreeNode>(this, -1))
{
    AdjustNewID(kFirstNewId);
}

// Clear has to run here, while the overrides and the members they use still exist; during the base
// destructor a virtual call no longer reaches this class.
TProjGatherTree::~TProjGatherTree()
{
    Clear();
}

// Hands out the chunk's cells from front to back: with 64 left it gives cell 0, with 1 left cell
// 63, and the next call starts a new chunk. make_unique zeroes the array, and a chunk never moves
// when the list of chunks grows. Cells of a freed node are not reused.
TProjCalc* TProjGatherTree::NewCalc()
{
    if (m_calcsLeft == 0) {
        m_calcChunks.push_back(std::make_unique<TProjCalc[]>(kCalcChunk));
        m_calcsLeft = kCalcChunk;
    }
    return &m_calcChunks.back()[size_t(kCalcChunk - m_calcsLeft--)];
}

std::unique_ptr<TCacheNode> TProjGatherTree::NewNode(int id)
{
    return std::make_unique<TProjGatherTreeNode>(this, id);
}

// Takes a node out of the tables that point to it, or later look-ups would return a dangling
// pointer. The hash entries are found by the node's present Code, B_Code and Name, so these must
// not change after AddNode. For a row made by addOwnRow the removal finds nothing, as it was never
// indexed.
void TProjGatherTree::NodeFreeing(TCacheNode* node)
{
    if (node->ID() > 0 && node->ID() < kFixedIdLimit && m_fixedNodes[size_t(node->ID())] == node)
        m_fixedNodes[size_t(node->ID())] = nullptr;
    if (TCacheNode* parent = node->Parent()) {
        auto* gathered = static_cast<TProjGatherTreeNode*>(node);
        TProjGatherTreeNode& container = containerNode(parent == Root() ? nullptr : parent);
        container.m_childrenByCode.remove(codesKey(gathered->Code, gathered->B_Code), gathered);
        container.m_childrenByName.remove(gathered->Name, gathered);
    }
}

// The indexes below the top level belong to the nodes themselves and go with them; these tables
// outlive the nodes and must be emptied.
void TProjGatherTree::Clearing()
{
    std::fill(m_fixedNodes.begin(), m_fixedNodes.end(), nullptr);
    m_rootIndex->m_childrenByCode.clear();
    m_rootIndex->m_childrenByName.clear();
}

TProjGatherTreeNode* TProjGatherTree::FindFixedNode(int id) const
{
    return id > 0 && id < kFixedIdLimit ? m_fixedNodes[size_t(id)] : nullptr;
}

// Top-level nodes are asked for with nullptr, not with Root(): any other pointer is cast to a
// gather node as it stands. NodeFreeing translates Root() for that reason.
TProjGatherTreeNode& TProjGatherTree::containerNode(const TCacheNode* parent) const
{
    return parent ? *static_cast<TProjGatherTreeNode*>(const_cast<TCacheNode*>(parent)) : *m_rootIndex;
}

// A hash gives equal keys in no sibling order, so several matches are ranked by their place under
// the parent. With matches at places 4 and 2, the one at 2 replaces the one at 4.
template <class Match>
TProjGatherTreeNode* TProjGatherTree::firstOf(
    const QMultiHash<QString, TProjGatherTreeNode*>& index, const QString& key, Match match) const
{
    TProjGatherTreeNode* first = nullptr;
    int firstIndex = -1;
    const auto [begin, end] = index.equal_range(key);
    for (auto it = begin; it != end; ++it) {
        TProjGatherTreeNode* node = it.value();
        if (!match(*node))
            continue;
        if (!first) {
            first = node;
            continue;
        }
        // Several match (seldom): the one earlier among the siblings wins.
        const TCacheNodeList& siblings = node->Parent()->Children();
        // Searching the sibling list is slow for long chapters, so the first match's place is
        // looked up only once a second match turns up.
        if (firstIndex < 0)
            firstIndex = siblings.IndexOf(first);
        const int index = siblings.IndexOf(node);
        if (index < firstIndex) {
            first = node;
            firstIndex = index;
        }
    }
    return first;
}

// Code is compared again because a lone bill code containing the separator could give the same key
// as a pair; once key and Code agree, B_Code agrees too.
TProjGatherTreeNode* TProjGatherTree::FindByCodePrice(
    const TCacheNode* parent, const QString& code, const QString& bCode, double price) const
{
    return firstOf(containerNode(parent).m_childrenByCode, codesKey(code, bCode),
        [&](const TProjGatherTreeNode& node) { return node.Code == code && samePrice(node.Price, price); });
}

TProjGatherTreeNode* TProjGatherTree::FindByNamePrice(const TCacheNode* parent, const QString& name, double price) const
{
    return firstOf(containerNode(parent).m_childrenByName, name,
        [&](const TProjGatherTreeNode& node) { return samePrice(node.Price, price); });
}

TProjGatherTreeNode* TProjGatherTree::FindByCodeNamePrice(
    const TCacheNode* parent, const QString& code, const QString& bCode, const QString& name, double price) const
{
    return firstOf(containerNode(parent).m_childrenByCode, codesKey(code, bCode), [&](const TProjGatherTreeNode& node) {
        return node.Code == code && node.Name == name && samePrice(node.Price, price);
    });
}

// Scans the siblings in order and stops at the first whose code key or bill key is greater. Among
// bills 203 and 205, a new 204 goes before 205, and a second 203 goes after the first, since equal
// keys don't stop the scan. Rows from addOwnRow have empty keys and are passed over, which keeps
// them in front.
TProjGatherTreeNode* TProjGatherTree::FindInsertPosition(
    const TCacheNode* parent, const QString& code, const QString& bCode) const
{
    if (code.isEmpty() && bCode.isEmpty())
        return nullptr;
    const QString key = codeKey(code);
    const QString bKey = billCodeKey(bCode);
    return findChild(*this, parent, [&](const TProjGatherTreeNode& node) {
        return node.m_codeKey.compare(key) > 0 || node.m_bCodeKey.compare(bKey) > 0;
    });
}

TProjGatherTreeNode* TProjGatherTree::AddNode(
    TCacheNode* parent, TProjGatherTreeNode* position, int id, const TProjGatherNodeFields& fields)
{
    // A fixed ID is granted once. If its slot is already taken, the node gets a new ID and
    // FindFixedNode goes on answering the earlier node.
    const bool fixed = id > 0 && id < kFixedIdLimit && !m_fixedNodes[size_t(id)];
    auto* node = static_cast<TProjGatherTreeNode*>(Adopt(NewNode(fixed ? id : GetNewID())));
    if (fixed)
        m_fixedNodes[size_t(id)] = node;
    node->Code = fields.Code;
    node->B_Code = fields.B_Code;
    node->Name = fields.Name;
    node->Units = fields.Units;
    node->Price = fields.Price;
    node->XiangCode = fields.XiangCode;
    node->MuCode = fields.MuCode;
    node->JieCode = fields.JieCode;
    node->XimuCode = fields.XimuCode;
    node->IndexCode = fields.IndexCode;
    node->Chapter = ChapterOf(fields.B_Code);
    node->m_codeKey = codeKey(fields.Code);
    node->m_bCodeKey = billCodeKey(fields.B_Code);
    Place(node, parent, position);
    TProjGatherTreeNode& container = containerNode(parent);
    // Indexed under the same key that the Find methods and NodeFreeing build; a node left out here
    // would be gathered again as a second row.
    container.m_childrenByCode.insert(codesKey(node->Code, node->B_Code), node);
    container.m_childrenByName.insert(node->Name, node);
    return node;
}

// Say tender A has the claim without sub-items: the figures go on node itself and m_leafFigures is
// set. Tender B then brings sub-items: A's figures are carried to an own row before B's children
// come. Tender C, again without sub-items, is sent to that same row. If B comes first, the own row
// is made empty when A arrives.
TProjGatherTreeNode* TProjGatherTree::OwnRowFor(TProjGatherTreeNode& node, bool leaf)
{
    if (!leaf) {
        // Once node has children no figures are waiting on it, so carrying happens at most once; a
        // second time would count them twice.
        if (node.m_leafFigures && !node.GetFirstChild())
            addOwnRow(node, true);
        node.m_leafFigures = false;
        return nullptr;
    }
    if (!node.GetFirstChild()) {
        node.m_leafFigures = true;
        return nullptr;
    }
    return node.m_ownRow ? node.m_ownRow : &addOwnRow(node, false);
}

// Copies the describing fields and, when carried, the cells made so far; gaps stay absent. It
// takes a new ID even under a fixed node, whose own ID must keep pointing to the parent.
TProjGatherTreeNode& TProjGatherTree::addOwnRow(TProjGatherTreeNode& node, bool carried)
{
    auto* own = static_cast<TProjGatherTreeNode*>(Adopt(NewNode(GetNewID())));
    own->Code = node.Code;
    own->B_Code = node.B_Code;
    own->Name = node.Name;
    own->Units = node.Units;
    own->Price = node.Price;
    own->PricesDiffer = node.PricesDiffer;
    own->XiangCode = node.XiangCode;
    own->MuCode = node.MuCode;
    own->JieCode = node.JieCode;
    own->XimuCode = node.XimuCode;
    own->IndexCode = node.IndexCode;
    own->Chapter = node.Chapter;
    // No sort keys: the node's sub-items, placed by their codes, go after it.
    if (carried) {
        own->Total = node.Total;
        for (int i = 0; i < int(node.m_projectCalcs.size()); ++i)
            if (const TProjCalc* calc = node.m_projectCalcs[size_t(i)])
                own->ProjectCalc(i) = *calc;
        for (int k = 0; k < int(node.m_specialCalcs.size()); ++k)
            if (const TProjCalc* calc = node.m_specialCalcs[size_t(k)])
                own->SpecialCalc(k + 1) = *calc;
    }
    // Placed first and left out of both hashes, because it bears the same codes and name as its
    // parent and must not be matched as an ordinary child.
    Place(own, &node, node.GetFirstChild());
    node.m_ownRow = own;
    return *own;
}

// The leading number without its last two digits: 203-1 gives 2, and 50 gives 0. Leading blanks
// are skipped and reading stops at the first other character. No digits, or a number of zero,
// gives -1. The cap of 15 digits keeps number within qint64.
int TProjGatherTree::ChapterOf(const QString& bCode)
{
    int i = 0;
    while (i < bCode.size() && bCode[i] == QLatin1Char(' '))
        ++i;
    qint64 number = 0;
    int digits = 0;
    for (; i < bCode.size() && bCode[i] >= QLatin1Char('0') && bCode[i] <= QLatin1Char('9') && digits < 15; ++i) {
        number = number * 10 + (bCode[i].unicode() - '0');
        ++digits;
    }
    if (digits == 0 || number == 0)
        return -1;
    return int(number / 100);
}

// ---- calculation -----------------------------------------------------------------

void TProjGatherTree::Calculate()
{
    // From the root's first child: a top-level node that the code order put
    // before the first one created is numbered and summed like the others.
    int serial = 1;
    for (TCacheNode* top : Root()->Children())
        calculateNode(*static_cast<TProjGatherTreeNode*>(top), serial);
    fillTotalRow();
}

// Numbers a node before its children and sums it after them: A with A1 and A2, followed by B,
// become 1, 2, 3 and 4. The amounts are cleared first, so calculating again doesn't add to the
// previous result.
void TProjGatherTree::calculateNode(TProjGatherTreeNode& node, int& serial)
{
    node.SerialNo = serial++;
    node.Total.ClearTotalPriceRc();
    for (auto& calc : node.m_projectCalcs)
        if (calc)
            calc->ClearTotalPriceRc();
    // Only a node without children multiplies out its own price; a parent's amounts come from its
    // children alone.
    if (!node.GetFirstChild()) {
        node.Total.SetTotalPriceRc(node.Price);
        for (auto& calc : node.m_projectCalcs)
            if (calc)
                calc->SetTotalPriceRc(node.Price);
        return;
    }
    // A child's sums must be complete before they are added, hence the recursion first. The parent
    // gets a cell for a tender as soon as one child has one.
    for (TCacheNode* item : node.Children()) {
        auto& child = *static_cast<TProjGatherTreeNode*>(item);
        calculateNode(child, serial);
        node.Total.AddTotalPriceRc(child.Total);
        for (int i = 0; i < int(child.m_projectCalcs.size()); ++i)
            if (const TProjCalc* calc = child.m_projectCalcs[size_t(i)])
                node.ProjectCalc(i).AddTotalPriceRc(*calc);
    }
}

// Reads the sums that calculateNode left on the fixed nodes, so it must run after it. The row is
// cleared first, which lets Calculate be repeated.
void TProjGatherTree::fillTotalRow()
{
    TProjGatherTreeNode& total = *m_totalNode;
    total.Total.ClearTotalPrices();
    for (int i = 0; i < m_projectCount; ++i)
        total.ProjectCalc(i).ClearTotalPrices();
    // A fixed node that no tender brought simply adds nothing, and a tender without a cell on it
    // leaves that tender's total as it is.
    const auto apply = [&](int id, bool subtract) {
        const TProjGatherTreeNode* node = FindFixedNode(id);
        if (!node)
            return;
        const auto combine = [subtract](TProjCalc& into, const TProjCalc& from) {
            subtract ? into.SubtractTotalPrices(from) : into.AddTotalPrices(from);
        };
        combine(total.Total, node->Total);
        for (int i = 0; i < m_projectCount; ++i)
            if (const TProjCalc* calc = node->FindProjectCalc(i))
                combine(total.ProjectCalc(i), *calc);
    };
    for (const int id : kLedgerTotalItems)
        apply(id, LedgerDeducts(id));
}
