// Items of active areas, cross-tab objects, charts and formulas read from
// their key lists.
#include "printcom/template/KeyList.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

namespace
{

// An area as a band while its items are read: its rectangle is placed per
// page later, so the items' rectangles are provisional until then.
TBand areaBand(const TActiveAreaRec& area, double pixelsPerUnit)
{
    TBand band;
    band.Rect = area.Rect;
    band.LayerCount = area.Layers;
    // Area.Height is in template units and the band works in pixels: a height of 30 units at 4
    // pixels per unit over 3 layers gives layers of 40 pixels. An area without layers gets 0
    // instead of a division by zero.
    band.LayerHeight = area.Layers > 0 ? area.Height * pixelsPerUnit / area.Layers : 0;
    return band;
}

} // namespace

// Reads one text item into a record that the caller owns; nothing is added to the template's
// lists. Fields and parameters are looked up while the keys are read, so they must already be in
// the template, or the item's link stays nullptr.
std::unique_ptr<TTextRec> TPrintCom::ReadAreaTextItem(const QString& text, const TActiveAreaRec& area)
{
    if (text.isEmpty())
        return nullptr;
    TKeyReader reader(QStringLiteral("活动区域“%1”的文本项").arg(area.Name));
    const QVector<TKeyItem> items = reader.split(text);
    const TBand band = areaBand(area, Settings.PixelsPerUnit);
    auto record = std::make_unique<TTextRec>();
    TShowKeys keys = TShowKeys::all(true);
    // The key set is a local copy, so clearing this English key affects text items only.
    keys.ThousandSepEnglish = {};
    // Scratch values for the two position keys. They are used only right after readPair has
    // reported success, so a pair that can't be read leaves the item's rectangle and position as
    // they were.
    double a = 0;
    double b = 0;
    for (const TKeyItem& item : items) {
        if (item.is(u"名称", u"NAME")) {
            record->Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"ID", u"ID")) {
            record->ID = reader.toInt(item);
        } else if (item.is(u"指标ID", u"FIELDID")) {
            record->Field = FindFieldByID(reader.toInt(item));
        } else if (item.is(u"参数ID", u"PARAMID")) {
            record->Param = FindParamByID(reader.toInt(item));
        } else if (item.is(u"默认值", u"DEFAULTVALUE")) {
            record->DefaultValue = item.Value;
        } else if (item.is(u"字体", u"FONT")) {
            reader.readFont(item, record->Font);
        } else if (item.is(u"对齐", u"ALIGN")) {
            record->Align = AlignCode(item.Value);
        } else if (item.is(u"上下层", u"UPDOWN")) {
            if (reader.readPair(item, a, b))
                placeInBand(band, a, b, record->Rect, record->Pos);
        } else if (item.is(u"左右位置", u"LEFTRIGHT")) {
            if (reader.readPair(item, a, b))
                placeAcross(band, a, b, record->Rect, record->Pos);
        } else if (item.is(u"边框", u"BORDER")) {
            reader.readBorder(item, record->Border);
        } else {
            // Whatever no branch above has taken is offered as a display option. The result is
            // ignored, so a key that readShowInfo doesn't know either raises nothing here.
            readShowInfo(reader, item, record->ShowInfo, keys);
        }
    }
    return record;
}

std::unique_ptr<TSumRec> TPrintCom::ReadAreaSumItem(const QString& text, const TActiveAreaRec& area)
{
    if (text.isEmpty())
        return nullptr;
    TKeyReader reader(QStringLiteral("活动区域“%1”的合计项").arg(area.Name));
    const QVector<TKeyItem> items = reader.split(text);
    const TBand band = areaBand(area, Settings.PixelsPerUnit);
    auto sum = std::make_unique<TSumRec>();
    for (const TKeyItem& item : items) {
        // The name goes to the reader as well as to the record: there is no else, so readSumKey
        // still receives this item.
        if (item.is(u"名称", u"NAME"))
            reader.setName(item.Value);
        readSumKey(reader, item, *sum, band);
    }
    return sum;
}

