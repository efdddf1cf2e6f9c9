#include "controls/adapters/TndIDTreeCell.h"

#include "controls/adapters/TreeCellPaint.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "dataset/TndIDTree.h"

#include <QObject>
#include <QPainter>
#include <QPalette>
#include <algorithm>

const TkxCellClass& TndIDTreeCell::Class()
{
    static const TkxCellClass cellClass("TndIDTreeCell", &TKxProEditCell::Class(), &TkxCellClass::Make<TndIDTreeCell>);
    return cellClass;
}

static const IndTreeCellSource* sourceOf(const TKxGridModel* grid)
{
    for (int i = 0; grid && i < grid->LinkCount(); ++i) {
        if (const auto* source = dynamic_cast<const IndTreeCellSource*>(grid->GetLink(i)))
            return source;
    }
    return nullptr;
}

TndIDTree* TndIDTreeCell::Tree() const
{
    const IndTreeCellSource* source = sourceOf(GetGrid());
    return source ? source->CellTree() : nullptr;
}

TndIDTreeNode* TndIDTreeCell::Node() const
{
    const TndIDTree* tree = Tree();
    return tree && GetGrid() ? tree->GetItem(GetRow() - GetGrid()->FixedRowCount()) : nullptr;
}

bool TndIDTreeCell::IsBlank() const
{
    return Node() == nullptr;
}

bool TndIDTreeCell::WantSpecialKey(int key, Qt::KeyboardModifiers shift) const
{
    return key == Qt::Key_Left || key == Qt::Key_Right || TKxProEditCell::WantSpecialKey(key, shift);
}

void TndIDTreeCell::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TKxProEditCell::KeyDown(key, shift);
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || shift.testFlag(Qt::ControlModifier))
        return;
    TndIDTreeNode* node = Node();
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
        const TndIDTreeNode* parent = node->Parent();
        grid->SetCurRow(grid->FixedRowCount() + (parent ? parent->FlatIndex() : 0));
    }
    // Unless the collapse did something the grid moves one column left too.
    if (changed)
        key = 0;
}

void TndIDTreeCell::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y)
{
    TndIDTreeNode* node = Node();
    if (!node) {
        TKxProEditCell::MouseDown(button, shift, doubleClick, x, y);
        return;
    }
    const QRect r = GetBoundsRect();
    const int left = r.left() + kIndent * node->GetLevel();
    if (x > left + kIndent) {
        TKxProEditCell::MouseDown(button, shift, doubleClick, x, y);
        return;
    }
    const int yc = (r.top() + BottomOf(r)) / 2;
    if (x < left + 6 || x >= left + 16 || y < yc - 4 || y >= yc + 6)
        return;
    TKxGridModel* grid = GetGrid();
    if (grid->OnExpandMouseDown) {
        grid->OnExpandMouseDown(this);
        return;
    }
    node->SetExpanded(!node->GetExpanded());
    Invalidate();
}

void TndIDTreeCell::PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord)
{
    const TndIDTreeNode* node = Node();
    TKxGridModel* grid = GetGrid();
    if (!node || !grid)
        return;
    const int right = RightOf(rect);
    const QColor shadow = TColors::ToQColor(TColors::clBtnShadow, grid->GridPalette());
    const QColor fill = TColors::ToQColor(GetColor(), grid->GridPalette());
    const int textLeft = treecell::paintTree(
        canvas, rect, *node, grid->HasOption(TGridOption::goShowTreeLine), shadow, [&](int x, int y) {
            if (x - 4 < right)
                treecell::drawExpandBox(canvas, x, y, node->GetExpanded(), shadow, fill, right);
        });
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
