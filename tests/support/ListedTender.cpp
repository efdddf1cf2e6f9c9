/*
 * Sets up the program's folders for tests and opens tenders in them through a hand-made list
 * record. PrepareTenderFolders comes first, as the other functions do not create the folders.
 */
#include "tests/support/ListedTender.h"

#include "platform/ZipArchive.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

void PrepareTenderFolders()
{
    QDir().mkpath(GetDataPath());
    // QFile::copy never overwrites, so a second call in the same program folder fails the test
    // here.
    EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), GetBaseDatPath()));
    QDir().mkpath(GetProjectsPath());
}

std::unique_ptr<TProjectData> OpenListedTender(const QString& fileName, const QString& name)
{
    auto tender = std::make_unique<TProjectData>();
    TTenderListRecord record;
    record.ID = 1;
    record.Name = name;
    record.FileName = fileName;
    tender->Open(record);
    return tender;
}

std::unique_ptr<TProjectData> OpenNewListedTender(const QString& fileName, const QString& name)
{
    QTemporaryDir folder;
    EXPECT_TRUE(QFile::copy(QStringLiteral(QM_BASE_DAT), folder.filePath(QStringLiteral("Main.dat"))));
    zipFolder(folder.path(), GetProjectsPath() + fileName);
    return OpenListedTender(fileName, name);
}
