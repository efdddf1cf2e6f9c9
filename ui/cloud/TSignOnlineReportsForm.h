#pragma once

#include "exchange/cloud/TSignOnlineUpload.h"
#include "exchange/cloud/TSignReports.h"
#include "ui/cloud/ReportPageJpeg.h"
#include "ui/cloud/TTemplateManagerHelper.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TPHPWeb;

// Lays a template out for the tender's period through the report engine;
// nullptr (or no page) when the report has no data, EAbort when the user
// cancelled on the way (a tender picker). fillZero is the window's "小数补0"
// box.
using TReportOpener = std::function<std::unique_ptr<IReportRenderer>(const TSignTemplate& entry, bool fillZero)>;

// The window of online signing (mode 0) and of measurement sketches (mode 1):
// a tree of the report templates, the chosen report one page at a time, and
// the button that sends it.
class TSignOnlineReportsForm : public QDialog
{
public:
    TSignOnlineReportsForm(TPHPWeb& web, QWidget* parent = nullptr);
    ~TSignOnlineReportsForm() override;

    void Init(const TSignTarget& target, const QList<TSignTemplate>& templates, TReportOpener opener);
    void SetSignMode();
    void SetSketchMode();
    int Mode() const { return m_mode; }

    // The commands of the window, as its controls run them.
    void FormShow();
    void tvReportsClick();
    void pbGenerateClick();
    void btnPreClick();
    void btnNextClick();
    void cbFillZeroClick();
    // A click on the page at x: the left band shows the previous page, the
    // right band the next one.
    void pageClicked(int x);
    void ShowPage(int page);
    int CurrentPage() const { return m_currentPage; }
    int PageCount() const;
    const TSignReports& SignReports() const { return m_reports; }
    // How the window asks for a new name (ExecuteRenameSignReport; tests
    // answer it themselves).
    std::function<bool(const QString&)> AskRename;

    QTreeWidget* tvReports = nullptr;
    QLabel* lblAlreadyUpload = nullptr;
    QPushButton* pbGenerate = nullptr;
    QLabel* lblEpureHint = nullptr;
    QCheckBox* cbFillZero = nullptr;
    QWidget* pnlPageControl = nullptr;
    QLabel* lblPages = nullptr;
    QPushButton* btnPre = nullptr;
    QPushButton* btnNext = nullptr;
    QScrollArea* msbReportsPreview = nullptr;
    QLabel* previewImage = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kPageBand = 150;

    void buildControls();
    void setMode(int mode, const QString& caption);
    // The template of a tree item; none for a category.
    const TSignTemplate* templateOf(const QTreeWidgetItem* item) const;
    const TSignTemplate* selectedTemplate() const;
    // Lays the template out and shows its first page. When the user cancels
    // a tender picker on the way, the window stays as it was; an error of
    // the layout reaches the caller with no report shown.
    void openReport(const TSignTemplate& entry);
    // pbGenerate, cbFillZero, pnlPageControl and lblAlreadyUpload as they go
    // with the entry (none for a category).
    void showCommandsFor(const TSignTemplate* entry);
    // The report shown before, its template selected again; the cleared
    // preview when none was shown.
    void keepShownReport();
    void clearReport();
    void updateCursor(int x);

    TPHPWeb& m_web;
    TSignTarget m_target;
    QList<TSignTemplate> m_templates;
    TReportOpener m_opener;
    TSignReports m_reports;
    std::unique_ptr<TSignOnlineUpload> m_upload;
    std::unique_ptr<IReportRenderer> m_report;
    // The tree's item of the template of m_report.
    QTreeWidgetItem* m_shownItem = nullptr;
    int m_currentPage = 0;
    int m_mode = 0;
    bool m_shown = false;
};

// Runs the window modally for the tender's period; says so and does nothing
// else when no web service is set.
void ShowSignOnlineReports(
    const TSignTarget& target, const QList<TSignTemplate>& templates, TReportOpener opener, QWidget* parent = nullptr);
void ShowSketchReports(
    const TSignTarget& target, const QList<TSignTemplate>& templates, TReportOpener opener, QWidget* parent = nullptr);
