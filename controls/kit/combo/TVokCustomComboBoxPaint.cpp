// Drawing of the self-painted combo box: border, button and (without the
// editor) the text, in the three styles.
#include "controls/kit/combo/TVokCustomComboBox.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

namespace
{

// Each of red, green and blue moves a share of the way to 255.
QColor lightened(const QColor& color, double share)
{
    // Results are rounded to the nearest whole number: at a share of 0.42 a channel of 0 becomes
    // 107 (from 107.1) and 255 stays 255. A share between 0 and 1 therefore cannot push a channel
    // out of range.
    const auto lift = [share](int c) { return int(std::lround(c + (255 - c) * share)); };
    return QColor(lift(color.red()), lift(color.green()), lift(color.blue()));
}

// Shadow as topLeft makes the rectangle look sunken, highlight as topLeft makes it look raised.
// The bottomRight lines are drawn second, so they take the top-right and bottom-left corners that
// both pairs share.
void drawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

// A filled down-pointing triangle centred in the area: its width half the
// area's width made odd, its height half that plus one.
void drawTriangle(QPainter& painter, const QRect& area, const QColor& color)
{
    // An odd width lets the rows shrink by two down to a one-pixel tip. An area 17 wide gives a =
    // 8, lowered to 7, and h = 4, so the rows are 7, 5, 3 and 1 pixels long.
    int a = area.width() / 2;
    if (a % 2 == 0)
        --a;
    // A width of 0 or 1 halves to 0 and is then lowered to -1, so such an area gets no triangle.
    if (a <= 0)
        return;
    const int h = a / 2 + 1;
    const int x0 = area.left() + (area.width() - a) / 2;
    const int y0 = area.top() + (area.height() - h) / 2;
    for (int i = 0; i < h; ++i)
        painter.fillRect(x0 + i, y0 + i, a - 2 * i, 1, color);
}

} // namespace

void TVokCustomComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    // The background has to go down first, because the frame, border, button and text are all
    // painted over it.
    painter.fillRect(rect(), color(m_color));
    if (m_style == TcbStyle::cbsStandard && m_borderStyle == TBorderStyle::bsSingle) {
        // The window border of the standard style: a sunken edge.
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = rect();
        frame.lineWidth = frameWidth();
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    }
    DrawBorder(painter);
    DrawButton(painter);
    DrawText(painter);
}

void TVokCustomComboBox::DrawBorder(QPainter& painter)
{
    if (m_borderStyle == TBorderStyle::bsNone)
        return;
    const QRect client = ClientRect();
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height,
    // so a client area 100 wide needs 99 here to end on its last column.
    const QRect edge = client.adjusted(0, 0, -1, -1);
    // In cbsStandard this outline is the whole client border, as its case below adds nothing. In
    // cbsOfficeXP a later drawRect on the same edge covers it.
    painter.setPen(color(kit::clWindow));
    painter.drawRect(edge);
    switch (m_style) {
    case TcbStyle::cbsStandard:
        break;
    case TcbStyle::cbsOffice2000:
        if (Hot()) {
            drawEdge(painter, edge, color(kit::clBtnShadow), color(kit::clBtnHighlight));
            painter.setPen(color(kit::clBtnFace));
            painter.drawRect(edge.adjusted(1, 1, -1, -1));
        } else {
            painter.setPen(color(kit::clBtnFace));
            painter.drawRect(edge);
            painter.drawRect(edge.adjusted(1, 1, -1, -1));
        }
        break;
    case TcbStyle::cbsOfficeXP:
        if (Hot()) {
            painter.setPen(color(kit::clBtnFace));
            painter.drawRect(edge.adjusted(1, 1, -1, -1));
            painter.setPen(color(m_editor->hasFocus() ? kit::clHighlight : kit::clBtnText));
            painter.drawRect(edge);
        } else {
            painter.setPen(color(kit::clGrayText));
            painter.drawRect(edge);
        }
        break;
    }
}