std::unique_ptr<TColumnRec> TPrintCom::ReadAreaColumnItem(const QString& text, const TActiveAreaRec& area)
{
    if (text.isEmpty())
        return nullptr;
    // The area is passed as a provisional band, so an area column is read by the same code as any
    // other caller of readColumnRec; the last argument carries the area's name.
    return readColumnRec(
        text, areaBand(area, Settings.PixelsPerUnit), QStringLiteral("活动区域“%1”的表栏项").arg(area.Name));
}

namespace
{

bool isCrossTabRole(int type)
{
    return (type >= 0 && type <= 6) || type == 51;
}

} // namespace

void TPrintCom::ReadCrossTabObject(const QString& text)
{
    TKeyReader reader(QStringLiteral("交叉字段对象"));
    const QVector<TKeyItem> items = reader.split(text);
    // The record joins the owning list before its keys are read. The list holds unique_ptrs, so
    // the references below and the pointers kept in CrossTabRoles stay valid when the vector
    // grows.
    m_lists.CrossTabs.push_back(std::make_unique<TCrossContentRec>());
    TCrossContentRec& cross = *m_lists.CrossTabs.back();
    TContentRec& content = cross.Content;
    for (const TKeyItem& item : items) {
        if (item.is(u"类型", u"TYPE")) {
            cross.CrossType = reader.toInt(item);
        } else if (item.is(u"序号", u"HASSERIALNO")) {
            cross.HasSerialNo = YesWord(item.Value);
        } else if (item.is(u"启始序号", u"STARTSERIALNO")) {
            cross.StartSerialNo = reader.toInt(item);
        } else if (item.is(u"统计类型", u"SUMTYPE")) {
            cross.SumType = reader.toInt(item);
        } else if (item.is(u"行值", u"XVALUE")) {
            cross.RowValue = item.Value;
        } else if (item.is(u"列值", u"YVALUE")) {
            cross.ColValue = item.Value;
        } else if (item.is(u"显示", u"VISIBLE")) {
            cross.Visible = YesWord(item.Value);
        } else if (item.is(u"合计显示", u"SUMSHOW")) {
            cross.SumShow = YesWord(item.Value);
        } else if (item.is(u"合计平均", u"SUMAVGOCCUPY")) {
            cross.SumAvgOccupy = YesWord(item.Value);
        } else if (item.is(u"显示事件标示", u"SHOWEVENTTAG")) {
            cross.EventTag = reader.toInt(item);
        } else if (item.is(u"左右位置", u"LEFTRIGHT")) {
            // Only the percentages are stored, without placing a rectangle; the rectangle comes
            // from the column named by the column ID key.
            reader.readPair(item, content.Pos.LeftPercent, content.Pos.RightPercent);
        } else if (item.is(u"表栏ID", u"COLUMNID")) {
            // The column heads, column feet and area columns must be read before the cross-tab
            // objects. For an unknown ID Column becomes nullptr, Rect keeps its value and the
            // column split at the end is skipped.
            content.Column = FindColumnByID(reader.toInt(item));
            if (content.Column)
                content.Rect = content.Column->Rect;
        } else if (item.is(u"均分时左右位置", u"AVGPOSITION")) {
            reader.readPair(item, content.AvgPos.LeftPercent, content.AvgPos.RightPercent);
        } else if (item.is(u"合计显示时特殊边框", u"SPECIALWHENSUM")) {
            content.SpecialWhenSum = YesWord(item.Value);
        } else if (item.is(u"特殊边框", u"SPECIALBORDER")) {
            reader.readBorder(item, content.SpecialBorder);
        } else if (item.is(u"千分位", u"SEP")) {
            content.ShowInfo.ThousandSep = item.Value;
        } else if (item.is(u"补0")) {
            content.ShowInfo.FillZero = YesWord(item.Value);
        } else if (item.is(u"自动折行")) {
            content.ShowInfo.WrapText = YesWord(item.Value);
        } else {
            // As with sum items, the name is given to the reader and then still passed on to
            // readContentKey.
            if (item.is(u"名称", u"NAME"))
                reader.setName(item.Value);
            readContentKey(reader, item, content);
        }
    }
    // Raised after the loop because keys come in any order: font, field and display options are
    // final only now. A handler may change the font.
    raiseNarrowNotice(content.Font, content.Field, content.ShowInfo);
    // An object of another type stays in CrossTabs, but no role list refers to it.
    if (!isCrossTabRole(cross.CrossType))
        return;
    // Several objects may share a role; they are kept in template order, and the list is created
    // by the first one.
    m_lists.CrossTabRoles[cross.CrossType] << &cross;
    // Splits the column of a type 2 object into equal parts. MinWidth must already be set, as it
    // is the divisor. If several such objects have a column, the last one read decides the
    // settings.
    if (cross.CrossType == 2 && content.Column) {
        const double width = content.Column->Rect.width();
        if (CrossTab.MinWidth <= 0)
            reader.fail(QStringLiteral("交叉表的最小宽度为 0，无法划分表栏“%1”").arg(content.Column->Name));
        // Rounding down keeps each part at least MinWidth wide: 400 pixels with a minimum of 90
        // give 4 columns of 100 pixels. A column of 80 pixels would give 0 and takes the failure
        // branch.
        const int columns = int(width / CrossTab.MinWidth);
        if (columns <= 0)
            reader.fail(QStringLiteral("表栏“%1”比交叉表的最小宽度还窄").arg(content.Column->Name));
        CrossTab.ColumnsPerPage = columns;
        CrossTab.ColumnWidth = width / columns;
    }
}

