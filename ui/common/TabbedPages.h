#pragma once

#include <QStringList>

class QStackedWidget;
class QToolButton;
class QWidget;

// A page with tabs of its own: a row of checkable tool buttons, one per page,
// above a stack of the pages.

// Lays out the owner as the tab row over the stack, which already holds one
// page per caption. The buttons go to `tabs` (one per caption); a click
// shows its page and presses only its button.
void LayOutTabbedPages(QWidget& owner, QStackedWidget& pages, const QStringList& captions, QToolButton** tabs);

// Shows the page and presses only its tab.
void ShowTabbedPage(QStackedWidget& pages, QToolButton* const* tabs, int page);
