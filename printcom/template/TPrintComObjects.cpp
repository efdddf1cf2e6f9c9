// Band objects of a template read from their key lists: parameters, fields,
// titles, table heads and feet, columns, display objects, groups, totals,
// page numbers and shapes.
#include "printcom/template/KeyList.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QDateTime>
#include <algorithm>

// Turns the key list of one template object into a record in m_lists, with its position already
// worked out in pixels. The Read functions split their text with a TKeyReader and walk the items
// in text order, so a repeated key overwrites the earlier value. Positions go through placeInBand
// and placeAcross for objects tied to a band, and through readAnchor for page numbers and shapes
// that name their area. IDs are resolved to pointers while a key is read, so the fields,
// parameters, columns and band sizes an object refers to have to be in place before it. The lists
// of unique_ptr own the records; the other lists and the links between records hold plain pointers
// to them.
void TPrintCom::placeInBand(const TBand& band, double first, double count, TPixelRect& rect, TPosInfoRec& pos) const
{
    // The layer numbers are kept as given beside the pixels, so Pos still holds the template's own
    // figures after rounding and clipping.
    pos.TopLayer = first;
    pos.LayerSpan = count;
    const double h = band.LayerHeight;
    // Layers count from 1, hence the minus one. With a band top of 100 and a layer height of 20,
    // first 2 and count 1.5 give a top of 100 + 20 = 120 and a bottom of 100 + 50 = 150. Fractions
    // of a layer are allowed.
    rect.Top = band.Rect.Top + RoundEven(h * (first - 1));
    // Only the bottom is held inside the band; a first layer beyond the band's end still gives a
    // top below it.
    rect.Bottom = std::min(band.Rect.Bottom, band.Rect.Top + RoundEven(h * (first + count - 1)));
}

void TPrintCom::placeAcross(const TBand& band, double left, double right, TPixelRect& rect, TPosInfoRec& pos) const
{
    pos.LeftPercent = left;
    pos.RightPercent = right;
    const int width = band.Rect.width();
    // Both edges are percentages of the band's width measured from its left side, not a start and
    // a length: 25 and 50 in a band 400 wide starting at 10 give 110 and 210. Nothing is clipped
    // here, so values over 100 reach past the band.
    rect.Left = band.Rect.Left + RoundEven(left * width / 100);
    rect.Right = band.Rect.Left + RoundEven(right * width / 100);
}

namespace
{

// The value of a parameter's "默认值" by the type in force when it is read.
QVariant parameterValue(const TKeyReader& reader, const TKeyItem& item, int dataType)
{
    // The four integer types share one conversion, and a type not listed keeps the text unchanged,
    // so an unknown data type does not lose the value.
    switch (dataType) {
    case ValueType::Byte:
    case ValueType::Short:
    case ValueType::Int:
    case ValueType::LongInt:
        return reader.toInt(item);
    case ValueType::Float:
    case ValueType::Double:
        return reader.toReal(item, -1e15, 1e15);
    // The words true and false are matched in any case and with surrounding blanks ignored; other
    // text is read as a number, where 0 is false and anything else, such as 2, is true.
    case ValueType::Bool: {
        const QString v = item.Value.trimmed();
        if (v.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
        return reader.toReal(item, -1e15, 1e15) != 0;
    }
    case ValueType::Date:
    case ValueType::DateTime: {
        // An empty date is a legal default: it becomes a null value that still carries the
        // QDateTime type, and so does not reach the check that reports text which is not a date.
        if (item.Value.trimmed().isEmpty())
            return QVariant(QMetaType(QMetaType::QDateTime));
        const QDateTime when = ParseTemplateDateTime(item.Value);
        if (!when.isValid())
            reader.fail(QStringLiteral("“%1”的值“%2”不是日期").arg(item.Key, item.Value));
        return when;
    }
    default:
        return item.Value;
    }
}

} // namespace

// Builds the record completely before moving it into Params, then files a plain pointer under the
// list chosen by kind: -1 independent, 0 bill, 1 flow. With another kind the parameter is kept in
// Params alone.
void TPrintCom::ReadParamObject(const QString& text, int kind)
{
    TKeyReader reader(QStringLiteral("参数对象"));
    auto param = std::make_unique<TParamRec>();
    for (const TKeyItem& item : reader.split(text)) {
        if (item.is(u"名称", u"NAME")) {
            param->Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"ID", u"ID")) {
            param->ID = reader.toInt(item);
        } else if (item.is(u"条件类型", u"PARAMETER")) {
            param->ConditionType = reader.toInt(item);
        } else if (item.is(u"数据类型", u"DATATYPE")) {
            param->DataType = reader.toInt(item, -1, 255);
        } else if (item.is(u"默认值", u"VALUE")) {
            // The conversion uses the data type read so far, so 数据类型 has to stand before 默认值 in
            // the text; in the other order the value is converted by the record's initial type.
            param->Value = parameterValue(reader, item, param->DataType);
        }
    }
    // The address is taken before the move because param is empty afterwards; the object itself
    // stays where it is on the heap, so the pointer remains good.
    TParamRec* added = param.get();
    m_lists.Params.push_back(std::move(param));
    if (kind == -1)
        m_lists.IndependentParams << added;
    else if (kind == 0)
        m_lists.BillParams << added;
    else if (kind == 1)
        m_lists.FlowParams << added;
}

