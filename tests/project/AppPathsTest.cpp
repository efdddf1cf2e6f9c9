/*
 * Checks that the program's paths all hang below one program folder, and which calls create
 * folders there. Each test first makes a TempProgramFolder, which has to stay alive while the path
 * functions are called, because they resolve against it.
 */
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(AppPaths, HomeVariableNamesTheProgramFolder)
{
    TempProgramFolder folder;
    // GetExePath ends in a slash, so names can be appended to it directly.
    const QString home = QDir(folder.path()).absolutePath() + QLatin1Char('/');
    EXPECT_EQ(GetExePath(), home);
    EXPECT_EQ(GetProjectsPath(), home + QStringLiteral("我的项目/"));
    EXPECT_EQ(GetBaseDatPath(), home + QStringLiteral("Data/Base.dat"));
    EXPECT_EQ(GetTemplateXlsPath(), home + QStringLiteral("Data/Template.xls"));
    EXPECT_EQ(GetReportTemplatesPath(), home + QStringLiteral("ReportTemplates/"));
}

TEST(AppPaths, TempFolderIsCreatedOnDemand)
{
    TempProgramFolder folder;
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Temp"))));
    // The getter has a side effect: the folder was absent a line earlier and exists once the path
    // is returned.
    const QString temp = GetAppTempPath();
    EXPECT_TRUE(QFileInfo(temp).isDir());
    EXPECT_TRUE(temp.endsWith(QStringLiteral("/Temp/")));
}

TEST(AppPaths, ExpandAppPathKeepsAbsoluteAndAnchorsRelative)
{
    TempProgramFolder folder;
    EXPECT_EQ(ExpandAppPath(QStringLiteral("/tmp/x.dat")), QStringLiteral("/tmp/x.dat"));
    EXPECT_EQ(ExpandAppPath(QStringLiteral("Data/Lib.dat")), GetExePath() + QStringLiteral("Data/Lib.dat"));
    // The literal holds one leading backslash. It is dropped and the path counts as relative,
    // whereas a leading slash makes a path absolute.
    EXPECT_EQ(ExpandAppPath(QStringLiteral("\\Data/Lib.dat")), GetExePath() + QStringLiteral("Data/Lib.dat"));
}

TEST(AppPaths, PrepareCreatesMissingFoldersOnce)
{
    TempProgramFolder folder;
    const QStringList created = PrepareProgramFolder();
    // The result lists only folders made by this call: four at first, none on the second run.
    EXPECT_EQ(created.size(), 4);
    for (const char* name : { "Data", "log", "Temp", "我的项目" })
        EXPECT_TRUE(QFileInfo(folder.filePath(QString::fromUtf8(name))).isDir()) << name;
    EXPECT_TRUE(PrepareProgramFolder().isEmpty());
}
