// The print settings applied to a loaded template: paper and margins always,
// the table's lines unless the template keeps its own format, and the two
// drawing adjustments.
#include "reports/ReportPrintSettings.h"
#include "printcom/template/TPrintComXML.h"
#include "project/util/AppPaths.h"
#include "reports/TReportArchiver.h"
#include "reports/TReportConfig.h"
#include "reports/TTemplateNode.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

// Three columns, their flow objects, the frame lines of the table (a
// horizontal one, a vertical one at the left edge and an inner one) and a
// signature area with a text and a column item.
const char kTemplate[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<报表模板 名称="线条">
  <主表信息 版本信息="[1][0]" 页面信息="[A4][纵]" 单位="厘米" 页边距="[1][1][1][1]"/>
  <查询语句>
    <流水查询对象 SQL打开方式="0" SQL语句="select * from T">
      <指标对象 内容="[名称^甲][ID^1][数据类型^8]"/>
      <指标对象 内容="[名称^乙][ID^2][数据类型^8]"/>
      <指标对象 内容="[名称^丙][ID^3][数据类型^5]"/>
    </流水查询对象>
  </查询语句>
  <栏头信息 高度="1" 层数="1">
    <栏头信息 内容="[名称^甲][ID^11][内容^甲][上下层^1|1][左右位置^0|30][边框^1,0,0|1,0,0|1,0,0|0.1,0,0]"/>
    <栏头信息 内容="[名称^乙][ID^12][内容^乙][上下层^1|1][左右位置^30|60][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <栏头信息 内容="[名称^丙][ID^13][内容^丙][上下层^1|1][左右位置^60|100][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
  </栏头信息>
  <流水显示对象信息 层高="0.7">
    <显示对象 内容="[名称^甲][指标ID^1][表栏ID^11][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <显示对象 内容="[名称^乙][指标ID^2][表栏ID^12][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    <显示对象 内容="[名称^丙][指标ID^3][表栏ID^13][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
  </流水显示对象信息>
  <图形信息>
    <图形对象 内容="[名称^上框][ID^1][所属区域^栏头|T|0,100,0,0][类型^1][画笔^1|0|2]"/>
    <图形对象 内容="[名称^左框][ID^2][所属区域^栏头|T|0,0,0,100][类型^1][画笔^1|0|0]"/>
    <图形对象 内容="[名称^中线][ID^3][所属区域^栏头|T|50,50,0,100][类型^1][画笔^1|0|2]"/>
  </图形信息>
  <活动区域信息>
    <区域 类型="1" ID="1" 名称="签字栏" 上接壤区域="表尾" 下接壤区域="" 高度="1.2" 层数="1">
      <文本 内容="[名称^签字][默认值^监理：][上下层^1|1][左右位置^0|50][边框^1,0,0|1,0,0|1,0,0|0.1,0,0]"/>
      <表栏 内容="[名称^区域栏][ID^31][上下层^1|1][左右位置^50|100][边框^1,0,0|1,0,0|1,0,0|1,0,0]"/>
    </区域>
  </活动区域信息>
</报表模板>
)";

class ReportPrintSettings : public testing::Test
{
protected:
    // The checks here are EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow. If loading fails, the test body still runs, and the first
    // failure reported is the one to look at.
    ReportPrintSettings()
    {
        EXPECT_TRUE(report.LoadFromStream(QByteArray(kTemplate))) << report.LastError().toStdString();
    }

    // The list is local, but the records it points to belong to the report. Tests can therefore
    // fetch them after the settings were applied and read the new widths through them.
    QList<TContentRec*> flow()
    {
        QList<TContentRec*> list;
        report.GetFlowObjects(&list);
        return list;
    }
    QList<TColumnRec*> heads()
    {
        QList<TColumnRec*> list;
        report.GetColumnHeadObjects(&list);
        return list;
    }
    // Type 1 is the 类型^1 of the three shapes in the template, which come back in the order written
    // there: top line, left line, middle line.
    QList<TPicRec*> lines()
    {
        QList<TPicRec*> list;
        report.GetShapesByType(1, &list);
        return list;
    }
    // Looks only in the first area. Index 0 is its text 签字 and index 1 its column item 区域栏, in
    // document order. The reference leads into the report and stays valid after the local list is
    // gone.
    TAreaItem& areaItem(int index)
    {
        QList<TActiveAreaRec*> areas;
        report.GetActiveAreas(&areas);
        return areas.at(0)->Items.at(size_t(index));
    }
    // The flag 自主格式=1 is read from the header of a real file, so one has to be written. The
    // document inside is a bare root element, because only the header matters to the node.
    TTemplateNode ownFormatNode()
    {
        QDir().mkpath(GetReportTemplatesPath());
        const QString file = GetReportTemplatesPath() + QStringLiteral("own.srt");
        SrtFile::WriteTemplateFile(
            file, QStringLiteral("名称=自主\r\n自主格式=1\r\n"), QStringLiteral("t.xml"), "<报表/>");
        return TTemplateNode(file);
    }

    TPrintComXML report;
    // Left at its defaults unless a test changes it. The expected grid width 0.75, border width 2
    // and margins of 1.2 cm come from those defaults.
    TReportConfig config;
};

TEST_F(ReportPrintSettings, PaperAndMarginsFollowTheSettingsAndAreWrittenBack)
{
    config.PaperName = QStringLiteral("A3");
    // The settings hold millimetres while the template counts in centimetres: 25 becomes 2.5 and 8
    // becomes 0.8. Right and bottom keep the default 12, which replaces the template's margin of
    // 1.
    config.LeftMargin = 25;
    config.TopMargin = 8;
    ApplyReportSettings(report, config, nullptr, false);
    EXPECT_FALSE(report.Settings.PadDecimals);
    EXPECT_EQ(report.Settings.PaperName, QStringLiteral("A3"));
    EXPECT_EQ(report.Settings.PaperCode, 8);
    EXPECT_DOUBLE_EQ(report.Settings.MarginLeft, 2.5);
    EXPECT_DOUBLE_EQ(report.Settings.MarginRight, 1.2);
    EXPECT_DOUBLE_EQ(report.Settings.MarginTop, 0.8);
    EXPECT_NEAR(report.Settings.PageWidthCm, 29.7, 0.01);
    QByteArray saved;
    ASSERT_TRUE(report.SaveToStream(saved));
    // The saved order is left, right, top, bottom with two decimals, so the new values must reach
    // the document itself and not just the Settings record.
    EXPECT_TRUE(QString::fromUtf8(saved).contains(QStringLiteral("页边距=\"[2.50][1.20][0.80][1.20]\"")))
        << saved.toStdString();

    config.PaperName = QStringLiteral("a3"); // the name, not the size code
    // Set to something other than the code for A3, so that the check can tell a code left alone
    // from one looked up again. The lower-case name is taken over, but it finds no size.
    report.Settings.PaperCode = 9;
    ApplyPaper(report, config);
    EXPECT_EQ(report.Settings.PaperName, QStringLiteral("a3"));
    EXPECT_EQ(report.Settings.PaperCode, 9);
}

TEST_F(ReportPrintSettings, WithoutOuterVerticalLinesTheBodyKeepsItsInnerOnes)
{
    ApplyLineSettings(report, config, nullptr);
    const QList<TContentRec*> objects = flow();
    ASSERT_EQ(objects.size(), 3);
    // The outer sides of the table are the left of the first column and the right of the last.
    // These go to 0, while the sides between the columns take the grid width 0.75.
    EXPECT_DOUBLE_EQ(objects[0]->Border.Width[TBorderRec::Left], 0);
    EXPECT_DOUBLE_EQ(objects[0]->Border.Width[TBorderRec::Right], 0.75);
    EXPECT_DOUBLE_EQ(objects[1]->Border.Width[TBorderRec::Left], 0.75);
    EXPECT_DOUBLE_EQ(objects[2]->Border.Width[TBorderRec::Right], 0);
    EXPECT_DOUBLE_EQ(objects[1]->Border.Width[TBorderRec::Top], 0.75);

    // Frame lines: border width, horizontal ones drawn, the one at the left
    // edge hidden, the inner one as it was.
    const QList<TPicRec*> frame = lines();
    ASSERT_EQ(frame.size(), 3);
    // The pen in the template reads width|colour|style. The top line goes from 1|0|2 to width 2
    // and style 0, the left one from style 0 to the hidden style 5, and the middle one keeps its
    // style 2.
    EXPECT_DOUBLE_EQ(frame[0]->PenWidth, 2);
    EXPECT_EQ(frame[0]->PenStyle, 0);
    EXPECT_EQ(frame[1]->PenStyle, 5);
    EXPECT_EQ(frame[2]->PenStyle, 2);

    // The area's text at the left edge takes the border width; its hairline
    // bottom stays; its column item takes the grid widths.
    const TBorderRec& text = areaItem(0).Text->Border;
    // The text starts at position 0, the left edge of the table, hence the border width 2 there
    // and the grid width 0.75 on top. The 0.1 at the bottom comes from the template and is left as
    // it is.
    EXPECT_DOUBLE_EQ(text.Width[TBorderRec::Left], 2);
    EXPECT_DOUBLE_EQ(text.Width[TBorderRec::Top], 0.75);
    EXPECT_DOUBLE_EQ(text.Width[TBorderRec::Bottom], 0.1);
    const TBorderRec& column = areaItem(1).Column->Border;
    EXPECT_DOUBLE_EQ(column.Width[TBorderRec::Left], 0.75);
    // This item ends at position 100, the right edge of the table, and still gets the grid width:
    // the wider border at the edge is checked for the text, not for the column item.
    EXPECT_DOUBLE_EQ(column.Width[TBorderRec::Right], 0.75);

    QByteArray saved;
    ASSERT_TRUE(report.SaveToStream(saved));
    // This is the left frame line after saving: width 2.00 and the hidden style 5, so a hidden
    // line stays in the document and is not removed.
    EXPECT_TRUE(QString::fromUtf8(saved).contains(QStringLiteral("[画笔^2.00|0|5]"))) << saved.toStdString();
}

TEST_F(ReportPrintSettings, HorizontalCellLinesOffLeavesColumnHeadsTheirGridWidth)
{
    config.GridHorzLines = false;
    ApplyLineSettings(report, config, nullptr);
    // With the option off, the body cells lose their top and bottom lines, while the column heads
    // still get 0.75 on top. The switch must not be applied to heads.
    EXPECT_DOUBLE_EQ(flow()[1]->Border.Width[TBorderRec::Top], 0);
    EXPECT_DOUBLE_EQ(flow()[1]->Border.Width[TBorderRec::Bottom], 0);
    EXPECT_DOUBLE_EQ(heads()[0]->Border.Width[TBorderRec::Top], 0.75);
    EXPECT_DOUBLE_EQ(heads()[0]->Border.Width[TBorderRec::Bottom], 0.1) << "a hairline stays";
}

TEST_F(ReportPrintSettings, AThinGridLeavesColumnHeadsAsTheyAre)
{
    // A grid this thin is not carried over to the heads: the left side of the second head keeps
    // the 1 from the template instead of becoming 0.2.
    config.GridLineWidth = 0.2;
    ApplyLineSettings(report, config, nullptr);
    EXPECT_DOUBLE_EQ(heads()[1]->Border.Width[TBorderRec::Left], 1);
}

TEST_F(ReportPrintSettings, ATemplateOfItsOwnFormatKeepsItsLines)
{
    config.PaperName = QStringLiteral("A3");
    const TTemplateNode node = ownFormatNode();
    ApplyReportSettings(report, config, &node, true);
    // Paper is applied even to a template with its own format. Only the line settings are skipped,
    // so the borders and the pen width stay at the template's 1.
    EXPECT_EQ(report.Settings.PaperCode, 8);
    EXPECT_DOUBLE_EQ(flow()[0]->Border.Width[TBorderRec::Left], 1);
    EXPECT_DOUBLE_EQ(lines()[0]->PenWidth, 1);
}

TEST_F(ReportPrintSettings, ACrossTabLabelOfTheValue15000IsHiddenOrStretched)
{
    // The function under test is given the report and an index but no field, so it must find the
    // field itself. The test therefore renumbers an existing field to 6 and fills its values.
    TFieldRec* field = report.FindFieldByID(3);
    ASSERT_NE(field, nullptr);
    field->ID = 6;
    // The values must be sized before they are assigned by index. Two values make index 2 the
    // first one past the end.
    SetValueCount(*field, 2);
    field->Values[0] = 100;
    field->Values[1] = 15000;
    struct Case {
        int index;
        int showType;
        bool show;
        double left, right;
    };
    // Index 1 holds 15000: show type 1 hides the label and leaves its position, type 2 keeps it
    // and stretches it from 20..80 to 0..100, and type -1 changes nothing. Index 0 holds 100 and
    // is left alone, as is index 2, which has no value behind it.
    const Case cases[] = {
        { 1, 1, false, 20, 80 }, { 1, 2, true, 0, 100 }, { 0, 1, true, 20, 80 }, { 1, -1, true, 20, 80 },
        { 2, 1, true, 20, 80 }, // beyond the values
    };
    for (const Case& c : cases) {
        // All three are passed by reference and may be changed, so each case has to start from
        // fresh values.
        double left = 20, right = 80;
        bool show = true;
        CrossTabLabelShow(report, c.index, left, right, show, c.showType);
        EXPECT_EQ(show, c.show) << c.index << " " << c.showType;
        EXPECT_DOUBLE_EQ(left, c.left);
        EXPECT_DOUBLE_EQ(right, c.right);
    }
}

TEST(ReportDrawing, NarrowContentFonts)
{
    TReportConfig config;
    config.BodyFont.Name = QStringLiteral("仿宋");
    // At 96 dots per inch, 9 points are 9 * 96 / 72 = 12 pixels, the height expected wherever the
    // body font is used.
    config.BodyFont.Size = 9; // 12 pixels
    struct Case {
        int dataType;
        bool reading;
        int drawType;
        bool printing;
        const char16_t* face;
        int height;
    };
    // Draw type 0 narrows the face, at height 16 normally and 14 when reading, except for data
    // type 8 when reading, which gets the body font. Draw type 3 gets the body font too, and draw
    // type 2 keeps the face that came in.
    const Case cases[] = {
        { 8, false, 0, true, u"Arial Narrow", 16 },
        { 4, false, 2, false, u"原", 12 },
        { 8, false, 3, false, u"仿宋", 12 },
        { 5, true, 0, false, u"Arial Narrow", 14 },
        { 4, false, 0, false, u"Arial Narrow", 16 },
        { 8, true, 0, false, u"仿宋", 12 },
    };
    for (const Case& c : cases) {
        TFontRec font;
        // A face that is neither the body font nor the narrow one, so a case that leaves the name
        // alone can be told from one that sets it.
        font.Name = QStringLiteral("原");
        config.NarrowContent = true;
        NarrowContentFont(config, font, c.dataType, c.reading, c.drawType, c.printing);
        EXPECT_EQ(font.Name, QString::fromUtf16(c.face)) << c.dataType << c.drawType;
        EXPECT_EQ(font.Size, c.height) << c.dataType << c.drawType;
    }
    TFontRec untouched;
    // Data type 4 with draw type 0 is narrowed in the table above, so an unchanged name here is
    // due to the switch alone.
    config.NarrowContent = false;
    NarrowContentFont(config, untouched, 4, false, 0, true);
    EXPECT_EQ(untouched.Name, TFontRec().Name);
}

} // namespace
