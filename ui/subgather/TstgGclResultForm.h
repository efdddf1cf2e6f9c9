#pragma once

#include <QDialog>

class QAction;
class TKXGrid;
class TndGridDBA;
class TstgGclGatherData;

// "分包汇总" of the bills-of-quantities gather: the gathered items in bills
// number order with the contributions of the current item beside them; the
// pop-up menu writes the grid as a workbook or the gather file ".sgfg".
class TstgGclResultForm : public QDialog
{
public:
    explicit TstgGclResultForm(QWidget* parent = nullptr);
    ~TstgGclResultForm() override;

    void SetGatherData(TstgGclGatherData* data);

    TKXGrid& zgGatherGcl() const { return *m_gatherGcl; }
    TKXGrid& zgBillsDetail() const { return *m_billsDetail; }
    QAction* actnExportStgResultExcel() const { return m_exportResultExcel; }
    QAction* actnExportStgResult() const { return m_exportResult; }

    void actnExportStgResultExcelExecute();
    void actnExportStgResultExecute();

private:
    TstgGclGatherData* m_data = nullptr;
    TKXGrid* m_gatherGcl = nullptr;
    TKXGrid* m_billsDetail = nullptr;
    TndGridDBA* m_gatherGclAdapter = nullptr;
    TndGridDBA* m_billsDetailAdapter = nullptr;
    QAction* m_exportResultExcel = nullptr;
    QAction* m_exportResult = nullptr;
};
