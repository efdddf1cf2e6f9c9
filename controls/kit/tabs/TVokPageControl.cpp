/*
 * Puts a row of tabs above stacked pages and keeps the two in step. A press on a tab asks
 * CanChange, which shows the matching page, and ShowPage then relists the captions and selects the
 * active page's tab. When rebuildTabs sets the row's index it comes back through CanChange, but
 * the page is already active by then, so the round ends there. Tab indexes count only pages with a
 * visible tab, while page indexes count them all.
 */
#include "controls/kit/tabs/TVokPageControl.h"

#include "controls/kit/tabs/TVokPage.h"

TVokPagesTabs::TVokPagesTabs(TVokPages* pages)
    : TVokTabSet(pages)
    , m_pages(pages)
{
    SetTabPosition(TVokTabPosition::jtpTop);
    SetShowEdgeLine(true);
    SetTabStyle(TVokTabDetailStyle::tdsNew);
    SetStartMargin(0);
    // The row takes the container's font.
    setFont(QFont());
}

bool TVokPagesTabs::CanChange(int newIndex)
{
    if (newIndex < 0 || newIndex >= m_pages->PageCount())
        return false;
    // The tab changes only when its page is shown: a vetoed page change
    // leaves the row on the page that stays.
    if (auto* control = dynamic_cast<TVokPageControl*>(m_pages)) {
        control->SetTabIndex(newIndex);
        return control->TabIndex() == newIndex;
    }
    m_pages->SetActivePageIndex(newIndex);
    return m_pages->ActivePageIndex() == newIndex;
}

TVokPageControl::TVokPageControl(QWidget* parent)
    : TVokPages(parent)
    , m_tabs(new TVokPagesTabs(this))
{
    m_tabs->setGeometry(0, 0, width(), tabRowHeight());
    m_tabs->show();
}

TVokPageControl::~TVokPageControl()
{
    delete m_tabs;
    m_tabs = nullptr;
}

int TVokPageControl::tabRowHeight() const
{
    if (!m_showTabs)
        return 0;
    // 24 pixels, or the tab row's own height where its font is taller.
    return qMax(24, m_tabs->RowHeight() + 2);
}

QRect TVokPageControl::PageRect() const
{
    return rect().adjusted(0, tabRowHeight(), 0, 0);
}

void TVokPageControl::resizeEvent(QResizeEvent* event)
{
    m_tabs->setGeometry(0, 0, width(), tabRowHeight());
    TVokPages::resizeEvent(event);
}

void TVokPageControl::SetBorderStyle(TBorderStyle value)
{
    m_borderStyle = value;
    for (TVokPage* page : Pages())
        page->update();
}

void TVokPageControl::SetShowTabs(bool value)
{
    if (value == m_showTabs)
        return;
    m_showTabs = value;
    // A height of 0 is what hides the row. The pages are laid out after the flag changes because
    // PageRect derives from it.
    m_tabs->setGeometry(0, 0, width(), tabRowHeight());
    layoutPages();
    update();
}

int TVokPageControl::TabIndex() const
{
    return ActivePage() ? ActivePage()->TabIndex() : -1;
}

void TVokPageControl::SetTabIndex(int i)
{
    if (i < 0 || i >= PageCount())
        return;
    // With pages A, B and C and B's tab hidden, index 1 shows C, and index 2 passes the range
    // check but matches no page.
    for (TVokPage* page : Pages()) {
        if (page->TabVisible() && page->TabIndex() == i) {
            ShowPage(page);
            return;
        }
    }
}

void TVokPageControl::ShowPage(TVokPage* page)
{
    // Compared before the base call, which changes the active page. After a veto the rebuild puts
    // the row back on the page that stays.
    const bool other = page != ActivePage();
    TVokPages::ShowPage(page);
    if (other && !IsDestroying())
        rebuildTabs();
}

void TVokPageControl::InsertPage(TVokPage* page)
{
    TVokPages::InsertPage(page);
    rebuildTabs();
}

void TVokPageControl::RemovePage(TVokPage* page)
{
    TVokPages::RemovePage(page);
    if (!IsDestroying())
        rebuildTabs();
}

void TVokPageControl::PageCaptionChanged(TVokPage*)
{
    rebuildTabs();
}

void TVokPageControl::PageTabVisibleChanged(TVokPage*)
{
    rebuildTabs();
}

void TVokPageControl::rebuildTabs()
{
    if (!m_tabs)
        return;
    m_tabs->Tabs().Clear();
    QStringList captions;
    for (TVokPage* page : Pages()) {
        if (page->TabVisible())
            captions << page->Caption();
    }
    m_tabs->Tabs().AddStrings(captions);
    const int index = TabIndex();
    if (index != m_tabs->TabIndex() && index < m_tabs->Tabs().Count())
        m_tabs->SetTabIndex(index);
    // An active page whose tab was hidden gives way to the first visible tab; with none visible it
    // stays.
    if (ActivePage() && !ActivePage()->TabVisible())
        SetTabIndex(0);
}
