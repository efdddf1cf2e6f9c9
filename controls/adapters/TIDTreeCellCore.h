#pragma once

// The core of the tree column's cell over either kind of ID tree
// (TndIDTree over data views, TKxIDTree over record sets): indentation by
// level, dotted tree lines in the button-shadow colour, the box that
// expands and collapses a node with children, and the arrow keys Left and
// Right to collapse, go to the parent and expand. The bindings say how a
// press on the box toggles and how the box is drawn.

#include "controls/grid/cells/TKxProEditCell.h"
#include "controls/grid/model/TGridTypes.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/paint/DrawGridCellText.h"

#include <QColor>
#include <QPainter>
#include <QPalette>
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

// TreeT is the ID tree, NodeT its node; SourceT is what the adapter attached
// to the grid offers its cells (CellTree()).
template <class TreeT, class NodeT, class SourceT> class TIDTreeCellCore : public TKxProEditCell
{
public:
    using TKxProEditCell::TKxProEditCell;

    // The tree of the adapter attached to the grid (nullptr without one).
    TreeT* Tree() const
    {
        const TKxGridModel* grid = GetGrid();
        for (int i = 0; grid && i < grid->LinkCount(); ++i) {
            if (const auto* source = dynamic_cast<const SourceT*>(grid->GetLink(i)))
                return source->CellTree();
        }
        return nullptr;
    }

    // The node of the cell's row; nullptr without a tree or beyond the nodes.
    NodeT* Node() const
    {
        const TreeT* tree = Tree();
        return tree && GetGrid() ? tree->GetItem(GetRow() - GetGrid()->FixedRowCount()) : nullptr;
    }

    bool IsBlank() const override { return Node() == nullptr; }

    bool WantSpecialKey(int key, Qt::KeyboardModifiers shift) const override
    {
        return key == Qt::Key_Left || key == Qt::Key_Right || TKxProEditCell::WantSpecialKey(key, shift);
    }

    void KeyDown(int& key, Qt::KeyboardModifiers shift) override
    {
        TKxProEditCell::KeyDown(key, shift);
        if ((key != Qt::Key_Left && key != Qt::Key_Right) || shift.testFlag(Qt::ControlModifier))
            return;
        NodeT* node = Node();
        TKxGridModel* grid = GetGrid();
        if (!node || !grid)
            return;
        if (key == Qt::Key_Right) {
            if (node->Expand())
                key = 0;
            return;
        }
        const bool changed = node->Collapse();
        if (!changed || !node->GetHasChildren()) {
            const NodeT* parent = node->Parent();
            grid->SetCurRow(grid->FixedRowCount() + (parent ? parent->FlatIndex() : 0));
        }
        // Unless the collapse did something the grid moves one column left too.
        if (changed)
            key = 0;
    }

    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y) override
    {
        NodeT* node = Node();
        const QRect r = GetBoundsRect();
        const int left = r.left() + treecell::kIndent * (node ? node->GetLevel() : 0);
        if (!node || x > left + treecell::kIndent) {
            TKxProEditCell::MouseDown(button, shift, doubleClick, x, y);
            return;
        }
        const int yc = (r.top() + BottomOf(r)) / 2;
        if (x < left + 6 || x >= left + 16 || y < yc - 4 || y >= yc + 6)
            return;
        ToggleNode(*node);
    }

    void PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord) override
    {
        const NodeT* node = Node();
        TKxGridModel* grid = GetGrid();
        if (!node || !grid)
            return;
        const int right = RightOf(rect);
        const QColor shadow = TColors::ToQColor(TColors::clBtnShadow, grid->GridPalette());
        const int textLeft = treecell::paintTree(canvas, rect, *node, grid->HasOption(TGridOption::goShowTreeLine),
            shadow, [&](int x, int y) { DrawNodeBox(canvas, QPoint(x, y), node->GetExpanded(), right); });
        const QRect textRect = PixelRect(textLeft, rect.top(), right, BottomOf(rect));
        if (textRect.width() <= 0)
            return;
        const QString text = GetDisplayText();
        if (grid->DoDrawCellText(canvas, textRect, coord, text)) {
            const QFont saved = canvas.font();
            canvas.setFont(Font());
            DrawGridCellText(canvas, textRect, 2, false, GetAlignment(), text, 2);
            canvas.setFont(saved);
        }
    }

protected:
    // A press on the node's box.
    virtual void ToggleNode(NodeT& node) = 0;
    // The box of a node with children centred at centre; right is the
    // cell's right edge (exclusive).
    virtual void DrawNodeBox(QPainter& canvas, const QPoint& centre, bool expanded, int right) = 0;
    // The box as the tree cells draw it, cut at right when it is above 0.
    void DrawBox(QPainter& canvas, const QPoint& centre, bool expanded, int right) const
    {
        const QPalette& palette = GetGrid()->GridPalette();
        treecell::drawExpandBox(canvas, centre.x(), centre.y(), expanded,
            TColors::ToQColor(TColors::clBtnShadow, palette), TColors::ToQColor(GetColor(), palette), right);
    }
};
