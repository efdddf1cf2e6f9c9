#pragma once

// Colours as the grid stores them: the control kit's colour integers
// ($00BBGGRR, or a system colour looked up in the widget's palette when
// painted). Cell colour tables keep these integers per position. The grid
// adds the few colours and the shading it needs itself.

#include "controls/kit/KitColors.h"

#include <QColor>

class QPalette;

using TColor = kit::TColor;

namespace TColors
{

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = kit::clBlack;
inline constexpr TColor clWhite = kit::clWhite;
inline constexpr TColor clSilver = kit::clSilver;
inline constexpr TColor clGray = kit::clGray;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clWindow = kit::clWindow;
inline constexpr TColor clWindowText = kit::clWindowText;
inline constexpr TColor clHighlight = kit::clHighlight;
inline constexpr TColor clHighlightText = kit::clHighlightText;
inline constexpr TColor clBtnFace = kit::clBtnFace;
inline constexpr TColor clBtnShadow = kit::clBtnShadow;
inline constexpr TColor clGrayText = kit::clGrayText;
inline constexpr TColor clBtnText = kit::clBtnText;

// A plain colour from its red, green and blue bytes.
constexpr TColor RGB(int red, int green, int blue)
{
    return (TColor(blue & 0xFF) << 16) | (TColor(green & 0xFF) << 8) | TColor(red & 0xFF);
}

// The colour on screen (system colours through the palette's roles).
inline QColor ToQColor(TColor color, const QPalette& palette)
{
    return kit::toQColor(color, palette);
}

// Each of red, green and blue becomes c + round((255 - c) * percent / 100);
// pure white is first taken as black.
QColor Lighten(const QColor& color, int percent);
// Each of red, green and blue multiplied by percent and divided by 100.
QColor Darken(const QColor& color, int percent);

} // namespace TColors
