#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QRadioButton;
class QScrollArea;
class QToolButton;
class SqlDatabase;
class TExTreeNode;
class TExTreeView;
class TMemoryReportManager;
class TPrintComXML;
class TProjectData;
class TReportConfig;
class TReportConnection;
class TReportPrepare;
class TTemplateManager;
class TTemplateNode;

// The program-wide objects the report window works with; the program's own
// ones unless a caller (a test) gives others.
struct TReportWindowServices {
    TTemplateManager* Templates = nullptr;
    TReportConfig* Config = nullptr;
    TMemoryReportManager* Manager = nullptr;
    SqlDatabase* MainDatabase = nullptr; // the tender's working main database
    // The database is the tender's own: its bills gather builds the
    // preparation tables (otherwise there are none to build).
    bool TenderDatabase = true;
    static TReportWindowServices Program(TProjectData& tender);
};

// "报表": the report templates of the program as a tree grouped by their
// categories, with boxes for batch output, and the preview of the selected
// report drawn by the report engine, with printing, PDF and Excel output,
// page navigation, the printed page range, paper and output options.
class TReportsForm : public QDialog
{
public:
    enum class OutputKind { Print, Pdf, Excel };

    TReportsForm(TProjectData& tender, const TReportWindowServices& services, QWidget* parent = nullptr);
    ~TReportsForm() override;

    // ---- templates and the shown report (TReportsForm.cpp) ----
    void FillTemplateTree();
    TExTreeNode* AddTemplateNode(TTemplateNode& node);
    // Shows the report of the selected leaf: its opinions, preparation,
    // connection, then its pages.
    void ShowSelectedReport();
    // Why a report offers no page: the template file cannot be read, or
    // its data are a period's and the tender has none yet. What says so;
    // Hint what to do about it.
    struct TRefusal {
        QString What;
        QString Hint;
        bool Damaged = false;
        bool isEmpty() const { return What.isEmpty(); }
    };
    // Loads the template's document into the engine and lays out its pages;
    // else why not (the engine then has no page).
    TRefusal LoadTemplate(TTemplateNode& node, TPrintComXML& engine);
    // The online template catalogue (its button is hidden), modally; the
    // template list is read again when it closes.
    void btnRMgrClick();
    // Reads the template list again and shows the selection.
    void RefreshTemplates();
    // Selects the leaf of the template (by its name), as a click does.
    bool SelectTemplate(const QString& name);

    // ---- preview and navigation (TReportsFormPreview.cpp) ----
    void RefreshPreview();
    void xlbRealSizeClick();
    void xlbOnePageClick();
    void xlbTwoPageClick();
    void xlbFourPageClick();
    // Acts for 1 <= n <= page count; false otherwise.
    bool GoToPage(int n);
    void xlbFirstPageClick() { GoToPage(1); }
    void xlbPrePageClick();
    void xlbNextPageClick();
    void xlbLastPageClick();
    void SetPageRange(const QString& start, const QString& end);
    int RangeStart() const;
    int RangeEnd() const;
    int CurrentPage() const { return m_currentPage; }
    bool FitMode() const { return m_fitMode; }
    int PagesPerView() const { return m_pagesPerView; }
    int PageCount() const;
    // The preview picture as it stands.
    QImage PreviewImage() const;

    // ---- output and template files (TReportsFormOutput.cpp) ----
    void xlbPrintClick();
    void xlbPrintCurPageClick();
    void xlbToPDFClick();
    void xlbToExcelClick();
    // Pages first..last of the engine into an Excel file, in parts of 20
    // pages ("name[d].xlsx") when single-page output is off and the range
    // is longer than 31 pages. Returns the files written.
    QStringList ExportExcelRange(int first, int last, TPrintComXML& engine, const QString& file);
    // Output of one template of a batch: it is prepared and loaded first.
    // Empty when it was output (or the user cancelled its file), else why
    // it was not.
    QString OutputTemplate(TTemplateNode& node, OutputKind kind, const QString& file);
    void tbImportSrtClick();
    void tbExportSrtClick();
    void tbDeleteSrtClick();
    void xlbSetupClick();
    void PaperClick(const QString& paperName);

