#pragma once

#include <QString>
#include <functional>

class QWidget;
class TProjectManagerData;
class TProjectManagerFrame;
class TndIDTreeNode;
struct TTenderListRecord;
struct TTenderListRow;

// What the tender list frame's commands do. Each works on the list's selected
// node and writes its change of the list back when it finishes.
class TTenderListCommands
{
public:
    using OpenProjectHandler = std::function<void(const TTenderListRecord& record)>;

    TTenderListCommands(TProjectManagerFrame& frame, OpenProjectHandler openProject);

    // Runs the command of a frame action ("actnOpen", ...).
    void Run(const QString& actionName);

    void OpenSelected();
    void DeleteSelected();
    void NewFolder();
    void NewSubFolder();
    void NewTender();
    void Rename();
    // "接收报审/批复文件": a submission or reply file into the list.
    void Receive();
    // Receives the file beside or under the selected node; false (after the
    // result's message) when it was not received.
    bool ReceiveFile(const QString& fileName);
    void Import();
    void Export();
    void OpenBackupFolder();
    // "生成在线签署" and "插入计量草图" for the selected tender.
    void SignOnline(bool sketches);

    // The online signing windows live in a library above this one; the
    // program sets their opener at start. The commands are off while none
    // is set. projectWebId is the cloud project: the WebID of the tender's
    // top-level folder.
    using OnlineSignOpener
        = std::function<void(const TTenderListRow& tender, int projectWebId, bool sketches, QWidget* owner)>;
    static void SetOnlineSignOpener(OnlineSignOpener opener);
    static bool HasOnlineSignOpener();

    // Asks for a name; the main window's dialog unless a test sets another.
    // Returns false when cancelled.
    using NameDialog = std::function<bool(QString& name, const QString& caption, const TndIDTreeNode* node, int ownID)>;
    void SetNameDialog(NameDialog dialog) { m_nameDialog = std::move(dialog); }
    // Opens a folder in the desktop's file manager; tests record it instead.
    using FolderOpener = std::function<void(const QString& folder)>;
    void SetFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }

    // Where an imported file goes: none (the top level) without a selection; a
    // tender file (".mtf") into the selected folder or beside the selected
    // tender; a folder file beside the selected node.
    static TndIDTreeNode* ImportTarget(TndIDTreeNode* selected, const QString& fileName);

private:
    TProjectManagerData& list() const;
    TndIDTreeNode* selected() const;
    bool askName(QString& name, const QString& caption, const TndIDTreeNode* node, int ownID);
    // What was received and where it went in the list, for the user.
    QString ReceivedText(const QString& fileName, const TndIDTreeNode* node);

    TProjectManagerFrame& m_frame;
    OpenProjectHandler m_openProject;
    NameDialog m_nameDialog;
    FolderOpener m_openFolder;
};

// Texts of the tender list's commands.
QString RenameOpenTenderText(const QString& name);
QString NoBackupText();
