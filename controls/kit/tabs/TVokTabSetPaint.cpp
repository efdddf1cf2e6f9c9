// Layout and painting of the tab set.
#include "controls/kit/tabs/TVokTabSet.h"

#include "controls/kit/tabs/TVokScroller.h"
#include "platform/QmError.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace
{

// The trailing notes hold the same colours with blue first: $3CC8FF is blue 3C, green C8, red FF.
const QColor kGold(0xFF, 0xC8, 0x3C); // $3CC8FF
const QColor kLightGold(0xFF, 0xF8, 0x7C); // $7CF8FF

// These two styles take their fills from the XP colour pair, so SelectedColor and UnselectedColor
// have no effect on them, and their selected tab gets a gold line.
bool xpLike(TVokTabDetailStyle style)
{
    return style == TVokTabDetailStyle::tdsNew || style == TVokTabDetailStyle::tdsWinXP;
}

} // namespace

kit::TColor TVokTabSet::effectiveSelectedColor() const
{
    return xpLike(m_tabStyle) ? m_xpSelectedColor : m_selectedColor;
}

kit::TColor TVokTabSet::effectiveUnselectedColor() const
{
    return xpLike(m_tabStyle) ? m_xpUnselectedColor : m_unselectedColor;
}

// Fixes the row height and the edge images together, because drawEdge, tabTop, tabBottom and
// outerY all place things by m_rowHeight. A font 16 pixels high gives 24; an owner-draw TabHeight
// of 5 raises the error before any member changes, so the former images and height stay a matching
// pair.
void TVokTabSet::rebuildEdges()
{
    const int rowHeight = m_style == TVokTabStyle::tsOwnerDraw ? m_tabHeight : QFontMetrics(font()).height() + 8;
    // The edges need room for the edge line, the side and the cut corner.
    if (rowHeight < 6)
        throw EQmError(QStringLiteral("标签高度%1太小").arg(rowHeight));
    // The colours are resolved through the palette here and painted into the images, so a change
    // of colour, style, font or palette reaches the edges only after another rebuild.
    const TVokTabEdgeColors colors { color(effectiveSelectedColor()), color(effectiveUnselectedColor()),
        color(m_backgroundColor), color(kit::clBtnShadow), color(kit::clBtnHighlight), color(kit::cl3DDkShadow),
        color(kit::clWindowFrame), color(kit::clInactiveBorder) };
    m_edges = BuildVokTabEdgeImages(m_tabStyle, rowHeight, m_softTop, colors);
    m_rowHeight = rowHeight;
}

void TVokTabSet::rebuildPattern()
{
    // 8 x 8 in the background colour; dithered, the pixels whose x and y are
    // both even or both odd are white.
    m_pattern = QImage(8, 8, QImage::Format_RGB32);
    const QColor background = color(m_backgroundColor);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool white = m_ditherBackground && (x % 2) == (y % 2);
            m_pattern.setPixelColor(x, y, white ? QColor(Qt::white) : background);
        }
    }
}

// Works out which tabs are drawn and where, and places the scroller. The header's layout values,
// such as VisibleTabs, are therefore as old as the last run.
void TVokTabSet::updateLayout()
{
    const int count = m_tabs->Count();
    clampFirstIndex();
    m_scroller->move(width() - m_scroller->width() - 2, 3);
    const auto layOut = [&] {
        // One edge width stays free before the first tab, since paintTab draws its leading edge at
        // span.x - edge.
        const int left = m_startMargin + EdgeWidth();
        int right = width() - m_endMargin;
        m_visibleTabs = layoutTabs(left, right, &m_layout);
        // The first pass uses the full width; only when tabs are left out is room taken for the
        // scroller and the row laid out again. Counting starts at m_firstIndex, so with 10 tabs
        // scrolled to index 3 at most 7 are counted and the scroller stays, even if the rest fit.
        if (m_autoScroll && m_visibleTabs < count) {
            // With width 300, end margin 5 and a scroller 30 wide, the limit moves from 295 to
            // 269.
            right += 4 - m_scroller->width();
            m_visibleTabs = layoutTabs(left, right, &m_layout);
            // With 10 tabs of which 4 fit, the middle value is 6, the first index at which the
            // last four tabs show.
            m_scroller->SetState(0, count - m_visibleTabs, m_firstIndex);
            m_scroller->show();
        } else if (m_visibleTabs == count) {
            m_scroller->hide();
        }
    };
    layOut();
    // A pending request is served after the first pass, when the spans are current. The second
    // pass is needed because the first index may have moved, and clearing the flag keeps later
    // paints from undoing the user's scrolling.
    if (m_bringIntoViewOnPaint) {
        bringSelectionIntoView();
        layOut();
        m_bringIntoViewOnPaint = false;
    }
}

