// ui.report_open: opening the report window on a generated tender of 50,000
// bills and previewing the first page of a bills payment report (its data
// read by the template's query on the tender's main database, paginated,
// page 1 drawn at real size), against the report engine alone loading the
// same template, fetching, paginating and drawing the same page on an
// image. Goal: ratio at most 3.

#include "bench/BenchReport.h"
#include "platform/SqlDatabase.h"
#include "printcom/template/TPrintComXML.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "reports/TMemoryReportManager.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateManager.h"
#include "tools/TenderGenerator.h"
#include "ui/reports/TReportsForm.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

constexpr int kBills = 50000;

// Several lists here must stay in step. The query's seven columns match field IDs 1 to 7 in order,
// and each display object ties field n to heading 10 + n, as in 3 to 13. The headings' left and
// right positions join up from 0 to 100. A new column needs an entry in each list and new
// positions.
QByteArray billsPaymentTemplate()
{
    return QByteArrayLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<报表模板 名称="清单支付明细表">
  <主表信息 版本信息="[1][2]" 显示调整参数="[连续显示^F][分栏数量^1][缩放比例^1.00][空行提上^F][空行显示^T]" 页面信息="[A4][横]" 单位="厘米" 页边距="[1][1][1.5][1]" 临时目录="{SYS}" 数据库信息="[驱动^4]"/>
  <查询语句>
    <流水查询对象 SQL打开方式="0" SQL语句="select B_Code, Name, Units, Price, Quantity, TotalPrice, AddDealTotalPrice from Bills where IsLeaf = 1 order by SerialNo">
      <指标对象 内容="[名称^清单编号][ID^1][数据类型^8]"/>
      <指标对象 内容="[名称^名称][ID^2][数据类型^8]"/>
      <指标对象 内容="[名称^单位][ID^3][数据类型^8]"/>
      <指标对象 内容="[名称^单价][ID^4][数据类型^5]"/>
      <指标对象 内容="[名称^数量][ID^5][数据类型^5]"/>
      <指标对象 内容="[名称^金额][ID^6][数据类型^5]"/>
      <指标对象 内容="[名称^累计完成][ID^7][数据类型^5]"/>
    </流水查询对象>
  </查询语句>
  <表题信息 高度="1.5" 层数="1">
    <表题 内容="[名称^标题][ID^1][内容^清单支付明细表][字体^黑体|28|0|700][对齐^中][上下层^1|1][左右位置^0|100]"/>
  </表题信息>
  <栏头信息 高度="1" 层数="1">
    <栏头信息 内容="[名称^编号][ID^11][内容^清单编号][上下层^1|1][左右位置^0|14][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^名称][ID^12][内容^名称][上下层^1|1][左右位置^14|44][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^单位][ID^13][内容^单位][上下层^1|1][左右位置^44|50][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^单价][ID^14][内容^单价][上下层^1|1][左右位置^50|60][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^数量][ID^15][内容^数量][上下层^1|1][左右位置^60|72][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^金额][ID^16][内容^金额][上下层^1|1][左右位置^72|86][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^累计][ID^17][内容^累计完成][上下层^1|1][左右位置^86|100][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
  </栏头信息>
  <流水显示对象信息 层高="0.7">
    <显示对象 内容="[名称^编号][指标ID^1][表栏ID^11][对齐^左]"/>
    <显示对象 内容="[名称^名称][指标ID^2][表栏ID^12][对齐^左]"/>
    <显示对象 内容="[名称^单位][指标ID^3][表栏ID^13][对齐^中]"/>
    <显示对象 内容="[名称^单价][指标ID^4][表栏ID^14][对齐^右][精度^2]"/>
    <显示对象 内容="[名称^数量][指标ID^5][表栏ID^15][对齐^右][精度^3]"/>
    <显示对象 内容="[名称^金额][指标ID^6][表栏ID^16][对齐^右][精度^0][千分位^,]"/>
    <显示对象 内容="[名称^累计][指标ID^7][表栏ID^17][对齐^右][精度^0][千分位^,]"/>
  </流水显示对象信息>
</报表模板>)");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to be set
    // earlier. With the offscreen plugin the window needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // Set before the first call that asks for a program path, so the templates folder is asked for
    // only after the temporary home is in place.
    qputenv("QUMETRA_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);

    const QString folder = home.filePath(QStringLiteral("tender"));
    QDir().mkpath(folder);
    TenderSpec spec;
    spec.bills = kBills;
    spec.periods = 1;
    writeTenderFolder(folder, spec);
    // Opened after the generator has written the folder, and shared by both sides, so opening the
    // database is not part of either time.
    SqlDatabase main = SqlDatabase::open(folder + QStringLiteral("/Main.dat"));

    QDir().mkpath(GetReportTemplatesPath());
    const QString file = GetReportTemplatesPath() + QStringLiteral("bills_pay.srt");
    // The name in this header is the one SelectTemplate is given below, so the two must agree; the
    // file's own name is different.
    SrtFile::WriteTemplateFile(file, QStringLiteral("名称=清单支付明细表\r\n分类=02\r\n分类名称=计量支付\r\n"),
        QStringLiteral("t.xml"), billsPaymentTemplate());

    // This project is not opened. The report's data comes from the main database handed over in
    // the services.
    TProjectData tender;
    TReportConfig config(home.filePath(QStringLiteral("Report.ini")));
    TMemoryReportManager manager;
    int pages = 0;

    const BenchSide ours { [&] {
        // The template manager is created in each run, so building its list counts towards the
        // window's time. It is declared before the window, which holds a pointer to it through the
        // services and is destroyed first.
        TTemplateManager templates(GetReportTemplatesPath());
        TReportWindowServices services { &templates, &config, &manager, &main, false };
        TReportsForm window(tender, services);
        window.SelectTemplate(QStringLiteral("清单支付明细表"));
        // Read straight after the selection, so the count covers what the preview has laid out by
        // then. It also decides the exit code.
        pages = window.PageCount();
    } };
    const BenchSide base { [&] {
        TReportArchiver archiver;
        archiver.OpenArchive(file);
        TPrintComXML report;
        // The report borrows the open connection through this callback, which has to be in place
        // before FetchData runs the query.
        report.OnGetDataConnection = [&main](SqlDatabase*& connection) { connection = &main; };
        report.LoadFromStream(archiver.ExtractDocument());
        // The steps build on each other: rows are fetched, then divided into pages, and only then
        // can page 1 be drawn.
        report.FetchData();
        report.Paginate();
        // The extra 20 pixels leave room around a page drawn at 5, 5.
        QImage image(report.Settings.PageWidth + 20, report.Settings.PageHeight + 20, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the background is painted first.
        image.fill(Qt::white);
        // Declared after the image, so the painter ends before the image it draws on is destroyed.
        QPainter painter(&image);
        report.DrawPage(1, painter, 5, 5);
    } };
    const BenchTimes times = bestAlternating(ours, base, 3);
    std::printf("# ui.report_open: %d pages; goal: ratio at most 3\n", pages);
    reportBench("ui.report_open", times.ours, times.base);
    // A run that produced no page fails, so a fast time for an empty preview is not taken as a
    // result.
    return pages > 0 ? 0 : 1;
}
