// Templates read from their XML form, written back and read again: three
// small templates of our own (a flow list, a master/detail statement, a
// cross table), the same in GB18030, and damaged copies of each.
#include "printcom/template/KeyListWriter.h"
#include "printcom/template/TPrintComXML.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedInteraction.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Expectations here don't stop the run: if the fixture can't be opened, the failure names it and
// an empty array goes back to the caller. LoadFromStream refuses an empty array too, so the
// caller's own check on the load then stops that test.
QByteArray dataFile(const char* name)
{
    QFile file(QStringLiteral(QM_PRINTCOM_DATA "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Order is left, top, right, bottom, so a page of { 38, 57, 753, 1082 } becomes "38,57,753,1082".
// Two edges swapped on reading therefore show up as different text in dump().
QString rectText(const TPixelRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// Everything the template holds, reals with two decimals, one line each.
QStringList dump(const TPrintComXML& report)
{
    // Equality of two templates is judged by comparing these lists, so a property missing here can
    // change in a round trip without a test noticing. A new field of a record belongs either in
    // its key list or in a line of its own. Rectangles are appended after the key lists because
    // they are computed pixels and would otherwise go unchecked.
    QStringList lines;
    const TTemplateSettings& s = report.Settings;
    // The six strings passed to one arg() call fill %6 to %11 together, so the page rectangle, the
    // unit and the four margins must stay in that order. The calls before and after it fill the
    // lowest markers still left: %1 to %5 first, then %12 and %13.
    lines << QStringLiteral("%1 v%2.%3 %4x%5 page %6 unit %7 margins %8,%9,%10,%11 columns %12 layout %13")
                 .arg(s.TemplateName)
                 .arg(s.VersionMajor)
                 .arg(s.VersionMinor)
                 .arg(s.PageWidth)
                 .arg(s.PageHeight)
                 .arg(rectText(s.PageRect), s.UnitName, FormatTemplateReal(s.MarginLeft),
                     FormatTemplateReal(s.MarginRight), FormatTemplateReal(s.MarginTop),
                     FormatTemplateReal(s.MarginBottom))
                 .arg(s.ColumnsPerPage)
                 .arg(s.LayoutKind);
    const TTemplateBands& b = report.Bands;
    // The bands are listed through pointers because they share the TBand interface. The flow band
    // is printed apart below, since it has a row count and row height where the others have
    // layers.
    for (const TBand* band : { &b.Title, &b.TableHead, &b.ColumnHead, &b.ColumnFoot, &b.TableFoot, &b.Totals }) {
        lines << QStringLiteral("band %1 layers %2 of %3")
                     .arg(rectText(band->Rect))
                     .arg(band->LayerCount)
                     .arg(FormatTemplateReal(band->LayerHeight));
    }
    lines << QStringLiteral("flow %1 rows %2 of %3 shifts %4 %5")
                 .arg(rectText(b.Flow.Rect))
                 .arg(b.Flow.RowsPerPage)
                 .arg(FormatTemplateReal(b.Flow.RowHeight))
                 .arg(b.GrandTotalShift)
                 .arg(b.BillTotalShift);
    // Holds a reference into the report, so the report must outlive the loops, as it does here
    // through the parameter.
    const TTemplateLists& l = report.Lists();
    for (const auto& p : l.Params)
        lines << QStringLiteral("param ") + ParamKeyList(*p);
    for (const auto& f : l.Fields)
        lines << QStringLiteral("field %1 %2 %3 %4").arg(f->Name).arg(f->ID).arg(f->DataType).arg(f->IsIDField);
    for (const auto& o : l.Titles)
        lines << TitleKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.TableHeads)
        lines << HeadKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.TableFoots)
        lines << HeadKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.ColumnHeads)
        lines << ColumnKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.ColumnFoots)
        lines << ColumnKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.BillObjects)
        lines << QStringLiteral("bill ") + ContentKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.FlowObjects)
        lines << QStringLiteral("flow ") + ContentKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.Groups)
        lines << QStringLiteral("group %1 %2 %3").arg(o->Name, rectText(o->GroupRect), rectText(o->Rect));
    for (const auto& o : l.Sums)
        lines << SumKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.PageNos)
        lines << PageNoKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.Shapes)
        lines << ShapeKeyList(*o) + rectText(o->Rect);
    for (const auto& o : l.CrossTabs)
        lines << CrossTabKeyList(*o) + rectText(o->Content.Rect);
    for (const auto& o : l.Charts)
        lines << QStringLiteral("chart %1 %2 %3").arg(o->Name, rectText(o->Rect)).arg(o->DataFields.size());
    for (const auto& o : l.Formulas)
        lines << QStringLiteral("formula %1 %2").arg(o->Name, o->Expression);
    for (const auto& area : l.Areas) {
        lines << QStringLiteral("area %1 %2 items %3").arg(area->Name).arg(area->Layers).arg(area->Items.size());
        // An item is printed by whichever of its text, sum or column record is set, tried in that
        // order. One with none of the three still gives a line with its kind and an empty key
        // list, so items of unknown kind are compared by number and position as well.
        for (const TAreaItem& item : area->Items) {
            QString keys = item.Text ? TextItemKeyList(*item.Text)
                : item.Sum           ? SumKeyList(*item.Sum)
                : item.Column        ? ColumnKeyList(*item.Column)
                                     : QString();
            lines << QStringLiteral("  item %1 %2").arg(item.Kind).arg(keys);
        }
    }
    for (const auto& strip : l.VerticalColumns)
        lines << QStringLiteral("strip %1 %2").arg(strip->Side, rectText(strip->Rect));
    return lines;
}

