/*
 * Gives the shared cache tree a row type of its own. NewNode makes the rows, AddNode leaves the
 * placing to the base class, and the look-ups pass this tree to the CacheChildren templates, so no
 * matching rule is kept here.
 */
#include "project/cache/TSpecPhaseCacheTree.h"

#include "project/cache/CacheCodeOrder.h"

TSpecPhaseCacheTree::~TSpecPhaseCacheTree() = default;

std::unique_ptr<TCacheNode> TSpecPhaseCacheTree::NewNode(int id)
{
    return std::make_unique<TSpecPhaseCacheNode>(this, id);
}

TSpecPhaseCacheNode* TSpecPhaseCacheTree::AddNode(TCacheNode* parent, TCacheNode* nextSibling)
{
    // The cast is unchecked and holds only while NewNode makes TSpecPhaseCacheNode objects; a
    // change of type there must be followed here and in the template arguments of the look-ups.
    return static_cast<TSpecPhaseCacheNode*>(TCacheTree::AddNode(parent, nextSibling));
}

TSpecPhaseCacheNode* TSpecPhaseCacheTree::FindNextSibling(
    TCacheNode* parent, const QString& code, const QString& bCode) const
{
    return CacheChildren::FindNextSibling<TSpecPhaseCacheNode>(*this, parent, code, bCode);
}

TSpecPhaseCacheNode* TSpecPhaseCacheTree::FindChildByCode(
    TCacheNode* parent, const QString& code, const QString& bCode) const
{
    return CacheChildren::FindChildByCode<TSpecPhaseCacheNode>(*this, parent, code, bCode);
}

TSpecPhaseCacheNode* TSpecPhaseCacheTree::FindChildByName(TCacheNode* parent, const QString& name) const
{
    return CacheChildren::FindChildByName<TSpecPhaseCacheNode>(*this, parent, name);
}

TSpecPhaseCacheNode* TSpecPhaseCacheTree::FindChildByCodeName(
    TCacheNode* parent, const QString& code, const QString& name, const QString& bCode) const
{
    return CacheChildren::FindChildByCodeName<TSpecPhaseCacheNode>(*this, parent, code, name, bCode);
}
