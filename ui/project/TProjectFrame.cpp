/*
 * Builds the work area of a tender and decides which view, tool buttons and assistant pane are on
 * screen. The constructor creates the bare pages and tool row first, then puts them into layouts
 * and fills them with frames, since later steps use the widgets of earlier ones. A side bar click
 * runs through SideBarClick, which may refuse, and then through ShowView, which saves the pane
 * state of the view being left and restores that of the new one. That state lives in
 * m_mainPageAssistant, one entry per main page with -1 for a closed pane, while m_expendTag holds
 * the pane to reopen. A frame pointer stays null when its data is not available, so code that uses
 * frames tests them first.
 */
#include "ui/project/TProjectFrame.h"

#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/combo/TVokComboBox.h"
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPageControl.h"
#include "dataset/TndDataView.h"
#include "dataset/TndIDTree.h"
#include "measure/ledger/TBillsCompileData.h"
#include "measure/ledger/TLedgerModules.h"
#include "measure/measurement/TBillsMeasureData.h"
#include "measure/measurement/TMeasureModules.h"
#include "platform/QmError.h"
#include "platform/UserInteraction.h"
#include "project/properties/TProjProperties.h"
#include "project/records/TBillsIDTree.h"
#include "project/records/TStageRecord.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WaitCursor.h"
#include "ui/common/WindowHelpers.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/measure/TBillsMeasureFrame.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/pages/materials/TPriceMarginFrame.h"
#include "ui/panes/TBGLFrame.h"
#include "ui/panes/TBookmarkFrame.h"
#include "ui/panes/TDealPaymentFrame.h"
#include "ui/project/TStandardLibsFrame.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace
{

// Indexed by View, so the order must follow that enum. There is one caption more than there are
// main pages: the last one, for vReports, opens a window instead of a page.
const char* const kViewCaptions[] = { "台账分解", "计量台账", "清单汇总", "材料调差", "审核比较", "其他台账", "报表" };

struct AssistantSpec {
    int tag;
    const char* name;
    const char* caption;
};
// The order here is the left-to-right order of the buttons; the tag, not the position, picks the
// slot in m_assistantButtons and the page. No entry has tag 5 or 7, so createToolRow leaves those
// two slots null.
const AssistantSpec kAssistants[] = {
    { TProjectFrame::aStandardBills, "tobtnStandardBills", "标准清单" },
    { TProjectFrame::aDealPayment, "tobtnDealPayment", " 合同支付" },
    { TProjectFrame::aSearch, "tobtnSearch", "查找定位" },
    { TProjectFrame::aZJJL, "tobtnZJJL", "中间计量" },
    { TProjectFrame::aBGL, "tobtnBGL", "变更令" },
    { TProjectFrame::aBookmark, "tobtnBookmark", "书  签" },
    { TProjectFrame::aDealBills, "tobtnDealBills", "签约清单" },
};

const char* const kMainPageNames[] = { "jpsMainBillsCompile", "jpsMainBillsMeasure", "jpsMainBillsGather",
    "jpsMainPriceMargin", "jpsMainStageCompare", "jpsMainOtherMeasure" };
// Indexed by Assistant. The two "Hidden" names fill places 5 and 7 so that aBookmark (6) and
// aDealBills (8) still meet their own names.
const char* const kAssistantPageNames[] = { "jpsAssistantStandardBills", "jpsAssistantDealPayment",
    "jpsAssistantSearch", "jpsAssistantZJJL", "jpsAssistantBGL", "jpsAssistantHidden5", "jpsAssistantBookmark",
    "jpsAssistantHidden7", "jpsAssistantDealBills" };

// A page whose frame is not part of the program yet says so.
void markNotBuilt(TVokPage* page, const QString& caption)
{
    auto* label = new QLabel(QStringLiteral("“%1”尚未提供").arg(caption.trimmed()), page);
    label->setObjectName(QStringLiteral("labNotBuilt"));
    label->setAlignment(Qt::AlignCenter);
    DockFrame(label, page, TAlign::alClient);
    label->show();
}

} // namespace

// The order of the calls matters: layoutParts needs the pages and the tool row,
// setAssistantVisible needs the splitter handle that layoutParts fetches, and createPageFrames
// docks into the pages made by createPages.
TProjectFrame::TProjectFrame(TProjectData& tender, QWidget* parent)
    : QWidget(parent)
    , m_tender(tender)
{
    setObjectName(QStringLiteral("TProjectFrame"));
    setAutoFillBackground(true);
    // The array starts as zeros, and 0 is a real pane (aStandardBills). Without this fill each
    // view would open with that pane showing the first time.
    m_mainPageAssistant.fill(-1);
    createSideBar();
    createPages();
    createToolRow();
    createLevelMenu();
    layoutParts();
    setAssistantVisible(false);
    createPageFrames();
    RefreshFrames();
    FillPhaseCombo();
    FillAuditCombo();
    // The first view is set up by hand in the three steps ShowView also takes, without its saving
    // of a previous view's pane state.
    selectSideBarItem(vBillsCompile);
    m_jpsMain->SetActivePage(m_mainPages[vBillsCompile]);
    updateToolRow(vBillsCompile);
}