// Expected pixel layout of one fixture. The members are filled by position in the table below, so
// their order is part of the data: the bands run from the top of the page to its bottom, with
// totals and column foot between the flow band and the table foot.
struct BandCase {
    const char* file;
    TPixelRect page;
    TPixelRect title, tableHead, columnHead, flow, totals, columnFoot, tableFoot;
    int rowsPerPage;
};

TEST(TemplateXml, OurTemplatesLoadWithTheBandsExpected)
{
    // In these numbers a band starts where the one before it ends, and an absent band keeps its
    // place with no height. In flow_list.xml the title runs 57 to 114, the table head to 152, the
    // column head to 190 and the flow band to 1044; totals and column foot are both 1044 to 1044,
    // and the table foot closes the page at 1082. A change to one height therefore moves the edges
    // of its neighbours too.
    const BandCase cases[] = {
        { "flow_list.xml", { 38, 57, 753, 1082 }, { 38, 57, 753, 114 }, { 38, 114, 753, 152 }, { 38, 152, 753, 190 },
            { 38, 190, 753, 1044 }, { 38, 1044, 753, 1044 }, { 38, 1044, 753, 1044 }, { 38, 1044, 753, 1082 }, 32 },
        { "master_detail.xml", { 76, 38, 1063, 753 }, { 76, 38, 1063, 83 }, { 76, 83, 1063, 113 },
            { 76, 113, 1063, 158 }, { 76, 158, 1063, 670 }, { 76, 670, 1063, 715 }, { 76, 715, 1063, 715 },
            { 76, 715, 1063, 753 }, 23 },
        { "cross_tab.xml", { 38, 38, 1082, 1546 }, { 38, 38, 1082, 38 }, { 38, 38, 1082, 38 }, { 38, 38, 1082, 76 },
            { 38, 76, 1082, 1546 }, { 38, 1546, 1082, 1546 }, { 38, 1546, 1082, 1546 }, { 38, 1546, 1082, 1546 }, 49 },
    };
    for (const BandCase& c : cases) {
        // Names the fixture in a failure message, since the same expectations run for three files.
        SCOPED_TRACE(c.file);
        TPrintComXML report;
        ASSERT_TRUE(report.LoadFromStream(dataFile(c.file))) << report.LastError().toStdString();
        EXPECT_EQ(report.Settings.PageRect, c.page);
        EXPECT_EQ(report.Bands.Title.Rect, c.title);
        EXPECT_EQ(report.Bands.TableHead.Rect, c.tableHead);
        EXPECT_EQ(report.Bands.ColumnHead.Rect, c.columnHead);
        EXPECT_EQ(report.Bands.Flow.Rect, c.flow);
        EXPECT_EQ(report.Bands.Totals.Rect, c.totals);
        EXPECT_EQ(report.Bands.ColumnFoot.Rect, c.columnFoot);
        EXPECT_EQ(report.Bands.TableFoot.Rect, c.tableFoot);
        EXPECT_EQ(report.Bands.Flow.RowsPerPage, c.rowsPerPage);
        // A template without strips gets one right-hand strip of no width.
        ASSERT_EQ(report.Lists().VerticalColumns.size(), 1u);
        EXPECT_EQ(report.Lists().VerticalColumns.at(0)->Rect.width(), 0);
    }
}

