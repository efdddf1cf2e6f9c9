/*
 * Manages the list that owns a tender's attachments: Add creates one and links it to the list,
 * Remove hands it over to the caller.
 */
#include "project/tender/TUpFiles.h"

#include <algorithm>

void TUpFile::SetState(int state)
{
    m_state = state;
    if (OnStateChanged)
        OnStateChanged(*this);
}

TUpFile* TUpFiles::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_items[size_t(index)].get();
}

TUpFile& TUpFiles::Add(int itemId)
{
    auto item = std::make_unique<TUpFile>();
    item->ItemID = itemId;
    item->Owner = this;
    item->Index = GetCount();
    m_items.push_back(std::move(item));
    return *m_items.back();
}

std::unique_ptr<TUpFile> TUpFiles::Remove(TUpFile* item)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [item](const auto& own) { return own.get() == item; });
    if (it == m_items.end())
        return nullptr;
    // The pointer is moved out before the erase, which would otherwise delete the attachment; the
    // remaining items keep their Index.
    std::unique_ptr<TUpFile> taken = std::move(*it);
    m_items.erase(it);
    return taken;
}