namespace
{

// "图例": the legend position of an alignment word; -1 leaves it.
int legendPosition(const QString& word)
{
    if (word == QStringLiteral("中上") || word == QStringLiteral("上"))
        return 2;
    if (word == QStringLiteral("右上"))
        return 4;
    if (word == QStringLiteral("左"))
        return 1;
    if (word == QStringLiteral("右"))
        return 5;
    if (word == QStringLiteral("中下") || word == QStringLiteral("下"))
        return 3;
    // Words are compared whole, so "左上", for example, ends here and the chart keeps its current
    // legend position.
    return -1;
}

// The chart keys that need a chart; false for a key no chart reads.
bool readChartKey(const TKeyReader& reader, const TKeyItem& item, TChartSettings& chart)
{
    if (item.is(u"字体", u"FONT")) {
        reader.readFont(item, chart.DataFont);
    } else if (item.is(u"主标题", u"TITLE")) {
        chart.Title = item.Value;
    } else if (item.is(u"主标题字体", u"MAINTITLEFONT")) {
        reader.readFont(item, chart.TitleFont);
    } else if (item.is(u"X轴标题", u"XTITLE")) {
        chart.XTitle = item.Value;
    } else if (item.is(u"Y轴标题", u"YTITLE")) {
        chart.YTitle = item.Value;
    } else if (item.is(u"轴标题字体", u"VICETITLEFONT")) {
        reader.readFont(item, chart.AxisTitleFont);
        // One key sets both fonts: the axis labels follow the axis titles.
        reader.readFont(item, chart.AxisLabelFont);
    } else if (item.is(u"X轴", u"X_AXES")) {
        chart.ShowXAxis = YesWord(item.Value);
    } else if (item.is(u"Y轴", u"Y_AXES")) {
        chart.ShowYAxis = YesWord(item.Value);
    } else if (item.is(u"网格", u"GRID")) {
        const QStringList parts = SplitText(item.Value, QLatin1Char('|'));
        // A text with two parts sets Grid[0] and Grid[1] and leaves the other two entries alone;
        // parts after the fourth are ignored.
        for (int i = 0; i < parts.size() && i < 4; ++i)
            chart.Grid[i] = YesWord(parts.at(i));
    } else if (item.is(u"图例", u"FIGUREPOS")) {
        const int position = legendPosition(item.Value);
        if (position >= 0)
            chart.LegendPosition = position;
    } else if (item.is(u"数据标记", u"SHOWVALUE")) {
        const int marks = reader.toInt(item);
        // A number outside 0 to 5 leaves the current marks in place.
        if (marks >= 0 && marks <= 5)
            chart.ValueMarks = marks;
    } else if (item.is(u"数据表", u"SHOWTABLE")) {
        chart.ShowTable = YesWord(item.Value);
    } else {
        return false;
    }
    return true;
}

} // namespace

