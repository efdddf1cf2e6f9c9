/*
 * Sorts measured bills into groups by code, name, units, price and work-breakdown node.
 * AddBillsNode builds the key and looks it up; a known key gains a detail, and a new one gets a
 * group at the end of the deque and an entry in the map. A new group also needs its node's drawing
 * number and stations, which are found by walking up the tree and remembered per node. Those memos
 * are filed by a node's flat position, so the tree must keep its shape while a manager is in use.
 */
#include "measure/certificates/TmgZJJLManager.h"

#include "dataset/TndIDTree.h"
#include "measure/measurement/MeasureKind.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"

#include <algorithm>
#include <bit>
#include <tuple>

namespace
{

// Groups of this size and below look for a bill among their details one by
// one; bigger ones keep a set.
constexpr int kLinearDetailSearch = 8;

// The cast is unchecked, so the node has to come from a bills tree. Callers test the result for
// null.
const TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    return static_cast<const TBillsIDTreeNode*>(node)->GetBillsRecord();
}

// Takes the column as a pointer to a getter, so one function serves the text columns; a node
// without a record reads as empty text.
QString fieldOf(const TndIDTreeNode* node, TndValue* (TBillsRecord::*column)() const)
{
    const TBillsRecord* record = billsOf(node);
    return record ? textOf((record->*column)()) : QString();
}

QString nameOf(const TndIDTreeNode* node)
{
    return fieldOf(node, &TBillsRecord::Name);
}

double priceOf(const TndIDTreeNode* node)
{
    const TBillsRecord* record = billsOf(node);
    return record ? floatOf(record->Price()) : 0;
}

} // namespace

// ---- a group ---------------------------------------------------------------------

TmgZJJL::TmgZJJL(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode, const TmgZJJLNodeInfo& info)
    : TmgZJJL(billsNode, xmjNode, fieldOf(billsNode, &TBillsRecord::B_Code), fieldOf(billsNode, &TBillsRecord::Name),
        fieldOf(billsNode, &TBillsRecord::Units), priceOf(billsNode), info)
{
}

TmgZJJL::TmgZJJL(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode, QString bCode, QString name, QString units,
    double price, const TmgZJJLNodeInfo& info)
    : m_bCode(std::move(bCode))
    , m_name(std::move(name))
    , m_units(std::move(units))
    , m_price(price)
    , m_xmjNode(xmjNode)
    , m_beginPegs(info.beginPegs)
    , m_endPegs(info.endPegs)
    , m_drawingCode(info.drawingCode)
{
    // The first bill takes the same path as later ones, so its change-order codes are merged too.
    AddDetail(billsNode);
}

TmgZJJL::~TmgZJJL() = default;

const TmgZJJLDetail* TmgZJJL::AddDetail(TMeasureBillsIDTreeNode* billsNode)
{
    // Small groups have no set and are scanned each time. With a set, the scan runs only for a
    // bill known to be there, to find its detail; a new bill skips it.
    if (!m_detailNodes || m_detailNodes->contains(billsNode)) {
        for (const TmgZJJLDetail& detail : m_details)
            if (detail.BillsNode() == billsNode)
                return &detail;
    }
    m_details.append(TmgZJJLDetail(billsNode));
    if (m_detailNodes) {
        m_detailNodes->insert(billsNode);
    } else if (GetDetailCount() > kLinearDetailSearch) {
        // Reached when the ninth detail has just been appended; the set then starts with all nine,
        // and later additions go into it one by one.
        m_detailNodes = std::make_unique<std::unordered_set<const TMeasureBillsIDTreeNode*>>();
        for (const TmgZJJLDetail& detail : m_details)
            m_detailNodes->insert(detail.BillsNode());
    }
    // A bill added again has returned above, so its codes are merged once.
    if (const TStageRecord* stage = billsNode->StageRecord()) {
        const QString codes = textOf(stage->QcBGLCode());
        if (!codes.isEmpty())
            m_bglCodes = MergeSemicolonList(m_bglCodes, codes);
    }
    return &m_details.back();
}

