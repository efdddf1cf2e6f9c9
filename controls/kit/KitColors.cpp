#include "controls/kit/KitColors.h"

#include <QPalette>

namespace kit
{

QColor toQColor(TColor color, const QPalette& palette)
{
    if (!isSystemColor(color))
        return colorFromBgr(color & 0x00FFFFFF);
    const auto role = [&](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
    switch (color & 0xFF) {
    case 0: // scroll bar
    case 4: // menu
    case 10: // active border
    case 15: // button face
        return role(QPalette::Button);
    case 1: // desktop
    case 12: // application work space
    case 16: // button shadow
        return role(QPalette::Dark);
    case 2: // active caption
    case 13: // highlight
        return role(QPalette::Highlight);
    case 3: // inactive caption
        return QColor(191, 205, 219);
    case 5: // window
        return role(QPalette::Base);
    case 6: // window frame
    case 21: // 3D dark shadow
        return role(QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
    case 19: // inactive caption text
        return role(QPalette::Text);
    case 9: // caption text
    case 14: // highlight text
        return role(QPalette::HighlightedText);
    case 11: // inactive border
        return QColor(244, 247, 252);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return role(QPalette::ButtonText);
    case 20: // button highlight
        return role(QPalette::Light);
    case 22: // 3D light
        return role(QPalette::Midlight);
    case 23: // tool tip text
        return role(QPalette::ToolTipText);
    case 24: // tool tip background
        return role(QPalette::ToolTipBase);
    default:
        return role(QPalette::Button);
    }
}

} // namespace kit
