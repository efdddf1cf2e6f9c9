// The commands of the report window say why they do nothing, refuse a page
// range that runs backwards before any file dialog, leave the shown report
// alone when a box of the template tree is ticked, name the chosen file when
// it cannot be written, start their file dialogs where the last file went,
// and keep their switches over a restart.
#include "controls/kit/tree/TExTreeView.h"
#include "platform/QmError.h"
#include "platform/SeamContext.h"
#include "printcom/template/TPrintComXML.h"
#include "project/util/AppPaths.h"
#include "project/util/FilePickers.h"
#include "reports/IReportGatherControl.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/reports/ReportWindowFixture.h"
#include "ui/reports/ReportPrinter.h"
#include "ui/reports/TReportAdjustForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace
{

// The captions serve twice: commandButton finds the button by them, and the tests look for the
// same text in the warnings. The current-page command words its warning as "打印当前页", which still
// contains its caption, so a contains check works for all four.
const char* const kCommands[] = { "打印", "当前页", "导出PDF", "导出Excel" };

} // namespace

// Runs three cases against one window, with four commands each. The case with nothing shown has to
// come first, because later cases leave a template selected. The printer and the print dialog
// stand ready throughout, so a command that wrongly went ahead would leave a trace in the counters
// or the folder.
TEST_F(ReportWindowTest, EveryOutputCommandWithoutPagesSaysWhatIsMissing)
{
    // This hint goes into the first template only. That report must repeat it when it has no data,
    // while the second template, written without one, falls back to the general advice to choose
    // another report.
    const QString hint = QStringLiteral("本期尚未生成中间计量证书。请先在“中间计量”中“自动生成”本期的中间计量证书。");
    writeTemplate(
        QStringLiteral("zj.srt"), QStringLiteral("中间计量表"), QStringLiteral("无数据提示=%1\r\n").arg(hint));
    writeTemplate(QStringLiteral("bg.srt"), QStringLiteral("变更令清单"));
    fillRows(main, 0);
    TReportsForm& window = open();
    window.show();
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Anything printed would land in the otherwise empty output folder, so the folder check at the
    // end covers printing as well as exporting.
    const PrinterToFile printer(QDir(out).filePath(QStringLiteral("printed.pdf")));
    const PrintDialogAnswer dialog(true);

    struct Case {
        const char* name;
        const char* shown; // the template shown first, none when empty
        QStringList said; // what the warning holds besides the command
    };
    const Case cases[] = {
        { "nothing shown yet", "", { QStringLiteral("请先在左侧的报表列表中选择一个报表") } },
        { "a report whose data another command makes", "中间计量表",
            { QStringLiteral("报表“中间计量表”无数据"), hint } },
        { "a report without data", "变更令清单",
            { QStringLiteral("报表“变更令清单”无数据"), QStringLiteral("请选择其他报表") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = QString::fromUtf8(c.shown);
        if (!shown.isEmpty()) {
            user.clear();
            ASSERT_TRUE(window.SelectTemplate(shown));
            ASSERT_EQ(window.PageCount(), 0);
            // Showing it tells the same.
            const QStringList infos = user.texts(IUserInteraction::Kind::Info);
            ASSERT_EQ(infos.size(), 1);
            // The first expected text quotes the report's name, which only the command's warning
            // has to hold. The message on selecting is checked for the rest: the hint in one case,
            // the advice to choose another report in the other.
            for (const QString& part : c.said.mid(1))
                EXPECT_TRUE(infos[0].contains(part)) << qPrintable(infos[0]);
        }
        for (const char* command : kCommands) {
            SCOPED_TRACE(command);
            // Messages and picker calls pile up until cleared. Clearing before each click makes
            // the counts below belong to this one command.
            user.clear();
            QToolButton* button = commandButton(window, QString::fromUtf8(command));
            ASSERT_TRUE(button);
            button->click();
            const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
            ASSERT_EQ(warnings.size(), 1);
            for (const QString& part : c.said)
                EXPECT_TRUE(warnings[0].contains(part)) << qPrintable(warnings[0]);
            EXPECT_TRUE(warnings[0].contains(QString::fromUtf8(command))) << qPrintable(warnings[0]);
            EXPECT_TRUE(user.pickerCalls().isEmpty()) << "no file dialog for nothing to write";
        }
    }
    // Checked after all cases: twelve clicks, none of which may have reached the print dialog.
    EXPECT_EQ(dialog.calls, 0);
    EXPECT_TRUE(QDir(out).isEmpty());
}

namespace
{

// A gather whose database cannot be had: its error reaches the window.
struct BrokenGather final : IReportGatherControl {
    // Throws before any connection is handed out, so the report fails while it is being prepared,
    // earlier than with the gather below, where reading the data fails.
    SqlDatabase* GetConnection(const TTemplateNode&) override
    {
        throw EQmError(QStringLiteral("汇总数据库无法打开。"));
    }
};

// A gather database without the tables the template reads.
struct EmptyGather final : IReportGatherControl {
    // The database is only borrowed: the reference is kept, so the caller's database must outlive
    // this object.
    explicit EmptyGather(SqlDatabase& db)
        : db(db)
    {
    }
    SqlDatabase* GetConnection(const TTemplateNode&) override { return &db; }
    SqlDatabase& db;
};

} // namespace

// A report whose preparation fails shows nothing: no command outputs the
// pages of the report shown before it.
TEST_F(ReportWindowTest, AfterAReportFailsNoCommandOutputsThePreviousReport)
{
    // Declared ahead of the cases because the second factory captures it by reference and passes
    // it to each gather it makes.
    SqlDatabase empty = SqlDatabase::open(dir.filePath(QStringLiteral("empty.dat")));
    struct Case {
        const char* name;
        TReportGatherControlFactory gather;
    };
    const Case cases[] = {
        { "the gather database cannot be had",
            [](TReportDatabaseKind, TProjectData&) { return std::make_unique<BrokenGather>(); } },
        { "the data cannot be read",
            [&empty](TReportDatabaseKind, TProjectData&) { return std::make_unique<EmptyGather>(empty); } },
    };
    writeTemplate(QStringLiteral("own.srt"), QStringLiteral("变更令清单"));
    // The extra setting is what sets the two templates apart. With the same replaced factory in
    // place, the first report still lays out its page, while this one needs the gather connection
    // and fails.
    writeTemplate(QStringLiteral("all.srt"), QStringLiteral("汇总变更令"), QStringLiteral("数据库=1\r\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory is in place before the window opens and stays for one pass of the loop. The
        // window is dropped at the end of the pass, before this scope ends.
        const SeamScope<TReportGatherControlFactory> factory(c.gather);
        TReportsForm& window = open();
        window.show();
        // A good report comes first so that there is a page that could be left over. The count
        // must go from 1 to 0 when the next report fails.
        ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
        ASSERT_EQ(window.PageCount(), 1);
        user.clear();
        // The result is not looked at: the failure is judged by the single error message, the page
        // count and the emptied page box.
        window.SelectTemplate(QStringLiteral("汇总变更令"));
        ASSERT_EQ(user.texts(IUserInteraction::Kind::Error).size(), 1) << "the failure is told";
        EXPECT_EQ(window.PageCount(), 0);
        EXPECT_EQ(window.xcbPages->count(), 0) << "no page to go to";

        // Each case gets its own folder. Otherwise the file printed at the end of the first pass
        // would break the empty-folder check of the second and satisfy its final existence check
        // without any printing.
        const QString out = dir.filePath(QStringLiteral("out-%1").arg(QString::fromUtf8(c.name)));
        QDir().mkpath(out);
        const PrinterToFile printer(QDir(out).filePath(QStringLiteral("printed.pdf")));
        const PrintDialogAnswer dialog(true);
        for (const char* command : kCommands) {
            SCOPED_TRACE(command);
            user.clear();
            commandButton(window, QString::fromUtf8(command))->click();
            const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
            ASSERT_EQ(warnings.size(), 1);
            // Compared in full, since after a failure the commands must speak as if no report had
            // been selected. For "当前页" the sentence ends in "再打印当前页。", for the others in the
            // caption itself, such as "再导出PDF。".
            EXPECT_EQ(warnings[0],
                QStringLiteral("请先在左侧的报表列表中选择一个报表，再%1。")
                    .arg(QString::fromUtf8(command) == QStringLiteral("当前页") ? QStringLiteral("打印当前页")
                                                                                : QString::fromUtf8(command)));
            EXPECT_TRUE(user.pickerCalls().isEmpty()) << "no file dialog for nothing to write";
        }
        EXPECT_EQ(dialog.calls, 0);
        EXPECT_TRUE(QDir(out).isEmpty());

        // The report shown again is output again.
        ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
        user.clear();
        // The failure must not block later output: once a good report is selected again, the same
        // printer receives its page without a warning.
        commandButton(window, QStringLiteral("当前页"))->click();
        EXPECT_TRUE(user.texts(IUserInteraction::Kind::Warning).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("printed.pdf"))));
        form.reset();
    }
}

// A double click on a template's name builds its report once.
TEST_F(ReportWindowTest, ADoubleClickOnANameBuildsTheReportOnce)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    fillRows(main, 0); // each build says the report has no data
    TReportsForm& window = open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TExTreeView& tree = window.extvReport();
    const QRect text = tree.visualItemRect(templateLeaf(tree, QStringLiteral("变更令清单")));
    // The point lies 40 pixels into the item, on the name and past the check box. A click on the
    // box would only tick it and build nothing.
    const QPoint at(text.left() + 40, text.center().y());
    QWidget* viewport = tree.viewport();
    user.clear();
    // A real double click reaches the widget as press, release, double click and release. All four
    // are sent, because the first press and release alone already count as a click that shows the
    // report.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    // With no rows, every build adds one message, so the whole list is compared: a second build
    // would show up as a second entry.
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("报表无数据,请选择其他报表。") });
}

