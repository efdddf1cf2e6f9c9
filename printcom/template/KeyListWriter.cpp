/*
 * Writes template records as key lists that TKeyReader can split again. Each public function
 * chains calls on its own KeyListBuilder, whose raw method appends one "[key^value]" per call, so
 * the order of calls is the order of keys in the text. Links to fields, parameters and columns go
 * out as IDs through id. Pixel rectangles are not written; percents and layers stand for the
 * position. A change to the order of parts in font or border must be matched in TKeyReader.
 */
#include "printcom/template/KeyListWriter.h"

#include "printcom/template/PrintComUtils.h"
#include "project/util/RoundUtils.h"

#include <QDateTime>

QString FormatTemplateReal(double value)
{
    // Rounding comes before formatting so that halves follow the stated rule; number then only
    // prints two decimals, with a point in every locale. 2.5 gives "2.50", and -0.001 becomes
    // "0.00" by way of the zero test below.
    double rounded = SafeRoundTo(-2, RoundMode::HalfAwayFromZero, value);
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    return QString::number(rounded, 'f', 2);
}

namespace
{

// Builds "[key^value]…" in order.
class KeyListBuilder
{
public:
    KeyListBuilder& text(const char16_t* key, const QString& value)
    {
        // A bracket inside a value would upset the bracket structure that the reader splits by, so
        // "a[1]" is written as "a［1］". A "^" may stay: split cuts at the first one, which is the
        // one raw puts after the key.
        QString safe = value;
        safe.replace(QLatin1Char('['), QStringLiteral("［"));
        safe.replace(QLatin1Char(']'), QStringLiteral("］"));
        return raw(key, safe);
    }
    KeyListBuilder& integer(const char16_t* key, int value) { return raw(key, QString::number(value)); }
    KeyListBuilder& real(const char16_t* key, double value) { return raw(key, FormatTemplateReal(value)); }
    KeyListBuilder& yes(const char16_t* key, bool value) { return raw(key, BoolToTF(value)); }
    KeyListBuilder& align(int code) { return raw(u"对齐", AlignWord(code)); }
    KeyListBuilder& pair(const char16_t* key, double a, double b)
    {
        // The bar is what readPair splits at: 0 and 100 give "0.00|100.00".
        return raw(key, FormatTemplateReal(a) + QLatin1Char('|') + FormatTemplateReal(b));
    }
    template <class T> KeyListBuilder& id(const char16_t* key, const T* object)
    {
        // Works for any record with an ID member. A null pointer gives -1, the same number that a
        // record without an ID of its own holds.
        return integer(key, object ? object->ID : -1);
    }
    KeyListBuilder& font(const TFontRec& f)
    {
        // readFont splits at "|", so a bar in the name would shift every later part by one place.
        // The parts stand in the order of its cases; a default font gives
        // "宋体|16|0|400|0|0|0|0.00". BaseName and BaseSize are left out because readFont sets them
        // from name and size.
        QString safeName = f.Name;
        safeName.replace(QLatin1Char('|'), QLatin1Char(' '));
        const QString value = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                  .arg(safeName)
                                  .arg(f.Size)
                                  .arg(f.Color)
                                  .arg(f.Weight)
                                  .arg(f.Italic)
                                  .arg(f.Underline)
                                  .arg(f.StrikeOut)
                                  .arg(FormatTemplateReal(f.Angle));
        return text(u"字体", value);
    }
    KeyListBuilder& border(const char16_t* key, const TBorderRec& b)
    {
        QStringList sides;
        // Sides go in the order of TBorderRec::Side, with commas inside a side and bars between
        // sides. All four are written even at width 0, since readBorder ignores a value that has
        // not exactly four groups.
        for (int side = 0; side < 4; ++side) {
            sides << QStringLiteral("%1,%2,%3")
                         .arg(FormatTemplateReal(b.Width[side]))
                         .arg(b.Color[side])
                         .arg(b.Style[side]);
        }
        return raw(key, sides.join(QLatin1Char('|')));
    }
    KeyListBuilder& anchor(const QString& areaName, bool percent, const TPosInfoRec& pos)
    {
        // The four numbers are left percent, right percent, top layer and layer span, so a default
        // position ends in "0.00,100.00,1.00,1.00".
        return text(u"所属区域",
            QStringLiteral("%1|%2|%3,%4,%5,%6")
                .arg(areaName, BoolToTF(percent), FormatTemplateReal(pos.LeftPercent),
                    FormatTemplateReal(pos.RightPercent), FormatTemplateReal(pos.TopLayer),
                    FormatTemplateReal(pos.LayerSpan)));
    }
    // The display options, written in three runs that object kinds put their
    // own keys between: "缩放" to "精度", "前缀" and "后缀", "千分位" to "窄行输出".
    // "精度" only when given: without it a text field prints as stored.
    KeyListBuilder& scaleZeroPrecision(const TShowInfoRec& show)
    {
        yes(u"缩放", show.Shrink).yes(u"显示0", show.ShowZero);
        // A precision of 0 is ambiguous, and PrecisionSet settles it: when set, "[精度^0]" is
        // written; when not, the key is left out. A precision other than 0 is written either way.
        return show.PrecisionSet || show.Precision != 0 ? integer(u"精度", show.Precision) : *this;
    }
    KeyListBuilder& affixes(const TShowInfoRec& show) { return text(u"前缀", show.Prefix).text(u"后缀", show.Suffix); }
    KeyListBuilder& grouping(const TShowInfoRec& show)
    {
        // The separator is free text and so goes through text, which replaces brackets; the other
        // three are plain flags.
        return text(u"千分位", show.ThousandSep)
            .yes(u"补0", show.FillZero)
            .yes(u"自动折行", show.WrapText)
            .yes(u"窄行输出", show.Narrow);
    }
    KeyListBuilder& layers(const TPosInfoRec& pos) { return pair(u"上下层", pos.TopLayer, pos.LayerSpan); }
    KeyListBuilder& across(const TPosInfoRec& pos) { return pair(u"左右位置", pos.LeftPercent, pos.RightPercent); }