TProjectFrame::~TProjectFrame()
{
    // QWidget's destructor deletes its child widgets, so a pane still docked on a page here would
    // be destroyed along with this work area.
    DetachStandardLibsFrame();
}

// ---- construction ----------------------------------------------------------

void TProjectFrame::createSideBar()
{
    m_pnlViewControl = new QWidget(this);
    m_pnlViewControl->setObjectName(QStringLiteral("pnlViewControl"));
    m_sideBar = new QListWidget(m_pnlViewControl);
    m_sideBar->setObjectName(QStringLiteral("dxsbViewControl"));
    m_sideBar->setFixedWidth(92);
    m_sideBar->setSpacing(4);
    QFont font = m_sideBar->font();
    font.setPointSize(font.pointSize() + 1);
    m_sideBar->setFont(font);
    // The bound equals the number of captions, vReports included.
    for (int tag = 0; tag < 7; ++tag) {
        auto* item = new QListWidgetItem(QString::fromUtf8(kViewCaptions[tag]), m_sideBar);
        // The click handler reads the view back from this role, so the view does not depend on the
        // caption text.
        item->setData(Qt::UserRole, tag);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(80, 44));
    }
    // itemClicked comes from the mouse alone; setCurrentRow in selectSideBarItem does not emit it.
    // SideBarClick refuses by throwing EAbort, and Qt does not support exceptions leaving a slot,
    // hence the call through runGuarded.
    connect(m_sideBar, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int tag = item->data(Qt::UserRole).toInt();
        runGuarded([this, tag] { SideBarClick(tag); });
    });
    takeSideBarKeys();
    auto* layout = new QVBoxLayout(m_pnlViewControl);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sideBar);
}

void TProjectFrame::createPages()
{
    m_jpsMain = new TVokPageControl(this);
    m_jpsMain->setObjectName(QStringLiteral("jpsMain"));
    m_jpsMain->SetShowTabs(false);
    // ShownView returns the index of the active page and the callers compare it with View values,
    // so the pages must be attached in enum order. The same holds for the assistant pages below
    // and AssistantIndex.
    for (int i = 0; i < int(m_mainPages.size()); ++i) {
        auto* page = new TVokPage(m_jpsMain);
        page->setObjectName(QLatin1String(kMainPageNames[i]));
        page->SetPageControl(m_jpsMain);
        m_mainPages[size_t(i)] = page;
    }
    m_jpsAssistant = new TVokPageControl(this);
    m_jpsAssistant->setObjectName(QStringLiteral("jpsAssistant"));
    m_jpsAssistant->SetShowTabs(false);
    // With a fixed width the splitter cannot resize the pane; the main pages take all the
    // remaining room.
    m_jpsAssistant->setFixedWidth(kAssistantWidth);
    for (int i = 0; i < int(m_assistantPages.size()); ++i) {
        auto* page = new TVokPage(m_jpsAssistant);
        page->setObjectName(QLatin1String(kAssistantPageNames[i]));
        page->SetPageControl(m_jpsAssistant);
        m_assistantPages[size_t(i)] = page;
    }
    // Matches the initial 0 of m_expendTag, so the first press of the expand button opens this
    // page if no other pane was chosen before.
    m_jpsAssistant->SetActivePage(m_assistantPages[aStandardBills]);
}

