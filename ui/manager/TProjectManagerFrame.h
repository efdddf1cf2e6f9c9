#pragma once

// ui/manager: the tender list frame, its commands, its binding to the grid
// and its enabling rules. It sits below ui/main: the main window hands it
// the button pool (ui/common/BarButtonPool.h) and the opener of tenders.

#include "project/manager/TTenderListRow.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ActionUpdater;
class QAction;
class QMenu;
class QToolBar;
class IBarButtonPool;
class TKXGrid;
class TTenderListBinding;
class TTenderListCommands;
class TndIDTreeNode;
struct TTenderListRecord;

// The start page of the main window ("项目管理"): the user's folders and
// tenders in a tree grid with their key figures, a tool bar and a pop-up menu
// of the main window's pool buttons bound to this frame's actions. From it
// folders, sub-folders and tenders are made, tenders opened, nodes renamed
// and deleted, tender and folder files imported and exported, and a tender's
// backup folder opened.
class TProjectManagerFrame : public QWidget
{
public:
    // Opens a tender through the main window.
    using OpenProjectHandler = std::function<void(const TTenderListRecord& record)>;

    // Takes the program's tender list (opened on first use).
    TProjectManagerFrame(
        const IBarButtonPool& pool, ActionUpdater& updater, OpenProjectHandler openProject, QWidget* parent = nullptr);
    ~TProjectManagerFrame() override;

    // The row of the selected node when its ID matches, else of the first
    // node in tree order with the ID, which is then selected; nothing when no
    // row has it.
    std::optional<TTenderListRow> FindRecordByID(int id);

    // The frame's action of that object name ("actnOpen", ...).
    QAction* Action(const QString& name) const;
    TKXGrid* Grid() const { return m_zgProjects; }
    TTenderListBinding& Binding() const { return *m_binding; }
    TTenderListCommands& Commands() const { return *m_commands; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QMenu* PopupMenu() const { return m_dxpmProjectManager; }

    // Re-runs the enabling rules of the actions.
    void UpdateActions();
    // The colour of a cell (the grid's own when the frame does not colour it).
    bool CellColor(int col, int row, QColor& color) const;
    // The hint over a cell: its full text when it does not fit, else empty.
    QString CellHint(int col, int row, int frameX) const;

private:
    void createActions();
    void createToolBar();
    void createGrid();
    void createPopupMenu(const IBarButtonPool& pool);
    void drawNameCell(QPainter& canvas, const QRect& rect, const QPoint& coord, const QString& text, bool& defaultDraw);
    void doubleClick(int col, int row);
    // What a double click on the name and Return do: a folder is expanded
    // (an expanded one stays so), a tender is opened.
    void openNode(TndIDTreeNode* node);

    QHash<QString, QAction*> m_actions;
    QToolBar* m_toolBar = nullptr;
    TKXGrid* m_zgProjects = nullptr;
    std::unique_ptr<TTenderListBinding> m_binding;
    std::unique_ptr<TTenderListCommands> m_commands;
    QMenu* m_dxpmProjectManager = nullptr;
};