TEST_F(ReportWindowTest, AStartPageAboveTheEndPageIsRefusedBeforeAnyDialog)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    // The first selection was laid out from the rows present at that time. The rows for four pages
    // are written afterwards, and selecting the same template again is what lays the report out
    // anew with them.
    fillRows(main, rowsForPages(4));
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    ASSERT_EQ(window.PageCount(), 4);
    // Both numbers lie within the four pages, so the order is the only thing wrong with the range.
    window.SetPageRange(QStringLiteral("3"), QStringLiteral("2"));
    // Makes sure the window kept the reversed values as entered. If it had swapped or clamped
    // them, there would be nothing to refuse.
    ASSERT_EQ(window.RangeStart(), 3);
    ASSERT_EQ(window.RangeEnd(), 2);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    const PrinterToFile printer(QDir(out).filePath(QStringLiteral("printed.pdf")));
    const PrintDialogAnswer dialog(true);
    // The current-page command is left out here because it does not use the range. It is tried
    // separately below with the range still reversed.
    for (const char* command : { "打印", "导出PDF", "导出Excel" }) {
        SCOPED_TRACE(command);
        user.clear();
        commandButton(window, QString::fromUtf8(command))->click();
        const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("打印起始页码（3）大于打印结束页码（2）")))
            << qPrintable(warnings[0]);
        EXPECT_TRUE(warnings[0].contains(QString::fromUtf8(command))) << qPrintable(warnings[0]);
        EXPECT_TRUE(user.pickerCalls().isEmpty());
    }
    EXPECT_EQ(dialog.calls, 0);
    EXPECT_TRUE(QDir(out).isEmpty());

    // The current page prints whatever the range says.
    user.clear();
    commandButton(window, QStringLiteral("当前页"))->click();
    EXPECT_TRUE(user.texts(IUserInteraction::Kind::Warning).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("printed.pdf"))));
}

