/*
 * Sets up what a report window needs in a test: a small database, a settings file, a report
 * manager and template files generated from XML text. A test writes its templates first and then
 * calls open, which builds the template manager and the form over the fixture's members. The page
 * calculation needs that form, so it comes after open. The free helpers find tree nodes and
 * buttons and read back workbooks, and two guard objects replace the print dialog or redirect the
 * shared printer for as long as they live.
 */
#include "tests/ui/reports/ReportWindowFixture.h"

#include "controls/kit/tree/TExTreeView.h"
#include "printcom/template/TPrintComXML.h"
#include "project/util/AppPaths.h"
#include "reports/TReportArchiver.h"
#include "tests/exchange/excel/XlsxFixture.h"
#include "ui/reports/ReportPrinter.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolButton>

namespace
{

// The IDs tie the parts together: indicators 1 to 3 are the query's columns No, Code and Amount,
// and each display object joins one of them to a heading 11 to 13. The title goes in unescaped at
// both places of %1, so it must be plain text without XML special characters.
QByteArray flowDocument(const QString& title)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<报表模板 名称="%1">
  <主表信息 版本信息="[1][2]" 显示调整参数="[连续显示^F][分栏数量^1][缩放比例^1.00][空行提上^F][空行显示^T]" 页面信息="[A4][纵]" 单位="厘米" 页边距="[1][1][1.5][1]" 临时目录="{SYS}" 数据库信息="[驱动^4]"/>
  <查询语句>
    <流水查询对象 SQL打开方式="0" SQL语句="select No, Code, Amount from BGL order by No">
      <指标对象 内容="[名称^序号][ID^1][数据类型^2]"/>
      <指标对象 内容="[名称^变更令号][ID^2][数据类型^8]"/>
      <指标对象 内容="[名称^变更金额][ID^3][数据类型^5]"/>
    </流水查询对象>
  </查询语句>
  <表题信息 高度="1.5" 层数="1">
    <表题 内容="[名称^标题][ID^1][内容^%1][字体^黑体|28|0|700][对齐^中][上下层^1|1][左右位置^0|100]"/>
  </表题信息>
  <表头信息 高度="1" 层数="1">
    <表头信息 内容="[名称^标段][ID^1][前缀^标段：][默认值^LJ-1][对齐^左][上下层^1|1][左右位置^0|50]"/>
  </表头信息>
  <栏头信息 高度="1" 层数="1">
    <栏头信息 内容="[名称^序号][ID^11][内容^序号][上下层^1|1][左右位置^0|15][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^变更令号][ID^12][内容^变更令号][上下层^1|1][左右位置^15|60][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^金额][ID^13][内容^金额（元）][上下层^1|1][左右位置^60|100][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
  </栏头信息>
  <流水显示对象信息 层高="0.7">
    <显示对象 内容="[名称^序号][指标ID^1][表栏ID^11][对齐^中]"/>
    <显示对象 内容="[名称^变更令号][指标ID^2][表栏ID^12][对齐^左]"/>
    <显示对象 内容="[名称^变更金额][指标ID^3][表栏ID^13][对齐^右][精度^2][千分位^,]"/>
  </流水显示对象信息>
  <表尾信息 高度="1" 层数="1">
    <表尾信息 内容="[名称^编制][ID^1][前缀^编制：][上下层^1|1][左右位置^0|50]"/>
  </表尾信息>
</报表模板>)")
        .arg(title)
        .toUtf8();
}

// The same list read from a data set of type 0: the rows of the query text
// of the template's interaction information.
QByteArray querySetDocument(const QString& title, const QString& sql)
{
    QString xml = QString::fromUtf8(flowDocument(title));
    // The cut runs from the opening tag to the end of the closing tag. The indicator list inside
    // is kept and just its wrapping elements are exchanged, so both kinds of template show the
    // same fields.
    const int from = xml.indexOf(QStringLiteral("<查询语句>"));
    const QString endTag = QStringLiteral("</查询语句>");
    const int to = xml.indexOf(endTag) + endTag.size();
    QString fields = xml.mid(from, to - from);
    fields.replace(QRegularExpression(QStringLiteral("<查询语句>\\s*<流水查询对象[^>]*>")),
        QStringLiteral("<DATASET信息><流水DATASET对象 ID=\"1\" 名称=\"变更令\" DATASET类型=\"0\">"));
    fields.replace(QRegularExpression(QStringLiteral("</流水查询对象>\\s*</查询语句>")),
        QStringLiteral("</流水DATASET对象></DATASET信息>"));
    // The query becomes an XML attribute, so characters such as < and quotes must be escaped. The
    // arg call applies to the literal alone, not to the fields put in front of it.
    xml.replace(from, to - from,
        fields + QStringLiteral("<附加信息><查询语句 Sql语句=\"%1\"/></附加信息>").arg(sql.toHtmlEscaped()));
    xml.replace(QStringLiteral("[驱动^4]"), QStringLiteral("[驱动^5]"));
    return xml.toUtf8();
}

} // namespace

