#pragma once

#include <QString>
#include <memory>

class TProjectData;

// A submission (".rmf") or reply (".arf") file of a tender: a zip of
// "Info.xml" and a copy of the tender file, written from the tender opened
// lightly out of its tender file into a working copy of its own. The tender
// file itself is never changed: the locks of a reply and every save land in
// the copy. The file is proved by TTenderFileChecker before it is written.
class TReportBase
{
public:
    // Deletes the temporary folder and zip and frees the tender object.
    virtual ~TReportBase();
    TReportBase(const TReportBase&) = delete;
    TReportBase& operator=(const TReportBase&) = delete;

    // Writes and proves the file, then offers the default name in the save
    // dialog and copies the file there. False when the proof failed (nothing
    // is written); true otherwise, also when the user cancelled the dialog.
    virtual bool Export();
    // The same into path, without a dialog; false (and nothing written) when
    // the proof failed.
    virtual bool ExportTo(const QString& path);

    // Writes Info.xml into the temporary folder from the tender's state.
    void WriteInfoXml();
    // The proposed target: the audit folder, the tender's name, "-第n期",
    // "-" and the audit company when there is one, "-" the audit status text
    // "-", today as yyyy-MM-dd and the extension.
    QString GetDefaultFileName();

    TProjectData& Tender() { return *m_tender; }
    const QString& TempFolder() const { return m_tempFolder; }

protected:
    // name: the tender's name; fileName: its tender file; projectID: its row
    // in the tender list. The subclass opens the tender (OpenTender) in its
    // constructor.
    TReportBase(const QString& name, const QString& fileName, int projectID);
    // Opens the tender lightly; a failure raises from the constructor.
    void openTender();

    virtual void OpenTender();
    // Saves the tender's working copy and packs it into the temporary folder
    // under the simple name of the tender file.
    virtual void SaveTender();

    // The tender file given, and its packed copy in the temporary folder.
    const QString& TenderFileName() const { return m_fileName; }
    QString PackedTenderPath() const;

    QString m_extension = QStringLiteral(".dat");
    bool m_needUpdate = false;

private:
    // Writes Info.xml, saves the tender, packs the folder and proves it.
    bool writeAndCheck();

    QString m_tempFolder;
    QString m_name;
    QString m_fileName;
    int m_projectID;
    std::unique_ptr<TProjectData> m_tender;
    QString m_infoXmlPath;
    QString m_tempZip;
};

// The contractor's submission of a period for audit (上报, ".rmf").
class TSubmitProject : public TReportBase
{
public:
    TSubmitProject(const QString& name, const QString& fileName, int projectID);
    bool Export() override;
    bool ExportTo(const QString& path) override;

protected:
    void OpenTender() override;
    void SaveTender() override;
};

// The auditor's reply after an audit (批复, ".arf"): the tender is locked as
// replied (AuditStatus -1) in the copy.
class TReplyProject : public TReportBase
{
public:
    TReplyProject(const QString& name, const QString& fileName, int projectID);
    bool Export() override;
    bool ExportTo(const QString& path) override;

protected:
    void OpenTender() override;
    void SaveTender() override;
};

// Makes the open tender write its submissions and replies through
// TSubmitProject and TReplyProject.
void InstallReportExchange();
