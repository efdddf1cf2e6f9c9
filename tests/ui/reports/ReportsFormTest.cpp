// The report window: the template tree, the preview and its navigation, the
// Excel output in parts, batch output with each template's own data.
#include "controls/kit/tree/TExTreeView.h"
#include "exchange/cloud/TPHPWeb.h"
#include "platform/ProgramFolder.h"
#include "platform/SeamContext.h"
#include "printcom/template/TPrintComXML.h"
#include "project/util/AppPaths.h"
#include "reports/IReportGatherControl.h"
#include "reports/TTemplateNode.h"
#include "tests/printcom/ReportFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Shots.h"
#include "tests/support/TestFiles.h"
#include "tests/ui/reports/ReportWindowFixture.h"
#include "ui/reports/ReportPrinter.h"
#include "ui/reports/TReportAdjustForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

namespace
{

// Walks the whole tree in GetNext order, so leaves under nested categories are reached too. A node
// with children is passed over even when its text matches, so a category can't stand in for a
// template of the same name. Gives the first match, or nullptr; callers that dereference the
// result at once rely on having written that template.
TExTreeNode* leafNamed(TExTreeView& tree, const QString& name)
{
    for (TExTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNext())
        if (node->Text() == name && !node->GetHasChildren())
            return node;
    return nullptr;
}

// Starts at the first node and follows siblings only, so the list holds the top-level categories
// in tree order and nothing below them. That order is what the callers compare.
QStringList rootTexts(TExTreeView& tree)
{
    QStringList texts;
    for (TExTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNextSibling())
        texts << node->Text();
    return texts;
}

TEST_F(ReportWindowTest, TemplatesAreGroupedByCategoryInSortedOrder)
{
    // Neither the order of writing (b, a, c) nor that of the file names (a, b, c) puts category 01
    // first, so finding it at the top shows that the categories were sorted.
    writeTemplate(
        QStringLiteral("b.srt"), QStringLiteral("变更令清单"), QStringLiteral("子分类=1\r\n子分类名称=变更\r\n"));
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("中间计量支付证书"));
    writeTemplate(
        QStringLiteral("c.srt"), QStringLiteral("台账汇总表"), {}, QStringLiteral("01"), QStringLiteral("台账"));
    TReportsForm& window = open();
    // A category's text is its number, a dot and its name, and the number keeps its leading zero:
    // "01" and "台账" give "01.台账". The subcategory below follows the same pattern with "1" and
    // "变更".
    EXPECT_EQ(
        rootTexts(window.extvReport()), (QStringList { QStringLiteral("01.台账"), QStringLiteral("02.计量支付") }));
    TExTreeNode* change = leafNamed(window.extvReport(), QStringLiteral("变更令清单"));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->Parent()->Text(), QStringLiteral("1.变更"));
    EXPECT_EQ(change->Parent()->Parent()->Text(), QStringLiteral("02.计量支付"));
    // A child of a window that isn't shown is never visible, so the window has to be on screen
    // before the check of the button means anything.
    window.show();
    EXPECT_FALSE(window.btnRMgr->isVisible()) << "the online catalogue stays hidden";
    // Without a server in "Cloud.ini" the catalogue says so and opens nothing.
    QFile::remove(programFolder() + QStringLiteral("Cloud.ini"));
    FreePHPWeb();
    window.btnRMgrClick();
    const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
    // Exactly one warning has to come from the click. Only the start of its text is compared, so
    // the rest of the message may change freely.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("未设置云端服务地址")));
    FreePHPWeb();
}

TEST_F(ReportWindowTest, AnEmptyTemplateShowsThatThereIsNoData)
{
    writeEmptyTemplate(QStringLiteral("e.srt"), QStringLiteral("空报表"));
    TReportsForm& window = open();
    // True here means that the template was found and taken, not that it gave pages: the page
    // count below is still 0.
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("空报表")));
    EXPECT_EQ(window.PageCount(), 0);
    EXPECT_TRUE(user.texts(IUserInteraction::Kind::Info).contains(QStringLiteral("报表无数据,请选择其他报表。")));
}

