#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;
class TCatalogueList;
class TPHPWeb;
class TReports;

// "报表模板": the online report template catalogue with its three pages (the
// local templates, the service's library, the custom templates of a claim
// code). A click on 状态 downloads the newest version, on 历史版本 opens the
// version history. When it closes, the report window that opened it reloads
// its template list (onClosed).
class TReportManagerForm : public QDialog
{
public:
    TReportManagerForm(std::function<void()> onClosed, QWidget* parent = nullptr, TPHPWeb* web = nullptr);
    ~TReportManagerForm() override;

    TReports& Reports() { return *m_reports; }
    // The grid columns (ID is the hidden last one).
    enum Column { colCategory, colName, colLocalVer, colNewestVer, colState, colHistory, colID, ColumnCount };

    QTabWidget* pcReport = nullptr;
    QTableWidget* zgLoacl = nullptr;
    QTableWidget* zgOnline = nullptr;
    QTableWidget* zgCustom = nullptr;
    QTableWidget* zgCode = nullptr;
    QLabel* pnlEmpty = nullptr;
    QWidget* pnlFilter = nullptr;
    QCheckBox* chkFilter = nullptr;
    QComboBox* cbCategory = nullptr;
    QWidget* pnlInputCode = nullptr;
    QLineEdit* edtCode = nullptr;
    QPushButton* btnGet = nullptr;

    // What a mouse down in a grid cell does (also the tests' way in).
    void GridCellClicked(QTableWidget* grid, int row, int column);
    void btnGetClick();
    void pcReportChange();

private:
    QWidget* makeLocalPage();
    QWidget* makeOnlinePage();
    QWidget* makeCustomPage();
    QTableWidget* makeGrid();
    void fillGrid(QTableWidget* grid, const TCatalogueList& list);
    void fillGrids();
    void fillCodes();

    std::unique_ptr<TReports> m_reports;
    std::function<void()> m_onClosed;
};
