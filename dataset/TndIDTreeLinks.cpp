// Linked trees: trees over two views of the same records that hold the same
// nodes. An edit made with notification on one of them is repeated in the
// others without notification, so records are written once and each tree's
// listeners hear of their own tree's change.

#include "dataset/TndIDTree.h"

#include <algorithm>

// ---- linked trees

void TndIDTree::LinkTo(TndIDTree* tree, bool copyNodes)
{
    if (!tree || tree == this)
        return;
    // The list is overwritten below, so a tree may join only while it has no links of its own.
    if (!m_linkedTrees.empty())
        throw EndTree(QStringLiteral("Can not link by a linked IDTree"));
    if (std::find(tree->m_linkedTrees.begin(), tree->m_linkedTrees.end(), this) != tree->m_linkedTrees.end())
        return;
    // Links are kept complete and symmetric, and no tree lists itself. With A and B linked,
    // C.LinkTo(A) leaves B with {A, C}, C with {B, A} and A with {B, C}.
    for (TndIDTree* other : tree->m_linkedTrees)
        other->m_linkedTrees.push_back(this);
    // Copied before this tree enters the other's list; afterwards the copy would contain this tree
    // itself.
    m_linkedTrees = tree->m_linkedTrees;
    tree->m_linkedTrees.push_back(this);
    m_linkedTrees.push_back(tree);
    if (copyNodes)
        copyNodesFrom(*tree);
}

void TndIDTree::Unlink()
{
    // Only this tree leaves the group; the others stay linked to one another.
    for (TndIDTree* other : m_linkedTrees)
        std::erase(other->m_linkedTrees, this);
    m_linkedTrees.clear();
}

void TndIDTree::copyNodesFrom(const TndIDTree& source)
{
    LoadGuard loading(*this);
    freeAllNodes();
    m_nodes.reserve(source.m_nodes.size());
    // Copies take the same positions as their originals, so the source's idPosition also indexes
    // m_nodes here in the next loop.
    for (const auto& original : source.m_nodes) {
        m_nodes.push_back(CreateNode());
        TndIDTreeNode* copy = m_nodes.back().get();
        copy->m_id = original->m_id;
        copy->m_record = original->m_record;
        copy->m_storedNextSiblingID = original->m_storedNextSiblingID;
    }
    // In pre-order a parent precedes its children and siblings come in order, so appending each
    // copy to its owner reproduces the structure.
    for (const TndIDTreeNode* original : source.m_flat) {
        TndIDTreeNode* copy = m_nodes[source.idPosition(original->m_id)].get();
        TndIDTreeNode* owner
            = original->m_parent ? m_nodes[source.idPosition(original->m_parent->m_id)].get() : m_root.get();
        owner->attachChild(owner->m_children.size(), copy);
    }
    rebuildFlatList(false);
    for (TndIDTreeNode* node : m_flat)
        AfterLoadNode(node);
}

void TndIDTree::relay(TndTreeRelay kind, int id)
{
    if (m_linkedTrees.empty())
        return;
    // Add and Relink pass on the position the node holds here now, so this tree's links must be
    // updated before the relay.
    const TndIDTreeNode* source = FindNode(id);
    const std::vector<TndIDTree*> linked = m_linkedTrees;
    for (TndIDTree* tree : linked) {
        // Each tree has its own node objects, matched by id. The edits below run with notification
        // off, which keeps the Internal ones from relaying again and circling through the group.
        TndIDTreeNode* node = tree->FindNode(id);
        switch (kind) {
        case TndTreeRelay::Add:
            if (source)
                tree->addNode(id, source->GetParentID(), source->GetNextSiblingID(), source->m_record, false, false);
            break;
        case TndTreeRelay::Relink:
            if (source)
                tree->MoveNode(id, source->GetParentID(), source->GetNextSiblingID(), false);
            break;
        case TndTreeRelay::Delete:
            if (node)
                node->Delete(true, false);
            break;
        case TndTreeRelay::DeleteChildren:
            if (node)
                node->DeleteChildren(true, false);
            break;
        case TndTreeRelay::UpLevel:
            if (node)
                node->InternalUpLevel(false);
            break;
        case TndTreeRelay::DownLevel:
            if (node)
                node->InternalDownLevel(false);
            break;
        case TndTreeRelay::UpMove:
            if (node)
                node->InternalUpMove(false);
            break;
        case TndTreeRelay::DownMove:
            if (node)
                node->InternalDownMove(false);
            break;
        }
    }
}