// A report whose data are empty shows its template's layout, not a blank
// preview.
TEST_F(ReportWindowTest, AReportWithoutDataShowsItsTemplatesLayout)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    // Replacing the rows with none leaves the table in place, so the query still runs and simply
    // returns nothing. The template itself stays complete, unlike the empty document of the test
    // before.
    fillRows(main, 0);
    TReportsForm& window = open();
    window.show();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    EXPECT_EQ(window.PageCount(), 0);
    EXPECT_TRUE(user.texts(IUserInteraction::Kind::Info).contains(QStringLiteral("报表无数据,请选择其他报表。")));
    const QImage preview = window.PreviewImage();
    // The page sheet at the preview offset, with the template's cells in it.
    ASSERT_GT(preview.width(), 300);
    EXPECT_EQ(preview.pixelColor(40, 200), QColor(Qt::white));
    // Each comparison adds 0 or 1, so this counts the pixels darker than lightness 160 on a scale
    // of 0 to 255. The scan starts at 5, the preview's offset, and stops at 700 by 400 or at the
    // image's edge if that comes sooner.
    int inked = 0;
    for (int y = 5; y < std::min(preview.height(), 400); ++y)
        for (int x = 5; x < std::min(preview.width(), 700); ++x)
            inked += QColor(preview.pixel(x, y)).lightness() < 160;
    EXPECT_GT(inked, 200) << "the layout's texts and frames";
    EXPECT_FALSE(saveShot(window, QStringLiteral("report_window_layout_without_data")).isEmpty());
}

TEST_F(ReportWindowTest, NavigationStaysWithinThePages)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    // The first showing has to come before rowsForPages, which can tell the rows for a page count
    // only after one. The table is then refilled and the template selected again, because the new
    // rows reach the preview only through another showing.
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    fillRows(main, rowsForPages(3));
    window.SelectTemplate(QStringLiteral("变更令清单"));
    ASSERT_EQ(window.PageCount(), 3);
    EXPECT_EQ(window.xcbPages->count(), 3);
    // A fresh showing sets the range to the whole report, here 1 to 3.
    EXPECT_EQ(window.RangeStart(), 1);
    EXPECT_EQ(window.RangeEnd(), 3);
    EXPECT_TRUE(window.xlbRealSize->isChecked());

    // Each end is tried with the button that would step past it: next on page 3 stays on 3, and
    // previous on page 1 stays on 1. GoToPage reports a refusal by its result and leaves the
    // current page as it was.
    window.xlbLastPageClick();
    EXPECT_EQ(window.CurrentPage(), 3);
    window.xlbNextPageClick();
    EXPECT_EQ(window.CurrentPage(), 3);
    EXPECT_FALSE(window.GoToPage(0)) << "page 0 is refused";
    EXPECT_FALSE(window.GoToPage(4));
    EXPECT_EQ(window.CurrentPage(), 3);
    window.xlbFirstPageClick();
    window.xlbPrePageClick();
    EXPECT_EQ(window.CurrentPage(), 1);

    // A typed range outside the pages puts the last accepted value back.
    window.SetPageRange(QStringLiteral("2"), QStringLiteral("9"));
    // Each end of the range is judged on its own. With "2" and "9" the start becomes 2, while 9 is
    // past page 3 and the end stays 3. With "x" and "2" the start isn't a number and stays 2,
    // while the end becomes 2.
    EXPECT_EQ(window.RangeStart(), 2);
    EXPECT_EQ(window.RangeEnd(), 3);
    window.SetPageRange(QStringLiteral("x"), QStringLiteral("2"));
    EXPECT_EQ(window.RangeStart(), 2);
    EXPECT_EQ(window.RangeEnd(), 2);

    // Four pages are laid out in two rows, and choosing a number of pages also turns on fitting
    // them to the preview.
    window.xlbFourPageClick();
    EXPECT_TRUE(window.FitMode());
    EXPECT_EQ(window.PagesPerView(), 4);
    EXPECT_EQ(window.PreviewComXML().PreviewRows(), 2);
    window.xlbTwoPageClick();
    EXPECT_EQ(window.PreviewComXML().PreviewCols(), 2) << "a portrait page: two side by side";

    // A3 paper: the setting changes and the report is laid out again.
    const int a4Width = window.PreviewComXML().Settings.PageWidth;
    window.PaperClick(QStringLiteral("A3"));
    EXPECT_EQ(config->PaperName, QStringLiteral("A3"));
    EXPECT_GT(window.PreviewComXML().Settings.PageWidth, a4Width);
    EXPECT_FALSE(window.FitMode()) << "a report shown again starts at real size";
}

