#pragma once

// The text drawing every cell class shares.

#include <QString>
#include <Qt>

class QPainter;
class QRect;

// Draws text in rect (right and bottom exclusive) inset by leftMargin and
// topMargin at the left and top and by 2 pixels at the right, clipped to it.
// Without wrap the text is one line, centred vertically; with wrap it breaks
// at words, and the wrapped block is centred vertically in the full rect.
void DrawGridCellText(QPainter& canvas, const QRect& rect, int leftMargin, bool wrap, Qt::Alignment alignment,
    const QString& text, int topMargin);
