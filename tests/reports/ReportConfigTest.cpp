// Report.ini: the defaults without a file, the values read back after a
// save, hand-written sections kept, and both encodings users' files come in.
#include "project/options/TIniFile.h"
#include "project/util/AppPaths.h"
#include "reports/TReportConfig.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace
{

// The file the configuration loads and saves by default. Tests that expect defaults depend on its
// not being there when they start.
QString iniPath()
{
    return GetExePath() + QStringLiteral("Report.ini");
}

// The font that every font setting falls back to; one check covers the three style flags, all of
// which must be off.
void expectDefaultFont(const TReportFont& font)
{
    EXPECT_EQ(font.Name, QStringLiteral("TolvaSumSun"));
    EXPECT_EQ(font.Size, 9);
    EXPECT_FALSE(font.Bold || font.Italic || font.Underline);
}

TEST(ReportConfig, DefaultsWithoutAFile)
{
    const TReportConfig config;
    EXPECT_EQ(config.FileName(), iniPath());
    EXPECT_EQ(config.PaperName, QStringLiteral("A4"));
    EXPECT_EQ(config.TopMargin, 12);
    EXPECT_EQ(config.BottomMargin, 12);
    EXPECT_EQ(config.LeftMargin, 12);
    EXPECT_EQ(config.RightMargin, 12);
    // All six fonts share the same default.
    for (const TReportFont* font : { &config.TitleFont, &config.ColumnTitleFont, &config.BodyFont, &config.TotalFont,
             &config.TableHeadFootFont, &config.PageHeadFootFont })
        expectDefaultFont(*font);
    EXPECT_DOUBLE_EQ(config.GridLineWidth, 0.75);
    EXPECT_EQ(config.BorderLineWidth, 2);
    EXPECT_TRUE(config.BorderHorzLines);
    EXPECT_FALSE(config.BorderVertLines);
    EXPECT_TRUE(config.GridHorzLines);
    EXPECT_TRUE(config.GridVertLines);
    EXPECT_FALSE(config.AutoWrapPrint);
    EXPECT_FALSE(config.NarrowContent);
    EXPECT_EQ(config.GatherLevel, 5);
    EXPECT_EQ(config.XmjRule, 0);
    EXPECT_EQ(config.BillsRule, 0);
    EXPECT_FALSE(QFile::exists(iniPath())) << "reading writes nothing";
}

TEST(ReportConfig, SavedValuesReadBackAndHandWrittenSectionsSurvive)
{
    // A UTF-8 file with a comment line, the three gather settings and a printer section that is
    // none of the configuration's own.
    const QByteArray handWritten = "; 用户自己写的注释\r\n[汇总]\r\n层次=2\r\n项目节规则=1\r\n清单规则=2\r\n\r\n"
                                   "[打印机]\r\n名称=办公室\r\n";
    writeFile(iniPath(), handWritten);
    // The constructor already loads the file, so the values can be checked without a further call.
    TReportConfig config;
    EXPECT_EQ(config.GatherLevel, 2);
    EXPECT_EQ(config.XmjRule, 1);
    EXPECT_EQ(config.BillsRule, 2);

    // Changes some settings of each sort and leaves XmjRule and the other fonts alone, to see that
    // a save keeps those too.
    config.PaperName = QStringLiteral("A3");
    config.LeftMargin = 25;
    config.BodyFont.Name = QStringLiteral("仿宋");
    config.BodyFont.Size = 12;
    config.BodyFont.Bold = true;
    config.GridLineWidth = 0.5;
    config.BorderHorzLines = false;
    config.NarrowContent = true;
    config.GatherLevel = 0;
    config.BillsRule = 1;
    config.SaveToIni();

    const QByteArray saved = readFile(iniPath());
    // Only the values change: 层次 goes from 2 to 0 and 清单规则 from 2 to 1, while the comment, the
    // order of the keys and the line ends stay as written.
    EXPECT_TRUE(saved.startsWith("; 用户自己写的注释\r\n[汇总]\r\n层次=0\r\n项目节规则=1\r\n清单规则=1\r\n"))
        << "the gather settings are written in place: " << saved.toStdString();
    const TIniFile ini(iniPath());
    // The font size is stored as a negative height: 12 points are 12 * 96 / 72 = 16 pixels.
    // Loading has to turn -16 back into 12, as the second configuration shows below.
    EXPECT_EQ(ini.ReadString(QStringLiteral("页面"), QStringLiteral("表正文_行高")), QStringLiteral("-16"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("页面"), QStringLiteral("表格线粗")), QStringLiteral("0.5"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("打印机"), QStringLiteral("名称")), QStringLiteral("办公室"));

    // A fresh object, so the values below can only come from the file.
    const TReportConfig again;
    EXPECT_EQ(again.PaperName, QStringLiteral("A3"));
    EXPECT_EQ(again.LeftMargin, 25);
    EXPECT_EQ(again.BodyFont.Name, QStringLiteral("仿宋"));
    EXPECT_EQ(again.BodyFont.Size, 12);
    EXPECT_TRUE(again.BodyFont.Bold);
    // The title font was not touched, so its saved values must read back as the defaults.
    expectDefaultFont(again.TitleFont);
    EXPECT_DOUBLE_EQ(again.GridLineWidth, 0.5);
    EXPECT_FALSE(again.BorderHorzLines);
    EXPECT_TRUE(again.NarrowContent);
    EXPECT_EQ(again.GatherLevel, 0);
    EXPECT_EQ(again.XmjRule, 1);
    EXPECT_EQ(again.BillsRule, 1);
}

TEST(ReportConfig, AGb18030FileIsReadAndNumbersThatAreNoNumbersKeepTheirDefaults)
{
    // The Chinese keys and values take other bytes here than in UTF-8, so a wrong choice of
    // encoding would find neither sections nor keys.
    QStringEncoder encoder("GB18030");
    writeFile(iniPath(),
        encoder.encode(QStringLiteral("[纸张]\r\n幅面=A3\r\n上边距=abc\r\n[页面]\r\n表标题_字体=黑体\r\n"
                                      "表格线粗=粗\r\n边框线粗=3\r\n")));
    const TReportConfig config;
    EXPECT_EQ(config.PaperName, QStringLiteral("A3"));
    // "abc" is no number, so the margin stays at 12, and in the same way the grid line width keeps
    // 0.75. A bad value does not disturb its neighbours: the border width after it is read as 3.
    EXPECT_EQ(config.TopMargin, 12);
    EXPECT_EQ(config.TitleFont.Name, QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(config.GridLineWidth, 0.75);
    EXPECT_EQ(config.BorderLineWidth, 3);
}

TEST(ReportConfig, LineWidthsFollowTheirSwitches)
{
    TReportConfig config;
    config.BorderLineWidth = 4;
    EXPECT_EQ(config.GetBorderLineWidth(), 4);
    // The vertical border lines are off by default, so with this neither direction is left and the
    // width becomes 0, although the field still holds 4.
    config.BorderHorzLines = false;
    EXPECT_EQ(config.GetBorderLineWidth(), 0);
    config.GridLineWidth = 1.5;
    // The grid has a width for each direction: switching off the horizontal lines gives 0.0 for
    // them and leaves the vertical ones at 1.5.
    config.GridHorzLines = false;
    EXPECT_DOUBLE_EQ(config.GetGridHorzLineWidth(), 0.0);
    EXPECT_DOUBLE_EQ(config.GetGridVertLineWidth(), 1.5);
}

} // namespace