TEST_F(ReportWindowTest, ExcelOfALongReportIsSplitIntoPartsOfTwentyPages)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    // Both row counts are worked out once, after the first showing and before the loop starts to
    // refill the table.
    const int rows32 = rowsForPages(32);
    const int rows31 = rowsForPages(31);
    // Unchecked lets a long report be split; checked asks for a single workbook.
    window.chkExcelMode->setChecked(false);

    struct Case {
        int rows;
        bool excel2010;
        QStringList files;
        QList<int> sheets;
    };
    // Each page becomes a sheet. 32 pages give parts of 20 and 12, with either writer, but 31
    // pages stay in one workbook under the plain name: twenty is the size of a part, not the
    // length at which splitting begins.
    const Case cases[] = {
        { rows32, false, { QStringLiteral("R[1].xlsx"), QStringLiteral("R[2].xlsx") }, { 20, 12 } },
        { rows32, true, { QStringLiteral("R[1].xlsx"), QStringLiteral("R[2].xlsx") }, { 20, 12 } },
        { rows31, false, { QStringLiteral("R.xlsx") }, { 31 } },
    };
    for (const Case& c : cases) {
        // A folder for each case, named from the row count and the flag as 0 or 1, keeps the files
        // of one case out of the listing of another.
        const QString out = dir.filePath(QStringLiteral("out%1%2").arg(c.rows).arg(c.excel2010));
        QDir().mkpath(out);
        fillRows(main, c.rows);
        // Without showing the report again the export would still work on the pages of the
        // previous case.
        window.SelectTemplate(QStringLiteral("变更令清单"));
        window.chkExcel2010->setChecked(c.excel2010);
        // The answer has to be waiting before the click, because the file picker is asked for
        // during it. The part number goes between the typed name and its extension: R.xlsx becomes
        // R[1].xlsx.
        user.answerPicker(QDir(out).filePath(QStringLiteral("R.xlsx")));
        window.xlbToExcelClick();
        // Sorting by name makes the listing comparable with the expected list, where part 1 stands
        // before part 2.
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), c.files);
        for (int i = 0; i < c.files.size(); ++i) {
            // The first line of the texts is the sheet count. If nothing could be read, value(0)
            // gives an empty string and toInt gives 0, so the check fails without reading past the
            // list.
            const QStringList lines = workbookTexts(QDir(out).filePath(c.files[i])).split(QLatin1Char('\n'));
            EXPECT_EQ(lines.value(0).toInt(), c.sheets[i]) << c.files[i].toStdString();
        }
    }
    // The last part holds the last row.
    const QString last = workbookTexts(dir.filePath(QStringLiteral("out%1%2/R[2].xlsx").arg(rows32).arg(false)));
    // Codes are padded to three digits, so row 7 would be BG-007. The row count is also the number
    // of the last row, which therefore has to turn up in part 2.
    EXPECT_TRUE(last.contains(QStringLiteral("BG-%1").arg(rows32, 3, 10, QLatin1Char('0'))));
    EXPECT_FALSE(last.contains(QStringLiteral("BG-001|")));
}

