#pragma once

#include "measure/ledger/TBillsBatchInsert.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;
class TBillsCompileData;
class TKXGrid;
class TKxSheet;
class TndDataSet;
struct TConfigValues;
struct TGridRect;

// "批量插入子项" / "批量插入后项": a position-quantity check table (部位数量
// 复核表, one position per row, one quantity per bill column) above the
// bills those columns name, with the signed-contract bills beside them to
// take over by double click. OK inserts a work-breakdown item per position
// with its bills (TBillsBatchInsert).
class TBatchInsertBillsForm : public QDialog
{
public:
    using Mode = TBillsBatchInsert::Mode;

    // dealBills: the signed-contract bills (B_Code, Name, Units, Price), may
    // be nullptr; config: where the dialog's size is kept, may be nullptr.
    TBatchInsertBillsForm(TBillsCompileData& compile, Mode mode, const TndDataSet* dealBills, TConfigValues* config,
        QWidget* parent = nullptr);
    ~TBatchInsertBillsForm() override;

    TKXGrid& zgPosition() const { return *m_position; }
    TKXGrid& zgBills() const { return *m_bills; }
    TKXGrid& zgDealBills() const { return *m_dealBills; }
    QLineEdit& leBeginCode() const { return *m_beginCode; }
    QAction& actnInsertCol() const { return *m_insertCol; }
    QAction& actnInsertRow() const { return *m_insertRow; }
    QAction& actnDeleteRow() const { return *m_deleteRow; }

    // The checks of OK, each failure shown as an error; true when the dialog
    // closed with OK.
    bool btnOkClick();
    // Inserts what the grids hold into the ledger (after OK).
    std::vector<TndIDTreeNode*> ApplyInsert();
    // Takes columns 1 to 4 of the current signed-contract bill into the
    // current row of the bills grid.
    void TakeDealBill();
    // The block pasted into one of the two editable grids at bounds.
    void CustomPaste(TKXGrid& grid, const TGridRect& bounds, TKxSheet& sheet);

    std::vector<TBillsBatchInsert::Position> Positions() const;
    std::vector<TBillsBatchInsert::Bill> Bills() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void setupGrids();
    void fillDealBills();
    void renewPositionCaptions();
    void renewBillRows();
    void positionCellChanged(int col, int row);
    void billsCellChanged(int col, int row);
    void insertCol();
    void insertRow();
    void deleteRow();
    void showMenu(TKXGrid& grid, const QPoint& at);

    TBillsCompileData& m_compile;
    Mode m_mode;
    const TndDataSet* m_dealBillsSet;
    TConfigValues* m_config;
    bool m_changing = false;
    // The position grid's columns before this one have their width set.
    int m_sizedPositionCols = 3;
    TKXGrid* m_position = nullptr;
    TKXGrid* m_bills = nullptr;
    TKXGrid* m_dealBills = nullptr;
    QWidget* m_billsPanel = nullptr;
    QWidget* m_leftPanel = nullptr;
    QLineEdit* m_beginCode = nullptr;
    QSpinBox* m_beginUpDown = nullptr;
    QAction* m_insertCol = nullptr;
    QAction* m_insertRow = nullptr;
    QAction* m_deleteRow = nullptr;
};

// Shows the dialog over the compile data; on OK the positions are inserted.
// True when something was inserted.
bool ShowBatchInsertBills(
    TBillsCompileData& compile, TBillsBatchInsert::Mode mode, const TndDataSet* dealBills, TConfigValues* config);
