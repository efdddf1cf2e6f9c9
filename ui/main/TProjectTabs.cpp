/*
 * Opens, shows and closes tenders by changing tabs, pages, work areas and the open-tender
 * manager's list together. A tender that is not open yet gets its page, tab, manager entry and
 * work area in that order, and the backup follows once all of them exist. Selecting a tab runs the
 * change handler, which switches the pages, sets the manager's active index and docks the one
 * shared libraries pane on the work area shown. Tab indices are one higher than the others, so
 * each crossing between them adds or subtracts 1.
 */
#include "ui/main/TProjectTabs.h"

#include "controls/kit/tabs/TVokPage.h"
#include "controls/kit/tabs/TVokPages.h"
#include "controls/kit/tabs/TVokTabSet.h"
#include "project/manager/TProjectManagerData.h"
#include "project/options/TSupportManager.h"
#include "project/tender/TOpenProjectManager.h"
#include "project/tender/TProgramContext.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WindowHelpers.h"
#include "ui/project/TProjectFrame.h"
#include "ui/project/TStandardLibsFrame.h"

// Members are initialised in the order the header declares them: m_jpsMain has to come before the
// two pages made on it, and m_jpsMainProjects before the tender pages inside it.
TProjectTabs::TProjectTabs(QWidget* parent)
    : m_jtsProjects(new TVokTabSet(parent))
    , m_jpsMain(new TVokPages(parent))
    , m_jpsMainProjectsManager(new TVokPage(m_jpsMain))
    , m_jpsMainProjects(new TVokPage(m_jpsMain))
    , m_jpsProjects(new TVokPages(m_jpsMainProjects))
{
    m_jtsProjects->setObjectName(QStringLiteral("jtsProjects"));
    m_jtsProjects->SetTabPosition(TVokTabPosition::jtpTop);
    m_jtsProjects->SetTabStyle(TVokTabDetailStyle::tdsNew);
    m_jtsProjects->SetStartMargin(0);
    m_jtsProjects->Tabs().Add(QStringLiteral("项目管理"));
    // OnChange is still empty here, so this selection does not run ShowProjectTab before the pages
    // below are attached.
    m_jtsProjects->SetTabIndex(0);
    // The change switches the pages; once the tab set holds its new index
    // (and after the selected tab was deleted) the main window follows.
    m_jtsProjects->OnChange = [this](TVokTabSet*, int newTab, bool&) { ShowProjectTab(newTab - 1); };
    m_jtsProjects->OnClick = [this](TVokTabSet* tabs) {
        if (OnTabShown)
            OnTabShown(tabs->TabIndex());
    };

    m_jpsMain->setObjectName(QStringLiteral("jpsMain"));
    m_jpsMainProjectsManager->SetTabName(QStringLiteral("ProjectsManager"));
    m_jpsMainProjectsManager->SetPageControl(m_jpsMain);
    m_jpsMainProjects->SetTabName(QStringLiteral("Projects"));
    m_jpsMainProjects->SetPageControl(m_jpsMain);
    m_jpsMain->SetActivePage(m_jpsMainProjectsManager);
    m_jpsProjects->setObjectName(QStringLiteral("jpsProjects"));
    DockFrame(m_jpsProjects, m_jpsMainProjects, TAlign::alClient);
}

TProjectTabs::~TProjectTabs()
{
    // The pane is ours, never the work area's that shows it.
    if (m_libsFrame)
        DockFrame(m_libsFrame.get(), nullptr, TAlign::alNone);
}

void TProjectTabs::OpenProject(const TTenderListRecord& record)
{
    if (IsProjectOpen(record.ID))
        ActivateProjectTab(record.ID);
    else
        OpenNewProject(record);
}

bool TProjectTabs::IsProjectOpen(int id) const
{
    return GetOpenProjectManager().IndexOfProject(id) != -1;
}

void TProjectTabs::ActivateProjectTab(int id)
{
    // The id must belong to an open tender: index 0 selects tab 1, but the -1 for an unknown id
    // would select tab 0.
    m_jtsProjects->SetTabIndex(GetOpenProjectManager().IndexOfProject(id) + 1);
    if (m_jpsMain->ActivePage() != m_jpsMainProjects)
        m_jpsMain->SetActivePage(m_jpsMainProjects);
}