const TmgZJJLDetail* TmgZJJL::GetDetail(int index) const
{
    return index >= 0 && index < GetDetailCount() ? &m_details[static_cast<size_t>(index)] : nullptr;
}

// Walks up from the node itself and gives empty text if no node up to the root has a number. It
// needs no manager; drawingCodeOf gives the same answer with memos.
QString TmgZJJL::FindDrawingCode(const TndIDTreeNode* xmjNode)
{
    for (const TndIDTreeNode* node = xmjNode; node; node = node->Parent()) {
        const TBillsRecord* record = billsOf(node);
        const QString code = record ? textOf(record->DrawingCode()) : QString();
        if (!code.isEmpty())
            return code;
    }
    return {};
}

// ---- the groups --------------------------------------------------------------------

size_t TmgZJJLManager::KeyHash::operator()(const Key& key) const
{
    // Covers the five members that Key's == compares; the node counts by its address, not its
    // content.
    size_t seed = qHash(key.bCode);
    seed = qHashMulti(seed, key.name, key.units, key.priceBits, key.node);
    return seed;
}

TmgZJJLManager::TmgZJJLManager() = default;
TmgZJJLManager::~TmgZJJLManager() = default;

TmgZJJLManager::Key TmgZJJLManager::keyOf(
    const QString& bCode, const QString& name, const QString& units, double price, const TndIDTreeNode* xmjNode)
{
    // Prices compare exactly; 0 and -0 are one price.
    const double exact = price == 0 ? 0.0 : price;
    // Exact means bit for bit: 0.1 + 0.2 and 0.3 differ in their last bits and make two groups.
    return { bCode, name, units, std::bit_cast<quint64>(exact), xmjNode };
}

void TmgZJJLManager::AddBillsNode(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode)
{
    const TBillsRecord* record = billsNode->GetBillsRecord();
    // Bills without a record get empty texts and price 0, so those under the same node fall into
    // one group.
    const Key key = record ? keyOf(textOf(record->B_Code()), textOf(record->Name()), textOf(record->Units()),
                        floatOf(record->Price()), xmjNode)
                           : keyOf({}, {}, {}, 0, xmjNode);
    const auto found = m_byKey.find(key);
    if (found != m_byKey.end())
        found->second->AddDetail(billsNode);
    else
        makeGroup(billsNode, xmjNode, key);
}

TmgZJJL* TmgZJJLManager::GetItem(int index)
{
    return index >= 0 && index < GetCount() ? &m_groups[static_cast<size_t>(index)] : nullptr;
}

const TmgZJJL* TmgZJJLManager::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? &m_groups[static_cast<size_t>(index)] : nullptr;
}

TmgZJJL* TmgZJJLManager::FindGroup(
    const QString& bCode, const QString& name, const QString& units, double price, const TndIDTreeNode* xmjNode) const
{
    const auto found = m_byKey.find(keyOf(bCode, name, units, price, xmjNode));
    return found == m_byKey.end() ? nullptr : found->second;
}

// Makes a group without looking for an existing one. If the key is already known, the map keeps
// its first group, and AddBillsNode and FindGroup go on using that one.
TmgZJJL* TmgZJJLManager::NewGroup(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode)
{
    return makeGroup(billsNode, xmjNode,
        keyOf(fieldOf(billsNode, &TBillsRecord::B_Code), fieldOf(billsNode, &TBillsRecord::Name),
            fieldOf(billsNode, &TBillsRecord::Units), priceOf(billsNode), xmjNode));
}

TmgZJJL* TmgZJJLManager::makeGroup(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode, const Key& key)
{
    // The price is taken back from the key's bits, so a group never holds -0. The group copies the
    // node's info, so it does not depend on m_nodeInfo staying in place.
    TmgZJJL& group = m_groups.emplace_back(
        billsNode, xmjNode, key.bCode, key.name, key.units, std::bit_cast<double>(key.priceBits), nodeInfo(xmjNode));
    m_byKey.emplace(key, &group);
    return &group;
}

