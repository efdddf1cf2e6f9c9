// Band, area, cross-tab, chart and formula objects read from key lists, the
// finders over them, and the vertical column strips.
#include "printcom/template/TPrintComXML.h"
#include "tests/support/QtPrinters.h"

#include <QDomDocument>
#include <gtest/gtest.h>

namespace
{

// Runs a read and returns its error message, or an empty string when nothing was thrown. Callers
// compare with a non-empty text, so a read that wrongly succeeds fails the check.
QString errorOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const EPrintComError& error) {
        return error.userMessage();
    }
    return {};
}

TEST(KeyLists, KeysInChineseOrEnglishAndValueSyntaxes)
{
    TPrintComXML report;
    // The first "^" of an item ends the key, and the rest belongs to the value, so this name is
    // "a^b".
    report.ReadTitleObject(QStringLiteral("[名称^a^b][对齐^居中][字体^黑体|12]"));
    // Keys work in either language and in lower or upper case, and an unknown key such as 未知 is
    // skipped without an error. The font's parts go by position: name, size, colour, weight,
    // italic, with the angle in eighth place.
    report.ReadTitleObject(QStringLiteral("[name^x][align^下][未知^1][FONT^宋体|9|255|700|1|0|0|90]"));
    const TTitleRec& first = *report.Lists().Titles.at(0);
    EXPECT_EQ(first.Name, QStringLiteral("a^b"));
    EXPECT_EQ(first.Align, 4);
    EXPECT_EQ(first.Font.Name, QStringLiteral("黑体"));
    // The base name and size start out as copies of what was read, next to Name and Size.
    EXPECT_EQ(first.Font.BaseName, QStringLiteral("黑体"));
    EXPECT_EQ(first.Font.Size, 12);
    EXPECT_EQ(first.Font.BaseSize, 12);
    // The first font stops after its size, so the remaining parts keep their defaults.
    EXPECT_EQ(first.Font.Weight, 400);
    EXPECT_EQ(first.Font.Color, 0);
    const TTitleRec& second = *report.Lists().Titles.at(1);
    EXPECT_EQ(second.Name, QStringLiteral("x"));
    EXPECT_EQ(second.Align, 7);
    EXPECT_EQ(second.Font.Color, 255);
    EXPECT_EQ(second.Font.Weight, 700);
    EXPECT_EQ(second.Font.Italic, 1);
    EXPECT_DOUBLE_EQ(second.Font.Angle, 90);
}

TEST(KeyLists, BordersNeedFourGroupsOfThree)
{
    TPrintComXML report;
    // Three groups instead of four: the whole value is dropped, including the groups that are well
    // formed, and no error is raised.
    report.ReadColumnHeadObject(QStringLiteral("[ID^1][边框^1,255,0|2,0,0|3,0,0]"));
    // Groups run left, right, top, bottom, and each holds width, colour and style. The third one,
    // 0.5,0,2, therefore gives the top border style 2.
    report.ReadColumnHeadObject(QStringLiteral("[ID^2][边框^1,255,0|1,0|0.5,0,2|2,0,0]"));
    const TBorderRec& untouched = report.Lists().ColumnHeads.at(0)->Border;
    EXPECT_TRUE(BorderRecEqual(untouched, TBorderRec()));
    const TBorderRec& border = report.Lists().ColumnHeads.at(1)->Border;
    EXPECT_DOUBLE_EQ(border.Width[TBorderRec::Left], 1);
    EXPECT_EQ(border.Color[TBorderRec::Left], 255);
    EXPECT_DOUBLE_EQ(border.Width[TBorderRec::Right], 0); // the group 1,0 leaves its side
    EXPECT_DOUBLE_EQ(border.Width[TBorderRec::Top], 0.5);
    EXPECT_EQ(border.Style[TBorderRec::Top], 2);
    EXPECT_DOUBLE_EQ(border.Width[TBorderRec::Bottom], 2);
}

