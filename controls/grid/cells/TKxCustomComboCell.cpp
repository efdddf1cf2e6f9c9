/*
 * Places and draws the drop-down button and leaves the rest of the cell to the base class.
 * ButtonIn() is the one source of the button's position: painting applies it to the rectangle
 * being drawn, hit testing to the client rectangle moved to the cell's place. Derived cells change
 * the look through DrawButton().
 */
#include "controls/grid/cells/TKxCustomComboCell.h"

#include "controls/grid/model/TKxGridModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace
{

// The size of a scroll-bar thumb on the screens the program was made for.
constexpr int kThumb = 17;

} // namespace

const TkxCellClass& TKxCustomComboCell::Class()
{
    static const TkxCellClass cellClass(
        "TKxCustomComboCell", &TKxProEditCell::Class(), &TkxCellClass::Make<TKxCustomComboCell>);
    return cellClass;
}

bool TKxCustomComboCell::WantSpecialKey(int key, Qt::KeyboardModifiers) const
{
    // The modifiers are ignored, so plain arrows are claimed as well as those with Alt.
    return key == Qt::Key_Up || key == Qt::Key_Down;
}

int TKxCustomComboCell::GetButtonWidth() const
{
    return kThumb;
}

int TKxCustomComboCell::GetButtonHeight() const
{
    return kThumb;
}

QRect TKxCustomComboCell::ButtonIn(const QRect& rect) const
{
    // One pixel stays free at the top and right: in a 100 pixel wide cell starting at 0, the
    // button covers 82 up to 99, and 1 up to 18 vertically.
    const int right = RightOf(rect) - 1;
    const int top = rect.y() + 1;
    return PixelRect(right - GetButtonWidth(), top, right, top + GetButtonHeight());
}

QRect TKxCustomComboCell::GetButtonRect() const
{
    return ButtonIn(GetClientRect());
}

QRect TKxCustomComboCell::ButtonClientRect() const
{
    return GetButtonRect().translated(GetBoundsRect().topLeft());
}

void TKxCustomComboCell::PaintContent(QPainter& canvas, const QRect& rect, const QPoint& coord)
{
    if (!IsCurrent()) {
        TKxProEditCell::PaintContent(canvas, rect, coord);
        return;
    }
    const QRect button = ButtonIn(rect);
    DrawButton(canvas, button);
    TKxProEditCell::PaintContent(canvas, PixelRect(rect.x(), rect.y() + 1, button.x(), BottomOf(rect)), coord);
}

void TKxCustomComboCell::DrawButton(QPainter& canvas, const QRect& rect)
{
    QStyle* style = QApplication::style();
    QStyleOptionButton button;
    button.rect = rect;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = GetGrid() ? GetGrid()->GridPalette() : QApplication::palette();
    style->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &canvas);
    QStyleOption arrow;
    // The inset leaves a 9 by 7 pixel arrow in a 17 pixel square button.
    arrow.rect = rect.adjusted(4, 5, -4, -5);
    arrow.state = QStyle::State_Enabled;
    arrow.palette = button.palette;
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &canvas);
}
