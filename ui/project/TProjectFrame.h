#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class IGridEditTarget;
class QAction;
class QListWidget;
class QMenu;
class QToolButton;
class QWidget;
class TBillsCompileFrame;
class TBillsGatherFrame;
class TBillsMeasureFrame;
class TBookmarkFrame;
class TDealBillsFrame;
class TOtherMeasureFrame;
class TPhaseCompareFrame;
class TPriceMarginFrame;
class TProjectData;
class TSearchFrame;
class TStandardLibsFrame;
class TVokComboBox;
class TVokPage;
class TVokPageControl;
class TZJJLFrame;

// The work area of one open tender, one per tender tab: a side bar choosing
// the main view, the main views, an assistant pane at the right with its
// buttons in a tool row, the level menu "显示至..." and, for the measurement
// ledger, the period and audit-round pickers. It creates the page frames of
// the tender once, tells them when the viewed period or round changes and
// routes their requests. Views whose frames are not part of the program yet
// stay in the side bar and say so when chosen.
class TProjectFrame : public QWidget
{
public:
    // The side bar's items; each tag is also the index of its main page.
    enum View { vBillsCompile = 0, vBillsMeasure, vBillsGather, vPriceMargin, vStageCompare, vOtherMeasure, vReports };
    // The assistant pages by index (5 and 7 hold pages no button opens).
    enum Assistant {
        aStandardBills = 0,
        aDealPayment = 1,
        aSearch = 2,
        aZJJL = 3,
        aBGL = 4,
        aAttachments = 5, // the attachment pane, when the program has one
        aBookmark = 6,
        aDealBills = 8,
    };
    static constexpr int kAssistantWidth = 395;
    // Opens the report window of a tender; the program sets it at start (the
    // window lies in a library above this one). Unset, "报表" says the
    // window is not there.
    static std::function<void(TProjectData& tender, QWidget* owner)> ReportsOpener;

    TProjectFrame(TProjectData& tender, QWidget* parent = nullptr);
    // The standard-libraries pane, when it is here, is taken off first: it
    // belongs to the program, not to this work area.
    ~TProjectFrame() override;

    TProjectData& Tender() const { return m_tender; }

    // Moves the program's standard-libraries pane onto this tender's
    // assistant page (nothing for no pane).
    void DockStandardLibsFrame(TStandardLibsFrame* frame);
    // Takes the pane off this work area when it is here.
    void DetachStandardLibsFrame();
    // The attachment pane lives in a library above this one; the program sets
    // how it is made for a work area (it goes into the page aAttachments).
    using AttachmentPaneFactory = std::function<QWidget*(TProjectFrame& frame)>;
    static void SetAttachmentPaneFactory(AttachmentPaneFactory factory);
    TVokPage* AssistantStandardBillsPage() const { return m_assistantPages[aStandardBills]; }
    TVokPage* AssistantPage(Assistant assistant) const { return m_assistantPages[size_t(assistant)]; }
    // The ledger grid the batch insert works on; nullptr while the ledger
    // frame does not exist.
    IGridEditTarget* LedgerGrid() const;
    // Repaints the bills gather after the over-range options changed.
    void RepaintBillsGather();
    // The page frames take the display switches of the tender's properties
    // again (after the properties dialog or a ledger import).
    void ApplyDisplaySettings();
    // Every page frame re-reads whether the viewed period and round can be
    // edited and repaints.
    void RefreshFrames();

    // "新增一期计量": asks, starts the next period and selects it. Returns
    // whether a period was added.
    bool AddPhase();
    // Before a submission or reply: whether the user confirmed that the
    // intermediate measurement is ready (the tender is recalculated either
    // way).
    bool CheckZJJLBeforeSubmit();
    // "解锁": the locked ledger information becomes editable once the unlock
    // password is given.
    void UnlockInfo();

    // The side bar's click on the item of a view.
    void SideBarClick(int view);
    // Shows a main view without the side bar's refusals.
    void ShowView(int view);
    int ShownView() const;
    // Finds a bill in the ledger or the measurement ledger view and makes it
    // current; false when it is not there.
    bool LocateCompileBills(int id);
    bool LocateMeasureBills(int id);
    // Opens the intermediate measurement pane and makes the certificate that
    // counts the bill current; false when no certificate of the viewed
    // period does.
    bool LocateZJJL(int billsID);
    // A bookmark was set or taken off in a frame.
    void ShowBookmarks(bool bookmarked);
    // Opens the search pane (as its button does) with the focus in its
    // keyword edit (Ctrl+F of the main window).
    void ShowSearchPane();
    // The keyboard focus goes to the grid of the page shown: the one that had
    // it last there, else the page's first. False when the page shows no
    // grid that can take it.
    bool FocusShownPage();

    // The period picker: the tender's periods with the last selected.
    void FillPhaseCombo();
    // The audit-round picker: the open period's rounds with the last
    // selected (the measurement views are refreshed when it already was).
    void FillAuditCombo();
    // The pickers' change events: item index chosen.
    void PhaseChosen(int index);
    void AuditChosen(int index);

    // The level commands of "显示至...": level 0..4 or 20 (lowest).
    void ExpandToLevel(int level);
    void ExpandToLeafXmj();
    void ExpandMeasured();

