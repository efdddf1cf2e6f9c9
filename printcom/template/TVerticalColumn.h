#pragma once

#include "printcom/template/PrintComTypes.h"

#include <QString>
#include <memory>
#include <vector>

class QDomElement;
class TPrintCom;

// A vertical column strip (表竖栏): a narrow band standing at the left or
// right edge of the page beside the table, with captions laid out along it.
// It is a band lying on its side: places along it run from its top (0 %) to
// its bottom (100 %), its layers count from its right edge to its left.
class TVerticalColumn
{
public:
    explicit TVerticalColumn(const TPrintCom& owner);

    QString Side = QStringLiteral("右"); // "右" the right edge, anything else the left
    double StripWidth = 0; // template units
    double TopIndent = 0;
    double BottomIndent = 0;
    int LayerCount = 0;
    double LayerWidth = 1.0; // pixels
    TPixelRect Rect;
    std::vector<std::unique_ptr<THeadRec>> HeadItems;

    bool isRightSide() const { return Side == QStringLiteral("右"); }

    // Reads the strip from its element: area is the rectangle it stands in,
    // unitScale the template's pixels per unit. Raises EPrintComError for a
    // number that does not convert or lies out of range.
    void ReadFromXml(const QDomElement& element, const TPixelRect& area, double unitScale);
    // Parses one item from its key list and places it along the strip.
    void ReadItem(const QString& text);

    // Re-anchor the strip to a page's table: items starting at 0 % follow
    // the top, items ending at 100 % the bottom.
    void MoveTop(int y);
    void MoveBottom(int y);
    // An item's rectangle with the strip re-anchored so, the strip itself
    // left as it is.
    TPixelRect ItemRectBetween(const THeadRec& head, int top, int bottom) const;

    // The page rectangle of an item at place from%..to% over layers
    // first..first+count-1.
    TPixelRect ItemRect(const TPosInfoRec& pos) const;

private:
    const TPrintCom& m_owner;
};
