#pragma once

#include <QColor>
#include <QImage>
#include <array>

enum class TVokTabDetailStyle { tdsWin31, tdsNew, tdsWin32, tdsWinXP };

// The colours the edge images are drawn with, resolved from the tab set's
// properties and the palette.
struct TVokTabEdgeColors {
    QColor selected; // fill of the selected tab
    QColor unselected; // fill of the other tabs
    QColor background; // the strip behind the tabs
    QColor btnShadow;
    QColor btnHighlight;
    QColor dkShadow;
    QColor windowFrame;
    QColor inactiveBorder;
};

// The edge images between tabs, in image coordinates: y = 0 on the strip's
// edge line, y = row height - 1 on the tab's outer side. Index 0 first
// (leading) edge of the selected tab, 1 first edge of another tab, 2 last
// (trailing) edge of the selected tab, 3 last edge of another tab; the
// tab set flips them for tabs on the top side. Unpainted pixels stay
// transparent, so the strip shows through.
enum TVokTabEdgeKind { tekFirstSelected = 0, tekFirstUnselected = 1, tekLastSelected = 2, tekLastUnselected = 3 };

// The horizontal room of one edge between two tabs in each style.
int VokTabEdgeWidth(TVokTabDetailStyle style);

std::array<QImage, 4> BuildVokTabEdgeImages(
    TVokTabDetailStyle style, int rowHeight, bool softTop, const TVokTabEdgeColors& colors);