TEST(KeyLists, LayersArePlacedInTheBandAndNeverPastItsBottom)
{
    TPrintComXML report;
    // A band is its rectangle, its number of layers and the height of one layer, here two layers
    // of 20 pixels.
    report.Bands.TableHead = { { 40, 100, 740, 140 }, 2, 20 };
    // Layer 2 starts one layer down, at 100 + 20 = 120. Three layers from there would reach 180,
    // so the bottom is held at the band's 140. The sides are percentages of the 700 pixel width:
    // 40 + 70 = 110 on the left and 40 + 388 on the right.
    report.ReadTableHeadObject(QStringLiteral("[名称^h][上下层^2|3][左右位置^10|55.5]"));
    const THeadRec& head = *report.Lists().TableHeads.at(0);
    EXPECT_EQ(head.Rect, (TPixelRect { 110, 120, 428, 140 })); // 388.5 rounds to even
    EXPECT_DOUBLE_EQ(head.Pos.TopLayer, 2);
    // The position keeps the span as written; only the rectangle is cut to the band.
    EXPECT_DOUBLE_EQ(head.Pos.LayerSpan, 3);
    // Any other count of parts changes nothing.
    report.ReadTableHeadObject(QStringLiteral("[名称^g][上下层^2][左右位置^1|2|3]"));
    EXPECT_EQ(report.Lists().TableHeads.at(1)->Rect, kDefaultObjectRect);
}

