/*
 * Keeps a page's parent, name, caption and tab state in step with the container that holds it.
 * Changes are stored here first and then reported to the container, if there is one.
 */
#include "controls/kit/tabs/TVokPage.h"

#include "controls/kit/tabs/TVokPageControl.h"
#include "controls/kit/tabs/TVokPages.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

TVokPage::TVokPage(QWidget* parent)
    : QWidget(parent)
{
    setVisible(false);
}

TVokPage::~TVokPage()
{
    if (m_container)
        m_container->RemovePage(this);
}

void TVokPage::SetPageControl(TVokPages* container)
{
    if (container == m_container)
        return;
    if (m_container)
        m_container->RemovePage(this);
    setParent(container);
    // An explicitly hidden child stays hidden when its parent is shown, so the page waits until it
    // is made visible itself.
    setVisible(false);
    if (!container)
        return;
    container->InsertPage(this);
    // The first page added becomes the active one, except while the container is loading.
    if (!container->IsLoading() && !container->ActivePage())
        container->SetActivePage(this);
}

int TVokPage::TabIndex() const
{
    if (!m_tabVisible)
        return -1;
    if (!m_container)
        return 0;
    int index = 0;
    // Counts the visible tabs ahead of this page: behind one visible and one hidden page the index
    // is 1.
    for (TVokPage* page : m_container->Pages()) {
        if (page == this)
            break;
        if (page->m_tabVisible)
            ++index;
    }
    return index;
}

void TVokPage::SetName(const QString& name)
{
    // A caption equal to the old name follows the new one, so this comparison must precede
    // setObjectName.
    if (m_caption == objectName())
        m_caption = name;
    setObjectName(name);
    if (m_container)
        m_container->PageCaptionChanged(this);
}

void TVokPage::SetTabName(const QString& value)
{
    m_tabName = value;
    if (m_container)
        SetName(m_container->objectName() + value);
    // For an unnamed page without a caption in a container "Pages", the tab name "Log" first makes
    // both name and caption "PagesLog"; the caption then equals the name and becomes "Log".
    if (m_caption.isEmpty() || m_caption == objectName())
        SetCaption(value);
}

void TVokPage::SetTabVisible(bool value)
{
    m_tabVisible = value;
    if (m_container)
        m_container->PageTabVisibleChanged(this);
}

void TVokPage::SetCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    if (m_container)
        m_container->PageCaptionChanged(this);
}

void TVokPage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // A page of a page control with a single border carries a dialog frame.
    const auto* control = dynamic_cast<const TVokPageControl*>(m_container);
    // The cast gives null without a container or with one of another kind, and such pages get no
    // frame.
    if (!control || control->BorderStyle() != TVokPageControl::TBorderStyle::bsSingle)
        return;
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 2;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
}