TEST(TemplateXml, FlowListObjects)
{
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(dataFile("flow_list.xml")));
    EXPECT_EQ(report.Settings.TemplateName, QStringLiteral("变更令清单"));
    EXPECT_EQ(report.Settings.VersionMinor, 2);
    EXPECT_EQ(report.Settings.LayoutKind, 2);
    // The flow band is shared out evenly over its whole rows: 190 to 1044 is 854 pixels, over 32
    // rows 26.6875 each. The height as the template states it is kept beside it as text, so
    // writing back need not go through the rounded pixel figure.
    EXPECT_DOUBLE_EQ(report.Bands.Flow.RowHeight, 854.0 / 32);
    EXPECT_EQ(report.Bands.Flow.RowHeightText, QStringLiteral("0.7"));
    ASSERT_EQ(report.Lists().FlowQueries.size(), 1u);
    // XML can't hold a bare "<" in text or attribute values, so this also shows that the escaped
    // character comes back as itself.
    EXPECT_EQ(report.Lists().FlowQueries.at(0)->SQL, QStringLiteral("select * from BGL where Num <= 100"));
    EXPECT_EQ(report.Lists().FlowFields.size(), 3);
    EXPECT_EQ(report.Lists().FlowParams.size(), 1);
    // The table head is 38 pixels high, 114 to 152, in two layers of 19. The second object stands
    // in the lower layer, from 114 + 19 = 133 to 152.
    EXPECT_EQ(report.Bands.TableHead.LayerHeight, 19);
    EXPECT_EQ(report.Lists().TableHeads.at(1)->Rect, (TPixelRect { 396, 133, 753, 152 }));
    const TContentRec& amount = *report.Lists().FlowObjects.at(2);
    // Compares pointers: the object must refer to the very column record that the report finds
    // under ID 13, not to an equal one.
    EXPECT_EQ(amount.Column, report.FindColumnByID(13));
    // The rectangle takes its top and bottom from the column head band, 152 to 190, although the
    // object belongs to the flow band that begins at 190. Code that draws rows can't use these as
    // row positions.
    EXPECT_EQ(amount.Rect, (TPixelRect { 468, 152, 753, 190 }));
    EXPECT_EQ(amount.ShowInfo.ThousandSep, QStringLiteral(","));
    EXPECT_EQ(report.Lists().MergeObjects.size(), 1);
    EXPECT_EQ(report.Lists().Titles.at(0)->Font.Name, QStringLiteral("黑体"));
}

TEST(TemplateXml, MasterDetailObjects)
{
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(dataFile("master_detail.xml"))) << report.LastError().toStdString();
    const TTemplateLists& l = report.Lists();
    // A4 lying on its side at 96 pixels to the inch: 29.7 cm gives 1123 and 21 cm gives 794.
    EXPECT_EQ(report.Settings.PageWidth, 1123);
    EXPECT_EQ(report.Settings.PageHeight, 794);
    EXPECT_EQ(report.Settings.TempFolderText, QStringLiteral("C:\\work"));
    EXPECT_EQ(report.Settings.DbInfo.ServerName, QStringLiteral("srv"));
    EXPECT_EQ(l.BillDatasets.size(), 1u);
    EXPECT_EQ(l.FlowDatasets.at(0)->Name, QStringLiteral("Details"));
    // Master and detail are linked by field records, compared as pointers; the IDs 10 and 20 in
    // the template must have been resolved to the records that FindFieldByID returns.
    EXPECT_EQ(l.MasterKeyFields, QList<TFieldRec*> { report.FindFieldByID(10) });
    EXPECT_EQ(l.DetailKeyFields, QList<TFieldRec*> { report.FindFieldByID(20) });
    EXPECT_EQ(l.TableHeads.at(1)->Param, report.FindParamByID(2));
    EXPECT_EQ(report.FindParamByID(2)->Value, QVariant(3));
    // Bill totals: the shift takes back the bill-total layer.
    EXPECT_EQ(l.Sums.at(1)->Rect, (TPixelRect { 619, 692, 1063, 715 }));
    // The totals band runs from 670 to 715 and the bill total takes its lower layer, 692 to 715.
    // That layer is 23 pixels high, and the shift is the same amount with a minus sign.
    EXPECT_EQ(report.Bands.BillTotalShift, -23);
    EXPECT_TRUE(l.Sums.at(1)->Capital);
    ASSERT_EQ(l.Groups.size(), 1u);
    // The group is judged by the field that also serves as the detail key, ID 20, and must share
    // its record.
    EXPECT_EQ(l.Groups.at(0)->JudgeField, report.FindFieldByID(20));
    EXPECT_EQ(l.Groups.at(0)->GroupRect.Right, 619);
    EXPECT_EQ(l.WrappedFlowObjects.size(), 2);
    EXPECT_EQ(l.PageNos.at(0)->Rect, (TPixelRect { 866, 715, 1063, 753 }));
    EXPECT_TRUE(l.PageNos.at(0)->MovesWithFlow);
    // Top and bottom are equal, so the shape is a level line. A height of zero is a proper value
    // here and must not be taken for an empty rectangle.
    EXPECT_EQ(l.Shapes.at(0)->Rect, (TPixelRect { 76, 78, 1063, 78 }));
    ASSERT_EQ(l.Areas.size(), 1u);
    const TActiveAreaRec& area = *l.Areas.at(0);
    EXPECT_EQ(area.UpperArea, QStringLiteral("表尾"));
    // Asserted because the items are read by index from here on.
    ASSERT_EQ(area.Items.size(), 6u);
    // Kinds in the order the items stand in the template. The last is -1 and still has its place
    // in the list, so items are neither sorted nor dropped by kind.
    const int kinds[] = { 0, 1, 3, 7, 6, -1 };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(area.Items.at(i).Kind, kinds[i]) << i;
    EXPECT_EQ(area.Items.at(1).Text->Param, report.FindParamByID(1));
    EXPECT_EQ(area.Items.at(2).Sum->ShowInfo.Precision, 2);
    // These two items carry no text record, so code that walks the items has to test the pointer
    // before using it.
    EXPECT_FALSE(area.Items.at(4).Text || area.Items.at(5).Text);
    // Starts at -1 so that a value left unset would fail the check. The 2 expected below is not
    // the position of the item within its area, which is 3.
    int where = -1;
    EXPECT_EQ(report.FindColumnByID(31, &where), area.Items.at(3).Column.get());
    EXPECT_EQ(where, 2);
    // Compares addresses, so the lookup must return the area held in the list itself and not a
    // copy.
    EXPECT_EQ(report.FindAreaOfColumn(31), &area);
}

