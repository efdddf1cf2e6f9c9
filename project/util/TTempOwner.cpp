#include "project/util/TTempOwner.h"

#include "platform/FileNames.h"
#include "project/util/AppPaths.h"
#include "project/util/UtilityLib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace
{

TTempOwner* g_owner = nullptr;

QString ownersFolder()
{
    return GetAppTempPath() + QStringLiteral("owners/");
}

std::unique_ptr<QLockFile> makeLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    // Only a dead owner makes a lock stale, never its age.
    lock->setStaleLockTime(0);
    return lock;
}

QStringList readList(const QString& listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A side file as this program names one beside a file it replaces
// ("<file>.<8 characters>.tmp", ".<file>.<8 characters>.part").
bool isSideFileName(const QString& name)
{
    static const QRegularExpression side(QStringLiteral("^(.+\\.[0-9A-Z]{8}\\.tmp|\\..+\\.[0-9A-Z]{8}\\.part)$"));
    return side.match(name).hasMatch();
}

// The name a backup export reserves in the backup folder: created empty, it
// holds the place until the finished copy replaces it.
bool isBackupReservation(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() == QDir::cleanPath(GetTenderBackupPath())
        && info.fileName().endsWith(QLatin1String(".mtf"), Qt::CaseInsensitive);
}

// Paths a list may make us remove: in the program's temporary folder, a side
// file, or a backup's reserved name still empty (a finished copy is a backup
// the user keeps). Anything else on a list is ignored.
bool isRemovable(const QString& path)
{
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return false;
    const QString temp = QDir::cleanPath(GetAppTempPath()) + QLatin1Char('/');
    if (isBackupReservation(path)) {
        const QFileInfo info(path);
        return info.isFile() && !info.isSymLink() && info.size() == 0;
    }
    return (path.startsWith(temp) && path.size() > temp.size()) || isSideFileName(QFileInfo(path).fileName());
}

bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

std::function<void(const QString&)> g_folderListingObserver;

// libzip's temporary archives in the folders of a dead owner's list, by the
// name of the file each is written for: "<file>.XXXXXX" (hidden, as the side
// files are). Each folder is listed once, however many paths of the list lie
// in it. Names are compared as they stand: a backup's name holds "[" and "]",
// which a name filter would read as a pattern.
class LibzipTemps
{
public:
    QStringList of(const QFileInfo& info)
    {
        const QString folder = info.absolutePath();
        auto listed = m_folders.find(folder);
        if (listed == m_folders.end())
            listed = m_folders.insert(folder, list(folder));
        return listed->value(info.fileName());
    }

private:
    static QHash<QString, QStringList> list(const QString& folder)
    {
        if (g_folderListingObserver)
            g_folderListingObserver(folder);
        static const QRegularExpression libzipTemp(QStringLiteral("\\.[A-Za-z0-9]{6}\\z"));
        QHash<QString, QStringList> byFile;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name.size() > 7 && libzipTemp.match(name).hasMatch())
                byFile[name.chopped(7)] << folder + QLatin1Char('/') + name;
        }
        return byFile;
    }

    QHash<QString, QHash<QString, QStringList>> m_folders;
};

// The files SQLite and libzip keep beside a file while they write it: the
// journals, and libzip's temporary archive.
QStringList companions(const QString& path, LibzipTemps& temps)
{
    return QStringList { path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
        path + QStringLiteral("-shm") }
    + temps.of(QFileInfo(path));
}

// Removes a leftover and its companions; true when none of them is left.
bool removeLeftover(const QString& path, LibzipTemps& temps)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (exists(path))
        QFile::remove(path);
    bool gone = !exists(path);
    for (const QString& companion : companions(path, temps)) {
        QFile::remove(companion);
        gone = gone && !exists(companion);
    }
    return gone;
}

// Rewrites a list with what is left on it, or removes it when nothing is;
// false when the list stays as it was.
bool keepOnList(const QString& listFile, const QStringList& left)
{
    if (left.isEmpty())
        return QFile::remove(listFile) || !QFileInfo::exists(listFile);
    QSaveFile file(listFile);
    return file.open(QIODevice::WriteOnly)
        && file.write((left.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0 && file.commit();
}

// A running owner's list is rewritten with the paths that still exist once
// it has grown to twice what the last rewrite kept (and at least this many
// lines), so that it stays near what the program holds however long it runs.
constexpr qsizetype kListRewriteLines = 1024;
// A path is claimed before it is made: the last claims stay listed, made or
// not yet, and only older paths that are gone leave the list.
constexpr qsizetype kListRecentClaims = 256;

} // namespace

TTempOwner::TTempOwner()
    : m_rewriteAt(kListRewriteLines)
    , m_previous(g_owner)
{
    // Side files of files users keep are claimed as they are named, also
    // where the code that names them knows nothing of owners.
    SetSideFileClaimer(&TTempOwner::Claim);
    const QString folder = ownersFolder();
    QDir().mkpath(folder);
    // A fresh token for this instance; another one in the rare case the name
    // is taken.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString token = GetRandomString(8);
        auto lock = makeLock(folder + token + QStringLiteral(".lock"));
        if (!QFileInfo::exists(folder + token + QStringLiteral(".list")) && lock->tryLock(0)) {
            m_token = token;
            m_listFile = folder + token + QStringLiteral(".list");
            m_lock = std::move(lock);
            break;
        }
    }
    g_owner = this;
}