void TProjectFrame::createToolRow()
{
    m_pnlToolBar = new QWidget(this);
    m_pnlToolBar->setObjectName(QStringLiteral("pnlToolBar"));

    m_tbXmjBills = new QWidget(m_pnlToolBar);
    m_tbXmjBills->setObjectName(QStringLiteral("tbXmjBills"));
    m_tbExpand = new QToolButton(m_tbXmjBills);
    m_tbExpand->setObjectName(QStringLiteral("tbExpand"));
    m_tbExpand->setText(QStringLiteral(" 显示至... "));
    m_tbExpand->setAutoRaise(true);
    // The menu does not exist yet at this point; the lambda reads m_levelMenu when clicked, after
    // createLevelMenu has run.
    connect(m_tbExpand, &QToolButton::clicked, this,
        [this] { m_levelMenu->popup(m_tbExpand->mapToGlobal(m_tbExpand->rect().bottomLeft())); });
    auto* xmjLayout = new QHBoxLayout(m_tbXmjBills);
    xmjLayout->setContentsMargins(0, 0, 0, 0);
    xmjLayout->addWidget(m_tbExpand);

    m_pnlPhaseSelect = new QWidget(m_pnlToolBar);
    m_pnlPhaseSelect->setObjectName(QStringLiteral("pnlPhaseSelect"));
    m_jcbPhase = new TVokComboBox(m_pnlPhaseSelect);
    m_jcbPhase->setObjectName(QStringLiteral("jcbPhase"));
    m_jcbAudit = new TVokComboBox(m_pnlPhaseSelect);
    m_jcbAudit->setObjectName(QStringLiteral("jcbAudit"));
    for (TVokComboBox* combo : { m_jcbPhase, m_jcbAudit }) {
        combo->SetShowEditor(false);
        combo->setEnabled(false);
        combo->setFixedSize(110, 21);
    }
    m_jcbPhase->OnSelectItem = [this](int index, QString&) { runGuarded([this, index] { PhaseChosen(index); }); };
    m_jcbAudit->OnSelectItem = [this](int index, QString&) { runGuarded([this, index] { AuditChosen(index); }); };
    auto* phaseLayout = new QHBoxLayout(m_pnlPhaseSelect);
    phaseLayout->setContentsMargins(0, 0, 0, 0);
    phaseLayout->addWidget(m_jcbPhase);
    phaseLayout->addWidget(m_jcbAudit);
    m_pnlPhaseSelect->hide();

    m_tbToolsButton = new QWidget(m_pnlToolBar);
    m_tbToolsButton->setObjectName(QStringLiteral("tbToolsButton"));
    auto* toolsLayout = new QHBoxLayout(m_tbToolsButton);
    toolsLayout->setContentsMargins(0, 0, 0, 0);
    toolsLayout->setSpacing(1);
    for (const AssistantSpec& spec : kAssistants) {
        auto* button = new QToolButton(m_tbToolsButton);
        button->setObjectName(QLatin1String(spec.name));
        button->setText(QString::fromUtf8(spec.caption));
        button->setCheckable(true);
        button->setAutoRaise(true);
        const int tag = spec.tag;
        // For a checkable button clicked passes the new checked state. Unlike toggled, it is not
        // emitted by setChecked, so pressOnly can change the buttons without coming back here.
        connect(button, &QToolButton::clicked, this,
            [this, tag](bool pressed) { runGuarded([=, this] { assistantButtonClicked(tag, pressed); }); });
        toolsLayout->addWidget(button);
        m_assistantButtons[size_t(tag)] = button;
    }
    // These two belong to the measurement view. updateToolRow switches their visibility by view
    // but leaves the enabled state alone.
    for (int tag : { aZJJL, aBGL }) {
        m_assistantButtons[size_t(tag)]->hide();
        m_assistantButtons[size_t(tag)]->setEnabled(false);
    }
    m_sbtnExpend = new QToolButton(m_tbToolsButton);
    m_sbtnExpend->setObjectName(QStringLiteral("sbtnExpend"));
    m_sbtnExpend->setToolTip(QStringLiteral("展开工具视图"));
    m_sbtnExpend->setAutoRaise(true);
    connect(m_sbtnExpend, &QToolButton::clicked, this, [this] { runGuarded([this] { expendClicked(); }); });
    toolsLayout->addWidget(m_sbtnExpend);

    auto* row = new QHBoxLayout(m_pnlToolBar);
    row->setContentsMargins(2, 1, 2, 1);
    row->addWidget(m_pnlPhaseSelect);
    row->addWidget(m_tbXmjBills);
    // The stretch keeps the pickers and the level button at the left and pushes the assistant
    // buttons to the right edge.
    row->addStretch(1);
    row->addWidget(m_tbToolsButton);
}

void TProjectFrame::createLevelMenu()
{
    m_levelMenu = new QMenu(this);
    m_levelMenu->setObjectName(QStringLiteral("dxpmExpandBills"));
    // The number is the zero-based level handed to ExpandToLevel: "第三层" sends 2. The 20 of the
    // last entry is above 4, which ExpandToLevel words as the lowest level.
    const std::pair<const char*, int> levels[]
        = { { "第一层", 0 }, { "第二层", 1 }, { "第三层", 2 }, { "第四层", 3 }, { "第五层", 4 }, { "最底层", 20 } };
    // Runs parallel to levels; an entry added to one needs its partner at the same place in the
    // other.
    const char* const names[] = { "actnFirstLevel", "actnSecondLevel", "actnThirdLevel", "actnFourthLevel",
        "actnFifthLevel", "actnAllLevel" };
    int i = 0;
    for (const auto& [caption, tag] : levels) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QLatin1String(names[i++]));
        action->setData(tag);
        // A plain int for the lambda to capture: a structured binding cannot be captured before
        // C++20.
        const int level = tag;
        connect(action, &QAction::triggered, this, [this, level] { runGuarded([=, this] { ExpandToLevel(level); }); });
        m_levelActions << action;
        m_levelMenu->addAction(action);
    }
    m_actnCurPhase = new QAction(QStringLiteral("只显示本期"), this);
    m_actnCurPhase->setObjectName(QStringLiteral("actnCurPhase"));
    connect(m_actnCurPhase, &QAction::triggered, this, [this] { runGuarded([this] { ExpandMeasured(); }); });
    m_actnAllXmj = new QAction(QStringLiteral("只显示项目节"), this);
    m_actnAllXmj->setObjectName(QStringLiteral("actnAllXmj"));
    connect(m_actnAllXmj, &QAction::triggered, this, [this] { runGuarded([this] { ExpandToLeafXmj(); }); });
    m_levelMenu->addAction(m_actnCurPhase);
    m_levelMenu->addAction(m_actnAllXmj);
    // The menu is built once, so its view-dependent entries are shown or hidden each time it
    // opens.
    connect(m_levelMenu, &QMenu::aboutToShow, this, [this] { levelMenuShowing(); });
}

