/*
 * Shows a combo box's list in a pop-up window, with an optional strip that carries an accept
 * button, a close button and a size grip. ShowAnimated opens the window; mouse presses, keys, the
 * strip's buttons and an unexpected hide all end in the combo's CloseUp, whose argument says
 * whether the choice is accepted. HideClosing hides the window without reporting back, by raising
 * m_closing around the hide. layoutChildren is the one place that divides the window between
 * frame, strip and content, and m_animating keeps it off the content while the window grows.
 */
#include "controls/kit/combo/TDropDownWindow.h"

#include "controls/kit/GuardedCall.h"
#include "controls/kit/KitColors.h"
#include "controls/kit/combo/TVokCustomComboBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QThread>
#include <cmath>

// ---------------------------------------------------------------------------
// TDropDownWindow

TDropDownWindow::TDropDownWindow(TVokCustomComboBox& combo)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    , m_combo(combo)
    , m_strip(new TDropDownToolStrip(*this, combo))
{
    setAttribute(Qt::WA_WindowPropagation);
    setMinimumSize(100, 35);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kit::toQColor(kit::clWindow, pal));
    setPalette(pal);
    // An explicit hide keeps Qt from showing the strip along with the window, and ToolStripShown
    // reads this same state.
    m_strip->hide();
    installEventFilter(this);
}

void TDropDownWindow::SetContent(QWidget* content)
{
    if (content == m_content)
        return;
    // The old content is let go only if it is still a child here; it may have been given another
    // parent meanwhile. Without a parent it is no longer deleted with this window.
    if (m_content && m_content->parentWidget() == this) {
        m_content->hide();
        m_content->setParent(nullptr);
    }
    m_content = content;
    if (content) {
        // setParent hides a widget, so show must follow it.
        content->setParent(this);
        content->show();
    }
    layoutChildren();
}

void TDropDownWindow::SetToolStrip(bool shown, bool onTop)
{
    m_stripOnTop = onTop;
    m_strip->SetOnTop(onTop);
    // Visibility is set before the layout, which asks ToolStripShown whether to reserve room.
    m_strip->setVisible(shown);
    layoutChildren();
}

bool TDropDownWindow::ToolStripShown() const
{
    // isVisible would be false for as long as the window itself is hidden, and the layout would
    // then leave no room for the strip before opening.
    return !m_strip->isHidden();
}

void TDropDownWindow::SetFrame(bool bordered, bool ctl3D)
{
    m_bordered = bordered;
    m_ctl3D = ctl3D;
    layoutChildren();
    update();
}

void TDropDownWindow::layoutChildren()
{
    // The frame takes two pixels on each side: a bordered window of 200 by 150 leaves an area of
    // 196 by 146 at (2, 2).
    const int frame = m_bordered ? 2 : 0;
    QRect area = rect().adjusted(frame, frame, -frame, -frame);
    if (ToolStripShown()) {
        const int h = TDropDownToolStrip::kHeight;
        if (m_stripOnTop) {
            m_strip->setGeometry(area.left(), area.top(), area.width(), h);
            area.setTop(area.top() + h);
        } else {
            // QRect::bottom is the last row inside the rectangle, hence the + 1. With area rows 2
            // to 147 the strip starts at 148 - h and the content ends at 147 - h.
            m_strip->setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
            area.setBottom(area.bottom() - h);
        }
    }
    // Each animation step resizes the window and so comes through here; without the flag the
    // content would be squeezed to the height of that step.
    if (m_content && !m_animating)
        m_content->setGeometry(area);
}

void TDropDownWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TDropDownWindow::paintEvent(QPaintEvent*)
{
    if (!m_bordered)
        return;
    QPainter painter(this);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so the rectangle is shrunk to keep the right and bottom lines inside.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    if (m_ctl3D) {
        // A raised dialog frame.
        QStyleOptionFrame frame;
        // initFrom overwrites the state, so the raised flag is added after it.
        frame.initFrom(this);
        frame.lineWidth = 2;
        frame.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    } else {
        painter.setPen(kit::toQColor(kit::cl3DDkShadow, palette()));
        painter.drawRect(outer);
        painter.setPen(kit::toQColor(kit::clWindow, palette()));
        painter.drawRect(outer.adjusted(1, 1, -1, -1));
    }
}

