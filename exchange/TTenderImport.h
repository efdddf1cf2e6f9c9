#pragma once

#include <QString>

class TndIDTreeNode;

// The import of a tender export (".mtf") into the tender list: the tender
// file inside it is copied under a new name into "我的项目" and a new tender
// row carries the figures of its Info.xml. An import always adds a tender,
// whatever its name; one that fails adds nothing.
class TTenderImport
{
public:
    // node: the selected node (the new tender goes right after a tender, last
    // into a folder, last at the top level without one); name: the new
    // tender's name; fileName: the export file.
    TTenderImport(TndIDTreeNode* node, const QString& name, const QString& fileName);
    // Deletes the temporary folder.
    ~TTenderImport();
    TTenderImport(const TTenderImport&) = delete;
    TTenderImport& operator=(const TTenderImport&) = delete;

    // Returns the new tender's node. EQmError when the file cannot be read,
    // a figure of its Info.xml is out of range, or the tender file inside
    // does not open; nothing is added then.
    TndIDTreeNode* Execute();

    // The new tender file's path once Execute ran.
    const QString& TenderFile() const { return m_tenderFile; }

private:
    TndIDTreeNode* m_node;
    QString m_name;
    QString m_fileName;
    QString m_tempFolder;
    QString m_tenderFile;
};