// 导出Excel to a name typed with .xls writes an .xlsx workbook under the
// same name with .xlsx, and says so; the parts of a long report too. Where a
// file of the .xlsx name stands (the file dialog asked about the .xls name
// only) the user is asked first; declining keeps it and writes nothing.
TEST_F(ReportWindowTest, ExcelToAnXlsNameWritesAnXlsxWorkbookAndSaysSo)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    window.show();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    // Needs the showing just above, and is computed before the table is refilled for the first
    // case.
    const int rows32 = rowsForPages(32);

    struct Case {
        const char* what;
        int rows;
        bool excel2010;
        bool singleFile;
        QStringList files;
    };
    const Case cases[] = {
        { "a workbook", 3, false, true, { QStringLiteral("R.xlsx") } },
        { "a workbook of the 2010 writer", 3, true, true, { QStringLiteral("R.xlsx") } },
        { "the parts of a long report", rows32, false, false,
            { QStringLiteral("R[1].xlsx"), QStringLiteral("R[2].xlsx") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three cases differ in rows or in the flag, so each gets an empty folder. That is
        // also why no question about an existing file may appear in this loop.
        const QString out = dir.filePath(QStringLiteral("out-%1%2").arg(c.rows).arg(c.excel2010));
        QDir().mkpath(out);
        fillRows(main, c.rows);
        ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
        window.chkExcel2010->setChecked(c.excel2010);
        window.chkExcelMode->setChecked(c.singleFile);
        // Drops the texts of the earlier cases, so that the counts below are those of this one
        // click.
        user.clear();
        user.answerPicker(QDir(out).filePath(QStringLiteral("R.xls")));
        commandButton(window, QStringLiteral("导出Excel"))->click();
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), c.files);
        EXPECT_TRUE(user.texts(IUserInteraction::Kind::Question).isEmpty());
        const QStringList notes = user.texts(IUserInteraction::Kind::Info);
        // One note covers the whole export, even when it wrote two parts, and it names each file
        // by its full path in quotes.
        ASSERT_EQ(notes.size(), 1);
        for (const QString& file : c.files)
            EXPECT_TRUE(notes[0].contains(QStringLiteral("“%1”").arg(QDir(out).filePath(file))))
                << qPrintable(notes[0]);
        EXPECT_TRUE(workbookTexts(QDir(out).filePath(c.files[0])).contains(QStringLiteral("BG-001")));
    }

    const QString out = dir.filePath(QStringLiteral("existing"));
    QDir().mkpath(out);
    const QString kept = QDir(out).filePath(QStringLiteral("R.xlsx"));
    // Plain text, not a workbook, so finding BG-003 in the file at the end can only mean that it
    // was replaced.
    writeFile(kept, "the user's workbook");
    fillRows(main, 3);
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    window.chkExcelMode->setChecked(true);
    // Declining comes first: the file has to survive it for the second round to ask again. The
    // note about the changed name appears only when something was written, so 0 times and then
    // once.
    for (const bool replace : { false, true }) {
        SCOPED_TRACE(replace);
        user.clear();
        user.answerQuestions({ replace });
        user.answerPicker(QDir(out).filePath(QStringLiteral("R.xls")));
        commandButton(window, QStringLiteral("导出Excel"))->click();
        const QStringList asked = user.texts(IUserInteraction::Kind::Question);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("“%1”").arg(kept))) << qPrintable(asked[0]);
        // The listing is the same after both answers: the file stands there either way, and no
        // R.xls is written beside it.
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList { QStringLiteral("R.xlsx") });
        EXPECT_EQ(user.texts(IUserInteraction::Kind::Info).size(), replace ? 1 : 0);
    }
    EXPECT_TRUE(workbookTexts(kept).contains(QStringLiteral("BG-003"))) << "replaced once the user agreed";
}

// Gives the same connection for any template node. It holds only a reference, so the database must
// outlive it and stays owned by the test.
struct GatherDatabase final : IReportGatherControl {
    explicit GatherDatabase(SqlDatabase& db)
        : db(db)
    {
    }
    SqlDatabase* GetConnection(const TTemplateNode&) override { return &db; }
    SqlDatabase& db;
};

