/*
 * Builds a row of tab buttons over a page stack and switches between the pages; clicks and callers
 * share one switching function.
 */
#include "ui/common/TabbedPages.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

void LayOutTabbedPages(QWidget& owner, QStackedWidget& pages, const QStringList& captions, QToolButton** tabs)
{
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(2, 2, 2, 0);
    tabRow->setSpacing(2);
    for (int i = 0; i < captions.size(); ++i) {
        tabs[i] = new QToolButton(&owner);
        tabs[i]->setText(captions[i]);
        tabs[i]->setCheckable(true);
        tabRow->addWidget(tabs[i]);
        // The handler keeps the pointer `tabs` itself, so the caller's array must outlive the
        // buttons.
        QObject::connect(tabs[i], &QToolButton::clicked, &owner, [&pages, tabs, i] { ShowTabbedPage(pages, tabs, i); });
    }
    tabRow->addStretch(1);
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tabRow);
    layout->addWidget(&pages, 1);
}

void ShowTabbedPage(QStackedWidget& pages, QToolButton* const* tabs, int page)
{
    pages.setCurrentIndex(page);
    // A click on the current tab unchecks it first; this loop presses it again.
    for (int i = 0; i < pages.count(); ++i)
        tabs[i]->setChecked(i == page);
}
