#pragma once

#include "project/manager/TTenderListRow.h"
#include "project/tender/TProjectData.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QDateTime;
class TCommonConnection;
class TndADOProvider;
class TndDataRecord;
class TndDataSet;
class TndDataView;
class TndIDTree;
class TndIDTreeNode;
class TndValue;
class TndViewColumn;

// The user's tenders: the tree of folders (Type 0) and tenders (Type 1) in
// the table ProjectsInfo of "Data/ProjectManager.dat", with each tender's file
// name under "我的项目", its summary totals, its cloud identity and its
// backup folder, plus the table TenderProperty. One list serves the whole
// program: the tender-list window shows and edits it, every saved tender
// writes its summary into its row, and the backups of each tender are kept
// in its own folder under "FileBackup/TenderBackup/".
//
// Names read from a row never reach a path unchecked: a FileName or
// BackupFolder that is not a plain name in its folder is neither deleted,
// copied, moved nor exported, and a Name becomes part of a file name only
// after it is made safe.
class TProjectManagerData : public ITenderList
{
public:
    // Writes the tender export (Info.xml and the tender file, zipped) of a
    // row to a target file. The exchange side installs it.
    using TenderExporter = std::function<void(const TTenderListRow& row, const QString& target)>;
    static void SetTenderExporter(TenderExporter exporter);

    // The list's file in the program folder.
    static QString ListDatabasePath();

    TProjectManagerData();
    ~TProjectManagerData() override;
    TProjectManagerData(const TProjectManagerData&) = delete;
    TProjectManagerData& operator=(const TProjectManagerData&) = delete;

    // Opens "Data/ProjectManager.dat": a file that still carries the stored
    // database header is deciphered first (and stays plain), a missing one
    // starts as an empty list, and a file that is no tender list is set
    // aside with a warning (PrepareTenderListFile); the schema is upgraded
    // at every open; both tables load and the tree is built.
    void Open();
    bool IsOpen() const;
    // Writes TenderProperty, then ProjectsInfo.
    void Save();

    bool HasRecords() const;
    // 1 for an empty list, else the largest ID + 1.
    int NextID() const;
    // Starts the tree's search for a free ID at NextID, before a row is added.
    void BeginNewRecord();

    // A child of the node has exactly this Name (false without a node).
    bool NameExistsUnder(const QString& name, const TndIDTreeNode* node) const;
    // The ID of the node's first child with exactly this Name; -1 when none.
    int FindChildIDByName(const QString& name, const TndIDTreeNode* node) const;

    // A new folder right after the node, or last at the top level without
    // one. "存在同名类别！" when a sibling has the name; a name that is empty,
    // blank, "." or ".." is refused too. Saves the list.
    TndIDTreeNode* AddFolder(const QString& name, TndIDTreeNode* node);
    // A new folder as the node's last child; "存在同名类别！" when a child has
    // the name. Saves the list.
    TndIDTreeNode* AddSubFolder(const QString& name, TndIDTreeNode* node);
    // A new tender as the folder's last child (the top level without one),
    // with a new empty tender file under "我的项目"; "存在同名标段！" when a
    // child of the folder has the name. Saves the list.
    TndIDTreeNode* AddTender(const QString& name, TndIDTreeNode* folder);

    // Deletes the selected node with everything below it: the tender files
    // and attachment folders of its tenders and their backup folders go to
    // the desktop trash (deleted for good only where no trash exists), the
    // rows go, the former parent's totals are recomputed and the list saved.
    // Files that could not be removed are named in one warning.
    void DeleteNode();
    void DeleteNode(TndIDTreeNode* node);
    // The question to ask before DeleteNode, saying whether the files go to
    // the trash or are deleted for good.
    QString DeleteQuestion(const TndIDTreeNode* node) const;

    // Recomputes the folders from the row with that ID upwards: each folder's
    // digits are the largest of its children's, its amounts their sums
    // rounded to those digits. Nothing for -1, a missing ID or a tender.
    void UpdateFolderTotals(int id);