TEST_F(ReportWindowTest, ABatchGivesEachTemplateItsOwnData)
{
    // Declared before the factory scope, whose lambda refers to it; locals are destroyed in
    // reverse order, so the factory is taken away while the database still exists.
    SqlDatabase gather = SqlDatabase::open(dir.filePath(QStringLiteral("gather.dat")));
    // The same table and columns as in the tender's database, since both templates run the same
    // query. Only the prefix of the codes, HZ or BG, tells where a row came from.
    gather.exec(QStringLiteral("create table BGL (No integer, Code text, Amount real)"));
    fillRows(gather, 2, QStringLiteral("HZ"));
    const SeamScope<TReportGatherControlFactory> factory(
        [&gather](TReportDatabaseKind, TProjectData&) { return std::make_unique<GatherDatabase>(gather); });
    writeTemplate(QStringLiteral("own.srt"), QStringLiteral("本标段变更令"));
    // The extra header line sends this template to the gather database; own.srt lacks it and reads
    // the tender's.
    writeTemplate(QStringLiteral("all.srt"), QStringLiteral("汇总变更令"), QStringLiteral("数据库=1\r\n"));
    TReportsForm& window = open();
    // With leaves checked, the Excel command writes a workbook for each of them instead of the
    // report on show.
    leafNamed(window.extvReport(), QStringLiteral("本标段变更令"))->SetCheckState(3);
    leafNamed(window.extvReport(), QStringLiteral("汇总变更令"))->SetCheckState(3);
    // The gather template was shown last: a batch that read its data for
    // both would give both the gather's rows.
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("汇总变更令")));

    const QString out = dir.filePath(QStringLiteral("batch"));
    QDir().mkpath(out);
    // For a batch the picker is answered with a folder. The workbooks take their names from the
    // template files, so own.srt gives own.xlsx.
    user.answerPicker(out);
    window.xlbToExcelClick();
    const QString own = workbookTexts(QDir(out).filePath(QStringLiteral("own.xlsx")));
    const QString all = workbookTexts(QDir(out).filePath(QStringLiteral("all.xlsx")));
    // Each workbook is checked for its own prefix and against the other one, so mixed data fail as
    // well as swapped data.
    EXPECT_TRUE(own.contains(QStringLiteral("BG-003")));
    EXPECT_FALSE(own.contains(QStringLiteral("HZ-")));
    EXPECT_TRUE(all.contains(QStringLiteral("HZ-002")));
    EXPECT_FALSE(all.contains(QStringLiteral("BG-")));
    EXPECT_EQ(window.extvReport().CheckedLeafCount(), 0) << "a batch unchecks everything";
}

TEST_F(ReportWindowTest, ImportAsksBeforeOverwritingAndDeleteRemovesTheFile)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    // A template of the same file name elsewhere, and a new one.
    const QString other = dir.filePath(QStringLiteral("import"));
    QDir().mkpath(other);
    QFile::copy(GetReportTemplatesPath() + QStringLiteral("a.srt"), other + QStringLiteral("/a.srt"));
    // Written through the same helper and then moved away. The window is already open by now, so
    // this template can enter its tree only through the import.
    writeTemplate(QStringLiteral("n.srt"), QStringLiteral("新报表"), {}, QStringLiteral("07"), QStringLiteral("新类"));
    QFile::rename(GetReportTemplatesPath() + QStringLiteral("n.srt"), other + QStringLiteral("/n.srt"));
    // Several chosen files come as one string joined by semicolons.
    user.answerPicker(other + QStringLiteral("/a.srt;") + other + QStringLiteral("/n.srt"));
    // A single answer is enough: a.srt alone meets a file of its name. Declining it skips that one
    // file, and n.srt is still imported.
    user.answerQuestions({ false });
    window.tbImportSrtClick();
    EXPECT_TRUE(
        user.texts(IUserInteraction::Kind::Question).contains(QStringLiteral("已存在报表模板a.srt,是否覆盖原模板?")));
    EXPECT_TRUE(QFileInfo::exists(GetReportTemplatesPath() + QStringLiteral("n.srt")));
    EXPECT_EQ(rootTexts(window.extvReport()).last(), QStringLiteral("07.新类")) << "a new category goes last";

    // Deleting acts on the selected template, so the new one is selected first. Its file, its leaf
    // and its entry in the list all have to go, which leaves only a.srt.
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("新报表")));
    window.tbDeleteSrtClick();
    EXPECT_FALSE(QFileInfo::exists(GetReportTemplatesPath() + QStringLiteral("n.srt")));
    EXPECT_FALSE(leafNamed(window.extvReport(), QStringLiteral("新报表")));
    EXPECT_EQ(templates->GetCount(), 1);
}