void TProjectFrame::layoutParts()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("pnlView"));
    auto* splitter = new QSplitter(Qt::Horizontal, view);
    splitter->setObjectName(QStringLiteral("sprAssistantHost"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_jpsMain);
    splitter->addWidget(m_jpsAssistant);
    // Extra width goes to the main pages alone.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Handle 1 is the one between the two widgets and exists only after both were added; handle 0
    // is always hidden by QSplitter. setAssistantVisible hides this handle together with the pane.
    m_sprAssistant = splitter->handle(1);
    m_sprAssistant->setObjectName(QStringLiteral("sprAssistant"));
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(0);
    viewLayout->addWidget(m_pnlToolBar);
    viewLayout->addWidget(splitter, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pnlViewControl);
    layout->addWidget(view, 1);
}

// The page frames, in their fixed order, each step announced on the status
// bar. Views whose frames are not part of the program yet keep a page that
// says so.
void TProjectFrame::createPageFrames()
{
    const QString parsing = QStringLiteral("正在解析数据");
    struct Step {
        int progress;
        TVokPage* page;
        const char* caption;
    };
    // Two pages have no step on purpose of their role: vStageCompare gets its frame when the view
    // is entered, and aStandardBills receives the pane through DockStandardLibsFrame. The progress
    // numbers rise towards the 200 reported at the end.
    const Step steps[] = {
        { 10, m_mainPages[vBillsCompile], "台账分解" },
        { 65, m_mainPages[vBillsMeasure], "计量台账" },
        { 130, m_assistantPages[aDealPayment], "合同支付" },
        { 135, m_mainPages[vBillsGather], "清单汇总" },
        { 140, m_mainPages[vPriceMargin], "材料调差" },
        { 145, m_mainPages[vOtherMeasure], "其他台账" },
        { 150, m_assistantPages[aZJJL], "中间计量" },
        { 160, m_assistantPages[aBGL], "变更令" },
        { 170, m_assistantPages[aSearch], "查找定位" },
        { 180, m_assistantPages[aBookmark], "书签" },
        { 190, m_assistantPages[aDealBills], "签约清单" },
    };
    for (const Step& step : steps) {
        ShowProgress(step.progress, parsing);
        // The two creators are asked in turn and the first to return true claims the page, so
        // nothing below runs for it.
        if (createReviewFrame(step.page) || createListFrame(step.page))
            continue;
        // Each optional frame is tested together with its creator. When the creator returns false,
        // the remaining conditions do not match that page either, and the chain ends in
        // markNotBuilt. A tender without price adjustment thus gets the "尚未提供" label on its
        // vPriceMargin page.
        if (step.page == m_mainPages[vBillsCompile])
            createBillsCompileFrame();
        else if (step.page == m_mainPages[vBillsMeasure])
            createBillsMeasureFrame();
        else if (step.page == m_mainPages[vPriceMargin] && createPriceMarginFrame())
            continue;
        else if (step.page == m_assistantPages[aBGL] && DockBGLFrame(m_tender, step.page))
            continue;
        else if (step.page == m_assistantPages[aDealPayment] && DockDealPaymentFrame(m_tender, step.page))
            continue;
        else
            markNotBuilt(step.page, QString::fromUtf8(step.caption));
    }
    createAttachmentPane();
    ShowProgress(200, QStringLiteral("就绪"));
}

void TProjectFrame::createBillsCompileFrame()
{
    TLedgerModules* ledger = TLedgerModules::Of(m_tender);
    // Without open ledger data the page gets the label and m_billsCompileFrame stays null, which
    // LedgerGrid, the locate calls and the level commands rely on.
    if (!ledger || !ledger->CompileData().IsOpen()) {
        markNotBuilt(m_mainPages[vBillsCompile], QStringLiteral("台账分解"));
        return;
    }
    m_billsCompileFrame = new TBillsCompileFrame(m_tender, ledger->CompileData());
    DockFrame(m_billsCompileFrame, m_mainPages[vBillsCompile], TAlign::alClient);
    m_billsCompileFrame->show();
    // The frame starts with the tender's display switches; ApplyDisplaySettings sends them again
    // after a change.
    applyCompileSettings();
    m_billsCompileFrame->OnBookmarkChanged = [this](bool bookmarked) { ShowBookmarks(bookmarked); };
    m_billsCompileFrame->OnUnlock = [this] { UnlockInfo(); };
}