// Works like ReadParamObject, with kind 0 for bill fields and 1 for flow fields; another kind
// leaves the field in Fields only, though it can still become a key field.
void TPrintCom::ReadFieldObject(const QString& text, int kind)
{
    TKeyReader reader(QStringLiteral("指标对象"));
    auto field = std::make_unique<TFieldRec>();
    for (const TKeyItem& item : reader.split(text)) {
        if (item.is(u"名称", u"FIELD")) {
            field->Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"ID", u"ID")) {
            field->ID = reader.toInt(item);
        } else if (item.is(u"数据类型", u"DATATYPE")) {
            field->DataType = reader.toInt(item, -1, 255);
        } else if (item.is(u"主字段", u"ISMASTERFIELD")) {
            field->IsMasterField = YesWord(item.Value);
        } else if (item.is(u"ID字段", u"ISIDFIELD")) {
            field->IsIDField = YesWord(item.Value);
        }
    }
    TFieldRec* added = field.get();
    m_lists.Fields.push_back(std::move(field));
    if (kind == 0)
        m_lists.BillFields << added;
    else if (kind == 1)
        m_lists.FlowFields << added;
    // This waits until all keys are read because it needs both flags, which may come in either
    // order. An ID field goes to the master or the detail key list, never to both, and whatever
    // its kind.
    if (added->IsIDField)
        (added->IsMasterField ? m_lists.MasterKeyFields : m_lists.DetailKeyFields) << added;
}

void TPrintCom::ReadTitleObject(const QString& text)
{
    TKeyReader reader(QStringLiteral("表题对象"));
    const QVector<TKeyItem> items = reader.split(text);
    // The title enters the list before its keys are read, and the reference stays valid because
    // the vector holds a pointer to it rather than the record itself.
    m_lists.Titles.push_back(std::make_unique<TTitleRec>());
    TTitleRec& title = *m_lists.Titles.back();
    double a = 0;
    double b = 0;
    for (const TKeyItem& item : items) {
        if (item.is(u"名称", u"NAME")) {
            title.Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"ID", u"ID")) {
            title.ID = reader.toInt(item);
        } else if (item.is(u"指标ID", u"FIELDID")) {
            title.Field = FindFieldByID(reader.toInt(item));
        } else if (item.is(u"参数ID", u"PARAID")) {
            title.Param = FindParamByID(reader.toInt(item));
        } else if (item.is(u"内容", u"CONTENT")) {
            title.Content = item.Value;
        } else if (item.is(u"字体", u"FONT")) {
            reader.readFont(item, title.Font);
        } else if (item.is(u"对齐", u"ALIGN")) {
            title.Align = AlignCode(item.Value);
        } else if (item.is(u"上下层", u"UPDOWN")) {
            // The rectangle changes only when the pair could be read. The two position keys set
            // separate halves of it, vertical here and horizontal below, so their order does not
            // matter.
            if (reader.readPair(item, a, b))
                placeInBand(Bands.Title, a, b, title.Rect, title.Pos);
        } else if (item.is(u"左右位置", u"LEFTRIGHT")) {
            if (reader.readPair(item, a, b))
                placeAcross(Bands.Title, a, b, title.Rect, title.Pos);
        }
    }
}