TTempOwner::~TTempOwner()
{
    if (m_lock) {
        QStringList left;
        for (const QString& path : readList(m_listFile))
            if (exists(path))
                left << path;
        // What is still there stays listed, for the next start to remove.
        keepOnList(m_listFile, left);
        m_lock->unlock();
        QDir().rmdir(ownersFolder()); // only when no other owner is left
    }
    g_owner = m_previous;
}

void TTempOwner::Claim(const QString& path)
{
    if (!g_owner || !g_owner->m_lock)
        return;
    const QByteArray line = (QDir::cleanPath(QFileInfo(path).absoluteFilePath()) + QLatin1Char('\n')).toUtf8();
    const int fd
        = ::open(QFile::encodeName(g_owner->m_listFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write of a short line with O_APPEND lands whole.
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
    if (written == line.size() && ++g_owner->m_listedLines >= g_owner->m_rewriteAt)
        g_owner->dropGonePaths();
}

void TTempOwner::dropGonePaths()
{
    const QStringList listed = readList(m_listFile);
    const qsizetype older = std::max<qsizetype>(0, listed.size() - kListRecentClaims);
    QStringList kept;
    for (qsizetype i = 0; i < listed.size(); ++i)
        if (i >= older || exists(listed[i]))
            kept << listed[i];
    if (kept.size() == listed.size() || keepOnList(m_listFile, kept))
        m_listedLines = kept.size();
    else
        m_listedLines = listed.size();
    m_rewriteAt = std::max(kListRewriteLines, 2 * m_listedLines);
}

void TTempOwner::Release(const QString& path)
{
    if (!g_owner || !g_owner->m_lock)
        return;
    const QString released = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString below = released + QLatin1Char('/');
    QStringList left;
    for (const QString& listed : readList(g_owner->m_listFile))
        if (listed != released && !listed.startsWith(below))
            left << listed;
    if (keepOnList(g_owner->m_listFile, left))
        g_owner->m_listedLines = left.size();
}

QString TTempOwner::Folder()
{
    return ownersFolder();
}

void TTempOwner::SetFolderListingObserver(std::function<void(const QString& folder)> observer)
{
    g_folderListingObserver = std::move(observer);
}

namespace
{

// Removes the folders of the temporary folder that the removed leftovers
// were in, and this user's private folder, where they are empty now: the
// folder of one, and its parents up to the temporary folder.
void removeEmptyFolders(const QStringList& removed)
{
    const QString temp = QDir::cleanPath(GetAppTempPath());
    QStringList folders { temp + QStringLiteral("/private-%1").arg(::getuid()) };
    for (const QString& path : removed)
        folders << QFileInfo(path).absolutePath();
    folders.removeDuplicates();
    for (QString folder : folders) {
        while (folder.startsWith(temp + QLatin1Char('/')) && QDir().rmdir(folder))
            folder = QFileInfo(folder).absolutePath();
    }
}

} // namespace

QStringList TTempOwner::RemoveOrphans()
{
    const QString folder = ownersFolder();
    QSet<QString> tokens;
    for (const QString& name :
        QDir(folder).entryList({ QStringLiteral("*.lock"), QStringLiteral("*.list") }, QDir::Files | QDir::Hidden)) {
        tokens.insert(QFileInfo(name).completeBaseName());
    }
    QStringList removed;
    bool othersRun = false;
    LibzipTemps temps;
    for (const QString& token : tokens) {
        if (g_owner && token == g_owner->m_token)
            continue;
        std::unique_ptr<QLockFile> lock = makeLock(folder + token + QStringLiteral(".lock"));
        // A running instance holds its lock: its files stay.
        if (!lock->tryLock(0)) {
            othersRun = true;
            continue;
        }
        const QString listFile = folder + token + QStringLiteral(".list");
        QStringList left;
        for (const QString& path : readList(listFile)) {
            if (!isRemovable(path))
                continue;
            const bool existed = exists(path);
            if (!removeLeftover(path, temps))
                left << path;
            else if (existed)
                removed << path;
        }
        keepOnList(listFile, left);
        lock->unlock();
    }
    // Empty folders go too, but only when no other instance may be about to
    // write into one of them.
    if (!othersRun)
        removeEmptyFolders(removed);
    return removed;
}