// Table heads, table feet and the items of a vertical strip share their
// head keys but each accepts its own set of display keys.
TEST(KeyLists, HeadObjectsReadTheirOwnDisplayKeys)
{
    const QString english = QStringLiteral("[NAME^n][ID^7][PREFIX^p][VALUE^v][ALIGN^下][SHRINK^F][SHOWZERO^F]"
                                           "[PRECISION^3][FILLZERO^F][WRAPTEXT^T][NARROW^T][THOUSANDSEP^x][后缀^s]");
    const QString chinese = QStringLiteral("[名称^c][缩放^F][千分位^,][自动折行^T][窄行输出^T]");
    TPrintComXML report;
    // The strip's items live in the strip itself, not in the report's lists.
    TVerticalColumn strip(report);
    // Each target reads the English list first and the Chinese one second; the table below relies
    // on that, with index 0 for English and 1 for Chinese.
    report.ReadTableHeadObject(english);
    report.ReadTableFootObject(english);
    strip.ReadItem(english);
    report.ReadTableHeadObject(chinese);
    report.ReadTableFootObject(chinese);
    strip.ReadItem(chinese);
    // One row per kind of object, with flags for the key sets it accepts. The records are bound by
    // reference, so all reading has to be finished before this table is built.
    const struct {
        const char* kind;
        const THeadRec& fromEnglish;
        const THeadRec& fromChinese;
        bool englishDisplayKeys;
        bool wrapAndNarrow;
    } cases[] = {
        { "表头", *report.Lists().TableHeads.at(0), *report.Lists().TableHeads.at(1), true, true },
        { "表尾", *report.Lists().TableFoots.at(0), *report.Lists().TableFoots.at(1), false, true },
        { "表竖栏", *strip.HeadItems.at(0), *strip.HeadItems.at(1), true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const THeadRec& e = c.fromEnglish;
        EXPECT_EQ(e.Name, QStringLiteral("n"));
        EXPECT_EQ(e.ID, 7);
        EXPECT_EQ(e.Prefix, QStringLiteral("p"));
        EXPECT_EQ(e.DefaultValue, QStringLiteral("v"));
        EXPECT_EQ(e.Align, 7);
        // Shrink, ShowZero and FillZero are on by default and the text switches them off, so a
        // value that is still true shows that the key was ignored. Table feet ignore these English
        // keys.
        EXPECT_EQ(e.ShowInfo.Shrink, !c.englishDisplayKeys);
        EXPECT_EQ(e.ShowInfo.ShowZero, !c.englishDisplayKeys);
        EXPECT_EQ(e.ShowInfo.Precision, c.englishDisplayKeys ? 3 : 0);
        EXPECT_EQ(e.ShowInfo.FillZero, !c.englishDisplayKeys);
        // Needs both flags, which leaves table heads alone: feet do not take the English spelling
        // and strip items do not take the setting at all.
        EXPECT_EQ(e.ShowInfo.WrapText, c.englishDisplayKeys && c.wrapAndNarrow);
        EXPECT_EQ(e.ShowInfo.Narrow, c.englishDisplayKeys && c.wrapAndNarrow);
        // THOUSANDSEP is read by none of the three, whereas its Chinese form 千分位 is read by all of
        // them, as checked further down.
        EXPECT_EQ(e.ShowInfo.ThousandSep, QString());
        EXPECT_EQ(e.ShowInfo.Suffix, QString());
        // PREFIX went to the head's own Prefix above; the one inside ShowInfo is a separate
        // setting and stays empty.
        EXPECT_EQ(e.ShowInfo.Prefix, QString());
        const THeadRec& z = c.fromChinese;
        EXPECT_EQ(z.Name, QStringLiteral("c"));
        EXPECT_FALSE(z.ShowInfo.Shrink);
        EXPECT_EQ(z.ShowInfo.ThousandSep, QStringLiteral(","));
        EXPECT_EQ(z.ShowInfo.WrapText, c.wrapAndNarrow);
        EXPECT_EQ(z.ShowInfo.Narrow, c.wrapAndNarrow);
    }
}

TEST(KeyLists, ParameterValuesTakeTheTypeInForceWhenRead)
{
    TPrintComXML report;
    // Items take effect from left to right. The default value comes before its type here, so it is
    // stored as the text "3.5" and is not converted when type 4 follows. The next parameter has
    // the two in the other order and gets the number 3.5.
    report.ReadParamObject(QStringLiteral("[名称^p][默认值^3.5][数据类型^4]"), -1);
    report.ReadParamObject(QStringLiteral("[名称^q][数据类型^4][默认值^3.5]"), 0);
    report.ReadParamObject(QStringLiteral("[名称^d][数据类型^9][默认值^2024-03-05]"), 1);
    const TParamRec& p = *report.FindParamByName(QStringLiteral("p"));
    EXPECT_EQ(p.Value, QVariant(QStringLiteral("3.5")));
    EXPECT_EQ(p.DataType, 4);
    EXPECT_EQ(report.FindParamByName(QStringLiteral("q"))->Value, QVariant(3.5));
    EXPECT_EQ(report.FindParamByName(QStringLiteral("d"))->Value.toDate(), QDate(2024, 3, 5));
    // The second argument of the reads above, -1, 0 or 1, picks the list, and each of the three
    // lists received one parameter.
    EXPECT_EQ(report.Lists().IndependentParams.size(), 1);
    EXPECT_EQ(report.Lists().BillParams.size(), 1);
    EXPECT_EQ(report.Lists().FlowParams.size(), 1);
}

TEST(KeyLists, MalformedListsAndNumbersAreErrorsNamingTheObject)
{
    TPrintComXML report;
    // Each message opens with the kind of object, followed by its name if that was read before the
    // faulty item: t1 is named because 名称 stands ahead of [ID]. Where the text as a whole is no
    // key list, nothing has been read yet and the message gives the kind alone.
    const struct {
        std::function<void()> read;
        const char* expected;
    } cases[] = {
        { [&] { report.ReadParamObject(QStringLiteral("[名称^p1][ID]"), -1); }, "参数对象“p1”：项“[ID]”缺少“^”" },
        { [&] { report.ReadTitleObject(QStringLiteral("[名称^t1][ID][对齐^右]")); }, "表题对象“t1”：项“[ID]”缺少“^”" },
        { [&] { report.ReadSumObject(QStringLiteral("[名称^s][ID^1x]")); }, "合计对象“s”：“ID”的值“1x”不是整数" },
        { [&] { report.ReadColumnHeadObject(QStringLiteral("[名称^c][字体^宋体|九]")); },
            "栏头对象“c”：“字体”的值“九”不是整数" },
        { [&] { report.ReadContentObject(QStringLiteral("[名称^c][精度^99]"), 0); },
            "流水显示对象“c”：“精度”的值 99 超出范围" },
        { [&] { report.ReadShapeObject(QStringLiteral("名称^无括号")); },
            "图形对象：内容“名称^无括号”不是有效的键值列表" },
        { [&] { report.ReadFieldObject(QStringLiteral("[名称^f][ID^1]]"), -1); }, "指标对象：内容" },
    };
    for (const auto& c : cases) {
        const QString message = errorOf(c.read);
        // Compares the beginning only, so an expected text may stop early, as the one for the
        // stray bracket does.
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.expected))) << message.toStdString();
    }
    EXPECT_TRUE(report.Lists().Params.empty()); // parameters and fields are added after all items
    EXPECT_TRUE(report.Lists().Fields.empty());
}