// Handles the display keys shared by heads, display objects, groups and totals. The flags in keys
// say which ones the calling object accepts; a key that is switched off falls through to false
// just like an unknown one. Callers try their own keys first, so this sees only what is left over.
bool TPrintCom::readShowInfo(
    const TKeyReader& reader, const TKeyItem& item, TShowInfoRec& show, const TShowKeys& keys) const
{
    // Gives the English name only when keys.English is set and an empty one otherwise, which
    // leaves the Chinese name as the one to match. The first argument is not used.
    auto key = [&keys](QStringView, QStringView english) { return keys.English ? english : QStringView(); };
    if (keys.Shrink && item.is(u"缩放", key(u"缩放", u"SHRINK")))
        show.Shrink = YesWord(item.Value);
    else if (keys.ShowZero && item.is(u"显示0", key(u"显示0", u"SHOWZERO")))
        show.ShowZero = YesWord(item.Value);
    else if (keys.Precision && item.is(u"精度", key(u"精度", u"PRECISION"))) {
        show.Precision = reader.toInt(item, -1, 20);
        // Records that the template named a precision at all, which the number alone cannot show
        // since -1 is also accepted as input.
        show.PrecisionSet = true;
    } else if (keys.Prefix && item.is(u"前缀", key(u"前缀", u"PREFIX")))
        show.Prefix = item.Value;
    else if (keys.Suffix && item.is(u"后缀", key(u"后缀", u"SUFFIX")))
        show.Suffix = item.Value;
    else if (keys.ThousandSep && item.is(u"千分位", keys.English ? keys.ThousandSepEnglish : QStringView()))
        show.ThousandSep = item.Value;
    else if (keys.FillZero && item.is(u"补0", keys.EnglishFillWrap ? key(u"补0", u"FILLZERO") : QStringView()))
        show.FillZero = YesWord(item.Value);
    else if (keys.WrapText
        && item.is(u"自动折行", keys.EnglishFillWrap ? key(u"自动折行", u"WRAPTEXT") : QStringView()))
        show.WrapText = YesWord(item.Value);
    else if (keys.Narrow && item.is(u"窄行输出", key(u"窄行输出", u"NARROW")))
        show.Narrow = YesWord(item.Value);
    else
        return false;
    return true;
}

// Takes the keys of a head or foot that do not concern position and passes the rest to
// readShowInfo. It returns false for a key nobody took, which readHeadRec ignores, so unknown keys
// are skipped without notice.
bool TPrintCom::readHeadKey(TKeyReader& reader, const TKeyItem& item, THeadRec& head, const TShowKeys& keys) const
{
    if (item.is(u"名称", u"NAME")) {
        head.Name = item.Value;
        reader.setName(item.Value);
    } else if (item.is(u"ID", u"ID")) {
        head.ID = reader.toInt(item);
    } else if (item.is(u"前缀", u"PREFIX")) {
        // The prefix belongs to the head record itself and is caught here, before readShowInfo
        // could put it into ShowInfo.
        head.Prefix = item.Value;
    } else if (item.is(u"默认值", u"VALUE")) {
        head.DefaultValue = item.Value;
    } else if (item.is(u"对齐", u"ALIGN")) {
        head.Align = AlignCode(item.Value);
    } else if (item.is(u"字体", u"FONT")) {
        reader.readFont(item, head.Font);
    } else if (item.is(u"指标ID", u"FIELDID")) {
        head.Field = FindFieldByID(reader.toInt(item));
    } else if (item.is(u"参数ID", u"PARAID")) {
        head.Param = FindParamByID(reader.toInt(item));
    } else {
        return readShowInfo(reader, item, head.ShowInfo, keys);
    }
    return true;
}

