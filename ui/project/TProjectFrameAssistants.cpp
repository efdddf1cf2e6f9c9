// The work area's lists beside the measurement: the other-measurement page
// and the search, bookmark, signed-contract bills and attachment panes.
#include "controls/kit/tabs/TVokPage.h"
#include "measure/search/TSearchModule.h"
#include "project/tender/TProjectData.h"
#include "ui/common/WindowHelpers.h"
#include "ui/pages/TOtherMeasureFrame.h"
#include "ui/panes/TBookmarkFrame.h"
#include "ui/panes/TDealBillsFrame.h"
#include "ui/panes/TSearchFrame.h"
#include "ui/project/TProjectFrame.h"

#include <QLineEdit>

namespace
{

// The function-local static is built on first use, so a factory registered during another file's
// static initialisation still finds it ready. All work areas share the one factory.
TProjectFrame::AttachmentPaneFactory& attachmentPaneFactory()
{
    static TProjectFrame::AttachmentPaneFactory factory;
    return factory;
}

template <typename Frame> Frame* dockInto(Frame* frame, TVokPage* page)
{
    DockFrame(frame, page, TAlign::alClient);
    frame->show();
    return frame;
}

} // namespace

// False means nothing was created: the page belongs to none of these lists, or it is the search
// page and the tender has no search module.
bool TProjectFrame::createListFrame(TVokPage* page)
{
    if (page == m_mainPages[vOtherMeasure])
        m_otherMeasureFrame = dockInto(new TOtherMeasureFrame(m_tender), page);
    else if (page == m_assistantPages[aBookmark])
        m_bookmarkFrame = dockInto(new TBookmarkFrame(m_tender), page);
    else if (page == m_assistantPages[aDealBills])
        m_dealBillsFrame = dockInto(new TDealBillsFrame(m_tender), page);
    else if (page == m_assistantPages[aSearch] && TSearchModule::Of(m_tender))
        m_searchFrame = dockInto(new TSearchFrame(TSearchModule::Of(m_tender)->Data()), page);
    else
        return false;
    return true;
}

// Affects only panes created afterwards; an empty factory makes createAttachmentPane() do nothing.
void TProjectFrame::SetAttachmentPaneFactory(AttachmentPaneFactory factory)
{
    attachmentPaneFactory() = std::move(factory);
}

void TProjectFrame::createAttachmentPane()
{
    if (!attachmentPaneFactory())
        return;
    // The factory may return nullptr, and then the page is left without a pane.
    if (QWidget* pane = attachmentPaneFactory()(*this))
        dockInto(pane, m_assistantPages[aAttachments]);
}

void TProjectFrame::turnLocateTargets(int view)
{
    // Other views leave both lists on their last target: after vBillsMeasure it stays 1.
    if (view != vBillsCompile && view != vBillsMeasure)
        return;
    const int target = view == vBillsCompile ? 0 : 1;
    if (m_bookmarkFrame)
        m_bookmarkFrame->SetTarget(target);
    if (m_searchFrame)
        m_searchFrame->SearchTarget = target;
}

void TProjectFrame::ShowSearchPane()
{
    showAssistant(aSearch);
    // The frame is missing when the tender has no search module. Selecting the old keyword lets
    // typing replace it.
    if (m_searchFrame) {
        m_searchFrame->KeywordEdit().setFocus();
        m_searchFrame->KeywordEdit().selectAll();
    }
}