void TProjectFrame::createBillsMeasureFrame()
{
    TMeasureModule* module = TMeasureModule::Of(m_tender);
    // Three states end in the label: no measurement module, a module without data, and data that
    // is not open. The order of the tests keeps a null pointer from being used.
    if (!module || !module->MeasureData() || !module->MeasureData()->IsOpen()) {
        markNotBuilt(m_mainPages[vBillsMeasure], QStringLiteral("计量台账"));
        return;
    }
    m_billsMeasureFrame = new TBillsMeasureFrame(m_tender, *module->MeasureData());
    DockFrame(m_billsMeasureFrame, m_mainPages[vBillsMeasure], TAlign::alClient);
    m_billsMeasureFrame->show();
    m_billsMeasureFrame->OnBookmarkChanged = [this](bool bookmarked) { ShowBookmarks(bookmarked); };
    m_billsMeasureFrame->OnAddPhase = [this] { AddPhase(); };
    m_billsMeasureFrame->OnLocateZJJL = [this](int billsID) { return LocateZJJL(billsID); };
    applyMeasureSettings();
    // Set once here and not taken from the tender's properties, so a later ApplyDisplaySettings
    // does not touch it.
    m_billsMeasureFrame->SetShowGatherZJJL(true);
}

void TProjectFrame::applyMeasureSettings()
{
    // ApplyDisplaySettings calls this whether or not the frame was created.
    if (!m_billsMeasureFrame)
        return;
    TProjProperties& properties = m_tender.Properties();
    m_billsMeasureFrame->SetShowPriceChange(properties.ShowPriceChange());
    m_billsMeasureFrame->SetShowBGLCode(properties.ShowBGLCode());
    m_billsMeasureFrame->SetShowDesignQuantity(properties.ShowDesignQuantity());
    m_billsMeasureFrame->SetShowAlias(properties.ShowAlias());
    m_billsMeasureFrame->SetShowApprovalCode(properties.ShowApprovalCode());
}

void TProjectFrame::applyCompileSettings()
{
    if (!m_billsCompileFrame)
        return;
    // The ledger takes three of the five switches; price change and change-order code go to the
    // measurement frame, not to this one.
    TProjProperties& properties = m_tender.Properties();
    m_billsCompileFrame->SetShowDesignQuantity(properties.ShowDesignQuantity());
    m_billsCompileFrame->SetShowAlias(properties.ShowAlias());
    m_billsCompileFrame->SetShowApprovalCode(properties.ShowApprovalCode());
}

// ---- panes and views --------------------------------------------------------

void TProjectFrame::DockStandardLibsFrame(TStandardLibsFrame* frame)
{
    if (!frame)
        return;
    DockFrame(frame, m_assistantPages[aStandardBills], TAlign::alClient);
    frame->show();
    // m_libsFrame is a QPointer: it turns null by itself if the program deletes the pane while it
    // is docked here.
    m_libsFrame = frame;
}

void TProjectFrame::DetachStandardLibsFrame()
{
    // The pane may have moved on. If tender A docked it and tender B did so later, its parent is
    // B's page; A must then only forget the pointer, or closing A would pull the pane out of B.
    if (m_libsFrame && m_libsFrame->parentWidget() == m_assistantPages[aStandardBills])
        DockFrame(m_libsFrame, nullptr, TAlign::alNone);
    m_libsFrame = nullptr;
}

IGridEditTarget* TProjectFrame::LedgerGrid() const
{
    return m_billsCompileFrame ? m_billsCompileFrame->Grid() : nullptr;
}

void TProjectFrame::ApplyDisplaySettings()
{
    applyCompileSettings();
    applyMeasureSettings();
    RepaintBillsGather();
    applyGatherSettings();
}

void TProjectFrame::RefreshFrames()
{
    // Each frame is tested because its page may hold just the "尚未提供" label or its data may not be
    // open.
    if (m_billsCompileFrame)
        m_billsCompileFrame->RefreshLockState();
    if (m_billsMeasureFrame)
        m_billsMeasureFrame->RefreshLockState();
    if (m_priceMarginFrame)
        m_priceMarginFrame->RefreshPhaseState();
    if (m_otherMeasureFrame)
        m_otherMeasureFrame->RefreshPhaseState();
    // This frame has no member of its own, so it is looked up by object name under its page. With
    // nothing found the cast yields null and the refresh is skipped.
    if (auto* payment = dynamic_cast<TDealPaymentFrame*>(
            m_assistantPages[aDealPayment]->findChild<QWidget*>(QStringLiteral("TDealPaymentFrame"))))
        payment->RefreshPhaseState();
}