// Shared by table heads and feet, which differ in the band, the kind name given to the reader and
// whether English display keys count. The caller gets ownership and stores the finished record.
std::unique_ptr<THeadRec> TPrintCom::readHeadRec(
    const QString& text, const TBand& band, const QString& kind, bool englishDisplayKeys) const
{
    TKeyReader reader(kind);
    const QVector<TKeyItem> items = reader.split(text);
    auto head = std::make_unique<THeadRec>();
    TShowKeys keys = TShowKeys::all(englishDisplayKeys);
    // The head has its own prefix and takes no suffix, so a 后缀 key is skipped. Clearing the
    // English name below leaves the thousands separator with its Chinese name only.
    keys.Prefix = keys.Suffix = false;
    keys.ThousandSepEnglish = {};
    double a = 0;
    double b = 0;
    for (const TKeyItem& item : items) {
        if (item.is(u"上下层", u"UPDOWN")) {
            if (reader.readPair(item, a, b))
                placeInBand(band, a, b, head->Rect, head->Pos);
        } else if (item.is(u"左右位置", u"LEFTRIGHT")) {
            if (reader.readPair(item, a, b))
                placeAcross(band, a, b, head->Rect, head->Pos);
        } else {
            readHeadKey(reader, item, *head, keys);
        }
    }
    return head;
}

void TPrintCom::ReadTableHeadObject(const QString& text)
{
    m_lists.TableHeads.push_back(readHeadRec(text, Bands.TableHead, QStringLiteral("表头对象"), true));
}

void TPrintCom::ReadTableFootObject(const QString& text)
{
    // Passing false limits only the display keys, such as 精度, to their Chinese names; the foot's
    // other keys, such as NAME or FONT, are still accepted in English.
    m_lists.TableFoots.push_back(readHeadRec(text, Bands.TableFoot, QStringLiteral("表尾对象"), false));
}

// Builds a column head or foot placed in the band it is given. There is no fallback to the display
// keys here, so keys such as 精度 have no effect on a column.
std::unique_ptr<TColumnRec> TPrintCom::readColumnRec(const QString& text, const TBand& band, const QString& kind) const
{
    TKeyReader reader(kind);
    const QVector<TKeyItem> items = reader.split(text);
    auto column = std::make_unique<TColumnRec>();
    double a = 0;
    double b = 0;
    for (const TKeyItem& item : items) {
        if (item.is(u"ID", u"ID")) {
            column->ID = reader.toInt(item);
        } else if (item.is(u"名称", u"NAME")) {
            column->Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"内容", u"CONTENT")) {
            column->Content = item.Value;
        } else if (item.is(u"字体", u"FONT")) {
            reader.readFont(item, column->Font);
        } else if (item.is(u"分栏", u"DIVIDED")) {
            column->Divided = YesWord(item.Value);
        } else if (item.is(u"对齐", u"ALIGN")) {
            column->Align = AlignCode(item.Value);
        } else if (item.is(u"上下层", u"UPDOWN")) {
            if (reader.readPair(item, a, b))
                placeInBand(band, a, b, column->Rect, column->Pos);
        } else if (item.is(u"左右位置", u"LEFTRIGHT")) {
            if (reader.readPair(item, a, b))
                placeAcross(band, a, b, column->Rect, column->Pos);
        } else if (item.is(u"边框", u"BORDER")) {
            reader.readBorder(item, column->Border);
        } else if (item.is(u"EXCEL输出", u"EXCELOUTPUT")) {
            column->ExcelOutput = YesWord(item.Value);
        }
    }
    return column;
}

void TPrintCom::ReadColumnHeadObject(const QString& text)
{
    m_lists.ColumnHeads.push_back(readColumnRec(text, Bands.ColumnHead, QStringLiteral("栏头对象")));
}

void TPrintCom::ReadColumnFootObject(const QString& text)
{
    m_lists.ColumnFoots.push_back(readColumnRec(text, Bands.ColumnFoot, QStringLiteral("栏尾对象")));
}

// Tells the OnContentDisplay handler about a narrow-printed object. It needs the final font, field
// and narrow flag, so callers run it after their key loop; without a handler, a resolved field or
// the flag it does nothing.
void TPrintCom::raiseNarrowNotice(TFontRec& font, const TFieldRec* field, const TShowInfoRec& show)
{
    if (OnContentDisplay && field && show.Narrow)
        OnContentDisplay(font, field->DataType, true, -1, Printing);
}

