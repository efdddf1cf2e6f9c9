#pragma once

#include <QList>
#include <QString>

class TndIDTreeNode;

// The import of a project file (".mpf"): a new top folder holding the
// folders and tenders its TreeInfo.xml describes, each tender imported from
// its tender export. A failed import leaves the tender list as it was.
class TProjectImport
{
public:
    // node: the selected node, beside which the new folder goes (the end of
    // the top level without one); name: the new folder's name.
    TProjectImport(TndIDTreeNode* node, const QString& name, const QString& fileName);
    ~TProjectImport();
    TProjectImport(const TProjectImport&) = delete;
    TProjectImport& operator=(const TProjectImport&) = delete;

    // Returns the new top folder's node.
    TndIDTreeNode* Execute();

private:
    void importChildren(const QString& treeXml, TndIDTreeNode* top);

    TndIDTreeNode* m_node;
    QString m_name;
    QString m_fileName;
    QString m_tempFolder;
    QStringList m_tenderFiles; // the tender files made so far, for a failed import
};