TEST(KeyLists, DisplayObjectsTakeTheirColumnsRectAndMerge)
{
    TPrintComXML report;
    report.Bands.ColumnHead = { { 40, 100, 740, 140 }, 1, 40 };
    // The field and the column have to be read before the objects that point to them, because the
    // IDs are resolved while the object is being read.
    report.ReadFieldObject(QStringLiteral("[名称^金额][ID^3][数据类型^5]"), 1);
    report.ReadColumnHeadObject(QStringLiteral("[ID^7][上下层^1|1][左右位置^50|100]"));
    // With no position of its own, the object takes the rectangle of column 7, the right half of
    // the band from 40 + 350 = 390 to 740.
    report.ReadContentObject(QStringLiteral("[名称^a][指标ID^3][表栏ID^7][合并^T][窄行输出^T]"), 0);
    // There is no column 70. That is not an error; the object keeps the default rectangle.
    report.ReadContentObject(QStringLiteral("[名称^b][表栏ID^70]"), 1);
    const TContentRec& a = *report.Lists().FlowObjects.at(0);
    EXPECT_EQ(a.Rect, (TPixelRect { 390, 100, 740, 140 }));
    EXPECT_EQ(a.Field, report.FindFieldByID(3));
    // MergeObjects holds plain pointers to records that FlowObjects owns, so an object with 合并
    // appears in both lists.
    EXPECT_EQ(report.Lists().MergeObjects, QList<TContentRec*> { report.Lists().FlowObjects.at(0).get() });
    EXPECT_EQ(report.Lists().BillObjects.at(0)->Rect, kDefaultObjectRect);
    EXPECT_EQ(report.FindFlowObjectByFieldID(3), &a);
}

TEST(KeyLists, NarrowObjectsWithAFieldAreAnnouncedAsTheyAreRead)
{
    TPrintComXML report;
    int notices = 0;
    // The font arrives by reference, so the size set here changes the object being read, as the
    // last check shows. The data type is that of the linked field.
    report.OnContentDisplay = [&](TFontRec& font, int dataType, bool isReading, int drawType, bool) {
        ++notices;
        EXPECT_EQ(dataType, 5);
        EXPECT_TRUE(isReading);
        EXPECT_EQ(drawType, -1);
        font.Size = 9;
    };
    report.ReadFieldObject(QStringLiteral("[名称^金额][ID^3][数据类型^5]"), 1);
    report.ReadContentObject(QStringLiteral("[指标ID^3][窄行输出^T]"), 0);
    report.ReadContentObject(QStringLiteral("[指标ID^3][窄行输出^T]"), 1); // bill objects: none
    report.ReadContentObject(QStringLiteral("[窄行输出^T]"), 0); // no field: none
    report.ReadSumObject(QStringLiteral("[指标ID^3][窄行输出^是]"));
    // One notice comes from the flow object and one from the sum object, where 是 counts as true
    // just like T.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(report.Lists().FlowObjects.at(0)->Font.Size, 9);
}