// A box is ticked for batch output: the report shown stays as it is, not
// prepared, fetched and laid out again (its dialogs and messages with it).
TEST_F(ReportWindowTest, TickingBoxesLeavesTheShownReportAlone)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    writeTemplate(
        QStringLiteral("c.srt"), QStringLiteral("台账汇总表"), {}, QStringLiteral("01"), QStringLiteral("台账"));
    writeTemplate(
        QStringLiteral("d.srt"), QStringLiteral("变更令汇总"), {}, QStringLiteral("01"), QStringLiteral("台账"));
    TReportsForm& window = open();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    ASSERT_EQ(window.PageCount(), 1);
    // Showing it again now would find no data, lay out no page and say so.
    fillRows(main, 0);
    user.clear();

    TExTreeView& tree = window.extvReport();
    // Remembered so that the end of the loop can show that ticking did not move the selection
    // either.
    TExTreeNode* shown = tree.GetSelected();
    QWidget* viewport = tree.viewport();
    // The leaf is looked up on each call. A missing one is reported with EXPECT, since a fatal
    // ASSERT cannot be used in a lambda that returns a value, and an empty point is returned
    // instead of using the null leaf.
    const auto boxOf = [&tree](const QString& name) {
        TExTreeNode* leaf = templateLeaf(tree, name);
        EXPECT_TRUE(leaf) << qPrintable(name);
        return leaf ? tree.CheckBoxRect(leaf).center() : QPoint();
    };
    for (const QString& name :
        { QStringLiteral("变更令清单"), QStringLiteral("台账汇总表"), QStringLiteral("变更令汇总") }) {
        SCOPED_TRACE(qPrintable(name));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, boxOf(name));
        // The value 3 is the state of a ticked leaf. The 3 expected from CheckedLeafCount after
        // the loop is a different thing, the number of leaves ticked.
        EXPECT_EQ(templateLeaf(tree, name)->GetCheckState(), 3);
        // The rows are gone by now, so a page count of still 1 proves that the old layout was
        // kept. A rebuild would give 0 and a message.
        EXPECT_EQ(window.PageCount(), 1);
        EXPECT_TRUE(user.messages().isEmpty());
    }
    EXPECT_EQ(tree.GetSelected(), shown);
    EXPECT_EQ(tree.CheckedLeafCount(), 3);
    EXPECT_FALSE(saveShot(window, QStringLiteral("report_window_three_boxes_ticked")).isEmpty());

    // A double click on a box (a click, then the second press that arrives
    // as the double click) toggles it twice, and is no click either.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, boxOf(QStringLiteral("台账汇总表")));
    // The leaf was ticked in the loop, so the click unticks it and this second press ticks it
    // again, which brings it back to state 3.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, boxOf(QStringLiteral("台账汇总表")));
    EXPECT_EQ(templateLeaf(tree, QStringLiteral("台账汇总表"))->GetCheckState(), 3);
    EXPECT_EQ(window.PageCount(), 1);
    EXPECT_TRUE(user.messages().isEmpty());

    // A click on a name shows that report.
    const QRect text = tree.visualItemRect(templateLeaf(tree, QStringLiteral("台账汇总表")));
    // The counterpart of the box clicks: on the name, the report is built from the emptied rows,
    // so the page count drops to 0 and the message appears.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(text.left() + 40, text.center().y()));
    EXPECT_EQ(window.PageCount(), 0);
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Info), QStringList { QStringLiteral("报表无数据,请选择其他报表。") });
}

