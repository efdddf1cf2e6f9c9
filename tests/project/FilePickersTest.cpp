/*
 * Checks the file and folder pickers: filter texts, returned paths, proposed names and the folder
 * each kind of file starts in. ScriptedInteraction supplies the queued answers and records each
 * picker call, so the tests can inspect what a dialog would have been given. The folder memory is
 * one installed object shared by the pickers; PickerFoldersScope swaps a TConfigInfo in for a
 * while and puts the former one back. That TConfigInfo keeps the folders in an ini file, which a
 * second object reads again.
 */
#include "project/util/FilePickers.h"
#include "project/options/TConfigInfo.h"
#include "project/util/AppPaths.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TempProgramFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(FilePickers, FileFilters)
{
    // The text has two halves around a bar, the label shown and the pattern applied, and the dot
    // in the argument makes no difference.
    EXPECT_EQ(MakeFileFilter(QStringLiteral("xls")), QStringLiteral("(*.xls)|*.xls"));
    EXPECT_EQ(MakeFileFilter(QStringLiteral(".xls")), QStringLiteral("(*.xls)|*.xls"));
    EXPECT_EQ(MakeFileFilter(QString()), QStringLiteral("所有文件(*.*)|*.*"));
}

TEST(FilePickers, PickersAnswerOrCancel)
{
    ScriptedInteraction ui;
    QString name = QStringLiteral("preset");
    // A cancelled picker returns false, and the preset name has to survive it.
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
        { "/x/book", "/x/book.xlsx" },
        { "/x/book.xls", "/x/book.xls" },
        { "/x/book.XLSX", "/x/book.XLSX" },
        { "/x/book.txt", "/x/book.txt.xlsx" },
    };
    for (const auto& [chosen, expected] : cases) {
        SCOPED_TRACE(chosen);
        // A fresh name for each row, so that the result of one row is not the preset of the next.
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
    // After a cancel the folder keeps the earlier choice, including the slash added to it.
    ui.answerPicker(std::nullopt);
    EXPECT_FALSE(SelectFolder(folder, QStringLiteral("选择文件夹")));
    EXPECT_EQ(folder, QStringLiteral("/chosen/place/"));
}

namespace
{

QString documentsOrHome()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that does not exist, for instance on a build machine. The
    // home folder is then the expected start, and the tests follow the same rule.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Installs options as the pickers' folder memory for a scope.
struct PickerFoldersScope {
    // Installing returns the object that was active before, which is kept for the destructor. The
    // folders passed in are held by address and must outlive this scope.
    explicit PickerFoldersScope(PickerFolders& folders)
        : previous(InstallPickerFolders(&folders))
    {
    }
    ~PickerFoldersScope() { InstallPickerFolders(previous); }
    PickerFolders* previous;
};

} // namespace

TEST(FilePickers, ExcelPickersOfferBothFormatsInOneEntryAndProposeXlsx)
{
    TempProgramFolder home;
    ScriptedInteraction ui;
    QString name;
    ui.answerPicker(std::nullopt);
    EXPECT_FALSE(SelectExcelFile(name));
    // The preset points into the program's folder and has a dot in its name. The folder is
    // expected to be replaced by the documents, and .2标段 must not be taken for an extension:
    // K1.2标段 becomes K1.2标段.xlsx.
    name = GetExePath() + QStringLiteral("导出文件/K1.2标段");
    ui.answerPicker(std::nullopt);
    EXPECT_FALSE(SelectSaveExcelFile(name));
    // Cancelled calls are recorded too, which is why this test can cancel both and still examine
    // what each dialog was offered.
    ASSERT_EQ(ui.pickerCalls().size(), 2);
    for (const ScriptedInteraction::PickerCall& call : ui.pickerCalls()) {
        // Both formats sit in one filter entry, so the user sees .xlsx and .xls files together
        // without switching.
        EXPECT_EQ(call.filter, QStringLiteral("Excel文件 (*.xlsx *.xls)|*.xlsx;*.xls"));
        EXPECT_EQ(call.startFolder, documentsOrHome()) << "never the program's folder";
    }
    EXPECT_EQ(ui.pickerCalls()[1].presetName, documentsOrHome() + QStringLiteral("/K1.2标段.xlsx"));
    EXPECT_EQ(ui.pickerCalls()[1].defaultExt, QStringLiteral(".xlsx"));
}