TEST(KeyLists, AnchoredObjectsTakeTheirBandsFlags)
{
    TPrintComXML report;
    report.Bands.TableFoot = { { 40, 900, 740, 918 }, 1, 18 };
    report.Bands.TableHead = { { 40, 100, 740, 140 }, 2, 20 };
    // The area value has three parts: the band, a flag for percent mode, and four numbers. With F
    // the numbers are left and right in percent, then first layer and span, so 0,100,1,1 covers
    // the whole single-layer table foot.
    TPageRec* page = report.ReadPageNoObject(QStringLiteral("[名称^页码][所属区域^表尾|F|0,100,1,1]"));
    EXPECT_EQ(page->Rect, (TPixelRect { 40, 900, 740, 918 }));
    // Nothing in the text asks for these two flags; they follow from the band, and the chart
    // placed in 表头 below does not move with the flow.
    EXPECT_TRUE(page->MovesWithTotals);
    EXPECT_TRUE(page->MovesWithFlow);
    EXPECT_FALSE(page->PercentMode);
    EXPECT_EQ(page->AreaName, QStringLiteral("表尾"));
    // From 10 to 90 percent of 700 gives 40 + 70 = 110 and 40 + 630 = 670. Layer 2 of the table
    // head is its lower half, 120 to 140.
    report.ReadChartObject(QStringLiteral("[名称^图][类型^0][所属区域^表头|F|10,90,2,1]"));
    EXPECT_EQ(report.Lists().Charts.at(0)->Rect, (TPixelRect { 110, 120, 670, 140 }));
    EXPECT_FALSE(report.Lists().Charts.at(0)->MovesWithFlow);
    // With T the last two numbers are percentages of the band's height instead of layers:
    // 0,50,0,100 is the left half at full height.
    report.ReadShapeObject(QStringLiteral("[类型^1][所属区域^表头|T|0,50,0,100][画笔^2|255|0][画刷^1|2]"));
    const TPicRec& line = *report.Lists().Shapes.at(0);
    EXPECT_EQ(line.Rect, (TPixelRect { 40, 100, 390, 140 }));
    EXPECT_DOUBLE_EQ(line.PenWidth, 2);
    EXPECT_EQ(line.PenColor, 255);
    EXPECT_EQ(line.BrushStyle, 2);
}

TEST(KeyLists, TotalsShiftsTakeBackTheHeightOfTotals)
{
    TPrintComXML report;
    // Three layers of 20 pixels, one for each of the sum objects read below.
    report.Bands.Totals = { { 40, 800, 740, 860 }, 3, 20 };
    // The type is known when the layers are read, so the shift is set at once: one layer of 20
    // pixels, written as a negative number.
    report.ReadSumObject(QStringLiteral("[类型^1][上下层^1|1]"));
    EXPECT_EQ(report.Bands.GrandTotalShift, -20);
    report.ReadSumObject(QStringLiteral("[类型^1][上下层^2|1]"));
    report.ReadSumObject(QStringLiteral("[上下层^3|1][类型^2]")); // type after the layers: no shift yet
    EXPECT_EQ(report.Bands.BillTotalShift, 0);
    // Works the shifts out from all sum objects read so far, so the order of keys no longer
    // matters. Type 1 has two objects on layers of their own, 2×20 = 40, and the one of type 2
    // gives 20.
    report.UpdateSumShifts();
    EXPECT_EQ(report.Bands.GrandTotalShift, -40);
    EXPECT_EQ(report.Bands.BillTotalShift, -20);
    QList<TSumRec*> grand;
    report.GetSumObjectsByType(1, &grand);
    EXPECT_EQ(grand.size(), 2);
}

TEST(KeyLists, CrossTabRolesAndColumnSettings)
{
    TPrintComXML report;
    report.Bands.ColumnHead = { { 0, 0, 300, 20 }, 1, 20 };
    report.ReadColumnHeadObject(QStringLiteral("[ID^7][上下层^1|1][左右位置^0|100]"));
    // Has to be set before the type 2 object is read, because the number of columns is worked out
    // during that read.
    report.CrossTab.MinWidth = 70;
    // The column is 300 wide. At a minimum of 70 it holds 300 / 70 = 4 whole columns, which are
    // then widened to 300 / 4 = 75 to fill it.
    report.ReadCrossTabObject(QStringLiteral("[类型^2][表栏ID^7][左右位置^5|95]"));
    EXPECT_EQ(report.CrossTab.ColumnsPerPage, 4);
    EXPECT_DOUBLE_EQ(report.CrossTab.ColumnWidth, 75);
    const TCrossContentRec& cell = *report.Lists().CrossTabs.at(0);
    // The object's rectangle is the whole column; its own 5 and 95 percent are kept in Pos and do
    // not narrow it.
    EXPECT_EQ(cell.Content.Rect, (TPixelRect { 0, 0, 300, 20 }));
    EXPECT_DOUBLE_EQ(cell.Content.Pos.LeftPercent, 5);
    // 9 is not a known role, so the object is listed with the others but gets no entry among the
    // roles.
    report.ReadCrossTabObject(QStringLiteral("[类型^9][名称^x]"));
    EXPECT_EQ(report.Lists().CrossTabs.size(), 2u);
    EXPECT_EQ(report.Lists().CrossTabRoles.at(2).size(), 1);
    EXPECT_EQ(report.Lists().CrossTabRoles.count(9), 0u);
    // The column count divides by this width, so 0 must end in a readable error and not in a
    // division by zero.
    report.CrossTab.MinWidth = 0;
    EXPECT_TRUE(errorOf([&] {
        report.ReadCrossTabObject(QStringLiteral("[类型^2][表栏ID^7]"));
    }).contains(QStringLiteral("最小宽度为 0")));
}

