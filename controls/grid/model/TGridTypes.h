#pragma once

// Types shared by the grid's model, painter and widget: cell blocks, option
// sets, enumerations and the event signatures.

#include "controls/grid/model/TColor.h"

#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>

class QFont;
class QPainter;
class QWidget;
class TKxGridModel;
class TKxSheet;
class TkxCell;

// A block of cells: columns Left .. Right - 1 and rows Top .. Bottom - 1
// (right and bottom exclusive). The block (1, 1, 3, 2) holds columns 1 and 2
// of row 1.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int col, int row) const { return col >= Left && col < Right && row >= Top && row < Bottom; }
    bool Contains(const QPoint& cell) const { return Contains(cell.x(), cell.y()); }
    bool Intersects(const TGridRect& other) const
    {
        return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
    }
    TGridRect United(const TGridRect& other) const
    {
        return { std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
            std::max(Bottom, other.Bottom) };
    }
    TGridRect Intersected(const TGridRect& other) const
    {
        return { std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
            std::min(Bottom, other.Bottom) };
    }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// The block of one cell.
inline TGridRect CellBlock(int col, int row)
{
    return { col, row, col + 1, row + 1 };
}

// One cell a block command writes and the text it writes there, as the
// cell would take it. ReadOnly: the cell takes no edit, so the command
// passes it by and writes nothing there.
struct TGridCellWrite {
    int Col = 0;
    int Row = 0;
    QString Text;
    bool ReadOnly = false;
    friend bool operator==(const TGridCellWrite&, const TGridCellWrite&) = default;
};
using TGridCellWrites = std::vector<TGridCellWrite>;

// Pixel rectangles follow the same rule: right and bottom are the first
// pixel outside. These build and read QRect that way.
inline QRect PixelRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}
inline int RightOf(const QRect& rect)
{
    return rect.x() + rect.width();
}
inline int BottomOf(const QRect& rect)
{
    return rect.y() + rect.height();
}

enum class TGridOption : quint32 {
    goRangeSelect = 1u << 0,
    goRowSelect = 1u << 1,
    goColSelect = 1u << 2,
    goRowSizing = 1u << 3,
    goColSizing = 1u << 4,
    goRowMoving = 1u << 5,
    goColMoving = 1u << 6,
    goAlwaysShowEditor = 1u << 7,
    goUnequalRowHeight = 1u << 8,
    goAutoRowHeight = 1u << 9,
    goCellNotMaintainData = 1u << 10,
    goFixedRowShowNo = 1u << 11,
    goFixedColShowNo = 1u << 12,
    goAlwaysShowSelection = 1u << 13,
    goShowTreeLine = 1u << 14,
    goWarpText = 1u << 15,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum class TGridOptionEx : quint32 {
    goxHideHorzScrollBar = 1u << 0,
    goxHideVertScrollBar = 1u << 1,
};
Q_DECLARE_FLAGS(TGridOptionsEx, TGridOptionEx)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptionsEx)

enum class TGridFrame { frNone, frFlatUp, frFlatDown, frDeepUp, frDeepDown, frBevelUp, frBevelDown };
enum class TGridDir { gdAuto, gdLeft, gdRight, gdUp, gdDown, gdNode, gdNone };
enum class TKxCellStyle { gcsDefault, gcsClassic };
enum class TKxCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
// What the grid's mouse is doing: nothing, sizing a row or a column, or
// pasting (for the length of one PasteSheet).
enum class TGridMouseMode { None = 0, RowSizing = 2, ColSizing = 3, Pasting = 7 };

// Where a cell hint shows: the rectangle the pointer must stay in and the
// hint's top-left, both in client pixels.
struct THintInfo {
    QRect CursorRect;
    QPoint HintPos;
};

// Events. Unless said otherwise the sender is the grid and a coordinate is
// (column, row).
using TKxCellNotifyEvent = std::function<void(TKxGridModel* sender, int col, int row)>;
using TKxGridNotifyEvent = std::function<void(TKxGridModel* sender, const TGridRect& bounds)>;
using TKxGridQueryEvent = std::function<void(TKxGridModel* sender, const TGridRect& bounds, bool& allow)>;
using TKxCellEvent = std::function<void(TkxCell* sender)>;
using TKxCustomDrawCellEvent = std::function<void(QPainter& canvas, const QRect& rect, const QPoint& coord,
    TKxGridModel* grid, TKxCustomDrawStage stage, bool& defaultDraw)>;
using TKxCustomDrawCellTextEvent = std::function<void(QPainter& canvas, const QRect& rect, const QPoint& coord,
    TKxGridModel* grid, const QString& text, bool& defaultDraw)>;
using TKxCanEditAcceptKeyEvent = std::function<void(QChar& key, bool& accept)>;
using TKxGetCellTextEvent
    = std::function<void(TKxGridModel* sender, const QPoint& coord, QString& value, bool displayText)>;
using TKxCellTextChanging
    = std::function<void(TKxGridModel* sender, const QPoint& coord, QString& newValue, bool& accept)>;
using TKxCellQueryEvent = std::function<void(TKxGridModel* sender, const QPoint& coord, bool& allow)>;
using TKxGridMoveCurrentEvent = std::function<void(TKxGridModel* sender, QPoint& newCurrent, TGridDir dir)>;
using TKxCellEditorEvent = std::function<void(TKxGridModel* sender, const QPoint& coord, QWidget* control)>;
using TKxGetCellEditorEvent = std::function<void(TKxGridModel* sender, const QPoint& coord, QWidget*& control)>;
using TKxCellGetColorEvent = std::function<void(TKxGridModel* sender, const QPoint& coord, TColor& color)>;
using TKxCellGetFontEvent = std::function<void(TKxGridModel* sender, const QPoint& coord, QFont& font)>;
using TKxColRowSizeChangeEvent = std::function<void(TKxGridModel* sender, int index, int value)>;
using TExpandMouseDownEvent = std::function<void(TkxCell* cell)>;
using TKxKeyDownEvent = std::function<void(TKxGridModel* sender, int& key, Qt::KeyboardModifiers shift)>;
using TKxKeyPressEvent = std::function<void(TKxGridModel* sender, QChar& key)>;
// Asked before a block command writes any cell, with every write it would
// make, in order.
using TKxBlockWriteQueryEvent = std::function<void(TKxGridModel* sender, const TGridCellWrites& writes, bool& allow)>;
using TKxGridPasteEvent = std::function<void(TKxGridModel* sender, const TGridRect& bounds, TKxSheet& sheet)>;
using TKxGridShowHintEvent
    = std::function<void(QString& hintStr, bool& canShow, THintInfo& hintInfo, const QPoint& coord)>;
using TKxChangeScaleEvent = std::function<void(int multiplier, int divider)>;
