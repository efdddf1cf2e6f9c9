/*
 * Keeps a tree of rows with a gathered quantity and amount per period, and finds rows by ID
 * through a hash. The tree hands its period count to the nodes it makes, so their arrays have one
 * size. The adopt, free and clear hooks keep m_byID in step with the nodes, which FindNodeByID
 * relies on.
 */
#include "project/cache/TAllPhaseCacheTree.h"

#include <algorithm>

// One slot more than phaseCount lets a period number serve as index: 3 periods give slots 0 to 3.
// A negative count becomes 0 and leaves slot 0.
TAllPhaseCacheNode::TAllPhaseCacheNode(TCacheTree* tree, int id, int phaseCount)
    : TCacheNode(tree, id)
    , m_phaseCount(std::max(0, phaseCount))
    , m_gatherQuantity(static_cast<size_t>(m_phaseCount) + 1, 0.0)
    , m_gatherTotalPrice(static_cast<size_t>(m_phaseCount) + 1, 0.0)
{
}

double TAllPhaseCacheNode::PhaseGatherQuantity(int phase) const
{
    return phase >= 0 && phase <= m_phaseCount ? m_gatherQuantity[static_cast<size_t>(phase)] : 0.0;
}

double TAllPhaseCacheNode::PhaseGatherTotalPrice(int phase) const
{
    return phase >= 0 && phase <= m_phaseCount ? m_gatherTotalPrice[static_cast<size_t>(phase)] : 0.0;
}

void TAllPhaseCacheNode::SetPhaseGatherQuantity(int phase, double value)
{
    if (phase >= 0 && phase <= m_phaseCount)
        m_gatherQuantity[static_cast<size_t>(phase)] = value;
}

void TAllPhaseCacheNode::SetPhaseGatherTotalPrice(int phase, double value)
{
    if (phase >= 0 && phase <= m_phaseCount)
        m_gatherTotalPrice[static_cast<size_t>(phase)] = value;
}

TAllPhaseCacheTree::TAllPhaseCacheTree(int phaseCount)
    : m_phaseCount(std::max(0, phaseCount))
{
}

// By the time the base destructor runs, m_byID is gone and virtual calls no longer reach the
// overrides here, so the nodes must go now.
TAllPhaseCacheTree::~TAllPhaseCacheTree()
{
    Clear();
}

std::unique_ptr<TCacheNode> TAllPhaseCacheTree::NewNode(int id)
{
    return std::make_unique<TAllPhaseCacheNode>(this, id, m_phaseCount);
}

TAllPhaseCacheNode* TAllPhaseCacheTree::AddNodeWithID(int id, TCacheNode* parent, TCacheNode* nextSibling)
{
    auto* node = static_cast<TAllPhaseCacheNode*>(Adopt(NewNode(id)));
    Place(node, parent, nextSibling);
    return node;
}

TAllPhaseCacheNode* TAllPhaseCacheTree::FindNodeByID(int id) const
{
    return m_byID.value(id);
}

void TAllPhaseCacheTree::NodeAdopted(TCacheNode* node)
{
    if (!m_byID.contains(node->ID()))
        m_byID.insert(node->ID(), static_cast<TAllPhaseCacheNode*>(node));
}

void TAllPhaseCacheTree::NodeFreeing(TCacheNode* node)
{
    // A freed node that is not the recorded one leaves the entry alone.
    const auto found = m_byID.find(node->ID());
    if (found == m_byID.end() || found.value() != node)
        return;
    m_byID.erase(found);
    // Another node with that ID, made later, takes its place.
    for (TCacheNode* other : Nodes()) {
        if (other->ID() == node->ID()) {
            m_byID.insert(other->ID(), static_cast<TAllPhaseCacheNode*>(other));
            break;
        }
    }
}

void TAllPhaseCacheTree::Clearing()
{
    m_byID.clear();
}