// Applies one key to an existing display object, apart from the column link, which
// ReadContentObject handles. It returns false when neither this function nor readShowInfo knows
// the key.
bool TPrintCom::readContentKey(const TKeyReader& reader, const TKeyItem& item, TContentRec& content)
{
    static const TShowKeys keys = TShowKeys::all(true);
    if (item.is(u"名称", u"NAME")) {
        content.Name = item.Value;
    } else if (item.is(u"指标ID", u"FIELDID")) {
        content.Field = FindFieldByID(reader.toInt(item));
    } else if (item.is(u"字体", u"FONT")) {
        reader.readFont(item, content.Font);
    } else if (item.is(u"对齐", u"ALIGN")) {
        content.Align = AlignCode(item.Value);
    } else if (item.is(u"合并", u"COMBINE")) {
        content.Combine = YesWord(item.Value);
    } else if (item.is(u"上下层", u"UPDOWN")) {
        // Unlike the band objects, a display object stores this pair as it stands and computes no
        // pixels from it; its rectangle comes from its column.
        reader.readPair(item, content.TopPercent, content.BottomPercent);
    } else if (item.is(u"边框", u"BORDER")) {
        reader.readBorder(item, content.Border);
    } else if (item.is(u"固化", u"FIXED")) {
        content.Fixed = YesWord(item.Value);
    } else {
        return readShowInfo(reader, item, content.ShowInfo, keys);
    }
    return true;
}

// Kind 0 makes a flow object and any other value a bill object. The record is listed first and
// then filled key by key through readContentKey.
void TPrintCom::ReadContentObject(const QString& text, int kind)
{
    TKeyReader reader(kind == 0 ? QStringLiteral("流水显示对象") : QStringLiteral("帐单显示对象"));
    const QVector<TKeyItem> items = reader.split(text);
    auto& list = kind == 0 ? m_lists.FlowObjects : m_lists.BillObjects;
    list.push_back(std::make_unique<TContentRec>());
    TContentRec& content = *list.back();
    for (const TKeyItem& item : items) {
        // The name is given to the reader here because readContentKey receives the reader as const
        // and can only store the name in the record.
        if (item.is(u"名称", u"NAME"))
            reader.setName(item.Value);
        if (item.is(u"表栏ID", u"COLUMNID")) {
            // Position is copied from the column as it is now, so columns have to be read first
            // and a later change to the column does not carry over. An ID that finds no column
            // leaves the rectangle and position untouched.
            content.Column = FindColumnByID(reader.toInt(item));
            if (content.Column) {
                content.Rect = content.Column->Rect;
                content.Pos = content.Column->Pos;
            }
            continue;
        }
        readContentKey(reader, item, content);
        // The contains test keeps an object from being listed twice when the key is repeated. The
        // list holds a plain pointer to a record owned by the flow or bill list, so it must not
        // outlive that record.
        if (item.is(u"合并", u"COMBINE") && content.Combine && !m_lists.MergeObjects.contains(&content))
            m_lists.MergeObjects << &content;
    }
    // Only flow objects raise the notice while being read; bill objects are left out.
    if (kind == 0)
        raiseNarrowNotice(content.Font, content.Field, content.ShowInfo);
}

