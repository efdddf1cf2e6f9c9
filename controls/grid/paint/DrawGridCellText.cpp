#include "controls/grid/paint/DrawGridCellText.h"

#include "controls/grid/model/TGridTypes.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

namespace
{

// A cheap first look: most texts of a grid (names, codes, units) do not
// begin like a number at all.
bool mayBeNumber(QChar first)
{
    return first.isDigit() || first == QLatin1Char('-') || first == QLatin1Char('+') || first == QLatin1Char('(')
        || first == QLatin1Char('.') || first == QChar(0x2212);
}

// The smallest font the forms shrink a figure to, in pixels.
constexpr int kSmallestPixels = 4;

// Draws a text that looks like a number but is no figure on one line in the
// canvas font shrunk until the text fits the width.
void drawShrunk(QPainter& canvas, const QRect& textRect, Qt::Alignment horizontal, const QString& text)
{
    const QFont saved = canvas.font();
    QFont font = saved;
    int pixels = canvas.fontInfo().pixelSize();
    while (pixels > kSmallestPixels && canvas.fontMetrics().horizontalAdvance(text) > textRect.width()) {
        font.setPixelSize(--pixels);
        canvas.setFont(font);
    }
    canvas.drawText(textRect, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    canvas.setFont(saved);
}

} // namespace

bool IsNumericCellText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !mayBeNumber(trimmed.front()))
        return false;
    // An optional sign (or the minus sign U+2212), digits with thousands
    // separators, a fraction, an exponent, a percent sign; or the same in
    // parentheses, as negative amounts are sometimes written.
    static const QRegularExpression number(
        QStringLiteral("^(\\(?)[-+\\x{2212}]?(\\d[\\d,]*(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?%?(\\)?)$"));
    const QRegularExpressionMatch match = number.match(trimmed);
    return match.hasMatch() && match.capturedLength(1) == match.capturedLength(5);
}

QString FitGridCellText(const QFontMetrics& metrics, int width, const QString& text)
{
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= width || !IsNumericCellText(text))
        return text;
    const int mark = std::max(metrics.horizontalAdvance(QLatin1Char('#')), 1);
    return QString(std::max(width / mark, 1), QLatin1Char('#'));
}

int GridCellTextWidth(const QRect& rect, int leftMargin)
{
    return RightOf(rect) - 2 - (rect.x() + leftMargin);
}

int GridColWidthForText(int textWidth)
{
    // The cell is drawn from the pixel after the grid line, with the left
    // margin of every cell and 2 pixels at the right.
    constexpr int kLine = 1;
    constexpr int kLeftMargin = 2;
    constexpr int kRightMargin = 2;
    return textWidth + kLine + kLeftMargin + kRightMargin;
}

void DrawGridCellText(QPainter& canvas, const QRect& rect, int leftMargin, bool wrap, Qt::Alignment alignment,
    const QString& source, int topMargin, TGridCellTextKind kind)
{
    if (source.isEmpty())
        return;
    const int left = rect.x();
    const int top = rect.y();
    const int right = RightOf(rect);
    const int bottom = BottomOf(rect);
    const QRect textRect = PixelRect(left + leftMargin, top + topMargin, right - 2, bottom);
    if (textRect.width() <= 0 || textRect.height() <= 0)
        return;
    const QString text = FitGridCellText(canvas.fontMetrics(), textRect.width(), source);
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (text != source && kind == TGridCellTextKind::Text) {
        drawShrunk(canvas, textRect, horizontal, source);
        return;
    }
    if (!wrap || text != source) {
        canvas.drawText(textRect, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextExpandTabs, text);
        return;
    }
    const int flags = int(horizontal | Qt::AlignTop) | Qt::TextWordWrap | Qt::TextExpandTabs;
    const int height = canvas.boundingRect(textRect, flags, text).height();
    const int textTop = std::max((top + bottom - height) / 2, top);
    // Drawn as wide as it was measured, so it breaks into the same lines.
    const QRect drawRect = PixelRect(left + leftMargin, textTop, right - 2, std::min(textTop + height, bottom));
    if (drawRect.height() > 0)
        canvas.drawText(drawRect, flags, text);
}
