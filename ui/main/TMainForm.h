#pragma once

#include "ui/main/TMainCommands.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class ActionUpdater;
class QMenu;
class QToolBar;
class TAutoSaver;
class TBarButtonPool;
class TMainBars;
class TMainCommandHandlers;
class TMainStatusBar;
class TProjectFrame;
class TProjectManagerFrame;
class TProjectTabs;
class TVokTabSet;
struct GridEditActions;
struct TTenderListRecord;

// The one main window: the tender list on the first tab and one tab per open
// tender with its work area, the menus and tool bars of the command table,
// the status bar with its progress, the pool of bar buttons the frames bind
// their actions to, and the auto-save. It wires these small parts together.
class TMainForm : public QMainWindow
{
public:
    explicit TMainForm(QWidget* parent = nullptr);
    // Closes every tender (saved by closing) and empties the program's
    // "Temp" folder, keeping the working folders of tenders that failed to
    // save.
    ~TMainForm() override;

    // ---- tender tabs
    void OpenProject(const TTenderListRecord& record);
    bool IsProjectOpen(int id) const;
    void ActivateProjectTab(int id);
    void ShowProjectTab(int i);
    void CloseProjectTab(int i);
    // The keys go to what the selected tab shows: the grid of the tender's
    // page or the tender list; the tab bar when neither can take them.
    void FocusShownTab();
    TProjectFrame* GetActiveProjectFrame() const;
    TVokTabSet* TabSet() const;
    TProjectTabs& Tabs() const { return *m_tabs; }

    // ---- status bar, options, commands
    void ShowStatusProgress(int position, const QString& text);
    TMainStatusBar* StatusBar() const { return m_statusBar; }
    void ApplyAutoSaveOptions();
    TAutoSaver& AutoSaver() const { return *m_autoSaver; }
    QAction* Action(TCommandId id) const { return m_commands->Action(id); }
    TMainCommands& Commands() const { return *m_commands; }
    GridEditActions& GridActions() const { return *m_gridActions; }
    ActionUpdater& Updater() const { return *m_updater; }
    TBarButtonPool& ButtonPool() const { return *m_pool; }
    QToolBar* ToolBar() const;
    QToolBar* UploadBar() const;
    QList<QMenu*> Menus() const;
    QMenu* TabMenu() const { return m_dxpmTabSet; }
    TProjectManagerFrame* ManagerFrame() const { return m_managerFrame; }
    TMainCommandHandlers& Handlers() const { return *m_handlers; }
    // Ctrl+F: the active tender's search pane. No menu shows it.
    QAction* FindAction() const { return m_findAction; }
    // Re-runs the enabling rules of every command now.
    void UpdateCommands();

    // Saves every open tender before the window closes. True when all were
    // saved or the user agrees to close without the failed ones, whose
    // working folders are then kept.
    bool SaveAllBeforeClose();
    // The working folders kept for tenders that failed to save.
    const QStringList& KeptWorkFolders() const { return m_keptWorkFolders; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createProjectManagerFrame();
    void createTabMenu();
    // Under the selected tab, where the tab's pop-up opens by keys.
    QPoint tabPopupPosition() const;
    void createFindAction();
    void batchInsert();
    void deleteTempFolder();

    ActionUpdater* m_updater;
    TMainCommands* m_commands;
    std::unique_ptr<GridEditActions> m_gridActions;
    TBarButtonPool* m_pool;
    TMainStatusBar* m_statusBar;
    std::unique_ptr<TProjectTabs> m_tabs;
    std::unique_ptr<TMainBars> m_bars;
    std::unique_ptr<TMainCommandHandlers> m_handlers;
    TAutoSaver* m_autoSaver;
    QMenu* m_dxpmTabSet = nullptr;
    QAction* m_findAction = nullptr;
    TProjectManagerFrame* m_managerFrame = nullptr;
    QStringList m_keptWorkFolders;
};