// Reads a group with two separate horizontal placements in the flow band, one for the group text
// and one for the sum. No key sets a vertical position, so the top and bottom of both rectangles
// keep their initial values.
void TPrintCom::ReadGroupObject(const QString& text)
{
    TKeyReader reader(QStringLiteral("分组汇总对象"));
    const QVector<TKeyItem> items = reader.split(text);
    m_lists.Groups.push_back(std::make_unique<TGroupRec>());
    TGroupRec& group = *m_lists.Groups.back();
    TShowKeys keys = TShowKeys::all(true);
    // Groups accept neither a suffix nor a thousands separator, so those keys are passed over.
    keys.Suffix = keys.ThousandSep = false;
    double a = 0;
    double b = 0;
    for (const TKeyItem& item : items) {
        if (item.is(u"名称", u"NAME")) {
            group.Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"ID", u"ID")) {
            group.ID = reader.toInt(item);
        } else if (item.is(u"判断指标ID", u"JUDGEFIELDID")) {
            group.JudgeField = FindFieldByID(reader.toInt(item));
        } else if (item.is(u"汇总指标ID", u"SUMFIELDID")) {
            group.SumField = FindFieldByID(reader.toInt(item));
        } else if (item.is(u"分组内容", u"GROUPCONTENT")) {
            group.GroupContent = item.Value;
        } else if (item.is(u"分组左右位置", u"GROUPLEFTRIGHT")) {
            if (reader.readPair(item, a, b))
                placeAcross(Bands.Flow, a, b, group.GroupRect, group.GroupPos);
        } else if (item.is(u"分组对齐", u"GROUPALIGN")) {
            group.GroupAlign = AlignCode(item.Value);
        } else if (item.is(u"动态汇总", u"DYNAMICSUM")) {
            group.DynamicSum = YesWord(item.Value);
        } else if (item.is(u"字体", u"FONT")) {
            reader.readFont(item, group.Font);
        } else if (item.is(u"对齐", u"ALIGN")) {
            group.Align = AlignCode(item.Value);
        } else if (item.is(u"左右位置", u"LEFTRIGHT")) {
            if (reader.readPair(item, a, b))
                placeAcross(Bands.Flow, a, b, group.Rect, group.Pos);
        } else if (item.is(u"边框", u"BORDER")) {
            reader.readBorder(item, group.Border);
        } else {
            readShowInfo(reader, item, group.ShowInfo, keys);
        }
    }
}

// Applies one key to a total in the band supplied by the caller and reports whether the key was
// known. As with display objects, the display keys are tried last.
bool TPrintCom::readSumKey(const TKeyReader& reader, const TKeyItem& item, TSumRec& sum, const TBand& band)
{
    static const TShowKeys keys = TShowKeys::all(true);
    double a = 0;
    double b = 0;
    if (item.is(u"名称", u"NAME")) {
        sum.Name = item.Value;
    } else if (item.is(u"ID", u"ID")) {
        sum.ID = reader.toInt(item);
    } else if (item.is(u"指标ID", u"FIELDID")) {
        sum.Field = FindFieldByID(reader.toInt(item));
    } else if (item.is(u"参数ID")) {
        sum.Param = FindParamByID(reader.toInt(item));
    } else if (item.is(u"类型", u"TYPE")) {
        sum.SumType = reader.toInt(item);
    } else if (item.is(u"字体", u"FONT")) {
        reader.readFont(item, sum.Font);
    } else if (item.is(u"对齐", u"ALIGN")) {
        sum.Align = AlignCode(item.Value);
    } else if (item.is(u"上下层", u"UPDOWN")) {
        if (reader.readPair(item, a, b))
            placeInBand(band, a, b, sum.Rect, sum.Pos);
    } else if (item.is(u"左右位置", u"LEFTRIGHT")) {
        if (reader.readPair(item, a, b))
            placeAcross(band, a, b, sum.Rect, sum.Pos);
    } else if (item.is(u"边框", u"BORDER")) {
        reader.readBorder(item, sum.Border);
    } else if (item.is(u"显示", u"VISIBLE")) {
        sum.Visible = YesWord(item.Value);
    } else if (item.is(u"大写", u"CAP")) {
        sum.Capital = YesWord(item.Value);
    } else {
        return readShowInfo(reader, item, sum.ShowInfo, keys);
    }
    return true;
}

void TPrintCom::ReadSumObject(const QString& text)
{
    TKeyReader reader(QStringLiteral("合计对象"));
    const QVector<TKeyItem> items = reader.split(text);
    m_lists.Sums.push_back(std::make_unique<TSumRec>());
    TSumRec& sum = *m_lists.Sums.back();
    for (const TKeyItem& item : items) {
        if (item.is(u"名称", u"NAME"))
            reader.setName(item.Value);
        readSumKey(reader, item, sum, Bands.Totals);
        // The shift is the negative height of the total: a rectangle from 100 to 120 gives -20. It
        // uses the type read so far, so 类型 has to come before 上下层 to count here, and each later
        // total of the same type replaces the value.
        if (item.is(u"上下层", u"UPDOWN")) {
            if (sum.SumType == 1)
                Bands.GrandTotalShift = sum.Rect.Top - sum.Rect.Bottom;
            else if (sum.SumType == 2)
                Bands.BillTotalShift = sum.Rect.Top - sum.Rect.Bottom;
        }
    }
    raiseNarrowNotice(sum.Font, sum.Field, sum.ShowInfo);
}