TEST(KeyLists, ChartsNeedATypeBeforeTheirSettings)
{
    TPrintComXML report;
    report.ReadFieldObject(QStringLiteral("[ID^3]"), 1);
    report.ReadFieldObject(QStringLiteral("[ID^4]"), 1);
    // The title comes with no type before it. Reading stops there without an error: the name is
    // kept, no chart is created and the ID that follows is not taken.
    report.ReadChartObject(QStringLiteral("[名称^c][主标题^产值][ID^5]"));
    // Field 99 does not exist but keeps its place as a null pointer, so the third entry is still
    // field 4. Code that walks DataFields has to allow for null.
    report.ReadChartObject(QStringLiteral("[类型^1][图例^右][数据字段^3|99|4]"));
    // The mark setting 7 leaves ValueMarks at 0, and the fourth grid switch, which the text omits,
    // stays off.
    report.ReadChartObject(QStringLiteral("[类型^0][数据标记^7][网格^T|F|T]"));
    const TFigRec& none = *report.Lists().Charts.at(0);
    EXPECT_EQ(none.Name, QStringLiteral("c"));
    EXPECT_FALSE(none.Chart);
    EXPECT_EQ(none.ID, -1); // reading ended at 主标题
    const TFigRec& line = *report.Lists().Charts.at(1);
    ASSERT_TRUE(line.Chart);
    EXPECT_EQ(line.Chart->ChartType, 1);
    EXPECT_EQ(line.Chart->LegendPosition, 5);
    EXPECT_EQ(line.DataFields, (QList<TFieldRec*> { report.FindFieldByID(3), nullptr, report.FindFieldByID(4) }));
    const TFigRec& bar = *report.Lists().Charts.at(2);
    EXPECT_EQ(bar.Chart->ValueMarks, 0);
    EXPECT_TRUE(bar.Chart->Grid[0]);
    EXPECT_FALSE(bar.Chart->Grid[1]);
    EXPECT_TRUE(bar.Chart->Grid[2]);
    EXPECT_FALSE(bar.Chart->Grid[3]);
    report.ReadFormulaObject(QStringLiteral("[名称^合计][ID^1][表达式^SUM(3)]"));
    EXPECT_EQ(report.Lists().Formulas.at(0)->Expression, QStringLiteral("SUM(3)"));
}

TEST(TemplateLists, FindersGettersAndClearing)
{
    TPrintComXML report;
    report.ReadColumnHeadObject(QStringLiteral("[ID^5][名称^头]"));
    report.ReadColumnFootObject(QStringLiteral("[ID^5][名称^尾]"));
    report.ReadColumnFootObject(QStringLiteral("[ID^6][名称^尾6]"));
    // Starts at a value the finder does not return, so each check below proves that it was
    // written.
    int where = -9;
    // ID 5 exists in both lists. Column heads are searched first, so the head wins and the place
    // is 0; a hit among the column feet gives 1, and no hit gives -1 with a null result.
    EXPECT_EQ(report.FindColumnByID(5, &where)->Name, QStringLiteral("头"));
    EXPECT_EQ(where, 0);
    EXPECT_EQ(report.FindColumnByID(6, &where)->Name, QStringLiteral("尾6"));
    EXPECT_EQ(where, 1);
    EXPECT_EQ(report.FindColumnByID(8, &where), nullptr);
    EXPECT_EQ(where, -1);
    report.ReadShapeObject(QStringLiteral("[名称^l1][类型^1]"));
    report.ReadShapeObject(QStringLiteral("[名称^r][类型^2]"));
    report.ReadShapeObject(QStringLiteral("[名称^l2][类型^1]"));
    // Starts with a leftover entry to show that the getter empties the list before filling it. The
    // results keep reading order, so l2 comes second.
    QList<TPicRec*> lines { nullptr };
    report.GetShapesByType(1, &lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1)->Name, QStringLiteral("l2"));
    report.ReadFieldObject(QStringLiteral("[名称^f][ID^1]"), -1);
    // The pointers in lines belong to records of the template being cleared, so the list is filled
    // again before it is looked at.
    report.ClearTemplate();
    EXPECT_EQ(report.FindFieldByID(1), nullptr);
    QList<TColumnRec*> heads;
    report.GetColumnHeadObjects(&heads);
    EXPECT_TRUE(heads.isEmpty());
    report.GetShapesByType(1, &lines);
    EXPECT_TRUE(lines.isEmpty());
    // A null list has to be tolerated. There is nothing to compare; the test passes if the call
    // returns.
    report.GetColumnHeadObjects(nullptr);
}

