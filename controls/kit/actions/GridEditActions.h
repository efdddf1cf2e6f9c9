#pragma once

#include <QList>

class ActionUpdater;
class QAction;
class QObject;
class TKxDbaDelete;
class TKxDbaDownMove;
class TKxDbaInsert;
class TKxDbaUpMove;
class TKxGridCopy;
class TKxGridCut;
class TKxGridPaste;
class TKxGridRemapedPaste;
class TKxTreeDbaDownLevel;
class TKxTreeDbaUpLevel;

// The ten grid edit actions the main window holds once for every grid of
// every frame, each named as the window refers to it and kept enabled by an
// updater.
struct GridEditActions {
    GridEditActions(QObject* parent, ActionUpdater& updater);

    TKxDbaInsert* KxDbaInsert;
    TKxDbaDelete* KxDbaDelete;
    TKxDbaUpMove* KxDbaUpMove;
    TKxDbaDownMove* KxDbaDownMove;
    TKxTreeDbaUpLevel* KxTreeDbaUpLevel;
    TKxTreeDbaDownLevel* KxTreeDbaDownLevel;
    TKxGridCopy* KxGridCopy;
    TKxGridPaste* KxGridPaste;
    TKxGridCut* KxGridCut;
    TKxGridRemapedPaste* KxGridRemapedPaste;

    QList<QAction*> All() const;
};