void TDropDownWindow::ShowAnimated(const QRect& target, bool above)
{
    const int T = target.top();
    const int H = target.height();
    // The window grows by an eighth of its height per step. For H = 160, a is 20 and height runs
    // 20, 40, 60 up to 140, after which the final setGeometry gives the full 160. Below 8 pixels a
    // is 0, which skips the loop and the division. The pause rounds to 1 ms for any height from 8
    // up.
    const int a = H / 8;
    const int pause = a > 0 && H > a ? int(std::lround(double(a) / (H - a) * 10)) : 0;
    m_closing = false;
    // A press outside while open reaches the widget under it, unless it was
    // the press on the combo box that closed the list.
    setAttribute(Qt::WA_NoMouseReplay, false);
    const int start = qMin(20, H);
    // The list keeps its full size while the window grows over it.
    m_animating = true;
    if (m_content) {
        const int frame = m_bordered ? 2 : 0;
        const int strip = ToolStripShown() ? TDropDownToolStrip::kHeight : 0;
        // The same size layoutChildren will give the content at the end, so it does not jump when
        // the animation is over.
        m_content->resize(target.width() - 2 * frame, H - 2 * frame - strip);
    }
    // Above the combo box the bottom edge stays fixed and the top climbs: with T = 100 and H = 160
    // the window starts at y = 240, and at height 40 it is at 220.
    setGeometry(target.left(), above ? T + H - start : T, target.width(), start);
    show();
    int height = start;
    while (a > 0 && height < H - a) {
        height += a;
        if (above) {
            setGeometry(target.left(), T + H - height, target.width(), height);
        } else {
            setGeometry(target.left(), T, target.width(), height);
            // The list slides out from under the strip.
            if (m_content)
                m_content->move(m_content->x(), height - 20 - m_content->height());
        }
        // repaint draws at once; update would wait for the event loop, which does not run while
        // this loop blocks the thread.
        repaint();
        if (pause > 0)
            QThread::msleep(pause);
    }
    // Cleared before the final geometry so that the resize lays the content out again. The
    // explicit layoutChildren covers a window already at its target size, where no resize event
    // comes.
    m_animating = false;
    setGeometry(target);
    layoutChildren();
    show();
    repaint();
}

void TDropDownWindow::HideClosing()
{
    // hide delivers hideEvent before it returns, so the flag need only be up around this one call.
    // Left set, it would make a later outside hide go unreported to the combo box.
    m_closing = true;
    hide();
    m_closing = false;
}

void TDropDownWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden by anything else (another window took over): close without accepting.
    if (!m_closing && m_combo.DroppedDown())
        runGuarded([this] { m_combo.CloseUp(false); });
}

void TDropDownWindow::mousePressEvent(QMouseEvent* event)
{
    // An open pop-up also receives presses outside its own rectangle, so the position has to be
    // tested.
    if (rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press outside: on the combo box it closes accepting (and must not
    // reopen the list), elsewhere it closes without accepting.
    const QPoint global = event->globalPosition().toPoint();
    // The window has no parent, so the press is carried into the combo box's coordinates through
    // the global position. The result serves twice: it stops the replay of the press and it is the
    // accept argument of CloseUp.
    const bool onCombo = m_combo.rect().contains(m_combo.mapFromGlobal(global)) && m_combo.isVisible();
    if (onCombo)
        setAttribute(Qt::WA_NoMouseReplay);
    runGuarded([&] { m_combo.CloseUp(onCombo); });
}

bool TDropDownWindow::handleKey(QKeyEvent* event)
{
    // Reports whether the key is used up. The combo's DropDownKeyDown gets each key, also one that
    // has just closed the list. Enter closes only when AutoCloseUp is set; otherwise it counts as
    // unhandled and travels on to the widget it was meant for.
    bool handled = false;
    runGuarded([&] {
        const int key = event->key();
        if (key == Qt::Key_Escape) {
            m_combo.CloseUp(false);
            handled = true;
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_combo.AutoCloseUp()) {
            m_combo.CloseUp(true);
            handled = true;
        } else if (key == Qt::Key_Up && (event->modifiers() & Qt::AltModifier)) {
            m_combo.CloseUp(false);
            handled = true;
        }
        m_combo.DropDownKeyDown(*event);
    });
    return handled;
}

void TDropDownWindow::keyPressEvent(QKeyEvent* event)
{
    // A key sent to the window itself: Enter always accepts.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Unlike handleKey, this path asks neither AutoCloseUp nor DropDownKeyDown.
        runGuarded([this] { m_combo.CloseUp(true); });
        return;
    }
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

bool TDropDownWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The key preview: keys for the list pass here first.
    if (watched != this && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// TDropDownToolStrip

TDropDownToolStrip::TDropDownToolStrip(TDropDownWindow& window, TVokCustomComboBox& combo)
    : QWidget(&window)
    , m_window(window)
    , m_combo(combo)
    , m_grip(new QSizeGrip(this))
{
    // Without tracking, move events come only while a mouse button is down, and the buttons would
    // not light up under the pointer.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent has to keep filling the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDropDownToolStrip::SetOnTop(bool onTop)
{
    m_onTop = onTop;
    update();
}

QRect TDropDownToolStrip::ButtonRect(Button button) const
{
    // Below the separating line (above it when the strip is on top).
    const int top = m_onTop ? 0 : 1;
    // With the strip at the bottom this gives a face of 17 by 15 at (2, 3), and the close button
    // one at (19, 3). The two touch but do not overlap, so the order of tests in buttonAt does not
    // matter. Button::None yields an empty rectangle.
    if (button == Button::Ok)
        return QRect(1, top, 19, 19).adjusted(1, 2, -1, -2);
    if (button == Button::Close)
        return QRect(18, top, 19, 19).adjusted(1, 2, -1, -2);
    return {};
}

TDropDownToolStrip::Button TDropDownToolStrip::buttonAt(const QPoint& pos) const
{
    if (ButtonRect(Button::Ok).contains(pos))
        return Button::Ok;
    if (ButtonRect(Button::Close).contains(pos))
        return Button::Close;
    return Button::None;
}

void TDropDownToolStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // One pixel less than the strip's height, so that the grip does not cover the separating line.
    const QSize grip = m_grip->sizeHint().boundedTo(QSize(height() - 1, height() - 1));
    m_grip->setGeometry(width() - grip.width(), m_onTop ? 0 : height() - grip.height(), grip.width(), grip.height());
}

void TDropDownToolStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), kit::toQColor(kit::clBtnFace, pal));
    painter.setPen(kit::toQColor(kit::clBtnShadow, pal));
    // The line runs along the side facing the content: the last row when the strip is on top,
    // otherwise the first.
    const int line = m_onTop ? height() - 1 : 0;
    painter.drawLine(0, line, width() - 1, line);
    drawButton(painter, Button::Ok);
    drawButton(painter, Button::Close);
}