// The caller supplies the document and has to keep it alive, since the returned element refers to
// a node in its tree.
QDomElement stripElement(QDomDocument& doc, const QString& xml)
{
    EXPECT_TRUE(doc.setContent(xml));
    return doc.documentElement();
}

TEST(VerticalColumn, StripsStandAtAnEdgeWithLayersFromTheRight)
{
    TPrintComXML report;
    QDomDocument doc;
    const QDomElement right = stripElement(doc,
        QStringLiteral("<表竖栏 位置=\"\" 宽度=\"1.5\" 层数=\"3\">"
                       "<表竖栏信息 内容=\"[名称^a][上下层^1|1][左右位置^0|100]\"/>"
                       "<表竖栏信息 内容=\"[名称^b][上下层^3|1][左右位置^0|50]\"/>"
                       "<表竖栏信息 内容=\"\"/></表竖栏>"));
    TVerticalColumn strip(report);
    // The last argument is pixels per centimetre, about 37.8, so 1.5 cm gives 57 pixels and the
    // strip runs from 753 - 57 = 696 to the right edge.
    strip.ReadFromXml(right, { 38, 57, 753, 1082 }, 96 / 2.54);
    EXPECT_TRUE(strip.isRightSide());
    EXPECT_EQ(strip.Rect, (TPixelRect { 696, 57, 753, 1082 }));
    ASSERT_EQ(strip.HeadItems.size(), 2u);
    // Three layers share the 57 pixels, 19 each, counted from the right: layer 1 is 734 to 753 and
    // layer 3 is 696 to 715. 左右位置 runs down the strip, so 50 percent of its 1025 pixels ends the
    // second item at 57 + 512 = 569.
    EXPECT_EQ(strip.HeadItems.at(0)->Rect, (TPixelRect { 734, 57, 753, 1082 }));
    EXPECT_EQ(strip.HeadItems.at(1)->Rect, (TPixelRect { 696, 57, 715, 569 }));
    // Moving an edge does not rescale the items. Both start at the top and follow it to 100; only
    // the first reaches the bottom, so the second still ends at 569.
    strip.MoveTop(100);
    strip.MoveBottom(1000);
    EXPECT_EQ(strip.HeadItems.at(0)->Rect, (TPixelRect { 734, 100, 753, 1000 }));
    EXPECT_EQ(strip.HeadItems.at(1)->Rect, (TPixelRect { 696, 100, 715, 569 }));

    QDomDocument leftDoc;
    TVerticalColumn left(report);
    // One centimetre rounds to 38 pixels, giving 38 to 76 at the left edge, and the top is pushed
    // down by another 38, from 57 to 95.
    left.ReadFromXml(stripElement(leftDoc, QStringLiteral("<表竖栏 位置=\"左\" 宽度=\"1\" 上缩位=\"1\"/>")),
        { 38, 57, 753, 1082 }, 96 / 2.54);
    EXPECT_EQ(left.Rect, (TPixelRect { 38, 95, 76, 1082 }));

    QDomDocument badDoc;
    TVerticalColumn bad(report);
    // The width is divided among the layers, so a strip with 0 layers is refused while it is read.
    EXPECT_THROW(bad.ReadFromXml(
                     stripElement(badDoc, QStringLiteral("<表竖栏 宽度=\"1\" 层数=\"0\"/>")), { 38, 57, 753, 1082 }, 1),
        EPrintComError);
}

} // namespace
