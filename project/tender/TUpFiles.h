#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TProjectData;
class TUpFiles;

// One online attachment of a bills item.
class TUpFile
{
public:
    enum State { Online = 0, Waiting = 1, Saving = 2, Downloading = 3, DownloadFailed = 4 };

    QString OwnerName;
    QString UpTime;
    QString Memo;
    int ItemID = 0; // the bills item's ID
    int FileID = 0; // the service's ID of the file
    QString Category;
    QString FileName;
    int TenderID = 0; // the tender's ID on the web service
    int OwnerID = 0;
    TUpFiles* Owner = nullptr;
    QString DownURL;
    QString LocalPath;
    std::function<void(TUpFile&)> OnStateChanged;
    QString SourcePath;
    int Phase = 0; // the period the attachment belongs to
    int Index = 0; // position at which it was added to its list

    int GetState() const { return m_state; }
    // Stores the state, then tells OnStateChanged.
    void SetState(int state);

private:
    int m_state = Online;
};

// The online attachments of a tender (owned). The list is not fetched from
// the web service: LoadFromWeb leaves it as it is.
class TUpFiles
{
public:
    TUpFiles() = default;
    TUpFiles(const TUpFiles&) = delete;
    TUpFiles& operator=(const TUpFiles&) = delete;

    void SetProjectData(TProjectData* project) { m_project = project; }
    TProjectData* GetProjectData() const { return m_project; }
    void LoadFromWeb() { }

    int GetCount() const { return int(m_items.size()); }
    // nullptr outside 0 .. count - 1.
    TUpFile* GetItem(int index) const;
    // A new attachment of the bills item, appended with its owner and index set.
    TUpFile& Add(int itemId);
    // Takes the attachment out of the list; the caller owns it afterwards.
    // nullptr when it is not in this list.
    std::unique_ptr<TUpFile> Remove(TUpFile* item);
    void Clear() { m_items.clear(); }

    // The local folder of saved attachments; empty, so local paths are bare
    // file names.
    const QString& LocalFolder() const { return m_localFolder; }

private:
    std::vector<std::unique_ptr<TUpFile>> m_items;
    TProjectData* m_project = nullptr;
    QString m_localFolder;
};
