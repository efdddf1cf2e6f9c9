/*
 * Tracks a press on the button from MouseDown to release or cancellation and paints the button to
 * match. Two flags carry the state: m_tracking says that the press began on the button, m_pressed
 * that the pointer is on it now. MouseMove updates the second only while the first is set, and
 * MouseUp and CancelMode both end through stopTracking(), which clears both and gives up the
 * capture. The ellipsis cell turns a release in the pressed state into a click.
 */
#include "controls/grid/cells/TKxCustomBtnCell.h"

#include "controls/grid/model/TKxGridModel.h"
#include "controls/grid/model/TSelection.h"

#include <QPainter>
#include <QPalette>

const TkxCellClass& TKxCustomBtnCell::Class()
{
    static const TkxCellClass cellClass(
        "TKxCustomBtnCell", &TKxCustomComboCell::Class(), &TkxCellClass::Make<TKxCustomBtnCell>);
    return cellClass;
}

void TKxCustomBtnCell::AdjustEditorRect(QRect& rect) const
{
    // The maximum keeps the right edge from passing left of the rectangle's own start, so a cell
    // narrower than its button gives an empty editor, not a negative width.
    rect = PixelRect(rect.x(), rect.y(), std::max(ButtonClientRect().x(), rect.x()), BottomOf(rect));
}

void TKxCustomBtnCell::DrawButton(QPainter& canvas, const QRect& rect)
{
    const QPalette palette = GetGrid() ? GetGrid()->GridPalette() : QPalette();
    canvas.fillRect(rect, palette.color(QPalette::Button));
    const int l = rect.x();
    const int t = rect.y();
    const int r = RightOf(rect);
    const int b = BottomOf(rect);
    if (m_pressed) {
        // Flat: one shadow line around.
        const QColor shadow = palette.color(QPalette::Dark);
        canvas.fillRect(PixelRect(l, t, r, t + 1), shadow);
        canvas.fillRect(PixelRect(l, b - 1, r, b), shadow);
        canvas.fillRect(PixelRect(l, t, l + 1, b), shadow);
        canvas.fillRect(PixelRect(r - 1, t, r, b), shadow);
    } else {
        // Raised: light outer and inner top-left edges, dark bottom-right.
        const QColor light = palette.color(QPalette::Light);
        const QColor midlight = palette.color(QPalette::Midlight);
        const QColor shadow = palette.color(QPalette::Dark);
        const QColor dark = palette.color(QPalette::Shadow);
        canvas.fillRect(PixelRect(l, t, r - 1, t + 1), midlight);
        canvas.fillRect(PixelRect(l, t, l + 1, b - 1), midlight);
        canvas.fillRect(PixelRect(l + 1, t + 1, r - 2, t + 2), light);
        canvas.fillRect(PixelRect(l + 1, t + 1, l + 2, b - 2), light);
        canvas.fillRect(PixelRect(l, b - 1, r, b), dark);
        canvas.fillRect(PixelRect(r - 1, t, r, b), dark);
        canvas.fillRect(PixelRect(l + 1, b - 2, r - 1, b - 1), shadow);
        canvas.fillRect(PixelRect(r - 2, t + 1, r - 1, b - 1), shadow);
    }
    // Three dots, one pixel further right and down while pushed in.
    const int side = GetButtonWidth() < 8 ? 1 : GetButtonWidth() / 8;
    const int p = m_pressed ? 1 : 0;
    const int y = t + rect.height() / 2 + p - 1;
    const int x = l + rect.width() / 2 + p - 1;
    for (const int dotX : { x - 2 * side, x, x + 2 * side })
        canvas.fillRect(QRect(dotX, y, side, side), Qt::black);
}

void TKxCustomBtnCell::setPressed(bool pressed)
{
    // Mouse moves call this repeatedly; only a real change repaints the cell.
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    Invalidate();
}

void TKxCustomBtnCell::stopTracking()
{
    if (!m_tracking)
        return;
    setPressed(false);
    m_tracking = false;
    SetCapture(false);
}

void TKxCustomBtnCell::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y)
{
    // The press does not reach the base class, so a double click on the button does not open the
    // editor.
    if (button == Qt::LeftButton && ButtonClientRect().contains(x, y)) {
        SetCapture(true);
        m_tracking = true;
        setPressed(true);
        if (GetGrid())
            GetGrid()->Selection().StopSelecting();
        return;
    }
    TKxCustomComboCell::MouseDown(button, shift, doubleClick, x, y);
}

void TKxCustomBtnCell::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    if (m_tracking && IsCurrent())
        setPressed(ButtonClientRect().contains(x, y));
    TKxCustomComboCell::MouseMove(shift, x, y);
}

void TKxCustomBtnCell::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // A release of any mouse button ends the tracking, not just the left one.
    stopTracking();
    TKxCustomComboCell::MouseUp(button, shift, x, y);
}

void TKxCustomBtnCell::CancelMode(TkxCell* clicked)
{
    stopTracking();
    TKxCustomComboCell::CancelMode(clicked);
}

const TkxCellClass& TKxEllipsisBtnCell::Class()
{
    static const TkxCellClass cellClass(
        "TKxEllipsisBtnCell", &TKxCustomBtnCell::Class(), &TkxCellClass::Make<TKxEllipsisBtnCell>);
    return cellClass;
}

void TKxEllipsisBtnCell::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Read before the base call, because stopTracking() clears the pressed state there. The click
    // is reported last, when the capture has already been released.
    const bool clicked = button == Qt::LeftButton && Pressed();
    TKxCustomBtnCell::MouseUp(button, shift, x, y);
    if (clicked)
        DoButtonClick();
}
