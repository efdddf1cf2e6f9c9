/*
 * Keeps a list of stacked pages and switches between them. Switching runs through ShowPage, which
 * asks for permission, takes the focus off the old page, shows the new one, hides the old one and
 * only then reports the change. Pages that join or leave call it too, so a handler can refuse
 * those switches as well. Subclasses extend the same virtual methods and change the page area
 * through PageRect.
 */
#include "controls/kit/tabs/TVokPages.h"

#include "controls/kit/tabs/TVokPage.h"

namespace
{

// isVisible also needs visible parents, so no control qualifies while the window is hidden.
bool canTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled();
}

// Gives the focus to the first control inside scope in the window's tab
// order: a tab stop when there is one, else any control that takes focus.
void selectFirst(QWidget* scope)
{
    const auto find = [scope](bool tabStop) -> QWidget* {
        // The focus chain is a ring through the whole window, so the walk ends when it returns to
        // scope.
        for (QWidget* w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
            if (!scope->isAncestorOf(w) || !canTakeFocus(w))
                continue;
            const Qt::FocusPolicy policy = w->focusPolicy();
            if (tabStop ? (policy & Qt::TabFocus) : policy != Qt::NoFocus)
                return w;
        }
        return nullptr;
    };
    QWidget* target = find(true);
    if (!target)
        target = find(false);
    if (target)
        target->setFocus(Qt::TabFocusReason);
}

} // namespace

TVokPages::TVokPages(QWidget* parent)
    : QWidget(parent)
{
    resize(300, 200);
}

TVokPages::~TVokPages()
{
    m_destroying = true;
    // Relies on each page leaving the list in its destructor; otherwise the loop would meet the
    // same page again.
    while (!m_pages.isEmpty())
        delete m_pages.first();
}

int TVokPages::ActivePageIndex() const
{
    return m_activePage ? IndexOfPage(m_activePage) : -1;
}

void TVokPages::SetActivePageIndex(int index)
{
    if (index >= 0 && index < PageCount())
        ShowPage(m_pages[index]);
}

TVokPage* TVokPages::Page(int index) const
{
    return index >= 0 && index < PageCount() ? m_pages[index] : nullptr;
}

void TVokPages::SetName(const QString& name)
{
    setObjectName(name);
    for (TVokPage* page : std::as_const(m_pages))
        page->SetName(name + page->TabName());
}

void TVokPages::Loaded()
{
    m_loading = false;
    if (m_activePage && !m_activePage->isEnabled())
        ShowPage(nullptr);
}

void TVokPages::ShowPage(TVokPage* page)
{
    if (page == m_activePage)
        return;
    if (!m_destroying && OnActivePageChangeing) {
        bool allow = true;
        OnActivePageChangeing(page, allow);
        if (!allow)
            return;
    }
    QWidget* form = window();
    // The focus leaves the old page first; it stays where it is when it
    // cannot be moved.
    if (m_activePage) {
        QWidget* focused = form->focusWidget();
        if (focused && m_activePage->isAncestorOf(focused)) {
            m_activePage->setFocus(Qt::OtherFocusReason);
            if (form->focusWidget() != m_activePage)
                return;
        }
    }
    // The new page is shown before the old one is hidden: a hidden page cannot take the focus, and
    // hiding the focused page would make Qt move the focus by itself.
    if (page) {
        page->setGeometry(PageRect());
        page->raise();
        page->setVisible(true);
        if (m_activePage && form->focusWidget() == m_activePage) {
            if (canTakeFocus(page))
                page->setFocus(Qt::OtherFocusReason);
            else
                setFocus(Qt::OtherFocusReason);
        }
        if (m_activePage)
            m_activePage->setVisible(false);
        m_activePage = page;
    } else {
        m_activePage = nullptr;
    }
    selectFirst(m_activePage && form->focusWidget() == m_activePage ? static_cast<QWidget*>(m_activePage) : this);
    if (!m_destroying && OnActivePageChanged)
        OnActivePageChanged(m_activePage);
}

void TVokPages::InsertPage(TVokPage* page)
{
    m_pages.append(page);
    page->m_container = this;
    page->setGeometry(PageRect());
    if (!m_activePage)
        ShowPage(m_pages.first());
    if (m_activePage)
        page->lower();
}

void TVokPages::RemovePage(TVokPage* page)
{
    const int index = IndexOfPage(page);
    if (index < 0)
        return;
    m_pages.removeAt(index);
    page->m_container = nullptr;
    // The list is already shorter here. Removing B from A, B, C shows A; removing A shows B. This
    // happens whichever page was active.
    if (index > 0 && index - 1 < PageCount())
        ShowPage(m_pages[index - 1]);
    else if (!m_pages.isEmpty())
        ShowPage(m_pages.first());
    else
        ShowPage(nullptr);
    // Still no active page means the switch above was refused, so the first page is offered once
    // more.
    if (!m_activePage && !m_pages.isEmpty())
        ShowPage(m_pages.first());
    // A veto must not leave a page that has left the container as the active one.
    if (m_activePage == page)
        m_activePage = nullptr;
}

void TVokPages::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void TVokPages::layoutPages()
{
    const QRect area = PageRect();
    // Hidden pages are resized too, so they already fit when their turn comes.
    for (TVokPage* page : std::as_const(m_pages))
        page->setGeometry(area);
}