// Top of the tab's fill. For height 30 and row height 24 it is 8 at jtpTop, leaving rows 6 and 7
// to the outer lines; without the edge line everything shifts one pixel towards that side, giving
// 9.
int TVokTabSet::tabTop() const
{
    if (m_tabPosition == TVokTabPosition::jtpTop)
        return height() - m_rowHeight + 2 + (m_showEdgeLine ? 0 : 1);
    return m_showEdgeLine ? 0 : -1;
}

// Exclusive limit: paintTab subtracts 1 to get the last filled row.
int TVokTabSet::tabBottom() const
{
    if (m_tabPosition == TVokTabPosition::jtpTop)
        return height();
    return m_rowHeight - (m_showEdgeLine ? 0 : 1);
}

// Row of the frame line on the side away from the edge line: 6 at jtpTop and 23 at jtpBottom for
// height 30 and row height 24. Adding inwards() steps from it into the tab.
int TVokTabSet::outerY() const
{
    if (m_tabPosition == TVokTabPosition::jtpTop)
        return height() - m_rowHeight + (m_showEdgeLine ? 0 : 1);
    return m_rowHeight - 1 - (m_showEdgeLine ? 0 : 1);
}

// Kinds 1 and 2 open the row, 3 and 4 close it, 5 leads into the selected tab, 6 leads out of it,
// and 7 joins two unselected tabs.
void TVokTabSet::drawEdge(QPainter& painter, int kind, int x) const
{
    // Joints draw two images, the second over the first, so the selected
    // tab's edge lies on top, and between two unselected tabs the left tab's
    // trailing edge does.
    QList<int> images;
    switch (kind) {
    case 1:
        images = { tekFirstSelected };
        break;
    case 2:
        images = { tekFirstUnselected };
        break;
    case 3:
        images = { tekLastSelected };
        break;
    case 4:
        images = { tekLastUnselected };
        break;
    case 5:
        images = { tekLastUnselected, tekFirstSelected };
        break;
    case 6:
        images = { tekFirstUnselected, tekLastSelected };
        break;
    default:
        images = { tekFirstUnselected, tekLastUnselected };
        break;
    }
    const bool top = m_tabPosition == TVokTabPosition::jtpTop;
    const int y = top ? height() - m_rowHeight + (m_showEdgeLine ? 0 : 1) : (m_showEdgeLine ? 0 : -1);
    for (int index : images) {
        const QImage& image = m_edges[index];
        // The images are stored for hanging tabs, so standing tabs need them flipped upside down.
        painter.drawImage(x, y, top ? image.mirrored(false, true) : image);
    }
}

// The layout must come first, as the painting methods only read m_layout, and the strip must
// precede the tabs, which paint over it.
void TVokTabSet::paintEvent(QPaintEvent*)
{
    updateLayout();
    QPainter painter(this);
    paintStrip(painter);
    for (int i = 0; i < m_layout.size(); ++i)
        paintTab(painter, i);
}

// Draws the edge lines across the full width. The selected tab's fill then covers them, while
// unselected tabs draw them again in paintTab.
void TVokTabSet::paintStrip(QPainter& painter) const
{
    painter.fillRect(rect(), QBrush(m_pattern));
    const bool top = m_tabPosition == TVokTabPosition::jtpTop;
    if (m_showEdgeLine) {
        painter.setPen(color(kit::clBtnShadow));
        const int y = top ? height() - 1 : 0;
        painter.drawLine(0, y, width() - 1, y);
    }
    if (!m_softTop) {
        painter.setPen(color(kit::clWindowFrame));
        const int y = top ? height() - 2 : 1;
        painter.drawLine(0, y, width() - 1, y);
    }
}