void TProjectFrame::unlockLedgerColumns()
{
    if (m_billsCompileFrame)
        m_billsCompileFrame->UnlockLockedInfo();
}

int TProjectFrame::ShownView() const
{
    // The index doubles as a View value. It cannot be vReports, which has no page; callers that
    // index an array with it check for a negative value first.
    return m_jpsMain->ActivePageIndex();
}

bool TProjectFrame::AssistantShown() const
{
    // isHidden tells whether the pane itself was switched off. isVisible would also be false while
    // a parent is not on screen, such as in a tender tab at the back, and an open pane would be
    // remembered as closed.
    return !m_jpsAssistant->isHidden();
}

int TProjectFrame::AssistantIndex() const
{
    return m_jpsAssistant->ActivePageIndex();
}

QToolButton* TProjectFrame::AssistantButton(int assistant) const
{
    // The result is null for an index outside the array and also for a slot without a button.
    return assistant >= 0 && assistant < int(m_assistantButtons.size()) ? m_assistantButtons[size_t(assistant)]
                                                                        : nullptr;
}

int TProjectFrame::RememberedAssistant(int view) const
{
    // A view without a main page, such as vReports (6), gives -1, the same as a closed pane.
    return view >= 0 && view < int(m_mainPageAssistant.size()) ? m_mainPageAssistant[size_t(view)] : -1;
}

void TProjectFrame::tellNotBuilt(const QString& caption)
{
    ShowInfo(QStringLiteral("“%1”尚未提供。").arg(caption.trimmed()));
}

void TProjectFrame::selectSideBarItem(int view)
{
    // The mark often has to be moved back to the shown view; with the list's signals blocked this
    // cannot be taken for a new choice.
    const QSignalBlocker blocker(m_sideBar);
    m_sideBar->setCurrentRow(view);
}

std::function<void(TProjectData&, QWidget*)> TProjectFrame::ReportsOpener;

void TProjectFrame::SideBarClick(int view)
{
    // Kept from before the switch, because ShowView changes what ShownView returns. It serves to
    // restore the mark, to detect leaving the comparison and to decide on the focus.
    const int shown = ShownView();
    if (view == shown)
        return;
    // Opening the reports does not count as leaving, since the comparison page stays on screen
    // behind that window.
    const bool leavingCompare = shown == vStageCompare && view != vReports;
    // The click has already moved the mark to the new item, so a refusal tells the user, puts the
    // mark back and throws. The throw ends SideBarClick: the ShowView after a refusal and the
    // clean-up below the switch do not run.
    const auto refuse = [this, shown](const std::function<void()>& tell) {
        tell();
        selectSideBarItem(shown);
        throw EAbort();
    };
    switch (view) {
    case vPriceMargin:
        // The missing period is reported before the missing frame, so a tender that is not
        // measured yet gets the more useful message.
        if (m_tender.PhaseCount() == 0)
            refuse([] { ShowInfo(QStringLiteral("未计量前不可进行材料调差。")); });
        if (!m_priceMarginFrame)
            refuse([] { tellNotBuilt(QStringLiteral("材料调差")); });
        ShowView(view);
        break;
    case vStageCompare:
        if (m_tender.PhaseCount() == 0)
            refuse([] { ShowError(QStringLiteral("当前项目未开始计量，暂无审批比较数据！")); });
        enterStageCompare();
        break;
    case vReports:
        // There is no page to switch to, so the mark returns to the shown view before the window
        // opens.
        selectSideBarItem(shown);
        if (!ReportsOpener)
            tellNotBuilt(QStringLiteral("报表"));
        else
            openReports();
        break;
    case vOtherMeasure:
        if (!m_otherMeasureFrame)
            refuse([view] { tellNotBuilt(QString::fromUtf8(kViewCaptions[view])); });
        ShowView(view);
        break;
    default:
        ShowView(view);
        break;
    }
    // Runs once the new page is up, so the comparison is no longer the active page when its frame
    // is freed. After a refused change this line is not reached and the comparison remains usable.
    if (leavingCompare)
        leaveStageCompare();
    // The page shown takes the keys at its first control, the expression
    // edit above its grids: they go on to the grid the user works in there.
    QWidget* focus = QApplication::focusWidget();
    // Focus outside the main pages, for instance in the side bar after a mouse click, is left
    // where it is.
    if (ShownView() != shown && focus && m_jpsMain->isAncestorOf(focus))
        FocusShownPage();
}