// Ticks three templates that each fail for a different reason: no data, a missing file and an
// unreadable file. The batch must go through all of them and report them together in one warning,
// not stop at the first.
TEST_F(ReportWindowTest, ABatchNamesEveryTemplateItDidNotOutputAndWhy)
{
    const QString hint = QStringLiteral("请先在“中间计量”中“自动生成”本期的中间计量证书。");
    writeTemplate(
        QStringLiteral("zj.srt"), QStringLiteral("中间计量表"), QStringLiteral("无数据提示=%1\r\n").arg(hint));
    const QString gone = writeTemplate(QStringLiteral("bg.srt"), QStringLiteral("变更令清单"));
    const QString empty = writeEmptyTemplate(QStringLiteral("e.srt"), QStringLiteral("空报表"));
    fillRows(main, 0);
    TReportsForm& window = open();
    for (const char* name : { "中间计量表", "变更令清单", "空报表" })
        templateLeaf(window.extvReport(), QString::fromUtf8(name))->SetCheckState(3);
    // Removed only after the window has listed and ticked it, so the batch meets a listed template
    // whose file has gone.
    ASSERT_TRUE(QFile::remove(gone));
    const QString out = dir.filePath(QStringLiteral("batch"));
    QDir().mkpath(out);
    // With templates ticked, the export asks for a folder instead of a file name, so the answer is
    // a directory.
    user.answerPicker(out);
    commandButton(window, QStringLiteral("导出Excel"))->click();
    const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    const QStringList lines = warnings[0].split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0), QStringLiteral("以下报表没有导出Excel："));
    const QStringList expected { QStringLiteral("“中间计量表”：报表无数据。") + hint,
        QStringLiteral("“变更令清单”：报表模板文件“%1”不存在。").arg(QDir::toNativeSeparators(gone)),
        QStringLiteral("“空报表”：报表模板文件“%1”已损坏或无法读取。请重新导入该报表模板。")
            .arg(QDir::toNativeSeparators(empty)) };
    // The lines are searched for, not compared by position, so their order is left open. The size
    // check below then allows one heading and three reasons, four lines, and nothing else.
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line)) << qPrintable(warnings[0]);
    EXPECT_EQ(lines.size(), 4) << qPrintable(warnings[0]);
    EXPECT_TRUE(QDir(out).isEmpty());
    // The ticks are cleared after the batch even though not one template was output.
    EXPECT_EQ(window.extvReport().CheckedLeafCount(), 0);
}

