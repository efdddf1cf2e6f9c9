#pragma once

#include <QList>
#include <functional>
#include <memory>

class QWidget;
class TProjectData;
class TProjectFrame;
class TStandardLibsFrame;
class TVokPage;
class TVokPages;
class TVokTabSet;
struct TTenderListRecord;

// The tender tabs of the main window and what stands behind them. Tab 0 is
// the tender list; tab i (i >= 1), the work area i - 1, the page i - 1 of the
// tender pages and the open tender i - 1 of the open-tender manager belong
// together, and every operation here keeps them in that order.
class TProjectTabs
{
public:
    // Makes the tab set, the two main pages and the tender pages on parent.
    explicit TProjectTabs(QWidget* parent);
    ~TProjectTabs();
    TProjectTabs(const TProjectTabs&) = delete;
    TProjectTabs& operator=(const TProjectTabs&) = delete;

    TVokTabSet* TabSet() const { return m_jtsProjects; }
    TVokPages* MainPages() const { return m_jpsMain; }
    TVokPage* ManagerPage() const { return m_jpsMainProjectsManager; }
    TVokPage* ProjectsPage() const { return m_jpsMainProjects; }
    TVokPages* ProjectPages() const { return m_jpsProjects; }

    // The only way to open a tender: a tender already open only gets its tab
    // selected.
    void OpenProject(const TTenderListRecord& record);
    bool IsProjectOpen(int id) const;
    void ActivateProjectTab(int id);
    // A new page and tab, the tender opened by the open-tender manager, its
    // work area on the page. When the open fails the page and tab go again
    // and the error reaches the caller.
    void OpenNewProject(const TTenderListRecord& record);

    // i < 0 shows the tender list; otherwise tender i's page, made the active
    // tender, with the standard-libraries pane on its work area.
    void ShowProjectTab(int i);
    void ActivateProjectFrame(int i);
    // Frees work area i, closes its tender, removes its page and tab. The tab
    // set keeps its selected index while it is valid.
    void CloseProjectTab(int i);
    // Closes every tender, the last first.
    void CloseAll();

    // The work area of the selected tab; nullptr on the tender list tab.
    TProjectFrame* GetActiveProjectFrame() const;
    int FrameCount() const { return int(m_frames.size()); }
    TProjectFrame* Frame(int i) const { return m_frames.value(i, nullptr); }
    // The program's one standard-libraries pane, made on first use; the
    // selected tender's work area shows it.
    TStandardLibsFrame* StandardLibsFrame();

    // After the selected tab changed or was deleted, with the index now
    // selected (the main window shows the upload bar on tender tabs).
    std::function<void(int tab)> OnTabShown;
    // A work area was made for a tender being opened (the main window lends
    // it the parts of its bars the frames' pop-ups show).
    std::function<void(TProjectFrame& frame)> OnFrameCreated;

private:
    TVokPage* addProjectPage();
    void addProjectTab(const QString& caption, TVokPage* page);
    void addProjectFrame(TProjectData& tender, TVokPage* page);

    TVokTabSet* m_jtsProjects;
    TVokPages* m_jpsMain;
    TVokPage* m_jpsMainProjectsManager;
    TVokPage* m_jpsMainProjects;
    TVokPages* m_jpsProjects;
    QList<TProjectFrame*> m_frames;
    std::unique_ptr<TStandardLibsFrame> m_libsFrame;
};