TEST(TemplateXml, CrossTabObjects)
{
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(dataFile("cross_tab.xml"))) << report.LastError().toStdString();
    EXPECT_EQ(report.Settings.LayoutKind, 5);
    EXPECT_TRUE(report.CrossTab.Mode);
    EXPECT_TRUE(report.CrossTab.HorizontalSum);
    EXPECT_FALSE(report.CrossTab.HorizontalFill);
    EXPECT_EQ(report.CrossTab.DisplayOrder, 1);
    // The flow band of this template runs from 76 to 1546, 1470 pixels, which its 49 rows divide
    // without remainder.
    EXPECT_DOUBLE_EQ(report.Bands.Flow.RowHeight, 30);
    EXPECT_EQ(report.CrossTab.ColumnsPerPage, 11);
    // Like the rows, the repeated columns share out the room they have: 835 pixels over 11 columns
    // is about 75.91, so the width stays a real number and must not be cut to whole pixels.
    EXPECT_DOUBLE_EQ(report.CrossTab.ColumnWidth, 835.0 / 11);
    const TTemplateLists& l = report.Lists();
    EXPECT_EQ(l.CrossTabs.size(), 4u);
    // Three lists of one object can hold at most three of the four, so at least one cross table
    // object is found in none of these roles.
    for (const int role : { 0, 1, 2 })
        EXPECT_EQ(l.CrossTabRoles.at(role).size(), 1) << role;
    EXPECT_EQ(l.CrossTabs.at(2)->Content.SpecialBorder.Color[TBorderRec::Top], 255);
    EXPECT_EQ(l.Charts.at(0)->Rect, (TPixelRect { 38, 38, 1082, 76 }));
    EXPECT_EQ(l.Charts.at(0)->DataFields.size(), 2);
    // The second data field has no record but keeps its entry as a null pointer. The positions
    // stay as in the template, and whoever walks DataFields must check for null.
    EXPECT_EQ(l.Charts.at(0)->DataFields.at(1), nullptr);
    ASSERT_EQ(l.Formulas.size(), 2u);
    // formulas are compiled once the whole template is read, fields included
    TPrintComFormula& doubling = *l.Formulas.at(1);
    ASSERT_TRUE(doubling.Compiled && doubling.SyntaxOK) << doubling.ErrorText.toStdString();
    TFieldRec* amount = report.FindFieldByID(3);
    // Makes room for two values first; assigning to Values[0] and Values[1] needs those elements
    // to exist.
    SetValueCount(*amount, 2);
    amount->Values[0] = 1.5;
    amount->Values[1] = 4.0;
    // The formula reads and writes the same field, value by value and in place: 1.5 becomes 3.0
    // and 4.0 becomes 8.0. A second call would therefore double them again.
    doubling.Calculate();
    EXPECT_EQ(amount->Values.at(0).toDouble(), 3.0);
    EXPECT_EQ(amount->Values.at(1).toDouble(), 8.0);
}

