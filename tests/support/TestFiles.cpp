/*
 * Reads and writes test files, runs external tools and makes a folder read-only for a while.
 * Failures are reported through GoogleTest, except in readFile and ReadOnlyFolderScope, which
 * report none.
 */
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size()) << path.toStdString();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList leftInTempFolder(const QString& tempFolder)
{
    const QDir folder(tempFolder);
    QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Hidden entries count as well, so a "private-" folder holding just a dotfile stays in the
    // list.
    entries.removeIf([&folder](const QString& name) {
        return name.startsWith(QStringLiteral("private-"))
            && QDir(folder.filePath(name)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    });
    return entries;
}

QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    EXPECT_TRUE(tool.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(tool.exitCode(), 0) << program.toStdString() << ": " << tool.readAllStandardError().toStdString();
    return QString::fromUtf8(tool.readAllStandardOutput());
}

namespace
{

// The user "nobody" of Debian.
constexpr uid_t kUnprivilegedUser = 65534;

} // namespace

ReadOnlyFolderScope::ReadOnlyFolderScope(const QString& folder)
{
    // Remembers a path only when its permissions were really set, so the destructor leaves alone
    // the ancestors this user may not change.
    const auto change = [this](const QString& path, QFileDevice::Permissions permissions) {
        const QFileDevice::Permissions before = QFile::permissions(path);
        if (before != permissions && QFile::setPermissions(path, permissions))
            m_changed.append({ path, before });
    };
    constexpr QFileDevice::Permissions passOthers = QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // cdUp runs before each round, so the folder itself is skipped: for /tmp/a/b the loop visits
    // /tmp/a, /tmp and /, where cdUp fails and ends it.
    for (QDir up(QFileInfo(folder).absoluteFilePath()); up.cdUp();)
        change(up.path(), QFile::permissions(up.path()) | passOthers);
    change(folder,
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The switch comes last, since the unprivileged user could not change permissions on folders
    // root owns.
    if (::geteuid() == 0) {
        ::setfsuid(kUnprivilegedUser);
        m_userSwitched = true;
    }
}

ReadOnlyFolderScope::~ReadOnlyFolderScope()
{
    // Root's rights must be back before the permissions below can be restored.
    if (m_userSwitched)
        ::setfsuid(0);
    for (auto it = m_changed.crbegin(); it != m_changed.crend(); ++it)
        QFile::setPermissions(it->first, it->second);
}
