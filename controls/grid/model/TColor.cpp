/*
 * Shades a colour channel by channel, lifting towards 255 or scaling towards 0; the result is
 * built from red, green and blue alone, so alpha is dropped.
 */
#include "controls/grid/model/TColor.h"

#include <cmath>

namespace TColors
{

QColor Lighten(const QColor& color, int percent)
{
    QColor base = color;
    // White has nothing left to lift; from black, 50 percent gives 128 per channel.
    if (base.red() == 255 && base.green() == 255 && base.blue() == 255)
        base = QColor(0, 0, 0);
    auto lift = [percent](int c) { return c + static_cast<int>(std::lround((255 - c) * percent / 100.0)); };
    return QColor(lift(base.red()), lift(base.green()), lift(base.blue()));
}

QColor Darken(const QColor& color, int percent)
{
    return QColor(color.red() * percent / 100, color.green() * percent / 100, color.blue() * percent / 100);
}

} // namespace TColors