TEST(TemplateXml, TheSameTemplateInGb18030LoadsIdentically)
{
    TPrintComXML utf8;
    TPrintComXML gb;
    ASSERT_TRUE(utf8.LoadFromStream(dataFile("master_detail.xml")));
    const QByteArray gbBytes = dataFile("master_detail_gb.xml");
    // Guards the fixture: were the file saved again with another declaration, both loads would
    // read the same encoding and the comparison below would show nothing.
    ASSERT_TRUE(gbBytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    ASSERT_TRUE(gb.LoadFromStream(gbBytes)) << gb.LastError().toStdString();
    EXPECT_EQ(dump(gb), dump(utf8));
    // Written back in its own encoding, it reads back the same.
    QByteArray written;
    ASSERT_TRUE(gb.SaveToStream(written));
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    // A writer that kept the GB2312 declaration but put out UTF-8 bytes would pass the check
    // before this one. The UTF-8 bytes of a word used in the template must therefore be absent.
    EXPECT_FALSE(written.contains(QStringLiteral("计量").toUtf8()));
    TPrintComXML again;
    ASSERT_TRUE(again.LoadFromStream(written));
    EXPECT_EQ(dump(again), dump(utf8));
}

// Saves every object and setting through the writer.
void saveEverything(TPrintComXML& report)
{
    // The loops below run over the report's own lists while calling its Save methods, so those
    // methods must not add or remove entries in them. Fields, groups, charts and formulas have no
    // call here; the round trip shows that they come through without one.
    const TTemplateLists& l = report.Lists();
    for (const auto& o : l.Sums)
        report.SaveSumObject(o.get());
    // The first argument tells the two places apart: 0 for column heads, 1 for column feet.
    // SaveHeadFootObject below uses the same numbers for table heads and table feet, and passing
    // the wrong one would store the object under the other section.
    for (const auto& o : l.ColumnHeads)
        report.SaveColumnObject(0, o.get());
    for (const auto& o : l.ColumnFoots)
        report.SaveColumnObject(1, o.get());
    for (const auto& o : l.FlowObjects)
        report.SaveFlowObject(o.get());
    for (const auto& o : l.BillObjects)
        report.SaveBillObject(o.get());
    for (const auto& o : l.CrossTabs)
        report.SaveCrossTabObject(o.get());
    for (const auto& o : l.Titles)
        report.SaveTitleObject(o.get());
    for (const auto& o : l.TableHeads)
        report.SaveHeadFootObject(0, o.get());
    for (const auto& o : l.TableFoots)
        report.SaveHeadFootObject(1, o.get());
    for (const auto& o : l.Shapes)
        report.SaveFigureObject(o.get());
    for (const auto& o : l.PageNos)
        report.SavePageNoObject(o.get());
    // This list holds plain pointers, not owning ones, so they are passed on without get().
    for (TParamRec* p : l.IndependentParams)
        report.SaveParamObject(p);
    for (const auto& area : l.Areas) {
        // Items are passed on whatever their kind, including those with no text, sum or column
        // record.
        for (const TAreaItem& item : area->Items)
            report.SaveActiveArea(&item);
    }
    report.SaveDisplayAdjust();
    // The margins are numbered 0 to 3, so -1 names none of them. As dump() prints all four, the
    // comparison after the round trip shows that the 0 given here did not overwrite one.
    report.SaveMargin(-1, 0);
}

TEST(TemplateXml, WrittenBackTemplatesReadBackEqual)
{
    for (const char* file : { "flow_list.xml", "master_detail.xml", "cross_tab.xml" }) {
        SCOPED_TRACE(file);
        TPrintComXML report;
        ASSERT_TRUE(report.LoadFromStream(dataFile(file)));
        // Taken before anything is saved. Otherwise a Save method that altered the records in
        // memory would change both sides of the comparison and go unnoticed.
        const QStringList before = dump(report);
        saveEverything(report);
        QByteArray written;
        ASSERT_TRUE(report.SaveToStream(written));
        TPrintComXML again;
        ASSERT_TRUE(again.LoadFromStream(written)) << again.LastError().toStdString();
        EXPECT_EQ(dump(again), before);
    }
}

TEST(TemplateXml, RealsAreWrittenWithTwoDecimals)
{
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(dataFile("flow_list.xml")));
    TColumnRec* column = report.FindColumnByID(12);
    // Three decimals are read without loss; the rounding seen further down comes from writing.
    EXPECT_DOUBLE_EQ(column->Pos.RightPercent, 60.125);
    // Both 0.125 and 60.125 are exact in binary, so they are true ties at the second decimal. They
    // must go up, to 0.13 and 60.13; rounding to even would give 0.12 and 60.12.
    column->Font.Angle = 0.125;
    report.SaveColumnObject(0, column);
    QByteArray written;
    report.SaveToStream(written);
    TPrintComXML again;
    ASSERT_TRUE(again.LoadFromStream(written));
    EXPECT_DOUBLE_EQ(again.FindColumnByID(12)->Pos.RightPercent, 60.13);
    EXPECT_DOUBLE_EQ(again.FindColumnByID(12)->Font.Angle, 0.13);
}

// The display options stand in every written key list in the same order,
// with the object's own keys between them where its kind has them.
TEST(TemplateXml, DisplayOptionsAreWrittenInTheirOrder)
{
    // The flags and texts are given values that can be told apart in the output, so an option
    // written under the wrong key or left out shows in the expected strings. The same record goes
    // into five kinds of object.
    TShowInfoRec show;
    show.Shrink = false;
    show.ShowZero = false;
    show.Precision = 3;
    show.Prefix = QStringLiteral("p");
    show.Suffix = QStringLiteral("s");
    show.ThousandSep = QStringLiteral(",");
    show.FillZero = false;
    show.WrapText = true;
    show.Narrow = true;
    TSumRec sum;
    sum.ShowInfo = show;
    TTextRec text;
    text.ShowInfo = show;
    THeadRec head;
    head.ShowInfo = show;
    TContentRec content;
    content.ShowInfo = show;
    TCrossContentRec cross;
    cross.Content.ShowInfo = show;
    // The closing group of options, which the kinds below share. What stands before it differs:
    // sums put [显示^T] in between, contents put [固化^F], table heads have no prefix or suffix, and
    // texts follow on directly.
    const QString tail = QStringLiteral("[千分位^,][补0^F][自动折行^T][窄行输出^T]");
    // The expected strings are searched for as one unbroken run, so order and adjacency are both
    // checked while the keys outside the run stay free. The cross table appears twice because keys
    // of its own separate the two groups of options, and one run can't cover both.
    const struct {
        QString written;
        QString expected;
    } cases[] = {
        { SumKeyList(sum),
            QStringLiteral("[缩放^F][显示0^F][精度^3][前缀^p][后缀^s][显示^T]") + tail + QStringLiteral("[大写^F]") },
        { TextItemKeyList(text), QStringLiteral("[缩放^F][显示0^F][精度^3][前缀^p][后缀^s]") + tail },
        { HeadKeyList(head), QStringLiteral("[缩放^F][显示0^F][精度^3]") + tail },
        { ContentKeyList(content), QStringLiteral("[缩放^F][显示0^F][精度^3][前缀^p][后缀^s][固化^F]") + tail },
        { CrossTabKeyList(cross), QStringLiteral("[缩放^F][显示0^F][精度^3][前缀^p][后缀^s][固化^F]") },
        { CrossTabKeyList(cross), QStringLiteral("[显示事件标示^-1]") + tail },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.written.contains(c.expected)) << c.written.toStdString();
}