void TVokTabSet::paintTab(QPainter& painter, int position) const
{
    const int t = m_firstIndex + position;
    const bool selected = t == m_tabIndex;
    const TabSpan span = m_layout[position];
    const int edge = EdgeWidth();
    const bool top = m_tabPosition == TVokTabPosition::jtpTop;

    // With tabs 2 to 5 visible and 3 selected, the kinds are 2, 5, 6 and 7. Position 0 must be
    // tested first: with nothing selected, m_tabIndex + 1 is 0 and would otherwise match tab 0.
    int leading = 7;
    if (position == 0)
        leading = selected ? 1 : 2;
    else if (t == m_tabIndex + 1)
        leading = 6;
    else if (selected)
        leading = 5;
    drawEdge(painter, leading, span.x - edge);
    // Other tabs get their trailing edge from the joint that the next tab draws.
    if (position == m_layout.size() - 1)
        drawEdge(painter, selected ? 3 : 4, span.x + span.width);

    const QRect tabRect(QPoint(span.x, tabTop()), QPoint(span.x + span.width - 1, tabBottom() - 1));
    painter.fillRect(tabRect, color(selected ? effectiveSelectedColor() : effectiveUnselectedColor()));
    if (m_style == TVokTabStyle::tsOwnerDraw) {
        // Restoring the painter keeps a pen, font or clip set by the owner's drawing out of the
        // lines below and the following tabs.
        painter.save();
        const_cast<TVokTabSet*>(this)->DrawTab(painter, tabRect, t, selected);
        painter.restore();
    } else {
        QFont tabFont = font();
        tabFont.setBold(selected);
        painter.setFont(tabFont);
        painter.setPen(color(selected ? kit::clNavy : kit::clGray));
        painter.drawText(
            tabRect.translated(0, 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_tabs->m_items[t].text);
    }
    // An owner that lets the keyboard reach the tab set sees where it is.
    if (selected && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = tabRect.adjusted(1, 1, -1, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }

    // The frame line along the outer side, and the lines inside it.
    const int outer = outerY();
    const int in = inwards();
    // In the XP style the line reaches 2 pixels into both edges: a tab from 20 to 59 gets it from
    // 18 to 61.
    const int extend = m_tabStyle == TVokTabDetailStyle::tdsWinXP ? 2 : 0;
    const int right = span.x + span.width - 1;
    painter.setPen(color(m_tabStyle == TVokTabDetailStyle::tdsWin31 ? kit::clWindowFrame : kit::cl3DDkShadow));
    painter.drawLine(span.x - extend, outer, right + extend, outer);
    if (selected) {
        if (xpLike(m_tabStyle))
            painter.setPen(kGold);
        else
            painter.setPen(color(top ? kit::clBtnHighlight : kit::clInactiveBorder));
        painter.drawLine(span.x, outer + in, right, outer + in);
        if (m_tabStyle == TVokTabDetailStyle::tdsNew) {
            painter.setPen(kLightGold);
            painter.drawLine(span.x, outer + 2 * in, right, outer + 2 * in);
        }
        // Leaving here keeps the edge line rows in the tab's own colour, so the selected tab looks
        // open towards what it switches.
        return;
    }
    // The fill has just covered the strip's lines, so an unselected tab puts them back to look
    // closed.
    if (m_showEdgeLine) {
        const int inner = top ? height() - 2 : 1;
        const int outermost = top ? height() - 1 : 0;
        painter.setPen(m_softTop ? color(m_backgroundColor) : color(kit::clWindowFrame));
        painter.drawLine(span.x, inner, right, inner);
        painter.setPen(color(kit::clBtnShadow));
        painter.drawLine(span.x, outermost, right, outermost);
    }
    if (m_tabStyle != TVokTabDetailStyle::tdsWin31) {
        painter.setPen(color(top ? kit::clBtnHighlight : kit::clInactiveBorder));
        painter.drawLine(span.x, outer + in, right, outer + in);
    }
}
