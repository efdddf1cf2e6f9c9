#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Small file helpers for tests.

// Writes content to path (creating its folder), replacing the file; a
// failure is a test failure.
void writeFile(const QString& path, const QByteArray& content);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// What is left in the program's temporary folder: every entry but the private
// folder of plain copies, which counts only when something is left in it.
QStringList leftInTempFolder(const QString& tempFolder);
// The standard output of a tool nobody here wrote (pdftotext, pdfinfo,
// python3 …); the tool must run and succeed, else the test fails.
QString runTool(const QString& program, const QStringList& arguments);

// A folder nobody may write into while the scope lasts, also for the
// superuser (who runs the tests on CI): as root the calling thread's
// file-system user becomes an unprivileged one, which drops the override of
// file permissions, until the scope ends. The folder's ancestors are made
// passable for that user meanwhile.
class ReadOnlyFolderScope
{
public:
    explicit ReadOnlyFolderScope(const QString& folder);
    ~ReadOnlyFolderScope();
    ReadOnlyFolderScope(const ReadOnlyFolderScope&) = delete;
    ReadOnlyFolderScope& operator=(const ReadOnlyFolderScope&) = delete;

private:
    // Each changed path with its permissions before.
    QList<std::pair<QString, QFileDevice::Permissions>> m_changed;
    bool m_userSwitched = false;
};