// A section that is missing comes back as a null element, whose attributes read as empty strings,
// so a wrong name fails a comparison instead of crashing. The document is shared between calls and
// refilled by the next one; the tests finish with the elements of one section before asking for
// another.
QDomElement sectionOf(const QByteArray& xml, const QString& name)
{
    static QDomDocument doc;
    doc.setContent(xml);
    return doc.documentElement().firstChildElement(name);
}

TEST(TemplateXml, WriterSettingsAndObjects)
{
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(dataFile("flow_list.xml")));
    // All four margins get 2, then the one at index 2 gets 1.5. The result
    // "[2.00][2.00][1.50][2.00]" shows that the index is the place in the list and that a later
    // call changes its own place and no other.
    for (int i = 0; i < 4; ++i)
        report.SaveMargin(i, 2);
    report.SaveMargin(2, 1.5);
    report.SetPaperName(QStringLiteral("A4"));
    report.SetPageOrientation(QStringLiteral("横"));
    // Layers first, then height. The height is a number and is written with two decimals, "2.50",
    // whereas the flow row height is handed over as text and stored as given, "0.8".
    report.SaveTitleArea(3, 2.5);
    report.SaveFlowRowHeight(QStringLiteral("0.8"));
    // Reading a key list appends the new object to the list, which is why the next line finds it
    // at the back. The keys left out take defaults, and the writer puts them out in full: empty
    // content, and -1 for the field and parameter IDs.
    report.ReadTitleObject(QStringLiteral("[名称^副标题][ID^2][对齐^左]"));
    report.SaveTitleObject(report.Lists().Titles.back().get());
    report.ReadSumObject(QStringLiteral("[名称^合计][类型^1]"));
    report.SaveSumObject(report.Lists().Sums.back().get());
    report.DeleteSumObject(7); // no object of that type: nothing changes
    QByteArray written;
    ASSERT_TRUE(report.SaveToStream(written));
    const QDomElement main = sectionOf(written, QStringLiteral("主表信息"));
    EXPECT_EQ(main.attribute(QStringLiteral("页边距")), QStringLiteral("[2.00][2.00][1.50][2.00]"));
    EXPECT_EQ(main.attribute(QStringLiteral("页面信息")), QStringLiteral("[A4][横]"));
    const QDomElement titles = sectionOf(written, QStringLiteral("表题信息"));
    EXPECT_EQ(titles.attribute(QStringLiteral("高度")), QStringLiteral("2.50"));
    EXPECT_EQ(titles.attribute(QStringLiteral("层数")), QStringLiteral("3"));
    // The new title has to follow the existing one in the document as it does in the list.
    EXPECT_EQ(titles.lastChildElement().tagName(), QStringLiteral("表题"));
    EXPECT_TRUE(titles.lastChildElement()
                    .attribute(QStringLiteral("内容"))
                    .startsWith(QStringLiteral("[名称^副标题][ID^2][内容^][指标ID^-1][参数ID^-1]")));
    const QString sum
        = sectionOf(written, QStringLiteral("合计信息")).firstChildElement().attribute(QStringLiteral("内容"));
    EXPECT_TRUE(sum.contains(QStringLiteral("[指标ID^-1][参数ID^-1][类型^1]"))) << sum.toStdString();
    EXPECT_EQ(sectionOf(written, QStringLiteral("流水显示对象信息")).attribute(QStringLiteral("层高")),
        QStringLiteral("0.8"));

    TPrintComXML again;
    ASSERT_TRUE(again.LoadFromStream(written));
    // The saved paper and orientation take effect on reading: A4 turned to lie on its side is 1123
    // pixels wide, where upright it would be 794.
    EXPECT_EQ(again.Settings.PageWidth, 1123);
    EXPECT_EQ(again.Lists().Titles.size(), 2u);
    // The argument is the type of the sum, not its index: the 1 matches [类型^1] above. It was the
    // one sum in the template, so the section is left without children.
    again.DeleteSumObject(1);
    again.DeleteTitleObject(again.Lists().Titles.front().get());
    // Saves into the array that still holds the earlier document. It must be replaced, not added
    // to, since two root elements in a row would not parse.
    again.SaveToStream(written);
    EXPECT_TRUE(sectionOf(written, QStringLiteral("合计信息")).firstChildElement().isNull());
    // With the first title deleted, the second moves up in both the list and the document. The
    // comparison would fail if the two had removed different ones.
    EXPECT_EQ(sectionOf(written, QStringLiteral("表题信息")).firstChildElement().attribute(QStringLiteral("内容")),
        TitleKeyList(*again.Lists().Titles.front()));
}

