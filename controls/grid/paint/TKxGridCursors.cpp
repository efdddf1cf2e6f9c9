#include "controls/grid/paint/TKxGridCursors.h"

#include <QPainter>
#include <QPixmap>

namespace
{

// A thick plus sign in a 32 x 32 cursor with its hot spot in the middle: a
// white body with a black outline, or all black.
QCursor cross(bool white)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRect horizontal(8, 14, 16, 4);
    const QRect vertical(14, 8, 4, 16);
    if (white) {
        painter.fillRect(horizontal.adjusted(-1, -1, 1, 1), Qt::black);
        painter.fillRect(vertical.adjusted(-1, -1, 1, 1), Qt::black);
        painter.fillRect(horizontal, Qt::white);
        painter.fillRect(vertical, Qt::white);
    } else {
        painter.fillRect(horizontal, Qt::black);
        painter.fillRect(vertical, Qt::black);
    }
    painter.end();
    return QCursor(pixmap, 16, 16);
}

} // namespace

QCursor GridCursor(int number)
{
    if (number == kWhiteCrossCursor) {
        static const QCursor white = cross(true);
        return white;
    }
    if (number == kBlackCrossCursor) {
        static const QCursor black = cross(false);
        return black;
    }
    return QCursor(Qt::ArrowCursor);
}