TmgZJJLManager::NodeMemo& TmgZJJLManager::memoOf(const TndIDTreeNode* node)
{
    const size_t at = static_cast<size_t>(node->FlatIndex());
    // Grows to the whole tree's size at once: the first request in a tree of 100 nodes makes 100
    // entries. Growing moves the entries, so a reference from an earlier call may no longer hold.
    if (at >= m_memo.size())
        m_memo.resize(std::max<size_t>(at + 1, static_cast<size_t>(node->Tree()->GetCount())));
    return m_memo[at];
}

const TmgZJJLNodeInfo& TmgZJJLManager::nodeInfo(const TndIDTreeNode* xmjNode)
{
    NodeMemo& memo = memoOf(xmjNode);
    if (memo.info >= 0)
        return m_nodeInfo[static_cast<size_t>(memo.info)];
    TmgZJJLNodeInfo info;
    info.drawingCode = drawingCodeOf(xmjNode);
    if (const TndIDTreeNode* pegNode = nearestPegNode(xmjNode)) {
        NodeMemo& pegMemo = memoOf(pegNode);
        // Stations are parsed once per chainage-named node and shared by the nodes below that
        // resolve to it.
        if (pegMemo.stations < 0) {
            m_pegFilter.SetText(nameOf(pegNode));
            pegMemo.stations = static_cast<int>(m_stations.size());
            m_stations.emplace_back(m_pegFilter.GetBeginPegs(), m_pegFilter.GetEndPegs());
        }
        std::tie(info.beginPegs, info.endPegs) = m_stations[static_cast<size_t>(pegMemo.stations)];
    }
    // The memo is fetched again because the calls above may have grown m_memo and moved its
    // entries.
    memoOf(xmjNode).info = static_cast<int>(m_nodeInfo.size());
    m_nodeInfo.push_back(std::move(info));
    return m_nodeInfo.back();
}

// Stops at the first node with a number or a known answer, then stores the result for the whole
// path. If C lies under B and B under A, and only A has "S-1", asking for C stores "S-1" for all
// three; another child of B then stops at B.
QString TmgZJJLManager::drawingCodeOf(const TndIDTreeNode* node)
{
    std::vector<const TndIDTreeNode*>& walked = m_walked;
    walked.clear();
    QString found;
    for (const TndIDTreeNode* p = node; p; p = p->Parent()) {
        const NodeMemo& memo = memoOf(p);
        // The flag is separate from the text, so "no number up to the root" is remembered as well.
        if (memo.drawingKnown) {
            found = memo.drawing;
            break;
        }
        walked.push_back(p);
        found = fieldOf(p, &TBillsRecord::DrawingCode);
        if (!found.isEmpty())
            break;
    }
    // Of the nodes walked, only the last can have a number of its own, so one answer is right for
    // them all.
    for (const TndIDTreeNode* p : walked) {
        NodeMemo& memo = memoOf(p);
        memo.drawingKnown = true;
        memo.drawing = found;
    }
    return found;
}

const TndIDTreeNode* TmgZJJLManager::nearestPegNode(const TndIDTreeNode* node)
{
    // The buffer is shared with drawingCodeOf, so neither walk may start while the other is still
    // using it.
    std::vector<const TndIDTreeNode*>& walked = m_walked;
    walked.clear();
    const TndIDTreeNode* found = nullptr;
    for (const TndIDTreeNode* p = node; p; p = p->Parent()) {
        const NodeMemo& memo = memoOf(p);
        if (memo.pegKnown) {
            found = memo.pegNode;
            break;
        }
        walked.push_back(p);
        if (IsPegText(nameOf(p))) {
            found = p;
            break;
        }
    }
    // A null result is stored too, so a path without a chainage name is not searched again.
    for (const TndIDTreeNode* p : walked) {
        NodeMemo& memo = memoOf(p);
        memo.pegKnown = true;
        memo.pegNode = found;
    }
    return found;
}
