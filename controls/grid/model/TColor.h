#pragma once

// Colours as the grid stores them: an integer $00BBGGRR for a plain colour,
// or a system colour (high bit set, the low byte naming the role) that is
// looked up in the widget's palette when painted. Cell colour tables keep
// these integers per position.

#include <QColor>
#include <cstdint>

class QPalette;

using TColor = std::int32_t;

namespace TColors
{

constexpr TColor SystemColor(int role)
{
    return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(role));
}

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// A plain colour from its red, green and blue bytes.
constexpr TColor RGB(int red, int green, int blue)
{
    return static_cast<TColor>((static_cast<std::uint32_t>(blue & 0xFF) << 16)
        | (static_cast<std::uint32_t>(green & 0xFF) << 8) | static_cast<std::uint32_t>(red & 0xFF));
}

constexpr bool IsSystemColor(TColor color)
{
    return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0x80000000u;
}

// The colour on screen: byte-swapped from $00BBGGRR, or the palette role of
// a system colour (button face -> Button, window -> Base, window text ->
// Text, shadow -> Dark, highlight -> Highlight, grey text -> disabled Text,
// tooltip background -> ToolTipBase).
QColor ToQColor(TColor color, const QPalette& palette);
// The plain colour of a QColor.
TColor FromQColor(const QColor& color);

// Each of red, green and blue becomes c + round((255 - c) * percent / 100);
// pure white is first taken as black.
QColor Lighten(const QColor& color, int percent);
// Each of red, green and blue multiplied by percent and divided by 100.
QColor Darken(const QColor& color, int percent);

} // namespace TColors
