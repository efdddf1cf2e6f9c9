/*
 * Turns a strip's XML element into pixel rectangles for the strip and its captions. ReadFromXml
 * settles Rect and LayerWidth before reading the items, because ItemRect computes from both. Later
 * moves shift only an edge and the captions anchored to it, without laying out the rest again.
 */
#include "printcom/template/TVerticalColumn.h"

#include "printcom/template/KeyList.h"
#include "printcom/template/PrintComUtils.h"
#include "printcom/template/TPrintCom.h"

#include <QDomElement>
#include <algorithm>

// Only a reference is kept, so the owner must outlive the strip.
TVerticalColumn::TVerticalColumn(const TPrintCom& owner)
    : m_owner(owner)
{
}

namespace
{

// A missing attribute would be parsed as empty text, so callers test hasAttribute first.
double realAttribute(const TKeyReader& reader, const QDomElement& element, const QString& name, double min, double max)
{
    return reader.toReal({ name, element.attribute(name) }, min, max);
}

} // namespace

void TVerticalColumn::ReadFromXml(const QDomElement& element, const TPixelRect& area, double unitScale)
{
    const TKeyReader reader(QStringLiteral("表竖栏"));
    const QString side = element.attribute(QStringLiteral("位置"));
    Side = side.isEmpty() ? QStringLiteral("右") : side;
    // A strip without a width stands at its edge with no width.
    Rect = area;
    if (isRightSide())
        Rect.Left = Rect.Right;
    else
        Rect.Right = Rect.Left;
    const QString widthName = QStringLiteral("宽度");
    if (element.hasAttribute(widthName)) {
        StripWidth = realAttribute(reader, element, widthName, 0, 1e4);
        // With unitScale 4 a width of 12.5 gives 50 pixels; a right-hand strip ending at 800 then
        // starts at 750.
        const int width = RoundEven(unitScale * StripWidth);
        if (isRightSide())
            Rect.Left = Rect.Right - width;
        else
            Rect.Right = Rect.Left + width;
    }
    if (element.hasAttribute(QStringLiteral("上缩位"))) {
        TopIndent = realAttribute(reader, element, QStringLiteral("上缩位"), -1e4, 1e4);
        // A positive indent shortens the strip and a negative one extends it beyond area.
        Rect.Top = area.Top + RoundEven(unitScale * TopIndent);
    }
    if (element.hasAttribute(QStringLiteral("下缩位"))) {
        BottomIndent = realAttribute(reader, element, QStringLiteral("下缩位"), -1e4, 1e4);
        Rect.Bottom = area.Bottom - RoundEven(unitScale * BottomIndent);
    }
    if (element.hasAttribute(QStringLiteral("层数"))) {
        LayerCount = reader.toInt({ QStringLiteral("层数"), element.attribute(QStringLiteral("层数")) }, 1, 1000);
        // Needs the final width. The lower limit of 1 on the count rules out division by zero, and
        // the double keeps fractions: 75 pixels in 2 layers give 37.5.
        LayerWidth = double(Rect.width()) / LayerCount;
    }
    for (QDomElement child = element.firstChildElement(QStringLiteral("表竖栏信息")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("表竖栏信息"))) {
        const QString text = child.attribute(QStringLiteral("内容"));
        if (!text.isEmpty())
            ReadItem(text);
    }
}

void TVerticalColumn::ReadItem(const QString& text)
{
    TKeyReader reader(QStringLiteral("表竖栏信息"));
    const QVector<TKeyItem> items = reader.split(text);
    auto head = std::make_unique<THeadRec>();
    // The strip's items take no suffix, wrapping or narrow output.
    TShowKeys keys = TShowKeys::all(true);
    keys.Prefix = keys.Suffix = keys.WrapText = keys.Narrow = false;
    keys.ThousandSepEnglish = {};
    for (const TKeyItem& item : items) {
        if (item.is(u"上下层", u"UPDOWN"))
            reader.readPair(item, head->Pos.TopLayer, head->Pos.LayerSpan);
        else if (item.is(u"左右位置", u"LEFTRIGHT"))
            reader.readPair(item, head->Pos.LeftPercent, head->Pos.RightPercent);
        else
            m_owner.readHeadKey(reader, item, *head, keys);
    }
    // Placed after the loop, since the position keys may come anywhere in the list.
    head->Rect = ItemRect(head->Pos);
    HeadItems.push_back(std::move(head));
}

TPixelRect TVerticalColumn::ItemRect(const TPosInfoRec& pos) const
{
    TPixelRect r;
    const double first = pos.TopLayer;
    const double count = pos.LayerSpan;
    // Layers count from the right: with Right 800 and LayerWidth 25, layer 1 spans 775 to 800 and
    // layer 2 spans 750 to 775. The maximum keeps an item from passing the strip's left edge.
    r.Left = std::max(Rect.Left, Rect.Right - RoundEven((first + count - 1) * LayerWidth));
    r.Right = Rect.Right - RoundEven((first - 1) * LayerWidth);
    const int length = Rect.height();
    // The left and right percentages run downwards here: 25 and 50 on a strip of height 600
    // starting at 100 give 250 and 400.
    r.Top = Rect.Top + RoundEven(pos.LeftPercent * length / 100);
    r.Bottom = Rect.Top + RoundEven(pos.RightPercent * length / 100);
    return r;
}

void TVerticalColumn::MoveTop(int y)
{
    // Taken before Rect.Top is overwritten. Items not starting at 0 % keep their pixel position.
    const int shift = y - Rect.Top;
    Rect.Top = y;
    for (const auto& head : HeadItems) {
        if (head->Pos.LeftPercent == 0)
            head->Rect.Top += shift;
    }
}

void TVerticalColumn::MoveBottom(int y)
{
    // A caption from 0 % to 100 % is moved by both methods and so stretches with the strip.
    const int shift = y - Rect.Bottom;
    Rect.Bottom = y;
    for (const auto& head : HeadItems) {
        if (head->Pos.RightPercent == 100)
            head->Rect.Bottom += shift;
    }
}

TPixelRect TVerticalColumn::ItemRectBetween(const THeadRec& head, int top, int bottom) const
{
    // Works on a copy and measures from the strip's current edges, so it also holds after MoveTop
    // or MoveBottom. With Rect.Top 100 and top 130, a caption at 0 % moves down 30.
    TPixelRect r = head.Rect;
    if (head.Pos.LeftPercent == 0)
        r.Top += top - Rect.Top;
    if (head.Pos.RightPercent == 100)
        r.Bottom += bottom - Rect.Bottom;
    return r;
}
