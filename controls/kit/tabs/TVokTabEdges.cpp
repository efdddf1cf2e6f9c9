/*
 * Paints the small images that form the left and right sides of tabs, pixel by pixel.
 * BuildVokTabEdgeImages gathers style, size and colours in an EdgeShape and hands it to one
 * painter function per edge kind, or to win31 for all four. Each function fills the tab body first
 * and then lays lines over it on an EdgeCanvas, so the order of the calls decides which colour
 * wins where they meet. Coordinates may run past the image, because drawing outside it is dropped.
 */
#include "controls/kit/tabs/TVokTabEdges.h"

#include <QPainter>
#include <QPolygon>
#include <cstdlib>
#include <initializer_list>

namespace
{

const QColor kGold(0xFF, 0xC8, 0x3C); // $3CC8FF
const QColor kLightGold(0xFF, 0xF8, 0x7C); // $7CF8FF

// Pixel-exact drawing on one edge image: lines run from point to point with
// the last point left unpainted, as a polyline on the screen does.
class EdgeCanvas
{
public:
    // Starts fully transparent, so whatever the shapes leave out lets the strip show through.
    EdgeCanvas(int width, int height)
        : m_image(width, height, QImage::Format_ARGB32)
    {
        m_image.fill(Qt::transparent);
    }

    void line(const QColor& color, std::initializer_list<QPoint> points)
    {
        const QPoint* previous = nullptr;
        for (const QPoint& point : points) {
            // Each segment omits its end, which the next one paints as its start, so only the last
            // point of the whole line stays open. Callers therefore end at E or -1 to reach the
            // border pixel.
            if (previous)
                segment(color, *previous, point);
            previous = &point;
        }
    }

    void polygon(const QColor& color, std::initializer_list<QPoint> points)
    {
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The outline has the fill's colour, so the pixels on the polygon's border belong to the
        // shape as well.
        painter.setPen(QPen(color, 0));
        painter.setBrush(color);
        painter.drawPolygon(QPolygon(QList<QPoint>(points)));
    }

    // Moves the image out; the canvas must not be drawn on afterwards.
    QImage take() { return std::move(m_image); }

private:
    void plot(const QColor& color, int x, int y)
    {
        // Needed because callers pass points such as x = -1 or E + 1, which lie outside the image.
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height())
            m_image.setPixelColor(x, y, color);
    }

    // Bresenham from a towards b, b itself excluded.
    void segment(const QColor& color, QPoint a, QPoint b)
    {
        int x = a.x();
        int y = a.y();
        const int dx = std::abs(b.x() - x);
        // Negative, so that one error value serves both axes. From (0, 0) to (3, 1) the error
        // starts at 3 - 1 = 2 and the pixels painted are (0, 0), (1, 0) and (2, 1).
        const int dy = -std::abs(b.y() - y);
        const int sx = x < b.x() ? 1 : -1;
        const int sy = y < b.y() ? 1 : -1;
        int error = dx + dy;
        while (x != b.x() || y != b.y()) {
            plot(color, x, y);
            // Taken once before either step, so both axes decide on the same error and a diagonal
            // move is possible.
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }
    }

    QImage m_image;
};

// Holds the colours by reference, so a shape must not outlive the colours it was built from.
struct EdgeShape {
    TVokTabDetailStyle style;
    int e; // edge width
    int h; // row height - 1: the outer side
    bool softTop;
    const TVokTabEdgeColors& c;

    // The line just below the strip's edge line on an unselected tab: the
    // background with a soft top, a dark frame line without.
    QColor innerLine() const { return softTop ? c.background : c.windowFrame; }
    // Frame colour of the outline around a tab's side.
    QColor frame() const { return style == TVokTabDetailStyle::tdsWin31 ? c.windowFrame : c.dkShadow; }
    // The first and second line inside a selected tab's side.
    QColor selectedLine1() const { return style == TVokTabDetailStyle::tdsWin32 ? c.btnHighlight : kGold; }
    QColor selectedLine2() const { return style == TVokTabDetailStyle::tdsNew ? kLightGold : c.btnHighlight; }
};

