/*
 * Adds sub tenders and findings to plain vectors by linear search, which keeps them in the order
 * they first appeared.
 */
#include "gather/subcontract/TstgGatherCacheData.h"

#include <algorithm>

const TstgGatherSubTender& TstgGatherCacheData::GetOrAddSubTender(int id, const QString& name)
{
    for (const TstgGatherSubTender& tender : m_subTenders) {
        if (tender.ID == id)
            return tender;
    }
    // Appending may move the vector's elements, so a returned reference holds only until the next
    // tender is added.
    m_subTenders.push_back({ id, name });
    return m_subTenders.back();
}

void TstgGatherCacheData::AddError(TstgGatherTreeNode* node, TstgGatherTreeNode* leaf, int errorType)
{
    auto it = std::find_if(
        m_errorInfos.begin(), m_errorInfos.end(), [node](const TstgErrorInfo& info) { return info.Node == node; });
    if (it == m_errorInfos.end()) {
        m_errorInfos.push_back({ node, errorType, {} });
        it = std::prev(m_errorInfos.end());
    }
    it->Leaves.push_back(leaf);
}
