#include "controls/grid/model/TColor.h"

#include <QPalette>
#include <cmath>

namespace TColors
{

QColor ToQColor(TColor color, const QPalette& palette)
{
    if (!IsSystemColor(color)) {
        const auto value = static_cast<std::uint32_t>(color);
        return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    }
    switch (static_cast<std::uint32_t>(color) & 0xFF) {
    case 5:
        return palette.color(QPalette::Active, QPalette::Base);
    case 8:
        return palette.color(QPalette::Active, QPalette::Text);
    case 13:
        return palette.color(QPalette::Active, QPalette::Highlight);
    case 14:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 15:
        return palette.color(QPalette::Active, QPalette::Button);
    case 16:
        return palette.color(QPalette::Active, QPalette::Dark);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::Active, QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Active, QPalette::Light);
    case 23:
        return palette.color(QPalette::Active, QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::Active, QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::Active, QPalette::Window);
    }
}

TColor FromQColor(const QColor& color)
{
    return RGB(color.red(), color.green(), color.blue());
}

QColor Lighten(const QColor& color, int percent)
{
    QColor base = color;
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