void TVokCustomComboBox::DrawButton(QPainter& painter)
{
    const QRect button = ButtonRect();
    if (m_style == TcbStyle::cbsStandard) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = button;
        // initFrom takes over the focus state of the whole control; it is cleared so that the
        // style does not draw the button itself as focused.
        option.state &= ~QStyle::State_HasFocus;
        if (m_droppedDown)
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        // The arrow keeps three pixels clear of the button's edge and shifts by one pixel while
        // the list is open, in step with the sunken panel.
        arrow.rect = button.adjusted(3, 3, -3, -3);
        if (m_droppedDown)
            arrow.rect.translate(1, 1);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
        return;
    }
    const QRect edge = button.adjusted(0, 0, -1, -1);
    if (m_style == TcbStyle::cbsOffice2000) {
        painter.fillRect(button, color(kit::clBtnFace));
        // The open list is tested before Hot(), so the sunken edge wins when both hold. With
        // neither, the button stays flat.
        if (m_droppedDown)
            drawEdge(painter, edge, color(kit::clBtnShadow), color(kit::clBtnHighlight));
        else if (Hot())
            drawEdge(painter, edge, color(kit::clBtnHighlight), color(kit::clBtnShadow));
    } else if (m_droppedDown) {
        // A highlight of (0, 0, 128) gives a fill of (107, 107, 181), with the unchanged highlight
        // colour as its outline.
        painter.fillRect(button, lightened(color(kit::clHighlight), 0.42));
        painter.setPen(color(kit::clHighlight));
        painter.drawRect(edge);
    } else if (Hot()) {
        painter.fillRect(button, color(kit::clWindow));
        painter.fillRect(button.adjusted(1, 1, -1, -1), color(kit::clBtnFace));
        painter.setPen(color(m_editor->hasFocus() ? kit::clHighlight : kit::clBtnText));
        painter.drawRect(edge);
    } else {
        painter.fillRect(button, color(kit::clBtnFace));
    }
    if (isEnabled()) {
        drawTriangle(painter, button, color(kit::clBtnText));
    } else {
        // The light copy, one pixel down and right, must come first: the shadow triangle then
        // covers all but its rim, which gives the engraved look of a disabled button.
        drawTriangle(painter, button.translated(1, 1), color(kit::clBtnHighlight));
        drawTriangle(painter, button, color(kit::clBtnShadow));
    }
}

void TVokCustomComboBox::DrawText(QPainter& painter)
{
    if (m_showEditor)
        return;
    const QRect area = TextArea();
    const QFontMetrics metrics(font());
    const bool standard = m_style == TcbStyle::cbsStandard;
    const int textWidth = metrics.horizontalAdvance(m_text);
    const int textHeight = metrics.height();
    int x = area.left();
    if (m_horzAlignment == TVokHorzAlignment::taRightJustify)
        x = area.width() - textWidth;
    else if (m_horzAlignment == TVokHorzAlignment::taCenter)
        x = (area.width() - textWidth) / 2;
    // y is the top of the text line, not its baseline. For an area 18 high and text 13 high, 5 / 2
    // gives 2, so y is 3 in the standard style and 4 in the others.
    int y = (area.height() - textHeight) / 2 + 1 + (standard ? 0 : 1);
    if (m_vertAlignment == TVokVertAlignment::tvaTop)
        y = area.top() - (standard ? 1 : 0);
    else if (m_vertAlignment == TVokVertAlignment::tvaBottom)
        y = area.height() - textHeight + 2;
    // Text taller than its area would start above the widget: height 10 with text 16 gives -3 + 1
    // = -2, which becomes 0 here.
    y = qMax(y, 0);
    // The clip and pen set below are undone by the restore at the end, so they do not reach later
    // drawing with the same painter.
    painter.save();
    painter.setClipRect(area);
    if (m_showHighLight && ShowFocus()) {
        painter.fillRect(area, color(kit::clHighlight));
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        painter.setPen(color(kit::clHighlightText));
    } else {
        painter.setPen(color(isEnabled() ? kit::clWindowText : kit::clInactiveCaption));
    }
    // drawText with a point expects the baseline, hence the added ascent. The metrics fit because
    // paintEvent gave the painter the same font().
    painter.drawText(QPoint(x, y + metrics.ascent()), m_text);
    painter.restore();
}
