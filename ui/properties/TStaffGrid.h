#pragma once

#include <QWidget>

class TKXGrid;
class TRecordSet;
class TStaffData;

// The signers' grid of the properties dialog: one row per record of the staff
// view as the staff data filters it, columns "期数" (hidden), "审核流程",
// "单位", "角色" and "姓名". A row in use shows on the window colour, an
// unused one on grey; a locked or unused row has grey text and cannot be
// edited. An edited cell is written into its record at once.
class TStaffGrid : public QWidget
{
public:
    TStaffGrid(TStaffData& staff, QWidget* parent = nullptr);
    ~TStaffGrid() override;

    TKXGrid* Grid() const { return m_grid; }
    // Shows the rows of the view again (after its filter changed).
    void Reload();
    // Whether the cell at (col, row) may be edited.
    bool CanEditCell(int col, int row);
    // The background and text colour of grid row r (r = 1 for the first record).
    QColor RowBackground(int row);
    QColor RowText(int row);

    // The grid's columns.
    enum Column { colFixed, colPhase, colStage, colCompany, colRole, colName, colCount };

private:
    // The view on the record of grid row r; false when there is none.
    bool gotoRow(int row);
    bool rowEnabled(int row);
    bool rowLocked(int row);
    void cellChanged(int col, int row);

    TStaffData& m_staff;
    TKXGrid* m_grid;
    bool m_loading = false;
};
