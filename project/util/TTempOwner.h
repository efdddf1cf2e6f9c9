#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;

// The running program's claim on what it leaves in temporary places while it
// works: the working folders of tenders and exports, deciphered working
// copies (a whole tender in plain text), side files beside tender files and
// backups, the names backups reserve until their copy is complete. Each path
// is written down before it is made (or, for a folder, as it is made) on a
// list of this instance, "Temp/owners/<token>.list", beside the instance's
// lock "Temp/owners/<token>.lock", which records the owner's process id.
// Paths that are gone leave the list as it grows, so that a long run's list
// holds what the program still has, not every file it ever wrote.
//
// When the program starts it removes everything on the lists of owners that
// no longer run (after a crash, a kill or a power cut), and then their lists
// and locks; what a running instance holds is never touched. An owner on
// another computer sharing the folder counts as running.
class TTempOwner
{
public:
    // Takes a lock of its own in the program's temporary folder and becomes
    // the owner that Claim writes for. When no lock can be taken (a folder
    // that cannot be written) nothing is claimed.
    TTempOwner();
    // Releases the lock. The list goes too once nothing on it is left.
    ~TTempOwner();
    TTempOwner(const TTempOwner&) = delete;
    TTempOwner& operator=(const TTempOwner&) = delete;

    // Writes path on the list of the current owner; nothing without one. A
    // failure to write is ignored: the path is then only not cleaned up.
    static void Claim(const QString& path);
    // Takes path, and everything listed below it, off the list of the current
    // owner: what is left there is the user's now (a working folder kept
    // with unsaved changes), never a leftover for the next start to remove.
    static void Release(const QString& path);

    // Removes the leftovers of every owner that no longer runs, with their
    // lists and locks, and returns the paths it removed. Only paths in the
    // program's temporary folder, side files named as this program names
    // them and backups' reserved names still empty are ever removed; what
    // cannot be removed now stays listed. When
    // no other instance runs, the folders of the temporary folder that are
    // left empty (the removed leftovers' folders, the user's private folder)
    // go too.
    static QStringList RemoveOrphans();

    const QString& Token() const { return m_token; }
    // The folder of the lists and locks, "Temp/owners/": what clears the
    // temporary folder leaves it to its owners.
    static QString Folder();

    // Tests watch the start's clean-up here: the observer is told every
    // folder it lists.
    static void SetFolderListingObserver(std::function<void(const QString& folder)> observer);

private:
    // Rewrites the list without the paths that are gone.
    void dropGonePaths();

    QString m_token;
    QString m_listFile;
    qsizetype m_listedLines = 0; // the lines claimed and kept so far
    qsizetype m_rewriteAt; // the length of the list that rewrites it
    std::unique_ptr<QLockFile> m_lock;
    TTempOwner* m_previous = nullptr;
};
