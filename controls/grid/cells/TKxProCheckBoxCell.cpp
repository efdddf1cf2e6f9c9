#include "controls/grid/cells/TKxProCheckBoxCell.h"

#include "controls/grid/model/TKxGridModel.h"

#include <QPainter>
#include <QPalette>

const TkxCellClass& TKxProCheckBoxCell::Class()
{
    static const TkxCellClass cellClass(
        "TKxProCheckBoxCell", &TKxBooleanCell::Class(), &TkxCellClass::Make<TKxProCheckBoxCell>);
    return cellClass;
}

bool TKxProCheckBoxCell::Ticked() const
{
    const QString text = GetDisplayText();
    return !text.isEmpty() && text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void TKxProCheckBoxCell::SetTicked(bool ticked)
{
    SetText(ticked ? QStringLiteral("True") : QStringLiteral("False"));
}

void TKxProCheckBoxCell::PaintContent(QPainter& canvas, const QRect& rect, const QPoint&)
{
    if (rect.width() < 14 || rect.height() < 14)
        return;
    const int cx = (rect.x() + RightOf(rect)) / 2;
    const int cy = (rect.y() + BottomOf(rect)) / 2;
    const int left = cx - 5;
    const int top = cy - 5;
    const int right = cx + 6;
    const int bottom = cy + 6;
    const QPalette palette = GetGrid() ? GetGrid()->GridPalette() : QPalette();
    const QColor shadow = palette.color(QPalette::Dark);
    // A box that takes no tick looks like a disabled check box: its inside
    // in the button face, its tick in grey text.
    const bool editable = CanEdit();
    if (!editable)
        canvas.fillRect(PixelRect(left + 1, top + 1, right - 1, bottom - 1), palette.color(QPalette::Button));
    canvas.fillRect(PixelRect(left, top, right, top + 1), shadow);
    canvas.fillRect(PixelRect(left, bottom - 1, right, bottom), shadow);
    canvas.fillRect(PixelRect(left, top, left + 1, bottom), shadow);
    canvas.fillRect(PixelRect(right - 1, top, right, bottom), shadow);
    if (!Ticked())
        return;
    // Three strokes of the tick, each ending one pixel before its last point.
    const QPen saved = canvas.pen();
    canvas.setPen(QPen(editable ? QColor(Qt::black) : palette.color(QPalette::Disabled, QPalette::Text), 0));
    for (int i = 0; i < 3; ++i) {
        canvas.drawLine(left + 2, bottom - 5 - i, left + 3, bottom - 4 - i);
        canvas.drawLine(left + 4, bottom - 3 - i, left + 8, bottom - 7 - i);
    }
    canvas.setPen(saved);
}

void TKxProCheckBoxCell::KeyPress(QChar& key)
{
    TKxBooleanCell::KeyPress(key);
    if (key == QLatin1Char(' ') && IsCurrent())
        toggle();
}

void TKxProCheckBoxCell::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, bool doubleClick, int x, int y)
{
    TKxBooleanCell::MouseDown(button, shift, doubleClick, x, y);
    if (button != Qt::LeftButton || !IsCurrent())
        return;
    if (doubleClick && m_pressRefused) {
        // The press this double click began with said why already.
        m_pressRefused = false;
        return;
    }
    const bool before = Ticked();
    toggle();
    // A press that left the box as it was (it takes no edit, or the write
    // was refused on its way and said why) ends there: the double click
    // it begins neither tries again nor says it twice.
    m_pressRefused = !doubleClick && Ticked() == before;
}

void TKxProCheckBoxCell::Activated()
{
    m_pressRefused = false;
    TKxBooleanCell::Activated();
}

void TKxProCheckBoxCell::toggle()
{
    if (CanEdit())
        SetTicked(!Ticked());
    else if (TKxGridModel* grid = GetGrid())
        grid->DoEditRefused(GetCoord());
}

const TkxCellClass& TKxCheckBoxCell::Class()
{
    static const TkxCellClass cellClass(
        "TKxCheckBoxCell", &TKxProCheckBoxCell::Class(), &TkxCellClass::Make<TKxCheckBoxCell>);
    return cellClass;
}
