#pragma once

#include <QString>
#include <memory>

class QLockFile;

// Keeps a second copy of the program from running for the same user: a lock
// file in the user's runtime folder, held for the whole run and released
// when the object goes. A lock left by a copy that died is taken over.
class TSingleInstance
{
public:
    // The user's lock: "Qumet_Edition.lock" in the runtime folder.
    static QString DefaultLockPath();

    explicit TSingleInstance(const QString& lockPath = DefaultLockPath());
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Takes the lock; false when another copy holds it (or it cannot be made).
    bool TryAcquire();
    bool IsHeld() const;
    // Who holds the lock, for the terminal: its process and the lock file.
    QString HolderText() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};

// The text and title the second copy shows before it ends.
QString AlreadyRunningText();
QString SystemPromptTitle();

// Takes the lock; when another copy holds it, tells the user through the
// user-interaction seam ("系统提示"), and which copy on stderr, and returns
// false.
bool AcquireSingleInstance(TSingleInstance& instance);