void TProjectFrame::openReports()
{
    // The report settings switch the tender's price-change and change-order
    // columns: the panes show what the window left.
    const TProjProperties& properties = m_tender.Properties();
    // Reads both switches afresh at each call, so the values before and after the window can be
    // compared as pairs.
    const auto switches = [&properties] { return std::pair(properties.ShowPriceChange(), properties.ShowBGLCode()); };
    const auto before = switches();
    // Afterwards the keys go to the page, not to the side bar the click
    // left them in.
    const auto focus = qScopeGuard([this] { FocusShownPage(); });
    // The comparison below relies on the opener returning after the user has finished with the
    // window. If the pair goes from (false, true) to (true, true), the settings are applied again;
    // with no change the panes are left alone.
    ReportsOpener(m_tender, this);
    if (switches() != before)
        ApplyDisplaySettings();
}

void TProjectFrame::rememberAssistant()
{
    const int shown = ShownView();
    // With aSearch open in vBillsMeasure, entry 1 becomes 2; with the pane closed it becomes -1.
    if (shown >= 0 && shown < int(m_mainPageAssistant.size()))
        m_mainPageAssistant[size_t(shown)] = AssistantShown() ? AssistantIndex() : -1;
}

void TProjectFrame::ShowView(int view)
{
    // vReports (6) also ends here, as it lies past the last page.
    if (view < 0 || view >= int(m_mainPages.size()))
        return;
    // Must come before SetActivePage: it files the pane state under ShownView, which would
    // otherwise already be the new view. Showing the current view again is harmless, since the
    // state saved here is the one updateToolRow restores.
    rememberAssistant();
    m_jpsMain->SetActivePage(m_mainPages[size_t(view)]);
    selectSideBarItem(view);
    updateToolRow(view);
    turnLocateTargets(view);
    // The frame is refreshed each time its view is shown, so it can pick up changes made in other
    // views.
    if (view == vPriceMargin && m_priceMarginFrame)
        m_priceMarginFrame->Refresh();
}

void TProjectFrame::updateToolRow(int view)
{
    const bool measure = view == vBillsMeasure;
    m_pnlPhaseSelect->setVisible(measure);
    // In vBillsGather, vPriceMargin and vOtherMeasure none of the three groups is wanted, and the
    // whole row disappears.
    m_tbXmjBills->setVisible(view == vBillsCompile || measure || view == vStageCompare);
    m_tbToolsButton->setVisible(view == vBillsCompile || measure);
    m_assistantButtons[aZJJL]->setVisible(measure);
    m_assistantButtons[aBGL]->setVisible(measure);
    // isHidden is needed because the groups are children of this row: once the row is hidden,
    // isVisible would be false for all of them and the row could not come back.
    m_pnlToolBar->setVisible(
        !m_pnlPhaseSelect->isHidden() || !m_tbXmjBills->isHidden() || !m_tbToolsButton->isHidden());

    // Indexes without a check, so the view must be a main page; ShowView has tested that, and the
    // constructor passes vBillsCompile.
    const int assistant = m_mainPageAssistant[size_t(view)];
    // With -1 the active page and m_expendTag stay as they are, so the expand button can still
    // reopen the pane used last, even one opened in another view.
    if (assistant >= 0) {
        m_jpsAssistant->SetActivePageIndex(assistant);
        m_expendTag = assistant;
    }
    pressOnly(assistant);
    setAssistantVisible(assistant >= 0);
    if (view == vBillsGather)
        refreshBillsGather();
}

void TProjectFrame::pressOnly(int assistant)
{
    for (size_t i = 0; i < m_assistantButtons.size(); ++i) {
        // Slots without a button are null. An index of -1 matches no slot and releases all
        // buttons.
        if (m_assistantButtons[i])
            m_assistantButtons[i]->setChecked(int(i) == assistant);
    }
}