QString ReportWindowTest::writeQuerySetTemplate(const QString& file, const QString& name, const QString& sql)
{
    const QString path = GetReportTemplatesPath() + file;
    SrtFile::WriteTemplateFile(path, QStringLiteral("名称=%1\r\n分类=03\r\n分类名称=查询\r\n含附加=是\r\n").arg(name),
        QStringLiteral("t.xml"), querySetDocument(name, sql));
    return path;
}

// Main.dat is opened inside dir, which works because dir is initialised before main.
ReportWindowTest::ReportWindowTest()
    : main(SqlDatabase::open(dir.filePath(QStringLiteral("Main.dat"))))
{
    main.exec(QStringLiteral("create table BGL (No integer, Code text, Amount real)"));
    fillRows(main, 3);
    // The folder must exist before the write functions put template files into it.
    QDir().mkpath(GetReportTemplatesPath());
    config = std::make_unique<TReportConfig>(dir.filePath(QStringLiteral("Report.ini")));
    manager = std::make_unique<TMemoryReportManager>();
}

QString ReportWindowTest::writeTemplate(const QString& file, const QString& name, const QString& extraHeader,
    const QString& category, const QString& categoryName)
{
    const QString path = GetReportTemplatesPath() + file;
    // The three values are filled in by one arg call, so a %2 inside a name is not replaced. The
    // extra header is appended afterwards and must bring its own line ends.
    SrtFile::WriteTemplateFile(path,
        QStringLiteral("名称=%1\r\n分类=%2\r\n分类名称=%3\r\n").arg(name, category, categoryName) + extraHeader,
        QStringLiteral("t.xml"), flowDocument(name));
    return path;
}

// The file gets a valid header but an empty document.
QString ReportWindowTest::writeEmptyTemplate(const QString& file, const QString& name)
{
    const QString path = GetReportTemplatesPath() + file;
    SrtFile::WriteTemplateFile(path, QStringLiteral("名称=%1\r\n分类=09\r\n分类名称=其他\r\n").arg(name),
        QStringLiteral("t.xml"), QByteArray());
    return path;
}

// Replaces all rows, in one transaction. Row 2, for example, gets the prefix followed by -002 and
// the amount 1025.
void ReportWindowTest::fillRows(SqlDatabase& db, int rows, const QString& prefix)
{
    SqlTransaction transaction(db);
    db.exec(QStringLiteral("delete from BGL"));
    SqlStatement insert = db.prepare(QStringLiteral("insert into BGL values (?, ?, ?)"));
    for (int i = 1; i <= rows; ++i) {
        insert.bindAll({ i, QStringLiteral("%1-%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')), 1000.0 + i * 12.5 });
        insert.execute();
    }
    transaction.commit();
}

// Gives the smallest number of rows that reaches the page count: with 20 rows a page, 3 pages need
// 20 * 2 + 1 = 41.
int ReportWindowTest::rowsForPages(int pages) const
{
    const int perPage = form->PreviewComXML().GetRowsPerPage();
    EXPECT_GT(perPage, 0);
    return perPage * (pages - 1) + 1;
}

TReportsForm& ReportWindowTest::open()
{
    // The template manager is made anew on each call, so templates have to be written before it.
    templates = std::make_unique<TTemplateManager>(GetReportTemplatesPath());
    TReportWindowServices services { templates.get(), config.get(), manager.get(), &main, false };
    form = std::make_unique<TReportsForm>(tender, services);
    form->resize(1180, 760);
    return *form;
}

TExTreeNode* templateLeaf(TExTreeView& tree, const QString& name)
{
    // A category may carry the same text as a template, so nodes with children are passed over.
    for (TExTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNext())
        if (node->Text() == name && !node->GetHasChildren())
            return node;
    return nullptr;
}

QToolButton* commandButton(QWidget& window, const QString& caption)
{
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

QString workbookTexts(const QString& path)
{
    // Prints the number of sheets on the first line and the filled cells of all sheets, row by
    // row, on the second.
    return openpyxl(path,
        QStringLiteral(
            "print(len(wb.sheetnames))\n"
            "print('|'.join(str(c.value) for s in wb for r in s.iter_rows() for c in r if c.value is not None))"));
}

// The old handler is saved before it is replaced. The new one counts through this object, which
// must therefore stay alive and in place while the handler is set.
PrintDialogAnswer::PrintDialogAnswer(bool print)
    : previous(TReportsForm::PrintDialog)
{
    TReportsForm::PrintDialog = [this, print](QPrinter&, int, int) {
        ++calls;
        return print;
    };
}

// Guards that overlap must end in reverse order, or an outer handler is restored too early.
PrintDialogAnswer::~PrintDialogAnswer()
{
    TReportsForm::PrintDialog = previous;
}

PrinterToFile::PrinterToFile(const QString& file)
{
    ReportPrinter().setOutputFormat(QPrinter::PdfFormat);
    ReportPrinter().setOutputFileName(file);
}

// The printer is shared and outlives this object, so without this later prints would still go to
// the file.
PrinterToFile::~PrinterToFile()
{
    ReportPrinter().setOutputFileName({});
    ReportPrinter().setOutputFormat(QPrinter::NativeFormat);
}