    // The print dialog (tests answer it); true to print.
    static std::function<bool(QPrinter& printer, int fromPage, int toPage)> PrintDialog;

    TExTreeView& extvReport() const { return *m_tree; }
    TPrintComXML& PreviewComXML() const { return *m_preview; }
    TPrintComXML& BatchPrintXml() const { return *m_batch; }
    QCheckBox* chkFillZero = nullptr;
    QCheckBox* chkExcelMode = nullptr;
    QCheckBox* chkExcel2010 = nullptr;
    QRadioButton* rdbtnA3 = nullptr;
    QRadioButton* rdbtnA4 = nullptr;
    QComboBox* xcbPages = nullptr;
    QComboBox* xcbStartPage = nullptr;
    QComboBox* xcbEndPage = nullptr;
    QToolButton* btnRMgr = nullptr;
    QToolButton* xlbRealSize = nullptr;
    QToolButton* xlbOnePage = nullptr;
    QToolButton* xlbTwoPage = nullptr;
    QToolButton* xlbFourPage = nullptr;

protected:
    // The preview follows the size of its scroll box (a resized or
    // maximised window, a moved splitter).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTreeSide(QWidget* side);
    QWidget* buildPreviewSide();
    QWidget* buildOptionBar();
    void InitControls();
    void bindEngine(TPrintComXML& engine);
    void prepareTemplate(TTemplateNode& node);
    // The first half of LoadTemplate: the document with the settings
    // applied, no data fetched; why not when it cannot be shown.
    TRefusal loadDocument(TTemplateNode& node, TPrintComXML& engine);
    // Whether the tender has no period while the template reads a period's
    // data: its work tables (its queries, or the query text of its data
    // sets) or a memory data set of a period's rows.
    bool needsMissingPeriod(const TTemplateNode& node, const TPrintComXML& engine) const;
    void fetchPages(TPrintComXML& engine);
    void showPages();
    void clearPreview();
    TTemplateNode* selectedTemplate() const;
    // The tree's leaf of the template of that name; nullptr when none.
    TExTreeNode* templateLeaf(const QString& name) const;
    QList<TTemplateNode*> checkedTemplates() const;
    void setPageLists();
    void pressViewButton(QToolButton* button);
    void pagesEdited(QComboBox* box, int& accepted);
    void exportExcelFile(int first, int last, TPrintComXML& engine, const QString& file);
    // Whether the shown report can be printed or exported (action names the
    // command): a report with pages and, withRange, a printed range within
    // them; else the user is told why.
    bool canOutputShown(const QString& action, bool withRange = true);
    // Why a report shows no page (and so cannot be output by the action),
    // with what to do about it.
    static QString noDataText(const QString& name, const QString& hint, const QString& action = {});
    void batchOutput(OutputKind kind);
    void resizePreview();
    void redrawPreview();

    TProjectData& m_tender;
    TReportWindowServices m_services;
    std::unique_ptr<TReportPrepare> m_prepare;
    std::unique_ptr<TReportConnection> m_connection;
    std::unique_ptr<TPrintComXML> m_preview;
    std::unique_ptr<TPrintComXML> m_batch;
    TExTreeView* m_tree = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_previewBox = nullptr;
    int m_currentPage = 1;
    bool m_fitMode = false;
    int m_pagesPerView = 1;
    int m_acceptedStart = 1;
    int m_acceptedEnd = 1;
    // The report the preview shows (the template list may be read again
    // meanwhile: its name and hint are kept, not the node).
    QString m_shownName;
    QString m_shownHint;
    // Why the shown report has no page when that is no lack of data.
    TRefusal m_shownRefusal;
};

// Opens the report window for the tender (modal); the tender's "P_" tables
// are built before and dropped afterwards, also when the window fails.
void ShowReportsForm(TProjectData& tender, QWidget* parent);
// The work area's "报表" opens the report window; the program calls this
// once at start.
void InstallReportWindow();