TEST(TemplateXml, TextsWithBracketsStillReadBack)
{
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(dataFile("flow_list.xml")));
    // Square brackets delimit the entries of a key list, so left as they are they would end the
    // content early. The writer turns them into their full-width forms: the list can be read
    // again, but the text does not return character for character, and the expected value below
    // has the wide brackets.
    report.Lists().Titles.front()->Content = QStringLiteral("变更令清单[第3期]");
    report.SaveTitleObject(report.Lists().Titles.front().get());
    QByteArray written;
    report.SaveToStream(written);
    TPrintComXML again;
    ASSERT_TRUE(again.LoadFromStream(written)) << again.LastError().toStdString();
    EXPECT_EQ(again.Lists().Titles.front()->Content, QStringLiteral("变更令清单［第3期］"));
}

// One way of spoiling a fixture and the error it must give. The message is the start of the
// expected text, not all of it, and what names the damage in a failure report.
struct DamageCase {
    const char* file;
    const char* what;
    std::function<QByteArray(QByteArray)> damage;
    const char* message;
};

// Checks first that the text to be replaced is there. Without this, an edit to a fixture could
// leave the bytes undamaged and the test would fail later for a reason hard to see. All
// occurrences are replaced, so the search text has to be specific enough.
QByteArray replaced(QByteArray bytes, const char* from, const char* to)
{
    EXPECT_TRUE(bytes.contains(from)) << from;
    return bytes.replace(QByteArray(from), QByteArray(to));
}

TEST(TemplateXml, DamagedTemplatesGiveTheirErrors)
{
    // Half the bytes leave elements unclosed, which makes the document malformed whatever its
    // content. The cut counts bytes, so it may also fall inside a character.
    auto cut = [](QByteArray b) { return b.left(b.size() / 2); };
    // Messages lead from the section to the object to the faulty entry, counting objects from 1:
    // the column head with ID 12 is the second in its section. Each fixture is cut short, given a
    // broken key list and given a bad number. The numbers fail in different ways: "0,7" has a
    // comma for the decimal point, "两" is a number in words, and "1e999" is well formed but too
    // large for a double.
    const DamageCase cases[] = {
        { "flow_list.xml", "cut", cut, "报表模板的 XML 格式有误" },
        { "flow_list.xml", "bad key list",
            [](QByteArray b) { return replaced(b, "[名称^变更令号][ID^12]", "[名称^变更令号][ID 12]"); },
            "“栏头信息”第 2 个对象（栏头信息）：栏头对象“变更令号”：项“[ID 12]”缺少“^”" },
        { "flow_list.xml", "bad number", [](QByteArray b) { return replaced(b, "层高=\"0.7\"", "层高=\"0,7\""); },
            "“流水显示对象信息”：“层高”的值“0,7”不是数字" },
        { "master_detail.xml", "cut", cut, "报表模板的 XML 格式有误" },
        { "master_detail.xml", "bad key list",
            [](QByteArray b) { return replaced(b, "[类型^2][指标ID^22]", "[类型^2[指标ID^22]"); },
            "“合计信息”第 2 个对象（合计）：合计对象：内容" },
        { "master_detail.xml", "bad number",
            [](QByteArray b) {
                // The search text runs over the line break into the first child element, so it
                // matches the area whose first child is a text and not other sections with the
                // same height and layer count.
                return replaced(b, "高度=\"1.2\" 层数=\"2\">\n      <文本", "高度=\"1.2\" 层数=\"两\">\n      <文本");
            },
            "“活动区域信息”的区域“签字栏”：“区域”：“层数”的值“两”不是整数" },
        { "cross_tab.xml", "cut", cut, "报表模板的 XML 格式有误" },
        { "cross_tab.xml", "bad key list",
            [](QByteArray b) { return replaced(b, "[类型^1][名称^期次]", "[类型^1][名称期次]"); },
            "“交叉字段信息”第 2 个对象（显示对象）：交叉字段对象：项“[名称期次]”缺少“^”" },
        { "cross_tab.xml", "bad number",
            [](QByteArray b) { return replaced(b, "最小宽度=\"2\"", "最小宽度=\"1e999\""); },
            "“交叉字段信息”：“最小宽度”的值“1e999”不是数字" },
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.what);
        // A fresh report for each case, so HasDocument() below tells about this load alone.
        TPrintComXML report;
        EXPECT_FALSE(report.LoadFromStream(c.damage(dataFile(c.file))));
        EXPECT_TRUE(report.LastError().startsWith(QString::fromUtf8(c.message))) << report.LastError().toStdString();
        // A load that fails partway leaves no document behind, even for damage found long after
        // the XML itself had parsed.
        EXPECT_FALSE(report.HasDocument());
    }
}

