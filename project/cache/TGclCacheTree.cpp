/*
 * Nests the rows of a bills list in reading order. Each new node is placed by its code, or without
 * one by its name, and becomes m_lastNode, where the search for the next coded row starts. Both
 * remembered pointers are reset when their node is freed, so no later row starts from a dead one.
 */
#include "project/cache/TGclCacheTree.h"

std::unique_ptr<TCacheNode> TGclCacheTree::NewNode(int id)
{
    return std::make_unique<TGclCacheNode>(this, id);
}

void TGclCacheTree::NodeFreeing(TCacheNode* node)
{
    if (node == m_chapterGroup)
        m_chapterGroup = nullptr;
    if (node == m_lastNode)
        m_lastNode = nullptr;
}

void TGclCacheTree::Clearing()
{
    m_chapterGroup = nullptr;
    m_lastNode = nullptr;
}

TCacheNode* TGclCacheTree::parentForCode(const QString& code) const
{
    for (TCacheNode* node = m_lastNode; node && node != Root(); node = node->Parent()) {
        const auto* item = static_cast<const TGclCacheNode*>(node);
        if (item->B_Code.isEmpty())
            return node;
        // The "-" test keeps "2031" from going under "203". After "203-1-a", the code "203-2"
        // passes over "203-1-a" and "203-1" and stops at "203".
        if (code.size() > item->B_Code.size() && code.startsWith(item->B_Code)
            && code[item->B_Code.size()] == QLatin1Char('-'))
            return node;
    }
    return nullptr;
}

TGclCacheNode* TGclCacheTree::AddGclNode(const QString& code, const QString& name)
{
    TGclCacheNode* node = nullptr;
    if (!code.isEmpty()) {
        node = static_cast<TGclCacheNode*>(AddNode(parentForCode(code), nullptr));
    } else if (name.contains(QStringLiteral("第100章至"))) {
        node = static_cast<TGclCacheNode*>(AddNode(nullptr, nullptr));
        m_chapterGroup = node;
    } else {
        node = static_cast<TGclCacheNode*>(AddNode(m_chapterGroup, nullptr));
    }
    m_lastNode = node;
    return node;
}
