/*
 * Paints the gradient column by column and then lets QLabel draw the caption over it; the setters
 * only store a value and request a repaint.
 */
#include "controls/kit/small/TVokGradLabel.h"

#include <QPainter>
#include <cmath>

TVokGradLabel::TVokGradLabel(QWidget* parent)
    : QLabel(parent)
{
}

void TVokGradLabel::SetColorBegin(kit::TColor value)
{
    m_colorBegin = value;
    update();
}

void TVokGradLabel::SetColorEnd(kit::TColor value)
{
    m_colorEnd = value;
    update();
}

void TVokGradLabel::SetTransparent(bool value)
{
    m_transparent = value;
    update();
}

// The width must not be zero, which paintEvent ensures. From 0 to 100 over a width of 4 the
// columns get 0, 25, 50 and 75: the end colour itself is not reached.
QColor TVokGradLabel::GradientColumn(const QColor& begin, const QColor& end, int x, int width)
{
    // std::nearbyint rounds halves to even in the default rounding mode.
    const auto channel = [&](int b, int e) { return int(std::nearbyint(b + double(e - b) * x / width)); };
    return QColor(
        channel(begin.red(), end.red()), channel(begin.green(), end.green()), channel(begin.blue(), end.blue()));
}

void TVokGradLabel::paintEvent(QPaintEvent* event)
{
    if (!m_transparent && width() > 0) {
        QPainter painter(this);
        // Resolved at each paint, so a changed palette takes effect with the next one.
        const QColor begin = kit::toQColor(m_colorBegin, palette());
        const QColor end = kit::toQColor(m_colorEnd, palette());
        for (int x = 0; x < width(); ++x)
            painter.fillRect(x, 0, 1, height(), GradientColumn(begin, end, x, width()));
    }
    // The caption on a clear brush, as a label draws it.
    QLabel::paintEvent(event);
}
