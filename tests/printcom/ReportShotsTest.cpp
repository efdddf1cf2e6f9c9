// Pictures of a page of each test template, drawn as the preview draws them,
// under build/shots/ for a person to look at; each also checks what a reader
// of the page would check first.
#include "printcom/template/TPrintComXML.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{

// An unreadable template is recorded with EXPECT, because gtest's ASSERT macros work only in
// functions that return void; the caller then goes on with an empty byte array.
QByteArray readTemplate(const QString& name)
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Needs a loaded template, since the field is looked up by id. A failed ASSERT here leaves only
// this helper, so the test itself carries on with that field unfilled.
void fill(TPrintCom& report, int fieldId, const QVariantList& values)
{
    TFieldRec* field = report.FindFieldByID(fieldId);
    ASSERT_NE(field, nullptr) << fieldId;
    SetValueCount(*field, int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        field->Values[i] = values.at(i);
}

// Page 1 on a white sheet of the page's size, saved as build/shots/<name>.png.
QImage shoot(TPrintCom& report, const QString& name)
{
    // The page size comes from the template's settings, so the report must be loaded before this.
    // The format has no alpha, and a new QImage holds undefined pixels until it is filled.
    QImage image(report.Settings.PageWidth, report.Settings.PageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_GT(report.DrawPage(1, painter), 0);
    // The painter has to let go of the image before it is saved and returned.
    painter.end();
    QDir().mkpath(QStringLiteral(QM_SHOTS_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(QM_SHOTS_DIR "/") + name + QStringLiteral(".png")));
    return image;
}

// Counts pixels whose grey value is below 160, so the white sheet (255) adds nothing. The rect is
// half-open and cut to the image; one wholly outside gives 0.
int inkedPixels(const QImage& image, const TPixelRect& r)
{
    int count = 0;
    for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
            count += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return count;
}

class ReportShots : public ::testing::Test
{
protected:
    ReportShots()
        : scope(ui)
    {
    }
    // Declared before scope, which is constructed from it; members are built in this order and
    // destroyed in reverse, so the report goes first.
    ScriptedInteraction ui;
    UserInteractionScope scope;
    TPrintComXML report;
};

TEST_F(ReportShots, CertificateLikePageWithChineseText)
{
    // Held as text rather than bytes so that an element can be cut out by its Chinese wording,
    // then turned back into UTF-8 for loading.
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("master_detail.xml")));
    // The template's bill object stands on a column head; this picture is of the rows.
    xml.remove(QStringLiteral("<显示对象 内容=\"[名称^清单][指标ID^10][表栏ID^1][合并^T]\"/>"));
    ASSERT_TRUE(report.LoadFromStream(xml.toUtf8()));
    fill(report, 10, { QStringLiteral("203-1-a"), QStringLiteral("204-1") });
    fill(report, 11, { 125000.0, 86000.0 });
    // Fields 20 to 22 are parallel lists, one entry per detail row. The code repeats on each row
    // and matches it to a bill in field 10: entries 0 to 2 belong to 203-1-a, 3 and 4 to 204-1.
    fill(report, 20,
        { QStringLiteral("203-1-a"), QStringLiteral("203-1-a"), QStringLiteral("203-1-a"), QStringLiteral("204-1"),
            QStringLiteral("204-1") });
    fill(report, 21,
        { QStringLiteral("K12+300～K12+800 左幅路基挖土方，含弃方运距超过一公里部分"),
            QStringLiteral("K13+000 涵洞基坑"), QStringLiteral("K13+450～K13+900 右幅"),
            QStringLiteral("K14+100 路基填筑（借土）"), QStringLiteral("K14+600～K15+200 全幅路基填筑，分层压实") });
    fill(report, 22, { 35200.5, 12800.0, 9600.25, 42000.0, 18800.75 });
    report.MarkDataFetched();
    report.Paginate();
    ASSERT_EQ(report.GetPageCount(), 2); // each bill on its own page
    const QImage image = shoot(report, QStringLiteral("report_master_detail"));
    // Low floors that tell a drawn band from a blank one; they say nothing about the layout.
    EXPECT_GT(inkedPixels(image, report.Bands.Title.Rect), 100);
    EXPECT_GT(inkedPixels(image, report.Bands.Flow.Rect), 500);
}