TEST_F(ReportWindowTest, TemplateCommandsSayWhyTheyDoNothing)
{
    const QString file = writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    ASSERT_TRUE(window.extvReport().GetSelected());
    // A freshly opened window has a category selected. That is the case wanted here: something is
    // selected, but it is no template to export or delete.
    ASSERT_TRUE(window.extvReport().GetSelected()->GetHasChildren()) << "a category is selected";
    window.tbExportSrtClick();
    window.tbDeleteSrtClick();
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Warning),
        (QStringList { QStringLiteral("请先在左侧的报表列表中选择要导出的报表模板。"),
            QStringLiteral("请先在左侧的报表列表中选择要删除的报表模板。") }));

    // A template file that cannot be deleted stays listed.
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    user.clear();
    {
        // The folder is locked only around the delete, so the checks and the import that follow
        // work on an ordinary folder again.
        const ReadOnlyFolderScope locked(QFileInfo(file).absolutePath());
        window.tbDeleteSrtClick();
    }
    const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QDir::toNativeSeparators(file))) << qPrintable(warnings[0]);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(templateLeaf(window.extvReport(), QStringLiteral("变更令清单")));
    // The template list in memory must keep its entry too, not only the file on disk and the leaf
    // in the tree.
    EXPECT_EQ(templates->GetCount(), 1);

    // A template of the templates folder is there already.
    user.clear();
    // The file picked is the listed template itself, so importing it would mean copying a file
    // onto itself. The command refuses and names it without its path.
    user.answerPicker(file);
    window.tbImportSrtClick();
    EXPECT_EQ(user.texts(IUserInteraction::Kind::Warning),
        QStringList { QStringLiteral("报表模板[a.srt]就在报表模板文件夹中，不需要导入。") });
}

// Exports into a locked folder with each command, Excel with the 2010 switch both on and off. Each
// failure must give one error and leave nothing behind.
TEST_F(ReportWindowTest, AnExportIntoAReadOnlyFolderNamesTheChosenFile)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    window.show();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    const QString locked = dir.filePath(QStringLiteral("只读"));
    QDir().mkpath(locked);
    struct Case {
        const char* command;
        const char* file;
        bool excel2010;
    };
    const Case cases[] = {
        { "导出Excel", "证书.xlsx", true },
        { "导出Excel", "证书.xlsx", false },
        { "导出PDF", "证书.pdf", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SCOPED_TRACE(c.excel2010);
        window.chkExcel2010->setChecked(c.excel2010);
        user.clear();
        const QString chosen = QDir(locked).filePath(QString::fromUtf8(c.file));
        user.answerPicker(chosen);
        {
            // Locked for the click alone, so the folder can be listed and cleaned up normally
            // afterwards.
            const ReadOnlyFolderScope readOnly(locked);
            commandButton(window, QString::fromUtf8(c.command))->click();
        }
        const QStringList errors = user.texts(IUserInteraction::Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QStringLiteral("“%1”").arg(chosen))) << qPrintable(errors[0]);
        // The error must name the file as the user chose it, not a working name ending in ".part"
        // that the user never saw.
        EXPECT_FALSE(errors[0].contains(QStringLiteral(".part"))) << qPrintable(errors[0]);
        EXPECT_TRUE(QDir(locked).isEmpty());
    }
}

namespace
{

// The folder memory the program's options keep, per kind of file.
struct FolderMemory final : PickerFolders {
    // A kind with no folder stored yet gives an empty string, because QMap::value returns a
    // default value without adding an entry.
    QString LastFolder(const QString& kind) const override { return folders.value(kind); }
    void SetLastFolder(const QString& kind, const QString& folder) override { folders[kind] = folder; }
    QMap<QString, QString> folders;
};

} // namespace

