#pragma once

#include <QList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The main window's menus and tool bars, laid out from a table of action
// names: the menu bar "菜单" with "文件(&F)", "编辑(&E)", "数据(D)" and "帮助(&H)",
// the tool bar "工具栏" and the tool bar "上报审核". The actions come from the
// command table and the grid edit actions, found by their object names.
class TMainBars
{
public:
    TMainBars(QMainWindow& window, const QList<QAction*>& actions);

    QList<QMenu*> Menus() const { return m_menus; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QToolBar* UploadBar() const { return m_uploadBar; }

private:
    QList<QMenu*> m_menus;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_uploadBar = nullptr;
};
