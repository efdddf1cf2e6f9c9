#pragma once

#include "measure/ledger/TBillsCheckAndClear.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class TBillsCompileData;
class TKXGrid;

// "检查清理": searches the ledger for leaves without unit, price or
// quantity and deletes the ones ticked.
class TCheckAndClearForm : public QDialog
{
public:
    explicit TCheckAndClearForm(TBillsCompileData& compile, QWidget* parent = nullptr);
    ~TCheckAndClearForm() override;

    QCheckBox& cbUnits() const { return *m_units; }
    QCheckBox& cbPrice() const { return *m_price; }
    QCheckBox& cbQuantity() const { return *m_quantity; }
    QCheckBox& cbSelectAll() const { return *m_selectAll; }
    TKXGrid& zgSearchResult() const { return *m_grid; }
    const std::vector<TBillsCheckAndClear::TNodeData>& Results() const { return m_results; }

    // Nothing happens while no box is ticked.
    void btnSearchClick();
    void cbSelectAllClick();
    // Deletes the ticked rows' nodes the tree lets go, without asking.
    void btnDeleteClick();
    // Shows the node of a result row in the ledger.
    void LocateRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupGrid();
    void fillGrid();

    TBillsCompileData& m_compile;
    TBillsCheckAndClear m_check;
    std::vector<TBillsCheckAndClear::TNodeData> m_results;
    QCheckBox* m_units = nullptr;
    QCheckBox* m_price = nullptr;
    QCheckBox* m_quantity = nullptr;
    QCheckBox* m_selectAll = nullptr;
    TKXGrid* m_grid = nullptr;
};

void ShowCheckAndClear(TBillsCompileData& compile);
