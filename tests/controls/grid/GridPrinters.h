/*
 * Overloads of PrintTo that googletest picks by argument type when an assertion fails, instead of
 * its own dump of the value. They sit in the global namespace beside the types they print, so that
 * argument-dependent lookup finds them.
 */
#pragma once

// Readable failure messages for the grid's coordinates and blocks.
#include "controls/grid/model/TGridTypes.h"
#include "tests/support/QtPrinters.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <ostream>

inline void PrintTo(const TGridRect& r, std::ostream* os)
{
    *os << "TGridRect(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ')';
}
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}
// Gives the right and bottom edges, not width and height.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "pixels(" << r.x() << ", " << r.y() << ", " << RightOf(r) << ", " << BottomOf(r) << ')';
}
inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "rgb(" << c.red() << ", " << c.green() << ", " << c.blue() << ')';
}
inline void PrintTo(const TGridCellWrite& write, std::ostream* os)
{
    *os << '(' << write.Col << ", " << write.Row << ", \"" << write.Text.toStdString() << '"'
        << (write.ReadOnly ? ", read-only)" : ")");
}