void TProjectFrame::setAssistantVisible(bool visible)
{
    // Changes only the pane, its handle and the arrow; the pressed button and the remembered page
    // are up to the caller.
    m_jpsAssistant->setVisible(visible);
    m_sprAssistant->setVisible(visible);
    m_sbtnExpend->setIcon(style()->standardIcon(visible ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
}

void TProjectFrame::showAssistant(int assistant)
{
    m_jpsAssistant->SetActivePageIndex(assistant);
    m_expendTag = assistant;
    pressOnly(assistant);
    const int shown = ShownView();
    // Stored at once for the shown view, so coming back to it opens the same pane.
    if (shown >= 0)
        m_mainPageAssistant[size_t(shown)] = assistant;
    setAssistantVisible(true);
}

void TProjectFrame::assistantButtonClicked(int assistant, bool pressed)
{
    // Qt has already released the button when pressed is false, so hiding the pane is enough.
    // m_expendTag keeps its value for the expand button, and rememberAssistant stores -1 when the
    // view is left.
    if (pressed)
        showAssistant(assistant);
    else
        setAssistantVisible(false);
}

void TProjectFrame::expendClicked()
{
    // Read before anything changes, as it decides both the new visibility and the branch below.
    // After the search pane was closed, m_expendTag is 2: one click shows page 2, presses its
    // button and remembers 2, and the next hides it, releases the buttons and remembers -1.
    const bool wasVisible = AssistantShown();
    m_jpsAssistant->SetActivePageIndex(m_expendTag);
    setAssistantVisible(!wasVisible);
    const int shown = ShownView();
    if (wasVisible) {
        pressOnly(-1);
        if (shown >= 0)
            m_mainPageAssistant[size_t(shown)] = -1;
    } else {
        pressOnly(AssistantIndex());
        if (shown >= 0)
            m_mainPageAssistant[size_t(shown)] = AssistantIndex();
    }
}

void TProjectFrame::ShowBookmarks(bool bookmarked)
{
    // Taking a bookmark off does not open the pane, but the list is reloaded in both cases.
    if (bookmarked)
        showAssistant(aBookmark);
    if (m_bookmarkFrame)
        m_bookmarkFrame->Reload();
}

bool TProjectFrame::LocateCompileBills(int id)
{
    // The view changes even if the bill is then not found. The id is looked up in the tree, and
    // the node's record is made current in the data view; false means no frame, no node or a
    // failed move.
    ShowView(vBillsCompile);
    if (!m_billsCompileFrame)
        return false;
    TBillsCompileData& data = m_billsCompileFrame->Data();
    TndIDTreeNode* node = data.Tree().FindNode(id);
    return node && data.ndvBillsCompile().GotoRecord(node->GetRecord());
}

bool TProjectFrame::LocateMeasureBills(int id)
{
    // Searches the measurement ledger's own tree, so a bill found in the ledger view may still
    // give false here.
    ShowView(vBillsMeasure);
    if (!m_billsMeasureFrame)
        return false;
    TBillsMeasureData& data = m_billsMeasureFrame->Data();
    TndIDTreeNode* node = data.Tree().FindNode(id);
    return node && data.ndvBillsMeasure().GotoRecord(node->GetRecord());
}

// ---- level menu --------------------------------------------------------------

void TProjectFrame::levelMenuShowing()
{
    const int shown = ShownView();
    // These conditions mirror the branches of ExpandToLeafXmj and ExpandMeasured, so no entry is
    // offered in a view where its command does nothing.
    m_actnAllXmj->setVisible(shown == vBillsCompile || shown == vBillsMeasure || shown == vStageCompare);
    m_actnCurPhase->setVisible(shown == vBillsMeasure || shown == vStageCompare);
}

void TProjectFrame::runLevelCommand(const QString& status, const std::function<void()>& command)
{
    // Locals are destroyed in reverse order, so the wait cursor goes first and the status then
    // returns to "就绪", also when the command throws.
    struct ReadyAgain {
        ~ReadyAgain() { ShowProgress(0, QStringLiteral("就绪")); }
    } ready;
    ShowProgress(0, status);
    WaitCursor wait;
    command();
}

void TProjectFrame::ExpandToLevel(int level)
{
    // Level 2 reads "正在显示至第3层"; the menu's 20 is worded as the lowest level and passed on
    // unchanged.
    const QString status
        = level > 4 ? QStringLiteral("正在显示至最底层") : QStringLiteral("正在显示至第%1层").arg(level + 1);
    runLevelCommand(status, [this, level] {
        if (ShownView() == vStageCompare)
            compareExpandToLevel(level);
        // A null frame, or a view without levels, leaves the command without effect apart from the
        // status text.
        if (ShownView() == vBillsCompile && m_billsCompileFrame)
            m_billsCompileFrame->ExpandToLevel(level);
        else if (ShownView() == vBillsMeasure && m_billsMeasureFrame)
            m_billsMeasureFrame->ExpandToLevel(level);
    });
}

void TProjectFrame::ExpandToLeafXmj()
{
    runLevelCommand(QStringLiteral("正在显示至项目节"), [this] {
        if (ShownView() == vStageCompare)
            compareExpandToLeafXmj();
        if (ShownView() == vBillsCompile && m_billsCompileFrame)
            m_billsCompileFrame->ExpandToLeafXmj();
        else if (ShownView() == vBillsMeasure && m_billsMeasureFrame)
            m_billsMeasureFrame->ExpandToLeafXmj();
    });
}

void TProjectFrame::ExpandMeasured()
{
    runLevelCommand(QStringLiteral("正在显示至项目节"), [this] {
        // The ledger view has no branch, as its bills are not tied to a measured period in this
        // menu; levelMenuShowing hides the entry there.
        if (ShownView() == vBillsMeasure && m_billsMeasureFrame)
            m_billsMeasureFrame->ExpandMeasured();
        if (ShownView() == vStageCompare)
            compareExpandChanged();
    });
}
