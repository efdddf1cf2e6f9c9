#include "controls/adapters/TKxIDTreeCell.h"

#include "controls/adapters/TreeCellPaint.h"
#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/paint/DrawGridCellText.h"
#include "dataset/recordset/TKxIDTree.h"

#include <QObject>
#include <QPainter>
#include <QPalette>

const TkxCellClass& TKxIDTreeCell::Class()
{
    static const TkxCellClass cellClass("TKxIDTreeCell", &TKxProEditCell::Class(), &TkxCellClass::Make<TKxIDTreeCell>);
    return cellClass;
}

TKxIDTree* TKxIDTreeCell::Tree() const
{
    const TKxGridModel* grid = GetGrid();
    for (int i = 0; grid && i < grid->LinkCount(); ++i) {
        if (const auto* source = dynamic_cast<const IKxTreeCellSource*>(grid->GetLink(i)))
            return source->CellTree();
    }
    return nullptr;
}

TKxIDTreeNode* TKxIDTreeCell::Node() const
{
    const TKxIDTree* tree = Tree();
    return tree && GetGrid() ? tree->GetItem(GetRow() - GetGrid()->FixedRowCount()) : nullptr;
}

bool TKxIDTreeCell::IsBlank() const
{
    return Node() == nullptr;
}

bool TKxIDTreeCell::WantSpecialKey(int key, Qt::KeyboardModifiers shift) const
{
    return key == Qt::Key_Left || key == Qt::Key_Right || TKxProEditCell::WantSpecialKey(key, shift);
}

void TKxIDTreeCell::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TKxProEditCell::KeyDown(key, shift);
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || shift.testFlag(Qt::ControlModifier))
        return;
    TKxIDTreeNode* node = Node();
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
        const TKxIDTreeNode* parent = node->Parent();
        grid->SetCurRow(grid->FixedRowCount() + (parent ? parent->FlatIndex() : 0));
    }
    if (changed)
        key = 0;
}

void TKxIDTreeCell::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y)
{
    TKxIDTreeNode* node = Node();
    const QRect r = GetBoundsRect();
    const int left = r.left() + treecell::kIndent * (node ? node->GetLevel() : 0);
    if (!node || x > left + treecell::kIndent) {
        TKxProEditCell::MouseDown(button, shift, doubleClick, x, y);
        return;
    }
    const int yc = (r.top() + BottomOf(r)) / 2;
    if (x < left + 6 || x >= left + 16 || y < yc - 4 || y >= yc + 6)
        return;
    TKxGridModel::UpdateGuard update(*GetGrid());
    node->SetExpanded(!node->GetExpanded());
    Invalidate();
}

void TKxIDTreeCell::DrawExpandBox(QPainter& canvas, const QPoint& centre, bool expanded)
{
    treecell::drawExpandBox(canvas, centre.x(), centre.y(), expanded,
        TColors::ToQColor(TColors::clBtnShadow, GetGrid()->GridPalette()),
        TColors::ToQColor(GetColor(), GetGrid()->GridPalette()));
}

void TKxIDTreeCell::PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord)
{
    const TKxIDTreeNode* node = Node();
    TKxGridModel* grid = GetGrid();
    if (!node || !grid)
        return;
    const int textLeft = treecell::paintTree(canvas, rect, *node, grid->HasOption(TGridOption::goShowTreeLine),
        TColors::ToQColor(TColors::clBtnShadow, grid->GridPalette()),
        [&](int x, int y) { DrawExpandBox(canvas, QPoint(x, y), node->GetExpanded()); });
    const QRect textRect = PixelRect(textLeft, rect.top(), RightOf(rect), BottomOf(rect));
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