TEST_F(ReportWindowTest, ShotsOfACertificateAtRealSizeAndFourPages)
{
    writeTemplate(QStringLiteral("cert.srt"), QStringLiteral("中间计量支付证书"));
    writeTemplate(
        QStringLiteral("b.srt"), QStringLiteral("变更令清单"), QStringLiteral("子分类=1\r\n子分类名称=变更\r\n"));
    TReportsForm& window = open();
    window.show();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("中间计量支付证书")));
    // Five pages are more than one view of four can hold, so the second shot shows a full view.
    fillRows(main, rowsForPages(5));
    window.SelectTemplate(QStringLiteral("中间计量支付证书"));
    ASSERT_EQ(window.PageCount(), 5);
    // Taken before the switch to four pages, while the preview is still at real size.
    const QImage real = window.PreviewImage();
    // The page sheet is white on the button face.
    EXPECT_EQ(real.pixelColor(40, 200), QColor(Qt::white));
    EXPECT_FALSE(saveShot(window, QStringLiteral("report_window_real_size")).isEmpty());
    window.xlbFourPageClick();
    EXPECT_FALSE(saveShot(window, QStringLiteral("report_window_four_pages")).isEmpty());
}

} // namespace

namespace
{

// Reads the page count from the output of the pdfinfo tool, which therefore has to be installed.
// Gives -1 when no count is found, for a file that is missing or unreadable, so a failed export
// can't pass for an expected number of pages.
int pdfPages(const QString& pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST_F(ReportWindowTest, PdfAndPrintingTakeThePrintedRange)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    fillRows(main, rowsForPages(4));
    window.SelectTemplate(QStringLiteral("变更令清单"));
    // Two of the four pages, so an output that ignored the range would have 4 pages instead of 2.
    window.SetPageRange(QStringLiteral("2"), QStringLiteral("3"));
    const QString pdf = dir.filePath(QStringLiteral("证书.pdf"));
    user.answerPicker(pdf);
    window.xlbToPDFClick();
    EXPECT_EQ(pdfPages(pdf), 2);
    // The arguments limit the text to the first page of the PDF and send it to standard output.
    // That page is page 2 of the report, so the title is shown to repeat beyond the report's first
    // page.
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"),
        { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
            QStringLiteral("-") })
                    .contains(QStringLiteral("变更令清单")));

    // Printing goes through the print dialog to the report printer (here
    // a printer that writes a PDF file).
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    // ReportPrinter gives the same printer at every call, so format and file name stay set until
    // they are put back below; otherwise later tests would print into this file.
    ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
    ReportPrinter().setOutputFileName(printed);
    QList<int> asked;
    // The dialog is a static function slot shared by all windows. The replacement refers to a
    // local variable, so the previous one has to be back before the test ends.
    const auto previous = TReportsForm::PrintDialog;
    // Records the range the window offers and answers as a user who agrees, so printing goes
    // ahead.
    TReportsForm::PrintDialog = [&asked](QPrinter&, int from, int to) {
        asked = { from, to };
        return true;
    };
    window.xlbPrintClick();
    TReportsForm::PrintDialog = previous;
    ReportPrinter().setOutputFileName({});
    ReportPrinter().setOutputFormat(QPrinter::NativeFormat);
    EXPECT_EQ(asked, (QList<int> { 2, 3 }));
    EXPECT_EQ(pdfPages(printed), 2);
}

TEST_F(ReportWindowTest, QueryDataSetsRunTheTemplatesQueryText)
{
    // A prefix other than the default BG, and four rows, so that CX-004 can only come from the
    // rows written here.
    fillRows(main, 4, QStringLiteral("CX"));
    writeQuerySetTemplate(QStringLiteral("q.srt"), QStringLiteral("查询变更令"));
    TReportsForm& window = open();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("查询变更令")));
    ASSERT_EQ(window.PageCount(), 1);
    const QString out = dir.filePath(QStringLiteral("q.xlsx"));
    user.answerPicker(out);
    window.xlbToExcelClick();
    const QString texts = workbookTexts(out);
    EXPECT_TRUE(texts.contains(QStringLiteral("CX-004"))) << texts.toStdString();
}

} // namespace