// Upright side with a cut corner (tdsNew at x = 8; tdsWin32 and tdsWinXP at x = 4).
QImage firstSelected(const EdgeShape& s, int side)
{
    const int E = s.e;
    const int h = s.h;
    EdgeCanvas canvas(E, h + 1);
    // With tdsNew and a row of 20, E is 14, side is 8 and h is 19: the side runs down x = 8 to y =
    // 17, cuts over to (10, 19) and goes on to the right border.
    canvas.polygon(s.c.selected, { { side, 0 }, { side, h - 2 }, { side + 2, h }, { E, h }, { E, 0 } });
    // The strip's edge line stops at the side, which leaves the selected tab open there.
    canvas.line(s.c.btnShadow, { { 0, 0 }, { side, 0 } });
    canvas.line(s.c.btnHighlight, { { side + 1, 1 }, { side + 1, h - 3 }, { E, h - 1 } });
    canvas.line(s.c.btnHighlight, { { side + 2, 1 }, { side + 2, h - 3 }, { E, h - 2 } });
    // The frame and the two inner lines come last and paint over parts of the highlight lines
    // above.
    canvas.line(s.frame(), { { side, 1 }, { side, h - 2 }, { side + 2, h }, { E, h } });
    canvas.line(s.selectedLine1(), { { side + 1, 1 }, { side + 1, h - 2 }, { side + 2, h - 1 }, { E, h - 1 } });
    canvas.line(s.selectedLine2(), { { side + 2, 1 }, { side + 2, h - 2 }, { side + 3, h - 2 }, { E, h - 2 } });
    return canvas.take();
}

QImage firstUnselected(const EdgeShape& s, int side)
{
    const int E = s.e;
    const int h = s.h;
    EdgeCanvas canvas(E, h + 1);
    // Here the edge line crosses the full width, and the fill starts at y = 1 below it, so the tab
    // looks closed towards the strip.
    canvas.line(s.c.btnShadow, { { 0, 0 }, { E + 1, 0 } });
    canvas.polygon(s.c.unselected, { { side, 1 }, { side, h - 2 }, { side + 2, h }, { E, h }, { E, 1 } });
    canvas.line(s.innerLine(), { { side, 1 }, { E + 1, 1 } });
    canvas.line(s.frame(), { { side, 1 }, { side, h - 2 }, { side + 2, h }, { E, h } });
    canvas.line(s.c.btnHighlight, { { side + 1, 2 }, { side + 1, h - 2 }, { side + 3, h } });
    canvas.line(s.c.btnHighlight, { { side + 2, 2 }, { side + 2, h - 3 }, { side + 4, h - 1 } });
    return canvas.take();
}

// Slanted side from the strip's edge down to the outer side.
QImage lastSelected(const EdgeShape& s)
{
    const int E = s.e;
    const int h = s.h;
    EdgeCanvas canvas(E, h + 1);
    canvas.polygon(s.c.selected, { { E - 2, 0 }, { 3, h - 2 }, { 0, h }, { 0, 0 }, { E - 3, 0 } });
    // For E = 14 and h = 19 the slant goes from (12, 1) to (4, 17) and on to (2, 19); ending at -1
    // paints the pixel at x = 0 too.
    canvas.line(s.frame(), { { E - 2, 1 }, { 4, h - 2 }, { 2, h }, { -1, h } });
    canvas.line(s.selectedLine1(), { { E - 3, 1 }, { 3, h - 2 }, { 1, h - 1 }, { 2, h - 1 }, { -1, h - 1 } });
    canvas.line(s.selectedLine1(), { { E - 4, 1 }, { 3, h - 3 }, { 1, h - 1 }, { -1, h - 1 } });
    // tdsWinXP has just the first inner line on this side.
    if (s.style != TVokTabDetailStyle::tdsWinXP)
        canvas.line(s.selectedLine2(), { { E - 4, 1 }, { 2, h - 4 }, { 2, h - 3 }, { 1, h - 2 }, { -1, h - 2 } });
    return canvas.take();
}