TEST_F(ReportShots, CrossTabPage)
{
    // Dot has to match line breaks too, as the chart element may span several lines. The match is
    // greedy, running from the first opening tag to the last closing one.
    QString xml = QString::fromUtf8(readTemplate(QStringLiteral("cross_tab.xml")));
    // The template's chart stands on the column heads; this picture is of the table.
    xml.remove(QRegularExpression(
        QStringLiteral("<参数图形信息>.*</参数图形信息>"), QRegularExpression::DotMatchesEverythingOption));
    ASSERT_TRUE(report.LoadFromStream(xml.toUtf8())) << report.LastError().toStdString();
    QVariantList codes;
    QVariantList periods;
    QVariantList amounts;
    const QStringList bills
        = { QStringLiteral("101-1"), QStringLiteral("203-1-a"), QStringLiteral("204-1-b"), QStringLiteral("403-1") };
    for (int b = 0; b < bills.size(); ++b) {
        for (int period = 1; period <= 5; ++period) {
            // Bill 0 lacks period 4, bill 1 period 3, bill 2 period 2, and bill 3 both 1 and 5,
            // which leaves 15 of the 20 cells filled.
            if ((b + period) % 4 == 0)
                continue; // a bill not measured in that period
            codes << bills.at(b);
            periods << period;
            // Each cell gets its own figure, so a misplaced one can be spotted in the picture:
            // bill 1 in period 2 gives 2000 + 21 = 2021.
            amounts << 1000.0 * (b + 1) + 10.5 * period;
        }
    }
    fill(report, 1, codes);
    fill(report, 2, periods);
    fill(report, 3, amounts);
    report.MarkDataFetched();
    report.Paginate();
    ASSERT_EQ(report.GetPageCount(), 1);
    const QImage image = shoot(report, QStringLiteral("report_cross_tab"));
    EXPECT_GT(inkedPixels(image, report.Bands.Flow.Rect), 500);
}

TEST_F(ReportShots, ChartPage)
{
    ASSERT_TRUE(report.LoadFromStream(readTemplate(QStringLiteral("chart.xml")))) << report.LastError().toStdString();
    QVariantList periods;
    QVariantList planned;
    QVariantList done;
    for (int i = 1; i <= 6; ++i) {
        periods << QStringLiteral("第%1期").arg(i);
        planned << 30.0 + 8 * i;
        // Odd periods drop by 6, which makes the second series uneven: 28, 43, 46, 61, 64, 79
        // against a planned 38 to 78. Only the last period passes its plan.
        done << 25.0 + 9 * i - (i % 2) * 6;
    }
    fill(report, 1, periods);
    fill(report, 2, planned);
    fill(report, 3, done);
    report.MarkDataFetched();
    report.Paginate();
    ASSERT_EQ(report.GetPageCount(), 1);
    const QImage image = shoot(report, QStringLiteral("report_chart"));
    const TPixelRect chart = report.Lists().Charts.front()->Rect;
    // The bars are drawn in the palette's first two colours.
    int orange = 0;
    int purple = 0;
    for (int y = chart.Top; y < chart.Bottom; ++y) {
        for (int x = chart.Left; x < chart.Right; ++x) {
            const QRgb p = image.pixel(x, y);
            // Exact colour matches count only solid fill; pixels blended at an edge are left out.
            orange += p == qRgb(251, 130, 0) ? 1 : 0;
            purple += p == qRgb(128, 0, 128) ? 1 : 0;
        }
    }
    EXPECT_GT(orange, 200);
    EXPECT_GT(purple, 200);
}

} // namespace