void TPrintCom::UpdateSumShifts()
{
    ComputeSumShifts(Bands);
}

// Works out both shifts from all totals together, so it does not depend on the order of keys or
// objects. It writes only to the bands passed in, which lets a caller use a set other than the
// template's own.
void TPrintCom::ComputeSumShifts(TTemplateBands& bands) const
{
    for (const int type : { 1, 2 }) {
        // The starting values lie outside the expected coordinates so that the first total
        // replaces both; a bottom under -100 or a top over 1000000 would not register.
        int largestBottom = -100;
        int smallestTop = 1000000;
        bool any = false;
        for (const auto& sum : m_lists.Sums) {
            if (sum->SumType != type)
                continue;
            any = true;
            largestBottom = std::max(largestBottom, sum->Rect.Bottom);
            smallestTop = std::min(smallestTop, sum->Rect.Top);
        }
        // The result spans the whole block of totals: rectangles 300 to 320 and 310 to 340 give
        // 300 - 340 = -40. If no total has this type, the shift already in bands is kept.
        if (any)
            (type == 1 ? bands.GrandTotalShift : bands.BillTotalShift) = smallestTop - largestBottom;
    }
}

// Reads a position of the form area|percent|left,right,top,bottom and writes it through the
// pointers in target. AreaName and PercentMode may be null; the other pointers are used unchecked
// and must be set. Text without exactly three parts changes nothing.
void TPrintCom::readAnchor(const TKeyReader& reader, const TKeyItem& item, TAnchorTarget target) const
{
    const QStringList parts = SplitText(item.Value, QLatin1Char('|'));
    if (parts.size() != 3)
        return;
    if (target.AreaName)
        *target.AreaName = parts.at(0);
    // An unknown area name falls back to a default TAnchorArea, and the flags and the rectangle
    // are then computed from that. Both flags are set before the numbers are checked, so a list
    // without four numbers still updates them while position, percent mode and rectangle stay as
    // they were.
    const TAnchorArea area = FindAnchorArea(parts.at(0)).value_or(TAnchorArea());
    *target.MovesWithTotals = area.MovesWithTotals;
    *target.MovesWithFlow = area.MovesWithFlow;
    const QStringList numbers = parts.at(2).split(QLatin1Char(','));
    if (numbers.size() != 4)
        return;
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = reader.partToReal(item, numbers.at(i));
    *target.Pos = { v[0], v[1], v[2], v[3] };
    const bool percent = YesWord(parts.at(1));
    if (target.PercentMode)
        *target.PercentMode = percent;
    const TPixelRect& r = area.Rect;
    TPixelRect& out = *target.Rect;
    // Left and right are percentages of the area's width in both modes; the percent switch affects
    // only the vertical pair.
    out.Left = r.Left + RoundEven(v[0] * r.width() / 100);
    out.Right = r.Left + RoundEven(v[1] * r.width() / 100);
    if (percent) {
        // In percent mode the last two numbers are the top and bottom edges: 25 and 75 in an area
        // 400 high starting at 200 give 300 and 500.
        out.Top = r.Top + RoundEven(v[2] * r.height() / 100);
        out.Bottom = r.Top + RoundEven(v[3] * r.height() / 100);
    } else {
        // In layer mode they are a first layer counted from 1 and a number of layers, as in
        // placeInBand: 2 and 3 with layers 20 high from 200 give 220 and 280. Here the bottom is
        // not clipped to the area.
        out.Top = r.Top + RoundEven((v[2] - 1) * area.LayerHeight);
        out.Bottom = r.Top + RoundEven((v[2] + v[3] - 1) * area.LayerHeight);
    }
}