TEST_F(ReportWindowTest, ExportDialogsStartInTheFolderLastUsed)
{
    FolderMemory memory;
    // The call hands back the folder memory that was installed before, so it can be put back at
    // the end of the test.
    PickerFolders* previous = InstallPickerFolders(&memory);
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    writeTemplate(QStringLiteral("b.srt"), QStringLiteral("汇总变更令"));
    TReportsForm& window = open();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    struct Case {
        const char* command;
        const char* file;
    };
    for (const Case& c : { Case { "导出PDF", "证书.pdf" }, Case { "导出Excel", "证书.xlsx" } }) {
        SCOPED_TRACE(c.command);
        const QString folder = dir.filePath(QStringLiteral("输出/%1").arg(QString::fromUtf8(c.command)));
        QDir().mkpath(folder);
        user.clear();
        // The first export has to succeed, which the existence check confirms, so that there is a
        // used folder to remember.
        user.answerPicker(QDir(folder).filePath(QString::fromUtf8(c.file)));
        commandButton(window, QString::fromUtf8(c.command))->click();
        ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromUtf8(c.file))));
        // The next export of the kind proposes that folder.
        user.answerPicker(std::nullopt);
        // The picker is cancelled this time. The click serves only to record what the dialog
        // proposed: call 0 is the real export, call 1 the cancelled one whose preset name is
        // checked.
        commandButton(window, QString::fromUtf8(c.command))->click();
        ASSERT_EQ(user.pickerCalls().size(), 2);
        EXPECT_EQ(QFileInfo(user.pickerCalls()[1].presetName).absolutePath(), folder);
    }
    // The folder of a batch of workbooks is the next workbook's folder.
    const QString batch = dir.filePath(QStringLiteral("输出/批量"));
    QDir().mkpath(batch);
    // A ticked leaf turns the Excel command into a batch over the ticked templates. The workbook
    // is named after the template file, so b.srt becomes b.xlsx.
    templateLeaf(window.extvReport(), QStringLiteral("汇总变更令"))->SetCheckState(3);
    user.clear();
    user.answerPicker(batch);
    commandButton(window, QStringLiteral("导出Excel"))->click();
    ASSERT_TRUE(QFileInfo::exists(QDir(batch).filePath(QStringLiteral("b.xlsx"))));
    user.answerPicker(std::nullopt);
    commandButton(window, QStringLiteral("导出Excel"))->click();
    // Two clicks but one recorded call: the batch's folder question is not among these calls, so
    // the cancelled file dialog is entry 0. It appears because the batch is over and the command
    // exports the shown report again.
    ASSERT_EQ(user.pickerCalls().size(), 1);
    EXPECT_EQ(QFileInfo(user.pickerCalls()[0].presetName).absolutePath(), batch);
    InstallPickerFolders(previous);
}

TEST_F(ReportWindowTest, TheOutputSwitchesAndEverySettingAreKeptOverARestart)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    ASSERT_FALSE(window.chkFillZero->isChecked());
    ASSERT_TRUE(window.chkExcelMode->isChecked());
    ASSERT_FALSE(window.chkExcel2010->isChecked());
    // The starting states are asserted first, so each click has a known outcome: off to on, on to
    // off, off to on. Using click() also sends the clicked signal, which setChecked() would not.
    window.chkFillZero->click();
    window.chkExcelMode->click();
    window.chkExcel2010->click();

    // The settings form works on the same configuration as the window. Init fills its controls
    // from it, and Save writes the edits back.
    TReportAdjustForm settings(*config);
    settings.Init();
    settings.seUpEdge->setValue(20);
    settings.chkNarrow->setChecked(true);
    // The font controls edit one tile at a time. The values read back below show that tile 2 is
    // the body font and tile 0 the title font.
    settings.SelectFontTile(2);
    settings.cbFontName->setEditText(QStringLiteral("黑体"));
    settings.cbFontSize->setCurrentText(QStringLiteral("12"));
    settings.sbBold->setChecked(true);
    // Changing the tile before saving checks that the edits to tile 2 are kept. Bold was set there
    // only, so the title font must come back italic but not bold.
    settings.SelectFontTile(0);
    settings.sbItalic->setChecked(true);
    settings.Save();

    // The program ends: the settings go with it; a new start reads them.
    form.reset();
    // The file name is taken before the configuration is destroyed. The new one is built from that
    // file alone, so whatever it holds must have been written to disk.
    const QString file = config->FileName();
    config.reset();
    config = std::make_unique<TReportConfig>(file);
    EXPECT_TRUE(config->FillZero);
    EXPECT_FALSE(config->ExcelSinglePage);
    EXPECT_TRUE(config->Excel2010);
    EXPECT_EQ(config->TopMargin, 20);
    EXPECT_TRUE(config->NarrowContent);
    EXPECT_EQ(config->BodyFont.Name, QStringLiteral("黑体"));
    EXPECT_EQ(config->BodyFont.Size, 12);
    EXPECT_TRUE(config->BodyFont.Bold);
    EXPECT_TRUE(config->TitleFont.Italic);
    EXPECT_FALSE(config->TitleFont.Bold);
    TReportsForm& again = open();
    EXPECT_TRUE(again.chkFillZero->isChecked());
    EXPECT_FALSE(again.chkExcelMode->isChecked());
    EXPECT_TRUE(again.chkExcel2010->isChecked());
    ASSERT_TRUE(again.SelectTemplate(QStringLiteral("变更令清单")));
    // Goes one step past the check box: the kept zero-fill switch must also reach the data from
    // which the preview is drawn.
    EXPECT_TRUE(again.PreviewComXML().Settings.PadDecimals) << "the report is drawn with the kept switch";
    TReportAdjustForm shown(*config);
    shown.Init();
    shown.SelectFontTile(2);
    EXPECT_EQ(shown.cbFontName->currentText(), QStringLiteral("黑体"));
    EXPECT_TRUE(shown.sbBold->isChecked());
}

