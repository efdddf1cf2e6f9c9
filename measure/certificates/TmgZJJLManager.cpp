#include "measure/certificates/TmgZJJLManager.h"

#include "measure/measurement/MeasureKind.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TBillsRecord.h"
#include "project/records/TStageRecord.h"
#include "project/util/RoundUtils.h"
#include "project/util/TextUtils.h"

#include <bit>

namespace
{

// Groups of this size and below look for a bill among their details one by
// one; bigger ones keep a set.
constexpr int kLinearDetailSearch = 8;

const TBillsRecord* billsOf(const TndIDTreeNode* node)
{
    return static_cast<const TBillsIDTreeNode*>(node)->GetBillsRecord();
}

QString nameOf(const TndIDTreeNode* node)
{
    const TBillsRecord* record = billsOf(node);
    return record ? textOf(record->Name()) : QString();
}

} // namespace

// ---- a group ---------------------------------------------------------------------

TmgZJJL::TmgZJJL(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode, const TmgZJJLNodeInfo& info)
    : m_xmjNode(xmjNode)
    , m_beginPegs(info.beginPegs)
    , m_endPegs(info.endPegs)
    , m_drawingCode(info.drawingCode)
{
    if (const TBillsRecord* record = billsNode->GetBillsRecord()) {
        m_bCode = textOf(record->B_Code());
        m_name = textOf(record->Name());
        m_units = textOf(record->Units());
        m_price = floatOf(record->Price());
    }
    AddDetail(billsNode);
}

TmgZJJL::~TmgZJJL() = default;

TmgZJJLDetail* TmgZJJL::AddDetail(TMeasureBillsIDTreeNode* billsNode)
{
    if (m_detailNodes) {
        if (m_detailNodes->contains(billsNode)) {
            for (const auto& detail : m_details)
                if (detail->BillsNode() == billsNode)
                    return detail.get();
        }
    } else {
        for (const auto& detail : m_details)
            if (detail->BillsNode() == billsNode)
                return detail.get();
    }
    m_details.push_back(std::make_unique<TmgZJJLDetail>(billsNode));
    if (m_detailNodes) {
        m_detailNodes->insert(billsNode);
    } else if (GetDetailCount() > kLinearDetailSearch) {
        m_detailNodes = std::make_unique<std::unordered_set<const TMeasureBillsIDTreeNode*>>();
        for (const auto& detail : m_details)
            m_detailNodes->insert(detail->BillsNode());
    }
    if (const TStageRecord* stage = billsNode->StageRecord()) {
        const QString codes = textOf(stage->QcBGLCode());
        if (!codes.isEmpty())
            m_bglCodes = MergeSemicolonList(m_bglCodes, codes);
    }
    return m_details.back().get();
}

TmgZJJLDetail* TmgZJJL::GetDetail(int index) const
{
    return index >= 0 && index < GetDetailCount() ? m_details[static_cast<size_t>(index)].get() : nullptr;
}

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
    return { bCode, name, units, std::bit_cast<quint64>(exact), xmjNode };
}

void TmgZJJLManager::AddBillsNode(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode)
{
    const TBillsRecord* record = billsNode->GetBillsRecord();
    TmgZJJL* group = record ? FindGroup(textOf(record->B_Code()), textOf(record->Name()), textOf(record->Units()),
                         floatOf(record->Price()), xmjNode)
                            : FindGroup({}, {}, {}, 0, xmjNode);
    if (group)
        group->AddDetail(billsNode);
    else
        NewGroup(billsNode, xmjNode);
}

TmgZJJL* TmgZJJLManager::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? m_groups[static_cast<size_t>(index)].get() : nullptr;
}

TmgZJJL* TmgZJJLManager::FindGroup(
    const QString& bCode, const QString& name, const QString& units, double price, const TndIDTreeNode* xmjNode) const
{
    const auto found = m_byKey.find(keyOf(bCode, name, units, price, xmjNode));
    return found == m_byKey.end() ? nullptr : found->second;
}

TmgZJJL* TmgZJJLManager::NewGroup(TMeasureBillsIDTreeNode* billsNode, TndIDTreeNode* xmjNode)
{
    m_groups.push_back(std::make_unique<TmgZJJL>(billsNode, xmjNode, nodeInfo(xmjNode)));
    TmgZJJL* group = m_groups.back().get();
    m_byKey.emplace(keyOf(group->B_Code(), group->Name(), group->Units(), group->Price(), xmjNode), group);
    return group;
}

const TmgZJJLNodeInfo& TmgZJJLManager::nodeInfo(const TndIDTreeNode* xmjNode)
{
    const auto known = m_nodeInfo.constFind(xmjNode);
    if (known != m_nodeInfo.cend())
        return *known;
    TmgZJJLNodeInfo info;
    info.drawingCode = TmgZJJL::FindDrawingCode(xmjNode);
    if (const TndIDTreeNode* pegNode = nearestPegNode(xmjNode)) {
        auto stations = m_stations.constFind(pegNode);
        if (stations == m_stations.cend()) {
            m_pegFilter.SetText(nameOf(pegNode));
            stations = m_stations.insert(pegNode, { m_pegFilter.GetBeginPegs(), m_pegFilter.GetEndPegs() });
        }
        info.beginPegs = stations->first;
        info.endPegs = stations->second;
    }
    return *m_nodeInfo.insert(xmjNode, info);
}

const TndIDTreeNode* TmgZJJLManager::nearestPegNode(const TndIDTreeNode* node)
{
    // Each node's name is read once, however many groups lie below it.
    std::vector<const TndIDTreeNode*> walked;
    const TndIDTreeNode* found = nullptr;
    for (const TndIDTreeNode* p = node; p; p = p->Parent()) {
        const auto known = m_pegNodes.constFind(p);
        if (known != m_pegNodes.cend()) {
            found = *known;
            break;
        }
        walked.push_back(p);
        if (IsPegText(nameOf(p))) {
            found = p;
            break;
        }
    }
    for (const TndIDTreeNode* p : walked)
        m_pegNodes.insert(p, found);
    return found;
}
