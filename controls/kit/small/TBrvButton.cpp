/*
 * Mouse events are turned into the pressed and mouse-over flags, and these together with the
 * enabled flag decide which picture is shown. ChosenPicture makes that choice for both
 * fitToPicture, which resizes the widget, and paintEvent, which draws. When one of the flags
 * changes, the size is fitted and a repaint requested before the caller's handlers run, so a
 * handler sees the new state. In crop mode the widget's mask also follows the normal picture.
 */
#include "controls/kit/small/TBrvButton.h"

#include "controls/kit/GuardedCall.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

namespace
{

// The picture with the colour of its top-left pixel left out.
QBitmap keyColourMask(const QPixmap& picture)
{
    // Both callers return early on a null picture, so pixel (0, 0) exists here. The match is
    // exact: a slightly different shade does not count as the key colour.
    const QImage image = picture.toImage();
    return QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor));
}

} // namespace

TBrvButton::TBrvButton(QWidget* parent)
    : QWidget(parent)
{
    resize(48, 48);
    setMouseTracking(true);
}

void TBrvButton::SetEnabled(bool value)
{
    // This flag is separate from QWidget's own enabled state, so a button disabled here still
    // receives mouse events and reports them; only OnClick is held back.
    if (value == m_enabled)
        return;
    m_enabled = value;
    fitToPicture();
    update();
}

void TBrvButton::SetPicNormal(const QPixmap& picture)
{
    m_picNormal = picture;
    // The mask in effect was cut from the previous picture and has to be rebuilt from the new one.
    if (m_paintMode == TPaintMode::pmCrop)
        applyCrop();
    fitToPicture();
    update();
}

void TBrvButton::SetImageList(const QList<QPixmap>& images)
{
    if (images.isEmpty())
        return;
    if (images.size() == m_imageList.size()) {
        bool same = true;
        // cacheKey is equal for copies of one pixmap but differs for pictures loaded separately,
        // even with equal pixels. A repeated list thus leaves alone any picture set singly since.
        for (int i = 0; i < images.size() && same; ++i)
            same = images[i].cacheKey() == m_imageList[i].cacheKey();
        if (same)
            return;
    }
    m_imageList = images;
    SetPicNormal(images[0]);
    // States beyond the end of the list keep their earlier pictures: a list of two leaves the
    // pressed and disabled ones as they were.
    if (images.size() > 1)
        m_picMouseOver = images[1];
    if (images.size() > 2)
        m_picMouseDown = images[2];
    if (images.size() > 3)
        m_picDisable = images[3];
}

void TBrvButton::SetPaintMode(TPaintMode value)
{
    if (value == m_paintMode)
        return;
    const bool wasCrop = m_paintMode == TPaintMode::pmCrop;
    m_paintMode = value;
    if (wasCrop)
        setMask(QRegion(0, 0, m_picNormal.width(), m_picNormal.height()));
    if (value == TPaintMode::pmCrop)
        applyCrop();
    update();
}

void TBrvButton::applyCrop()
{
    if (m_picNormal.isNull())
        return;
    // The normal picture's rectangle without the pixels of the top-left colour.
    setMask(QRegion(keyColourMask(m_picNormal)));
}

TBrvButton::Picture TBrvButton::ChosenPicture() const
{
    Picture chosen;
    // A held button without a pressed picture falls back to Normal, not to MouseOver, since the
    // next test requires that it is not pressed. Dragging the mouse off a held button also shows
    // Normal.
    if (m_enabled && m_pressed && m_mouseOver && !m_picMouseDown.isNull())
        chosen = Picture::MouseDown;
    else if (m_enabled && m_mouseOver && !m_pressed && !m_picMouseOver.isNull())
        chosen = Picture::MouseOver;
    else if (m_enabled)
        chosen = Picture::Normal;
    else
        chosen = m_picDisable.isNull() ? Picture::Normal : Picture::Disable;
    return picture(chosen).isNull() ? Picture::None : chosen;
}

const QPixmap& TBrvButton::picture(Picture which) const
{
    // The function returns a reference, so the empty pixmap must outlive the call.
    static const QPixmap none;
    switch (which) {
    case Picture::Normal:
        return m_picNormal;
    case Picture::MouseOver:
        return m_picMouseOver;
    case Picture::MouseDown:
        return m_picMouseDown;
    case Picture::Disable:
        return m_picDisable;
    case Picture::None:
        break;
    }
    return none;
}

void TBrvButton::fitToPicture()
{
    const QPixmap& shown = picture(ChosenPicture());
    if (!shown.isNull() && size() != shown.size())
        resize(shown.size());
}

void TBrvButton::paintEvent(QPaintEvent*)
{
    const QPixmap& shown = picture(ChosenPicture());
    if (shown.isNull())
        return;
    QPainter painter(this);
    if (m_paintMode == TPaintMode::pmTransparent) {
        // The mask is set on a copy, because the stored picture must keep its own pixels for the
        // other paint modes.
        QPixmap keyed = shown;
        keyed.setMask(keyColourMask(shown));
        painter.drawPixmap(0, 0, keyed);
    } else {
        painter.drawPixmap(0, 0, shown);
    }
}

void TBrvButton::setMouseOver(bool value, QEvent& event)
{
    // Enter and leave are reported once per change. After a drag off the held button has reported
    // the leave, the release outside calls this again without a second report.
    if (value == m_mouseOver)
        return;
    m_mouseOver = value;
    fitToPicture();
    update();
    const TOnMouseEvent& handler = value ? OnMouseEnter : OnMouseLeave;
    if (handler)
        runGuarded([&] { handler(event); });
}

void TBrvButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setMouseOver(true, *event);
}

void TBrvButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // While the button is held, mouseMoveEvent tracks the position instead, and the release
    // settles the final state.
    if (!m_pressed)
        setMouseOver(false, *event);
}

void TBrvButton::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_doubleClick = false;
    fitToPicture();
    update();
    if (OnMouseDown)
        runGuarded([&] { OnMouseDown(*event); });
}

void TBrvButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click presses the button but clicks no more.
    mousePressEvent(event);
    // This must follow the call above, because mousePressEvent clears the flag.
    m_doubleClick = true;
}

void TBrvButton::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // While held the button has the mouse: leaving and coming back show here.
    if (m_pressed)
        setMouseOver(rect().contains(event->position().toPoint()), *event);
}

void TBrvButton::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    // Tested before fitToPicture, which may resize the widget and so change rect().
    const bool inside = rect().contains(event->position().toPoint());
    const bool click = inside && m_enabled && !m_doubleClick;
    m_doubleClick = false;
    fitToPicture();
    update();
    // OnMouseUp runs before OnClick, and an exception from it skips the click.
    runGuarded([&] {
        if (OnMouseUp)
            OnMouseUp(*event);
        if (click && OnClick)
            OnClick(this);
    });
    if (!inside)
        setMouseOver(false, *event);
}
