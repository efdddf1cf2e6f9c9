#pragma once

#include <QDialog>

class TDealBillsData;
class TKXGrid;
class TndGridDBA;

// "修改签约清单": the signed-contract bills in a grid, every column editable;
// edits and new rows go straight into the bills. Closing the window ends it.
class TDealBillsForm : public QDialog
{
public:
    explicit TDealBillsForm(TDealBillsData& data, QWidget* parent = nullptr);
    ~TDealBillsForm() override;

    TKXGrid& zgDealBills() const { return *m_grid; }
    TndGridDBA& saDealBills() const { return *m_adapter; }

private:
    TKXGrid* m_grid = nullptr;
    TndGridDBA* m_adapter = nullptr;
};

// Shows the dialog modally over the tender's signed-contract bills.
void ShowDealBillsForm(TDealBillsData& data);
