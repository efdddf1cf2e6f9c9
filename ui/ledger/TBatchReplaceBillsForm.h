#pragma once

#include "measure/ledger/TBillsBatchReplace.h"

#include <QDialog>

class TBillsCompileData;
class TBillsRecord;
class TKXGrid;

// "批量替换清单数据": the bill of the ledger's current row (原清单) and what
// every record of the same code, name and unit becomes (替换为).
class TBatchReplaceBillsForm : public QDialog
{
public:
    TBatchReplaceBillsForm(TBillsCompileData& compile, const TBillsRecord& record, QWidget* parent = nullptr);
    ~TBatchReplaceBillsForm() override;

    TKXGrid& zgOrgBills() const { return *m_orgBills; }
    TKXGrid& zgBills() const { return *m_bills; }

    // A new 清单编号 is needed; true when the dialog closed with OK.
    bool btnOkClick();
    // Replaces in the whole ledger (after OK); answers the records changed.
    int ApplyReplace();

private:
    TKXGrid* makeGrid(const QString& caption, int top);
    static TBillsIdentity rowOf(TKXGrid& grid);
    void billsCellChanged(int col, int row);

    TBillsCompileData& m_compile;
    TKXGrid* m_orgBills = nullptr;
    TKXGrid* m_bills = nullptr;
    bool m_changing = false;
};

bool ShowBatchReplaceBills(const TBillsRecord& record, TBillsCompileData& compile);