namespace
{

// The paper the report printer is set to at this moment, read from its page layout. The tests use
// it to see whether the window has changed the printer.
QPageSize::PageSizeId printerPaper()
{
    return ReportPrinter().pageLayout().pageSize().id();
}

TEST_F(ReportWindowTest, ATemplatePlacedBesideTheProgramShowsAtTheNextOpening)
{
    // Opened with no template written, so the list is empty and the window has to say so.
    open();
    const QStringList infos = user.texts(IUserInteraction::Kind::Info);
    ASSERT_EQ(infos.size(), 1) << "an empty list says where templates were looked for";
    EXPECT_TRUE(infos[0].startsWith(QStringLiteral("没有找到报表模板。")));
    // The message shows the folder with the separators of the platform, so the path is converted
    // before comparing.
    EXPECT_TRUE(infos[0].contains(QDir::toNativeSeparators(GetReportTemplatesPath()))) << qPrintable(infos[0]);
    form.reset();

    // Placed beside the program while it runs; the same program-wide list.
    user.clear();
    writeTemplate(QStringLiteral("cert.srt"), QStringLiteral("中间计量支付证书"));
    writeTemplate(
        QStringLiteral("b.srt"), QStringLiteral("变更令清单"), QStringLiteral("子分类=1\r\n子分类名称=变更\r\n"));
    writeTemplate(
        QStringLiteral("c.srt"), QStringLiteral("台账汇总表"), {}, QStringLiteral("01"), QStringLiteral("台账"));
    // Built on the same template list that was empty a moment ago. Finding three templates shows
    // that opening a window reads the folder again.
    form = std::make_unique<TReportsForm>(
        tender, TReportWindowServices { templates.get(), config.get(), manager.get(), &main, false });
    form->resize(1180, 760);
    EXPECT_TRUE(user.texts(IUserInteraction::Kind::Info).isEmpty());
    EXPECT_EQ(templates->GetCount(), 3);
    ASSERT_TRUE(leafNamed(form->extvReport(), QStringLiteral("中间计量支付证书")));
    ASSERT_TRUE(leafNamed(form->extvReport(), QStringLiteral("台账汇总表")));
    form->show();
    ASSERT_TRUE(form->SelectTemplate(QStringLiteral("中间计量支付证书")));
    EXPECT_GT(form->PageCount(), 0);
    EXPECT_FALSE(saveShot(*form, QStringLiteral("report_window_template_list")).isEmpty());
}

TEST_F(ReportWindowTest, ATemplateThatCannotBeReadIsNamed)
{
    const QString path = writeTemplate(QStringLiteral("cut.srt"), QStringLiteral("变更令清单"));
    QFile file(path);
    // Leaves 2155 bytes of the file. This happens before the window opens, so nothing of the whole
    // file can have been read earlier.
    ASSERT_TRUE(file.resize(2115 + 40)) << "the body cut short";
    TReportsForm& window = open();
    // The result isn't checked; what counts is that no page appears and that the first warning
    // names the file by its full path.
    window.SelectTemplate(QStringLiteral("变更令清单"));
    EXPECT_EQ(window.PageCount(), 0);
    const QStringList warnings = user.texts(IUserInteraction::Kind::Warning);
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings[0].contains(path)) << qPrintable(warnings[0]);
}

