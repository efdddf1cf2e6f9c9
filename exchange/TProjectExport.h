#pragma once

#include <QHash>
#include <QString>

class TndIDTreeNode;

// The export of a folder of the tender list as a project file (".mpf"): a
// zip of "TreeInfo.xml", which describes the folder's tree, and one folder
// per sub-folder holding a tender export per tender, each named by its node.
class TProjectExport
{
public:
    TProjectExport(TndIDTreeNode* node, const QString& target);
    // Deletes the temporary folder.
    ~TProjectExport();
    TProjectExport(const TProjectExport&) = delete;
    TProjectExport& operator=(const TProjectExport&) = delete;

    // Writes the project file. EQmError when a name cannot be a file name or
    // a tender cannot be exported; the target is then left as it was.
    void ExportTo();

private:
    void writeNodes(
        const TndIDTreeNode* parent, const QString& path, const QHash<const TndIDTreeNode*, QString>& stored) const;

    TndIDTreeNode* m_node;
    QString m_target;
    QString m_tempFolder;
};

// The name each node below the folder is stored under in a project file: its
// own name, made fit for a file name when it is not, with "(2)", "(3)" ...
// after a name its folder already holds (letter case ignored), so that
// duplicates keep a file or folder each; cut where a character ends to at
// most kMaxFileNameBytes bytes. Empty for a name whose first character alone
// is longer.
QHash<const TndIDTreeNode*, QString> StoredNodeNames(const TndIDTreeNode* folder);

// TreeInfo.xml of a folder: root "ProjectTreeInfo", one "TreeNode" (Name,
// Type, and File where the stored name differs from Name) per node below
// the folder, nested as the tree.
QByteArray TreeInfoXml(const TndIDTreeNode* folder);
