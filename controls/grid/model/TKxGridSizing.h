#pragma once

// Sizing rows and columns by dragging their borders in the fixed areas: a
// column border in the fixed rows (with goColSizing), a row border in the
// fixed columns (with goRowSizing). A press within 4 pixels before an
// item's far edge sizes that item, within 4 pixels after its near edge the
// item before it. The release applies the grid's rules: a data row sized
// without goUnequalRowHeight gives every row its height, and sizing one of
// several whole selected rows or columns gives them all the size.

#include "controls/grid/model/TGridTypes.h"

#include <QString>

class TKxGridModel;

class TKxGridSizing
{
public:
    explicit TKxGridSizing(TKxGridModel& grid);

    struct Hit {
        TGridMouseMode Mode = TGridMouseMode::None;
        int Index = -1;
        // The border's pixel minus the pointer's.
        int Offset = 0;
    };
    // The border under a client pixel, if any.
    Hit HitTest(int x, int y) const;

    // A left press: when it hits a border the grid's mouse mode becomes
    // row or column sizing. Returns whether it did.
    bool Begin(int x, int y);
    bool Active() const;
    TGridMouseMode Mode() const;
    int Index() const { return m_index; }
    // The pointer moved while sizing: the item's new size follows it, not
    // below 0 and not beyond the client edge.
    void Move(int x, int y);
    // The button was released: the release rules, then the mode ends.
    void End();
    // " 高度: 5.03毫米  (19 像数) " (or " 宽度: ") for the item being sized
    // on a screen of dpi pixels per inch.
    QString HintText(double dpi) const;

private:
    TKxGridModel& m_grid;
    int m_index = -1;
    int m_offset = 0;
    int m_sizeAtPress = 0;
};