TEST(TemplateXml, AnEmptyStreamKeepsTheLoadedTemplate)
{
    TPrintComXML report;
    ASSERT_TRUE(report.LoadFromStream(dataFile("flow_list.xml")));
    // Unlike a damaged template, an empty stream is turned away before anything is cleared: the
    // call fails, yet document, objects and settings of the earlier load remain.
    EXPECT_FALSE(report.LoadFromStream(QByteArray()));
    EXPECT_TRUE(report.HasDocument());
    EXPECT_EQ(report.Lists().FlowObjects.size(), 3u);
    EXPECT_EQ(report.Settings.TemplateName, QStringLiteral("变更令清单"));
}

TEST(TemplateXml, MinimalDocuments)
{
    TPrintComXML report;
    // The least that loads here: paper, unit and margins to give a page, and a row height to
    // divide it. The root element is simply called t, so its name does not matter to the reader.
    const QByteArray minimal = QStringLiteral("<t><主表信息 页面信息=\"[A4][纵]\" 单位=\"厘米\" "
                                              "页边距=\"[1][1][1][1]\"/><流水显示对象信息 层高=\"0.7\"/></t>")
                                   .toUtf8();
    ASSERT_TRUE(report.LoadFromStream(minimal)) << report.LastError().toStdString();
    EXPECT_TRUE(report.Lists().FlowObjects.empty());
    QByteArray written;
    report.SaveToStream(written);
    QDomDocument doc;
    doc.setContent(written);
    // Two sections went in and twenty come out: the missing ones are added by the time the
    // document is written, so code reading a saved template finds them all, if empty.
    EXPECT_EQ(doc.documentElement().childNodes().size(), 20);
    // Without a page the flow band holds no row.
    EXPECT_FALSE(report.LoadFromStream(QByteArrayLiteral("<t/>")));
    EXPECT_TRUE(report.LastError().contains(QStringLiteral("行高不足 1 像素"))) << report.LastError().toStdString();
    // With a unit but still no page or row height the load fails at another check: the first
    // message says that a row is less than 1 pixel high, this one that the band has no room for a
    // row.
    EXPECT_FALSE(report.LoadFromStream(QStringLiteral("<t><主表信息 单位=\"厘米\"/></t>").toUtf8()));
    EXPECT_TRUE(report.LastError().contains(QStringLiteral("容不下一行"))) << report.LastError().toStdString();
}

TEST(TemplateXml, TemplateFilesLoadAndSaveThroughASideFile)
{
    TPrintComXML report;
    // The same path loads with 1 and is refused with 0, so it is the second argument that decides,
    // not the file.
    EXPECT_FALSE(report.LoadTemplateFromFile(QStringLiteral(QM_PRINTCOM_DATA "/flow_list.xml"), 0));
    ASSERT_TRUE(report.LoadTemplateFromFile(QStringLiteral(QM_PRINTCOM_DATA "/flow_list.xml"), 1));
    // The folder and the copy in it are removed when this object goes out of scope, so it must
    // live until the copy has been read.
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copy.xml"));
    ASSERT_TRUE(report.SaveTemplateToFile(copy));
    TPrintComXML again;
    ASSERT_TRUE(again.LoadTemplateFromFile(copy, 1));
    EXPECT_EQ(dump(again), dump(report));
}

} // namespace

TEST(TemplateXml, NestingBeyondTheStatedDepthIsRefusedBeforeParsing)
{
    // A document of the given depth, as UTF-8 bytes and declared GB2312.
    const auto nested = [](int depth, const QByteArray& declaration) {
        // Depth is the number of elements open at once: a depth of 3 gives <a><a><a></a></a></a>,
        // with the root counted as the first level.
        return declaration + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
    };
    // The limit is tested from both sides: kMaxTemplateDepth itself passes and one level more is
    // refused. The markup is plain ASCII, so the GB2312 case has the same bytes after its
    // declaration and shows that the check also holds for documents that need decoding.
    const struct {
        const char* what;
        QByteArray document;
        bool refused;
    } cases[] = {
        { "20,000 levels", nested(20000, {}), true },
        { "20,000 levels declared GB2312", nested(20000, "<?xml version=\"1.0\" encoding=\"GB2312\"?>"), true },
        { "one level beyond", nested(TPrintComXML::kMaxTemplateDepth + 1, {}), true },
        { "at the limit", nested(TPrintComXML::kMaxTemplateDepth, {}), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPrintComXML report;
        const bool loaded = report.LoadFromStream(c.document);
        // Looks for the depth message, not merely for failure. The document at the limit may still
        // fail to load, as it has neither page nor rows, but it must not fail for its depth.
        EXPECT_EQ(report.LastError().contains(QStringLiteral("嵌套超过")), c.refused)
            << report.LastError().toStdString();
        // For this reason the result of the load is checked for the refused cases and left open
        // for the other.
        if (c.refused)
            EXPECT_FALSE(loaded);
    }
    // Well-formed templates are not touched by the check.
    TPrintComXML report;
    EXPECT_TRUE(report.LoadFromStream(dataFile("flow_list.xml"))) << report.LastError().toStdString();
}
