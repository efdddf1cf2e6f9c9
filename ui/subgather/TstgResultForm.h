#pragma once

#include <QDialog>
#include <memory>

class QAction;
class QStackedWidget;
class QTabBar;
class TKXGrid;
class TPanePopup;
class TndGridDBA;
class TndGridTreeDBA;
class TstgErrorExcelExport;
class TstgGatherData;

// "分包汇总": the result of a sub-contract gather with a base file. Tab
// "汇总结果" shows the gather tree (rows only the sub tenders have in grey)
// with the contributions of the current row beside it; tab "错误列表" the
// sub tenders with the number of their error rows and the error rows of the
// selected one. The pop-up menus of the grids export the gather file, the
// gather workbook and the error workbooks.
class TstgResultForm : public QDialog
{
public:
    static constexpr unsigned kSubTenderColor = 0xD5D5D5; // red, green and blue 213

    explicit TstgResultForm(QWidget* parent = nullptr);
    ~TstgResultForm() override;

    // Binds the four grids to the views of the result data (not owned).
    void SetGatherData(TstgGatherData* data);

    TKXGrid& zgGatherTree() const { return *m_gatherTree; }
    TKXGrid& zgBillsDetail() const { return *m_billsDetail; }
    TKXGrid& zgErrorInfo() const { return *m_errorInfo; }
    TKXGrid& zgErrorDetail() const { return *m_errorDetail; }
    QTabBar& jtsGatherData() const { return *m_tabs; }
    QStackedWidget& jpsResult() const { return *m_pages; }

    QAction* actnExportAllError() const { return m_exportAllError; }
    QAction* actnExportTenderError() const { return m_exportTenderError; }
    QAction* actnExportStgResultExcel() const { return m_exportResultExcel; }
    QAction* actnExportStgResult() const { return m_exportResult; }
    // The error exporter, made on first use; nullptr before.
    TstgErrorExcelExport* ErrorExporter() const { return m_errorExporter.get(); }

    void actnExportAllErrorExecute();
    void actnExportTenderErrorExecute();
    void actnExportStgResultExcelExecute();
    void actnExportStgResultExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* createGatherPage();
    QWidget* createErrorPage();
    void createActions();
    TstgErrorExcelExport* errorExporter();
    void gatherTreeCellColor(const QPoint& coord, unsigned& color) const;

    TstgGatherData* m_data = nullptr;
    std::unique_ptr<TstgErrorExcelExport> m_errorExporter;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    TKXGrid* m_gatherTree = nullptr;
    TKXGrid* m_billsDetail = nullptr;
    TKXGrid* m_errorInfo = nullptr;
    TKXGrid* m_errorDetail = nullptr;
    TndGridTreeDBA* m_gatherTreeAdapter = nullptr;
    TndGridDBA* m_billsDetailAdapter = nullptr;
    TndGridDBA* m_errorInfoAdapter = nullptr;
    TndGridDBA* m_errorDetailAdapter = nullptr;
    QAction* m_exportAllError = nullptr;
    QAction* m_exportTenderError = nullptr;
    QAction* m_exportResultExcel = nullptr;
    QAction* m_exportResult = nullptr;
};
