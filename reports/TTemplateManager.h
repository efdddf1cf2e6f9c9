#pragma once

#include "reports/TTemplateNode.h"

#include <QString>
#include <memory>
#include <vector>

// The report templates of the program: every ".srt" file of the templates
// folder (subfolders, which hold the per-period variants, are not listed), in
// file-name order, and the template the report window showed last.
class TTemplateManager
{
public:
    // Lists the program's "ReportTemplates" folder.
    TTemplateManager();
    // Lists another folder (tests, the catalogue).
    explicit TTemplateManager(const QString& folder);
    ~TTemplateManager();
    TTemplateManager(const TTemplateManager&) = delete;
    TTemplateManager& operator=(const TTemplateManager&) = delete;

    void LoadTemplates(const QString& folder);
    // Lists the same folder again; Current is dropped.
    void Reload();
    // Reads the file and appends its node.
    TTemplateNode& Add(const QString& fileName);
    // Takes the node out of the list and frees it.
    void Remove(TTemplateNode* node);
    void Clear();
    // The first node with exactly this file name; nullptr when none.
    TTemplateNode* FindByFileName(const QString& fileName) const;

    int GetCount() const { return int(m_nodes.size()); }
    TTemplateNode* GetTemplate(int index) const;
    const QString& Folder() const { return m_folder; }

    // The node whose report the report window showed last (not owned).
    TTemplateNode* Current = nullptr;

private:
    QString m_folder;
    std::vector<std::unique_ptr<TTemplateNode>> m_nodes;
};
