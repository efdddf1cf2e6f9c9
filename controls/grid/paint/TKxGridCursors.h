#pragma once

// The grid's two cross cursors, drawn once when first asked for: the white
// cross over editable cells and fixed cells (number 20) and the black cross
// over the selection's fill handle (number 21).

#include <QCursor>

inline constexpr int kWhiteCrossCursor = 20;
inline constexpr int kBlackCrossCursor = 21;

// The cursor of a grid cursor number; the arrow for an unknown one.
QCursor GridCursor(int number);
