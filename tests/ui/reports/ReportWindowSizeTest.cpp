// The report window on an ordinary screen: it shrinks, grows and maximises
// like any window, and a page wider than the window scrolls into view up to
// its right edge.
#include "platform/SeamContext.h"
#include "platform/SqlDatabase.h"
#include "printcom/template/TPrintComXML.h"
#include "project/util/AppPaths.h"
#include "reports/IReportGatherControl.h"
#include "reports/TReportArchiver.h"
#include "tests/support/Shots.h"
#include "tests/ui/reports/ReportWindowFixture.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace
{

// A gather form across many tenders: A3 landscape, one column per tender.
QByteArray wideDocument(const QString& title, int tenders)
{
    QString heads;
    QString cells;
    const double step = 80.0 / tenders;
    for (int t = 0; t < tenders; ++t) {
        const QString left = QString::number(20 + t * step), right = QString::number(20 + (t + 1) * step);
        heads += QStringLiteral("<栏头信息 内容=\"[名称^标段%1][ID^%2][内容^第%1标段][上下层^1|1][左右位置^%3|%4]"
                                "[边框^1,0,0|1,0,0|1,0,0|1,0,0]\"/>\n")
                     .arg(t + 1)
                     .arg(20 + t)
                     .arg(left, right);
        cells += QStringLiteral("<显示对象 内容=\"[名称^金额%1][指标ID^3][表栏ID^%2][对齐^右][精度^2][千分位^,]\"/>\n")
                     .arg(t + 1)
                     .arg(20 + t);
    }
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<报表模板 名称="%1">
  <主表信息 版本信息="[1][2]" 显示调整参数="[连续显示^F][分栏数量^1][缩放比例^1.00][空行提上^F][空行显示^T]" 页面信息="[A3][横]" 单位="厘米" 页边距="[1][1][1.5][1]" 临时目录="{SYS}" 数据库信息="[驱动^4]"/>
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
  <栏头信息 高度="1" 层数="1">
    <栏头信息 内容="[名称^变更令号][ID^12][内容^清单编号][上下层^1|1][左右位置^0|20][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    %2
  </栏头信息>
  <流水显示对象信息 层高="0.7">
    <显示对象 内容="[名称^变更令号][指标ID^2][表栏ID^12][对齐^左]"/>
    %3
  </流水显示对象信息>
</报表模板>)")
        .arg(title, heads, cells)
        .toUtf8();
}

class ReportWindowSize : public ReportWindowTest
{
};

TEST_F(ReportWindowSize, TheWindowShrinksMaximisesAndScrollsToTheRightEdgeOfAWideForm)
{
    const QString name = QStringLiteral("多标段计量支付汇总表");
    SrtFile::WriteTemplateFile(GetReportTemplatesPath() + QStringLiteral("wide.srt"),
        QStringLiteral("名称=%1\r\n分类=05\r\n分类名称=汇总\r\n").arg(name), QStringLiteral("t.xml"),
        wideDocument(name, 8));
    config->PaperName = QStringLiteral("A3");
    // A form of this tender: no gather database, whatever an earlier test
    // left installed.
    const SeamScope<TReportGatherControlFactory> noGather(
        [](TReportDatabaseKind, TProjectData&) { return std::unique_ptr<IReportGatherControl>(); });
    TReportsForm& window = open();
    // A screen of 1024 pixels or less holds the whole window.
    EXPECT_LE(window.minimumSizeHint().width(), 1000);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(window.SelectTemplate(name));
    ASSERT_GE(window.PageCount(), 1);
    EXPECT_EQ(window.width(), 1000);
    const int pageWidth = window.PreviewComXML().Settings.PageWidth;
    ASSERT_GT(pageWidth, 1500) << "A3 landscape";

    // The preview scrolls to the page's right edge and a little beyond.
    auto* scroll = window.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->horizontalScrollBar();
    EXPECT_GE(bar->maximum() + scroll->viewport()->width(), pageWidth + 5);
    bar->setValue(bar->maximum());
    const QImage preview = window.PreviewImage();
    ASSERT_GE(preview.width(), pageWidth + 5);
    // The sheet is white up to its last pixel column, then the window shows.
    EXPECT_EQ(preview.pixelColor(5 + pageWidth - 10, 300), QColor(Qt::white));
    EXPECT_NE(preview.pixelColor(5 + pageWidth + 2, 300), QColor(Qt::white));
    saveShot(window, QStringLiteral("report_window_wide_form_right_edge"));

    // Pages fitted into the preview follow its size.
    window.xlbOnePageClick();
    window.resize(900, 760);
    QApplication::processEvents();
    EXPECT_EQ(window.PreviewImage().size(), scroll->viewport()->size());

    window.showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_GE(window.width(), window.screen()->availableGeometry().width() - 20);
    saveShot(window, QStringLiteral("report_window_wide_form_maximised"));
}

} // namespace
