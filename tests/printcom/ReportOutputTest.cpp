// Paginated reports written out: PDF files read back by poppler-utils, and
// workbooks (one sheet or one per page, and from the output data) read back
// by openpyxl.
#include "printcom/draw/PrintComDraw.h"
#include "printcom/output/TPrintComOutputData.h"
#include "printcom/output/TReportPdf.h"
#include "printcom/output/TWorkbook.h"
#include "printcom/output/TWorkbookExport.h"
#include "printcom/output/XlsxPagesWriter.h"
#include "project/util/TTempOwner.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "tests/printcom/ReportFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DiskSyncRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Gives each test a temporary folder of its own, removed with its contents when the fixture goes,
// so tests can reuse a file name and list the folder without seeing each other's files.
class ReportOutput : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a folder to write to.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// Picks one value out of pdfinfo's "Name:   value" lines. A field that is not there gives empty
// text, which then fails the caller's comparison. The field name goes into the pattern unescaped,
// so it must hold no pattern characters.
QString pdfField(const QString& info, const QString& field)
{
    // Multiline matching lets ^ and $ stand at every line; without it only the first line of the
    // output could match.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return line.match(info).captured(1).trimmed();
}

// Page 2 of the PDF as a PNG under build/shots/, for a person to look at.
void shootPdfPage(const QString& pdf, const QString& name)
{
    const QString folder = QStringLiteral(QM_SHOTS_DIR);
    QDir().mkpath(folder);
    // With -f and -l both at 2 only the second page is drawn, so the PDF needs at least two pages.
    // The -singlefile option keeps the page number out of the file name, which the check below
    // relies on.
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("2"),
            QStringLiteral("-l"), QStringLiteral("2"), QStringLiteral("-singlefile"), pdf,
            folder + QLatin1Char('/') + name });
    EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A PDF file named as long as a file name may be (84 CJK characters and
// ".pdf" are 256 bytes: 83 are the longest name).
TEST_F(ReportOutput, APdfNamedAsLongAsAFileNameMayBeIsWritten)
{
    FlowListReport report;
    ASSERT_TRUE(report.load()) << report.LastError().toStdString();
    report.fillPages(1);
    // Each of these characters takes three bytes in UTF-8: 83 * 3 + 4 = 253 of the usual 255. A
    // side file named by adding a longer ending to this name would not fit.
    const QString pdf = file(QString(83, QChar(0x8868)) + QStringLiteral(".pdf"));
    // An exception is reported as a failure here and the checks below still run.
    EXPECT_NO_THROW(EXPECT_TRUE(SaveReportPdf(report, pdf, 1, 1)));
    EXPECT_EQ(pdfField(runTool(QStringLiteral("pdfinfo"), { pdf }), QStringLiteral("Pages")), QStringLiteral("1"));
    // Names with a leading dot are listed only when QDir::Hidden is given; without it a leftover
    // side file would go unnoticed.
    EXPECT_EQ(QDir(QFileInfo(pdf).absolutePath()).entryList({ QStringLiteral(".*") }, QDir::Files | QDir::Hidden),
        QStringList())
        << "nothing is left beside it";
}

TEST_F(ReportOutput, ThreePagesOfAFlowListAsPdf)
{
    FlowListReport report;
    ASSERT_TRUE(report.load()) << report.LastError().toStdString();
    report.fillPages(3);
    const QString pdf = file(QStringLiteral("flow.pdf"));
    // The recorder has to exist before the save, since it can report only on what happens while it
    // is there.
    DiskSyncRecorder recorder;
    ASSERT_TRUE(SaveReportPdf(report, pdf, 1, 3));
    EXPECT_EQ(QDir(QFileInfo(pdf).absolutePath()).entryList({ QStringLiteral(".*") }, QDir::Files | QDir::Hidden),
        QStringList())
        << "nothing is left beside it";
    EXPECT_TRUE(recorder.replacedDurably(pdf)) << "on the disk before it takes the name";
    // The report must leave the save unscaled and no longer printing, because the same object may
    // be paginated, drawn or exported again.
    EXPECT_EQ(report.Scaling(), 1.0);
    EXPECT_FALSE(report.Printing);

    const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
    EXPECT_EQ(pdfField(info, QStringLiteral("Pages")), QStringLiteral("3"));
    // A4 is 210 x 297 mm, and 210 / 25.4 * 72 is about 595 points. Only the start is compared, so
    // further text on the line does no harm.
    EXPECT_TRUE(pdfField(info, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 842 pts (A4)")))
        << info.toStdString();
    EXPECT_EQ(pdfField(info, QStringLiteral("Title")), QStringLiteral("变更令清单"));
    // The -layout option keeps the cells of a row side by side, which the search for a code and
    // its amount needs. The final "-" sends the text to standard output.
    const QString text = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // The title is drawn once on each of the three pages.
    EXPECT_EQ(text.count(QStringLiteral("变更令清单")), 3) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("序号")));
    // The same count that fillPages(3) filled in: two full pages and one row on the third.
    const int rows = report.rowsPerPage() * 2 + 1;
    for (int i = 0; i < rows; ++i) {
        // Code and amount are worked out again from the row number: i = 4 gives BG-005 and 1000 +
        // 4 * 12.5 = "1,050.00".
        const QString code = QStringLiteral("BG-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        const QString amount = QLocale(QLocale::English).toString(1000.0 + i * 12.5, 'f', 2);
        // Only white space may stand between a code and its own amount, so amounts that moved to
        // another row fail even when every text is present.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\s+%2\\b").arg(code, amount))))
            << code.toStdString() << " " << amount.toStdString() << " in " << text.left(800).toStdString();
    }
    shootPdfPage(pdf, QStringLiteral("report_pdf_portrait"));
}

// A run killed after its PDF was written aside, before the file took the
// target's place, leaves the side file; the start after it removes that, and
// neither the earlier PDF nor the user's own files.
TEST_F(ReportOutput, APdfRunKilledBeforeItsFileTookItsPlaceLeavesNothingAfterTheNextStart)
{
    FlowListReport report;
    ASSERT_TRUE(report.load()) << report.LastError().toStdString();
    report.fillPages(2);
    const QString pdf = file(QStringLiteral("flow.pdf"));
    // Text that no PDF writer would produce, so an overwritten target shows at once.
    writeFile(pdf, "the user's earlier PDF");
    // This file is named in the manner of a side file but belongs to no run. It must survive, so
    // the cleanup cannot go by the name pattern alone.
    const QString own = file(QStringLiteral(".flow.pdf.ABCDEFGH.part"));
    writeFile(own, "mine");

    // The save runs in a child process that is held once its side file exists. The helper hands
    // back the child's pid, the path of that file and the descriptor that holds the child.
    const ChildAtSideFile dead = inChildUntilSideFile([&] {
        TTempOwner run;
        SaveReportPdf(report, pdf, 1, 2);
    });
    ASSERT_FALSE(dead.sideFile.isEmpty());
    ::kill(dead.pid, SIGKILL);
    // SIGKILL cannot be caught, so no destructor in the child gets to tidy up. The child must be
    // gone before the next owner looks for orphans, or its file would still belong to a live run.
    ASSERT_TRUE(killed(dead.pid));
    ::close(dead.releaseFd);
    ASSERT_TRUE(QFileInfo::exists(dead.sideFile));
    // Content in the side file shows that the child died after writing had begun, not before.
    EXPECT_GT(QFileInfo(dead.sideFile).size(), 0);

    // A second owner plays the next start of the program. RemoveOrphans returns the paths it
    // removed, which must be the dead run's file and no other.
    TTempOwner next;
    EXPECT_EQ(TTempOwner::RemoveOrphans(), QStringList { dead.sideFile });
    // Sorting by name fixes the order of the listing, so it can be compared as a whole.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
        QStringList({ QStringLiteral(".flow.pdf.ABCDEFGH.part"), QStringLiteral("flow.pdf") }));
    EXPECT_EQ(readFile(pdf), QByteArray("the user's earlier PDF"));
}

TEST_F(ReportOutput, LandscapeTemplateGivesLandscapePages)
{
    FlowListReport report;
    // The flag turns the template to landscape before it is parsed, so the paper direction comes
    // from the template and not from the save call.
    ASSERT_TRUE(report.load(true));
    report.fillPages(2);
    const QString pdf = file(QStringLiteral("wide.pdf"));
    ASSERT_TRUE(SaveReportPdf(report, pdf, 1, 2));
    const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
    EXPECT_EQ(pdfField(info, QStringLiteral("Pages")), QStringLiteral("2"));
    // The same A4 measures with width and height exchanged.
    EXPECT_TRUE(pdfField(info, QStringLiteral("Page size")).startsWith(QStringLiteral("842 x 595 pts (A4)")))
        << info.toStdString();
    shootPdfPage(pdf, QStringLiteral("report_pdf_landscape"));
}

TEST_F(ReportOutput, PdfOfPagesOutOfRangeWritesNothing)
{
    FlowListReport report;
    ASSERT_TRUE(report.load());
    report.fillPages(2);
    const QString pdf = file(QStringLiteral("none.pdf"));
    // Pages 2 to 3 of a two-page report begin in range but end beyond it. Such a range is refused
    // as a whole, not cut down to page 2.
    EXPECT_FALSE(SaveReportPdf(report, pdf, 2, 3));
    // Pages count from 1, so a range that starts at 0 is refused too.
    EXPECT_FALSE(SaveReportPdf(report, pdf, 0, 1));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportOutput, WorkbookWithASheetPerPage)
{
    FlowListReport report;
    ASSERT_TRUE(report.load());
    report.fillPages(3);
    const QString path = file(QStringLiteral("pages.xlsx"));
    // With no workbook given, the export makes its own and saves it under the path. The 1 and the
    // closing 3 are the first and last page, and the false asks for a sheet per page.
    ASSERT_TRUE(ExportToWorkbook(report, nullptr, 1, nullptr, {}, false, path, 3));
    // The export must leave this switch off, or later drawing of the same report would still run
    // in export mode.
    EXPECT_FALSE(report.ExportFrame);
    // The script works on the opened book as wb. Values are turned into text first, so numbers and
    // strings can be searched alike.
    const QString out = openpyxl(path,
        "print(wb.sheetnames)\n"
        "texts = [str(c.value) for row in wb['第1页'].iter_rows() for c in row if c.value is not None]\n"
        "print('变更令清单' in texts, 'BG-001' in texts, '序号' in texts)\n");
    EXPECT_EQ(out, QStringLiteral("['第1页', '第2页', '第3页']\nTrue True True"));
}

TEST_F(ReportOutput, WorkbookWithAllPagesOnOneSheet)
{
    FlowListReport report;
    ASSERT_TRUE(report.load());
    report.fillPages(2);
    // fillPages(2) fills one full page and one more row, so this is also the number in the last BG
    // code.
    const int rows = report.rowsPerPage() + 1;
    const QString path = file(QStringLiteral("all.xlsx"));
    ASSERT_TRUE(ExportToWorkbook(report, nullptr, 1, nullptr, {}, true, path, 2));
    // The title must occur twice, once per report page, and the last row's code proves that the
    // second page reached the sheet. Merged ranges must be there as well.
    const QString out = openpyxl(path,
        "print(wb.sheetnames)\n"
        "texts = [str(c.value) for row in ws.iter_rows() for c in row if c.value is not None]\n"
        "print(texts.count('变更令清单'), 'BG-001' in texts, 'BG-%03d' % "
            + QByteArray::number(rows)
            + " in texts)\n"
              "print(len(ws.merged_cells.ranges) > 0)\n");
    EXPECT_EQ(out, QStringLiteral("['全部页']\n2 True True\nTrue"));
}

TEST_F(ReportOutput, GivenWorkbookGetsASheetNamedAfterTheTemplateAndIsNotSaved)
{
    FlowListReport report;
    ASSERT_TRUE(report.load());
    report.fillPages(2);
    TWorkbook book;
    const QString path = file(QStringLiteral("given.xlsx"));
    // When the caller hands in a workbook, the sheet goes into it and the path is left unused, so
    // saving stays with the caller.
    ASSERT_TRUE(ExportToWorkbook(report, nullptr, 1, &book, {}, true, path, 2));
    // This stops the test before the first sheet is read from an empty list.
    ASSERT_EQ(book.Sheets().size(), 1u);
    EXPECT_EQ(book.Sheets()[0]->Name, QStringLiteral("变更令清单"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(ExportToWorkbook(report, nullptr, 2, &book, {}, true, path, 3)); // beyond the last page
    // The refused export must not leave a second, half-filled sheet in the caller's book.
    EXPECT_EQ(book.Sheets().size(), 1u);
}

TEST_F(ReportOutput, OutputDataOfPagesWrittenAsXlsx)
{
    FlowListReport report;
    ASSERT_TRUE(report.load());
    report.fillPages(3);
    TPrintComOutputData data;
    // Pages 2 and 3 are collected, leaving out the first, to show how numbers behave when the
    // range does not start at 1.
    OutputPages(report, data, nullptr, 2, {}, 3);
    ASSERT_EQ(data.Pages().size(), 2u);
    // Page numbers in the data start again at 1 and the offset carries the difference: 1 + 1 = 2
    // names the first sheet 第2页.
    EXPECT_EQ(data.PageOffset, 1);
    EXPECT_EQ(data.Pages()[0].Number, 1);
    EXPECT_FALSE(data.Pages()[0].Cells.empty());
    EXPECT_DOUBLE_EQ(data.PageInfo.LeftMargin, 1.0);
    EXPECT_FALSE(report.ExportFrame);
    const QString path = file(QStringLiteral("output.xlsx"));
    ExportPagesToXlsx(data, report.Settings.PaperName, false, {}, path);
    const QString out = openpyxl(path,
        "print(wb.sheetnames, ws.page_setup.paperSize)\n"
        "texts = [str(c.value) for row in ws.iter_rows() for c in row if c.value is not None]\n"
        "print('变更令清单' in texts, '序号' in texts)\n");
    // Paper size 9 is the workbook format's code for A4.
    EXPECT_EQ(out, QStringLiteral("['第2页', '第3页'] 9\nTrue True"));
}

// How workbooks print, as openpyxl reads them back: per file named in
// `books` (paths) and sheet, the fit (fitToPage, fitToWidth with the file
// format's default of 1 when it is not written, fitToHeight), paper,
// orientation, the rows its manual page breaks follow (from 1) and, per sheet
// of paper those breaks make, the texts of 变更令号 (BG-...) and of the title
// printed on it.
const char* const kPrintedPages = R"PY(
import json
for path in books:
    for sheet in openpyxl.load_workbook(path).worksheets:
        pr = sheet.sheet_properties.pageSetUpPr
        ps = sheet.page_setup
        breaks = sorted(b.id for b in sheet.row_breaks.brk)
        papers = [[] for _ in range(len(breaks) + 1)]
        for row in sheet.iter_rows():
            for c in row:
                if isinstance(c.value, str) and (c.value.startswith('BG-') or c.value == '变更令清单'):
                    papers[sum(1 for b in breaks if c.row > b)].append(c.value)
        print(json.dumps({'file': path, 'sheet': sheet.title, 'fitToPage': bool(pr is not None and pr.fitToPage),
            'fitToWidth': 1 if ps.fitToWidth is None else int(ps.fitToWidth),
            'fitToHeight': 1 if ps.fitToHeight is None else int(ps.fitToHeight),
            'paperSize': ps.paperSize, 'orientation': ps.orientation, 'breaks': breaks, 'papers': papers},
            ensure_ascii=False))
)PY";

// What each page of the report draws of the texts kPrintedPages lists.
QList<QStringList> pageTexts(FlowListReport& report, int pages)
{
    // The expected texts come from the drawn output data and not from a workbook, so they do not
    // depend on how breaks and sheets are written.
    TPrintComOutputData data;
    OutputPages(report, data, nullptr, 1, {}, pages);
    QList<QStringList> texts;
    for (const TPageItem& page : data.Pages()) {
        QStringList own;
        for (const TOutputCellRecord& cell : page.Cells) {
            // The script in kPrintedPages picks texts by the same two tests. Change both together,
            // or the lists compared later will differ.
            if (cell.Text.startsWith(QLatin1String("BG-")) || cell.Text == QStringLiteral("变更令清单"))
                own << cell.Text;
        }
        // Cells are drawn in an order that need not be the row order of a sheet, so both sides are
        // sorted before they are compared.
        own.sort();
        texts << own;
    }
    return texts;
}

// Every exported workbook prints a report page on one sheet of paper: each
// sheet is fitted to the paper's width (the spreadsheet's column widths and
// margins make a page a little wider than the template's) and keeps the
// template's paper and orientation; on one sheet a manual page break follows
// each report page's last row, so that each sheet of paper holds one page.
TEST_F(ReportOutput, EveryWorkbookPrintsAReportPagePerSheetOfPaper)
{
    // One exported file with the three choices that made it; the checks read their expectations
    // from these flags.
    struct Book {
        bool landscape, oneSheet, outputData;
        QString path;
    };
    std::vector<Book> books;
    // Indexed by the landscape flag, false as 0 and true as 1. The two directions hold different
    // numbers of rows, so each keeps its own expected pages.
    QList<QStringList> pages[2];
    for (const bool landscape : { false, true }) {
        // One report serves all four exports of its direction, so an export that left it changed
        // would spoil those after it.
        FlowListReport report;
        ASSERT_TRUE(report.load(landscape));
        report.fillPages(3);
        ASSERT_EQ(report.GetPageCount(), 3);
        pages[landscape] = pageTexts(report, 3);
        for (const bool oneSheet : { true, false }) {
            for (const bool outputData : { false, true }) {
                // The count of books so far numbers the file. Two directions, two layouts and two
                // ways of writing give printed0.xlsx to printed7.xlsx.
                const QString path = file(QStringLiteral("printed%1.xlsx").arg(books.size()));
                if (outputData) {
                    TPrintComOutputData data;
                    OutputPages(report, data, nullptr, 1, {}, 3);
                    ExportPagesToXlsx(data, report.Settings.PaperName, oneSheet, {}, path);
                } else {
                    ASSERT_TRUE(ExportToWorkbook(report, nullptr, 1, nullptr, {}, oneSheet, path, 3));
                }
                books.push_back({ landscape, oneSheet, outputData, path });
            }
        }
    }
    // The paths become single-quoted Python strings inside the script, so a path must hold neither
    // quotes nor backslashes.
    QStringList paths;
    for (const Book& book : books)
        paths << QStringLiteral("'%1'").arg(book.path);
    // One Python run reads every book and prints a line of JSON per sheet. The first path is
    // passed only because the helper opens a book itself; the script goes by its own list.
    const QStringList lines = openpyxl(
        books.front().path, QStringLiteral("books = [%1]\n").arg(paths.join(u',')) + QString::fromUtf8(kPrintedPages))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const Book& book : books) {
        SCOPED_TRACE(::testing::Message()
            << (book.landscape ? "landscape" : "portrait") << " " << (book.oneSheet ? "one sheet" : "a sheet per page")
            << " " << (book.outputData ? "from the output data" : "as a workbook"));
        QList<QStringList> printed;
        int sheets = 0;
        for (const QString& line : lines) {
            const QJsonObject sheet = QJsonDocument::fromJson(line.toUtf8()).object();
            // A line that is no JSON object parses to an empty one, so stray output such as a
            // Python error stops the test here.
            ASSERT_FALSE(sheet.isEmpty()) << line.toStdString();
            // The lines of all books are in one list, so those of other files are passed over.
            if (sheet.value(QStringLiteral("file")).toString() != book.path)
                continue;
            const std::string name = sheet.value(QStringLiteral("sheet")).toString().toStdString();
            ++sheets;
            EXPECT_TRUE(sheet.value(QStringLiteral("fitToPage")).toBool()) << name;
            EXPECT_EQ(sheet.value(QStringLiteral("fitToWidth")).toInt(), 1) << name;
            // A height of 0 leaves the number of sheets of paper open. With 1, all three report
            // pages on one sheet would be shrunk onto a single piece of paper.
            EXPECT_EQ(sheet.value(QStringLiteral("fitToHeight")).toInt(), 0) << name;
            EXPECT_EQ(sheet.value(QStringLiteral("paperSize")).toInt(), 9) << name;
            EXPECT_EQ(sheet.value(QStringLiteral("orientation")).toString(),
                book.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                << name;
            // Three report pages on one sheet need two breaks between them; a sheet that holds one
            // page needs none.
            EXPECT_EQ(sheet.value(QStringLiteral("breaks")).toArray().size(), book.oneSheet ? 2 : 0) << name;
            for (const QJsonValue paper : sheet.value(QStringLiteral("papers")).toArray()) {
                QStringList texts;
                for (const QJsonValue text : paper.toArray())
                    texts << text.toString();
                texts.sort();
                printed << texts;
            }
        }
        EXPECT_EQ(sheets, book.oneSheet ? 1 : 3);
        // Sheets and papers are gathered in reading order, so three papers of one sheet and three
        // sheets of one paper each both give three lists in page order.
        EXPECT_EQ(printed, pages[book.landscape]) << "each sheet of paper holds one report page";
    }
}

// A real computed into a column without a format (精度 -1) prints as the
// figure a person would write.
TEST_F(ReportOutput, ARealInAColumnWithoutAFormatPrintsItsShortestText)
{
    FlowListReport report;
    ASSERT_TRUE(report.load());
    report.fill(3);
    // A precision of -1 turns formatting off, so the text of the value itself reaches the cell.
    report.FindFlowObjectByFieldID(1)->ShowInfo.Precision = -1;
    TFieldRec* number = report.FindFieldByID(1);
    // The type is set to 5, the code under which ValueToText writes reals in their shortest form.
    number->DataType = 5;
    number->Values[0] = 0.1 + 0.2;
    number->Values[1] = 1.1 * 3;
    number->Values[2] = 4.35 * 100;
    // The values were replaced after fill had already paginated, so the data is marked and the
    // pages are laid out once more before anything is drawn.
    report.MarkDataFetched();
    report.Paginate();
    TPrintComOutputData data;
    OutputPages(report, data, nullptr, 1, {}, 1);
    ASSERT_EQ(data.Pages().size(), 1u);
    QStringList texts;
    for (const TOutputCellRecord& cell : data.Pages()[0].Cells)
        texts << cell.Text;
    for (const char* shown : { "0.3", "3.3", "435" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown << " in " << texts.join(u' ').toStdString();
    // Binary noise shows as a long run of zeros, as in 0.30000000000000004, and seven in a row
    // occur in none of the proper texts.
    EXPECT_FALSE(texts.join(u' ').contains(QStringLiteral("0000000"))) << texts.join(u' ').toStdString();
}

// What a searcher of a certificate looks for: bill codes, chainages, change
// order numbers, figures and the words of the forms.
const QStringList kSearchedTexts
    = { QStringLiteral("101-1-a"), QStringLiteral("203-1-b-2"), QStringLiteral("K12+300~K13+450"),
          QStringLiteral("BG-001"), QStringLiteral("1,234,567.89"), QStringLiteral("-12.50"), QStringLiteral("0.3"),
          QStringLiteral("支付"), QStringLiteral("金额"), QStringLiteral("第1页"), QStringLiteral("共12页"),
          QStringLiteral("本页小计"), QStringLiteral("清单支付报表"), QStringLiteral("壹亿零壹元整") };

// Every face a template names gives a PDF text layer that reads back what
// the page shows: no digit lost, no character turned into a Kangxi radical.
TEST(ReportPdfText, EveryReportFaceReadsBackWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* face : { "宋体", "仿宋", "黑体", "楷体" }) {
        SCOPED_TRACE(face);
        const QString pdf = dir.filePath(QStringLiteral("face.pdf"));
        {
            // The inner block ends the painter first and then the writer, in reverse order of
            // declaration. The PDF is complete only after that, and pdftotext reads it right
            // below.
            QPdfWriter writer(pdf);
            writer.setResolution(600);
            QPainter painter(&writer);
            TFontRec font;
            font.Name = QString::fromUtf8(face);
            font.Size = 12;
            int top = 20;
            for (const QString& text : kSearchedTexts) {
                // The rectangles are in pixels of 96 to the inch and the writer works at 600, so
                // the factor 6.25 puts a top of 20 at 125 device units.
                DrawTextInRect(
                    painter, text, { 20, top, 400, top + 24 }, font, TCellPadding(), 600.0 / 96, false, false, 3);
                // Rows are 24 high and 30 apart. The fourteenth text ends at 20 + 13 * 30 + 24 =
                // 434 pixels, well within one page.
                top += 30;
            }
        }
        const QString text = runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        for (const QString& searched : kSearchedTexts)
            EXPECT_TRUE(text.contains(searched)) << searched.toStdString() << " in " << text.toStdString();
        // The range covers the CJK and Kangxi radicals. They look like ordinary characters but
        // have other codes, so a search for the ordinary word would miss them.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]")))) << text.toStdString();
    }
}

TEST(MarginInUnit, ConvertsTheTemplatesMargins)
{
    FlowListReport report;
    ASSERT_TRUE(report.load()); // margins 1, 1, 1.5, 1 centimetres
    report.Settings.MarginTop = 2.54;
    // Index 2 reads the top margin just set: 2.54 centimetres are one inch, written with the five
    // decimals asked for.
    EXPECT_EQ(MarginInUnit(report, 2, QStringLiteral("英寸"), 0, 5), QStringLiteral("1.00000"));
    // Index 0 reads another margin, still the template's 1 centimetre, so no conversion takes
    // place and only the two decimals are added.
    EXPECT_EQ(MarginInUnit(report, 0, QStringLiteral("厘米"), 0, 2), QStringLiteral("1.00"));
    // 96 pixels are an inch: 2.54 less 2.54 leaves 0, raised to 0.1.
    EXPECT_EQ(MarginInUnit(report, 2, QStringLiteral("厘米"), 96, 1), QStringLiteral("0.1"));
}

} // namespace