    QString result() const { return m_text; }

private:
    KeyListBuilder& raw(const char16_t* key, const QString& value)
    {
        // Appends the value as it comes. Text that may hold brackets must pass through text first.
        m_text += QLatin1Char('[') + QString::fromUtf16(key) + QLatin1Char('^') + value + QLatin1Char(']');
        return *this;
    }

    QString m_text;
};

// The text form of a parameter's value, as the parameter reader reads it back.
QString parameterValueText(const TParamRec& param)
{
    // The date forms are among those ParseTemplateDateTime accepts. A value that is no date
    // converts to an invalid QDateTime and gives an empty text.
    switch (param.DataType) {
    case ValueType::Bool:
        return param.Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ValueType::Date:
        return param.Value.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    case ValueType::DateTime:
        return param.Value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return param.Value.toString();
    }
}

} // namespace

QString SumKeyList(const TSumRec& s)
{
    KeyListBuilder b;
    b.text(u"名称", s.Name).integer(u"ID", s.ID).id(u"指标ID", s.Field).id(u"参数ID", s.Param);
    b.integer(u"类型", s.SumType).font(s.Font).align(s.Align).layers(s.Pos).across(s.Pos);
    // "显示" stands between the affixes and the grouping run, which is why the display options are
    // split into separate builder calls.
    b.border(u"边框", s.Border).scaleZeroPrecision(s.ShowInfo).affixes(s.ShowInfo).yes(u"显示", s.Visible);
    b.grouping(s.ShowInfo).yes(u"大写", s.Capital);
    return b.result();
}

QString ColumnKeyList(const TColumnRec& c)
{
    KeyListBuilder b;
    b.text(u"名称", c.Name).integer(u"ID", c.ID).text(u"内容", c.Content).font(c.Font).align(c.Align);
    b.layers(c.Pos).across(c.Pos).border(u"边框", c.Border).yes(u"分栏", c.Divided);
    b.yes(u"EXCEL输出", c.ExcelOutput);
    return b.result();
}

QString ContentKeyList(const TContentRec& c)
{
    KeyListBuilder b;
    b.text(u"名称", c.Name).id(u"指标ID", c.Field).font(c.Font).align(c.Align).yes(u"合并", c.Combine);
    // "上下层" holds top and bottom percents here, not a layer and a span as in layers: the defaults
    // give "0.00|100.00" instead of "1.00|1.00".
    b.pair(u"上下层", c.TopPercent, c.BottomPercent).id(u"表栏ID", c.Column).border(u"边框", c.Border);
    b.scaleZeroPrecision(c.ShowInfo).affixes(c.ShowInfo).yes(u"固化", c.Fixed).grouping(c.ShowInfo);
    return b.result();
}

