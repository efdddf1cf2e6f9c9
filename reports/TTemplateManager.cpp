/*
 * Keeps the list of template nodes for one folder and owns them. Loading clears the list and then
 * adds a node for each matching file, in name order regardless of case. Nodes are handed out as
 * plain pointers or references, which stay valid while the list grows but end with Remove, Clear
 * or a reload.
 */
#include "reports/TTemplateManager.h"

#include "project/util/AppPaths.h"

#include <QDir>

TTemplateManager::TTemplateManager()
    : TTemplateManager(GetReportTemplatesPath())
{
}

TTemplateManager::TTemplateManager(const QString& folder)
{
    LoadTemplates(folder);
}

TTemplateManager::~TTemplateManager() = default;

void TTemplateManager::LoadTemplates(const QString& folder)
{
    // When called from Reload, the folder argument refers to m_folder itself, so Clear must not
    // touch m_folder.
    Clear();
    m_folder = folder;
    const QDir dir(folder);
    const QStringList names
        = dir.entryList({ QStringLiteral("*.srt") }, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    m_nodes.reserve(size_t(names.size()));
    for (const QString& name : names)
        Add(dir.filePath(name));
}

void TTemplateManager::Reload()
{
    LoadTemplates(m_folder);
}

TTemplateNode& TTemplateManager::Add(const QString& fileName)
{
    m_nodes.push_back(std::make_unique<TTemplateNode>(fileName));
    return *m_nodes.back();
}

void TTemplateManager::Remove(TTemplateNode* node)
{
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it) {
        if (it->get() == node) {
            // Current does not own its node and is reset before the erase frees it. A pointer that
            // is not in the list changes nothing.
            if (Current == node)
                Current = nullptr;
            m_nodes.erase(it);
            return;
        }
    }
}

void TTemplateManager::Clear()
{
    Current = nullptr;
    m_nodes.clear();
}

TTemplateNode* TTemplateManager::FindByFileName(const QString& fileName) const
{
    for (const auto& node : m_nodes) {
        if (node->FileName == fileName)
            return node.get();
    }
    return nullptr;
}

TTemplateNode* TTemplateManager::GetTemplate(int index) const
{
    // An index out of range, negative ones included, gives nullptr.
    return index >= 0 && index < GetCount() ? m_nodes[size_t(index)].get() : nullptr;
}