void TDropDownToolStrip::drawButton(QPainter& painter, Button button) const
{
    const QPalette& pal = palette();
    const QRect face = ButtonRect(button);
    const QRect edge = face.adjusted(0, 0, -1, -1);
    // A held button looks sunken only while the pointer is over it; dragging off raises it, which
    // shows that letting go there does nothing.
    const bool pressed = m_pressed == button && m_hover == button;
    painter.fillRect(face, kit::toQColor(kit::clBtnFace, pal));
    const QColor light = kit::toQColor(kit::clBtnHighlight, pal);
    const QColor shadow = kit::toQColor(kit::clBtnShadow, pal);
    if (pressed) {
        painter.setPen(shadow);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(light);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    } else if (m_hover == button) {
        painter.setPen(light);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(shadow);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    } else {
        painter.setPen(kit::toQColor(kit::clBtnFace, pal));
        painter.drawRect(edge);
    }
    const int shift = pressed ? 1 : 0;
    const int w = face.width();
    const int h = face.height();
    const QPoint origin = face.topLeft() + QPoint(shift, shift);
    if (button == Button::Ok) {
        // A check mark drawn twice, one pixel apart.
        painter.setPen(kit::toQColor(kit::clTeal, pal));
        // On a 17 by 15 face the first stroke runs from (2, 7) through (5, 12) to (14, 2),
        // relative to origin, and the second lies one row lower.
        for (int dy = 0; dy < 2; ++dy) {
            const QPoint a = origin + QPoint(w / 6, h / 2 + dy);
            const QPoint b = origin + QPoint(w / 3, 5 * h / 6 + dy);
            const QPoint c = origin + QPoint(5 * w / 6, h / 6 + dy);
            painter.drawLine(a, b);
            painter.drawLine(b, c);
        }
    } else {
        // The flat close glyph of a caption.
        painter.setPen(QPen(kit::toQColor(kit::clBtnText, pal), 1));
        // The insets turn the 17 by 15 face into a 7 by 7 square, so both diagonals run at 45
        // degrees. Each is drawn again one pixel to the right for thickness.
        const QRect cross = QRect(origin, QSize(w, h)).adjusted(5, 4, -5, -4);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topLeft() + QPoint(1, 0), cross.bottomRight() + QPoint(1, 0));
        painter.drawLine(cross.bottomLeft(), cross.topRight());
        painter.drawLine(cross.bottomLeft() + QPoint(1, 0), cross.topRight() + QPoint(1, 0));
    }
}

void TDropDownToolStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = buttonAt(event->position().toPoint());
    // Set here as well, so the button looks sunken at once without waiting for a mouse move.
    m_hover = m_pressed;
    update();
}

void TDropDownToolStrip::mouseMoveEvent(QMouseEvent* event)
{
    const Button over = buttonAt(event->position().toPoint());
    if (over != m_hover) {
        m_hover = over;
        update();
    }
}

void TDropDownToolStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Kept in a local because m_pressed is reset before CloseUp runs, so that no sunken button is
    // left for the next opening. Pressing on one button and releasing on the other, or beside
    // both, does nothing.
    const Button pressed = m_pressed;
    const Button over = buttonAt(event->position().toPoint());
    m_pressed = Button::None;
    update();
    if (pressed == Button::None || over != pressed)
        return;
    runGuarded([&] { m_combo.CloseUp(pressed == Button::Ok); });
}

void TDropDownToolStrip::leaveEvent(QEvent* event)
{
    // m_pressed is left alone, so coming back with the mouse button still down sinks the button
    // again.
    m_hover = Button::None;
    update();
    QWidget::leaveEvent(event);
}
