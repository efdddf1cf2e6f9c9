/*
 * Draws two small arrow buttons and turns mouse clicks on them into steps of a position. A press
 * records which arrow is held, moves only change how it looks, and the release does the step
 * through SetPosition, which tells the owner. SetState is the silent way in, so an owner can copy
 * its own state here without being called back.
 */
#include "controls/kit/tabs/TVokScroller.h"

#include "controls/kit/KitColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace
{

enum class ArrowLook { Normal, Down, Disabled };

// One 12 x 13 arrow button: a raised (or, pressed, sunken) face with a small
// triangle; disabled arrows are embossed in grey.
void drawArrow(QPainter& painter, const QPalette& palette, int left, bool pointsLeft, ArrowLook look)
{
    const QRect face(left, 0, 12, 13);
    painter.fillRect(face, kit::toQColor(kit::clBtnFace, palette));
    const QColor light = kit::toQColor(kit::clBtnHighlight, palette);
    const QColor shadow = kit::toQColor(kit::clBtnShadow, palette);
    const QColor dark = kit::toQColor(kit::cl3DDkShadow, palette);
    if (look == ArrowLook::Down) {
        painter.setPen(shadow);
        // drawRect paints one pixel more than the given width and height, hence the -1 to stay
        // inside the face.
        painter.drawRect(face.adjusted(0, 0, -1, -1));
    } else {
        painter.setPen(light);
        painter.drawLine(face.left(), face.top(), face.right() - 1, face.top());
        painter.drawLine(face.left(), face.top(), face.left(), face.bottom() - 1);
        painter.setPen(dark);
        painter.drawLine(face.left(), face.bottom(), face.right(), face.bottom());
        painter.drawLine(face.right(), face.top(), face.right(), face.bottom());
        painter.setPen(shadow);
        painter.drawLine(face.left() + 1, face.bottom() - 1, face.right() - 1, face.bottom() - 1);
        painter.drawLine(face.right() - 1, face.top() + 1, face.right() - 1, face.bottom() - 1);
    }
    // A pressed arrow moves one pixel right and down. Unpressed at left = 0, the left triangle has
    // its tip at (3, 6) and its base from (6, 3) to (6, 9).
    const int shift = look == ArrowLook::Down ? 1 : 0;
    const int cx = left + 5 + shift;
    const int cy = 6 + shift;
    QPolygon triangle;
    if (pointsLeft)
        triangle << QPoint(cx - 2, cy) << QPoint(cx + 1, cy - 3) << QPoint(cx + 1, cy + 3);
    else
        triangle << QPoint(cx + 2, cy) << QPoint(cx - 1, cy - 3) << QPoint(cx - 1, cy + 3);
    if (look == ArrowLook::Disabled) {
        painter.setPen(light);
        painter.setBrush(light);
        painter.drawPolygon(triangle.translated(1, 1));
        painter.setPen(shadow);
        painter.setBrush(shadow);
    } else {
        const QColor text = kit::toQColor(kit::clBtnText, palette);
        painter.setPen(text);
        painter.setBrush(text);
    }
    painter.drawPolygon(triangle);
    // Both arrows share one painter; a brush left set would fill the drawRect of a pressed second
    // arrow.
    painter.setBrush(Qt::NoBrush);
}

} // namespace

TVokScroller::TVokScroller(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kWidth, kHeight);
}

void TVokScroller::SetMin(int value)
{
    // From the initial 0..0 a range of 5..10 needs SetMax(10) first, since SetMin(5) would be
    // ignored. The position is not adjusted to the new range.
    if (value < m_max)
        m_min = value;
    update();
}

void TVokScroller::SetMax(int value)
{
    if (value > m_min)
        m_max = value;
    update();
}

void TVokScroller::SetPosition(int value)
{
    if (value == m_position)
        return;
    // Stored unclamped and before OnChange runs, so the handler reads the new value.
    m_position = value;
    update();
    if (OnChange)
        OnChange();
}

void TVokScroller::SetState(int min, int max, int position)
{
    if (min == m_min && max == m_max && position == m_position)
        return;
    // The values are taken unchecked; the caller must keep min <= max, which the qBound in
    // mouseReleaseEvent needs.
    m_min = min;
    m_max = max;
    m_position = position;
    update();
}

bool TVokScroller::insideButton(const QPoint& pos, int button) const
{
    // While a button is held, moves outside the widget arrive too, and buttonAt alone would count
    // a negative x as the left arrow.
    return rect().contains(pos) && buttonAt(pos.x()) == button;
}

void TVokScroller::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kit::toQColor(kit::clBtnFace, palette()));
    // The right arrow is drawn second at x = 11, over the left one's last column.
    const auto look = [&](int button, bool canScroll) {
        if (!canScroll)
            return ArrowLook::Disabled;
        return LooksDown(button) ? ArrowLook::Down : ArrowLook::Normal;
    };
    drawArrow(painter, palette(), 0, true, look(0, CanScrollLeft()));
    drawArrow(painter, palette(), 11, false, look(1, CanScrollRight()));
}

void TVokScroller::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int button = buttonAt(event->position().toPoint().x());
    // A press on a disabled arrow leaves m_pressed false, so the following moves and release are
    // ignored.
    if ((button == 0 && !CanScrollLeft()) || (button == 1 && !CanScrollRight()))
        return;
    m_pressed = true;
    m_button = button;
    m_lookDown = true;
    update();
}

void TVokScroller::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const bool inside = insideButton(event->position().toPoint(), m_button);
    if (inside != m_lookDown) {
        m_lookDown = inside;
        update();
    }
}

void TVokScroller::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    const bool inside = insideButton(event->position().toPoint(), m_button);
    // The pressed state is cleared before the step, so an OnChange handler already finds the arrow
    // released.
    m_pressed = false;
    m_lookDown = false;
    update();
    if (!inside)
        return;
    // The step is cut at the range: at position 4 with a change of 3 and a maximum of 5, the right
    // arrow gives 5.
    const int step = m_button == 0 ? -m_change : m_change;
    SetPosition(qBound(m_min, m_position + step, m_max));
}