    // Before a received file replaces a tender: exports the tender to
    // "TenderBackup/<Name>[yyyy-MM-dd hh,mm,ss].mtf" when its file exists.
    // A name already taken gets "(2)", "(3)" … before ".mtf": a copy never
    // replaces another, also when another program run exports at the same
    // moment (the name is created exclusively before the copy is written
    // into it). Returns the file written, empty when the tender has no file;
    // raises EQmError when no copy could be written.
    QString ExportTender(int id);
    // "<Name made safe>[yyyy-MM-dd hh,mm,ss].mtf", or with "(number)" before
    // ".mtf" from number 2 on: the name of that export. The name part is cut
    // so that the whole stays a file name of at most 255 bytes.
    static QString ExportTenderFileName(const QString& name, const QDateTime& time, int number = 1);
    // The row's backup folder (ending with "/"), made with its "说明.txt"
    // when the row has none yet.
    QString GetBackupFolder(int id);
    // The daily copy of a tender being opened into its "o" ring.
    void BackupTenderOnOpen(int id);
    // The copy after a save into the "s" ring. A failure is shown as a
    // warning: the save itself stands.
    void BackupTenderAfterSave(int id) override;

    // Copies the saved tender's totals into its row, recomputes its folders
    // and saves the list. Nothing when the tender has no row.
    void WriteListSummary(TProjectData& tender) override;

    // The row's values; nullopt when no row has the ID.
    std::optional<TTenderListRow> GetRow(int id) const;
    // The record of that ID (index "idxID"); nullptr when none.
    TndDataRecord* FindRecord(int id) const;
    // What opening the tender of a row needs.
    static TTenderListRecord OpenRecord(const TTenderListRow& row);

    TndDataSet& nddProjectsInfo() const { return *m_projectsInfo; }
    TndDataView& ndvProjectsInfo() const { return *m_projectsView; }
    TndDataView& ndvProjectsSpare() const { return *m_spareView; }
    TndDataSet& nddTenderProperty() const { return *m_tenderProperty; }
    TndDataView& ndvTenderProperty() const { return *m_tenderPropertyView; }
    TndIDTree& Tree() const { return *m_tree; }
    TCommonConnection& Connection() const { return *m_connection; }

private:
    void setUpViews();
    void getText(QString& text, TndDataRecord* record, TndValue* value, TndViewColumn* column, bool display) const;
    void beforeDeleteRecord(TndDataRecord* record, bool& allow);
    TndIDTreeNode* addNode(int parentID, int nextSiblingID, int type, const QString& name,
        const std::function<void(TndDataRecord&)>& fill = {});
    void createEmptyTenderFile(const QString& fileName) const;
    QString makeBackupFolder(TndDataRecord& record);
    void backupTender(int id, bool onOpen);
    void exportTo(const TTenderListRow& row, const QString& target) const;
    // A name in the safety export folder that no file held, created empty
    // (exclusively) for the export to replace.
    static QString reserveExportTarget(const QString& name, const QDateTime& time);
    void removeTenderFiles(const TndIDTreeNode* node);
    void removeToTrash(const QString& path);
    QString tenderFilePath(const TTenderListRow& row) const;

    std::unique_ptr<TCommonConnection> m_connection;
    std::unique_ptr<TndADOProvider> m_projectsProvider;
    std::unique_ptr<TndDataSet> m_projectsInfo;
    std::unique_ptr<TndDataView> m_projectsView;
    std::unique_ptr<TndDataView> m_spareView;
    std::unique_ptr<TndADOProvider> m_tenderPropertyProvider;
    std::unique_ptr<TndDataSet> m_tenderProperty;
    std::unique_ptr<TndDataView> m_tenderPropertyView;
    std::unique_ptr<TndIDTree> m_tree;
    // Paths that DeleteNode could not remove, for its one warning.
    QStringList m_notRemoved;
};