QImage lastUnselected(const EdgeShape& s)
{
    const int E = s.e;
    const int h = s.h;
    EdgeCanvas canvas(E, h + 1);
    canvas.line(s.c.btnShadow, { { -1, 0 }, { E + 1, 0 } });
    canvas.polygon(s.c.unselected, { { E - 3, 1 }, { 3, h - 2 }, { 0, h }, { 0, 1 } });
    canvas.line(s.innerLine(), { { 0, 1 }, { E - 1, 1 } });
    canvas.line(s.frame(), { { E - 2, 1 }, { 4, h - 2 }, { 2, h }, { -1, h } });
    canvas.line(s.c.inactiveBorder, { { E - 4, 2 }, { 3, h - 3 } });
    return canvas.take();
}

// tdsWin31: plain slants from x = 3 at the strip's edge to x = E - 1 at the
// outer side (mirrored for the trailing edge), framed in the window frame
// colour with a highlight line inside.
QImage win31(const EdgeShape& s, bool last, bool selected)
{
    const int E = s.e;
    const int h = s.h;
    EdgeCanvas canvas(E, h + 1);
    const int top = selected ? 0 : 1;
    const QColor fill = selected ? s.c.selected : s.c.unselected;
    // Mirrors x within the image for the trailing edge: with E = 11, 3 becomes 7 and 10 becomes 0.
    const auto mx = [&](int x) { return last ? E - 1 - x : x; };
    if (!selected)
        canvas.line(s.c.btnShadow, { { -1, 0 }, { E + 1, 0 } });
    else
        canvas.line(s.c.btnShadow, { { last ? E - 3 : 0, 0 }, { last ? E + 1 : 3, 0 } });
    canvas.polygon(fill, { { mx(3), top }, { mx(E - 1), h }, { mx(E + 1), h }, { mx(E + 1), top } });
    if (!selected)
        canvas.line(s.innerLine(), { { last ? -1 : 3, 1 }, { last ? E - 3 : E + 1, 1 } });
    canvas.line(s.c.windowFrame, { { mx(3), top }, { mx(E - 1), h }, { mx(E + 1), h } });
    if (!last)
        canvas.line(s.c.btnHighlight, { { 4, top + 1 }, { E, h } });
    return canvas.take();
}

} // namespace

int VokTabEdgeWidth(TVokTabDetailStyle style)
{
    switch (style) {
    case TVokTabDetailStyle::tdsWin31:
        return 11;
    case TVokTabDetailStyle::tdsNew:
        return 14;
    case TVokTabDetailStyle::tdsWin32:
    case TVokTabDetailStyle::tdsWinXP:
        return 12;
    }
    // Reached only by a value outside the enum, which gets the width of tdsNew.
    return 14;
}

std::array<QImage, 4> BuildVokTabEdgeImages(
    TVokTabDetailStyle style, int rowHeight, bool softTop, const TVokTabEdgeColors& colors)
{
    // The outer side is the last pixel row: a row height of 20 gives h = 19 and images 20 pixels
    // high.
    const EdgeShape shape { style, VokTabEdgeWidth(style), rowHeight - 1, softTop, colors };
    if (style == TVokTabDetailStyle::tdsWin31)
        return { win31(shape, false, true), win31(shape, false, false), win31(shape, true, true),
            win31(shape, true, false) };
    const int side = style == TVokTabDetailStyle::tdsNew ? 8 : 4;
    // The order must match TVokTabEdgeKind, whose values are the indexes into this array.
    return { firstSelected(shape, side), firstUnselected(shape, side), lastSelected(shape), lastUnselected(shape) };
}
