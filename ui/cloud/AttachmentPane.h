#pragma once

#include <functional>

class QWidget;
class TProjectData;
class TUpFileManageView;

// The attachment pane of a work area, made for its tender: it gets the
// tender's attachment list and local paths, and follows the current bills
// item of the ledger view (view 0) and of the measurement view (view 1) while
// it is the work area's active assistant page. shownView tells which view the
// side bar shows; active whether the pane is the active assistant page. The
// pane lets go of the bills views when it is freed.
TUpFileManageView* CreateAttachmentPane(
    TProjectData& tender, std::function<int()> shownView, std::function<bool()> active, QWidget* parent = nullptr);