QString CrossTabKeyList(const TCrossContentRec& x)
{
    // The cross-tab record wraps a content record; keys of both are mixed in one flat list,
    // without nesting.
    const TContentRec& c = x.Content;
    KeyListBuilder b;
    b.integer(u"类型", x.CrossType).yes(u"序号", x.HasSerialNo).integer(u"启始序号", x.StartSerialNo);
    b.integer(u"统计类型", x.SumType).text(u"行值", x.RowValue.toString()).text(u"列值", x.ColValue.toString());
    b.yes(u"显示", x.Visible).text(u"名称", c.Name).id(u"指标ID", c.Field).font(c.Font).align(c.Align);
    b.yes(u"合并", c.Combine).pair(u"上下层", c.TopPercent, c.BottomPercent).across(c.Pos);
    b.id(u"表栏ID", c.Column).border(u"边框", c.Border).scaleZeroPrecision(c.ShowInfo).affixes(c.ShowInfo);
    b.yes(u"固化", c.Fixed).yes(u"合计显示", x.SumShow);
    b.yes(u"合计平均", x.SumAvgOccupy).pair(u"均分时左右位置", c.AvgPos.LeftPercent, c.AvgPos.RightPercent);
    b.yes(u"合计显示时特殊边框", c.SpecialWhenSum).border(u"特殊边框", c.SpecialBorder);
    b.integer(u"显示事件标示", x.EventTag).grouping(c.ShowInfo);
    return b.result();
}

QString TitleKeyList(const TTitleRec& t)
{
    KeyListBuilder b;
    b.text(u"名称", t.Name).integer(u"ID", t.ID).text(u"内容", t.Content).id(u"指标ID", t.Field);
    b.id(u"参数ID", t.Param).font(t.Font).align(t.Align).layers(t.Pos).across(t.Pos);
    return b.result();
}

QString HeadKeyList(const THeadRec& h)
{
    KeyListBuilder b;
    // The prefix comes from the head record itself. Calling affixes as well would add a second
    // "前缀" taken from ShowInfo.
    b.text(u"名称", h.Name).integer(u"ID", h.ID).text(u"前缀", h.Prefix).text(u"默认值", h.DefaultValue);
    b.font(h.Font).id(u"指标ID", h.Field).id(u"参数ID", h.Param).align(h.Align).layers(h.Pos).across(h.Pos);
    b.scaleZeroPrecision(h.ShowInfo).grouping(h.ShowInfo);
    return b.result();
}

QString ShapeKeyList(const TPicRec& s)
{
    KeyListBuilder b;
    b.text(u"名称", s.Name).integer(u"ID", s.ID).anchor(s.AreaName, s.PercentMode, s.Pos);
    b.integer(u"类型", s.ShapeType);
    // Pen is width, colour and style, "1.00|0|0" by default; only the width is a real. The brush
    // has no width, so it has two parts.
    b.text(u"画笔", QStringLiteral("%1|%2|%3").arg(FormatTemplateReal(s.PenWidth)).arg(s.PenColor).arg(s.PenStyle));
    b.text(u"画刷", QStringLiteral("%1|%2").arg(s.BrushColor).arg(s.BrushStyle)).text(u"图形", s.Shape);
    return b.result();
}

QString PageNoKeyList(const TPageRec& p)
{
    KeyListBuilder b;
    b.text(u"名称", p.Name).integer(u"ID", p.ID).anchor(p.AreaName, p.PercentMode, p.Pos);
    b.integer(u"类型", p.PageNoType).font(p.Font).align(p.Align).text(u"前缀", p.Prefix).text(u"后缀", p.Suffix);
    b.integer(u"启始页码", p.StartPage).yes(u"显示", p.Visible);
    return b.result();
}

QString ParamKeyList(const TParamRec& p)
{
    KeyListBuilder b;
    b.text(u"名称", p.Name).integer(u"ID", p.ID).integer(u"条件类型", p.ConditionType);
    // The data type also decides the form of the default value: for type 9 a date is written
    // without its time, for type 10 with it.
    b.integer(u"数据类型", p.DataType).text(u"默认值", parameterValueText(p));
    return b.result();
}

QString TextItemKeyList(const TTextRec& t)
{
    KeyListBuilder b;
    b.text(u"名称", t.Name).integer(u"ID", t.ID).id(u"指标ID", t.Field).id(u"参数ID", t.Param);
    b.text(u"默认值", t.DefaultValue).font(t.Font).align(t.Align).layers(t.Pos).across(t.Pos);
    b.border(u"边框", t.Border).scaleZeroPrecision(t.ShowInfo).affixes(t.ShowInfo).grouping(t.ShowInfo);
    return b.result();
}

QString DisplayAdjustKeyList(
    bool continuous, int columnsPerPage, double scaling, bool moveEmptyRowsUp, bool showEmptyRows)
{
    KeyListBuilder b;
    // The scale keeps two decimals only, so 0.333 is stored as "0.33".
    b.yes(u"连续显示", continuous).integer(u"分栏数量", columnsPerPage).real(u"缩放比例", scaling);
    b.yes(u"空行提上", moveEmptyRowsUp).yes(u"空行显示", showEmptyRows);
    return b.result();
}