    // ---- parts shown to tests and to the main window
    QListWidget* SideBar() const { return m_sideBar; }
    TVokPageControl* MainPages() const { return m_jpsMain; }
    TVokPageControl* AssistantPages() const { return m_jpsAssistant; }
    bool AssistantShown() const;
    int AssistantIndex() const;
    QToolButton* AssistantButton(int assistant) const;
    QToolButton* ExpendButton() const { return m_sbtnExpend; }
    QToolButton* ExpandButton() const { return m_tbExpand; }
    QMenu* LevelMenu() const { return m_levelMenu; }
    QWidget* ToolRow() const { return m_pnlToolBar; }
    QWidget* PhasePanel() const { return m_pnlPhaseSelect; }
    TVokComboBox* PhaseCombo() const { return m_jcbPhase; }
    TVokComboBox* AuditCombo() const { return m_jcbAudit; }
    TBillsCompileFrame* BillsCompileFrame() const { return m_billsCompileFrame; }
    TBillsMeasureFrame* BillsMeasureFrame() const { return m_billsMeasureFrame; }
    TZJJLFrame* ZJJLFrame() const { return m_zjjlFrame; }
    TBillsGatherFrame* BillsGatherFrame() const { return m_billsGatherFrame; }
    // Only while the comparison view is shown.
    TPhaseCompareFrame* PhaseCompareFrame() const { return m_phaseCompareFrame; }
    TPriceMarginFrame* PriceMarginFrame() const { return m_priceMarginFrame; }
    TOtherMeasureFrame* OtherMeasureFrame() const { return m_otherMeasureFrame; }
    TSearchFrame* SearchFrame() const { return m_searchFrame; }
    TBookmarkFrame* BookmarkFrame() const { return m_bookmarkFrame; }
    TDealBillsFrame* DealBillsFrame() const { return m_dealBillsFrame; }
    // The remembered assistant page of a main page (-1 for none).
    int RememberedAssistant(int view) const;

private:
    void createSideBar();
    void createPages();
    void createToolRow();
    void createLevelMenu();
    void createPageFrames();
    void createBillsCompileFrame();
    // False for a tender without the price adjustment.
    bool createPriceMarginFrame();
    void applyCompileSettings();
    void createBillsMeasureFrame();
    void applyMeasureSettings();
    void layoutParts();

    void selectSideBarItem(int view);
    // The side bar's navigation keys choose views as clicks do.
    void takeSideBarKeys();
    // The report window; afterwards the column switches it changed, and the
    // keys go to the page shown.
    void openReports();
    void rememberAssistant();
    void updateToolRow(int view);
    void showAssistant(int assistant);
    void setAssistantVisible(bool visible);
    void pressOnly(int assistant);
    void assistantButtonClicked(int assistant, bool pressed);
    void expendClicked();
    void levelMenuShowing();
    // The ledger frame's lock column becomes editable.
    void unlockLedgerColumns();
    void runLevelCommand(const QString& status, const std::function<void()>& command);
    // Says that the view's or pane's frame is not part of the program yet.
    static void tellNotBuilt(const QString& caption);

    // ---- the review frames: certificates, bills gather, comparison
    // Creates the frame of a page when it is one of them.
    bool createReviewFrame(TVokPage* page);
    // The intermediate measurement pane, and its binding to the viewed
    // period's certificates and lock (after every period switch).
    void createZJJLFrame();
    void bindZJJLFrame();
    void createBillsGatherFrame();
    void refreshBillsGather();
    void applyGatherSettings();
    // Entering the comparison view builds its data and frame; leaving it
    // frees them.
    void enterStageCompare();
    void leaveStageCompare();
    void compareExpandToLevel(int level);
    void compareExpandToLeafXmj();
    void compareExpandChanged();

    // ---- the other-measurement page and the search, bookmark and
    // signed-contract bills panes
    bool createListFrame(TVokPage* page);
    void createAttachmentPane();
    // The bookmark and search panes locate in the ledger from the ledger
    // view and in the measurement from the measurement view.
    void turnLocateTargets(int view);

    TProjectData& m_tender;
    QWidget* m_pnlViewControl = nullptr;
    QListWidget* m_sideBar = nullptr;
    QWidget* m_pnlToolBar = nullptr;
    QWidget* m_tbToolsButton = nullptr;
    QWidget* m_tbXmjBills = nullptr;
    QToolButton* m_tbExpand = nullptr;
    QToolButton* m_sbtnExpend = nullptr;
    std::array<QToolButton*, 9> m_assistantButtons {};
    QWidget* m_pnlPhaseSelect = nullptr;
    TVokComboBox* m_jcbPhase = nullptr;
    TVokComboBox* m_jcbAudit = nullptr;
    QWidget* m_sprAssistant = nullptr;
    TVokPageControl* m_jpsMain = nullptr;
    TVokPageControl* m_jpsAssistant = nullptr;
    std::array<TVokPage*, 6> m_mainPages {};
    std::array<int, 6> m_mainPageAssistant {};
    std::array<TVokPage*, 9> m_assistantPages {};
    int m_expendTag = 0;
    QMenu* m_levelMenu = nullptr;
    QList<QAction*> m_levelActions;
    QAction* m_actnAllXmj = nullptr;
    QAction* m_actnCurPhase = nullptr;
    QPointer<TStandardLibsFrame> m_libsFrame;
    TBillsCompileFrame* m_billsCompileFrame = nullptr;
    TBillsMeasureFrame* m_billsMeasureFrame = nullptr;
    TZJJLFrame* m_zjjlFrame = nullptr;
    TBillsGatherFrame* m_billsGatherFrame = nullptr;
    TPhaseCompareFrame* m_phaseCompareFrame = nullptr;
    TPriceMarginFrame* m_priceMarginFrame = nullptr;
    TOtherMeasureFrame* m_otherMeasureFrame = nullptr;
    TSearchFrame* m_searchFrame = nullptr;
    TBookmarkFrame* m_bookmarkFrame = nullptr;
    TDealBillsFrame* m_dealBillsFrame = nullptr;
};
