/*
 * Makes tender files in the projects folder and reads files back for the project tests. The makers
 * return the full path, while tenderRecord takes the simple name they were given, so a test passes
 * one name to both. storedProperty unpacks the zip into a temporary folder of its own, so a test
 * can check what was saved without going through TProjectData.
 */
#include "tests/project/TenderFixtures.h"

#include "platform/SqlDatabase.h"
#include "platform/ZipArchive.h"
#include "project/storage/TEncryptConnection.h"
#include "project/util/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QString makeEmptyTenderFile(const QString& simpleName)
{
    QTemporaryDir folder;
    EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), folder.filePath(QStringLiteral("Main.dat"))));
    QDir().mkpath(GetProjectsPath());
    const QString path = GetProjectsPath() + simpleName;
    zipFolder(folder.path(), path);
    return path;
}

QString makeGeneratedTenderFile(const QString& simpleName, const TenderSpec& spec)
{
    const QString path = GetProjectsPath() + simpleName;
    writeTenderFile(path, spec);
    return path;
}

TTenderListRecord tenderRecord(const QString& simpleName, int id, const QString& name)
{
    TTenderListRecord record;
    record.ID = id;
    record.Name = name;
    record.FileName = simpleName;
    return record;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, just as an empty file does.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order; sorted, the list can be compared with a fixed one.
    files.sort();
    return files;
}

QString storedProperty(const QString& tenderFile, const QString& name)
{
    QTemporaryDir folder;
    extractZip(tenderFile, folder.path());
    TEncryptConnection connection;
    connection.Open(folder.filePath(QStringLiteral("Main.dat")));
    // "ContractPrice" is looked up as CONTRACTPRICE. A missing row ends as an empty string.
    const auto value = connection.GetConnection().scalar(
        QStringLiteral("SELECT PropValue FROM ProjProperties WHERE Name = ?"), { name.toUpper() });
    return value ? value->toString() : QString();
}