TEST(FilePickers, PickersStartWhereTheirKindWasLastPickedAndTheOptionsKeepIt)
{
    TempProgramFolder home;
    const QString excelFolder = home.filePath(QStringLiteral("books"));
    const QString exchangeFolder = home.filePath(QStringLiteral("交换"));
    QDir().mkpath(excelFolder);
    QDir().mkpath(exchangeFolder);
    const QString iniFile = home.filePath(QStringLiteral("ZazuveDor.ini"));
    {
        // The order of declaration counts: scope is destroyed before config, so the shared memory
        // no longer points at config when config goes away. The block ends before the ini file is
        // read again below.
        TConfigInfo config(iniFile);
        PickerFoldersScope scope(config);
        ScriptedInteraction ui;
        QString name;
        ui.answerPicker(excelFolder + QStringLiteral("/in.xls"));
        ASSERT_TRUE(SelectExcelFile(name));
        // Each successful pick stores its folder under the kind of the file: in.xls under Excel,
        // the .rmf file under Exchange. The cancelled picks that follow store nothing new.
        ui.answerPicker(exchangeFolder + QStringLiteral("/K1-第1期.rmf"));
        name = QStringLiteral("K1-第1期.rmf");
        ASSERT_TRUE(SelectSaveFile(name, QStringLiteral(".rmf")));

        ui.answerPicker(std::nullopt);
        name = GetExePath() + QStringLiteral("K1");
        SelectSaveExcelFile(name);
        // The program's folder in the preset gives way to the remembered Excel folder; just the
        // file name K1 is kept.
        EXPECT_EQ(ui.pickerCalls().last().presetName, excelFolder + QStringLiteral("/K1.xlsx"));
        // Receiving takes both exchange kinds: it starts where the submission went.
        ui.answerPicker(std::nullopt);
        SelectOpenFileFiltered(name, kReceiveDialogFilter);
        EXPECT_EQ(ui.pickerCalls().last().startFolder, exchangeFolder);
        // Another kind starts in the documents.
        ui.answerPicker(std::nullopt);
        SelectOpenFile(name, QStringLiteral("srt"));
        EXPECT_EQ(ui.pickerCalls().last().startFolder, documentsOrHome());
    }
    // A new object on the same ini file shows that the folders were written out and not merely
    // held in memory.
    TConfigInfo reread(iniFile);
    EXPECT_EQ(reread.LastFolder(QStringLiteral("Excel")), excelFolder);
    EXPECT_EQ(reread.LastFolder(QStringLiteral("Exchange")), exchangeFolder);
    // A remembered folder that is gone falls back to the documents.
    QDir(excelFolder).removeRecursively();
    PickerFoldersScope scope(reread);
    EXPECT_EQ(PickerStartFolder(QStringLiteral("Excel")), documentsOrHome());
}

TEST(FilePickers, KindsOfFiles)
{
    // Case and the leading dot do not matter. Extensions that belong together share a kind and so
    // share a remembered folder; an unknown one forms its own kind in lower case, as .PDF gives
    // pdf, and an empty one gives Any.
    const std::pair<const char*, const char*> cases[] = {
        { ".xls", "Excel" },
        { "XLSX", "Excel" },
        { ".rmf", "Exchange" },
        { ".arf", "Exchange" },
        { ".mtf", "Tender" },
        { ".mpf", "Tender" },
        { "", "Any" },
        { ".PDF", "pdf" },
    };
    for (const auto& [ext, kind] : cases)
        EXPECT_EQ(FileKindOfExtension(QString::fromUtf8(ext)), QString::fromUtf8(kind)) << ext;
    // A filter listing several extensions still yields a single kind, and the all-files filter
    // falls under Any just like an empty extension.
    EXPECT_EQ(FileKindOfFilter(kReceiveDialogFilter), QStringLiteral("Exchange"));
    EXPECT_EQ(FileKindOfFilter(kTenderImportDialogFilter), QStringLiteral("Tender"));
    EXPECT_EQ(FileKindOfFilter(MakeFileFilter(QString())), QStringLiteral("Any"));
}