void TPrintCom::ReadChartObject(const QString& text)
{
    TKeyReader reader(QStringLiteral("参数图形对象"));
    const QVector<TKeyItem> items = reader.split(text);
    m_lists.Charts.push_back(std::make_unique<TFigRec>());
    TFigRec& figure = *m_lists.Charts.back();
    for (const TKeyItem& item : items) {
        if (item.is(u"名称", u"NAME")) {
            figure.Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"ID", u"ID")) {
            figure.ID = reader.toInt(item);
        } else if (item.is(u"类型", u"TYPE")) {
            // This key must come before the chart's own keys, since it creates the settings they
            // write to. A repeated type key starts again with fresh settings, dropping those read
            // so far; a type other than 0 or 1 leaves the figure without a chart.
            const int type = reader.toInt(item);
            figure.Chart.reset();
            if (type == 0 || type == 1) {
                figure.Chart = std::make_unique<TChartSettings>();
                figure.Chart->ChartType = type;
            }
        } else if (item.is(u"数据字段", u"FIELDIDS")) {
            // A repeated key replaces the list instead of extending it. An ID without a field adds
            // a nullptr entry, so "3|7|9" with 7 unknown gives three entries with the middle one
            // null; code that uses the list must allow for that.
            figure.DataFields.clear();
            for (const QString& id : SplitText(item.Value, QLatin1Char('|')))
                figure.DataFields << FindFieldByID(reader.partToInt(item, id));
        } else if (!figure.Chart) {
            // This ends the whole loop, so a name, ID or data field key that follows is not read
            // either.
            break; // every other key needs the chart
        } else if (item.is(u"所属区域", u"AREA")) {
            // The reader writes through these pointers straight into the figure. Being behind the
            // chart check, the anchor is read only for a figure that has a chart.
            readAnchor(reader, item,
                { nullptr, nullptr, &figure.Rect, &figure.Pos, &figure.MovesWithTotals, &figure.MovesWithFlow });
        } else {
            readChartKey(reader, item, *figure.Chart);
        }
    }
}

void TPrintCom::ReadFormulaObject(const QString& text)
{
    TKeyReader reader(QStringLiteral("计算式对象"));
    // The formula is given this component as its owner, through which fields, parameters and
    // queries are reached. Only the expression's text is stored here, so it may name fields that
    // are read later.
    auto formula = std::make_unique<TPrintComFormula>(this);
    for (const TKeyItem& item : reader.split(text)) {
        if (item.is(u"名称", u"NAME")) {
            formula->Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"ID", u"ID")) {
            formula->ID = reader.toInt(item);
        } else if (item.is(u"表达式", u"EXPRESSION")) {
            formula->Expression = item.Value;
        }
    }
    // Added only after all keys are read: if reading throws, the list is unchanged, whereas
    // cross-tab objects and charts are already in theirs by then.
    m_lists.Formulas.push_back(std::move(formula));
}

void TPrintCom::CompileFormulas()
{
    // Formulas compile in template order; an exception from one would leave those after it
    // uncompiled.
    for (const auto& formula : m_lists.Formulas)
        formula->Compile();
}
