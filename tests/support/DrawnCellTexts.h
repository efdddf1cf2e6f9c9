#pragma once

// What a grid cell draws as text: each string handed to the paint engine,
// with the width it takes and the pixel size of its font.

#include "tests/support/TextRecordingDevice.h"

#include <QList>

class TKXGrid;

using TDrawnCellText = TRecordedText;

// Paints the cell at (col, row) as the grid paints it (its custom drawing,
// then its content in the rectangle inside its grid lines) onto a device
// that keeps the texts, and returns them in the order drawn.
QList<TDrawnCellText> DrawnCellTexts(TKXGrid& grid, int col, int row);

// The width of the cell's text area: the rectangle the grid paints the
// cell's content in, less the margins of the shared cell-text drawing.
int CellTextAreaWidth(TKXGrid& grid, int col, int row);