// The column switches of the settings are an open tender's: over a tender
// that is not open they are off and cannot be ticked.
TEST_F(ReportWindowTest, WithoutAnOpenTenderTheColumnSwitchesAreOff)
{
    TReportsForm& window = open();
    bool shown = false;
    // The settings dialog is modal, so the click below does not return while it is open. The
    // checks are queued beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&shown] {
        // The cast gives null both when no modal window is open and when it is a different one.
        // The ASSERT then leaves only this lambda, and the flag, still false, fails the test at
        // the end.
        auto* settings = dynamic_cast<TReportAdjustForm*>(QApplication::activeModalWidget());
        ASSERT_NE(settings, nullptr);
        shown = true;
        for (QCheckBox* box : { settings->cbShowPriceChange, settings->cbShowBGLCode }) {
            EXPECT_FALSE(box->isEnabled()) << box->text().toStdString();
            EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
        }
        // Closes the dialog, which ends its event loop and lets the click that opened it return.
        settings->accept();
    });
    commandButton(window, QStringLiteral("设置"))->click();
    EXPECT_TRUE(shown);
}

// A file that is no template is listed by its file name, not as a nameless
// entry under ".", and output refuses naming the damaged file.
TEST_F(ReportWindowTest, ADamagedTemplateIsListedByItsFileNameAndOutputNamesIt)
{
    writeTemplate(QStringLiteral("bg.srt"), QStringLiteral("变更令清单"));
    const QString damaged = GetReportTemplatesPath() + QStringLiteral("损坏的表.srt");
    {
        // The inner scope closes the file, so its bytes are on disk before the window reads the
        // templates folder.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, 'x'));
    }
    TReportsForm& window = open();
    TExTreeNode* leaf = nullptr;
    for (TExTreeNode* node = window.extvReport().Items().GetFirstNode(); node; node = node->GetNext()) {
        EXPECT_NE(node->Text(), QStringLiteral(".")) << "no nameless category";
        EXPECT_FALSE(node->Text().isEmpty()) << "no nameless entry";
        if (node->Text() == QStringLiteral("损坏的表.srt"))
            leaf = node;
    }
    ASSERT_NE(leaf, nullptr);
    EXPECT_FALSE(leaf->GetHasChildren());
    // Selecting the damaged entry succeeds, since it is listed like others, but lays out no page.
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("损坏的表.srt")));
    EXPECT_EQ(window.PageCount(), 0);
    user.clear();
    commandButton(window, QStringLiteral("导出PDF"))->click();
    const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QDir::toNativeSeparators(damaged))) << qPrintable(warnings[0]);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("导出PDF"))) << qPrintable(warnings[0]);
    // The wording for a report without data would mislead here, as the cause is the template file
    // and not the tender's data.
    EXPECT_FALSE(warnings[0].contains(QStringLiteral("报表无数据"))) << qPrintable(warnings[0]);
    EXPECT_TRUE(user.pickerCalls().isEmpty());
}
