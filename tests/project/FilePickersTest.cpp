#include "project/util/FilePickers.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(FilePickers, FileFilters)
{
    EXPECT_EQ(MakeFileFilter(QStringLiteral("xls")), QStringLiteral("(*.xls)|*.xls"));
    EXPECT_EQ(MakeFileFilter(QStringLiteral(".xls")), QStringLiteral("(*.xls)|*.xls"));
    EXPECT_EQ(MakeFileFilter(QString()), QStringLiteral("所有文件(*.*)|*.*"));
}

TEST(FilePickers, PickersAnswerOrCancel)
{
    ScriptedInteraction ui;
    QString name = QStringLiteral("preset");
    ui.answerPicker(std::nullopt);
    EXPECT_FALSE(SelectOpenFile(name, QStringLiteral("srt")));
    EXPECT_EQ(name, QStringLiteral("preset"));
    ui.answerPicker(QStringLiteral("/x/a.srt"));
    EXPECT_TRUE(SelectOpenFile(name, QStringLiteral("srt")));
    EXPECT_EQ(name, QStringLiteral("/x/a.srt"));

    QStringList names { QStringLiteral("old") };
    ui.answerPicker(QStringLiteral("/x/a.xls;/x/b.xls"));
    EXPECT_TRUE(SelectOpenFiles(names, QStringLiteral("xls")));
    EXPECT_EQ(names, (QStringList { QStringLiteral("/x/a.xls"), QStringLiteral("/x/b.xls") }));

    ui.answerPicker(QStringLiteral("/x/out.srt"));
    EXPECT_TRUE(SelectSaveFile(name, QStringLiteral(".srt")));
    EXPECT_EQ(name, QStringLiteral("/x/out.srt"));

    ui.answerPicker(QStringLiteral("/x/in.xlsx"));
    EXPECT_TRUE(SelectExcelFile(name));
    EXPECT_EQ(name, QStringLiteral("/x/in.xlsx"));
}

TEST(FilePickers, SaveExcelFileGetsItsExtension)
{
    ScriptedInteraction ui;
    const std::pair<const char*, const char*> cases[] = {
        { "/x/book", "/x/book.xls" },
        { "/x/book.xls", "/x/book.xls" },
        { "/x/book.XLSX", "/x/book.XLSX" },
        { "/x/book.txt", "/x/book.txt.xls" },
    };
    for (const auto& [chosen, expected] : cases) {
        SCOPED_TRACE(chosen);
        QString name;
        ui.answerPicker(QString::fromUtf8(chosen));
        EXPECT_TRUE(SelectSaveExcelFile(name));
        EXPECT_EQ(name, QString::fromUtf8(expected));
    }
}

TEST(FilePickers, SelectFolderStartsAtAnExistingFolderAndEndsWithSlash)
{
    TempProgramFolder home;
    ScriptedInteraction ui;
    QDir().mkpath(GetExePath() + QStringLiteral("Data"));
    QString folder = QStringLiteral("Data");
    ui.answerPicker(QStringLiteral("/chosen/place"));
    EXPECT_TRUE(SelectFolder(folder, QStringLiteral("选择文件夹")));
    EXPECT_EQ(folder, QStringLiteral("/chosen/place/"));
    ui.answerPicker(std::nullopt);
    EXPECT_FALSE(SelectFolder(folder, QStringLiteral("选择文件夹")));
    EXPECT_EQ(folder, QStringLiteral("/chosen/place/"));
}
