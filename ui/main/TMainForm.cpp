#include "ui/main/TMainForm.h"

#include "controls/grid/TKXGrid.h"
#include "controls/kit/GuardedCall.h"
#include "controls/kit/actions/ActionUpdater.h"
#include "controls/kit/actions/GridEditActions.h"
#include "controls/kit/actions/IGridDBAAction.h"
#include "controls/kit/actions/TKxDbaAction.h"
#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPages.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "platform/UserInteraction.h"
#include "project/options/TConfigInfo.h"
#include "project/options/TSupportManager.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "project/util/AppPaths.h"
#include "project/util/TTempOwner.h"
#include "ui/common/BusyGuard.h"
#include "ui/common/FocusReturn.h"
#include "ui/common/ProductInfo.h"
#include "ui/common/WaitCursor.h"
#include "ui/common/WindowHelpers.h"
#include "ui/ledger/TBillsCompileFrame.h"
#include "ui/main/TAutoSaver.h"
#include "ui/main/TBarButtonPool.h"
#include "ui/main/TMainBars.h"
#include "ui/main/TMainCommandHandlers.h"
#include "ui/main/TMainStatusBar.h"
#include "ui/main/TProjectTabs.h"
#include "ui/manager/TProjectManagerFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QSpinBox>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace
{

// Runs Enter in the batch-insert spin edit.
class EnterFilter : public QObject
{
public:
    EnterFilter(QObject* parent, std::function<void()> onEnter)
        : QObject(parent)
        , m_onEnter(std::move(onEnter))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

// Runs the pop-up's opening on the context-menu key and Shift+F10.
class PopupKeyFilter : public QObject
{
public:
    PopupKeyFilter(QObject* parent, std::function<void()> open)
        : QObject(parent)
        , m_open(std::move(open))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (IsPopupMenuKey(key->key(), key->modifiers())) {
                m_open();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
    , m_updater(new ActionUpdater(this))
    , m_commands(new TMainCommands(this))
    , m_gridActions(std::make_unique<GridEditActions>(this, *m_updater))
    , m_pool(new TBarButtonPool(this))
    , m_statusBar(new TMainStatusBar(this))
    , m_autoSaver(new TAutoSaver(this))
{
    setObjectName(QStringLiteral("TMainForm"));
    SetMainWindowWidget(this);
    // The focus comes back here when a dialog or message box closes.
    new FocusReturn(this);
    auto* central = new QWidget(this);
    m_tabs = std::make_unique<TProjectTabs>(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs->TabSet()->setFixedHeight(26);
    layout->addWidget(m_tabs->TabSet());
    layout->addWidget(m_tabs->MainPages(), 1);
    setCentralWidget(central);
    setStatusBar(m_statusBar);

    QList<QAction*> actions = m_gridActions->All();
    for (TCommandId id : m_commands->Ids())
        actions << m_commands->Action(id);
    m_bars = std::make_unique<TMainBars>(*this, actions);
    for (QMenu* menu : m_bars->Menus())
        m_updater->WatchMenu(menu);
    m_handlers = std::make_unique<TMainCommandHandlers>(*this);
    m_handlers->Register(*m_commands);
    m_updater->AddRule(this, [this] { UpdateCommands(); });
    m_tabs->OnTabShown = [this](int tab) {
        UploadBar()->setVisible(tab > 0);
        UpdateCommands();
    };
    createTabMenu();
    m_tabs->OnFrameCreated = [this](TProjectFrame& frame) {
        if (TBillsCompileFrame* ledger = frame.BillsCompileFrame())
            ledger->SetBatchInsertAction(m_pool->BatchInsert());
    };
    createFindAction();
    m_pool->BatchInsertSpin()->installEventFilter(
        new EnterFilter(this, [this] { RunCommand([this] { batchInsert(); }); }));

    // The order of the window's creation.
    createProjectManagerFrame();
    // InitCaption
    m_pool->Button(QStringLiteral("dxbtnReceiveProject"))->setVisible(true);
    setWindowTitle(product::Title());
    // ApplyHintFont
    QToolTip::setFont(QFont(QStringLiteral("宋体"), 9));
    ApplyAutoSaveOptions();
    UpdateCommands();
    // The window starts with the keys in the tender list, not on the tab bar.
    m_managerFrame->Grid()->setFocus(Qt::OtherFocusReason);
}

TMainForm::~TMainForm()
{
    // No enabling rule runs on a window being taken apart.
    delete m_updater;
    m_updater = nullptr;
    // The frames go before the tenders they show, the tender list frame with
    // the window; then the working files of this run.
    m_tabs->CloseAll();
    deleteTempFolder();
    SetMainWindowWidget(nullptr);
}

// Users look for bills with the key every program uses for finding.
void TMainForm::createFindAction()
{
    m_findAction = new QAction(QStringLiteral("查找定位"), this);
    m_findAction->setObjectName(QStringLiteral("actnFindBills"));
    m_findAction->setShortcut(QKeySequence::Find);
    addAction(m_findAction);
    connect(m_findAction, &QAction::triggered, this, [this] {
        if (TProjectFrame* frame = GetActiveProjectFrame())
            RunCommand([frame] { frame->ShowSearchPane(); });
    });
}

void TMainForm::createProjectManagerFrame()
{
    m_managerFrame = new TProjectManagerFrame(
        *m_pool, *m_updater, [this](const TTenderListRecord& record) { OpenProject(record); });
    DockFrame(m_managerFrame, m_tabs->ManagerPage(), TAlign::alClient);
}

void TMainForm::createTabMenu()
{
    m_dxpmTabSet = new QMenu(this);
    m_dxpmTabSet->setObjectName(QStringLiteral("dxpmTabSet"));
    m_dxpmTabSet->addAction(Action(TCommandId::CloseProject));
    m_updater->WatchMenu(m_dxpmTabSet);
    TVokTabSet* tabs = m_tabs->TabSet();
    tabs->OnMouseDown = [this](TVokTabSet* tabs, QMouseEvent& event) {
        // The test is on the selected tab, not on the tab under the mouse.
        if (event.button() == Qt::RightButton && tabs->TabIndex() > 0)
            m_dxpmTabSet->popup(event.globalPosition().toPoint());
    };
    // Without a mouse: Tab reaches the tab bar, and the context-menu key or
    // Shift+F10 opens the pop-up under the selected tab, as in the tender
    // list.
    tabs->setFocusPolicy(Qt::TabFocus);
    tabs->installEventFilter(new PopupKeyFilter(this, [this] {
        if (TabSet()->TabIndex() > 0)
            m_dxpmTabSet->popup(tabPopupPosition());
    }));
}

QPoint TMainForm::tabPopupPosition() const
{
    const TVokTabSet* tabs = TabSet();
    const QList<TVokTabSet::TabSpan>& spans = tabs->VisibleTabSpans();
    const int shown = tabs->TabIndex() - tabs->FirstIndex();
    const int left = shown >= 0 && shown < spans.size() ? spans[shown].x : 0;
    return tabs->mapToGlobal(QPoint(left, tabs->height()));
}

void TMainForm::OpenProject(const TTenderListRecord& record)
{
    m_tabs->OpenProject(record);
    UpdateCommands();
    // The keys go to the tender's page, so that the next key acts there.
    FocusShownTab();
}

bool TMainForm::IsProjectOpen(int id) const
{
    return m_tabs->IsProjectOpen(id);
}

void TMainForm::ActivateProjectTab(int id)
{
    m_tabs->ActivateProjectTab(id);
}

void TMainForm::ShowProjectTab(int i)
{
    m_tabs->ShowProjectTab(i);
    UploadBar()->setVisible(TabSet()->TabIndex() > 0);
    UpdateCommands();
}

void TMainForm::CloseProjectTab(int i)
{
    m_tabs->CloseProjectTab(i);
    UpdateCommands();
}

void TMainForm::FocusShownTab()
{
    if (TProjectFrame* frame = GetActiveProjectFrame()) {
        if (frame->FocusShownPage())
            return;
    } else if (QWidget* list = m_managerFrame->Grid(); list->isVisible() && list->isEnabled()) {
        list->setFocus(Qt::OtherFocusReason);
        return;
    }
    TabSet()->setFocus(Qt::OtherFocusReason);
}

TProjectFrame* TMainForm::GetActiveProjectFrame() const
{
    return m_tabs->GetActiveProjectFrame();
}

TVokTabSet* TMainForm::TabSet() const
{
    return m_tabs->TabSet();
}

QToolBar* TMainForm::ToolBar() const
{
    return m_bars->ToolBar();
}

QToolBar* TMainForm::UploadBar() const
{
    return m_bars->UploadBar();
}

QList<QMenu*> TMainForm::Menus() const
{
    return m_bars->Menus();
}

void TMainForm::ShowStatusProgress(int position, const QString& text)
{
    m_statusBar->ShowStatusProgress(position, text);
}

void TMainForm::ApplyAutoSaveOptions()
{
    m_autoSaver->ApplyOptions(GetSupportManager().ConfigInfo().Values());
}

void TMainForm::UpdateCommands()
{
    TCommandState state;
    state.tenderTab = TabSet()->TabIndex() > 0;
    state.tendersOpen = TabSet()->Tabs().Count() > 1;
    m_commands->Update(state);
}

void TMainForm::batchInsert()
{
    // A count typed below the least (or cleared) stays in the box while the
    // box keeps its last count: nothing goes in that the box does not show.
    QSpinBox* count = m_pool->BatchInsertSpin();
    if (!count->hasAcceptableInput()) {
        ShowError(QStringLiteral("批量插入的行数须在 %1 至 %2 之间，未插入任何行。")
                      .arg(count->minimum())
                      .arg(count->maximum()));
        count->selectAll();
        return;
    }
    TProjectFrame* frame = GetActiveProjectFrame();
    IGridEditTarget* grid = frame ? frame->LedgerGrid() : nullptr;
    const TKxDbaAction::Adapter adapter
        = grid ? m_gridActions->KxDbaInsert->FindAdapter(*grid) : TKxDbaAction::Adapter {};
    if (!adapter.dba)
        return;
    // All or none: an insert the ledger refuses (said why once) stops the
    // batch before its first row; the rest go where the first went.
    for (int i = 0; i < count->value(); ++i) {
        if (!adapter.dba->Insert())
            return;
    }
}

bool TMainForm::SaveAllBeforeClose()
{
    QList<TProjectData*> failed;
    {
        BusyGuard busy;
        WaitCursor wait;
        failed = GetOpenProjectManager().SaveAllProjects();
    }
    if (failed.isEmpty())
        return true;
    QStringList names;
    QStringList folders;
    for (const TProjectData* tender : failed) {
        names << QStringLiteral("“%1”").arg(tender->Name());
        folders << tender->GetWorkDir();
    }
    const bool quit
        = ShowConfirm(QStringLiteral("标段%1未能保存。\n关闭程序后其未保存的修改保留在工作文件夹：\n%2\n是否仍然关闭？")
                          .arg(names.join(QStringLiteral("、")), folders.join(QLatin1Char('\n'))));
    if (!quit)
        return false;
    for (TProjectData* tender : failed) {
        tender->KeepWorkDir = true;
        m_keptWorkFolders << tender->GetWorkDir();
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Not in the middle of a command: the window closes when it is over.
    if (BusyGuard::IsBusy()) {
        event->ignore();
        return;
    }
    bool close = true;
    runGuarded([&] { close = SaveAllBeforeClose(); });
    event->setAccepted(close);
}

void TMainForm::deleteTempFolder()
{
    QDir temp(GetAppTempPath());
    // The owners' locks and lists are not ours to clear: this instance
    // removes its own when it ends, and other instances hold theirs.
    const QString owners = QDir::cleanPath(TTempOwner::Folder());
    for (const QFileInfo& entry : temp.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString path = entry.absoluteFilePath() + (entry.isDir() ? QStringLiteral("/") : QString());
        if (m_keptWorkFolders.contains(path) || QDir::cleanPath(entry.absoluteFilePath()) == owners)
            continue;
        if (entry.isDir())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}
