#pragma once

// The drawing shared by the tree cells of both tree adapters: indentation
// by level, dotted tree lines in the button-shadow colour and the expand box
// of a node with children. Node is TndIDTreeNode or TKxIDTreeNode.

#include "controls/grid/model/TGridTypes.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <functional>

namespace treecell
{

inline constexpr int kIndent = 20;

// Every second pixel from one point to the other, both included.
inline void dottedLine(QPainter& canvas, int x1, int y1, int x2, int y2)
{
    if (y1 == y2) {
        for (int x = x1; x <= x2; x += 2)
            canvas.drawPoint(x, y1);
    } else {
        for (int y = y1; y <= y2; y += 2)
            canvas.drawPoint(x1, y);
    }
}

// The box centred at (x, y): a 9-pixel square with a minus, or a plus when
// collapsed; cut at `right` (exclusive) when it is above 0.
inline void drawExpandBox(
    QPainter& canvas, int x, int y, bool expanded, const QColor& shadow, const QColor& fill, int right = 0)
{
    const int boxRight = right > 0 ? std::min(x + 5, right) : x + 5;
    const QRect box = PixelRect(x - 4, y - 4, boxRight, y + 5);
    canvas.fillRect(box, fill);
    canvas.setPen(shadow);
    canvas.drawRect(box.adjusted(0, 0, -1, -1));
    canvas.setPen(Qt::black);
    canvas.drawLine(x - 2, y, (right > 0 ? std::min(x + 3, right) : x + 3) - 1, y);
    if (!expanded)
        canvas.drawLine(x, y - 2, x, y + 2);
}

// Draws lines and box of a node in rect; the text goes right of the
// returned x.
template <class Node>
int paintTree(QPainter& canvas, const QRect& rect, const Node& node, bool lines, const QColor& shadow,
    const std::function<void(int x, int y)>& box)
{
    const int right = RightOf(rect);
    const int x0 = rect.left() + kIndent * node.GetLevel();
    int xc = x0 + 10;
    const int yc = (rect.top() + BottomOf(rect)) / 2;
    canvas.save();
    canvas.setClipRect(rect, Qt::IntersectClip);
    canvas.setPen(shadow);
    if (lines) {
        if (x0 + 12 < right)
            dottedLine(canvas, x0 + 12, yc, std::min(right, x0 + 20), yc);
        if (xc < right) {
            const int top = node.GetPrevSibling() || node.Parent() ? rect.top() : yc;
            const int bottom = node.GetNextSibling() ? BottomOf(rect) : yc;
            dottedLine(canvas, xc, top, xc, bottom);
        }
    }
    if (node.GetHasChildren())
        box(xc, yc);
    canvas.setPen(shadow);
    if (lines) {
        for (auto* ancestor = node.Parent(); ancestor; ancestor = ancestor->Parent()) {
            xc -= kIndent;
            if (xc >= rect.left() && xc < right && ancestor->GetNextSibling())
                dottedLine(canvas, xc, rect.top(), xc, BottomOf(rect));
        }
    }
    canvas.restore();
    return x0 + kIndent;
}

} // namespace treecell
