#include "controls/grid/paint/DrawGridCellText.h"

#include "controls/grid/model/TGridTypes.h"

#include <QPainter>
#include <algorithm>

void DrawGridCellText(QPainter& canvas, const QRect& rect, int leftMargin, bool wrap, Qt::Alignment alignment,
    const QString& text, int topMargin)
{
    if (text.isEmpty())
        return;
    const int left = rect.x();
    const int top = rect.y();
    const int right = RightOf(rect);
    const int bottom = BottomOf(rect);
    const QRect textRect = PixelRect(left + leftMargin, top + topMargin, right - 2, bottom);
    if (textRect.width() <= 0 || textRect.height() <= 0)
        return;
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (!wrap) {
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