TEST_F(ReportWindowTest, ThePaperOfTheSettingsIsOnThePrinterAndARadioChoiceIsKept)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    config->PaperName = QStringLiteral("A3");
    // Printer and settings are made to differ before the window opens, so A3 on the printer
    // afterwards must have come from the window.
    SetPrinterPaper(QStringLiteral("A4"));
    TReportsForm& window = open();
    EXPECT_TRUE(window.rdbtnA3->isChecked());
    EXPECT_EQ(printerPaper(), QPageSize::A3) << "the window puts the settings' paper on its printer";

    // Before each print the settings' paper goes on the printer again.
    window.SelectTemplate(QStringLiteral("变更令清单"));
    ASSERT_GT(window.PageCount(), 0);
    // Set apart once more, after the report is shown, so the A3 seen by the dialog must come from
    // the print command and not from the opening.
    SetPrinterPaper(QStringLiteral("A4"));
    ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
    ReportPrinter().setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    // Starts as neither A4 nor A3, so the check also fails when the dialog is never reached.
    QPageSize::PageSizeId printedOn = QPageSize::Custom;
    const auto previous = TReportsForm::PrintDialog;
    // Reads the paper while the dialog is being asked, so the settings' paper has to be on the
    // printer before that. Answering false stops the printing; only the paper matters here.
    TReportsForm::PrintDialog = [&printedOn](QPrinter& printer, int, int) {
        printedOn = printer.pageLayout().pageSize().id();
        return false;
    };
    window.xlbPrintClick();
    TReportsForm::PrintDialog = previous;
    ReportPrinter().setOutputFileName({});
    ReportPrinter().setOutputFormat(QPrinter::NativeFormat);
    EXPECT_EQ(printedOn, QPageSize::A3);

    // A radio choice is kept in "Report.ini" at once.
    window.rdbtnA4->click();
    EXPECT_EQ(TReportConfig(config->FileName()).PaperName, QStringLiteral("A4"));
    window.rdbtnA3->click();
    EXPECT_EQ(TReportConfig(config->FileName()).PaperName, QStringLiteral("A3"));
    EXPECT_EQ(printerPaper(), QPageSize::A3);

    // A restart: the settings are read from the file again.
    form.reset();
    config = std::make_unique<TReportConfig>(config->FileName());
    SetPrinterPaper(QStringLiteral("A4"));
    TReportsForm& again = open();
    EXPECT_TRUE(again.rdbtnA3->isChecked());
    EXPECT_EQ(printerPaper(), QPageSize::A3);
    again.show();
    again.SelectTemplate(QStringLiteral("变更令清单"));
    EXPECT_FALSE(saveShot(again, QStringLiteral("report_window_a3_after_restart")).isEmpty());
    TReportAdjustForm settings(*config, &again);
    settings.Init();
    settings.show();
    EXPECT_EQ(settings.cbPageName->currentText(), QStringLiteral("A3"));
    EXPECT_FALSE(saveShot(settings, QStringLiteral("report_settings_a3_after_restart")).isEmpty());
    // Saving the untouched dialog must write back what it loaded, and not fall to some default
    // paper.
    settings.Save();
    EXPECT_EQ(TReportConfig(config->FileName()).PaperName, QStringLiteral("A3")) << "OK keeps A3";
}

TEST_F(ReportWindowTest, AnOutputThatFailsIsShownAndTheWindowStays)
{
    writeTemplate(QStringLiteral("a.srt"), QStringLiteral("变更令清单"));
    TReportsForm& window = open();
    window.show();
    ASSERT_TRUE(window.SelectTemplate(QStringLiteral("变更令清单")));
    // The folder is never created, so both writers fail on opening their file. The slash at the
    // end lets the file name be appended directly.
    const QString missing = dir.filePath(QStringLiteral("没有的文件夹/"));
    struct Case {
        const char* button;
        const char* file;
    };
    for (const Case& c : { Case { "导出PDF", "证书.pdf" }, Case { "导出Excel", "证书.xlsx" } }) {
        SCOPED_TRACE(c.button);
        user.clear();
        QToolButton* button = commandButton(window, QString::fromUtf8(c.button));
        // The caption lookup gives nullptr when the button is missing, so this stops the test
        // before the click.
        ASSERT_TRUE(button);
        user.answerPicker(missing + QString::fromUtf8(c.file));
        button->click();
        const QStringList errors = user.texts(IUserInteraction::Kind::Error);
        // One failure gives one message, which has to name the file. The texts were cleared at the
        // top of the loop, so an error from the PDF round can't count for the Excel round.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.file))) << qPrintable(errors[0]);
        EXPECT_TRUE(window.isVisible());
    }
    // The window goes on working.
    user.answerPicker(dir.filePath(QStringLiteral("证书.pdf")));
    commandButton(window, QStringLiteral("导出PDF"))->click();
    EXPECT_GT(pdfPages(dir.filePath(QStringLiteral("证书.pdf"))), 0);
}

} // namespace