// Returns the new record so that the caller can go on working with it; PageNos keeps ownership, so
// the pointer must not be deleted or used after the record leaves that list.
TPageRec* TPrintCom::ReadPageNoObject(const QString& text)
{
    TKeyReader reader(QStringLiteral("页码对象"));
    const QVector<TKeyItem> items = reader.split(text);
    m_lists.PageNos.push_back(std::make_unique<TPageRec>());
    TPageRec& page = *m_lists.PageNos.back();
    for (const TKeyItem& item : items) {
        if (item.is(u"ID", u"ID")) {
            page.ID = reader.toInt(item);
        } else if (item.is(u"名称", u"NAME")) {
            page.Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"类型", u"TYPE")) {
            page.PageNoType = reader.toInt(item);
        } else if (item.is(u"所属区域", u"AREA")) {
            // The pointers are matched to TAnchorTarget by position. The last two are both flags,
            // so swapping them would compile and exchange the behaviour with totals and with flow.
            readAnchor(reader, item,
                { &page.AreaName, &page.PercentMode, &page.Rect, &page.Pos, &page.MovesWithTotals,
                    &page.MovesWithFlow });
        } else if (item.is(u"字体", u"FONT")) {
            reader.readFont(item, page.Font);
        } else if (item.is(u"对齐", u"ALIGN")) {
            page.Align = AlignCode(item.Value);
        } else if (item.is(u"启始页码", u"STARTPAGE")) {
            // A negative first page is accepted, so numbering can start below zero.
            page.StartPage = reader.toInt(item, -1000000, 1000000);
        } else if (item.is(u"前缀", u"PREFIX")) {
            page.Prefix = item.Value;
        } else if (item.is(u"后缀", u"SUFFIX")) {
            page.Suffix = item.Value;
        } else if (item.is(u"显示", u"VISIBLE")) {
            page.Visible = YesWord(item.Value);
        }
    }
    return &page;
}

// Reads a shape, anchored to a named area in the same way as a page number. Pen and brush are
// lists divided by bars, and one with the wrong number of parts is passed over, leaving the
// earlier settings.
void TPrintCom::ReadShapeObject(const QString& text)
{
    TKeyReader reader(QStringLiteral("图形对象"));
    const QVector<TKeyItem> items = reader.split(text);
    m_lists.Shapes.push_back(std::make_unique<TPicRec>());
    TPicRec& shape = *m_lists.Shapes.back();
    for (const TKeyItem& item : items) {
        if (item.is(u"名称", u"NAME")) {
            shape.Name = item.Value;
            reader.setName(item.Value);
        } else if (item.is(u"ID", u"ID")) {
            shape.ID = reader.toInt(item);
        } else if (item.is(u"类型", u"TYPE")) {
            shape.ShapeType = reader.toInt(item);
        } else if (item.is(u"所属区域", u"AREA")) {
            readAnchor(reader, item,
                { &shape.AreaName, &shape.PercentMode, &shape.Rect, &shape.Pos, &shape.MovesWithTotals,
                    &shape.MovesWithFlow });
        } else if (item.is(u"画笔", u"PEN")) {
            const QStringList parts = SplitText(item.Value, QLatin1Char('|'));
            if (parts.size() == 3) {
                // The pen is width, colour and style in that order, and only the width may be
                // fractional: 1.5|255|0 gives width 1.5, colour 255 and style 0.
                shape.PenWidth = reader.partToReal(item, parts.at(0), 0, 1000);
                shape.PenColor = reader.partToInt(item, parts.at(1));
                shape.PenStyle = reader.partToInt(item, parts.at(2));
            }
        } else if (item.is(u"画刷", u"BRUSH")) {
            const QStringList parts = SplitText(item.Value, QLatin1Char('|'));
            if (parts.size() == 2) {
                // The brush has no width, so it takes two parts, colour first and then style.
                shape.BrushColor = reader.partToInt(item, parts.at(0));
                shape.BrushStyle = reader.partToInt(item, parts.at(1));
            }
        } else if (item.is(u"图形", u"SHAPE")) {
            shape.Shape = item.Value;
        }
    }
}