void TProjectTabs::OpenNewProject(const TTenderListRecord& record)
{
    m_jpsMain->SetActivePage(m_jpsMainProjects);
    TVokPage* page = addProjectPage();
    addProjectTab(record.Name, page);
    TOpenProjectManager& manager = GetOpenProjectManager();
    // Compared in the catch block: a count that has grown means the last entry belongs to this
    // attempt and has to be closed.
    const int countBefore = manager.GetCount();
    try {
        TProjectData& tender = manager.OpenProject(record);
        addProjectFrame(tender, page);
        // The new tab is the selected one: its work area shows the libraries.
        ActivateProjectFrame(FrameCount() - 1);
    } catch (...) {
        // The invariant holds again: the tender (when it got as far as the
        // list), the page and the tab go, and the tab now selected is shown.
        if (manager.GetCount() > countBefore)
            manager.CloseProject(manager.GetCount() - 1);
        // The tab is recognised by the page stored as its object, so it is looked up before that
        // page is freed.
        const int tab = m_jtsProjects->Tabs().IndexOfObject(page);
        delete page;
        // -1 means no such tab, and tab 0 is the tender list, which has to stay.
        if (tab > 0)
            m_jtsProjects->Tabs().Delete(tab);
        ShowProjectTab(m_jtsProjects->TabIndex() - 1);
        if (OnTabShown)
            OnTabShown(m_jtsProjects->TabIndex());
        throw;
    }
    GetProjectManagerData().BackupTenderOnOpen(record.ID);
}

TVokPage* TProjectTabs::addProjectPage()
{
    auto* page = new TVokPage(m_jpsProjects);
    page->SetPageControl(m_jpsProjects);
    m_jpsProjects->SetActivePage(page);
    return page;
}

void TProjectTabs::addProjectTab(const QString& caption, TVokPage* page)
{
    // Storing the page as the tab's object lets ShowProjectTab and the failure path get from one
    // to the other.
    const int tab = m_jtsProjects->Tabs().AddObject(caption, page);
    // The change event finds no work area yet and only switches pages.
    m_jtsProjects->SetTabIndex(tab);
}

void TProjectTabs::addProjectFrame(TProjectData& tender, TVokPage* page)
{
    auto* frame = new TProjectFrame(tender);
    m_frames.append(frame);
    DockFrame(frame, page, TAlign::alClient);
    if (OnFrameCreated)
        OnFrameCreated(*frame);
}

void TProjectTabs::ShowProjectTab(int i)
{
    if (i < 0) {
        m_jpsMain->SetActivePage(m_jpsMainProjectsManager);
        return;
    }
    m_jpsMain->SetActivePage(m_jpsMainProjects);
    if (auto* page = dynamic_cast<TVokPage*>(m_jtsProjects->Tabs().Objects(i + 1)))
        m_jpsProjects->SetActivePage(page);
    GetOpenProjectManager().SetActiveIndex(i);
    ActivateProjectFrame(i);
}

void TProjectTabs::ActivateProjectFrame(int i)
{
    // While a tender is being opened its tab is selected before its work area exists. With two
    // work areas, the third tab passes i = 2, which is skipped here; OpenNewProject calls again
    // once the frame is in the list.
    if (i >= 0 && i < FrameCount())
        m_frames[i]->DockStandardLibsFrame(StandardLibsFrame());
}

void TProjectTabs::CloseProjectTab(int i)
{
    if (i < 0 || i >= FrameCount())
        return;
    // The work area refers to the tender, so it goes before the tender is closed. The tab goes
    // last, so a change handler run by its removal finds the other lists already shortened.
    delete m_frames.takeAt(i);
    GetOpenProjectManager().CloseProject(i);
    delete m_jpsProjects->Page(i);
    m_jtsProjects->Tabs().Delete(i + 1);
}

void TProjectTabs::CloseAll()
{
    // Closing entry i moves the later ones down by one, so going backwards keeps the indices still
    // to come valid.
    for (int i = FrameCount() - 1; i >= 0; --i)
        CloseProjectTab(i);
}

TStandardLibsFrame* TProjectTabs::StandardLibsFrame()
{
    if (!m_libsFrame)
        m_libsFrame = std::make_unique<TStandardLibsFrame>(GetSupportManager().StandardLibs());
    return m_libsFrame.get();
}

TProjectFrame* TProjectTabs::GetActiveProjectFrame() const
{
    const int tab = m_jtsProjects->TabIndex();
    return tab > 0 ? Frame(tab - 1) : nullptr;
}
